#pragma once
// The main frame's status bar as data: its panes in order with their IDs,
// first texts and visibility, and the width rules applied on resizing.

#include <map>
#include <string>
#include <vector>

namespace brennot::frame {

enum class StatusPaneKind { Text, Bitmap, Progress, Indicator };

struct StatusPaneSpec {
    int id;
    StatusPaneKind kind;
    std::string firstText;    // or the bitmap number for bitmap panes
    std::string measureText;  // the width is measured on this text when set
    bool visible;
    bool redWhenAlert;  // red background when the pane is not transparent
};

/// The 14 panes, left to right; the indicator sits at index 5 (ID 0).
std::vector<StatusPaneSpec> StatusPanes(int frameWidth, int frameHeight, int sourceCount);

/// Width of the message pane 50158 from the frame's client width and the
/// widths of the other panes.
int RecordingStatusWidth(int clientWidth, const std::map<int, int>& widths, bool shrunk, bool armed,
                         bool allSourcesRecording);
/// Width of the progress pane 50150 on resizing.
int ProgressPaneWidth(int clientWidth, const std::map<int, int>& widths);
/// The filled part of a progress pane of `width` pixels at `percent`.
int ProgressFill(int percent, int width);

}  // namespace brennot::frame
