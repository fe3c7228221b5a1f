/*
 * Turns a playback state into the texts, slider values and enabled flags of the player, and works
 * out where a single step lands. No state is kept between calls; positions count from 0, the frame
 * text and slider from 1.
 */
#include "views/PlayerControls.h"

namespace brennot::views {

PlayerControls ComputePlayerControls(const PlayerState& s)
{
    PlayerControls c;
    c.frameText = std::to_string(s.position + 1);
    if (!s.anyFileOpen) {
        c.countText = "No Video Loaded";
    } else if (s.largestFrameCount < 1) {
        c.countText = "N/A";
    } else {
        c.sliderMax = s.largestFrameCount;
        c.countText = std::to_string(s.largestFrameCount);
        c.sliderPos = s.position + 1;
    }
    if (s.fileConfiguration) {
        // A file without recorded data still plays, but turns off stepping, repeat and the slider.
        const bool all = !s.fileWithoutRecordedData;
        c.playEnabled = true;
        c.backEnabled = c.forwardEnabled = c.repeatEnabled = c.sliderEnabled = all;
        c.playShowsStop = s.playState == 0;
        c.playTooltip = c.playShowsStop ? "Stop" : "Play";
    }
    return c;
}

std::optional<int> StepTarget(int position, int sliderMax, bool forward)
{
    if (forward) {
        // With sliderMax 10 the last position is 9: 8 steps to 9, 9 gives nothing.
        if (position < sliderMax - 1) return position + 1;
        return std::nullopt;
    }
    if (position > 0) return position - 1;
    return std::nullopt;
}

const char* StepRefusal(bool forward)
{
    return forward ? "Cannot step forward until video files are loaded for all active sources."
                   : "Cannot step backward until video files are loaded for all active sources.";
}

}  // namespace brennot::views
