/*
 * Tests a barrier that keeps file sources in step: a source that has shown its frame blocks in
 * BeginFrame until the other participants have shown theirs. Participants are a bit mask with one
 * bit per source index. Helper threads block in BeginFrame and are released by FrameShown, Leave,
 * SetParticipants or Cancel.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/sources/FileFrameBarrier.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

/// Runs BeginFrame on a thread; tells whether it returned within `wait`.
bool BeginsWithin(FileFrameBarrier& barrier, int source, std::chrono::milliseconds wait, std::thread* keep)
{
    // Shared with the thread because this function may return while the thread is still blocked.
    // After a false result the caller has to release the barrier and join before reusing `keep`.
    auto done = std::make_shared<std::atomic<bool>>(false);
    *keep = std::thread([&barrier, source, done] {
        barrier.BeginFrame(source);
        *done = true;
    });
    return test::WaitUntil([&done] { return done->load(); }, wait);
}

TEST(FileFrameBarrierTest, NoSourceBeginsTheNextFrameBeforeAllShowedThisOne)
{
    FileFrameBarrier barrier;
    barrier.Reset(0b111);
    for (int s = 0; s < 3; ++s) EXPECT_TRUE(barrier.BeginFrame(s));
    barrier.FrameShown(0);
    barrier.FrameShown(1);
    std::thread waiter;
    EXPECT_FALSE(BeginsWithin(barrier, 0, 50ms, &waiter));  // source 2 has not shown yet
    const auto generation = barrier.Generation();
    barrier.FrameShown(2);
    waiter.join();
    // The last missing source completes the round: the generation rises by one and the shown mask
    // is cleared.
    EXPECT_EQ(barrier.Generation(), generation + 1);
    EXPECT_EQ(barrier.Shown(), 0u);
}

TEST(FileFrameBarrierTest, ASourceWhoseFileClosesNoLongerHoldsTheOthersBack)
{
    FileFrameBarrier barrier;
    barrier.Reset(0b011);
    barrier.FrameShown(0);
    std::thread waiter;
    EXPECT_FALSE(BeginsWithin(barrier, 0, 50ms, &waiter));
    barrier.Leave(1);
    waiter.join();
    EXPECT_EQ(barrier.Participants(), 0b001u);
    // Alone now: it never waits.
    for (int n = 0; n < 5; ++n) {
        ASSERT_TRUE(barrier.BeginFrame(0));
        barrier.FrameShown(0);
    }
    // The same through the participant set the playback timer hands over.
    barrier.Reset(0b110);
    barrier.FrameShown(2);
    EXPECT_FALSE(BeginsWithin(barrier, 2, 50ms, &waiter));
    // Source 2 has already shown, so removing source 1 completes the round.
    barrier.SetParticipants(0b100);
    waiter.join();
}

TEST(FileFrameBarrierTest, NonParticipantsPassAndCancelWakesEveryone)
{
    FileFrameBarrier barrier;
    barrier.Reset(0b01);
    EXPECT_TRUE(barrier.BeginFrame(5));
    barrier.FrameShown(5);  // ignored
    EXPECT_EQ(barrier.Shown(), 0u);
    barrier.Reset(0b11);
    barrier.FrameShown(0);
    std::thread waiter;
    EXPECT_FALSE(BeginsWithin(barrier, 0, 30ms, &waiter));
    barrier.Cancel();
    waiter.join();
    // Source 1 had not shown its frame and would not have waited; false here comes from the
    // cancel.
    EXPECT_FALSE(barrier.BeginFrame(1));
}

}  // namespace
}  // namespace brennot
