// Frame geometry and buffers of the channel engine.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/frames/FileFrameReader.h"

namespace brennot {

namespace {
std::size_t Bytes(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

// The frame geometry of a w x h frame and every buffer sized by it, the same
// for a file and a camera. The decode buffer is new, so it holds no decoded
// file frame.
void ChannelEngine::SizeFrameBuffers(int w, int h)
{
    SizeFrame(frame_, w, h);
    width_ = w;
    height_ = h;

    files_.SizeDecodeBuffer(Bytes(frame_.colourPlaneBytes));
    workingFrame_.Allocate(Bytes(frame_.workingFrameBytes));
    recorderFrame_.Allocate(Bytes(frame_.recorderFrameBytes));
    AllocateNoiseBuffers();
    SizeFrame(halfFrame_, w / 2, h / 2);
    display_.SizeFreezeCopy(Bytes(frame_.workingFrameBytes));
    overlayXScale_ = 1023.0 / static_cast<double>(std::max(width_ - 1, 1));
}

void ChannelEngine::SetupFrameBuffers(bool resetOverlay)
{
    std::lock_guard<ChannelEngine> guard(*this);
    int w = width_;
    int h = height_;
    if (files_.IsFileOpen() && files_.Reader() && files_.Reader()->Width() > 1 && files_.Reader()->Height() > 1) {
        w = files_.Reader()->Width();
        h = files_.Reader()->Height();
    }
    SizeFrameBuffers(w, h);
    tracking_.AttachTrackingBuffers(resetOverlay);
    display_.BuildLabelImages();
}

void ChannelEngine::AdaptToCameraFrame(bool resetOverlay)
{
    std::lock_guard<ChannelEngine> guard(*this);
    const int w = source_.Values().cameraWidth > 1 ? source_.Values().cameraWidth : width_;
    const int h = source_.Values().cameraHeight > 1 ? source_.Values().cameraHeight : height_;
    SizeFrameBuffers(w, h);
    // The LED and marker trackers limit large objects to pixels / 64 on the
    // live path.
    frame_.largeObjectLimit = frame_.pixelsDiv64;
    halfFrame_.largeObjectLimit = frame_.pixelsDiv64;

    if (source_.Values().cameraModel >= kCameraFireflyMvColor && source_.Values().cameraModel <= kCameraGrasshopper3) {
        rawStore4_.Allocate(Bytes(frame_.pixelCount) * 4);
    }
    // A colour camera whose images are not of the frame size converts them
    // at their own size first.
    if (rawStore4_.size() < CameraStoreBytes()) rawStore4_.Allocate(CameraStoreBytes());
    if (source_.Values().processingMode == ProcessingMode::kStandard && source_.GetSourceRole() == kRolePhotometry &&
        (source_.Values().cameraModel == kCameraGrasshopper3 ||
         source_.Values().cameraModel == kCameraVirtualGrasshopper3)) {
        // The photometry frame is one byte per pixel at the frame size; the
        // conversion resizes the camera's raw image into it.
        photometryFrame_.Allocate(Bytes(frame_.pixelCount));
    }
    tracking_.AttachTrackingBuffers(resetOverlay && !background_.Ready());
    // TODO(overlay): rebuild the photometry overlay.
    display_.BuildLabelImages();
}

void ChannelEngine::ClearNoiseMeasure()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The frames of a window cut short do not count in the next one.
    RestartNoiseWindow();
    noiseDonePending_ = false;
    imageNoise_ = 0.0f;
}

}  // namespace brennot
