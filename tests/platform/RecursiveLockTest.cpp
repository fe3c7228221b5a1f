/*
 * Exercises a lock that its owner may take again, and the order check between ranked locks. The
 * first test probes ownership from short-lived second threads, because try_lock() on the owning
 * thread succeeds. The second gathers reports through a handler that belongs to the class and not
 * to one lock, so it has to be cleared before the test ends.
 */
#include "platform/RecursiveLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using brennot::platform::LockRank;
using brennot::platform::RecursiveLock;

TEST(RecursiveLock, OwnerRelocksOthersWaitUntilFullyReleased)
{
    RecursiveLock lock;
    std::unique_lock<RecursiveLock> outer(lock);
    {
        std::lock_guard<RecursiveLock> inner(lock);
        EXPECT_TRUE(lock.HeldByCurrentThread());
        EXPECT_EQ(lock.Depth(), 2);
    }
    // Starts as true, so the refusal has to be written by the other thread.
    bool otherGot = true;
    std::thread([&] { otherGot = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGot);
    EXPECT_TRUE(lock.try_lock());  // re-entrant for the owner
    // Undoes the try_lock() above; otherwise the depth would stay at 1 after outer is released and
    // the last probe would fail.
    lock.unlock();
    outer.unlock();
    EXPECT_FALSE(lock.HeldByCurrentThread());
    std::thread([&] {
        otherGot = lock.try_lock();
        // The lock now belongs to this thread, so it has to be released here, before the thread
        // ends.
        if (otherGot) lock.unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(RecursiveLock, RankedLocksReportATakenOutOfOrder)
{
    std::vector<std::string> violations;
    RecursiveLock::SetLockOrderHandler([&](const RecursiveLock& taking, const RecursiveLock& held) {
        violations.push_back(std::string(taking.Name()) + " under " + held.Name());
    });
    RecursiveLock registry(LockRank::kEngineRegistry, "engine registry");
    RecursiveLock engine0(LockRank::kEngine, "engine 0"), engine1(LockRank::kEngine, "engine 1");
    RecursiveLock recorder(LockRank::kRecorder, "recorder"), box(LockRank::kTriggerBox, "trigger box");
    RecursiveLock plain;
    {
        // The allowed orders: the registry, then engines; engine, then
        // recorder or box; several engines.
        std::lock_guard<RecursiveLock> g(registry);
        std::lock_guard<RecursiveLock> e(engine0);
        std::lock_guard<RecursiveLock> e1(engine1);
        std::lock_guard<RecursiveLock> r(recorder);
        std::lock_guard<RecursiveLock> b(box);
        std::lock_guard<RecursiveLock> again(engine0);  // re-entry is no new acquisition
        std::lock_guard<RecursiveLock> p(plain);
    }
    EXPECT_TRUE(violations.empty());
    // The deadlock-prone orders. (Fresh locks, never taken in the other
    // order, so that a thread checker sees no real cycle.)
    auto wrongOrder = [](LockRank firstRank, const char* first, LockRank secondRank, const char* second) {
        // The guards are declared after the locks and so release them before the locks are
        // destroyed.
        RecursiveLock a(firstRank, first), b(secondRank, second);
        std::lock_guard<RecursiveLock> ga(a);
        std::lock_guard<RecursiveLock> gb(b);
    };
    wrongOrder(LockRank::kRecorder, "recorder 2", LockRank::kEngine, "engine 2");
    wrongOrder(LockRank::kEngine, "engine 3", LockRank::kEngineRegistry, "engine registry 3");
    wrongOrder(LockRank::kTriggerBox, "trigger box 4", LockRank::kRecorder, "recorder 4");
    {
        std::lock_guard<RecursiveLock> b(box);
        EXPECT_TRUE(engine0.try_lock());  // try_lock cannot deadlock: not reported
        engine0.unlock();
    }
    // Released locks are forgotten: engine then recorder is fine again.
    {
        std::lock_guard<RecursiveLock> e(engine0);
        std::lock_guard<RecursiveLock> r(recorder);
    }
    // The handler holds a reference to violations and must be gone before that vector is.
    RecursiveLock::SetLockOrderHandler({});
    // The exact comparison also shows that the two blocks after the wrong orders added no report.
    EXPECT_EQ(violations, (std::vector<std::string>{"engine 2 under recorder 2", "engine registry 3 under engine 3",
                                                    "recorder 4 under trigger box 4"}));
}
