#pragma once

// The display window as the channel engines see it: a compositor with one
// tile per channel in each of three layers (video, trajectory, contour),
// and one render of all views. The engines never render themselves: they
// copy their images into their tiles, and the single render thread asks the
// window to render (see RenderThread).
//
// Threading:
// - copy*Layer is called on frame threads with the channel's engine lock
//   held, and with the layer's lock (LayerLock) held: engine lock first, then
//   the layer lock. Implementations must not take an engine lock.
// - ComposeViews is called on the render thread with the current source's
//   engine lock held; it takes the layer locks itself while it reads the
//   layers, and composes into the window's own picture.
// - PresentViews is called after ComposeViews with no lock held: it hands
//   the composed picture to the presenter (the user interface).
// - IsDeviceReady and HasView may be called from any thread.

#include <cstdint>
#include <mutex>

#include "engine/frames/TrackingType.h"

namespace brennot {

class ViewCompositor {
public:
    enum class Layer { kVideo = 0, kTrajectory = 1, kContour = 2 };

    /// Results of the copies: 0 written, 1 no texture, 2 bad size or the lock
    /// failed, 3 unlock failed. The engine ignores them.
    enum CopyResult : int { kCopied = 0, kNoTexture = 1, kBadSize = 2, kUnlockFailed = 3 };

    virtual ~ViewCompositor() = default;

    /// True when the device could be set up; every copy and render is skipped
    /// otherwise.
    virtual bool IsDeviceReady() const = 0;
    /// True when a view is registered for the channel.
    virtual bool HasView(int channel) const = 0;

    /// Copy one channel's frame-sized image (4 bytes per pixel) into its tile.
    virtual int CopyVideoLayer(int channel, const std::uint8_t* pixels, int width, int height) = 0;
    virtual int CopyTrajectoryLayer(int channel, const std::uint8_t* pixels, int width, int height) = 0;
    virtual int CopyContourLayer(int channel, const std::uint8_t* pixels, int width, int height) = 0;

    /// Composes all views into the window's own picture; reset is the current
    /// source's view-reset flag (a camera was opened or changed its mode).
    virtual void ComposeViews(bool reset) = 0;
    /// Tells the presenter of the last composition; nothing when none came
    /// since the last call. Called with no lock held.
    virtual void PresentViews() = 0;
    /// Composes, then presents (callers that hold no engine lock).
    void RenderViews(bool reset)
    {
        ComposeViews(reset);
        PresentViews();
    }

    /// The lock of one layer (a plain mutex: never taken recursively).
    std::mutex& LayerLock(Layer layer) { return layerLocks_[static_cast<int>(layer)]; }

private:
    std::mutex layerLocks_[3];  // leaf locks: nothing else is taken under one of them
};

/// The images of one channel that PresentFrame hands to the window.
struct PresentImages {
    int width = 0;
    int height = 0;
    const std::uint8_t* displayFrame = nullptr;  // video layer
    const std::uint8_t* wholeTrack = nullptr;    // trail since the last clear
    const std::uint8_t* partialTrack = nullptr;  // trail of the last N points
    const std::uint8_t* blankTrack = nullptr;    // all zero, clears the layer
    const std::uint8_t* contourLayer = nullptr;  // contours, fills, marks
};

/// What PresentFrame decides by.
struct PresentSettings {
    TrackingType trackingType = TrackingType::kNone;
    bool trackShown = false;      // track points connected or shown
    bool showWholeTrack = false;  // the "Track Portion": whole or part
};

/// The per-frame hand-off of one channel: when the window exists, has a view
/// for the channel and is ready, copies the display frame into the video
/// layer, the chosen track image (or the blank one) into the trajectory
/// layer and the contour layer, each under its layer lock. The caller holds
/// the channel's engine lock. Returns false when nothing was copied.
bool PresentFrame(ViewCompositor* window, int channel, const PresentImages& images, const PresentSettings& settings);
/// Copies the whole or the partial track image into the trajectory layer;
/// nothing when the window is missing or not ready or the image is missing.
bool PresentTrajectory(ViewCompositor* window, int channel, const PresentImages& images, bool whole);
/// Copies the blank image into the trajectory layer, which clears it.
bool PresentBlankTrajectory(ViewCompositor* window, int channel, const PresentImages& images);
/// Copies the contour layer when it exists.
bool PresentContourLayer(ViewCompositor* window, int channel, const PresentImages& images);

}  // namespace brennot
