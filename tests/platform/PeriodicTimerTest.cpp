#include "platform/PeriodicTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "platform/Event.h"

using namespace std::chrono_literals;
using brennot::platform::Event;
using brennot::platform::PeriodicTimer;

namespace {
// Runs f on its own thread; fails (and leaves the process for ctest to
// report) when f does not return in time, which means it deadlocked.
void mustFinish(std::function<void()> f, std::chrono::seconds limit = 60s)
{
    auto done = std::async(std::launch::async, std::move(f));
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "deadlocked";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    done.get();
}
}  // namespace

TEST(PeriodicTimer, TicksOnAbsoluteDeadlines)
{
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    Event tenth;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(timer.Start(5ms, [&] {
        if (++ticks == 10) tenth.Set();
        std::this_thread::sleep_for(1ms);  // work inside the tick must not add drift
    }));
    EXPECT_TRUE(timer.Running());
    EXPECT_FALSE(timer.Start(5ms, [] {}));
    ASSERT_TRUE(tenth.Wait(60s));
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    timer.StopAndWait();
    EXPECT_FALSE(timer.Running());
    // Ten ticks at 5 ms take at least 50 ms; with per-tick drift of 1 ms they
    // would take 60 ms or more on an idle machine, so only the floor is firm.
    EXPECT_GE(elapsed, 50ms);
    const int after = ticks;
    // Joined, the timer has no thread left to tick: the stretch that shows
    // it is what is tested (nothing to wait for).
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), after);
}

TEST(PeriodicTimer, StopWhileHoldingALockTheTickTakesDoesNotDeadlock)
{
    PeriodicTimer timer;
    std::mutex engineLock;
    Event inTick(brennot::platform::EventReset::kManual);
    std::atomic<int> ticksAfterStop{0};
    std::atomic<bool> stopped{false};
    ASSERT_TRUE(timer.Start(1ms, [&] {
        inTick.Set();
        std::lock_guard<std::mutex> lock(engineLock);
        if (stopped) ++ticksAfterStop;
    }));
    ASSERT_TRUE(inTick.Wait(60s));
    mustFinish([&] {
        for (int i = 0; i < 50; ++i) {
            std::lock_guard<std::mutex> lock(engineLock);
            std::this_thread::sleep_for(100us);  // let the tick block on the lock
            if (i == 49) {
                timer.Stop();
                stopped = true;
            }
        }
    });
    EXPECT_FALSE(timer.Running());
    mustFinish([&] { timer.StopAndWait(); });
    // At most the one tick that had already begun runs after Stop().
    EXPECT_LE(ticksAfterStop.load(), 1);
}

TEST(PeriodicTimer, StopFromInsideTheTickAndRestart)
{
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    Event stoppedInside;
    ASSERT_TRUE(timer.Start(1ms, [&] {
        ++ticks;
        timer.Stop();
        stoppedInside.Set();
    }));
    ASSERT_TRUE(stoppedInside.Wait(60s));
    // Time for a second tick that must not come (nothing to wait for).
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_FALSE(timer.Running());

    Event again;
    ASSERT_TRUE(timer.Start(1ms, [&] { again.Set(); }));
    EXPECT_TRUE(again.Wait(60s));
    mustFinish([&] { timer.StopAndWait(); });
}

TEST(PeriodicTimer, OverrunSkipsMissedDeadlines)
{
    PeriodicTimer timer;
    std::atomic<int> ticks{0};
    std::atomic<std::uint64_t> missedAtSecond{0};
    Event twice;
    ASSERT_TRUE(timer.Start(2ms, [&] {
        const int n = ++ticks;
        if (n == 1) std::this_thread::sleep_for(21ms);  // a slow tick: the ticks it overran are missed
        if (n == 2) {
            missedAtSecond = timer.MissedTicks();
            twice.Set();
        }
    }));
    ASSERT_TRUE(twice.Wait(60s));
    timer.StopAndWait();
    // The deadlines passed during the long tick are skipped, not fired in a burst.
    EXPECT_GE(missedAtSecond.load(), 5u);
    EXPECT_FALSE(timer.Start(0us, [] {}));
}
