// Per-frame processing by tracking type, and the tracking model the engine
// owns: the animal, the track overlay and the body tracker.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EventWordSenderInterface.h"
#include "engine/tracking/HZN_ArenaView.h"

namespace brennot {

// ---- Model and buffers ---------------------------------------------------------

void ChannelEngine::CreateTrackingModel()
{
    trackOverlay_.channel = channelIndex_;
    bodyTracker_.channel = channelIndex_;
    bodyTracker_.AttachOverlay(&trackOverlay_);
    bodyTracker_.SetFrames(&frame_, &halfFrame_);
    bodyTracker_.motionEnabled = processingMode_ == ProcessingMode::kCamera ||
                                 processingMode_ == ProcessingMode::kStandard;
    AttachColourTrackers();

    calibration_.Prepare(width_, height_);
    if (rat_) FitAnimalToFrame();
}

// The animal's tracking areas cover the whole frame, and its speed window and
// frame period follow the engine's.
void ChannelEngine::FitAnimalToFrame()
{
    const AreaRect whole{0, 0, width_, height_};
    rat_->SetTrackingAreaLeds(whole);
    rat_->SetTrackingAreaMarkers(whole);
    rat_->SetTrackingAreaBody(whole);
    rat_->SetSpeedWindow(speedWindowFrames_);
    rat_->SetFramePeriod(1.0 / static_cast<double>(std::max(trackingFps_, 1)));
}

void ChannelEngine::ResetTrackingDefaults()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (rat_) {
        HZN_Arena* arena = rat_->arena;
        *rat_ = HZN_OneRat();
        rat_->arena = arena;
        FitAnimalToFrame();
        ledTracker_.ResetToDefaults(*rat_);
        markerTracker_.ResetToDefaults(*rat_);
    }
    bodyTracker_.ResetBody();
    outputs_.SetUseJitterDetection(false);
    // As on a new engine, whose source then entered its mode.
    bodyTracker_.motionEnabled = processingMode_ == ProcessingMode::kCamera ||
                                 processingMode_ == ProcessingMode::kStandard;
    bodyTracker_.backgroundAvailable = background_.Ready();
}

void ChannelEngine::AttachTrackingBuffers(bool resetOverlay)
{
    const bool resized = trackOverlay_.Width() != width_ || trackOverlay_.Height() != height_;
    if (resetOverlay || resized) {
        // A reset of the same size keeps a ready background; another size makes it useless.
        std::vector<std::uint8_t> keep;
        if (background_.Ready() && !resized && trackOverlay_.trackImages.IsAllocated()) {
            keep.resize(static_cast<std::size_t>(trackOverlay_.trackImages.FrameBytes()));
            trackOverlay_.trackImages.LoadBackground(keep.data());
        }
        trackOverlay_.Release();
        trackOverlay_.Allocate(width_, height_, 4);
        bodyTracker_.AttachOverlay(&trackOverlay_);
        bodyTracker_.ResetMotion();
        if (!keep.empty()) {
            trackOverlay_.trackImages.StoreBackground(keep.data());
            background_.BuildHalfBackground();
        } else if (background_.Ready()) {
            background_.SetReady(false);
        }
        if (rat_)
            for (int i = 0; i < HZN_OneRat::kObjectCount; ++i) rat_->Object(i).ResetTrail();
        // New track images start empty: the masks come from the arena again.
        if (HZN_Arena* arena = arena_.GetArena()) {
            arena_.ApplyLineSizes();
            arena->UpdateFrameBounds(width_, height_);
        }
        trackOverlay_.channel = channelIndex_;
        arena_.RebuildMask();
        arena_.RedrawZones();
    }
    trackOverlay_.channel = channelIndex_;
    trackOverlay_.xScale = static_cast<float>(overlayXScale_);
    trackOverlay_.inputKind = sourceKind_;
    trackOverlay_.trackImages.AttachColorFrame(workingFrame_.data());
    trackOverlay_.trackImagesHalf.AttachColorFrame(trackOverlay_.trackImagesHalf.colorWork.data);
    bodyTracker_.SetFrames(&frame_, &halfFrame_);
    AttachColourTrackers();
    if (resetOverlay) calibration_.Prepare(width_, height_);
    if (rat_) {
        const AreaRect whole{0, 0, width_, height_};
        rat_->MoveTrackingAreaLeds(whole);
        rat_->MoveTrackingAreaMarkers(whole);
        rat_->MoveTrackingAreaBody(whole);
    }
}

void ChannelEngine::ApplySpeedWindowToAnimal(double period)
{
    if (!rat_) return;
    rat_->SetSpeedWindow(speedWindowFrames_);
    rat_->SetFramePeriod(period);
}

void ChannelEngine::FillHalfSizeFrame()
{
    HZN_TrackImages& half = trackOverlay_.trackImagesHalf;
    if (half.colorFrame.empty() || workingFrame_.data() == nullptr) return;
    const int hw = half.Width();
    const int hh = half.Height();
    const std::uint8_t* src = workingFrame_.data();
    const std::size_t srcStep = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < hh; ++y) {
        const std::uint32_t* s = reinterpret_cast<const std::uint32_t*>(src +
                                                                        static_cast<std::size_t>(2 * y) * srcStep);
        std::uint8_t* d = half.colorFrame.ptr(y);
        for (int x = 0; x < hw; ++x) std::memcpy(d + 4 * x, s + 2 * x, 4);
    }
}

// ---- Per-frame steps ------------------------------------------------------------

void ChannelEngine::ProcessTrackingStep()
{
    switch (trackingType_) {
    case TrackingType::kBody: ProcessBodyFrame(); break;
    case TrackingType::kLed: ProcessLedFrame(); break;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: ProcessMarkersFrame(); break;
    default: ProcessNoTrackingFrame(); break;
    }
}

void ChannelEngine::ProcessNoTrackingFrame()
{
    ComposeFrameLabels();
    recording_.RecorderPendingRequests();
    recording_.RecorderWriteFrameData();
}

void ChannelEngine::ProcessPhotometryFrame()
{
    // A photometry source without an arena does nothing, not even labels.
    if (!arena_.GetArena()) return;
    ComposeRecordingLabels();
    recording_.RecorderPendingRequests();
    photometry_.MeasureFibres();
    events_.RunEventEvaluation();
    if (drawFrame_) ComposeDisplayLabels();
    recording_.RecorderWriteFrameData();
}

void ChannelEngine::ProcessBodyFrame()
{
    if (!rat_) {
        ProcessNoTrackingFrame();
        return;
    }
    HZN_OneRat& animal = *rat_;
    trackOverlay_.trackImages.AttachColorFrame(workingFrame_.data());
    // Contours, centre and window go into the overlay only for a frame a
    // view shows; the layer keeps the last shown frame's until then.
    const bool shown = drawFrame_ && videoViewOpen_;
    trackOverlay_.drawingEnabled = shown;
    // The body's tracking window takes the channel's tracking-window colour.
    animal.body.windowColor = trackOverlay_.Vis().trackingWindowColor;

    if (bodyTracker_.UseHalfResolutionForBody(animal)) FillHalfSizeFrame();
    ComposeRecordingLabels();
    recording_.RecorderPendingRequests();

    const bool live = sourceKind_ == kInputCamera ||
                      (processingMode_ == ProcessingMode::kBasic ? files_.Retrack() : !viewSessionsAsRecorded_);
    if (shown) trackOverlay_.ClearContourLayer();
    const HZN_ArenaView arenaView(animal.arena);
    const ArenaView* arena = animal.arena != nullptr ? &arenaView : nullptr;
    if (live)
        bodyTracker_.TrackBody(animal, arena);
    else
        bodyTracker_.ShowRecordedBody(animal, arena);
    StoreBodyValues(live);
    // The display labels and the countdown go in after the tracker has seen
    // the frame, so that no text is ever taken for the animal.
    if (drawFrame_) ComposeDisplayLabels();
    ComposeCountdownLabel();
    events_.RunEventEvaluation();
    recording_.RecorderWriteFrameData();
}

void ChannelEngine::StoreBodyValues(bool tracked)
{
    const HZN_WholeBody& b = AnimalOrSpare().body;
    BodyFrameValues v;
    v.tracked = tracked;
    if (b.found) {
        double x = b.full.x;
        double y = static_cast<double>(height_) - b.full.y;
        v.floatX = static_cast<float>(x);
        v.floatY = static_cast<float>(y);
        v.recordX = v.floatX;
        v.recordY = v.floatY;
        if (width_ != height_) {
            x *= overlayXScale_;
            y *= overlayXScale_;
        }
        v.wordX = static_cast<std::uint16_t>(std::clamp(static_cast<int>(x), 0, 0xFFFF));
        v.wordY = static_cast<std::uint16_t>(std::clamp(static_cast<int>(y), 0, 0xFFFF));
    }
    if (bodyTracker_.motionEnabled) {
        v.motionMeasure = bodyTracker_.motionMeasure;
        v.motionRatio = bodyTracker_.motionRatio;
    }
    bodyValues_ = v;
    // What the recorder writes for this frame: the body in tracking
    // coordinates (the data record turns y upwards itself) and the 16-bit
    // motion measure.
    RecordingFrameValues& rv = recording_.RecordingValues();
    rv.points.assign(1, RecordingFrameValues::Point{b.full.x, b.full.y, b.found});
    rv.motionMeasure = static_cast<float>(v.motionMeasure);
    // Mode 0, first channel, live camera: the coordinate words with their
    // tags to the recording system and the recorder's word row.
    if (!outputs_.SendsCoordinateWords()) return;
    std::vector<std::uint16_t> words;
    if (b.sendCoordinates) {
        words.push_back(static_cast<std::uint16_t>(std::min<int>(v.wordX, 0x3FF) | 0x4000));
        words.push_back(static_cast<std::uint16_t>(std::min<int>(v.wordY, 0x3FF) | 0x4400));
    }
    if (bodyTracker_.motionEnabled && AnimalOrSpare().sendMotionMeasure)
        words.push_back(static_cast<std::uint16_t>(std::min<int>(v.motionMeasure, 0x3FF) | 0x5000));
    EventWordSenderInterface* sender = context_.EventWordSender();
    const auto stamp = static_cast<std::uint64_t>(std::max(currentFrameTime_, 0.0) * 40000.0);
    // The basic path also records the words it sends; the full path only
    // sends them.
    const bool record = processingMode_ == ProcessingMode::kBasic && recording_.Recorder() &&
                        recording_.Recorder()->RecordThisFrame();
    for (std::uint16_t w : words) {
        if (sender != nullptr) sender->SendWord(w, stamp);
        if (record) recording_.Recorder()->AddWordValue(w);
    }
    if (sender != nullptr) sender->EndOfFrame();
}

// The LED and marker steps are in ChannelEngineColourTracking.cpp, the
// photometry step in ChannelEnginePhotometry.cpp.

bool ChannelEngine::IsObjectOversized() const
{
    switch (trackingType_) {
    case TrackingType::kBody: return rat_ && bodyTracker_.BodyOversized(*rat_);
    case TrackingType::kLed: return rat_ && ledTracker_.IsAnyLedTooLarge(*rat_);
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: return rat_ && markerTracker_.IsAnyMarkerTooLarge(*rat_);
    default: return false;
    }
}

bool ChannelEngine::IsObjectSizeAcceptable() const
{
    if (trackingType_ == TrackingType::kNone) return false;
    return !IsObjectOversized();
}

void ChannelEngine::ResetTrackingState(bool videoViewOpen)
{
    (void)videoViewOpen;
    trackOverlay_.ClearWholeTrack();
    trackOverlay_.ClearPartialTrack();
    trackOverlay_.ClearContourLayer();
    if (rat_)
        for (int i = 0; i < HZN_OneRat::kObjectCount; ++i) rat_->Object(i).ResetTrail();
    bodyTracker_.ResetMotion();
}

}  // namespace brennot
