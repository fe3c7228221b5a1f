/*
 * Checks how log records become list items, export text and a saved file, and how a pause holds
 * the list back. The list shows at most 500 of the newest records and the export at most 1000,
 * while the running index keeps counting up. A pause is requested with Toggle, which logs a
 * notice, and takes effect in OnNotice when that notice arrives.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"
#include "zorvui/LogListModel.h"
#include "engine/log/ZorvLog.h"

namespace brennot::zorvui {
namespace {

int Lines(const std::string& text)
{
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Messages are numbered from 0, so in a fresh log "record i" has running index i.
void LogN(ZorvLog& log, int n, int level = 0)
{
    for (int i = 0; i < n; ++i) log.Log("t", 1, level, "C100", "record %d", i);
}

TEST(LogListModel, ItemCountAndExportFollowTheRing)
{
    struct Case {
        int records, items, lines;
        const char* lastMessage;
    };
    const Case cases[] = {{0, 0, 0, nullptr}, {3, 3, 3, "record 2"}, {1500, 500, 1000, "record 1499"}};
    for (const Case& c : cases) {
        ZorvLog log;
        LogN(log, c.records);
        // The count comes from the newest running index: 1499 gives 500 items, and the index of an
        // empty log gives 0.
        EXPECT_EQ(LogItemCount(log.Newest()), c.items) << c.records;
        const std::string text = BuildLogText(log, false);
        EXPECT_EQ(Lines(text), c.lines) << c.records;
        if (c.lastMessage) {
            EXPECT_NE(text.rfind(std::string(c.lastMessage) + "\n"), std::string::npos);
            // The list's last item is the newest record.
            EXPECT_EQ(LogItemText(log, c.items - 1, 1, false), c.lastMessage);
        }
    }
    // After 1500 records the list starts at running index 1000 and the export at 500.
    ZorvLog log;
    LogN(log, 1500);
    EXPECT_EQ(LogItemText(log, 0, 1, false), "record 1000");
    const std::string text = BuildLogText(log, false);
    EXPECT_NE(text.find(" record 500\n"), std::string::npos);
    EXPECT_EQ(text.find(" record 499\n"), std::string::npos);
}

TEST(LogListModel, DebugMarkerAndCodeColumn)
{
    ZorvLog log;
    log.SetThreshold(1);
    log.Log("t", 1, 1, "C200", "deep");
    // Read from the record, so the expected text does not depend on the clock.
    const std::string time = log.GetRecordTime(0);
    EXPECT_EQ(LogItemText(log, 0, 1, false), "*DEBUG* deep");
    // With the code column shown, the code takes column 1 and the message moves to column 2.
    EXPECT_EQ(LogItemText(log, 0, 2, true), "*DEBUG* deep");
    EXPECT_EQ(LogItemText(log, 0, 1, true), "C200");
    EXPECT_EQ(BuildLogText(log, false), time + " *DEBUG* deep\n");
    EXPECT_EQ(BuildLogText(log, true), time + " C200 *DEBUG* deep\n");
    // With the threshold at 0 debug messages are not kept at all.
    ZorvLog quiet;
    quiet.Log("t", 1, 1, "C200", "deep");
    EXPECT_EQ(LogItemCount(quiet.Newest()), 0);
    EXPECT_EQ(BuildLogText(quiet, false), "");
}

TEST(LogListModel, PauseShowsTheNoticeLastAndResumeCatchesUp)
{
    ZorvLog log;
    LogPauseState pause;
    LogN(log, 2);
    EXPECT_TRUE(pause.OnNotice());
    // Toggle puts the notice in the log, and the list is paused once OnNotice has let it through;
    // the three notices after that are held back.
    pause.Toggle(log, "logmessagesctl", 1);
    EXPECT_TRUE(pause.OnNotice());  // the pause notice itself is shown
    EXPECT_TRUE(pause.IsPaused());
    EXPECT_EQ(log.GetRecordMessage(log.Newest()), "****** Log is Paused, press space bar to resume");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pause.OnNotice());
    pause.Toggle(log, "logmessagesctl", 1);
    EXPECT_EQ(log.GetRecordMessage(log.Newest()), "****** Log Resuming");
    EXPECT_TRUE(pause.OnNotice());
    EXPECT_FALSE(pause.IsPaused());
    // A second request while the pause is pending logs a second notice; the
    // list pauses after the first.
    LogPauseState twice;
    twice.Toggle(log, "f", 1);
    twice.Toggle(log, "f", 1);
    EXPECT_TRUE(twice.OnNotice());
    EXPECT_FALSE(twice.OnNotice());
}

TEST(LogListModel, SaveWritesCarriageReturnLineFeed)
{
    test::TempDir dir{"brennot-log"};
    const std::string path = (dir.path() / "Vantor.log").string();
    ASSERT_TRUE(SaveLogText(path, "a\nb\n"));
    // Binary mode keeps the bytes as written, so the inserted carriage returns can be seen.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "a\r\nb\r\n");
    // A missing folder makes the save fail.
    EXPECT_FALSE(SaveLogText((dir.path() / "missing" / "x.log").string(), "a\n"));
}

}  // namespace
}  // namespace brennot::zorvui
