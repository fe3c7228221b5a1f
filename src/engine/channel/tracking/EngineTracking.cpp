// The tracking concern of a channel engine: its trackers, the per-frame
// step by tracking type, the body step and the object-size verdicts. The
// LED and marker steps are in EngineColourTracking.cpp, the tracker window's
// queries in EngineObjectUse.cpp.

#include "engine/channel/tracking/EngineTracking.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/tracking/EngineTrackingImages.h"
#include "engine/channel/outputs/EventWordSenderInterface.h"
#include "engine/channel/tracking/SpareAnimal.h"
#include "engine/design/HZN_Arena.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_ArenaView.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/tracking/HZN_TrackingFunctionLED.h"
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"

namespace brennot {

// Runs a channel's frame through the tracker chosen by the source's tracking type and passes the
// results on. CreateTrackingModel connects the trackers to the overlay and the frame geometry, and
// AttachTrackingBuffers renews those links when the buffers change; both belong before the frames
// that rely on them. ProcessTrackingStep then picks the step: the body step attaches the frame's
// pixels, tracks or replays the body, stores its values and only then lets the events and the
// recorder run. Trackers, overlay and animal are shared state under the engine lock, which is
// recursive because these methods call each other while holding it.
EngineTracking::EngineTracking(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock),
      body_(std::make_unique<HZN_TrackingFunctionBody>()),
      leds_(std::make_unique<HZN_TrackingFunctionLED>()),
      markers_(std::make_unique<HZN_TrackingFunctionMarkers>()),
      ledConnections_(std::make_unique<CMrkConnect>()),
      markerConnections_(std::make_unique<CMrkConnect>()),
      connectionImages_(std::make_unique<ConnectionImages>())
{
}

// Defaulted here and not in the header, where the tracker types are only forward declared:
// unique_ptr needs the complete types to delete them.
EngineTracking::~EngineTracking() = default;

// ---- The trackers, handed to the engine's steps ----------------------------------

platform::ScopedAccess<HZN_TrackingFunctionBody> EngineTracking::BodyTracker()
{
    // The access holds the engine lock for as long as it lives, so a caller that keeps it longer
    // than needed holds up the frame step on another thread.
    return platform::ScopedAccess<HZN_TrackingFunctionBody>(lock_, [this] { return body_.get(); });
}

void EngineTracking::EnableBodyMotion()
{
    auto guard = Guard();
    // Without this flag StoreBodyValues leaves the motion measure and ratio at 0 and sends no
    // motion word.
    body_->motionEnabled = true;
}

void EngineTracking::SetBodyBackgroundAvailable(bool available)
{
    auto guard = Guard();
    body_->backgroundAvailable = available;
}

platform::ScopedAccess<const HZN_TrackingFunctionBody> EngineTracking::GetBodyTracker() const
{
    return platform::ScopedAccess<const HZN_TrackingFunctionBody>(lock_, [this] { return body_.get(); });
}

platform::ScopedAccess<HZN_TrackingFunctionLED> EngineTracking::LedTracker()
{
    return platform::ScopedAccess<HZN_TrackingFunctionLED>(lock_, [this] { return leds_.get(); });
}

platform::ScopedAccess<HZN_TrackingFunctionMarkers> EngineTracking::MarkerTracker()
{
    return platform::ScopedAccess<HZN_TrackingFunctionMarkers>(lock_, [this] { return markers_.get(); });
}

platform::ScopedAccess<const HZN_TrackingFunctionLED> EngineTracking::GetLedTracker() const
{
    return platform::ScopedAccess<const HZN_TrackingFunctionLED>(lock_, [this] { return leds_.get(); });
}

platform::ScopedAccess<const HZN_TrackingFunctionMarkers> EngineTracking::GetMarkerTracker() const
{
    return platform::ScopedAccess<const HZN_TrackingFunctionMarkers>(lock_, [this] { return markers_.get(); });
}

platform::ScopedAccess<CMrkConnect> EngineTracking::LedConnections()
{
    return platform::ScopedAccess<CMrkConnect>(lock_, [this] { return ledConnections_.get(); });
}

platform::ScopedAccess<CMrkConnect> EngineTracking::MarkerConnections()
{
    return platform::ScopedAccess<CMrkConnect>(lock_, [this] { return markerConnections_.get(); });
}

platform::ScopedAccess<const CMrkConnect> EngineTracking::LedConnections() const
{
    return platform::ScopedAccess<const CMrkConnect>(lock_, [this] { return ledConnections_.get(); });
}

platform::ScopedAccess<const CMrkConnect> EngineTracking::MarkerConnections() const
{
    return platform::ScopedAccess<const CMrkConnect>(lock_, [this] { return markerConnections_.get(); });
}

EngineTracking::BodyFrameValues EngineTracking::GetBodyFrameValues() const
{
    // The values are copied out under the lock, so a caller gets the set of one frame and not a
    // mix of two.
    auto guard = Guard();
    return bodyValues_;
}

// ---- Model and buffers ---------------------------------------------------------

void EngineTracking::CreateTrackingModel()
{
    auto guard = Guard();
    engine_.GetTrackOverlay()->channel = engine_.GetChannelIndex();
    body_->channel = engine_.GetChannelIndex();
    body_->AttachOverlay(engine_.GetTrackOverlay().Get());
    body_->SetFrames(engine_.GetFrameGeometry().Get(), engine_.GetHalfFrameGeometry().Get());
    // Motion starts enabled in these two modes only; in the others it stays off until
    // EnableBodyMotion is called.
    body_->motionEnabled = engine_.Source().Values().processingMode == ProcessingMode::kCamera ||
                           engine_.Source().Values().processingMode == ProcessingMode::kStandard;
    AttachColourTrackers();

    engine_.Calibration().Prepare(engine_.GetFrameWidth(), engine_.GetFrameHeight());
    if (engine_.GetAnimal()) FitAnimalToFrame();
}

// The animal's tracking areas cover the whole frame, and its speed window and
// frame period follow the engine's.
void EngineTracking::FitAnimalToFrame()
{
    const AreaRect whole{0, 0, engine_.GetFrameWidth(), engine_.GetFrameHeight()};
    engine_.GetAnimal()->SetTrackingAreaLeds(whole);
    engine_.GetAnimal()->SetTrackingAreaMarkers(whole);
    engine_.GetAnimal()->SetTrackingAreaBody(whole);
    engine_.GetAnimal()->SetSpeedWindow(engine_.Source().Values().speedWindowFrames);
    // The floor of 1 prevents a division by zero: 25 fps gives a period of 0.04, while a rate of 0
    // or less gives 1.0.
    engine_.GetAnimal()->SetFramePeriod(1.0 / static_cast<double>(std::max(engine_.Source().Values().trackingFps, 1)));
}

void EngineTracking::ResetTrackingDefaults()
{
    auto guard = Guard();
    if (engine_.GetAnimal()) {
        // The assignment below overwrites the whole animal, its arena pointer included, so the
        // pointer is set aside first and put back after it. FitAnimalToFrame has to come later
        // still, because the fresh animal does not have this frame's areas, speed window or
        // period.
        HZN_Arena* arena = engine_.GetAnimal()->arena;
        *engine_.GetAnimal() = HZN_OneRat();
        engine_.GetAnimal()->arena = arena;
        FitAnimalToFrame();
        leds_->ResetToDefaults(*engine_.GetAnimal());
        markers_->ResetToDefaults(*engine_.GetAnimal());
    }
    body_->ResetBody();
    engine_.Outputs().SetUseJitterDetection(false);
    // As on a new engine, whose source then entered its mode.
    body_->motionEnabled = engine_.Source().Values().processingMode == ProcessingMode::kCamera ||
                           engine_.Source().Values().processingMode == ProcessingMode::kStandard;
    // The background is the engine's and outlives this reset, so the flag is read back from it and
    // not simply cleared.
    body_->backgroundAvailable = engine_.Background().Ready();
}

void EngineTracking::AttachTrackingBuffers(bool resetOverlay)
{
    auto guard = Guard();
    // Compared before the overlay is reallocated below; afterwards the sizes would match and the
    // change would go unnoticed.
    const bool resized = engine_.GetTrackOverlay()->Width() != engine_.GetFrameWidth() ||
                         engine_.GetTrackOverlay()->Height() != engine_.GetFrameHeight();
    if (resetOverlay || resized) {
        // A reset of the same size keeps a ready background; another size makes it useless.
        std::vector<std::uint8_t> keep;
        if (engine_.Background().Ready() && !resized && engine_.GetTrackOverlay()->trackImages.IsAllocated()) {
            // The background is copied out here because Release gives up the images that hold it.
            // An empty keep later means that there was nothing to carry over.
            keep.resize(static_cast<std::size_t>(engine_.GetTrackOverlay()->trackImages.FrameBytes()));
            engine_.GetTrackOverlay()->trackImages.LoadBackground(keep.data());
        }
        engine_.GetTrackOverlay()->Release();
        engine_.GetTrackOverlay()->Allocate(engine_.GetFrameWidth(), engine_.GetFrameHeight(), 4);
        // The tracker is attached again after the allocation, and its motion state restarts
        // because the images it was working with are gone.
        body_->AttachOverlay(engine_.GetTrackOverlay().Get());
        body_->ResetMotion();
        if (!keep.empty()) {
            engine_.GetTrackOverlay()->trackImages.StoreBackground(keep.data());
            // Only the full-size background was saved, so the half-size one is made from it again.
            engine_.Background().BuildHalfBackground();
        } else if (engine_.Background().Ready()) {
            // Reached when a background was marked ready but could not be kept, as when the frame
            // goes from 640x480 to 720x576. The flag must drop, since the new images do not
            // contain it.
            engine_.Background().SetReady(false);
        }
        if (engine_.GetAnimal())
            for (int i = 0; i < HZN_OneRat::kObjectCount; ++i) engine_.GetAnimal()->Object(i).ResetTrail();
        // New track images start empty: the masks come from the arena again.
        if (auto arena = engine_.Arena().Access()) {
            // Line sizes and frame bounds are brought up to date first, because the mask and the
            // zones below are drawn for the new frame size.
            engine_.Arena().ApplyLineSizes();
            arena->UpdateFrameBounds(engine_.GetFrameWidth(), engine_.GetFrameHeight());
        }
        engine_.GetTrackOverlay()->channel = engine_.GetChannelIndex();
        engine_.Arena().RebuildMask();
        engine_.Arena().RedrawZones();
    }
    engine_.GetTrackOverlay()->channel = engine_.GetChannelIndex();
    engine_.GetTrackOverlay()->xScale = static_cast<float>(engine_.GetOverlayXScale());
    engine_.GetTrackOverlay()->inputKind = engine_.Source().Values().sourceKind;
    // Done on every call, even when nothing was reallocated: the overlay only refers to the
    // working buffer, which may have been replaced at the same size.
    engine_.GetTrackOverlay()->trackImages.AttachColorFrame(engine_.WorkingBuffer()->data());
    // The half-size images use their own work buffer as colour frame; FillHalfSizeFrame writes the
    // reduced picture there.
    engine_.GetTrackOverlay()->trackImagesHalf.AttachColorFrame(
        engine_.GetTrackOverlay()->trackImagesHalf.colorWork.data);
    body_->SetFrames(engine_.GetFrameGeometry().Get(), engine_.GetHalfFrameGeometry().Get());
    AttachColourTrackers();
    if (resetOverlay) engine_.Calibration().Prepare(engine_.GetFrameWidth(), engine_.GetFrameHeight());
    if (engine_.GetAnimal()) {
        const AreaRect whole{0, 0, engine_.GetFrameWidth(), engine_.GetFrameHeight()};
        engine_.GetAnimal()->MoveTrackingAreaLeds(whole);
        engine_.GetAnimal()->MoveTrackingAreaMarkers(whole);
        engine_.GetAnimal()->MoveTrackingAreaBody(whole);
    }
}

void EngineTracking::FillHalfSizeFrame()
{
    HZN_TrackImages& half = engine_.GetTrackOverlay()->trackImagesHalf;
    // Without a half-size image or a working buffer the half frame keeps its earlier content.
    if (half.colorFrame.empty() || engine_.WorkingBuffer()->data() == nullptr) return;
    const int hw = half.Width();
    const int hh = half.Height();
    const std::uint8_t* src = engine_.WorkingBuffer()->data();
    const std::size_t srcStep = static_cast<std::size_t>(engine_.GetFrameWidth()) * 4;
    for (int y = 0; y < hh; ++y) {
        // Takes every second pixel of every second row, without averaging. For a frame 640 wide,
        // half pixel (3, 2) comes from full pixel (6, 4), at byte 4 * 2560 + 24 = 10264. The reads
        // stay inside the frame only while 2 * (hw - 1) and 2 * (hh - 1) are below its width and
        // height.
        const std::uint32_t* s = reinterpret_cast<const std::uint32_t*>(src +
                                                                        static_cast<std::size_t>(2 * y) * srcStep);
        std::uint8_t* d = half.colorFrame.ptr(y);
        for (int x = 0; x < hw; ++x) std::memcpy(d + 4 * x, s + 2 * x, 4);
    }
}

// ---- Per-frame steps ------------------------------------------------------------

bool EngineTracking::ProcessTrackingStep()
{
    // Held for the whole step, so no setter that takes the lock can change the settings or the
    // animal halfway through a frame.
    auto guard = Guard();
    switch (engine_.Source().Values().trackingType) {
    case TrackingType::kBody: return ProcessBodyFrame();
    case TrackingType::kLed: return ProcessColourFrame(true);
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: return ProcessColourFrame(false);
    default: return false;
    }
}

bool EngineTracking::LiveBodyFrame() const
{
    // Camera input is always live. For other input, basic mode looks only at the retrack choice
    // and the remaining modes only at viewSessionsAsRecorded: a file in standard mode with that
    // flag set is replayed, not tracked. Takes no lock itself; its callers here hold it.
    return engine_.Source().Values().sourceKind == kInputCamera ||
           (engine_.Source().Values().processingMode == ProcessingMode::kBasic
                ? engine_.Files().Retrack()
                : !engine_.Source().Values().viewSessionsAsRecorded);
}

bool EngineTracking::TracksFromGreyFrame() const
{
    auto guard = Guard();
    return engine_.Source().Values().trackingType == TrackingType::kBody && engine_.GetAnimal() && LiveBodyFrame() &&
           body_->TracksFromGreyFrame(*engine_.GetAnimal());
}

bool EngineTracking::ProcessBodyFrame()
{
    if (!engine_.GetAnimal()) return false;
    // The access is kept in a local so that the reference taken from it stays covered until the
    // step ends.
    const auto animalAccess = engine_.GetAnimal();
    HZN_OneRat& animal = *animalAccess;
    engine_.GetTrackOverlay()->trackImages.AttachColorFrame(engine_.WorkingBuffer()->data());
    // A frame kept grey is tracked as it is.
    const GreyFrame grey = engine_.CurrentGreyFrame();
    // Null is passed when there is no grey frame, so that the tracker cannot read the one of an
    // earlier frame.
    engine_.GetTrackOverlay()->trackImages.AttachGreyFrame(grey ? grey.values : nullptr, grey.step, grey.colours);
    // A colour frame the reader holds is converted as far as the tracker reads it.
    if (engine_.Files().HoldsColourFrame())
        engine_.GetTrackOverlay()->trackImages.AttachColourAreaSource(
            [this](const cv::Rect& r) { engine_.Files().EnsureColourArea(r.x, r.y, r.width, r.height); });
    // Contours, centre and window go into the overlay only for a frame a
    // view shows; the layer keeps the last shown frame's until then.
    const bool shown = engine_.IsDisplayRefreshFrame() && engine_.Source().Values().videoViewOpen;
    engine_.GetTrackOverlay()->drawingEnabled = shown;
    // The body's tracking window takes the channel's tracking-window colour.
    animal.body.windowColor = engine_.GetTrackOverlay()->Vis().trackingWindowColor;

    // Must precede TrackBody, which would otherwise see the previous frame's half-size picture.
    if (body_->UseHalfResolutionForBody(animal)) FillHalfSizeFrame();
    engine_.Display().ComposeRecordingLabels();
    engine_.Recording().RecorderPendingRequests();

    const bool live = LiveBodyFrame();
    if (shown) engine_.GetTrackOverlay()->ClearContourLayer();
    // The view lives on this stack frame, so the tracker may use the pointer only during the call.
    // A null pointer stands for an animal without an arena.
    const HZN_ArenaView arenaView(animal.arena);
    const ArenaView* arena = animal.arena != nullptr ? &arenaView : nullptr;
    if (live)
        body_->TrackBody(animal, arena);
    else
        body_->ShowRecordedBody(animal, arena);
    // Has to follow the tracking and precede RecorderWriteFrameData, which writes the values
    // filled in here.
    StoreBodyValues(live);
    // The display labels and the countdown go in after the tracker has seen
    // the frame, so that no text is ever taken for the animal.
    if (engine_.IsDisplayRefreshFrame()) engine_.Display().ComposeDisplayLabels();
    engine_.Display().ComposeCountdownLabel();
    engine_.Events().Evaluation().RunEventEvaluation();
    engine_.Recording().RecorderWriteFrameData();
    // Both attachments are valid for this frame only. A colour source left in place would still be
    // asked for areas on a later frame that the reader does not hold, since the code above sets a
    // source but never clears one. The only early return comes before they are attached.
    engine_.GetTrackOverlay()->trackImages.AttachGreyFrame(nullptr, 0, nullptr);
    engine_.GetTrackOverlay()->trackImages.AttachColourAreaSource({});
    return true;
}

void EngineTracking::StoreBodyValues(bool tracked)
{
    const HZN_WholeBody& b = AnimalOrSpare(engine_).body;
    // Starts from the defaults and replaces the stored values as a whole, so a body that was not
    // found leaves no position of the last frame behind.
    BodyFrameValues v;
    v.tracked = tracked;
    if (b.found) {
        double x = b.full.x;
        // Turns y upwards: in a frame 480 high, a body at y = 100 is stored as 380.
        double y = static_cast<double>(engine_.GetFrameHeight()) - b.full.y;
        v.floatX = static_cast<float>(x);
        v.floatY = static_cast<float>(y);
        v.recordX = v.floatX;
        v.recordY = v.floatY;
        // Only the words are scaled; the float values above were taken before and stay in pixels.
        // With a scale of 0.8, x = 500 gives the word 400 while floatX remains 500.
        if (engine_.GetFrameWidth() != engine_.GetFrameHeight()) {
            x *= engine_.GetOverlayXScale();
            y *= engine_.GetOverlayXScale();
        }
        // The cast truncates before the clamp, so 400.9 becomes 400, and a negative position
        // becomes 0 instead of wrapping round to a large word.
        v.wordX = static_cast<std::uint16_t>(std::clamp(static_cast<int>(x), 0, 0xFFFF));
        v.wordY = static_cast<std::uint16_t>(std::clamp(static_cast<int>(y), 0, 0xFFFF));
    }
    if (body_->motionEnabled) {
        v.motionMeasure = body_->motionMeasure;
        v.motionRatio = body_->motionRatio;
    }
    bodyValues_ = v;
    // What the recorder writes for this frame: the body in tracking
    // coordinates (the data record turns y upwards itself) and the 16-bit
    // motion measure.
    auto rvAccess = engine_.Recording().RecordingValues();
    RecordingFrameValues& rv = *rvAccess;
    // Replaces the last frame's points with exactly one, even when the body was not found; its
    // found flag tells the two apart.
    rv.points.assign(1, RecordingFrameValues::Point{b.full.x, b.full.y, b.found});
    rv.motionMeasure = static_cast<float>(v.motionMeasure);
    // Mode 0, first channel, live camera: the coordinate words with their
    // tags to the recording system and the recorder's word row.
    if (!engine_.Outputs().SendsCoordinateWords()) return;
    std::vector<std::uint16_t> words;
    // Does not ask whether the body was found: a lost body sends 0x4000 and 0x4400, so the number
    // of words per frame depends on the send settings alone.
    if (b.sendCoordinates) {
        // The limit of 0x3FF keeps the value in the low ten bits, clear of the tag bits. An x of
        // 300 becomes 0x412C, and 1500 is cut to 0x43FF; the same 300 as y becomes 0x452C.
        words.push_back(static_cast<std::uint16_t>(std::min<int>(v.wordX, 0x3FF) | 0x4000));
        words.push_back(static_cast<std::uint16_t>(std::min<int>(v.wordY, 0x3FF) | 0x4400));
    }
    if (body_->motionEnabled && AnimalOrSpare(engine_).sendMotionMeasure)
        words.push_back(static_cast<std::uint16_t>(std::min<int>(v.motionMeasure, 0x3FF) | 0x5000));
    EventWordSenderInterface* sender = context_.EventWordSender();
    // One stamp serves all words of the frame: a frame time of 1.5 gives 60000. Negative times
    // count as 0, as they cannot be converted to an unsigned value.
    const auto stamp = static_cast<std::uint64_t>(std::max(engine_.GetCurrentFrameTime(), 0.0) * 40000.0);
    // The basic path also records the words it sends; the full path only
    // sends them.
    const bool record = engine_.Source().Values().processingMode == ProcessingMode::kBasic &&
                        engine_.Recording().Recorder() && engine_.Recording().Recorder()->RecordThisFrame();
    for (std::uint16_t w : words) {
        // Sending and recording are independent, so without a sender the words can still reach the
        // recorder.
        if (sender != nullptr) sender->SendWord(w, stamp);
        if (record) engine_.Recording().Recorder()->AddWordValue(w);
    }
    // Also called when no word was due, so the sender is told of the end of such frames too.
    if (sender != nullptr) sender->EndOfFrame();
}

// The LED and marker steps are in EngineColourTracking.cpp, the photometry
// step in ChannelEnginePhotometry.cpp.

bool EngineTracking::IsObjectOversized() const
{
    auto guard = Guard();
    return Oversized();
}

bool EngineTracking::IsObjectSizeAcceptable() const
{
    auto guard = Guard();
    return SizeAcceptable();
}

bool EngineTracking::Oversized() const
{
    auto guard = Guard();
    // Only the tracker of the current type is asked. Without an animal the answer is false, as
    // nothing can be too large.
    switch (engine_.Source().Values().trackingType) {
    case TrackingType::kBody: return engine_.GetAnimal() && body_->BodyOversized(*engine_.GetAnimal());
    case TrackingType::kLed: return engine_.GetAnimal() && leds_->IsAnyLedTooLarge(*engine_.GetAnimal());
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers:
        return engine_.GetAnimal() && markers_->IsAnyMarkerTooLarge(*engine_.GetAnimal());
    default: return false;
    }
}

bool EngineTracking::SizeAcceptable() const
{
    auto guard = Guard();
    // Oversized also answers false when nothing is tracked, so without this test a source with no
    // tracking type would pass as acceptable. A type that is set but has no animal does pass.
    if (engine_.Source().Values().trackingType == TrackingType::kNone) return false;
    return !Oversized();
}

void EngineTracking::ResetTracking()
{
    auto guard = Guard();
    ResetTrackingState();
}

void EngineTracking::ResetTrackingState()
{
    auto guard = Guard();
    // The drawn tracks and the objects' trails are cleared together; clearing only the layers
    // would leave the old points in the objects. The values of the last body frame are not touched
    // and stay readable until the next one.
    engine_.GetTrackOverlay()->ClearWholeTrack();
    engine_.GetTrackOverlay()->ClearPartialTrack();
    engine_.GetTrackOverlay()->ClearContourLayer();
    if (engine_.GetAnimal())
        for (int i = 0; i < HZN_OneRat::kObjectCount; ++i) engine_.GetAnimal()->Object(i).ResetTrail();
    body_->ResetMotion();
}

}  // namespace brennot
