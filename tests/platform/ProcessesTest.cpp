#include "platform/Processes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "support/TempDir.h"

using namespace brennot::platform;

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
