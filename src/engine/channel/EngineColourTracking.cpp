// LED and colour-marker tracking in the channel engine: the two per-frame
// steps, the values they hand to the recorder and the recording system, the
// settings of the two trackers, the tracking area and the resets.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EventWordSenderInterface.h"
#include "engine/channel/MarkerTableBuilder.h"
#include "engine/channel/WholeFrameConversions.h"
#include "engine/tracking/HZN_ArenaView.h"

namespace brennot {

namespace {

// Tags of the coordinate words of the first, second and third sent LED or
// marker (x, y). A fourth sent object has no tag of its own: its words are
// not sent, since untagged they could not be told from other words.
constexpr std::uint16_t kObjectTags[3][2] = {{0x5400, 0x5800}, {0x5C00, 0x6000}, {0x6400, 0x6800}};

bool LedIndex(int i) { return i >= 0 && i < HZN_OneRat::kLedCount; }
bool MarkerIndex(int i) { return i >= 0 && i < HZN_OneRat::kMarkerCount; }

}  // namespace

// Gives both trackers the addresses of the engine's own overlay, connection lists and frames, so
// they work on the live members and not on copies.
void ChannelEngine::AttachColourTrackers()
{
    ledTracker_.channel = channelIndex_;
    markerTracker_.channel = channelIndex_;
    ledTracker_.SetOverlay(&trackOverlay_, &ledConnections_);
    markerTracker_.SetOverlay(&trackOverlay_, &markerConnections_);
    ledTracker_.SetFrames(&frame_, &halfFrame_);
    markerTracker_.SetFrames(&frame_, &halfFrame_);
    // At least one worker, even when the shared thread count is 0.
    markerTracker_.SetWorkerCount(std::max(context_.imageKernelThreadCount.load(), 1));
    markerTracker_.SetExtendedMode(trackingType_ == TrackingType::kExtendedMarkers);
    markerTracker_.buildMissingTables = false;  // built on the table builder
    // The trackers' selection comes from the animal, so without one it is not refreshed here.
    if (rat_) {
        ledTracker_.UpdateSelection(*rat_);
        markerTracker_.UpdateSelection(*rat_);
    }
}

// ---- Per-frame steps ------------------------------------------------------------

void ChannelEngine::ProcessLedFrame() { ProcessColourFrame(true); }
void ChannelEngine::ProcessMarkersFrame() { ProcessColourFrame(false); }

// The frame step shared by LEDs and markers. The order matters: the half-size frame is filled
// before tracking, positions are stored after it, and the recorder writes last, when the values,
// labels and events of this frame are complete.
void ChannelEngine::ProcessColourFrame(bool leds)
{
    if (!rat_) {
        ProcessNoTrackingFrame();
        return;
    }
    HZN_OneRat& animal = *rat_;
    trackOverlay_.trackImages.AttachColorFrame(workingFrame_.data());
    trackOverlay_.drawingEnabled = drawFrame_;
    // The half-size frame is filled only when the tracker in use asks for it.
    if (leds ? ledTracker_.NeedsHalfResolution(animal) : markerTracker_.NeedsHalfResolution(animal))
        FillHalfSizeFrame();
    ComposeRecordingLabels();
    recording_.RecorderPendingRequests();

    // Live means positions are computed from the picture; otherwise they are replayed. A camera is
    // always live. A file in basic mode is live only when retracking, and in the other modes
    // unless sessions are viewed as recorded.
    const bool live = sourceKind_ == kInputCamera ||
                      (processingMode_ == ProcessingMode::kBasic ? files_.Retrack() : !viewSessionsAsRecorded_);
    trackOverlay_.ClearContourLayer();
    HZN_ArenaView arenaView = HZN_ArenaView::Editable(animal.arena);
    // The view object exists even without an arena, so the trackers are given a null pointer in
    // that case.
    ArenaView* arena = animal.arena != nullptr ? &arenaView : nullptr;
    if (leds) {
        if (live)
            ledTracker_.TrackFrame(animal, arena);
        else
            ledTracker_.ReplayFrame(animal, arena);
    } else {
        // The frame never builds a colour table: a missing one is asked for
        // and its marker waits for it.
        if (live && !markerTracker_.extendedMode && !MarkerColorTablesReady()) markerTables_->Request();
        if (live)
            markerTracker_.TrackFrame(animal, arena);
        else
            markerTracker_.ReplayFrame(animal, arena);
    }
    // Reads the positions the tracker has just set, so it has to follow tracking and precede the
    // recorder's write.
    StoreColourObjectValues(leds);
    // Before the display labels go into the working frame; the recording
    // labels go back over the lines.
    if (!leds && RebuildRecordingFrame()) ComposeRecordingLabels();
    if (drawFrame_) ComposeDisplayLabels();
    ComposeCountdownLabel();
    events_.RunEventEvaluation();
    recording_.RecorderWriteFrameData();
}

// Fills the recorder's point list and, where coordinate words are enabled, sends two tagged words
// for each of the first three sending objects. It needs an animal; the caller has checked for one.
void ChannelEngine::StoreColourObjectValues(bool leds)
{
    HZN_OneRat& animal = *rat_;
    RecordingFrameValues& rv = recording_.RecordingValues();
    // Cleared first, since the loop appends and would otherwise keep the previous frame's points.
    rv.points.clear();
    rv.motionMeasure = 0.0f;
    // The basic path also records the words it sends; the full path only
    // sends them.
    const bool basicWords = processingMode_ == ProcessingMode::kBasic && channelIndex_ == 0 &&
                            sourceKind_ == kInputCamera;
    const bool sendWords = outputs_.SendsCoordinateWords();
    EventWordSenderInterface* sender = context_.EventWordSender();
    ChannelRecorder* recorder = recording_.Recorder();
    const bool recordWords = basicWords && recorder != nullptr && recorder->RecordThisFrame();
    // A negative time counts as 0, because converting a negative double to an unsigned integer is
    // undefined. A time of 1.5 gives 60000.
    const auto stamp = static_cast<std::uint64_t>(std::max(currentFrameTime_, 0.0) * 40000.0);
    int sent = 0;
    const int count = leds ? HZN_OneRat::kLedCount : HZN_OneRat::kMarkerCount;
    for (int i = 0; i < count; ++i) {
        // The cast gives both arms the common base type, so the reference binds to the object
        // itself.
        const HZN_TrackObject& o = leds ? static_cast<const HZN_TrackObject&>(animal.leds[static_cast<std::size_t>(i)])
                                        : animal.markers[static_cast<std::size_t>(i)];
        const bool selected = leds ? animal.leds[static_cast<std::size_t>(i)].selected
                                   : animal.markers[static_cast<std::size_t>(i)].selected;
        // Unselected objects leave no placeholder: with markers 2 and 5 selected, the list holds
        // marker 2 at index 0 and marker 5 at index 1.
        if (!selected) continue;
        // The recorder takes tracking coordinates (the data record turns y
        // upwards itself).
        rv.points.push_back(RecordingFrameValues::Point{o.full.x, o.full.y, o.found});
        if (!sendWords || !o.sendCoordinates) continue;
        // The loop goes on rather than ending, because later selected objects must still add their
        // points.
        if (sent >= 3) continue;
        // An object that was not found still sends its words, with zero coordinates, so the
        // following objects keep their tags.
        std::uint16_t wx = 0, wy = 0;
        if (o.found) {
            double x = o.full.x;
            // Turns y upward: in a frame 480 high, y 100 becomes 380.
            double y = static_cast<double>(height_) - o.full.y;
            if (width_ != height_) {
                x *= overlayXScale_;
                y *= overlayXScale_;
            }
            // Ten bits of coordinate under the tag.
            wx = static_cast<std::uint16_t>(std::clamp(static_cast<int>(x), 0, 0x3FF));
            wy = static_cast<std::uint16_t>(std::clamp(static_cast<int>(y), 0, 0x3FF));
        }
        // The low ten bits of every tag are zero, so the OR loses nothing. For the first object, x
        // 300 (0x12C) gives 0x552C and y 380 (0x17C) gives 0x597C.
        const std::uint16_t tx = static_cast<std::uint16_t>(wx | kObjectTags[sent][0]);
        const std::uint16_t ty = static_cast<std::uint16_t>(wy | kObjectTags[sent][1]);
        if (sender != nullptr) {
            sender->SendWord(tx, stamp);
            sender->SendWord(ty, stamp);
        }
        if (recordWords) {
            recorder->AddWordValue(tx);
            recorder->AddWordValue(ty);
        }
        // Counts sending objects even when no sender is attached, so the recorded words carry the
        // same tags either way.
        ++sent;
    }
    // The frame is closed even when no object sent a word.
    if (sendWords && sender != nullptr) sender->EndOfFrame();
}

// Puts the marker connection lines into the packed recording frame. It draws them on a copy of the
// affected area, together with a mask, and repacks only the pixel pairs the mask touches. True
// means the recording frame was processed and its labels have to be drawn again.
bool ChannelEngine::RebuildRecordingFrame()
{
    // The connection lines belong to what is recorded whenever they are shown,
    // in every recorded frame, not only in those the display draws.
    if (!rat_ || !trackOverlay_.Vis().connectionFlag || markerConnections_.GetCount() == 0) return false;
    if (!recording_.InProgress()) return false;
    // The recording frame takes 2 bytes a pixel, so 640 by 480 needs 614400 bytes.
    if (width_ < 2 || height_ < 1 || workingFrame_.data() == nullptr ||
        recorderFrame_.size() < static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 2)
        return false;
    const HZN_OneRat& animal = *rat_;
    struct Line {
        cv::Point a, b;
        cv::Scalar colour;
    };
    std::vector<Line> lines;
    const int thickness = std::max(trackOverlay_.Vis().connectionLineWidth, 1);
    cv::Rect area;
    for (int n = 0; n < markerConnections_.GetCount(); ++n) {
        if (!markerConnections_.IsValidConnection(n, HZN_OneRat::kMarkerCount)) continue;
        const MarkerConnection& c = *markerConnections_.Entry(n);
        const HZN_Marker& m1 = animal.markers[static_cast<std::size_t>(c.firstMarker)];
        const HZN_Marker& m2 = animal.markers[static_cast<std::size_t>(c.secondMarker)];
        // A line needs both ends selected and found in this frame; otherwise an old position could
        // be drawn.
        if (!m1.selected || !m1.found || !m2.selected || !m2.found) continue;
        const Line l{cv::Point(m1.full.pos.x, m1.full.pos.y), cv::Point(m2.full.pos.x, m2.full.pos.y), c.scalar};
        // Leaves room for the line's thickness on every side. Ends at x 100 and 110 with thickness
        // 2 give a margin of 3, so the rectangle covers 97 to 113.
        const int margin = thickness + 1;
        const cv::Rect r(std::min(l.a.x, l.b.x) - margin, std::min(l.a.y, l.b.y) - margin,
                         std::abs(l.a.x - l.b.x) + 1 + 2 * margin, std::abs(l.a.y - l.b.y) + 1 + 2 * margin);
        // The first line sets the area outright, so the initial empty rectangle plays no part in
        // the union.
        area = lines.empty() ? r : (area | r);
        lines.push_back(l);
    }
    // Whole pixel pairs of the frame, so that every changed pair is packed
    // from both its pixels.
    area &= cv::Rect(0, 0, width_ - width_ % 2, height_);
    // The width must grow before x is rounded down, since both steps use the old x. For example, x
    // 97 with width 16 becomes x 96 with width 17, then width 18. The right edge stays inside,
    // because the area was first cut to an even frame width.
    area.width += area.x % 2;
    area.x -= area.x % 2;
    area.width += area.width % 2;
    // Also covers lines that lie wholly outside the frame.
    if (lines.empty() || area.empty()) return false;

    // The lines over a copy of the working frame, as the display shows them,
    // and a mask of the pixels they cover.
    const cv::Mat working(height_, width_, CV_8UC4, workingFrame_.data(), static_cast<std::size_t>(frame_.workingStep));
    // Drawing on a copy leaves the working frame itself without lines.
    working(area).copyTo(connectionPixels_);
    connectionMask_.create(area.size(), CV_8UC1);
    // create() keeps the old buffer when the size is unchanged, so the previous frame's mask must
    // be wiped.
    connectionMask_.setTo(0);
    for (const Line& l : lines) {
        // Shifts the ends from frame coordinates to coordinates within the area.
        const cv::Point a = l.a - area.tl(), b = l.b - area.tl();
        cv::line(connectionPixels_, a, b, l.colour, thickness, cv::LINE_8);
        // The same ends, thickness and line type as the drawing above, so the mask marks exactly
        // the pixels that were drawn.
        cv::line(connectionMask_, a, b, cv::Scalar(255), thickness, cv::LINE_8);
    }
    std::uint8_t* recording = recorderFrame_.data();
    for (int y = 0; y < area.height; ++y) {
        const std::uint8_t* mask = connectionMask_.ptr<std::uint8_t>(y);
        const std::uint8_t* pixels = connectionPixels_.ptr<std::uint8_t>(y);
        // Rows of the recording frame follow each other without padding. As area.x is even, each
        // row starts at the beginning of a packed pair.
        std::uint8_t* out = recording + (static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(width_) +
                                         static_cast<std::size_t>(area.x)) *
                                            2;
        // Two neighbouring pixels share their colour values in the packed format, so one covered
        // pixel means repacking both. At x 6 the source bytes start at 24 and 28, and the result
        // goes to bytes 12 to 15.
        for (int x = 0; x + 1 < area.width; x += 2)
            if (mask[x] != 0 || mask[x + 1] != 0) PackUyvyPair(pixels + 4 * x, pixels + 4 * x + 4, out + 2 * x);
    }
    return true;
}

// ---- Tracker settings -----------------------------------------------------------

bool ChannelEngine::GetLedFilterDetails() const { return ledTracker_.filterDetails != 0; }
// The tracker's field is a number, but for LEDs it serves as a switch: any nonzero value reads
// back as on.
void ChannelEngine::SetLedFilterDetails(bool on) { ledTracker_.filterDetails = on ? 1 : 0; }
bool ChannelEngine::IsLedPureColors() const { return ledTracker_.pureColors; }
void ChannelEngine::SetLedPureColors(bool on) { ledTracker_.pureColors = on; }
bool ChannelEngine::IsLedSingleAnimal() const { return ledTracker_.singleAnimal; }
void ChannelEngine::SetLedSingleAnimal(bool on) { ledTracker_.singleAnimal = on; }
int ChannelEngine::GetSelectedLedCount() const { return ledTracker_.selectedCount; }
int ChannelEngine::GetMarkersDetailFilter() const { return markerTracker_.filterDetails; }
// For markers the same-named field is a pass count, held to 0 to 10: 15 is stored as 10 and -3 as
// 0.
void ChannelEngine::SetMarkerFilterDetails(int passes) { markerTracker_.filterDetails = std::clamp(passes, 0, 10); }
bool ChannelEngine::IsMarkerDefaultColors() const { return markerTracker_.defaultColors; }
void ChannelEngine::SetMarkerDefaultColors(bool on) { markerTracker_.defaultColors = on; }
bool ChannelEngine::IsMarkerSingleAnimal() const { return markerTracker_.singleAnimal; }
void ChannelEngine::SetMarkerSingleAnimal(bool on) { markerTracker_.singleAnimal = on; }
int ChannelEngine::GetSelectedMarkerCount() const { return markerTracker_.selectedCount; }

int ChannelEngine::CheckConnectionIndices()
{
    // Each list is checked against its own object count, as an index valid for a marker may be out
    // of range for an LED.
    return ledConnections_.ClearInvalidIndices(HZN_OneRat::kLedCount) +
           markerConnections_.ClearInvalidIndices(HZN_OneRat::kMarkerCount);
}

// ---- Tracking area ---------------------------------------------------------------

AreaRect ChannelEngine::TrackingAreaRect() const
{
    const AreaRect whole{0, 0, width_, height_};
    const HZN_Arena* arena = arena_.GetArena();
    // Without a usable arena the tracking area is the whole frame.
    if (!arena || arena->ShapeCount() == 0 || !arena->HasValidBounds()) return whole;
    // The arena's bounds include their last pixel, while the rectangle's right and bottom lie one
    // past it: bounds 10 to 19 become 10 to 20, a width of 10.
    AreaRect r{arena->boundsLeft, arena->boundsTop, arena->boundsRight + 1, arena->boundsBottom + 1};
    r.left = std::clamp(r.left, 0, width_);
    r.top = std::clamp(r.top, 0, height_);
    // The lower limit is the left edge already clamped, so the width cannot go negative. This line
    // must therefore stay after the one for the left edge.
    r.right = std::clamp(r.right, r.left, width_);
    r.bottom = std::clamp(r.bottom, r.top, height_);
    // An arena right of a 640-wide frame clamps to 640 on both sides. That zero width falls back
    // to the whole frame.
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return whole;
    return r;
}

// Moves the LED tracking areas to the arena's rectangle and then refreshes the tracker's
// selection. On a file source it also stops the run, and resets the last frame when the file has
// recorded data.
void ChannelEngine::ApplyTrackingAreaToLeds()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_) return;
    rat_->MoveTrackingAreaLeds(TrackingAreaRect());
    ledTracker_.UpdateSelection(*rat_);
    if (sourceKind_ == kInputFile) {
        files_.SetRunning(false);
        if (files_.RecordedData()) files_.SetLastFrame(-1);
    }
}

void ChannelEngine::ApplyTrackingAreaToMarkers()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_) return;
    rat_->MoveTrackingAreaMarkers(TrackingAreaRect());
    markerTracker_.UpdateSelection(*rat_);
    if (sourceKind_ == kInputFile) {
        files_.SetRunning(false);
        if (files_.RecordedData()) files_.SetLastFrame(-1);
    }
}

void ChannelEngine::ApplyTrackingAreaToBody()
{
    // The lock is recursive, so ApplyArenaToTracker can call this while already holding it.
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_) return;
    bodyTracker_.reinitialise = true;
    rat_->MoveTrackingAreaBody(TrackingAreaRect());
    bodyTracker_.ResetMotion();
    if (sourceKind_ == kInputFile) {
        files_.SetRunning(false);
        if (files_.RecordedData()) files_.SetLastFrame(-1);
    }
}

// Moves the areas of all three tracking kinds to one rectangle. Unlike the single-kind versions,
// it neither refreshes a tracker nor touches file playback.
void ChannelEngine::ApplyTrackingArea()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_) return;
    const AreaRect area = TrackingAreaRect();
    rat_->MoveTrackingAreaBody(area);
    rat_->MoveTrackingAreaLeds(area);
    rat_->MoveTrackingAreaMarkers(area);
}

// Applies an edited arena to the tracking type in use, for behavior sources only. The mask is
// rebuilt first, whatever the type, and both marker types share one path.
void ChannelEngine::ApplyArenaToTracker()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (sourceRole_.load() != kRoleBehavior) return;
    arena_.RebuildMask();
    switch (trackingType_) {
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: ApplyTrackingAreaToMarkers(); break;
    case TrackingType::kLed: ApplyTrackingAreaToLeds(); break;
    case TrackingType::kBody: ApplyTrackingAreaToBody(); break;
    default: break;
    }
}

// ---- Resets and queries ----------------------------------------------------------

void ChannelEngine::ResetLedTracking()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_) return;
    rat_->MoveTrackingAreaLeds(TrackingAreaRect());
    ledTracker_.ResetToDefaults(*rat_);
    // Runs after the defaults are restored, so the vectors are computed from the restored state.
    ledTracker_.UpdateColorVectors(*rat_);
    if (sourceKind_ == kInputFile) {
        files_.SetRunning(false);
        // Here an open file is enough, whereas the tracking-area calls ask for recorded data.
        if (files_.IsFileOpen()) files_.SetLastFrame(-1);
    }
}

void ChannelEngine::ResetMarkerTracking()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_) return;
    rat_->MoveTrackingAreaMarkers(TrackingAreaRect());
    markerTracker_.ResetToDefaults(*rat_);
    markerTracker_.UpdateSelection(*rat_);
    if (sourceKind_ == kInputFile) {
        files_.SetRunning(false);
        if (files_.IsFileOpen()) files_.SetLastFrame(-1);
    }
}

void ChannelEngine::UpdateLedColorVectors()
{
    if (rat_) ledTracker_.UpdateColorVectors(*rat_);
}

// The index is only checked for range. The request names no marker, because the build run itself
// looks for selected markers without a current table.
void ChannelEngine::UpdateMarkerColorTable(int i)
{
    if (MarkerIndex(i)) markerTables_->Request();
}

bool ChannelEngine::MarkerColorTablesReady() const
{
    BRENNOT_ASSERT_HELD(lock_);
    // With no animal, or no marker selected, nothing is waited for and the answer is true.
    if (!rat_) return true;
    return std::all_of(rat_->markers.begin(), rat_->markers.end(), [](const HZN_Marker& m) {
        return !m.selected || HZN_TrackingFunctionMarkers::HasCurrentTable(m);
    });
}

// Works in three phases: it collects the missing colours under the lock, builds their tables
// without it so that frames can go on, then takes it again to install them.
void ChannelEngine::BuildMarkerColorTables(const std::stop_token& stop)
{
    // The engine lock is taken only to read the colours and to install the
    // tables, and never waited for: a stop (Shutdown, perhaps by a thread
    // that holds the lock) ends the run at once.
    auto lockUnlessStopping = [&] {
        // Polls every millisecond and looks for a stop between attempts. On true the lock is held,
        // and the caller must adopt it.
        while (!try_lock()) {
            if (stop.stop_requested()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    using Colour = std::array<std::uint8_t, 3>;
    std::vector<Colour> wanted;
    if (!lockUnlessStopping()) return;
    {
        // Adopts the lock taken just above; the enclosing block releases it before the slow
        // building starts.
        std::lock_guard<ChannelEngine> guard(*this, std::adopt_lock);
        if (rat_)
            for (const HZN_Marker& m : rat_->markers) {
                // Each colour is listed once: three markers sharing a colour cost one build.
                const Colour c{m.targetR, m.targetG, m.targetB};
                if (m.selected && !HZN_TrackingFunctionMarkers::HasCurrentTable(m) &&
                    std::find(wanted.begin(), wanted.end(), c) == wanted.end())
                    wanted.push_back(c);
            }
    }
    // Markers of one colour share its table.
    std::vector<std::pair<Colour, MarkerColorTablePtr>> built;
    for (const Colour& c : wanted) {
        // A stop between two tables drops those already built, and nothing is installed.
        if (stop.stop_requested()) return;
        if (MarkerColorTablePtr table = BuildMarkerColorTable(c[0], c[1], c[2])) built.emplace_back(c, table);
    }
    // With nothing built, the lock is not even tried.
    if (built.empty() || !lockUnlessStopping()) return;
    std::lock_guard<ChannelEngine> guard(*this, std::adopt_lock);
    // A marker whose colour changed meanwhile takes none: its setter asked
    // for another run.
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i)
        for (const auto& [colour, table] : built) InstallMarkerColorTable(i, table, colour);
}

// Offers a table to one marker together with the colour it was built for, so that it can be
// matched with the marker's present colour. False without an animal or for an index out of range.
bool ChannelEngine::InstallMarkerColorTable(int i, MarkerColorTablePtr table, std::array<std::uint8_t, 3> color)
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_ || !MarkerIndex(i)) return false;
    return HZN_TrackingFunctionMarkers::InstallColorTable(rat_->markers[static_cast<std::size_t>(i)], std::move(table),
                                                          color);
}

// Counts from the animal at each call, while GetSelectedLedCount returns the number the tracker
// has stored.
int ChannelEngine::CountActiveLeds() { return rat_ ? ledTracker_.CountSelectedLeds(*rat_) : 0; }
int ChannelEngine::CountActiveMarkers() { return rat_ ? markerTracker_.CountSelectedMarkers(*rat_) : 0; }

bool ChannelEngine::IsPointOnMarker(float x, float y) const
{
    return rat_ && markerTracker_.IsPointOnMarker(*rat_, x, y);
}

// Covers every LED, selected or not.
void ChannelEngine::ResetLedTracks()
{
    if (rat_)
        for (HZN_LED& l : rat_->leds) l.ResetTrail();
}

void ChannelEngine::ResetMarkerTracks()
{
    if (rat_)
        for (HZN_Marker& m : rat_->markers) m.ResetTrail();
}

bool ChannelEngine::IsLedUsedByDynamicZone(int n) const
{
    // The range check comes first, so the arena is not consulted for an index that names no LED.
    return LedIndex(n) && HZN_ArenaView(arena_.GetArena()).IsObjectFollowed(FollowedKind::Led, n);
}

bool ChannelEngine::IsMarkerUsedByDynamicZone(int n) const
{
    return MarkerIndex(n) && HZN_ArenaView(arena_.GetArena()).IsObjectFollowed(FollowedKind::Marker, n);
}

}  // namespace brennot
