/*
 * Follows coloured markers by classifying the pixels in each marker's own window and taking the
 * largest fitting blob. PrepareWindow fills the work2 plane, either through a colour lookup table
 * and a threshold or, in extended mode, through hue, saturation and value limits, and Detect
 * searches that plane. UpdateMarker then compares the new position with the motion so far and may
 * turn the marker back into a lost one before its window, zones and trail move on. The markers
 * share the image planes, so each one is prepared and searched before the next. ReplayFrame runs
 * the motion part on known positions.
 */
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ColourBlobSearch.h"
#include "engine/tracking/ParallelImageOps.h"

namespace brennot {

using namespace colour_search;

namespace {

// Both coordinates must be at or below the marker value for unknown; one known coordinate is
// enough to make the pair count as known.
bool Unknown(float x, float y) { return x <= kUnknownValue && y <= kUnknownValue; }

}  // namespace

// The count stays 0 until the next TrackFrame or ReplayFrame counts the markers of its animal.
void HZN_TrackingFunctionMarkers::SetOverlay(TrackOverlay* overlay, const CMrkConnect* connections)
{
    overlay_ = overlay;
    connections_ = connections;
    selectedCount = 0;
    if (overlay_ != nullptr) overlay_->ClearContourSets();
}

void HZN_TrackingFunctionMarkers::SetFrames(const HZN_Frame* frame, const HZN_Frame* halfFrame)
{
    frame_ = frame;
    halfFrame_ = halfFrame;
}

int HZN_TrackingFunctionMarkers::CountSelectedMarkers(const HZN_OneRat& animal)
{
    selectedCount = static_cast<int>(
        std::count_if(animal.markers.begin(), animal.markers.end(), [](const HZN_Marker& m) { return m.selected; }));
    return selectedCount;
}

// Leaves the markers and their colour tables alone, as the animal is const. The selected count
// ends at 0 and is taken anew by the next TrackFrame or ReplayFrame.
void HZN_TrackingFunctionMarkers::ResetToDefaults(const HZN_OneRat& animal)
{
    if (overlay_ != nullptr) overlay_->ClearContourSets();
    CountSelectedMarkers(animal);
    filterDetails = 0;
    defaultColors = false;
    singleAnimal = true;
    selectedCount = 0;
}

// A table holds the classes for one target colour. Comparing tableColor with the target detects a
// colour change without anyone having to discard the old table.
bool HZN_TrackingFunctionMarkers::HasCurrentTable(const HZN_Marker& m)
{
    return m.colorTable && m.colorTable->size() == kMarkerColorTableSize &&
           m.tableColor == std::array<std::uint8_t, 3>{m.targetR, m.targetG, m.targetB};
}

// Takes over a finished table only if it has the full size and was built for the colour the marker
// has now. A table begun for red is refused if the target has become blue in the meantime, and the
// marker keeps what it had.
bool HZN_TrackingFunctionMarkers::InstallColorTable(HZN_Marker& m, MarkerColorTablePtr table,
                                                    std::array<std::uint8_t, 3> color)
{
    if (!table || table->size() != kMarkerColorTableSize) return false;
    if (color != std::array<std::uint8_t, 3>{m.targetR, m.targetG, m.targetB}) return false;
    m.colorTable = std::move(table);
    m.tableColor = color;
    return true;
}

// Builds for selected markers only; an unselected one gets its table later, through another call
// or through PrepareWindow.
void HZN_TrackingFunctionMarkers::UpdateColorTable(HZN_OneRat& animal, int marker)
{
    if (marker < 0 || marker >= HZN_OneRat::kMarkerCount) return;
    HZN_Marker& m = animal.markers[static_cast<std::size_t>(marker)];
    if (!m.selected) return;
    const std::array<std::uint8_t, 3> c{m.targetR, m.targetG, m.targetB};
    InstallColorTable(m, BuildMarkerColorTable(c[0], c[1], c[2]), c);
}

// Two colours overlap only if hue, saturation and value all lie closer than the sum of their
// tolerances. Ranges that just touch do not overlap, since the comparisons are strict.
bool HZN_TrackingFunctionMarkers::ColorsOverlap(const HZN_OneRat& animal, int i, int j)
{
    if (i < 0 || j < 0 || i >= HZN_OneRat::kMarkerCount || j >= HZN_OneRat::kMarkerCount) return false;
    const HZN_Marker& a = animal.markers[static_cast<std::size_t>(i)];
    const HZN_Marker& b = animal.markers[static_cast<std::size_t>(j)];
    int dh = std::abs(static_cast<int>(a.hue) - static_cast<int>(b.hue)) % 360;
    // Hue is a circle, so the shorter way round counts: 350 and 10 differ by 340 at first, which
    // becomes 20. With tolerances of 10 each, 20 < 20 fails and the hues do not overlap.
    if (dh > 180) dh = 360 - dh;
    const int ds = std::abs(static_cast<int>(a.saturation) - static_cast<int>(b.saturation));
    const int dv = std::abs(static_cast<int>(a.value) - static_cast<int>(b.value));
    return dh < a.hueTolerance + b.hueTolerance && ds < a.saturationTolerance + b.saturationTolerance &&
           dv < a.valueTolerance + b.valueTolerance;
}

bool HZN_TrackingFunctionMarkers::NeedsHalfResolution(const HZN_OneRat& animal) const
{
    return AnyWantsHalfResolution(animal.markers, overlay_);
}

bool HZN_TrackingFunctionMarkers::IsAnyMarkerTooLarge(const HZN_OneRat& animal) const
{
    return AnyLargerThanQuarterFrame(animal.markers, frame_, overlay_);
}

// Tests a square around each found marker, not its contour. An extent of 20 reaches 10 pixels to
// each side; an extent of 4 would give 2, so the minimum of 3 applies and small markers can still
// be hit.
bool HZN_TrackingFunctionMarkers::IsPointOnMarker(const HZN_OneRat& animal, float x, float y) const
{
    for (const HZN_Marker& m : animal.markers) {
        if (!m.selected || !m.found) continue;
        const float reach = std::max(3.0f, 0.5f * static_cast<float>(m.full.extent));
        if (std::fabs(x - m.full.x) <= reach && std::fabs(y - m.full.y) <= reach) return true;
    }
    return false;
}

void HZN_TrackingFunctionMarkers::ChooseResolution(HZN_Marker& m) const
{
    colour_search::ChooseResolution(m, *overlay_);
}

// Writes the table's class for each pixel of the window into the grey plane. The marker needs a
// current table, which PrepareWindow makes sure of. Each strip writes only its own rows, so the
// parallel workers do not get in each other's way.
void HZN_TrackingFunctionMarkers::ClassifyByTable(const HZN_Marker& m, HZN_TrackImages& images, const cv::Rect& r)
{
    const std::uint8_t* table = m.colorTable->data();
    const int ch = images.Channels();
    const int dark = darkLimit;
    // Entry 0 is the class of pure black. Pixels whose three channels sum to less than darkLimit
    // get this class, whatever their hue.
    const std::uint8_t black = table[0];
    ParallelImageOps::RunStripsSized(
        r.height, static_cast<long long>(r.width) * r.height * ch, [&](int first, int rows) {
            for (int y = r.y + first; y < r.y + first + rows; ++y) {
                const std::uint8_t* p = images.colorFrame.ptr(y) + static_cast<std::size_t>(ch) * r.x;
                std::uint8_t* out = images.grey.ptr(y) + r.x;
                for (int x = 0; x < r.width; ++x, p += ch) {
                    const int b = p[0], g = p[1], red = p[2];
                    // Blue is the lowest byte of the index: blue 1, green 2, red 3 gives 1 + 512 +
                    // 196608 = 197121. The largest index is 16777215, so the table needs 256 * 256
                    // * 256 entries.
                    out[x] = b + g + red < dark ? black : table[static_cast<std::size_t>(b) + 256u * g + 65536u * red];
                }
            }
            return 0;
        });
}

// Writes 255 into work2 where hue, saturation and value all lie within the marker's limits, both
// ends included, and 0 elsewhere. The limits are compared with the bytes of the converted image,
// so they must be on that scale.
void HZN_TrackingFunctionMarkers::ClassifyByHsv(const HZN_Marker& m, HZN_TrackImages& images, const cv::Rect& r)
{
    // The difference plane serves as scratch space for the converted image, so its earlier content
    // in this window is lost.
    cv::Mat& hsv = images.difference;
    const int ch = images.Channels();
    // The pointer steps below assume four bytes per pixel in both images. Otherwise nothing is
    // classified and work2 stays as ClearWindowPlanes left it.
    if (hsv.empty() || hsv.channels() != 4 || ch != 4) return;
    ParallelImageOps::ColorToHsv(images.colorFrame.ptr(r.y) + 4 * r.x, images.ColourStep(), hsv.ptr(r.y) + 4 * r.x,
                                 static_cast<int>(hsv.step), r.width, r.height);
    const int hl = m.hueLow, hh = m.hueHigh;
    const int sl = m.saturationLow, sh = m.saturationHigh, vl = m.valueLow, vh = m.valueHigh;
    // A low limit above the high one means a range across the end of the hue scale: with 240 to
    // 10, hues 250 and 5 are accepted and 100 is not.
    const bool wraps = hh < hl;
    ParallelImageOps::RunStripsSized(r.height, static_cast<long long>(r.width) * r.height * 4,
                                     [&](int first, int rows) {
                                         for (int y = r.y + first; y < r.y + first + rows; ++y) {
                                             const std::uint8_t* p = hsv.ptr(y) + 4 * r.x;
                                             std::uint8_t* out = images.work2.ptr(y) + r.x;
                                             for (int x = 0; x < r.width; ++x, p += 4) {
                                                 const int h = p[0], s = p[1], v = p[2];
                                                 const bool hueOk = wraps ? (h >= hl || h <= hh) : (h >= hl && h <= hh);
                                                 out[x] = hueOk && s >= sl && s <= sh && v >= vl && v <= vh ? 255 : 0;
                                             }
                                         }
                                         return 0;
                                     });
}

// Fills work2 with the pixels that may belong to the marker and returns the window. If the window
// or frame is empty, or no table is available, it returns an empty rectangle; TrackFrame still
// calls Detect, which first marks the marker as not found.
cv::Rect HZN_TrackingFunctionMarkers::PrepareWindow(HZN_Marker& m, HZN_TrackImages& images)
{
    const cv::Rect r = WindowRect(m.Working(), images);
    if (r.empty() || images.colorFrame.empty()) return {};
    const int gstep = images.GreyStep();
    const int off = r.x + r.y * gstep;
    ClearWindowPlanes(images, r);
    std::uint8_t* level = images.work2.data + off;
    if (extendedMode) {
        ClassifyByHsv(m, images, r);
    } else {
        if (!HasCurrentTable(m)) {
            // Selected after a reset, or its colour changed without a rebuild:
            // built here only where the caller allows it (not under an
            // engine's lock, whose engine builds its tables elsewhere).
            if (!buildMissingTables) return {};
            const std::array<std::uint8_t, 3> c{m.targetR, m.targetG, m.targetB};
            InstallColorTable(m, BuildMarkerColorTable(c[0], c[1], c[2]), c);
            // Installing can be refused, and ClassifyByTable reads the table without a check of
            // its own.
            if (!HasCurrentTable(m)) return {};
        }
        ClassifyByTable(m, images, r);
        // The table path classifies into grey and needs this step to get to work2, where classes
        // below the marker's threshold become 0. The extended mode has written work2 directly.
        ParallelImageOps::Threshold(images.grey.data + off, gstep, level, gstep, r.width, r.height,
                                    static_cast<std::uint8_t>(std::clamp(m.threshold, 0, 255)), 0,
                                    ThresholdCompare::kLess);
    }
    if (filterDetails > 0) OpenInWindow(images.work2, r, filterDetails);
    KeepLevel(images, r, overlay_->Vis().maskActive);
    return r;
}

// Picks the largest blob within the size limits and stores its measurements in the marker. The
// marker's index is also the number of its contour set, so markers do not overwrite each other's
// contours. If the chosen blob cannot be measured, no smaller one is tried and the marker counts
// as lost.
void HZN_TrackingFunctionMarkers::Detect(HZN_OneRat& animal, int marker, const cv::Rect& r)
{
    HZN_Marker& m = animal.markers[static_cast<std::size_t>(marker)];
    m.found = false;
    const bool half = m.halfResolution;
    HZN_TrackImages& images = *Images(half);
    const TrackingBlock& w = m.Working();
    ContourSet& cs = SearchContours(contourSearch_, contours_, *overlay_, images, r, half, marker);
    m.contourList = marker;
    // Keeps an index from an earlier frame from pointing into the new contour set when one of the
    // returns below is taken.
    m.contourIndex = -1;

    int chosen = -1;
    int largest = 0;
    for (std::size_t i = 0; i < contours_.size(); ++i) {
        // Areas count as whole pixels, for the limits and for the ranking.
        const int whole = static_cast<int>(cv::contourArea(contours_[i]));
        if (!(whole > w.minSize && whole < w.maxSize)) continue;
        // The strict comparison keeps the first of several blobs with equal area.
        if (chosen < 0 || whole > largest) {
            chosen = static_cast<int>(i);
            largest = whole;
        }
    }
    if (chosen < 0) return;
    const std::vector<cv::Point>& c = cs.contours[static_cast<std::size_t>(chosen)];
    BlobMeasures blob;
    // In extended mode the grey plane holds no classes, because ClassifyByHsv writes to work2
    // only; the flag passes this on to the measurement.
    if (!MeasureBlob(*overlay_, images, frame_, r, marker, chosen, m.threshold, half, !extendedMode, blob)) return;
    const int size = std::max(blob.box.width, blob.box.height);
    // Cleared before the fit, so an ellipse from an earlier frame is not used for this blob when
    // the fit is left out.
    m.ellipseValid = m.ellipseComputed = false;
    const HZN_VisualizStruct& v = overlay_->Vis();
    if (Drawing() && (v.showContour || v.fillContour) && blob.compared >= blob.limit) {
        FitBlobEllipse(*overlay_, images, cs, chosen, r, m, c);
    }
    TakeCentre(m, blob.centre[0], blob.centre[1], blob.compared);
    m.found = true;
    m.contourIndex = chosen;
    SetBlobSize(m, size, blob.area, half, r.x, r.y);
    if (half) {
        if (!m.ellipseValid) overlay_->ScaleContourToFull(m, r.x, r.y);
        // Rewrites the points in place as frame coordinates: with a window origin of (10, 20),
        // point (30, 5) becomes (80, 50). This comes last because c refers to the same set, and
        // the measuring and the ellipse fit above work in window coordinates.
        if (Drawing() && v.fillAllContours)
            for (auto& contour : cs.contours)
                for (cv::Point& p : contour) p = {(p.x + r.x) * 2, (p.y + r.y) * 2};
    }
}

// Predicts the position from the last accepted one and its velocity, and refuses the blob if it
// misses the prediction by more than three times the distance it moved. From (100, 100) at 300
// px/s to the right and 0.04 s, the prediction is (112, 100). A blob at (98, 100) moved 2 and
// misses by 14, more than 6, so it fails; one at (106, 100) moved 6 and misses by 6, so it passes.
bool HZN_TrackingFunctionMarkers::PassesJumpCheck(HZN_Marker& m) const
{
    TrackingBlock& f = m.full;
    // pair: the last accepted position; pair2: the marker's velocity (px/s).
    if (!(std::fabs(f.x - f.prevX) > 1e-5f || std::fabs(f.y - f.prevY) > 1e-5f)) return true;
    // Without an accepted position or a velocity there is no prediction, and the blob passes.
    if (Unknown(f.pairX, f.pairY) || Unknown(f.pair2X, f.pair2Y)) return true;
    // After a loss the elapsed time covers the lost frames: three frames of 0.04 s make 0.12 s.
    // UpdateMarker computes its velocity over the same span, so the two expressions must stay
    // alike.
    const double dt = m.foundPrevious ? m.framePeriod
                                      : (m.framesLost > 0 ? m.framesLost * m.framePeriod : m.framePeriod);
    const double d = std::hypot(f.x - f.pairX, f.y - f.pairY);
    const double px = f.pairX + f.pair2X * dt, py = f.pairY + f.pair2Y * dt;
    // With a velocity of zero the prediction is the last position itself, the miss equals the
    // distance moved, and the check passes. That is how a marker gets accepted again after
    // UpdateMarker has zeroed its velocity.
    return !(d >= 1e-5 && std::hypot(f.x - px, f.y - py) > 3.0 * d);
}

void HZN_TrackingFunctionMarkers::MoveZones(HZN_OneRat& animal, int marker, ArenaView* arena)
{
    if (arena == nullptr) return;
    const HZN_Marker& m = animal.markers[static_cast<std::size_t>(marker)];
    cv::Mat* target = Drawing() ? &overlay_->ContourLayer() : nullptr;
    arena->FollowObject(FollowedKind::kMarker, marker, m.full.x, m.full.y, target, m.full.pos.x, m.full.pos.y);
}

// Decides whether the found blob is accepted and then moves the marker on. The check must come
// before UpdateSpeed and FollowObjectMotion, because it can clear m.found and they run on the
// result.
void HZN_TrackingFunctionMarkers::UpdateMarker(HZN_OneRat& animal, int marker, ArenaView* arena)
{
    HZN_Marker& m = animal.markers[static_cast<std::size_t>(marker)];
    TrackingBlock& f = m.full;
    const MotionRules rules{singleAnimal, true, true};
    if (m.found) {
        const double dt = m.foundPrevious ? m.framePeriod
                                          : (m.framesLost > 0 ? m.framesLost * m.framePeriod : m.framePeriod);
        if (PassesJumpCheck(m)) {
            // The velocity of the accepted motion, for the next check.
            if (!Unknown(f.pairX, f.pairY) && dt > 0.0) {
                // Moving from (100, 100) to (106, 100) in 0.04 s gives 150 px/s along x. It must
                // be computed before pairX and pairY are overwritten below.
                f.pair2X = static_cast<float>((f.x - f.pairX) / dt);
                f.pair2Y = static_cast<float>((f.y - f.pairY) / dt);
            } else {
                // The first accepted position has no predecessor, so the velocity starts at zero
                // and the next check lets any step pass.
                f.pair2X = f.pair2Y = 0.0f;
            }
            // Updated on acceptance only, so after a refusal the next check still measures from
            // the last accepted position.
            f.pairX = f.x;
            f.pairY = f.y;
        } else {
            // Not where the marker was heading: not this marker. The motion
            // is known no longer, so a marker that really moved is taken
            // again at the next frame.
            m.found = false;
            f.pair2X = f.pair2Y = 0.0f;
        }
    }
    m.UpdateSpeed();
    FollowObjectMotion(animal.markers, marker, overlay_, rules, arena, [&] { MoveZones(animal, marker, arena); });
}

void HZN_TrackingFunctionMarkers::UpdateAveragedCentre(HZN_OneRat& animal, const ArenaView* arena)
{
    colour_search::UpdateAveragedCentre(animal.averagedCentre, animal.markers, animal.averagedCentre.markerUsed,
                                        selectedCount > 0, arena, Drawing() ? overlay_ : nullptr);
}

void HZN_TrackingFunctionMarkers::DrawMarkerConnections(const HZN_OneRat& animal)
{
    DrawConnections(
        overlay_->ContourLayer(), connections_, HZN_OneRat::kMarkerCount, overlay_->Vis().connectionLineWidth,
        [&](int i) {
            const HZN_Marker& m = animal.markers[static_cast<std::size_t>(i)];
            return m.selected && m.found;
        },
        [&](int i) {
            const HZN_Marker& m = animal.markers[static_cast<std::size_t>(i)];
            return cv::Point(m.full.pos.x, m.full.pos.y);
        });
}

// Searches each selected marker, draws the contours, then moves the markers on and averages them.
// Without an allocated overlay or a selected marker it returns at once and leaves everything as it
// was.
void HZN_TrackingFunctionMarkers::TrackFrame(HZN_OneRat& animal, ArenaView* arena)
{
    if (overlay_ == nullptr || !overlay_->IsAllocated()) return;
    CountSelectedMarkers(animal);
    if (selectedCount == 0) return;
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) {
        HZN_Marker& m = animal.markers[static_cast<std::size_t>(i)];
        if (!m.selected) continue;
        ChooseResolution(m);
        // The next marker of the same resolution clears and refills these planes within its
        // window, so Detect must finish with them first.
        const cv::Rect r = PrepareWindow(m, *Images(m.halfResolution));
        Detect(animal, i, r);
    }
    const bool drawing = Drawing();
    if (drawing) {
        overlay_->ClearContourLayer();
        // Fills for all markers come first, so that a later fill does not cover a contour already
        // drawn.
        for (const HZN_Marker& m : animal.markers)
            if (m.selected) overlay_->FillAllContours(m);
        for (const HZN_Marker& m : animal.markers)
            if (m.selected && m.found) overlay_->DrawObjectContour(m);
        // The file overlay is a second drawing target and gets the same two passes when it exists.
        if (!overlay_->fileOverlay.empty()) {
            for (const HZN_Marker& m : animal.markers)
                if (m.selected) overlay_->FillAllMarkerContours(m);
            for (const HZN_Marker& m : animal.markers)
                if (m.selected && m.found) overlay_->DrawMarkerContour(m);
        }
        // Zones, averaged centre and connections are drawn later on and are therefore not clipped
        // here.
        overlay_->ClipContourLayerToArena(arena);
    }
    // Each marker starts from the same trail length and the last one's value is kept; otherwise
    // the change made for one marker would add to that of the next.
    const int start = overlay_->Vis().trailLength;
    int after = start;
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) {
        if (!animal.markers[static_cast<std::size_t>(i)].selected) continue;
        overlay_->Vis().trailLength = start;
        UpdateMarker(animal, i, arena);
        after = overlay_->Vis().trailLength;
    }
    overlay_->Vis().trailLength = after;
    UpdateAveragedCentre(animal, arena);
    if (drawing && overlay_->Vis().connectionFlag) DrawMarkerConnections(animal);
    // The sets are needed until the contours have been drawn. Emptying them here keeps this
    // frame's contours out of the next one, and sets that are already empty are passed over.
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i)
        if (!overlay_->contourSets[static_cast<std::size_t>(i)].contours.empty()) overlay_->ClearContourSet(i);
}

// Replays positions without any search or jump check. The layer is cleared and the averaged centre
// updated even if no marker is selected, and the trail length is handled as in TrackFrame.
void HZN_TrackingFunctionMarkers::ReplayFrame(HZN_OneRat& animal, ArenaView* arena)
{
    if (overlay_ == nullptr) return;
    CountSelectedMarkers(animal);
    overlay_->ClearContourLayer();
    const int start = overlay_->Vis().trailLength;
    int after = start;
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) {
        HZN_Marker& m = animal.markers[static_cast<std::size_t>(i)];
        if (!m.selected) continue;
        overlay_->Vis().trailLength = start;
        ReplayObjectStep(m, *overlay_, arena, [&] { MoveZones(animal, i, arena); });
        after = overlay_->Vis().trailLength;
    }
    UpdateAveragedCentre(animal, arena);
    if (Drawing() && overlay_->Vis().connectionFlag) DrawMarkerConnections(animal);
    overlay_->Vis().trailLength = after;
}

}  // namespace brennot
