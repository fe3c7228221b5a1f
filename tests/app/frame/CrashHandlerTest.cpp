// The crash path runs in a child process: each case forks, installs the
// handlers in the child and makes it fail; the parent checks the exit code
// and the report.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/frame/CrashHandler.h"
#include "platform/Thread.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

// Checks report naming, the fatal-fault path and the path for polite termination signals. For
// faults, RunChild hands back the child's wait status and stderr text, and OnlyReport reads the
// file left in the case's own temporary folder, so each case is judged on exit code, message and
// report together. The signal test needs no child: it raises signals in the test process itself
// and puts the default actions back at the end.
TEST(CrashHandler, ReportNameCutsOnlyARealExtension)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 come out as 2026-12.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 27;
    t.tm_hour = 4;
    t.tm_min = 5;
    t.tm_sec = 6;
    // The directory goes, then only the part from the last dot: "tool.v2.bin" keeps "tool.v2",
    // while "abc" has no dot and stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Brennot.exe", "Brennot-2026-12-27-04-05-06.txt"},
        {"/usr/bin/brennot", "brennot-2026-12-27-04-05-06.txt"},
        {"abc", "abc-2026-12-27-04-05-06.txt"},  // four characters were cut before
        {"tool.v2.bin", "tool.v2-2026-12-27-04-05-06.txt"},
    };
    for (auto [file, name] : cases) EXPECT_EQ(CrashReportName(file, t), name) << file;
}

enum class Failure { WorkerBadPointer, Abort, Terminate, WorkerException, WorkerStackOverflow };

/// Recurses until the thread's stack is gone.
volatile int g_bottom = -1;
int Deeper(int n)
{
    // n starts at 0 and counts up while g_bottom is -1, so the test is not met before the stack
    // runs out. Being volatile, g_bottom must be read each time, and the compiler cannot assume
    // the recursion is endless.
    if (n == g_bottom) return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(n);
    // Using frame[0] after the call keeps this from becoming a loop. Each level holds at least 1
    // KB, so 8192 levels fill 8 MB.
    return Deeper(n + 1) + frame[0];
}

// The defaults are also what a failed pipe() returns: status 0 reads as a normal exit with code 0,
// which the callers' check for 1 rejects.
struct ChildEnd {
    int status = 0;
    std::string stderrText;
};

/// Runs `failure` in a child with the handlers installed; returns the raw
/// wait status and what the child wrote to stderr.
ChildEnd RunChild(Failure failure, const std::filesystem::path& folder)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        // Stderr already points at the pipe here, so whatever the handlers print reaches the
        // parent.
        InstallCrashHandlers({"brennot", folder, "Brennot"});
        // A failure that does not end the process falls through to _exit(0), which the parent
        // tells apart from the expected 1. _exit also keeps the child from running the test
        // program's own exit handlers.
        switch (failure) {
        case Failure::WorkerBadPointer:
            std::thread([] {
                // Address 16 lies in the first page, which is normally unmapped, so the write
                // raises SIGSEGV on the worker.
                volatile int* p = reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(16));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"  // the bad write is the point
                *p = 1;
#pragma GCC diagnostic pop
            }).join();
            break;
        case Failure::Abort: std::abort();
        case Failure::Terminate: std::terminate();
        case Failure::WorkerException:
            // An exception that leaves a thread function calls std::terminate on that thread;
            // join() does not pass it on.
            std::thread([] { throw std::runtime_error("camera 3 lost its link"); }).join();
            break;
        case Failure::WorkerStackOverflow: {
            platform::Thread worker;
            // A signal handler has no room on an exhausted stack, so it needs an alternate one,
            // and that is set per thread.
            worker.Start("deep", [] { (void)Deeper(0); });
            worker.Join();
            break;
        }
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    ChildEnd end;
    char buf[4096];
    // read() reports the end only once every write end is closed, hence the parent's close above.
    // Draining before waitpid matters too: a child blocked on a full pipe would never exit.
    ssize_t got;
    while ((got = ::read(pipeFds[0], buf, sizeof buf)) > 0) end.stderrText.append(buf, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    ::waitpid(pid, &end.status, 0);
    return end;
}

// An empty folder yields an empty text and a failed count, but the caller carries on because
// EXPECT does not stop the test.
std::string OnlyReport(const std::filesystem::path& folder)
{
    std::string text;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(entry.path().filename().string().rfind("brennot-", 0), 0u) << entry.path();
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    EXPECT_EQ(count, 1);
    return text;
}

TEST(CrashHandler, FatalFaultsLeaveAReportAndExitCodeOne)
{
    struct Case {
        Failure failure;
        const char* reason;
    };
    const Case cases[] = {{Failure::WorkerBadPointer, "SIGSEGV"},
                          {Failure::Abort, "SIGABRT"},
                          {Failure::Terminate, "std::terminate"},
                          {Failure::WorkerException, "unhandled exception: camera 3 lost its link"},
                          {Failure::WorkerStackOverflow, "SIGSEGV"}};
    for (const Case& c : cases) {
        // A new folder for each case keeps earlier reports out of the count of one.
        test::TempDir dir{"brennot-crash"};
        const ChildEnd end = RunChild(c.failure, dir.path());
        // Fails if the signal itself killed the child: the handlers must turn the fault into an
        // ordinary exit.
        ASSERT_TRUE(WIFEXITED(end.status)) << c.reason << " status " << end.status;
        EXPECT_EQ(WEXITSTATUS(end.status), 1) << c.reason;
        // The user is told on stderr where the report went.
        EXPECT_NE(end.stderrText.find("Brennot program encountered an error and needs to close.\n\nError information "
                                      "is being saved to\n\n" +
                                      dir.path().string() + ".\n"),
                  std::string::npos)
            << end.stderrText;
        EXPECT_NE(end.stderrText.find("Report: " + dir.path().string() + "/brennot-"), std::string::npos);
        const std::string report = OnlyReport(dir.path());
        EXPECT_NE(report.find(c.reason), std::string::npos) << report.substr(0, 200);
        EXPECT_NE(report.find("backtrace:"), std::string::npos);
        EXPECT_NE(report.find("memory map:"), std::string::npos);
        EXPECT_NE(report.find("[stack]"), std::string::npos);  // the maps were copied
    }
}

TEST(CrashHandler, WithoutItsFolderTheProcessStillEndsWithCodeOne)
{
    test::TempDir dir{"brennot-crash"};
    // Only the parent folder exists, so there is nowhere to write a report.
    const auto missing = dir.path() / "Vantor";
    const ChildEnd end = RunChild(Failure::Abort, missing);
    ASSERT_TRUE(WIFEXITED(end.status)) << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 1);
    EXPECT_FALSE(std::filesystem::exists(missing));  // not made by the handler
    EXPECT_NE(end.stderrText.find("needs to close"), std::string::npos);
    EXPECT_EQ(end.stderrText.find("Report: "), std::string::npos);
}

TEST(CrashHandler, TerminationSignalsAskForAnOrdinaryClose)
{
    InstallShutdownSignals();
    ASSERT_GE(ShutdownRequestFd(), 0);
    EXPECT_FALSE(TakeShutdownRequest());
    ::raise(SIGTERM);  // no crash path: the process goes on
    // Taking a request also clears it: each signal gives one true, and the extra call after SIGINT
    // gives false.
    EXPECT_TRUE(TakeShutdownRequest());
    ::raise(SIGINT);
    EXPECT_TRUE(TakeShutdownRequest());
    EXPECT_FALSE(TakeShutdownRequest());
    // Back to the default behaviour for the rest of the test run.
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace brennot::frame
