/*
 * Copies one channel's finished images into the window's video, trajectory and contour layers.
 * PresentFrame is the per-frame path; the trajectory and contour functions it uses can also be
 * called alone. Every copy ends in CopyUnderLock, which holds the lock of the one layer it writes,
 * so two layer locks are not held together here. Nothing is rendered.
 */
#include "engine/channel/display/ViewCompositor.h"

namespace brennot {

namespace {

bool Usable(ViewCompositor* window) { return window != nullptr && window->IsDeviceReady(); }

bool CopyUnderLock(ViewCompositor* window, ViewCompositor::Layer layer, int channel, const std::uint8_t* pixels,
                   int width, int height)
{
    // A missing or empty image is turned away before the lock is taken, so the layer keeps its
    // last content and the render thread is not held up.
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    std::lock_guard<std::mutex> guard(window->LayerLock(layer));
    switch (layer) {
    case ViewCompositor::Layer::kVideo: window->CopyVideoLayer(channel, pixels, width, height); break;
    case ViewCompositor::Layer::kTrajectory: window->CopyTrajectoryLayer(channel, pixels, width, height); break;
    case ViewCompositor::Layer::kContour: window->CopyContourLayer(channel, pixels, width, height); break;
    }
    return true;
}

}  // namespace

bool PresentTrajectory(ViewCompositor* window, int channel, const PresentImages& images, bool whole)
{
    if (!Usable(window)) return false;
    return CopyUnderLock(window, ViewCompositor::Layer::kTrajectory, channel,
                         whole ? images.wholeTrack : images.partialTrack, images.width, images.height);
}

bool PresentBlankTrajectory(ViewCompositor* window, int channel, const PresentImages& images)
{
    if (!Usable(window)) return false;
    return CopyUnderLock(window, ViewCompositor::Layer::kTrajectory, channel, images.blankTrack, images.width,
                         images.height);
}

bool PresentContourLayer(ViewCompositor* window, int channel, const PresentImages& images)
{
    if (!Usable(window)) return false;
    return CopyUnderLock(window, ViewCompositor::Layer::kContour, channel, images.contourLayer, images.width,
                         images.height);
}

bool PresentFrame(ViewCompositor* window, int channel, const PresentImages& images, const PresentSettings& settings)
{
    // The view is asked for here alone; the single-layer functions test just the pointer and the
    // device.
    if (window == nullptr || !window->HasView(channel) || !window->IsDeviceReady()) return false;
    CopyUnderLock(window, ViewCompositor::Layer::kVideo, channel, images.displayFrame, images.width, images.height);
    if (settings.trackingType != TrackingType::kNone && settings.trackShown) {
        PresentTrajectory(window, channel, images, settings.showWholeTrack);
    } else {
        // With no trail to show, a blank image is still copied: skipping the copy would leave the
        // last trail standing in the tile.
        PresentBlankTrajectory(window, channel, images);
    }
    PresentContourLayer(window, channel, images);
    return true;
}

}  // namespace brennot
