/*
 * Checks user tools from their storage text through macro expansion to launching. A list is stored
 * as its count, a colon and one bracketed record per tool, and reading it yields the tools up to
 * the first bad record. The launch code gets the question to the user and the process start as
 * function objects, so the tests count questions and record commands without starting a program.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "zorvui/UserTools.h"

namespace brennot::zorvui {
namespace {

TEST(UserTools, StorageRoundTrip)
{
    EXPECT_EQ(ToolsToString({}), "0 : ");
    std::vector<ToolRec> tools{{0, "Editor", "%1", "edit", ""}, {0, "Calc", "", "calc", "/tmp"}};
    const std::string text = ToolsToString(tools);
    // A record holds title, arguments, command and directory in that order, and a blank follows
    // the last one too.
    EXPECT_EQ(text, "2 : (Editor,%1,edit,) (Calc,,calc,/tmp) ");
    std::vector<ToolRec> back;
    ASSERT_TRUE(ToolsFromString(text, back));
    ASSERT_EQ(back.size(), 2u);
    // The icon id is left out, since the stored text does not carry it.
    EXPECT_EQ(std::tie(back[0].title, back[0].arguments, back[0].command, back[0].directory),
              std::tie(tools[0].title, tools[0].arguments, tools[0].command, tools[0].directory));
    EXPECT_EQ(back[1].directory, "/tmp");
}

TEST(UserTools, ParseCases)
{
    // Each stored form, whether it loads, and the tools read (written back
    // in storage form, so every field and its order is checked).
    struct Case {
        const char* text;
        bool ok;
        const char* tools;
    };
    const Case cases[] = {
        {"0 : ", true, "0 : "},
        {"2 : (A,,a.exe,) (B,x y,b,C:\\Temp) ", true, "2 : (A,,a.exe,) (B,x y,b,C:\\Temp) "},
        {"1 : (NOTEPAD.EXE,,NOTEPAD.EXE,)", true, "1 : (NOTEPAD.EXE,,NOTEPAD.EXE,) "},
        {"2:(A,,a,)", false, "0 : "},  // the colon stands before position 2
        {"no colon", false, "0 : "},
        {"2 : (A,,a,) (B)", false, "1 : (A,,a,) "},  // a malformed item: those before it stay
        {"3 : (A,,a,) ", false, "1 : (A,,a,) "},     // fewer items than counted
        {"1 : (,,a,)", false, "0 : "},               // no title
    };
    for (const Case& c : cases) {
        std::vector<ToolRec> tools;
        // On failure the tools read so far stay in the vector. Written back they get their own
        // count, so a text that claims 3 but holds one record becomes 1.
        EXPECT_EQ(ToolsFromString(c.text, tools), c.ok) << c.text;
        EXPECT_EQ(ToolsToString(tools), c.tools) << c.text;
    }
    EXPECT_FALSE(IsValidToolField("a,b"));
    EXPECT_FALSE(IsValidToolField("(a"));
    EXPECT_TRUE(IsValidToolField("a b"));
}

TEST(UserTools, Macros)
{
    struct Case {
        const char* args;
        const char* active;
        bool folder;
        const char* expanded;
    };
    // %1 is the active path and %2 its folder with the slash kept. When the active item is a
    // folder, %1 is empty and %2 is that folder unchanged. Without an active path %% stays double;
    // with one it becomes a single %.
    const Case cases[] = {
        {"-f %1 -d %2 %%", "", false, "-f  -d  %%"},
        {"-f %1 -d %2 %%", "/data/run/a.avi", false, "-f /data/run/a.avi -d /data/run/ %"},
        {"%1|%2", "/data/run", true, "|/data/run"},
        {"%3", "/data/a.avi", false, "%3"},
        {"end %", "/data/a.avi", false, "end %"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandToolArguments(c.args, c.active, c.folder), c.expanded) << c.args;
}

TEST(UserTools, IconIdsAndLaunching)
{
    std::vector<ToolRec> tools{{0, "a", "", "a", ""}, {0, "b", "", "b", ""}, {0, "c", "", "c", ""}};
    RebuildToolIcons(tools, [](const ToolRec& t) { return t.command != "b"; });
    // The id is 8000 plus the list position. The tool without an icon gets 0 but still takes up
    // its place, so the third one has 8000 + 2.
    EXPECT_EQ(tools[0].iconId, 8000);
    EXPECT_EQ(tools[1].iconId, 0);
    EXPECT_EQ(tools[2].iconId, 8002);

    std::vector<std::string> launched;
    auto launch = [&launched](const std::string& command, const std::vector<std::string>& args) {
        launched.push_back(command + (args.empty() ? "" : "|" + args[0]));
        return command != "missing";
    };
    ToolRec tool{0, "Edit", "%1", "editor", "/tmp", false};  // from a layout file the user picked
    int asked = 0;
    // Refused: nothing runs, it asks again next time.
    EXPECT_EQ(LaunchTool(
                  tool, "/x/y.txt", false,
                  [&asked](const std::string& q) {
                      ++asked;
                      EXPECT_NE(q.find("editor /x/y.txt"), std::string::npos);
                      return false;
                  },
                  launch),
              "");
    // A refusal is not an error: the result is empty, just as after a successful start.
    EXPECT_TRUE(launched.empty());
    // The yes is remembered in tool itself, so the launch after this one must use the same object
    // to go without a question.
    EXPECT_EQ(LaunchTool(
                  tool, "/x/y.txt", false, [&asked](const std::string&) { return ++asked, true; }, launch),
              "");
    EXPECT_EQ(launched, std::vector<std::string>{"editor|/x/y.txt"});
    EXPECT_EQ(LaunchTool(
                  tool, "", false, [&asked](const std::string&) { return ++asked, true; }, launch),
              "");
    EXPECT_EQ(asked, 2);  // trusted after the first yes
    // No question callback is given here, yet the launch is tried and its failure reported.
    ToolRec broken{0, "T", "a", "missing", "/d"};
    EXPECT_EQ(LaunchTool(broken, "", false, {}, launch),
              "Unable to run tool\nTitle : T\nCommand : missing\nArguments : a\nDirectory : /d");
}

}  // namespace
}  // namespace brennot::zorvui
