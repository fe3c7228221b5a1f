#pragma once
// What the player of the loaded video files shows and which of its controls
// take input, from the shared playback state; and where a step goes. No Qt.

#include <optional>
#include <string>

namespace brennot::views {

/// The shared playback state the player reads.
struct PlayerState {
    bool fileConfiguration = false;
    /// Some enabled file source has an open file.
    bool anyFileOpen = false;
    /// The largest frame count of the enabled file sources with an open file.
    int largestFrameCount = 0;
    /// Some open file carries no recorded data of this program.
    bool fileWithoutRecordedData = false;
    /// Every enabled file source has its file open.
    bool allFilesOpen = false;
    /// 0 playing, 1 stopped, 2 paused, 3 playing while recording from the files.
    int playState = 1;
    /// The shared position, 0-based.
    int position = 0;
};

struct PlayerControls {
    std::string frameText;  // position + 1
    std::string countText;  // the frame count, "No Video Loaded" or "N/A"
    int sliderMin = 1;
    int sliderMax = 100;
    int sliderPos = 1;
    bool backEnabled = false;
    bool playEnabled = false;
    bool forwardEnabled = false;
    bool repeatEnabled = false;
    bool sliderEnabled = false;
    /// The play button shows stop (while playing) and its tooltip.
    bool playShowsStop = false;
    std::string playTooltip = "Play";
};

PlayerControls ComputePlayerControls(const PlayerState& state);

/// Where a step from `position` goes (0-based), or nothing: backward only
/// above the first frame, forward only below the slider's last frame.
std::optional<int> StepTarget(int position, int sliderMax, bool forward);

/// The refusal of a step or play while not every active source has its file.
const char* StepRefusal(bool forward);

}  // namespace brennot::views
