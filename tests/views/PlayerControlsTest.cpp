/*
 * Checks the rules of the player bar without a window or a video. ComputePlayerControls turns a
 * player state into texts, a slider range and enabled flags, and StepTarget gives the frame a
 * single step lands on. Positions count from 0, while the frame text and the slider count from 1.
 */
#include "views/PlayerControls.h"

#include <gtest/gtest.h>

namespace brennot::views {
namespace {

TEST(PlayerControls, StatesAsTheyShow)
{
    struct Case {
        const char* what;
        PlayerState state;
        const char* count;
        int sliderMax, sliderPos;
        bool back, play, repeat;
        const char* playTip;
    };
    // Position 9 of 250 frames shows as 10 in both the text and the slider. Without frames the
    // slider falls back to 1 to 100 and stands at 1, even for position 4 of the first row, whose
    // frame text is still 5.
    const Case cases[] = {
        {"no file", {true, false, 0, false, false, 1, 4}, "No Video Loaded", 100, 1, true, true, true, "Play"},
        {"a file without frames", {true, true, 0, false, true, 1, 0}, "N/A", 100, 1, true, true, true, "Play"},
        {"a file of 250 frames", {true, true, 250, false, true, 2, 9}, "250", 250, 10, true, true, true, "Play"},
        {"playing", {true, true, 250, false, true, 0, 9}, "250", 250, 10, true, true, true, "Stop"},
        {"a foreign file: play only", {true, true, 90, true, true, 1, 0}, "90", 90, 1, false, true, false, "Play"},
        {"live cameras: nothing", {false, true, 90, false, true, 0, 3}, "90", 90, 4, false, false, false, "Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayerControls p = ComputePlayerControls(c.state);
        EXPECT_EQ(p.frameText, std::to_string(c.state.position + 1));
        EXPECT_EQ(p.countText, c.count);
        EXPECT_EQ(p.sliderMin, 1);
        EXPECT_EQ(p.sliderMax, c.sliderMax);
        EXPECT_EQ(p.sliderPos, c.sliderPos);
        EXPECT_EQ(p.backEnabled, c.back);
        // A row's back flag also stands for the forward button and the slider, which switch
        // together; play can stay on alone, as for the foreign file.
        EXPECT_EQ(p.forwardEnabled, c.back);
        EXPECT_EQ(p.sliderEnabled, c.back);
        EXPECT_EQ(p.playEnabled, c.play);
        EXPECT_EQ(p.repeatEnabled, c.repeat);
        EXPECT_EQ(p.playTooltip, c.playTip);
    }
}

TEST(PlayerControls, StepsStopAtTheEnds)
{
    // At either end the result is empty, not a clamped position, so a caller can tell the end from
    // a real step.
    EXPECT_EQ(StepTarget(0, 250, false), std::nullopt);
    EXPECT_EQ(StepTarget(5, 250, false), 4);
    EXPECT_EQ(StepTarget(248, 250, true), 249);
    EXPECT_EQ(StepTarget(249, 250, true), std::nullopt);  // the last frame
}

}  // namespace
}  // namespace brennot::views
