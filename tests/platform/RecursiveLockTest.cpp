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
        EXPECT_TRUE(lock.heldByCurrentThread());
        EXPECT_EQ(lock.depth(), 2);
    }
    bool otherGot = true;
    std::thread([&] { otherGot = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGot);
    EXPECT_TRUE(lock.try_lock());  // re-entrant for the owner
    lock.unlock();
    outer.unlock();
    EXPECT_FALSE(lock.heldByCurrentThread());
    std::thread([&] {
        otherGot = lock.try_lock();
        if (otherGot) lock.unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(RecursiveLock, RankedLocksReportATakenOutOfOrder)
{
    std::vector<std::string> violations;
    RecursiveLock::setLockOrderHandler([&](const RecursiveLock& taking, const RecursiveLock& held) {
        violations.push_back(std::string(taking.name()) + " under " + held.name());
    });
    RecursiveLock engine0(LockRank::Engine, "engine 0"), engine1(LockRank::Engine, "engine 1");
    RecursiveLock recorder(LockRank::Recorder, "recorder"), box(LockRank::TriggerBox, "trigger box");
    RecursiveLock plain;
    {
        // The allowed orders: engine, then recorder or box; several engines.
        std::lock_guard<RecursiveLock> e(engine0);
        std::lock_guard<RecursiveLock> e1(engine1);
        std::lock_guard<RecursiveLock> r(recorder);
        std::lock_guard<RecursiveLock> b(box);
        std::lock_guard<RecursiveLock> again(engine0);  // re-entry is no new acquisition
        std::lock_guard<RecursiveLock> p(plain);
    }
    EXPECT_TRUE(violations.empty());
    {
        // Engine under recorder: deadlock-prone. (Locks never taken in the
        // other order, so that a thread checker sees no real cycle.)
        RecursiveLock engine2(LockRank::Engine, "engine 2"), recorder2(LockRank::Recorder, "recorder 2");
        std::lock_guard<RecursiveLock> r(recorder2);
        std::lock_guard<RecursiveLock> e(engine2);
    }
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
    RecursiveLock::setLockOrderHandler({});
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0], "engine 2 under recorder 2");
}
