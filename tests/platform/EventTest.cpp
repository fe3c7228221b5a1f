#include "platform/Event.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/Thread.h"
#include "support/ThreadWakeups.h"
#include "support/WaitUntil.h"

using namespace std::chrono_literals;
using brennot::platform::Event;
using brennot::platform::EventReset;
using brennot::platform::waitAll;
using brennot::platform::waitAny;

TEST(Event, AutoResetIsConsumedByOneWaitManualStaysSet)
{
    Event autoEv(EventReset::kAuto, true);
    EXPECT_TRUE(autoEv.Wait(0ms));
    EXPECT_FALSE(autoEv.Wait(0ms));
    EXPECT_FALSE(autoEv.IsSet());

    Event manual(EventReset::kManual, true);
    EXPECT_TRUE(manual.Wait(0ms));
    EXPECT_TRUE(manual.Wait(0ms));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(10ms));
}

TEST(Event, TimedWaitTimesOutAndWakesOnSet)
{
    Event ev;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ev.Wait(30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 30ms);

    // Set while the wait is under way.
    std::thread setter([&] {
        EXPECT_TRUE(brennot::test::WaitUntil([&] { return ev.WaitingCount() == 1; }, 60s));
        ev.Set();
    });
    EXPECT_TRUE(ev.Wait(60s));
    setter.join();
}

TEST(Event, WaitAllTimesOutWithoutConsumingAndSucceedsWhenAllAreSet)
{
    Event a(EventReset::kAuto), b(EventReset::kAuto), m(EventReset::kManual);
    std::array<Event*, 3> all{&a, &b, &m};
    a.Set();
    m.Set();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitAll(all, 40ms));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 40ms);
    // A wait-all that timed out consumed nothing.
    EXPECT_TRUE(a.IsSet());
    EXPECT_TRUE(m.IsSet());

    b.Set();
    EXPECT_TRUE(waitAll(all, 0ms));
    EXPECT_FALSE(a.IsSet());
    EXPECT_FALSE(b.IsSet());
    EXPECT_TRUE(m.IsSet());  // manual reset: stays set
}

// A wait for all of its events is woken when the last of them is set, not
// by each one: a thread waiting for two cameras' results does not run for
// every frame of the one that is ahead.
TEST(Event, AWaitForAllSleepsUntilTheLastEventIsSet)
{
    Event a(EventReset::kAuto), b(EventReset::kAuto);
    std::array<Event*, 2> all{&a, &b};
    std::atomic<bool> waiting{false}, woke{false};
    std::thread waiter([&] {
        brennot::platform::setCurrentThreadName("wait-for-all");
        waiting = true;
        woke = waitAll(all, 60s);
    });
    ASSERT_TRUE(brennot::test::WaitUntil([&] { return waiting && a.WaitingCount() > 0; }, 60s));
    const std::uint64_t before = brennot::test::ThreadWakeups("wait-for-all");
    // The sets a millisecond apart, each a chance for a wrong wake (the
    // stretch between them is what is tested: nothing to wait for).
    for (int i = 0; i < 50; ++i) {
        a.Set();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_LE(brennot::test::ThreadWakeups("wait-for-all") - before, 2u);
    EXPECT_FALSE(woke);
    b.Set();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(Event, WaitAnyGivesLowestSetIndexAndConsumesOnlyIt)
{
    Event a, b, c;
    std::array<Event*, 3> all{&a, &b, &c};
    EXPECT_EQ(waitAny(all, 10ms), -1);
    c.Set();
    b.Set();
    EXPECT_EQ(waitAny(all, 0ms), 1);
    EXPECT_TRUE(c.IsSet());
    EXPECT_EQ(waitAny(all, 0ms), 2);
    EXPECT_EQ(waitAny(std::span<Event* const>{}, 0ms), -1);
}

// Two producers each set their auto-reset event once per round, when the
// consumer lets them; the consumer's wait-all must see every round. Short
// time-outs race with the sets on purpose: a time-out must consume nothing.
// Every short wait is followed by a long one, so that the consumer does not
// spin and starve the producers on a loaded machine. A lost wake-up shows up
// as a long wait that ends only at its time-out.
TEST(Event, WaitAllLosesNoWakeUpUnderStress)
{
    constexpr int kRounds = 4000;
    // A loaded machine switches threads slowly: past this time budget the
    // test stops once it has run enough rounds.
    constexpr int kMinRounds = 500;
    constexpr auto kBudget = 3s;
    constexpr auto kLongWait = 30s;  // far beyond any scheduling delay
    Event a, b, goA(EventReset::kAuto, true), goB(EventReset::kAuto, true);
    std::array<Event*, 2> both{&a, &b};
    std::atomic<bool> quit{false};

    auto producer = [&](Event& go, Event& out, int jitter) {
        for (int i = 0; i < kRounds && !quit; ++i) {
            while (!go.Wait(50ms))
                if (quit) return;
            if (i % jitter == 0) std::this_thread::yield();
            out.Set();
        }
    };
    std::thread pa(producer, std::ref(goA), std::ref(a), 3);
    std::thread pb(producer, std::ref(goB), std::ref(b), 5);

    int seen = 0;
    int shortTimeouts = 0;
    int lateWakeUps = 0;  // long waits that ended at their time-out
    bool shortWait = true;
    const auto budgetEnd = std::chrono::steady_clock::now() + kBudget;
    while (seen < kRounds && lateWakeUps == 0 && (seen < kMinRounds || std::chrono::steady_clock::now() < budgetEnd)) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = waitAll(both, shortWait ? 0ms : kLongWait);
        if (!shortWait && std::chrono::steady_clock::now() - t0 >= kLongWait) ++lateWakeUps;
        if (!ok) {
            if (shortWait) ++shortTimeouts;
            shortWait = !shortWait;
            continue;
        }
        shortWait = true;
        ++seen;
        goA.Set();
        goB.Set();
    }
    quit = true;
    pa.join();
    pb.join();
    EXPECT_EQ(lateWakeUps, 0);
    EXPECT_GE(seen, kMinRounds);
    EXPECT_GT(shortTimeouts, 0);  // the racing short waits did happen
}

TEST(Event, ManyWaitersOnManualEventAllWake)
{
    Event gate(EventReset::kManual);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 8; ++i)
        waiters.emplace_back([&] {
            if (gate.Wait(60s)) ++woke;
        });
    ASSERT_TRUE(brennot::test::WaitUntil([&] { return gate.WaitingCount() == 8; }, 60s));
    gate.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woke.load(), 8);
}

// A manual-reset event set and reset at once (a tick) still ends every wait
// under way when it was set, also a wait on several events.
TEST(Event, AManualSetReleasesTheWaitsUnderWayEvenWhenResetAtOnce)
{
    Event tick(EventReset::kManual);
    Event other(EventReset::kAuto);
    std::atomic<int> woke{0};
    std::atomic<int> index{-1};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (tick.Wait(60s)) ++woke;
        });
    waiters.emplace_back([&] {
        Event* const both[] = {&other, &tick};
        index = waitAny(both, 60s);
    });
    ASSERT_TRUE(brennot::test::WaitUntil([&] { return tick.WaitingCount() == 4; }, 60s));
    tick.Set();
    tick.Reset();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woke.load(), 3);
    EXPECT_EQ(index.load(), 1);
    EXPECT_FALSE(tick.IsSet());
    EXPECT_EQ(tick.WaitingCount(), 0);
    // A wait begun after the reset waits for the next set.
    EXPECT_FALSE(tick.Wait(10ms));
}

TEST(Event, AutoResetSetWakesExactlyOneOfSeveralWaiters)
{
    // Each set lets exactly one waiter through; the waiters wait long enough
    // that none gives up on a loaded machine, so the sets end them all.
    constexpr int kWaiters = 4;
    Event ev(EventReset::kAuto);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            if (ev.Wait(60s)) ++woke;
        });
    ASSERT_TRUE(brennot::test::WaitUntil([&] { return ev.WaitingCount() == kWaiters; }, 60s));
    for (int n = 1; n <= kWaiters; ++n) {
        ev.Set();
        EXPECT_TRUE(brennot::test::WaitUntil([&] { return woke.load() >= n; }, 60s));
        EXPECT_EQ(woke.load(), n);
        // Time for a second waiter to come through the same set (a wake
        // that must not happen has no condition to wait for).
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(woke.load(), n);
        EXPECT_FALSE(ev.IsSet());  // consumed by the one it woke
    }
    for (auto& t : waiters) t.join();
}
