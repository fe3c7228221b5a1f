// LED and colour-marker tracking in the channel engine's tracking concern:
// the per-frame step, the values it hands to the recorder and the recording
// system, the tracking area and the resets.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/tracking/EngineTracking.h"
#include "engine/channel/tracking/EngineTrackingImages.h"
#include "engine/channel/outputs/EventWordSenderInterface.h"
#include "engine/channel/source/WholeFrameConversions.h"
#include "engine/design/HZN_Arena.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_ArenaView.h"
#include "engine/tracking/HZN_AvCG.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_Marker.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/tracking/HZN_TrackingFunctionLED.h"
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"

namespace brennot {

namespace {

// Tags of the coordinate words of the first, second and third sent LED or
// marker (x, y). A fourth sent object has no tag of its own: its words are
// not sent, since untagged they could not be told from other words.
constexpr std::uint16_t kObjectTags[3][2] = {{0x5400, 0x5800}, {0x5C00, 0x6000}, {0x6400, 0x6800}};

bool LedIndex(int i) { return i >= 0 && i < HZN_OneRat::kLedCount; }
bool MarkerIndex(int i) { return i >= 0 && i < HZN_OneRat::kMarkerCount; }

}  // namespace

// Connects both colour trackers to this channel. The caller must hold the engine lock. The
// selections are updated last, once channel, overlay, frame geometry and marker mode are set, and
// are left alone while there is no animal.
void EngineTracking::AttachColourTrackers()
{
    BRENNOT_ASSERT_HELD(lock_);
    leds_->channel = engine_.GetChannelIndex();
    markers_->channel = engine_.GetChannelIndex();
    leds_->SetOverlay(engine_.GetTrackOverlay().Get(), ledConnections_.get());
    markers_->SetOverlay(engine_.GetTrackOverlay().Get(), markerConnections_.get());
    leds_->SetFrames(engine_.GetFrameGeometry().Get(), engine_.GetHalfFrameGeometry().Get());
    markers_->SetFrames(engine_.GetFrameGeometry().Get(), engine_.GetHalfFrameGeometry().Get());
    // A configured thread count of 0 or less still gives one worker.
    markers_->SetWorkerCount(std::max(context_.imageKernelThreadCount.load(), 1));
    markers_->SetExtendedMode(engine_.Source().Values().trackingType == TrackingType::kExtendedMarkers);
    markers_->buildMissingTables = false;  // built on the table builder
    if (engine_.GetAnimal()) {
        leds_->UpdateSelection(*engine_.GetAnimal());
        markers_->UpdateSelection(*engine_.GetAnimal());
    }
}

// ---- Per-frame steps ------------------------------------------------------------

bool EngineTracking::ProcessColourFrame(bool leds)
{
    BRENNOT_ASSERT_HELD(lock_);
    // False means that nothing was tracked, stored or written for this frame. True means that the
    // step ran to its end, not that an object was found.
    if (!engine_.GetAnimal()) return false;
    // Held in a named variable so that the access lasts as long as the reference taken from it, to
    // the end of the step.
    const auto animalAccess = engine_.GetAnimal();
    HZN_OneRat& animal = *animalAccess;
    engine_.GetTrackOverlay()->trackImages.AttachColorFrame(engine_.WorkingBuffer()->data());
    engine_.GetTrackOverlay()->drawingEnabled = engine_.IsDisplayRefreshFrame();
    // The half-size frame is filled only when the chosen tracker asks for it, and must be ready
    // before that tracker runs below.
    if (leds ? leds_->NeedsHalfResolution(animal) : markers_->NeedsHalfResolution(animal)) FillHalfSizeFrame();
    engine_.Display().ComposeRecordingLabels();
    engine_.Recording().RecorderPendingRequests();

    // Decides between tracking the picture and replaying stored results. A camera is always
    // tracked. A file is tracked in basic mode only when Retrack() says so, and in the other modes
    // unless sessions are viewed as recorded.
    const bool live = engine_.Source().Values().sourceKind == kInputCamera ||
                      (engine_.Source().Values().processingMode == ProcessingMode::kBasic
                           ? engine_.Files().Retrack()
                           : !engine_.Source().Values().viewSessionsAsRecorded);
    engine_.GetTrackOverlay()->ClearContourLayer();
    HZN_ArenaView arenaView = HZN_ArenaView::Editable(animal.arena);
    // The view lives on this stack frame, so the pointer is good for this call only. It is null
    // when the animal has no arena.
    ArenaView* arena = animal.arena != nullptr ? &arenaView : nullptr;
    if (leds) {
        if (live)
            leds_->TrackFrame(animal, arena);
        else
            leds_->ReplayFrame(animal, arena);
    } else {
        // The frame never builds a colour table: a missing one is asked for
        // and its marker waits for it.
        if (live && !markers_->extendedMode && !markerTables_.MarkerColorTablesReady())
            markerTables_.RequestMissingTables();
        if (live)
            markers_->TrackFrame(animal, arena);
        else
            markers_->ReplayFrame(animal, arena);
    }
    // Needs the positions the tracker has just found, and must come before RecorderWriteFrameData
    // at the end of the step, which would otherwise meet the values of the frame before.
    StoreColourObjectValues(leds);
    // Before the display labels go into the working frame; the recording
    // labels go back over the lines.
    if (!leds && RebuildRecordingFrame()) engine_.Display().ComposeRecordingLabels();
    if (engine_.IsDisplayRefreshFrame()) engine_.Display().ComposeDisplayLabels();
    engine_.Display().ComposeCountdownLabel();
    // Runs for every processed frame, also for those the display skips, and ahead of the
    // recorder's write.
    engine_.Events().Evaluation().RunEventEvaluation();
    engine_.Recording().RecorderWriteFrameData();
    return true;
}

// Fills the recording values from the selected objects and sends their coordinate words. Points
// and words follow different rules: each selected object gives a point, but only the first three
// that have sending switched on give words.
void EngineTracking::StoreColourObjectValues(bool leds)
{
    const auto animalAccess = engine_.GetAnimal();
    HZN_OneRat& animal = *animalAccess;
    auto rvAccess = engine_.Recording().RecordingValues();
    RecordingFrameValues& rv = *rvAccess;
    // The loop only appends, so without clearing, the points of earlier frames would pile up.
    rv.points.clear();
    rv.motionMeasure = 0.0f;
    // The basic path also records the words it sends; the full path only
    // sends them.
    const bool basicWords = engine_.Source().Values().processingMode == ProcessingMode::kBasic &&
                            engine_.GetChannelIndex() == 0 && engine_.Source().Values().sourceKind == kInputCamera;
    const bool sendWords = engine_.Outputs().SendsCoordinateWords();
    EventWordSenderInterface* sender = context_.EventWordSender();
    ChannelRecorder* recorder = engine_.Recording().Recorder();
    const bool recordWords = basicWords && recorder != nullptr && recorder->RecordThisFrame();
    // A negative time is raised to 0 first, because converting a negative double to an unsigned
    // integer is undefined. A frame time of 2.5 gives 100000.
    const auto stamp = static_cast<std::uint64_t>(std::max(engine_.GetCurrentFrameTime(), 0.0) * 40000.0);
    // Counts the objects sent, not their indices, and picks the tags. If only objects 0 and 2
    // send, object 2 gets the second pair, 0x5C00 and 0x6000.
    int sent = 0;
    const int count = leds ? HZN_OneRat::kLedCount : HZN_OneRat::kMarkerCount;
    for (int i = 0; i < count; ++i) {
        const HZN_TrackObject& o = leds ? static_cast<const HZN_TrackObject&>(animal.leds[static_cast<std::size_t>(i)])
                                        : animal.markers[static_cast<std::size_t>(i)];
        const bool selected = leds ? animal.leds[static_cast<std::size_t>(i)].selected
                                   : animal.markers[static_cast<std::size_t>(i)].selected;
        // Skipped objects leave no gap: a point's place in the list is its rank among the selected
        // objects, not its index.
        if (!selected) continue;
        // The recorder takes tracking coordinates (the data record turns y
        // upwards itself).
        rv.points.push_back(RecordingFrameValues::Point{o.full.x, o.full.y, o.found});
        // Tested after the point is stored, so an object that sends no words is still recorded.
        if (!sendWords || !o.sendCoordinates) continue;
        // Goes on instead of leaving the loop, so that later selected objects still get their
        // points.
        if (sent >= 3) continue;
        // An object that was not found sends zeros under its tags. It keeps its place that way,
        // and the objects after it keep their tags from frame to frame.
        std::uint16_t wx = 0, wy = 0;
        if (o.found) {
            double x = o.full.x;
            // Turns y upwards: in a frame 480 high, 100 becomes 380.
            double y = static_cast<double>(engine_.GetFrameHeight()) - o.full.y;
            // Both axes take the same x scale, so the proportions of a frame that is not square
            // are kept.
            if (engine_.GetFrameWidth() != engine_.GetFrameHeight()) {
                x *= engine_.GetOverlayXScale();
                y *= engine_.GetOverlayXScale();
            }
            // Ten bits of coordinate under the tag.
            wx = static_cast<std::uint16_t>(std::clamp(static_cast<int>(x), 0, 0x3FF));
            wy = static_cast<std::uint16_t>(std::clamp(static_cast<int>(y), 0, 0x3FF));
        }
        // The low ten bits of every tag are clear, so the OR loses nothing once the coordinate is
        // clamped to 1023. For the first object x = 300 (0x12C) gives 0x552C.
        const std::uint16_t tx = static_cast<std::uint16_t>(wx | kObjectTags[sent][0]);
        const std::uint16_t ty = static_cast<std::uint16_t>(wy | kObjectTags[sent][1]);
        if (sender != nullptr) {
            sender->SendWord(tx, stamp);
            sender->SendWord(ty, stamp);
        }
        // Does not depend on a sender being present: the same tagged words go to the recorder when
        // there is nobody to send them to.
        if (recordWords) {
            recorder->AddWordValue(tx);
            recorder->AddWordValue(ty);
        }
        ++sent;
    }
    // Also called when no object gave a word, so the sender sees the end of each frame in which
    // sending is on.
    if (sendWords && sender != nullptr) sender->EndOfFrame();
}

// Puts the marker connection lines into the packed recording frame. They are drawn on a copy of
// the working frame, and only pixel pairs touched by a line are packed again. False means the
// recording frame was left as it was, so the caller need not put the labels back.
bool EngineTracking::RebuildRecordingFrame()
{
    // The connection lines belong to what is recorded whenever they are shown,
    // in every recorded frame, not only in those the display draws.
    if (!engine_.GetAnimal() || !engine_.GetTrackOverlay()->Vis().connectionFlag || markerConnections_->GetCount() == 0)
        return false;
    if (!engine_.Recording().InProgress()) return false;
    // The recording frame takes two bytes per pixel: 640 x 480 needs 614400 bytes. A smaller
    // buffer is left alone.
    if (engine_.GetFrameWidth() < 2 || engine_.GetFrameHeight() < 1 || engine_.WorkingBuffer()->data() == nullptr ||
        engine_.RecorderBuffer()->size() <
            static_cast<std::size_t>(engine_.GetFrameWidth()) * static_cast<std::size_t>(engine_.GetFrameHeight()) * 2)
        return false;
    const auto animalAccess = engine_.GetAnimal();
    const HZN_OneRat& animal = *animalAccess;
    struct Line {
        cv::Point a, b;
        cv::Scalar colour;
    };
    std::vector<Line> lines;
    const int thickness = std::max(engine_.GetTrackOverlay()->Vis().connectionLineWidth, 1);
    cv::Rect area;
    for (int n = 0; n < markerConnections_->GetCount(); ++n) {
        // Must come before the marker lookups below, which use the entry's two indices unchecked.
        if (!markerConnections_->IsValidConnection(n, HZN_OneRat::kMarkerCount)) continue;
        const MarkerConnection& c = *markerConnections_->Entry(n);
        const HZN_Marker& m1 = animal.markers[static_cast<std::size_t>(c.firstMarker)];
        const HZN_Marker& m2 = animal.markers[static_cast<std::size_t>(c.secondMarker)];
        if (!m1.selected || !m1.found || !m2.selected || !m2.found) continue;
        const Line l{cv::Point(m1.full.pos.x, m1.full.pos.y), cv::Point(m2.full.pos.x, m2.full.pos.y), c.scalar};
        // The box covers the line's full thickness and one pixel more, both end points included.
        // With x from 10 to 20 and thickness 3 the margin is 4, so the box starts at 6 and is 11 +
        // 8 = 19 wide.
        const int margin = thickness + 1;
        const cv::Rect r(std::min(l.a.x, l.b.x) - margin, std::min(l.a.y, l.b.y) - margin,
                         std::abs(l.a.x - l.b.x) + 1 + 2 * margin, std::abs(l.a.y - l.b.y) + 1 + 2 * margin);
        // The first box replaces the default rectangle, so that the origin does not count as part
        // of the union.
        area = lines.empty() ? r : (area | r);
        lines.push_back(l);
    }
    // Whole pixel pairs of the frame, so that every changed pair is packed
    // from both its pixels.
    area &= cv::Rect(0, 0, engine_.GetFrameWidth() - engine_.GetFrameWidth() % 2, engine_.GetFrameHeight());
    // Widens the area to whole pairs. The width must grow before x moves, as both steps read
    // whether x is odd. Columns 7 to 12 (x 7, width 6) become x 6, width 7, then width 8: columns
    // 6 to 13. The right edge stays inside because the area was clipped to an even width above.
    area.width += area.x % 2;
    area.x -= area.x % 2;
    area.width += area.width % 2;
    // Tested after the clipping, since lines may exist and still lie wholly outside the frame.
    if (lines.empty() || area.empty()) return false;

    // The lines over a copy of the working frame, as the display shows them,
    // and a mask of the pixels they cover.
    const cv::Mat working(engine_.GetFrameHeight(), engine_.GetFrameWidth(), CV_8UC4, engine_.WorkingBuffer()->data(),
                          static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep));
    // The matrix above only wraps the working buffer; this copies the area out, so the lines never
    // reach the working frame.
    working(area).copyTo(connectionImages_->pixels);
    connectionImages_->mask.create(area.size(), CV_8UC1);
    connectionImages_->mask.setTo(0);
    for (const Line& l : lines) {
        // The images hold only the area, so the end points are moved to its top left corner.
        const cv::Point a = l.a - area.tl(), b = l.b - area.tl();
        cv::line(connectionImages_->pixels, a, b, l.colour, thickness, cv::LINE_8);
        // Same points, thickness and line type as above, so the mask marks exactly the pixels
        // drawn.
        cv::line(connectionImages_->mask, a, b, cv::Scalar(255), thickness, cv::LINE_8);
    }
    engine_.Recording().PrepareRecorderArea(area.x, area.y, area.width, area.height);
    std::uint8_t* recording = engine_.RecorderBuffer()->data();
    for (int y = 0; y < area.height; ++y) {
        const std::uint8_t* mask = connectionImages_->mask.ptr<std::uint8_t>(y);
        const std::uint8_t* pixels = connectionImages_->pixels.ptr<std::uint8_t>(y);
        // Since area.x is even, each row starts on a pair boundary. In a frame 640 wide, row 10, x
        // 6 lies at (10 * 640 + 6) * 2 = 12812.
        std::uint8_t* out = recording +
                            (static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(engine_.GetFrameWidth()) +
                             static_cast<std::size_t>(area.x)) *
                                2;
        // The two pixels share their chroma, so one covered pixel is enough to pack both again.
        // All other pairs keep their bytes.
        for (int x = 0; x + 1 < area.width; x += 2)
            if (mask[x] != 0 || mask[x + 1] != 0) PackUyvyPair(pixels + 4 * x, pixels + 4 * x + 4, out + 2 * x);
    }
    return true;
}

// ---- Tracker settings -----------------------------------------------------------

bool EngineTracking::IsLedTracking() const
{
    auto guard = Guard();
    return engine_.Source().Values().trackingType == TrackingType::kLed;
}

bool EngineTracking::IsMarkerTracking() const
{
    auto guard = Guard();
    return brennot::IsMarkerTracking(engine_.Source().Values().trackingType);
}

int EngineTracking::CheckConnectionIndices()
{
    auto guard = Guard();
    // The result is the sum over both connection lists.
    return ledConnections_->ClearInvalidIndices(HZN_OneRat::kLedCount) +
           markerConnections_->ClearInvalidIndices(HZN_OneRat::kMarkerCount);
}

// ---- Tracking area ---------------------------------------------------------------

AreaRect EngineTracking::TrackingAreaRect() const
{
    auto guard = Guard();
    const AreaRect whole{0, 0, engine_.GetFrameWidth(), engine_.GetFrameHeight()};
    const auto arena = engine_.Arena().Access();
    if (!arena || arena->ShapeCount() == 0 || !arena->HasValidBounds()) return whole;
    // The arena's bounds include their last pixel, while right and bottom here lie one past it:
    // bounds 10 to 19 give 10 to 20, ten pixels wide.
    AreaRect r{arena->boundsLeft, arena->boundsTop, arena->boundsRight + 1, arena->boundsBottom + 1};
    r.left = std::clamp(r.left, 0, engine_.GetFrameWidth());
    r.top = std::clamp(r.top, 0, engine_.GetFrameHeight());
    // Left and top are clamped first and serve as lower limits here, so the size never turns
    // negative. An arena starting at 700 in a frame 640 wide shrinks to width 0, and the test
    // below then returns the whole frame.
    r.right = std::clamp(r.right, r.left, engine_.GetFrameWidth());
    r.bottom = std::clamp(r.bottom, r.top, engine_.GetFrameHeight());
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return whole;
    return r;
}

void EngineTracking::ApplyTrackingAreaToLeds()
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    // The windows move first, then the tracker's selection is brought up to date with the animal.
    // For a file, processing is stopped as well, and the last frame is set back when it has
    // recorded data.
    engine_.GetAnimal()->MoveTrackingAreaLeds(TrackingAreaRect());
    leds_->UpdateSelection(*engine_.GetAnimal());
    if (engine_.Source().Values().sourceKind == kInputFile) {
        engine_.Files().SetRunning(false);
        if (engine_.Files().RecordedData()) engine_.Files().SetLastFrame(-1);
    }
}

void EngineTracking::ApplyTrackingAreaToMarkers()
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    engine_.GetAnimal()->MoveTrackingAreaMarkers(TrackingAreaRect());
    markers_->UpdateSelection(*engine_.GetAnimal());
    if (engine_.Source().Values().sourceKind == kInputFile) {
        engine_.Files().SetRunning(false);
        if (engine_.Files().RecordedData()) engine_.Files().SetLastFrame(-1);
    }
}

void EngineTracking::ApplyTrackingAreaToBody()
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    // Set before the window moves; the motion images are reset after it. Unlike the LED and marker
    // versions, there is no selection to update.
    body_->reinitialise = true;
    engine_.GetAnimal()->MoveTrackingAreaBody(TrackingAreaRect());
    body_->ResetMotion();
    if (engine_.Source().Values().sourceKind == kInputFile) {
        engine_.Files().SetRunning(false);
        if (engine_.Files().RecordedData()) engine_.Files().SetLastFrame(-1);
    }
}

void EngineTracking::ApplyTrackingArea()
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    // Worked out once, so all three kinds of object get the same window. Only the windows move
    // here: selections, motion images and file processing stay as they are.
    const AreaRect area = TrackingAreaRect();
    engine_.GetAnimal()->MoveTrackingAreaBody(area);
    engine_.GetAnimal()->MoveTrackingAreaLeds(area);
    engine_.GetAnimal()->MoveTrackingAreaMarkers(area);
}

void EngineTracking::ApplyArenaToTracker()
{
    auto guard = Guard();
    // Channels in another role keep both their mask and their tracking windows.
    if (engine_.Source().GetSourceRole() != kRoleBehavior) return;
    // Rebuilt for every tracking type, also for those that match no case below. The functions
    // called there take the guard again, which the recursive lock allows.
    engine_.Arena().RebuildMask();
    switch (engine_.Source().Values().trackingType) {
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: ApplyTrackingAreaToMarkers(); break;
    case TrackingType::kLed: ApplyTrackingAreaToLeds(); break;
    case TrackingType::kBody: ApplyTrackingAreaToBody(); break;
    default: break;
    }
}

// ---- Resets and queries ----------------------------------------------------------

void EngineTracking::ResetLedTracking()
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    engine_.GetAnimal()->MoveTrackingAreaLeds(TrackingAreaRect());
    leds_->ResetToDefaults(*engine_.GetAnimal());
    // Follows the reset, so that the vectors are updated from the default settings and not from
    // those just replaced.
    leds_->UpdateColorVectors(*engine_.GetAnimal());
    if (engine_.Source().Values().sourceKind == kInputFile) {
        engine_.Files().SetRunning(false);
        if (engine_.Files().IsFileOpen()) engine_.Files().SetLastFrame(-1);
    }
}

void EngineTracking::ResetMarkerTracking()
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    engine_.GetAnimal()->MoveTrackingAreaMarkers(TrackingAreaRect());
    markers_->ResetToDefaults(*engine_.GetAnimal());
    markers_->UpdateSelection(*engine_.GetAnimal());
    if (engine_.Source().Values().sourceKind == kInputFile) {
        engine_.Files().SetRunning(false);
        if (engine_.Files().IsFileOpen()) engine_.Files().SetLastFrame(-1);
    }
}

void EngineTracking::UpdateLedColorVectors()
{
    auto guard = Guard();
    if (engine_.GetAnimal()) leds_->UpdateColorVectors(*engine_.GetAnimal());
}

int EngineTracking::CountActiveLeds()
{
    auto guard = Guard();
    // Without an animal the count is 0, the same answer as for no selected LED.
    return engine_.GetAnimal() ? leds_->CountSelectedLeds(*engine_.GetAnimal()) : 0;
}
int EngineTracking::CountActiveMarkers()
{
    auto guard = Guard();
    return engine_.GetAnimal() ? markers_->CountSelectedMarkers(*engine_.GetAnimal()) : 0;
}

bool EngineTracking::IsPointOnMarker(float x, float y) const
{
    auto guard = Guard();
    return engine_.GetAnimal() && markers_->IsPointOnMarker(*engine_.GetAnimal(), x, y);
}

void EngineTracking::ResetLedTracks()
{
    auto guard = Guard();
    if (engine_.GetAnimal())
        for (HZN_LED& l : engine_.GetAnimal()->leds) l.ResetTrail();
}

void EngineTracking::ResetMarkerTracks()
{
    auto guard = Guard();
    if (engine_.GetAnimal())
        for (HZN_Marker& m : engine_.GetAnimal()->markers) m.ResetTrail();
}

void EngineTracking::ResetBodyTracking()
{
    auto guard = Guard();
    // The tracking window, the re-initialise flag, the motion images and
    // the file's reprocess request.
    ApplyTrackingAreaToBody();
    // In these two modes a reset turns the motion measure on even if it was switched off; in the
    // others the setting stays.
    if (engine_.Source().Values().processingMode == ProcessingMode::kCamera ||
        engine_.Source().Values().processingMode == ProcessingMode::kStandard)
        body_->motionEnabled = true;
}

void EngineTracking::ResetBodyTrack()
{
    auto guard = Guard();
    if (engine_.GetAnimal()) engine_.GetAnimal()->body.ResetTrail();
}

void EngineTracking::ResetAveragedTrack()
{
    auto guard = Guard();
    if (engine_.GetAnimal()) engine_.GetAnimal()->averagedCentre.ResetTrail();
}

void EngineTracking::ResetAveragedCentGrav()
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    // Its run-time state only: which LEDs and markers it averages, whether
    // it is shown and its colours are settings and stay.
    HZN_AvCG& a = engine_.GetAnimal()->averagedCentre;
    a.ResetTrail();
    a.ResetSpeed();
    // Both flags are cleared, so the next frame does not find a position carried over from before
    // the reset.
    a.found = false;
    a.foundPrevious = false;
    a.framesLost = 0;
}

bool EngineTracking::IsLedUsedByDynamicZone(int n) const
{
    auto guard = Guard();
    // An index out of range ends the test before the arena is touched. The arena access is a
    // temporary that lasts for the whole expression, so the view's pointer stays good during the
    // query.
    return LedIndex(n) && HZN_ArenaView(engine_.Arena().Access().Get()).IsObjectFollowed(FollowedKind::kLed, n);
}

bool EngineTracking::IsMarkerUsedByDynamicZone(int n) const
{
    auto guard = Guard();
    return MarkerIndex(n) && HZN_ArenaView(engine_.Arena().Access().Get()).IsObjectFollowed(FollowedKind::kMarker, n);
}

}  // namespace brennot
