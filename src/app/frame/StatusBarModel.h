#pragma once
// The main frame's status bar as data: its panes in order with their IDs,
// first texts and visibility, and the width rules applied on resizing.

#include <map>
#include <string>
#include <vector>

namespace brennot::frame {

enum class StatusPaneKind { kText, kBitmap, kProgress, kIndicator };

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
/// The widths of the panes that share `room` pixels, by ID: each keeps the
/// width it wants while all fit; otherwise the widest are cut to one common
/// width, so that short read-outs stay whole and long texts give way.
std::map<int, int> FitPaneWidths(const std::map<int, int>& wanted, int room);
/// Width of the progress pane 50150 on resizing.
int ProgressPaneWidth(int clientWidth, const std::map<int, int>& widths);
/// The filled part of a progress bar of `width` pixels at `percent`:
/// trunc(percent x width / 100), the percent held to 0-100.
int ProgressFill(int percent, int width);

/// A pane's rectangle as the status bar gives it: right and bottom are one
/// past the last pixel.
struct PaneRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const PaneRect&, const PaneRect&) = default;
};
/// What a progress pane paints: its background (the pane less a pixel on
/// each side), and while the progress shows the bar (the pane's left to
/// left + w, w = right - left - 1, down to bottom - 1) and its filled part.
struct ProgressPaneGeometry {
    PaneRect background;
    bool showBar = false;
    PaneRect bar;
    PaneRect filled;
};
ProgressPaneGeometry ProgressGeometry(const PaneRect& pane, int percent, bool showProgress);
/// Top of a text of `textHeight` centred in a pane (rounded towards zero).
int CentredTextTop(const PaneRect& pane, int textHeight);

}  // namespace brennot::frame
