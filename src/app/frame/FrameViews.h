#pragma once
// The main frame's display: the frame size every source shows and records
// (the cameras' picture, or a video file's), the grid of video cells on the
// desktop and the compositor built for it, and a change of the frame size
// with every view re-attached.
//
// Threading: user-interface thread only.

#include "views/LayerCompositor.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameViews {
public:
    FrameViews(FrameCore& core, AppContext& app, FramePorts& ports);

    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    /// The frame size the program started with (the cameras' picture), to
    /// which a settings reset returns.
    int ConfiguredFrameWidth() const { return configuredWidth_; }
    int ConfiguredFrameHeight() const { return configuredHeight_; }
    const views::DisplayGrid& Grid() const { return grid_; }
    /// The frame size the program starts with (the start-up steps choose
    /// it); it is also the configured size.
    void SetStartFrameSize(int width, int height);
    /// Re-computes the grid and (re)builds the compositor for it.
    void SetUpDisplayGrid();

    /// A new frame size for every source: `view` is the source whose file
    /// brought it, or -1. Logs C111, shows the size in the status bar,
    /// rebuilds the display for it with every engine locked, has the views
    /// forget their edit selections, resizes the sources (each keeps its
    /// arena, zones and tracking; a camera source scales them with the
    /// picture when `scaleDesign` is set) and re-attaches the views; sources
    /// narrower than 640 draw their time code and file name at the
    /// alternative places. Without `display` only the sizes change (no
    /// display is rebuilt). A size the engines cannot take changes nothing.
    void ChangeFrameResolution(int view, int width, int height, bool scaleDesign = false, bool display = true);

private:
    /// The grid and a new compositor for the frame size; false when the
    /// display cannot show it.
    bool BuildDisplay();
    void ReportDisplay(bool ready);

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    int frameWidth_ = 640;
    int frameHeight_ = 480;
    int configuredWidth_ = 640;
    int configuredHeight_ = 480;
    views::DisplayGrid grid_;
};

}  // namespace brennot::frame
