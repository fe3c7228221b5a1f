/*
 * Checks the models behind the customize pages without a window: tools, argument macros, toolbar
 * options, keyboard keys and the system report. Tools are edited through a selection and handed
 * over once by Commit; keys are edited as a full table but stored as differences from the
 * defaults. A refused tool edit comes back as a message, an accepted one as an empty optional. The
 * report code reaches the file chooser, the process start and the message box through function
 * objects, which are replaced here by recorders.
 */
#include <gtest/gtest.h>

#include "zorvui/CustomizePages.h"

namespace brennot::zorvui {
namespace {

std::vector<ToolRec> TwoTools()
{
    ToolRec a;
    a.title = "Editor";
    a.command = "edit";
    a.arguments = "%1";
    ToolRec b;
    b.title = "Calc";
    b.command = "calc";
    b.directory = "/tmp";
    return {a, b};
}

TEST(ToolsPage, EditsAreStoredInTheSelectedToolUnlessAFieldHoldsADelimiter)
{
    ToolsPageModel page(TwoTools());
    EXPECT_EQ(page.Selected(), 0);
    page.Select(1);
    // Each field is checked; a refused edit leaves the tool as it was.
    const char* bad[][3] = {{"c(x", "", ""}, {"calc", "a,b", ""}, {"calc", "", "/t)"}};
    // Each row puts a delimiter of the stored tool list in a different field: '(' in the command,
    // ',' in the arguments, ')' in the directory.
    for (const auto& f : bad) {
        EXPECT_EQ(page.SetFields(f[0], f[1], f[2]), std::optional<std::string>(kToolFieldsMessage));
        EXPECT_EQ(page.Items()[1].command, "calc");
        EXPECT_EQ(page.Items()[1].directory, "/tmp");
    }
    EXPECT_EQ(page.SetFields("bc", "-l", "/home"), std::nullopt);
    EXPECT_EQ(page.Items()[1].arguments, "-l");
    EXPECT_EQ(page.Items()[0].command, "edit");  // the other item keeps its own copy

    EXPECT_EQ(page.AddItem("New (1)"), std::optional<std::string>(kToolNameMessage));
    EXPECT_EQ(page.Items().size(), 2u);
    // A new item goes to the end and becomes the selection, with its command still empty.
    EXPECT_EQ(page.AddItem("Viewer"), std::nullopt);
    EXPECT_EQ(page.Selected(), 2);
    EXPECT_TRUE(page.Items()[2].command.empty());
    EXPECT_EQ(page.Rename(2, "a,b"), std::optional<std::string>(kToolNameMessage));
    EXPECT_EQ(page.Rename(2, "Image viewer"), std::nullopt);
    EXPECT_EQ(page.Items()[2].title, "Image viewer");

    // Moving carries the tool and the selection; removing the last selects the one before.
    page.Move(2, -1);
    EXPECT_EQ(page.Items()[1].title, "Image viewer");
    EXPECT_EQ(page.Selected(), 1);
    // The list is Editor, Image viewer, Calc here. Calc goes first and the selection stays at 1;
    // the two removals at 0 then empty the list.
    page.Remove(2);
    EXPECT_EQ(page.Selected(), 1);
    page.Remove(0);
    page.Remove(0);
    EXPECT_FALSE(page.EditsEnabled());
    EXPECT_EQ(page.SetFields("x", "", ""), std::nullopt);  // no selection: nothing happens
    EXPECT_TRUE(page.Items().empty());
}

TEST(ToolsPage, CommitsItsToolsInListOrderOncePerOpening)
{
    ToolsPageModel page(TwoTools());
    // Moves Editor down one place, so Calc must come first in the committed list.
    page.Move(0, 1);
    const auto tools = page.Commit();
    ASSERT_TRUE(tools.has_value());
    ASSERT_EQ(tools->size(), 2u);
    EXPECT_EQ((*tools)[0].title, "Calc");
    // The first Commit has handed the tools over, so the second gives an empty optional, which a
    // caller can tell from an empty list.
    EXPECT_FALSE(page.Commit().has_value());
    EXPECT_EQ(ToolsPageModel({}).Selected(), -1);
}

TEST(ToolsPage, MacrosGoInAtTheCaretOrAfterTheSelection)
{
    struct Case {
        const char* text;
        int start, end;
        const char* macro;
        const char* result;
        int caret;
    };
    const Case cases[] = {
        {"", 0, 0, "%1", "%1", 2},
        {"-f  -d", 3, 3, "%1", "-f %1 -d", 5},
        {"abcdef", 1, 4, "%2", "abcd%2ef", 6},  // the selection stays; the macro follows it
        {"abcdef", 4, 1, "%2", "abcd%2ef", 6},
        {"ab", 0, 99, "%1", "ab%1", 4},
    };
    for (const Case& c : cases) {
        // The macro goes in at the larger of start and end, cut to the text length, and the caret
        // ends behind it. For "ab" with 0 and 99 the place is 2 and the caret 2 + 2 = 4. A
        // selection given backwards, 4 and 1, works like 1 and 4.
        const EditInsertion out = InsertArgumentMacro(c.text, c.start, c.end, c.macro);
        EXPECT_EQ(out.text, c.result) << c.text;
        EXPECT_EQ(out.caret, c.caret) << c.text;
    }
}

TEST(ToolbarOptions, TheDelayOptionNeedsMenusNotAlwaysFull)
{
    CommandBarOptions o;
    EXPECT_FALSE(o.DelayOptionEnabled());
    o.alwaysShowFullMenus = false;
    EXPECT_TRUE(o.DelayOptionEnabled());
}

TEST(KeyboardPage, AKeyBelongsToOneCommandAndTheLayoutKeepsOnlyChanges)
{
    const KeyboardPageModel::Keys defaults{{1, {"Ctrl+O"}}, {2, {"F5"}}};
    // The table starts equal to the defaults, so what differs later comes from the Assign calls.
    KeyboardPageModel keys(defaults, defaults);
    EXPECT_EQ(keys.OwnerOf("Ctrl+O"), 1);
    // Assign returns the command that lost the key, or 0 when it was taken from no other command.
    EXPECT_EQ(keys.Assign(2, "Ctrl+O"), 1);  // taken from Open
    EXPECT_TRUE(keys.KeysOf(1).empty());
    EXPECT_EQ(keys.KeysOf(2), (std::vector<std::string>{"F5", "Ctrl+O"}));
    EXPECT_EQ(keys.Assign(2, "Ctrl+O"), 0);  // already its own: unchanged
    // An empty key is ignored, not appended.
    EXPECT_EQ(keys.Assign(2, ""), 0);
    EXPECT_EQ(keys.KeysOf(2).size(), 2u);
    EXPECT_EQ(keys.Assign(3, "Ctrl+Shift+,"), 0);
    // Only what differs is stored: Open has none now, a new command its own.
    const auto values = ChangedKeyValues(keys.Current(), defaults);
    // Command 1 is stored with an empty value, because leaving it out would bring Ctrl+O back from
    // the defaults. A newline joins the keys, so the comma in Ctrl+Shift+, cannot be mistaken for
    // a separator.
    EXPECT_EQ(values, (std::map<std::string, std::string>{
                          {"Keys.1", ""}, {"Keys.2", "F5\nCtrl+O"}, {"Keys.3", "Ctrl+Shift+,"}}));
    auto stored = values;
    stored["Keys.x"] = "F1";  // not a command: passed over
    stored["Options.LargeIcons"] = "1";
    // The empty value reads back as no keys, not as one empty key.
    EXPECT_EQ(KeysFromValues(stored), (KeyboardPageModel::Keys{{1, {}}, {2, {"F5", "Ctrl+O"}}, {3, {"Ctrl+Shift+,"}}}));
    keys.ResetAll();
    EXPECT_EQ(keys.KeysOf(1), (std::vector<std::string>{"Ctrl+O"}));
    EXPECT_TRUE(keys.KeysOf(3).empty());
    EXPECT_TRUE(ChangedKeyValues(keys.Current(), defaults).empty());
}

TEST(SystemReport, ChoicesRunTheConfiguredProgramOrSayItIsMissing)
{
    struct Run {
        std::string program, output;
        std::vector<std::string> args;
    };
    // The members are the program, its arguments for showing, its arguments for saving with %1 for
    // the chosen path, and whether it prints the report instead of writing the file itself.
    SystemReportCommand command{"sysreport", {"--show"}, {"--out", "%1"}, false};
    struct Case {
        const char* name;
        ReportChoice choice;
        bool found;
        std::string chosen;
        std::vector<std::string> args;  // of the run, when one starts
        std::vector<std::pair<std::string, bool>> messages;
    };
    // The box names the program it could not find.
    const std::string missing = "Cannot generate the report: unable to find sysreport.";
    const Case cases[] = {
        {"show", ReportChoice::kShow, true, "", {"--show"}, {}},
        {"show without the program", ReportChoice::kShow, false, "", {}, {{missing, true}}},
        {"save to a path with blanks",
         ReportChoice::kSaveToFile,
         true,
         "/home/lab/my report.txt",
         {"--out", "/home/lab/my report.txt"},
         {{kSystemReportStarted, false}}},
        {"save without the program", ReportChoice::kSaveToFile, false, "/tmp/r.txt", {}, {{missing, true}}},
        {"save cancelled", ReportChoice::kSaveToFile, true, "", {}, {}},
        {"mail", ReportChoice::kMail, true, "", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Run> runs;
        std::vector<std::pair<std::string, bool>> messages;
        SystemReportPorts ports;
        // An empty path stands for a cancelled choice: nothing starts and no message appears.
        ports.chooseFile = [&c] { return c.chosen; };
        ports.start = [&](const std::string& p, const std::vector<std::string>& a, const std::string& out) {
            // False means the program could not be started, which leads to the error message; no
            // run is recorded then.
            if (!c.found) return false;
            runs.push_back({p, out, a});
            return true;
        };
        ports.message = [&messages](const std::string& t, bool error) { messages.emplace_back(t, error); };
        RunSystemReport(c.choice, command, ports);
        EXPECT_EQ(messages, c.messages) << c.name;
        if (c.args.empty()) {
            EXPECT_TRUE(runs.empty()) << c.name;
        } else {
            ASSERT_EQ(runs.size(), 1u) << c.name;
            EXPECT_EQ(runs[0].program, "sysreport");
            EXPECT_EQ(runs[0].args, c.args) << c.name;
        }
    }
    // A profiler that prints its report has its output written to the file.
    SystemReportCommand printing{"hardinfo", {}, {"-r"}, true};
    std::string output;
    SystemReportPorts ports;
    ports.chooseFile = [] { return std::string("/tmp/report.txt"); };
    // The save arguments hold no %1 here; the chosen path reaches start as its third argument
    // instead.
    ports.start = [&output](const std::string&, const std::vector<std::string>&, const std::string& out) {
        output = out;
        return true;
    };
    ports.message = [](const std::string&, bool) {};
    RunSystemReport(ReportChoice::kSaveToFile, printing, ports);
    EXPECT_EQ(output, "/tmp/report.txt");
}

}  // namespace
}  // namespace brennot::zorvui
