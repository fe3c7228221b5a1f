/*
 * Window timers are driven by hand here: a fake backend records which timers run, a fake clock
 * supplies the time, and the tests call OnTimer with an id to play a tick. The hour and minute
 * ticks set flags near midnight, and the status tick reports a new date only while they allow it.
 */
#include "app/frame/FrameTimers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace brennot::frame {
namespace {

// Holds the running timers as id and period. It fires nothing itself, so no test waits for real
// time.
struct FakeBackend : WindowTimerBackend {
    std::map<int, int> periods;
    void SetTimer(int id, int periodMs) override { periods[id] = periodMs; }
    void KillTimer(int id) override { periods.erase(id); }
};

struct FakeClock : LocalClock {
    LocalDateTime now;
    LocalDateTime Now() const override { return now; }
};

struct Timers : ::testing::Test {
    FakeBackend backend;
    FakeClock clock;
    std::vector<std::string> dates;
    void SetAt(int day, int hour, int minute) { clock.now = {2026, 12, day, hour, minute}; }
};

TEST_F(Timers, AMidnightRunReportsTheNewDateOnceAndADayTimeChangeNever)
{
    SetAt(28, 22, 30);
    WindowTimers timers(backend, clock, [&](const std::string& d) { dates.push_back(d); });
    timers.StartFrameTimers();
    EXPECT_EQ(backend.periods, (std::map<int, int>{{100, 1000}, {102, 3600000}, {103, 60000}}));

    // At 23:30 the hour flag is up but the minute flag still down. The minute tick at 23:59
    // prepares the status tick to watch for the date.
    SetAt(28, 23, 30);
    timers.OnTimer(kTimerHour);
    EXPECT_TRUE(timers.NearMidnightHour());
    timers.OnTimer(kTimerMinute);
    EXPECT_FALSE(timers.NearMidnightMinute());
    SetAt(28, 23, 59);
    timers.OnTimer(kTimerMinute);
    timers.OnTimer(kTimerStatus);  // same date
    EXPECT_TRUE(dates.empty());
    SetAt(29, 0, 0);
    // Five status ticks after midnight give one report, written month.day.year.
    for (int i = 0; i < 5; ++i) timers.OnTimer(kTimerStatus);
    EXPECT_EQ(dates, std::vector<std::string>{"12.29.2026"});

    // At 01:00 both flags drop, so a clock adjusted during the day goes unreported.
    SetAt(29, 1, 0);
    timers.OnTimer(kTimerHour);
    EXPECT_FALSE(timers.NearMidnightHour());
    EXPECT_FALSE(timers.NearMidnightMinute());
    SetAt(30, 1, 0);
    timers.OnTimer(kTimerStatus);
    EXPECT_EQ(dates.size(), 1u);
}

TEST_F(Timers, TicksReachTheirWorkAndKilledTimersLeaveTheBackend)
{
    SetAt(1, 12, 0);
    WindowTimers timers(backend, clock, nullptr);
    std::vector<std::string> work;
    timers.OnStatusRefresh([&] { work.push_back("status"); });
    timers.OnStartAllCountdown([&] { work.push_back("all"); });
    timers.OnSourceCountdown([&](int s) { work.push_back("source " + std::to_string(s)); });
    timers.OnCalibrationStep([&] { work.push_back("calibration"); });
    // Source ids start at 106, so 113 is source 7 and 114 lies past the last one. Neither 114 nor
    // 101 adds any work.
    for (int id : {100, 104, 105, 106, 113, 114, 101}) timers.OnTimer(id);
    EXPECT_EQ(work, (std::vector<std::string>{"status", "calibration", "all", "source 0", "source 7"}));

    timers.Set(kTimerStartSource + 2, 1000);
    EXPECT_TRUE(timers.IsSet(108));
    timers.Set(kTimerStartAll, 0);  // no period, no timer
    EXPECT_FALSE(timers.IsSet(105));
    timers.KillAll();
    EXPECT_TRUE(backend.periods.empty());
}

// Times are cut, not rounded: 3725.9 seconds end in 05 and 12.3456 in .345. Negative spans show as
// zero, and hours may pass two digits.
TEST(Formatters, TimeSpansAndDiskSizes)
{
    struct Span {
        double seconds;
        int form;
        const char* text;
    };
    for (const Span& c : {Span{-3, 0, "00:00:00"}, Span{3725.9, 0, "01:02:05"}, Span{3725.9, 2, "01 hr 02 min"},
                          Span{12.3456, 1, "00012.345"}, Span{-1, 1, "00000.000"}, Span{360000, 3, "100:00:00"}})
        EXPECT_EQ(FormatTimeSpan(c.seconds, c.form), c.text) << c.seconds << " form " << c.form;
    struct Size {
        double bytes;
        const char* text;
    };
    // The unit is chosen before rounding: 1048575 bytes are just under 1 MB, so they stay in KB
    // and round up to 1024.00.
    for (const Size& c :
         {Size{1048575, "1024.00 KB"}, Size{1048576, "1.00 MB"}, Size{1073741824.0, "1.00 GB"}, Size{512, "0.50 KB"}})
        EXPECT_EQ(FormatDiskSize(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace brennot::frame
