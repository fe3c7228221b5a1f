#include <gtest/gtest.h>

#include <mutex>

#include "platform/RecursiveLock.h"

namespace brennot::platform {
namespace {

// Objects with static storage are destroyed after the main thread's
// thread-local objects. Engines and recorders held in such objects take their
// ranked locks in their destructors; that must not touch freed per-thread
// state. A fault here shows as a sanitizer report when this program exits.
struct LocksWhenDestroyed {
    RecursiveLock engine{LockRank::kEngine, "engine"};
    RecursiveLock recorder{LockRank::kRecorder, "recorder"};
    void use()
    {
        std::lock_guard<RecursiveLock> a(engine);
        std::lock_guard<RecursiveLock> b(recorder);
    }
    ~LocksWhenDestroyed() { use(); }
};
LocksWhenDestroyed lockedAtExit;

TEST(RecursiveLockExit, RankedLocksStillWorkAfterThreadLocalsAreGone)
{
    lockedAtExit.use();  // the main thread's held-lock record now exists
    std::lock_guard<RecursiveLock> a(lockedAtExit.engine);
    EXPECT_TRUE(lockedAtExit.engine.HeldByCurrentThread());
}

}  // namespace
}  // namespace brennot::platform
