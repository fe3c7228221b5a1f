#pragma once
// Plain helpers of the base main frame: layout section names and the
// rectangle a floated pane is centred in.

#include <string>

namespace brennot::zorvui {

/// Each of space - * / ! , . ? = ( ) [ ] { } : ; becomes "_"; a leading digit
/// gets "N" in front.
std::string MakeSectionName(const std::string& text);

/// The layout section of a pane's options: "<title>_<pane ID>_<docking ID>"
/// made a section name (docking ID -1 without a docking pane).
std::string PaneSectionName(const std::string& title, int paneId, int dockingId);

struct FrameRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

/// The rectangle, in client co-ordinates of a w x h frame, in which a pane
/// of default size cx x cy is floated: 20 pixels wider than the pane,
/// centred, and at least 10 pixels below the top.
FrameRect CenteredRect(int cx, int cy, int w, int h);

/// The first docking ID is 100 + 1; every pane made gets the next one.
inline constexpr int kFirstDockingIdBase = 100;

}  // namespace brennot::zorvui
