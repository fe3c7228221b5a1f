// The engine's display side: the labels burnt into the display and the
// recording frame, and the per-frame copy of the layers into the window.
// The label settings and the marks are the display concern's
// (EngineDisplay.cpp).

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/ViewCompositor.h"
#include "engine/tracking/HZN_VisualizStruct.h"

namespace brennot {

namespace {

LabelGeometry CurrentLabelGeometry(int width, int height, int sourceKind, int cameraModel,
                                   ProcessingMode processingMode)
{
    LabelGeometry geometry;
    geometry.frameWidth = width;
    geometry.frameHeight = height;
    // Files use the limits of the plain camera kinds.
    geometry.cameraKind = sourceKind == kInputCamera ? cameraModel : kCameraNone;
    geometry.processingMode = processingMode;
    return geometry;
}

bool SameGeometry(const LabelGeometry& a, const LabelGeometry& b)
{
    return a.frameWidth == b.frameWidth && a.frameHeight == b.frameHeight && a.cameraKind == b.cameraKind &&
           a.processingMode == b.processingMode;
}

}  // namespace

void ChannelEngine::BuildLabelImages()
{
    std::lock_guard<ChannelEngine> guard(*this);
    overlay_.SetupLabels(CurrentLabelGeometry(width_, height_, sourceKind_, cameraModel_, processingMode_),
                         display_.GetDisplayParams());
    blankLayer_.Allocate(static_cast<std::size_t>(std::max(frame_.workingFrameBytes, 0)));
}

void ChannelEngine::EnsureLabelImages()
{
    // The source slot sets the mode and the camera after the buffers were
    // built; the label sizes and the countdown follow them.
    const LabelGeometry now = CurrentLabelGeometry(width_, height_, sourceKind_, cameraModel_, processingMode_);
    if (!SameGeometry(now, overlay_.Labels().Geometry())) BuildLabelImages();
}

// ---- Labels in the frames ------------------------------------------------------------

OverlayFrameInfo ChannelEngine::OverlayInfo() const
{
    OverlayFrameInfo info;
    info.processingMode = processingMode_;
    info.cameraKind = cameraModel_;
    info.inputKind = sourceKind_ == kInputFile ? 0 : 1;
    info.frameCounter = statLastCounter_.load();
    info.fileFrameNumber = labelFileFrameNumber_;
    info.pulseFrame = frameStrobeBit_;
    info.recorder = recording_.RecorderLabelState();
    return info;
}

namespace {

FramePlane PlaneOf(AlignedBuffer& buffer, int width, int height, int bytesPerPixel)
{
    const std::size_t need = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * bytesPerPixel;
    if (buffer.empty() || buffer.size() < need) return {};
    return {buffer.data(), width, height, bytesPerPixel};
}

}  // namespace

void ChannelEngine::ComposeRecordingLabels()
{
    // The recording frame is filled only while a recording runs.
    if (!recording_.InProgress()) return;
    EnsureLabelImages();
    overlay_.DrawRecordingLabels(PlaneOf(recorderFrame_, width_, height_, 2), display_.GetDisplayParams(),
                                 OverlayInfo());
}

void ChannelEngine::ComposeDisplayLabels()
{
    EnsureLabelImages();
    overlay_.DrawDisplayLabels(PlaneOf(workingFrame_, width_, height_, 4), display_.GetDisplayParams(), OverlayInfo());
}

void ChannelEngine::ComposeCountdownLabel()
{
    EnsureLabelImages();
    overlay_.DrawCountdownIfActive(PlaneOf(workingFrame_, width_, height_, 4), display_.GetDisplayParams(),
                                   OverlayInfo());
}

void ChannelEngine::ComposeFrameLabels()
{
    EnsureLabelImages();
    const OverlayFrameInfo info = OverlayInfo();
    const FramePlane display = PlaneOf(workingFrame_, width_, height_, 4);
    // The labels go only into frames that are shown or recorded.
    const bool recording = recording_.InProgress();
    if (drawFrame_ && recording)
        overlay_.DrawLabelsIntoBoth(display, PlaneOf(recorderFrame_, width_, height_, 2), display_.GetDisplayParams(),
                                    info);
    else if (drawFrame_)
        overlay_.DrawDisplayLabels(display, display_.GetDisplayParams(), info);
    else if (recording)
        overlay_.DrawRecordingLabels(PlaneOf(recorderFrame_, width_, height_, 2), display_.GetDisplayParams(), info);
    overlay_.DrawCountdownIfActive(display, display_.GetDisplayParams(), info);
}

// ---- Layers into the window ------------------------------------------------------------

void ChannelEngine::SetViewWindow(ViewCompositor* window)
{
    viewWindow_.store(window);
    viewWindowGiven_.store(true);
}

ViewCompositor* ChannelEngine::ViewWindow() const
{
    return viewWindowGiven_.load() ? viewWindow_.load() : context_.RenderWindow();
}

PresentImages ChannelEngine::CurrentPresentImages()
{
    PresentImages images;
    images.width = width_;
    images.height = height_;
    images.blankTrack = blankLayer_.data();
    // A file source whose file was closed keeps the file's last picture in
    // its working frame: its view shows black instead.
    const bool closedFile = sourceKind_ == kInputFile && !files_.IsFileOpen();
    images.displayFrame = closedFile ? blankLayer_.data() : workingFrame_.data();
    if (trackOverlay_.IsAllocated() && trackOverlay_.Width() == width_ && trackOverlay_.Height() == height_) {
        images.wholeTrack = trackOverlay_.WholeTrackBuffer();
        images.partialTrack = trackOverlay_.PartialTrackBuffer();
        images.contourLayer = trackOverlay_.ContourLayer().data;
    }
    return images;
}

void ChannelEngine::PresentFrame()
{
    BRENNOT_ASSERT_HELD(lock_);
    PresentSettings settings;
    settings.trackingType = trackingType_;
    const HZN_VisualizStruct& marks = VisualizSettings(channelIndex_);
    settings.trackShown = marks.connectTrackPoints || marks.showTrackPoints;
    settings.showWholeTrack = marks.wholeTrackShown;
    if (brennot::PresentFrame(ViewWindow(), channelIndex_, CurrentPresentImages(), settings))
        statPresented_.fetch_add(1);
}

void ChannelEngine::PresentOverlay()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (shutDown_) return;
    PresentContourLayer(ViewWindow(), channelIndex_, CurrentPresentImages());
}

void ChannelEngine::RedrawTrack()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (shutDown_) return;
    PresentTrajectory(ViewWindow(), channelIndex_, CurrentPresentImages(),
                      VisualizSettings(channelIndex_).wholeTrackShown);
}

}  // namespace brennot
