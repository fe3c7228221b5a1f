#include "platform/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>

using brennot::platform::Thread;
using brennot::platform::ThreadPriority;

TEST(Thread, RunsBodyWithItsNameCutTo15Characters) {
    Thread t;
    std::string seen;
    ASSERT_TRUE(t.start("capture-source-7-extra", [&] {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen = name;
    }));
    EXPECT_TRUE(t.joinable());
    t.join();
    EXPECT_EQ(seen, "capture-source-");
    EXPECT_FALSE(t.running());
}

TEST(Thread, TimeCriticalFallsBackSilentlyAndStillRuns) {
    for (auto prio : {ThreadPriority::Normal, ThreadPriority::AboveNormal, ThreadPriority::TimeCritical}) {
        std::atomic<bool> ran{false};
        Thread t;
        ASSERT_TRUE(t.start("prio", [&] { ran = true; }, prio));
        t.join();
        EXPECT_TRUE(ran);
    }
}

TEST(Thread, RefusesSecondStartUntilJoinedAndDestructorJoins) {
    std::atomic<bool> release{false};
    std::atomic<int> count{0};
    {
        Thread t;
        ASSERT_TRUE(t.start("a", [&] {
            while (!release) std::this_thread::yield();
            ++count;
        }));
        EXPECT_FALSE(t.start("b", [&] { ++count; }));
        release = true;
    }
    EXPECT_EQ(count.load(), 1);
}
