#include "platform/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>

using brennot::platform::Thread;
using brennot::platform::ThreadPriority;

TEST(Thread, RunsBodyWithItsNameCutTo15Characters)
{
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

TEST(Thread, PrioritiesAreAppliedWhereAllowedAndFallBackSilently)
{
    for (auto prio : {ThreadPriority::Normal, ThreadPriority::AboveNormal, ThreadPriority::TimeCritical}) {
        std::atomic<bool> ran{false};
        int nice = 0;
        Thread t;
        ASSERT_TRUE(t.start(
            "prio",
            [&] {
                errno = 0;
                nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
                ran = true;
            },
            prio));
        t.join();
        EXPECT_TRUE(ran);
        // Whatever was granted shows in the thread's own nice value (root
        // gets everything; an ordinary user may get nothing).
        switch (t.appliedPriority()) {
        case ThreadPriority::TimeCritical: EXPECT_LE(nice, -10); break;
        case ThreadPriority::AboveNormal: EXPECT_LE(nice, -5); break;
        case ThreadPriority::Normal: break;
        }
        if (prio == ThreadPriority::Normal) {
            EXPECT_EQ(t.appliedPriority(), ThreadPriority::Normal);
        }
    }
}

TEST(Thread, RefusesSecondStartUntilJoinedAndDestructorJoins)
{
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
