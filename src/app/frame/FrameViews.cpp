#include "app/frame/FrameViews.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>
#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"

namespace brennot::frame {

FrameViews::FrameViews(FrameCore& core, AppContext& app, FramePorts& ports) : core_(core), app_(app), ports_(ports) {}

void FrameViews::SetUpDisplayGrid() { ReportDisplay(BuildDisplay()); }

bool FrameViews::BuildDisplay()
{
    const int desktopWidth = ports_.DesktopWidth();
    const int desktopHeight = ports_.DesktopHeight();
    grid_ = views::ComputeDisplayGrid(FrameCore::kSourceCount, frameWidth_, frameHeight_, std::max(1, desktopWidth),
                                      std::max(1, desktopHeight));
    // The overlays draw their lines wider by the reduction, so that they
    // stay lines in the reduced views.
    SetDisplayReductionFactor(grid_.reduction);
    app_.engine.SetRenderWindow(nullptr);
    app_.compositor = std::make_unique<views::LayerCompositor>(FrameCore::kSourceCount, grid_.gridDimension);
    app_.compositor->SetCellSize(grid_.cellWidth, grid_.cellHeight);
    app_.compositor->SetFrameSize(frameWidth_, frameHeight_);
    // No desktop to show frames on (or no cell left of them): the views stay
    // dark, and tracking and recording go on.
    app_.compositor->SetReady(desktopWidth > 0 && desktopHeight > 0 && grid_.cellWidth > 0 && grid_.cellHeight > 0);
    app_.engine.SetRenderWindow(app_.compositor.get());
    return app_.compositor->IsDeviceReady();
}

void FrameViews::ReportDisplay(bool ready)
{
    // The display is never switched to another refresh rate: only reported.
    core_.LogBoth("C103", "Current display frequency %d Hz", ports_.DisplayFrequency());
    if (!ready) {
        ports_.ShowMessage("The video display could not be set up; the program runs on without video.");
        core_.LogBoth("C105", "Video display could not be set up for %dx%d frames", frameWidth_, frameHeight_);
    }
}

void FrameViews::ChangeFrameResolution(int view, int width, int height, bool scaleDesign, bool display)
{
    constexpr int kMaxSide = 16384;  // what the engines take
    if (width < 2 || height < 2 || width > kMaxSide || height > kMaxSide) return;
    if (view < 0)
        core_.LogBoth("C111", "Frame resolution changed to %dx%d", width, height);
    else
        core_.LogBoth("C111", "Frame resolution for View %d changed to %dx%d", view + 1, width, height);
    ports_.SetStatusText(50157, " " + std::to_string(width) + "x" + std::to_string(height) + " ");

    SourceChannels& ch = app_.channels;
    auto engineOf = [&ch](int i) -> ChannelEngine* {
        SourceChannel* slot = ch.Slot(i);
        return slot ? slot->Engine() : nullptr;
    };
    bool ready = true;
    if (display) {
        for (int i = 0; i < FrameCore::kSourceCount; ++i)
            if (ChannelEngine* e = engineOf(i)) e->Source().SetVideoViewOpen(false);
        {
            // No engine draws while the display is replaced: every engine
            // lock, in source order.
            std::vector<std::unique_lock<ChannelEngine>> locks;
            for (int i = 0; i < FrameCore::kSourceCount; ++i)
                if (ChannelEngine* e = engineOf(i)) locks.emplace_back(*e);
            frameWidth_ = width;
            frameHeight_ = height;
            ready = BuildDisplay();
        }
        // A selected shape would keep its handles where the old picture had it.
        ports_.ForgetEditSelections();
    } else {
        frameWidth_ = width;
        frameHeight_ = height;
    }
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (SourceChannel* slot = ch.Slot(i))
            slot->Resize(width, height, grid_.cellWidth, grid_.cellHeight, scaleDesign);
    if (display) {
        for (int i = 0; i < FrameCore::kSourceCount; ++i)
            if (ChannelEngine* e = engineOf(i)) {
                e->Files().SetLastFileFrame(-1);
                e->Files().SetFileRunning(false);
            }
        // A display that cannot show the new size is said; tracking and
        // recording go on without video.
        ReportDisplay(ready);
        ports_.RefreshVideoViews();
    }
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        ChannelEngine* e = engineOf(i);
        if (!e) continue;
        std::lock_guard<ChannelEngine> guard(*e);
        if (e->GetFrameWidth() < 640) {
            e->Display().SetTimecodeLocation(1);
            e->Display().SetFileNameLocation(4);
        }
    }
}

void FrameViews::SetStartFrameSize(int width, int height)
{
    configuredWidth_ = frameWidth_ = width;
    configuredHeight_ = frameHeight_ = height;
}

}  // namespace brennot::frame
