/*
 * Checks two small per-frame deciders by feeding them made-up frame times and flags, so no real
 * time passes. DrawClock is asked for each frame whether to draw it, which thins fast video to a
 * fixed number of drawings per second. RecordingAllowedState answers only when its state changes:
 * 0 when recording becomes disabled, 1 when it is allowed again, and no value otherwise. Both
 * carry state from call to call, so the order of the calls is part of each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/channel/display/DrawClock.h"
#include "engine/channel/recording/RecordingAllowedState.h"

namespace brennot {
namespace {

// Counts the drawings in one second of evenly spaced frames, with a new clock for each call so
// that no tick carries over between rates.
int DrawnInOneSecond(int fps, double tick, int limit)
{
    DrawClock clock(tick, limit);
    int drawn = 0;
    for (int n = 0; n < fps; ++n) drawn += clock.Decide(1000.0 + static_cast<double>(n) / fps, fps) ? 1 : 0;
    return drawn;
}

TEST(DrawClockTest, LimitsDrawingToTwentyAndFivePerSecond)
{
    struct Case {
        int fps;
        int drawn;
        int slow;
    };
    // Slow rates pass through whole: 15 fps gives 15 drawings at a limit of 20, while 6 fps is
    // already cut to 5 at the slow limit.
    const Case cases[] = {{5, 5, 5},   {6, 6, 5},   {15, 15, 5}, {20, 20, 5},
                          {25, 20, 5}, {30, 20, 5}, {60, 20, 5}, {120, 20, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(DrawnInOneSecond(c.fps, 0.05, 20), c.drawn) << c.fps << " fps";
        EXPECT_EQ(DrawnInOneSecond(c.fps, 0.2, 5), c.slow) << c.fps << " fps slow";
    }
}

TEST(DrawClockTest, ThirtyFramesPerSecondDrawTwoOfEveryThree)
{
    DrawClock clock(0.05, 20);
    std::string pattern;
    for (int n = 0; n < 12; ++n) pattern += clock.Decide(n / 30.0, 30) ? 'D' : '.';
    // Frames 0 and 1 (0 and 0.033 s) share the first 0.05 s tick, so only frame 0 is drawn; frames
    // 2 and 3 (0.067 and 0.1 s) each reach a new one.
    EXPECT_EQ(pattern, "D.DD.DD.DD.D");
}

TEST(DrawClockTest, RestartsWhenTheCounterGoesBack)
{
    DrawClock clock(0.05, 20);
    for (int n = 0; n < 90; ++n) clock.Decide(100.0 + n / 30.0, 30);
    // A camera restart begins counting again from 0: drawing goes on.
    int drawn = 0;
    for (int n = 0; n < 30; ++n) drawn += clock.Decide(n / 30.0, 30) ? 1 : 0;
    EXPECT_EQ(drawn, 20);
}

TEST(DrawClockTest, DrawsAfterASkippedTick)
{
    DrawClock clock(0.05, 20);
    EXPECT_TRUE(clock.Decide(0.0, 30));
    EXPECT_TRUE(clock.Decide(0.30, 30));  // frames lost in between
    // The missed ticks are not made up: after the one drawing at 0.30 the clock waits for the next
    // tick.
    EXPECT_FALSE(clock.Decide(0.31, 30));
}

TEST(RecordingAllowedStateTest, OversizedDisablesAtOnceAndLimitPlusOneAcceptableFramesAllowAgain)
{
    RecordingAllowedState state;
    EXPECT_EQ(state.Update(TrackingType::kBody, false, true, 30), std::nullopt);
    EXPECT_EQ(state.Update(TrackingType::kBody, true, false, 30), 0);
    // With a limit of 30, the first 30 acceptable frames report nothing and the 31st reports 1.
    for (int n = 0; n < 30; ++n) ASSERT_EQ(state.Update(TrackingType::kBody, false, true, 30), std::nullopt) << n;
    EXPECT_EQ(state.Update(TrackingType::kBody, false, true, 30), 1);
    EXPECT_TRUE(state.Allowed());
}

TEST(RecordingAllowedStateTest, AnUnacceptableFrameRestartsTheCount)
{
    RecordingAllowedState state;
    EXPECT_EQ(state.Update(TrackingType::kLed, true, false, 5), 0);
    for (int n = 0; n < 5; ++n) state.Update(TrackingType::kLed, false, true, 5);
    // Five frames were counted, so without a restart the next acceptable frame would be the sixth
    // and report 1 too early.
    EXPECT_EQ(state.Update(TrackingType::kLed, false, false, 5), std::nullopt);  // e.g. no object found
    for (int n = 0; n < 5; ++n) ASSERT_EQ(state.Update(TrackingType::kLed, false, true, 5), std::nullopt);
    EXPECT_EQ(state.Update(TrackingType::kLed, false, true, 5), 1);
}

TEST(RecordingAllowedStateTest, NoTrackingNeverDisablesAndReAllowsAtOnce)
{
    RecordingAllowedState state;
    for (int n = 0; n < 10; ++n) EXPECT_EQ(state.Update(TrackingType::kNone, true, false, 30), std::nullopt);
    EXPECT_EQ(state.Update(TrackingType::kBody, true, false, 30), 0);
    // Without tracking neither an acceptable frame nor the limit of 30 is needed: the first call
    // lifts the block.
    EXPECT_EQ(state.Update(TrackingType::kNone, false, false, 30), 1);
}

}  // namespace
}  // namespace brennot
