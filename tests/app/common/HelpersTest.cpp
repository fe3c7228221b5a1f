#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "app/common/Colors.h"
#include "app/common/FileHelpers.h"
#include "app/common/Processes.h"
#include "app/common/PropItemId.h"
#include "app/common/TextHelpers.h"
#include "support/TempDir.h"

using namespace brennot::common;

TEST(Colors, LighterColorRaisesLuminanceKeepingHue)
{
    struct Case {
        RgbColor in;
        int expectedLuminance;
    } cases[] = {
        {{100, 100, 100}, 141},  // grey: L 94 -> 141
        {{200, 30, 30}, 172},    // L 108 -> 162 (hue kept)
        {{220, 220, 250}, 240},  // L 221 -> 265, limited to 240
    };
    for (const auto& c : cases) {
        const HlsColor before = RgbToHls(c.in);
        const RgbColor out = LighterColor(c.in.red, c.in.green, c.in.blue);
        const HlsColor after = RgbToHls(out);
        const int expected = std::min(static_cast<int>(before.luminance * (before.luminance <= 160 ? 1.5 : 1.2)), 240);
        EXPECT_NEAR(after.luminance, expected, 1);
        if (before.saturation > 0 && after.luminance < 240) {
            EXPECT_NEAR(after.hue, before.hue, 2);
        }
    }
    // The edge cases: luminance 100 becomes 150, 200 becomes 240.
    HlsColor l100 = RgbToHls(HlsToRgb(HlsColor{0, 100, 0}));
    EXPECT_EQ(l100.luminance, 100);
    RgbColor grey = HlsToRgb(HlsColor{160, 100, 0});
    EXPECT_EQ(RgbToHls(LighterColor(grey.red, grey.green, grey.blue)).luminance, 150);
    RgbColor light = HlsToRgb(HlsColor{160, 200, 0});
    EXPECT_EQ(RgbToHls(LighterColor(light.red, light.green, light.blue)).luminance, 240);
    EXPECT_EQ((RgbColor{1, 2, 3}).ToColorRef(), 0x030201u);
    EXPECT_EQ(RgbColor::FromColorRef(0x030201u), (RgbColor{1, 2, 3}));
}

TEST(Colors, RandomColorsStayInTheirRanges)
{
    int minBright = 255, maxAny = 0;
    for (int i = 0; i < 2000; ++i) {
        std::uint8_t r, g, b;
        RandomBrightColor(r, g, b);
        minBright = std::min({minBright, int(r), int(g), int(b)});
        RandomColor(r, g, b);
        maxAny = std::max({maxAny, int(r), int(g), int(b)});
    }
    EXPECT_GE(minBright, 60);
    EXPECT_GT(maxAny, 200);  // the whole range is used, not a corner of it
}

TEST(TextHelpers, BlankTextAndSmallIntegers)
{
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText("   "));
    EXPECT_FALSE(IsBlankText("\t"));
    EXPECT_FALSE(IsBlankText(" a "));
    EXPECT_EQ(MaxOfThree(-5, 3, 2), 3);
    EXPECT_EQ(MinOfFour(4, -1, 7, 0), -1);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(1e20), INT_MAX);
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

TEST(FileHelpers, FilesAndFolders)
{
    brennot::test::TempDir dir;
    brennot::test::writeFileText(dir / "f.txt", "x");
    EXPECT_TRUE(FileExists(dir / "f.txt"));
    EXPECT_TRUE(FileExists(dir.path()));
    EXPECT_FALSE(DirectoryExists(dir / "f.txt"));
    EXPECT_TRUE(DirectoryExists(dir.path()));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST(PropItemId, PackingAndFields)
{
    EXPECT_EQ(SceneItemId(1, 1025, 2, 17), SceneItemId(1, 1, 2, 1));
    PropItemId id = 0;
    PackSceneItemId(id, 0xAB, 0x3FF, 0x155, 0xE);
    EXPECT_EQ(SceneItemIdKind(id), 0xABu);
    EXPECT_EQ(SceneItemIdIndex(id), 0x3FFu);
    EXPECT_EQ(SceneItemIdSub(id), 0x155u);
    EXPECT_EQ(SceneItemIdField(id), 0xEu);

    PackGroupCodeIndex(id, 9, 0x1FF, 0x123456);
    EXPECT_EQ(id, 0x9FF23456u);  // code and index cut to 8 and 20 bits
    EXPECT_EQ(ItemIdGroup(id), 9u);
    EXPECT_EQ(ItemIdCode(id), 0xFFu);
    EXPECT_EQ(ItemIdIndex(id), 0x23456u);

    PackGroupRowColumn(id, 3, 0x12345, 0x1ABC);
    EXPECT_EQ(ItemIdGroup(id), 3u);
    EXPECT_EQ(ItemIdRow(id), 0x2345u);
    EXPECT_EQ(ItemIdColumn(id), 0xABCu);

    PackIndexCode(id, 7, 0x12345);
    EXPECT_EQ(ItemIdHighWord(id), 7u);
    EXPECT_EQ(ItemIdLowWord(id), 0x2345u);
    static_assert(GroupCodeIndex(1, 2, 3) == 0x10200003u);
}

TEST(Processes, CoreCountMapping)
{
    struct Case {
        int cores, logical, expected;
    } cases[] = {{4, 8, 4}, {2, 4, 2}, {1, 1, 1}, {1, 2, 1}, {0, 0, 1}, {3, 3, 3}, {3, 2, 1}, {2, 2, 2}, {16, 32, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(CoreCountFromTopology(c.cores, c.logical), c.expected) << c.cores << "/" << c.logical;
    EXPECT_GE(GetProcessorCoreCount(), 1);
    const ProcessorCounts here = ReadProcessorCounts();
    EXPECT_GE(here.logicalProcessors, 1);
    EXPECT_GE(here.logicalProcessors, here.cores);
}

TEST(Processes, CoreCountFromAFakeSysfsTree)
{
    brennot::test::TempDir dir;
    brennot::test::writeFileText(dir / "online", "0-3\n");
    for (int cpu = 0; cpu < 4; ++cpu) {
        const auto topo = dir.path() / ("cpu" + std::to_string(cpu)) / "topology";
        std::filesystem::create_directories(topo);
        brennot::test::writeFileText(topo / "core_id", std::to_string(cpu / 2) + "\n");  // 2 threads per core
        brennot::test::writeFileText(topo / "physical_package_id", "0\n");
    }
    const ProcessorCounts c = ReadProcessorCounts(dir.path());
    EXPECT_EQ(c.cores, 2);
    EXPECT_EQ(c.logicalProcessors, 4);
    EXPECT_EQ(ReadProcessorCounts(dir / "missing").cores, 0);
}

// A process that ends while the list is read leaves files that open but fail
// to read (a directory stands in for one here): it is passed over, and the
// look goes on, rather than throwing.
TEST(Processes, AProcessWhoseFilesFailToReadIsPassedOver)
{
    brennot::test::TempDir dir;
    std::filesystem::create_directories(dir / "17" / "cmdline");
    brennot::test::writeFileText(dir / "17" / "comm", "ZorvControlLong\n");
    std::filesystem::create_directories(dir / "23");
    brennot::test::writeFileText(dir / "23" / "comm", "other\n");
    brennot::test::writeFileText(dir / "23" / "cmdline", std::string("/opt/ZorvControlLongName.exe\0-q\0", 32));
    EXPECT_TRUE(IsProcessRunning("ZorvControlLongName.exe", dir.path()));
    std::filesystem::remove_all(dir / "23");
    EXPECT_FALSE(IsProcessRunning("ZorvControlLongName.exe", dir.path()));
}

TEST(Processes, FindsProcessesByExactName)
{
    std::string self;
    std::ifstream("/proc/self/comm") >> self;
    EXPECT_TRUE(IsProcessRunning(self));
    EXPECT_FALSE(IsProcessRunning("no-such-program.exe"));
    EXPECT_FALSE(IsProcessRunning(""));

    // A program whose name is longer than the kernel keeps (15 characters)
    // matches in full, and its 15-character prefix does not match by itself.
    brennot::test::TempDir dir;
    const auto link = dir / "ZorvControlLongName.exe";
    std::filesystem::create_symlink("/bin/sleep", link);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child must not hold the test runner's output open: a child left
        // behind would keep the test "running" until it ends by itself.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execl(link.c_str(), link.c_str(), "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Whatever ends the test, the child goes with it.
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{child};
    // A loaded machine may take a while to start the program: wait for it
    // with a generous bound.
    bool found = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!found && std::chrono::steady_clock::now() < until) {
        found = IsProcessRunning("ZorvControlLongName.exe");
        if (!found) ::usleep(10000);
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(IsProcessRunning("zorvcontrollongname.exe"));  // case-sensitive
}
