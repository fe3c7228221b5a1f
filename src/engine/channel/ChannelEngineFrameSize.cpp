// A change of the channel's frame size.

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"

namespace brennot {

bool ChannelEngine::ChangeFrameSize(int width, int height, bool scaleDesign)
{
    std::lock_guard<ChannelEngine> guard(*this);
    constexpr int kMaxSide = 16384;
    if (width < 2 || height < 2 || width > kMaxSide || height > kMaxSide) return false;
    const bool camera = source_.Values().sourceKind == kInputCamera;
    const int oldWidth = camera && designWidth_ > 0 ? designWidth_ : width_;
    const int oldHeight = camera && designHeight_ > 0 ? designHeight_ : height_;

    // The background at its old size, to be rescaled once the buffers are new.
    cv::Mat oldBackground;
    HZN_TrackImages& images = trackOverlay_->trackImages;
    if (background_.Ready() && images.IsAllocated() && !images.background.empty())
        oldBackground = images.background.clone();

    if (camera) {
        source_.SetCameraFrameSize(width, height);
        AdaptToCameraFrame(false);
    } else {
        width_ = width;
        height_ = height;
        SetupFrameBuffers(false);
    }
    if (!oldBackground.empty() && images.IsAllocated() && images.background.channels() == oldBackground.channels()) {
        cv::Mat scaled;
        cv::resize(oldBackground, scaled, cv::Size(width_, height_), 0, 0, cv::INTER_LINEAR);
        if (scaled.isContinuous() && images.StoreBackground(scaled.data)) {
            background_.BuildHalfBackground();
            background_.SetReady(true);
        }
    }

    // The design follows the picture only when asked, on a camera; the
    // rebuilt buffers already refreshed the arena's bounds, mask and lines.
    if (camera && scaleDesign && (oldWidth != width_ || oldHeight != height_)) {
        arena_.ScaleGeometry(width_, height_, oldWidth, oldHeight);
        arena_.ApplyLineSizes();
    }

    if (ChannelRecorder* recorder = recording_.Recorder()) recorder->SetFrameSize(width_, height_);
    background_.SetLearning(false);

    // Trackers start again on the new frames, inside the tracking area. Only
    // their running state starts again: their settings are the user's, or
    // those a recording of this size just restored.
    tracking_.SetBodyBackgroundAvailable(background_.Ready());
    tracking_.ApplyTrackingAreaToLeds();
    tracking_.UpdateLedColorVectors();
    tracking_.ApplyTrackingAreaToMarkers();
    tracking_.ApplyTrackingAreaToBody();
    if (source_.Values().sourceKind == kInputFile) {
        files_.SetRunning(false);
        files_.ForgetDecodedFrame();
        if (files_.IsFileOpen()) files_.SetLastFrame(-1);
    }
    if (camera) {
        designWidth_ = width_;
        designHeight_ = height_;
    }
    return true;
}

}  // namespace brennot
