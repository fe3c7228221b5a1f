/*
 * Runs a capture log against temporary folders and reads its text back from disk. The tests cover
 * how file names rotate over repeated runs, the exact text of a line, refused calls and concurrent
 * writers. A log takes lines only after Open has succeeded, so LogCoded is tried on both sides of
 * that call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "settings/CaptureLog.h"
#include "support/TempDir.h"
#include "engine/log/ZorvLog.h"

namespace brennot::settings {
namespace {

std::string Read(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(CaptureLog, FourRunsKeepTheLastThree)
{
    test::TempDir dir{"brennot-capture"};
    // Runs 1 to 3 take a new name; run 4 finds all three taken and gets file 3 again, so the older
    // texts must move down one name.
    const char* expected[] = {"HZNCaptureLog1.txt", "HZNCaptureLog2.txt", "HZNCaptureLog3.txt", "HZNCaptureLog3.txt"};
    for (int run = 0; run < 4; ++run) {
        // The log is destroyed at the end of each pass, so the next Open meets the finished file
        // of an earlier run.
        CaptureLog log;
        ASSERT_TRUE(log.Open(dir.path()));
        EXPECT_EQ(log.Path().filename(), expected[run]) << run;
        log.LogCoded("C100", "run %d", run + 1);
    }
    // After the fourth run: runs 2, 3 and 4 are left, the newest in file 3.
    EXPECT_NE(Read(dir / "HZNCaptureLog1.txt").find("run 2"), std::string::npos);
    EXPECT_NE(Read(dir / "HZNCaptureLog2.txt").find("run 3"), std::string::npos);
    EXPECT_NE(Read(dir / "HZNCaptureLog3.txt").find("run 4"), std::string::npos);
}

TEST(CaptureLog, LineFormatAndMissingFile)
{
    test::TempDir dir{"brennot-capture"};
    CaptureLog log;
    EXPECT_FALSE(log.LogCoded("C234", "no file yet"));  // skipped, no crash
    ASSERT_TRUE(log.Open(dir.path()));
    zorvui::ZorvLocalTime t;
    t.hour = 14;
    t.minute = 3;
    t.second = 7;
    t.milliseconds = 250;
    log.SetClockForTesting([t] { return t; });
    EXPECT_TRUE(log.LogCoded("C234", "text %d", 5));
    EXPECT_FALSE(log.LogCoded("C235", "%s", ""));  // formats to nothing
    // The whole file is compared: 250 ms shows as .25, and the refused C235 call left nothing
    // behind.
    EXPECT_EQ(Read(log.Path()), "14:03:7.25\tC234\ttext 5\n");
    CaptureLog nowhere;
    EXPECT_FALSE(nowhere.Open(dir.path() / "missing"));
    EXPECT_FALSE(nowhere.LogCoded("C100", "x"));
}

TEST(CaptureLog, OneCallReachesBothLogsAndThreadsKeepWholeLines)
{
    test::TempDir dir{"brennot-capture"};
    CaptureLog capture;
    ASSERT_TRUE(capture.Open(dir.path()));
    BRENNOT_LOG_BOTH(&capture, "C183", "Screen saver and power management %s", "disabled");
    zorvui::ZorvLog* store = zorvui::ZorvLog::Instance();
    EXPECT_EQ(store->GetRecordCode(store->Newest()), "C183");
    EXPECT_EQ(store->GetRecordMessage(store->Newest()), "Screen saver and power management disabled");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&capture, t] {
            for (int i = 0; i < 200; ++i) capture.LogCoded("C900", "thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    std::istringstream lines(Read(capture.Path()));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // A line mixed from two writers could show another number of tabs.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
    }
    // 4 threads times 200 lines, plus the one line from BRENNOT_LOG_BOTH, make 801.
    EXPECT_EQ(count, 801);
}

}  // namespace
}  // namespace brennot::settings
