#include "platform/RecursiveLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using brennot::platform::RecursiveLock;

TEST(RecursiveLock, OwnerRelocksOthersWaitUntilFullyReleased) {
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
