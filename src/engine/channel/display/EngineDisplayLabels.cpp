// The display's label images, the labels burnt into the display and the
// recording frame, and the per-frame copy of the layers into the window.
// The label settings and the marks are in EngineDisplay.cpp.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/display/EngineDisplay.h"
#include "engine/channel/display/FrameOverlay.h"
#include "engine/channel/display/ViewCompositor.h"
#include "engine/tracking/HZN_VisualizStruct.h"

namespace brennot {

namespace {

// Collects the values the label images are built for, so that building them and checking whether
// they are out of date use the same rule for files and cameras.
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

// Decides whether the label images can be kept. A field added to LabelGeometry has to be compared
// here as well, or a change in it alone would not rebuild the images.
bool SameGeometry(const LabelGeometry& a, const LabelGeometry& b)
{
    return a.frameWidth == b.frameWidth && a.frameHeight == b.frameHeight && a.cameraKind == b.cameraKind &&
           a.processingMode == b.processingMode;
}

}  // namespace

// Renders the label images for the current source and sizes the blank layer along with them, so
// both follow the same frame geometry.
void EngineDisplay::BuildLabelImages()
{
    auto guard = Guard();
    const ChannelEngine& e = engine_;
    overlay_->SetupLabels(CurrentLabelGeometry(e.GetFrameWidth(), e.GetFrameHeight(), e.Source().Values().sourceKind,
                                               e.Source().Values().cameraModel, e.Source().Values().processingMode),
                          params_);
    // The blank layer has as many bytes as the working frame because CurrentPresentImages hands it
    // out in place of that frame. A negative byte count is taken as 0.
    blankLayer_.Allocate(static_cast<std::size_t>(std::max(e.GetFrameGeometry()->workingFrameBytes, 0)));
}

void EngineDisplay::EnsureLabelImages()
{
    auto guard = Guard();
    // The source slot sets the mode and the camera after the buffers were
    // built; the label sizes and the countdown follow them.
    const ChannelEngine& e = engine_;
    const LabelGeometry now = CurrentLabelGeometry(e.GetFrameWidth(), e.GetFrameHeight(),
                                                   e.Source().Values().sourceKind, e.Source().Values().cameraModel,
                                                   e.Source().Values().processingMode);
    // The Compose methods come here for every frame they label, so the costly build runs only when
    // the geometry differs from the one the labels were made for.
    if (!SameGeometry(now, overlay_->Labels().Geometry())) BuildLabelImages();
}

// ---- Labels in the frames ------------------------------------------------------------

OverlayFrameInfo EngineDisplay::OverlayInfo() const
{
    // Takes no guard of its own; the Compose methods call it while holding theirs, so that the
    // values belong to one state.
    const ChannelEngine& e = engine_;
    OverlayFrameInfo info;
    info.processingMode = e.Source().Values().processingMode;
    info.cameraKind = e.Source().Values().cameraModel;
    // Everything except a file maps to 1. The value 0 makes the frame number label use the file's
    // frame number in place of the camera counter.
    info.inputKind = e.Source().Values().sourceKind == kInputFile ? 0 : 1;
    info.frameCounter = e.GetLastCameraCounter();
    info.fileFrameNumber = e.GetLabelFrameNumber();
    info.pulseFrame = e.IsPulseFrame();
    info.recorder = e.Recording().RecorderLabelState();
    return info;
}

namespace {

// Describes a buffer as a drawing surface, or returns an empty plane when the buffer cannot hold
// the frame; FrameOverlay::Blit then draws nothing. A 640 x 480 frame at 4 bytes needs 1,228,800
// bytes.
FramePlane PlaneOf(AlignedBuffer& buffer, int width, int height, int bytesPerPixel)
{
    // The cast on the first factor makes the whole product run in size_t, not in int.
    const std::size_t need = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * bytesPerPixel;
    if (buffer.empty() || buffer.size() < need) return {};
    return {buffer.data(), width, height, bytesPerPixel};
}

/// The recorder frame as the labels draw into it: a grey source's packed
/// pixels are made where a label goes.
FramePlane RecordingPlaneOf(AlignedBuffer& buffer, int width, int height, EngineRecording& recording)
{
    // The recorder frame has 2 bytes per pixel, against 4 in the working frame; Blit refuses a
    // plane whose pixel size does not fit its target.
    FramePlane plane = PlaneOf(buffer, width, height, 2);
    plane.beforeWrite = &EngineRecording::PrepareRecorderAreaHook;
    // The plane keeps only a pointer to the recording, so it must not outlive it. Here it is built
    // for a single draw call.
    plane.beforeWriteContext = &recording;
    return plane;
}

}  // namespace

void EngineDisplay::ComposeRecordingLabels()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    // The recording frame is filled only while a recording runs.
    if (!e.Recording().InProgress()) return;
    // Must come before the drawing, since a mode or camera change would otherwise draw labels of
    // the old size.
    EnsureLabelImages();
    overlay_->DrawRecordingLabels(
        RecordingPlaneOf(*e.RecorderBuffer(), e.GetFrameWidth(), e.GetFrameHeight(), e.Recording()), params_,
        OverlayInfo());
}

void EngineDisplay::ComposeDisplayLabels()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    EnsureLabelImages();
    overlay_->DrawDisplayLabels(PlaneOf(*e.WorkingBuffer(), e.GetFrameWidth(), e.GetFrameHeight(), 4), params_,
                                OverlayInfo());
}

// Draws the countdown alone, without the other labels, into the working frame.
void EngineDisplay::ComposeCountdownLabel()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    EnsureLabelImages();
    overlay_->DrawCountdownIfActive(PlaneOf(*e.WorkingBuffer(), e.GetFrameWidth(), e.GetFrameHeight(), 4), params_,
                                    OverlayInfo());
}

// Labels one frame for whichever of the two targets needs it: display and recording, display only,
// recording only, or neither. Then the countdown follows.
void EngineDisplay::ComposeFrameLabels()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    EnsureLabelImages();
    // Taken once for both targets, so the picture on screen and the recorded one carry the same
    // time and frame number.
    const OverlayFrameInfo info = OverlayInfo();
    const FramePlane display = PlaneOf(*e.WorkingBuffer(), e.GetFrameWidth(), e.GetFrameHeight(), 4);
    // The labels go only into frames that are shown or recorded.
    const bool recording = e.Recording().InProgress();
    // The display test stands apart from the recording test because frames that are not refreshed
    // on screen still have to be labelled when they are recorded.
    if (e.IsDisplayRefreshFrame() && recording)
        overlay_->DrawLabelsIntoBoth(
            display, RecordingPlaneOf(*e.RecorderBuffer(), e.GetFrameWidth(), e.GetFrameHeight(), e.Recording()),
            params_, info);
    else if (e.IsDisplayRefreshFrame())
        overlay_->DrawDisplayLabels(display, params_, info);
    else if (recording)
        overlay_->DrawRecordingLabels(
            RecordingPlaneOf(*e.RecorderBuffer(), e.GetFrameWidth(), e.GetFrameHeight(), e.Recording()), params_, info);
    // Stands outside the cases above, so it runs for recorded-only frames as well, and it comes
    // last so that the countdown lies over the other labels. The recording frame never gets it
    // here.
    overlay_->DrawCountdownIfActive(display, params_, info);
}

// ---- Layers into the window ------------------------------------------------------------

PresentImages EngineDisplay::CurrentPresentImages()
{
    // The result holds plain pointers into the engine's buffers and owns nothing. Callers hold the
    // guard and pass it straight to a present call; it should not be stored.
    ChannelEngine& e = engine_;
    PresentImages images;
    images.width = e.GetFrameWidth();
    images.height = e.GetFrameHeight();
    images.blankTrack = blankLayer_.data();
    // A file source whose file was closed keeps the file's last picture in
    // its working frame: its view shows black instead.
    const bool closedFile = e.Source().Values().sourceKind == kInputFile && !e.Files().IsFileOpen();
    images.displayFrame = closedFile ? blankLayer_.data() : e.WorkingBuffer()->data();
    const auto layersAccess = e.GetTrackOverlay();
    TrackOverlay& layers = *layersAccess;
    // Track layers are handed over only if they match the frame size, because they are read with
    // the frame's width and height. Right after a size change the picture is thus presented
    // without them.
    if (layers.IsAllocated() && layers.Width() == e.GetFrameWidth() && layers.Height() == e.GetFrameHeight()) {
        images.wholeTrack = layers.WholeTrackBuffer();
        images.partialTrack = layers.PartialTrackBuffer();
        images.contourLayer = layers.ContourLayer().data;
    }
    return images;
}

void EngineDisplay::PresentFrame()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    PresentSettings settings;
    settings.trackingType = e.Source().Values().trackingType;
    const HZN_VisualizStruct& marks = VisualizSettings(e.GetChannelIndex());
    // Either marking is enough to show the track: connecting lines or single points.
    settings.trackShown = marks.connectTrackPoints || marks.showTrackPoints;
    settings.showWholeTrack = marks.wholeTrackShown;
    // The namespace is needed, as the member of the same name would otherwise hide the free
    // function. The counter rises only when that function reports success.
    if (brennot::PresentFrame(e.Source().ViewWindow(), e.GetChannelIndex(), CurrentPresentImages(), settings))
        presented_.fetch_add(1);
}

// Presents just the contour layer, without a new camera or file frame, and does nothing once the
// engine is shut down.
void EngineDisplay::PresentOverlay()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    if (e.IsShutDown()) return;
    PresentContourLayer(e.Source().ViewWindow(), e.GetChannelIndex(), CurrentPresentImages());
}

// Presents just the trajectory. The whole-track setting is read afresh on each call, so a changed
// setting shows without waiting for a new frame.
void EngineDisplay::RedrawTrack()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    if (e.IsShutDown()) return;
    PresentTrajectory(e.Source().ViewWindow(), e.GetChannelIndex(), CurrentPresentImages(),
                      VisualizSettings(e.GetChannelIndex()).wholeTrackShown);
}

}  // namespace brennot
