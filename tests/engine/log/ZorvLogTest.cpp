/*
 * Checks the log store as a ring of 1000 records, with its subscriber notices, its two time
 * formats and its use from several threads. A message is logged either by SetLocation followed by
 * Write or WriteCoded, where the location stays in force until it is replaced, or by a single Log
 * call that carries both. Records are read back by running index. The fixture gives each of its
 * tests a new store with a fixed clock; the last test uses the process-wide store instead.
 */
#include "engine/log/ZorvLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <thread>
#include <vector>

using brennot::zorvui::ZorvLocalTime;
using brennot::zorvui::ZorvLog;
using brennot::zorvui::ZorvLogSubscriber;

namespace {

// Holds the texts of a notice as strings of its own, so they can be checked after the callback has
// returned.
struct Notice {
    int level;
    std::string file;
    int line;
    std::string message;
    int slot;
    int newest;
};

class Recorder : public ZorvLogSubscriber {
public:
    void OnLogRecord(int level, const char* file, int line, const ZorvLocalTime&, const char* message, int slot,
                     int newest) override
    {
        notices.push_back(Notice{level, file, line, message, slot, newest});
    }
    std::vector<Notice> notices;
};

ZorvLocalTime at(int h, int m, int s, int ms)
{
    ZorvLocalTime t;
    t.hour = h;
    t.minute = m;
    t.second = s;
    t.milliseconds = ms;
    return t;
}

class ZorvLogTest : public ::testing::Test {
protected:
    ZorvLogTest()
    {
        // A fixed time of 08:03:05.071 makes the stored time text predictable.
        log.SetClockForTesting([] { return at(8, 3, 5, 71); });
    }
    ZorvLog log;
};

}  // namespace

TEST_F(ZorvLogTest, RingKeepsTheLast1000AndWrapsToSlotZero)
{
    log.SetLocation("mainfrm", 10, 0);
    // Fills the ring exactly: indices 0 to 999 occupy slots 0 to 999 and nothing is overwritten
    // yet.
    for (int i = 0; i < 1000; ++i) log.WriteCoded("C100", "message %d", i);
    EXPECT_EQ(log.Newest(), 999);
    EXPECT_EQ(log.GetRecordMessage(0), "message 0");
    EXPECT_EQ(log.GetRecordMessage(999), "message 999");

    log.WriteCoded("C101", "message %d", 1000);  // the 1001st record
    EXPECT_EQ(log.Newest(), 1000);
    EXPECT_EQ(log.GetRecordMessage(1000), "message 1000");
    EXPECT_EQ(log.GetRecordCode(1000), "C101");
    // Slot 0 now holds running index 1000; index 0 is gone.
    EXPECT_EQ(log.GetRecordMessage(0), "message 1000");
    // Index 1 is now the oldest record left.
    EXPECT_EQ(log.GetRecordMessage(1), "message 1");
    // A negative index yields empty text and does not wrap round to the end of the ring.
    EXPECT_EQ(log.GetRecordMessage(-1), "");
}

TEST_F(ZorvLogTest, TheTwoTimeFormatsOfOneMoment)
{
    log.SetLocation("mainfrm", 1, 0);
    log.Write("plain");
    log.WriteCoded("C200", "coded");
    // Write stores the plain format, with seconds padded to two digits, and WriteCoded stores the
    // coded one, where seconds below ten have no leading zero.
    EXPECT_EQ(log.GetRecordTime(0), "08:03:05.07");
    EXPECT_EQ(log.GetRecordTime(1), "08:03:5.07");

    // The plain format cuts the milliseconds and the coded one rounds them. At 59.996 s this gives
    // 59.99 against 60.00: rounding does not carry into the minute.
    struct Case {
        ZorvLocalTime t;
        const char* plain;
        const char* coded;
    } cases[] = {
        {at(14, 5, 9, 375), "14:05:09.37", "14:05:9.38"},  // cut against rounded
        {at(14, 5, 19, 380), "14:05:19.38", "14:05:19.38"}, {at(23, 59, 59, 996), "23:59:59.99", "23:59:60.00"},
        {at(0, 0, 0, 0), "00:00:00.00", "00:00:0.00"},      {at(12, 0, 7, 290), "12:00:07.29", "12:00:7.29"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvLog::FormatPlainTime(c.t), c.plain);
        EXPECT_EQ(ZorvLog::FormatCodedTime(c.t), c.coded);
    }
}

TEST_F(ZorvLogTest, TimeTextKeepsThePointUnderACommaLocale)
{
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/bootstrap generates it)";
    log.WriteCoded("C201", "rate %.2f", 29.97);
    // The locale belongs to the whole process, so it is put back before the checks and does not
    // reach later tests. The message was already formatted while the comma locale was active.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(log.GetRecordTime(0), "08:03:5.07");
    EXPECT_EQ(log.GetRecordMessage(0), "rate 29.97");
}

TEST_F(ZorvLogTest, ThresholdDropsDebugButSubscribersHearEverything)
{
    Recorder r;
    log.AddSubscriber(&r);
    // Level 1 lies above the starting threshold, so what follows is not stored; a level is kept
    // when it is not greater than the threshold.
    log.SetLocation("trigbox", 42, 1);
    log.WriteCoded("C300", "debug before anything");
    EXPECT_EQ(log.Newest(), -1);
    ASSERT_EQ(r.notices.size(), 1u);
    // With nothing stored yet there is no slot to name, but the notice is still sent.
    EXPECT_EQ(r.notices[0].slot, -1);
    EXPECT_EQ(r.notices[0].newest, -1);
    EXPECT_EQ(r.notices[0].file, "trigbox");
    EXPECT_EQ(r.notices[0].line, 42);
    EXPECT_EQ(r.notices[0].level, 1);

    log.SetLocation("mainfrm", 7, 0);
    log.WriteCoded("C301", "kept");
    log.SetLocation("mainfrm", 8, 1);
    log.WriteCoded("C302", "dropped");
    EXPECT_EQ(log.Newest(), 0);
    ASSERT_EQ(r.notices.size(), 3u);
    // A dropped message carries the slot and index of the last stored record, here the one with
    // code C301. A slot in a notice is therefore no proof that this message was stored.
    EXPECT_EQ(r.notices[2].slot, 0);
    EXPECT_EQ(r.notices[2].newest, 0);

    log.SetThreshold(1);
    log.WriteCoded("C303", "now kept");  // reuses the last location and level 1
    EXPECT_EQ(log.Newest(), 1);
    EXPECT_EQ(log.GetRecordLevel(1), 1);

    // Empty messages leave no record and tell nobody.
    log.WriteCoded("C304", "%s", "");
    const char* empty = "";
    log.Write(empty, 0);
    EXPECT_EQ(log.Newest(), 1);
    EXPECT_EQ(r.notices.size(), 4u);
    log.RemoveSubscriber(&r);
    log.Write("unheard");
    EXPECT_EQ(r.notices.size(), 4u);
}

TEST_F(ZorvLogTest, SubscribersInOrderDuplicatesAndSelfRemoval)
{
    std::vector<int> order;
    struct Tagged : ZorvLogSubscriber {
        Tagged(std::vector<int>& o, int t, ZorvLog* l = nullptr) : order(o), tag(t), log(l) {}
        void OnLogRecord(int, const char*, int, const ZorvLocalTime&, const char*, int, int) override
        {
            order.push_back(tag);
            // Removes the subscriber while the store is still going through its list, so the store
            // must accept calls from inside a notice.
            if (log) log->RemoveSubscriber(this);
        }
        std::vector<int>& order;
        int tag;
        ZorvLog* log;
    };
    Tagged a(order, 1), b(order, 2, &log);
    log.AddSubscriber(&a);
    log.AddSubscriber(&b);
    log.AddSubscriber(&a);
    log.Write("one");
    log.Write("two");
    // The first message reaches a, b and a again; b's removal must not make the store skip the
    // entry after it. The second finds only the two entries of a.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 1, 1}));
    log.RemoveSubscriber(&a);  // only the first entry
    log.Write("three");
    // One entry of a is left, so the third message adds a single call to the five before.
    EXPECT_EQ(order.size(), 6u);
}

TEST_F(ZorvLogTest, ClearRestartsAtZeroWithoutStaleCodes)
{
    log.WriteCoded("C400", "first");
    log.WriteCoded("C401", "second");
    log.Clear();
    EXPECT_EQ(log.Newest(), -1);
    log.Write("after clear");
    EXPECT_EQ(log.Newest(), 0);
    // The slot held C400 before the clear, and Write supplies no code, so an old code left behind
    // would show here.
    EXPECT_EQ(log.GetRecordCode(0), "");
    EXPECT_EQ(log.GetRecordMessage(0), "after clear");
}

TEST_F(ZorvLogTest, LimitsOfLocationCodeAndMessage)
{
    Recorder r;
    log.AddSubscriber(&r);
    const std::string longFile(600, 'f');
    log.SetLocation(longFile.c_str(), 1, 0);
    // Each text is cut and not refused: the file name to 511 characters, the code to 7 and the
    // message to 1023.
    log.WriteCoded("C500TOOLONG", "%s", std::string(2000, 'm').c_str());
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0].file, std::string(511, 'f'));
    EXPECT_EQ(log.GetRecordCode(0), "C500TOO");
    EXPECT_EQ(log.GetRecordMessage(0), std::string(1023, 'm'));
    // The store keeps a plain pointer, so the subscriber is taken out before anything else is
    // logged.
    log.RemoveSubscriber(&r);

    log.SetEnabled(false);
    log.Write("ignored");
    log.SetLocation("ignored", 2, 0);
    log.SetEnabled(true);
    EXPECT_EQ(log.Newest(), 0);

    EXPECT_TRUE(ZorvLog::IsMessageCode("C902"));
    // The refused examples are one character short, start with another letter, or are one
    // character too long.
    EXPECT_FALSE(ZorvLog::IsMessageCode("C90"));
    EXPECT_FALSE(ZorvLog::IsMessageCode("D902"));
    EXPECT_FALSE(ZorvLog::IsMessageCode("C9023"));
}

// Engine threads log too: every message arrives whole, with its own thread's
// location, and the running index counts them all.
TEST_F(ZorvLogTest, AnyThreadMayLog)
{
    struct Checker : ZorvLogSubscriber {
        void OnLogRecord(int, const char* file, int line, const ZorvLocalTime&, const char* message, int, int) override
        {
            char expected[64];
            // Rebuilds the text from the notice's own location: file "c" means thread 2. If
            // another thread's location slipped in, the two would disagree.
            std::snprintf(expected, sizeof expected, "thread %d line %d", file[0] - 'a', line);
            if (std::string(message) != expected) ++mismatches;
            ++count;
        }
        int mismatches = 0;  // touched under the store's lock only
        int count = 0;
    } checker;
    log.AddSubscriber(&checker);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::string file(1, static_cast<char>('a' + t));
            for (int i = 0; i < 500; ++i) {
                // Odd rounds use the single call. Even rounds use two calls, between which other
                // threads may log, so they pass only if each thread has its own location.
                if (i % 2) {
                    log.Log(file.c_str(), i, 0, "C600", "thread %d line %d", t, i);
                } else {
                    log.SetLocation(file.c_str(), i, 0);
                    log.WriteCoded("C601", "thread %d line %d", t, i);
                }
            }
        });
    // After the joins nobody writes the counters any more, so they can be read without the lock.
    for (auto& th : threads) th.join();
    log.RemoveSubscriber(&checker);
    EXPECT_EQ(checker.count, 2000);
    EXPECT_EQ(checker.mismatches, 0);
    // The running index counts all 2000 messages although the ring holds only the last 1000.
    EXPECT_EQ(log.Newest(), 1999);
}

TEST(ZorvLogInstance, OneProcessWideStore)
{
    ZorvLog* a = ZorvLog::Instance();
    EXPECT_EQ(a, ZorvLog::Instance());
    // Earlier logging in this process may have filled the shared store, so the test compares with
    // the index found here.
    const int before = a->Newest();
    BRENNOT_LOG_CODED("C700", "from the macro %d", 1);
    EXPECT_EQ(a->Newest(), before + 1);
    EXPECT_EQ(a->GetRecordCode(a->Newest()), "C700");
}
