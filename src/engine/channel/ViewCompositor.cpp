/*
 * Copies a channel's images into the video, trajectory and contour layers of a window, each under
 * that layer's own lock. presentFrame() goes through all three in turn, while the other functions
 * replace a single layer. A window that is null or not ready is given nothing.
 */
#include "engine/channel/RenderViews.h"

namespace brennot {

namespace {

bool usable(RenderViews* window) { return window != nullptr && window->isDeviceReady(); }

bool copyUnderLock(RenderViews* window, RenderViews::Layer layer, int channel, const std::uint8_t* pixels, int width,
                   int height)
{
    // An image without pixels or with an empty size is turned down before the lock is taken, and
    // the layer gets no copy call.
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    std::lock_guard<std::mutex> guard(window->layerLock(layer));
    switch (layer) {
    case RenderViews::Layer::Video: window->copyVideoLayer(channel, pixels, width, height); break;
    case RenderViews::Layer::Trajectory: window->copyTrajectoryLayer(channel, pixels, width, height); break;
    case RenderViews::Layer::Contour: window->copyContourLayer(channel, pixels, width, height); break;
    }
    return true;
}

}  // namespace

bool presentTrajectory(RenderViews* window, int channel, const PresentImages& images, bool whole)
{
    if (!usable(window)) return false;
    return copyUnderLock(window, RenderViews::Layer::Trajectory, channel,
                         whole ? images.wholeTrack : images.partialTrack, images.width, images.height);
}

bool presentBlankTrajectory(RenderViews* window, int channel, const PresentImages& images)
{
    if (!usable(window)) return false;
    return copyUnderLock(window, RenderViews::Layer::Trajectory, channel, images.blankTrack, images.width,
                         images.height);
}

bool presentContourLayer(RenderViews* window, int channel, const PresentImages& images)
{
    if (!usable(window)) return false;
    return copyUnderLock(window, RenderViews::Layer::Contour, channel, images.contourLayer, images.width,
                         images.height);
}

bool presentFrame(RenderViews* window, int channel, const PresentImages& images, const PresentSettings& settings)
{
    // Null is tested first because both later tests call through the pointer.
    if (window == nullptr || !window->hasView(channel) || !window->isDeviceReady()) return false;
    // The results of the layer copies are not passed on: true means that the window had the view
    // and was ready, not that every image was there.
    copyUnderLock(window, RenderViews::Layer::Video, channel, images.displayFrame, images.width, images.height);
    if (settings.trackingType != 0 && settings.trackShown) {
        presentTrajectory(window, channel, images, settings.showWholeTrack);
    } else {
        // A blank image is copied instead of skipping the layer, so a track shown earlier does not
        // stay on screen.
        presentBlankTrajectory(window, channel, images);
    }
    presentContourLayer(window, channel, images);
    return true;
}

}  // namespace brennot
