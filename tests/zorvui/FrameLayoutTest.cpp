/*
 * Checks section names, centred rectangles, the config folder, program lookup and process start.
 * The first two are plain tables of input and result. The others work on real files in a temporary
 * folder, and those that change the environment or the current folder put it back before they end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/TempDir.h"
#include "zorvui/AppPaths.h"
#include "zorvui/FrameLayout.h"
#include "support/WaitUntil.h"

namespace brennot::zorvui {
namespace {

TEST(FrameLayout, SectionNames)
{
    EXPECT_EQ(PaneSectionName("Video 1 (left)", 903, 104), "Video_1__left__903_104");
    // The ids go through the same replacement as the title, so the minus of -1 becomes an
    // underscore.
    EXPECT_EQ(PaneSectionName("Messages", 46063, -1), "Messages_46063__1");
    EXPECT_EQ(MakeSectionName(" -*/!,.?=()[]{}:;"), std::string(17, '_'));
    EXPECT_EQ(MakeSectionName("3D View"), "N3D_View");
    EXPECT_EQ(MakeSectionName(""), "");
}

TEST(FrameLayout, CenteredRect)
{
    struct Case {
        int cx, cy, w, h;
        FrameRect r;
    };
    // The results are 20 wider than cx, and halves are truncated one by one: for 501 in 1001 the
    // centre is 500 and the half width 250 + 10, giving 240 and 760. In the first case the top
    // would be 150 - 150 = 0; it is raised to 10 and the bottom moves along to 310.
    const Case cases[] = {
        {440, 300, 1000, 300, {270, 10, 730, 310}},  // top below 10: moved down
        {400, 400, 1000, 800, {290, 200, 710, 600}},
        {501, 201, 1001, 601, {240, 200, 760, 400}},  // odd sizes truncate
    };
    for (const Case& c : cases) EXPECT_EQ(CenteredRect(c.cx, c.cy, c.w, c.h), c.r) << c.cx << "x" << c.cy;
}

TEST(AppPaths, ConfigFolderIsMadeUnderXdgConfigHome)
{
    test::TempDir dir{"brennot-cfg"};
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Later old serves
    // just as a null test, which tells an unset variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    const auto folder = GetConfigFolder("brennot");
    EXPECT_EQ(folder, dir.path() / "Vantor" / "Config_brennot");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(AppPaths, FindProgramNeverTakesTheCurrentFolder)
{
    test::TempDir dir{"brennot-find"};
    const auto tool = dir.path() / "brennot-test-tool";
    {
        std::ofstream(tool) << "#!/bin/sh\n";
    }
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(FindProgram("brennot-test-tool"), std::filesystem::path());
    EXPECT_EQ(FindProgram("brennot-test-tool", {dir.path()}), tool);
    EXPECT_EQ(FindProgram(tool.string()), tool);  // a path is taken as it is
    // The checks above are EXPECTs, so a failing one still gets here and later tests start in the
    // former folder.
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(FindProgram("sh").empty());  // PATH is searched
    EXPECT_FALSE(LaunchProgram("brennot-no-such-program", {}));
}

TEST(AppPaths, ProgramsStartWithTheirArgumentsAsTheyAreInTheirFolder)
{
    test::TempDir dir{"brennot-start"};
    const auto tool = dir.path() / "brennot-test-tool";
    const auto out = dir.path() / "out.txt";
    {
        // The script writes to a side file and renames it last, so out.txt appears with both lines
        // complete. The stream closes at the end of the statement; Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream(tool) << "#!/bin/sh\necho \"$# $1\" > \"$2.tmp\"\npwd >> \"$2.tmp\"\nmv \"$2.tmp\" \"$2\"\n";
    }
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const auto work = dir.path() / "work";
    std::filesystem::create_directory(work);
    // No shell: the separator and the blanks stay inside the one argument.
    ASSERT_TRUE(StartProcess(tool, {"a b; touch pwned", out.string()}, work));
    // StartProcess does not wait for the program to end, so the test waits for its file.
    ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(out); }, std::chrono::seconds(60)));
    std::ifstream in(out);
    std::string line, folder;
    std::getline(in, line);
    std::getline(in, folder);
    EXPECT_EQ(line, "2 a b; touch pwned");
    // Both sides are resolved, since pwd and the temporary path may spell symbolic links
    // differently.
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(work));
    EXPECT_FALSE(std::filesystem::exists(work / "pwned"));
    EXPECT_FALSE(StartProcess(tool, {}, dir.path() / "missing"));
}

}  // namespace
}  // namespace brennot::zorvui
