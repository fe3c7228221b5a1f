/*
 * Runs short bodies on Thread objects and lets them record what the kernel reports about their own
 * thread: name, nice value and scheduling class. The results are read after Join(), which is why
 * plain variables are enough for them. Where the system may refuse a request, the checks follow
 * what was granted and not what was asked.
 */
#include "platform/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>

using brennot::platform::setCurrentThreadThroughput;
using brennot::platform::Thread;
using brennot::platform::ThreadPriority;

TEST(Thread, RunsBodyWithItsNameCutTo15Characters)
{
    Thread t;
    std::string seen;
    ASSERT_TRUE(t.Start("capture-source-7-extra", [&] {
        // A Linux thread name holds 15 characters and a terminator, so this larger buffer is not
        // what cuts the name.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen = name;
    }));
    EXPECT_TRUE(t.Joinable());
    t.Join();
    EXPECT_EQ(seen, "capture-source-");
    EXPECT_FALSE(t.Running());
}

TEST(Thread, PrioritiesAreAppliedWhereAllowedAndFallBackSilently)
{
    for (auto prio : {ThreadPriority::kNormal, ThreadPriority::kAboveNormal, ThreadPriority::kTimeCritical}) {
        std::atomic<bool> ran{false};
        int nice = 0;
        Thread t;
        ASSERT_TRUE(t.Start(
            "prio",
            [&] {
                errno = 0;
                // Linux keeps a nice value per thread; passing the thread id reads this thread's
                // own.
                nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
                ran = true;
            },
            prio));
        t.Join();
        EXPECT_TRUE(ran);
        // Whatever was granted shows in the thread's own nice value (root
        // gets everything; an ordinary user may get nothing).
        switch (t.AppliedPriority()) {
        // A lower nice value means more urgent, hence the upper bounds.
        case ThreadPriority::kTimeCritical: EXPECT_LE(nice, -10); break;
        case ThreadPriority::kAboveNormal: EXPECT_LE(nice, -5); break;
        case ThreadPriority::kNormal: break;
        }
        if (prio == ThreadPriority::kNormal) {
            EXPECT_EQ(t.AppliedPriority(), ThreadPriority::kNormal);
        }
    }
}

TEST(Thread, RefusesSecondStartUntilJoinedAndDestructorJoins)
{
    std::atomic<bool> release{false};
    std::atomic<int> count{0};
    {
        Thread t;
        ASSERT_TRUE(t.Start("a", [&] {
            while (!release) std::this_thread::yield();
            ++count;
        }));
        // The first body is still spinning on release here. A refused body that ran anyway would
        // make count 2.
        EXPECT_FALSE(t.Start("b", [&] { ++count; }));
        release = true;
    }
    EXPECT_EQ(count.load(), 1);
}

// Throughput work keeps its nice value and goes back to the ordinary class.
TEST(Thread, ThroughputWorkIsTheBatchClassAndComesBack)
{
    Thread t;
    // Start values the kernel does not report: nice runs from -20 to 19.
    int during = -1, after = -1, niceDuring = 99, niceBefore = 99;
    bool marked = false, back = false;
    ASSERT_TRUE(t.Start("throughput", [&] {
        errno = 0;
        niceBefore = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        marked = setCurrentThreadThroughput(true);
        // On Linux, 0 means the calling thread.
        during = ::sched_getscheduler(0);
        niceDuring = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
        back = setCurrentThreadThroughput(false);
        after = ::sched_getscheduler(0);
    }));
    t.Join();
    if (!marked) GTEST_SKIP() << "this system refuses the batch class";
    EXPECT_EQ(during, SCHED_BATCH);
    EXPECT_EQ(niceDuring, niceBefore);
    EXPECT_TRUE(back);
    EXPECT_EQ(after, SCHED_OTHER);
}
