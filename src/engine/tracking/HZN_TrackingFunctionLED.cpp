/*
 * Turns one video frame into new positions for up to three coloured LEDs. TrackFrame lists the
 * selected LEDs, PrepareWindow reduces a search window to its bright pixels, Detect ranks the
 * contours found there, and Measure adds their centre, area and mean colour to candidates_. Assign
 * pairs the largest candidates with LEDs by the smallest sum of colour angles, and the LEDs are
 * then drawn, moved on and averaged. The steps share candidates_, ledIndices, selectedCount and
 * the overlay's contour sets, so UpdateSelection must come first and the sets are cleared last.
 * ReplayFrame leaves out the search and follows positions that are already known.
 */
#include "engine/tracking/HZN_TrackingFunctionLED.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ColourBlobSearch.h"
#include "engine/tracking/ParallelImageOps.h"

namespace brennot {

using namespace colour_search;

namespace {

// Compares the rectangle alone. Thresholds and size limits may differ between the LEDs; when
// TrackFrame finds the window shared, those of the first selected LED apply to the common search.
bool SameWindow(const TrackingBlock& a, const TrackingBlock& b)
{
    return a.winX == b.winX && a.winY == b.winY && a.winW == b.winW && a.winH == b.winH;
}

// Pairings of candidates (by decreasing area) with distinct LEDs, in scoring
// order: entry k is the LED of candidate k. An exact tie goes to the first.
constexpr int kPairings[6][3] = {{0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

}  // namespace

// Measure stops at the same count, so adding candidates during a frame needs no reallocation.
HZN_TrackingFunctionLED::HZN_TrackingFunctionLED() { candidates_.reserve(kMaxCandidates); }

void HZN_TrackingFunctionLED::SetOverlay(TrackOverlay* overlay, const CMrkConnect* connections)
{
    overlay_ = overlay;
    connections_ = connections;
    selectedCount = 0;
    if (overlay_ != nullptr) overlay_->ClearContourSets();
}

void HZN_TrackingFunctionLED::SetFrames(const HZN_Frame* frame, const HZN_Frame* halfFrame)
{
    frame_ = frame;
    halfFrame_ = halfFrame;
}

// Stores the count as well as returning it, because UpdateLeds and UpdateAveragedCentre read
// selectedCount. It does not touch ledIndices; UpdateSelection keeps the two in step.
int HZN_TrackingFunctionLED::CountSelectedLeds(const HZN_OneRat& animal)
{
    selectedCount = static_cast<int>(
        std::count_if(animal.leds.begin(), animal.leds.end(), [](const HZN_LED& l) { return l.selected; }));
    return selectedCount;
}

// Packs the selected indices to the front and leaves -1 behind them: with LEDs 0 and 2 selected,
// ledIndices becomes {0, 2, -1} and selectedCount 2.
void HZN_TrackingFunctionLED::UpdateSelection(const HZN_OneRat& animal)
{
    CountSelectedLeds(animal);
    ledIndices.fill(-1);
    int k = 0;
    for (int i = 0; i < HZN_OneRat::kLedCount; ++i)
        if (animal.leds[static_cast<std::size_t>(i)].selected) ledIndices[static_cast<std::size_t>(k++)] = i;
}

// Resets the switches but keeps greyWeights and duplicateTolerance. UpdateSelection runs last so
// that the count and the index list match the animal again.
void HZN_TrackingFunctionLED::ResetToDefaults(const HZN_OneRat& animal)
{
    pureColors = true;
    singleAnimal = true;
    filterDetails = 0;
    selectedCount = 0;
    if (overlay_ != nullptr) overlay_->ClearContourSets();
    UpdateSelection(animal);
}

// Stores the length first and then the unit red, green and blue, the layout ColorAngle reads: a
// target of (0, 200, 0) gives {200, 0, 1, 0}. Black has no direction and is stored as zeros, which
// differs from the negative length that makes TrackFrame rebuild the vectors.
void HZN_TrackingFunctionLED::UpdateColorVectors(HZN_OneRat& animal)
{
    for (HZN_LED& l : animal.leds) {
        const float r = l.targetR, g = l.targetG, b = l.targetB;
        const float len = std::sqrt(r * r + g * g + b * b);
        if (len > 0.0f)
            l.colorVector = {len, r / len, g / len, b / len};
        else
            l.colorVector = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

bool HZN_TrackingFunctionLED::NeedsHalfResolution(const HZN_OneRat& animal) const
{
    return AnyWantsHalfResolution(animal.leds, overlay_);
}

bool HZN_TrackingFunctionLED::IsAnyLedTooLarge(const HZN_OneRat& animal) const
{
    return AnyLargerThanQuarterFrame(animal.leds, frame_, overlay_);
}

bool HZN_TrackingFunctionLED::AreAllLedsWithinSize(const HZN_OneRat& animal) const { return !IsAnyLedTooLarge(animal); }

// Works on unit vectors, so brightness drops out: a dark red and a bright red blob have the same
// angle to a red target. Pure red against pure green has a dot product of 0 and so an angle of 90
// degrees. The negated comparisons also send a NaN length to kNoDirectionAngle.
float HZN_TrackingFunctionLED::ColorAngle(const LedCandidate& c, const HZN_LED& led)
{
    if (!(c.colorLength > 0.0f) || !(led.colorVector[0] > 0.0f)) return kNoDirectionAngle;
    const float dot = c.unitColor[0] * led.colorVector[1] + c.unitColor[1] * led.colorVector[2] +
                      c.unitColor[2] * led.colorVector[3];
    return AngleDegrees(dot);
}

bool HZN_TrackingFunctionLED::Drawing() const { return overlay_ != nullptr && overlay_->drawingEnabled; }

// Drawing must be asked first, since it is what shows that overlay_ may be dereferenced.
bool HZN_TrackingFunctionLED::DrawsContours() const
{
    if (!Drawing()) return false;
    const HZN_VisualizStruct& v = overlay_->Vis();
    return v.showContour || v.fillContour;
}

// Needs a non-null overlay_. TrackFrame checks that before its first call.
HZN_TrackImages* HZN_TrackingFunctionLED::Images(bool half) const
{
    return half ? &overlay_->trackImagesHalf : &overlay_->trackImages;
}

void HZN_TrackingFunctionLED::ChooseResolution(HZN_LED& led) const { colour_search::ChooseResolution(led, *overlay_); }

// Leaves in work2 the pixels whose grey value lies between led.threshold and led.secondLevel. With
// limits 100 and 240, grey 90 and 250 become 0 while 150 stays. The working block must already
// match the chosen resolution, so ChooseResolution comes before this. An empty window or frame
// returns an empty rectangle before any plane is touched.
cv::Rect HZN_TrackingFunctionLED::PrepareWindow(HZN_LED& led, HZN_TrackImages& images)
{
    const cv::Rect r = WindowRect(led.Working(), images);
    if (r.empty() || images.colorFrame.empty()) return {};
    const int gstep = images.GreyStep();
    const int cstep = images.ColourStep();
    // One offset serves both grey and work2, so these planes need the same row step and one byte
    // per pixel. The colour frame needs its own offset because its pixels are several bytes wide.
    const int off = r.x + r.y * gstep;
    ClearWindowPlanes(images, r);
    std::uint8_t* grey = images.grey.data + off;
    std::uint8_t* level = images.work2.data + off;
    ParallelImageOps::ColorToGray(images.colorFrame.data + images.Channels() * r.x + r.y * cstep, cstep, grey, gstep,
                                  r.width, r.height, greyWeights);
    ParallelImageOps::Threshold(grey, gstep, level, gstep, r.width, r.height,
                                static_cast<std::uint8_t>(std::clamp(led.threshold, 0, 255)), 0,
                                ThresholdCompare::kLess);
    // The opening runs before the upper limit is applied, so it sees blobs that still have their
    // brightest pixels.
    if (filterDetails != 0) OpenInWindow(images.work2, r, 1);
    ParallelImageOps::ThresholdInPlace(level, gstep, r.width, r.height,
                                       static_cast<std::uint8_t>(std::clamp(led.secondLevel, 0, 255)), 0,
                                       ThresholdCompare::kGreater);
    KeepLevel(images, r, overlay_->Vis().maskActive);
    return r;
}

// Ranks the contours of one window by area and passes at most `keep` of them to Measure. It
// appends to candidates_ without clearing, which lets TrackFrame collect the blobs of several
// windows. A ranked blob that Measure turns down is not replaced by the next smaller one.
void HZN_TrackingFunctionLED::Detect(HZN_OneRat& animal, int ledIndex, int set, const cv::Rect& r, int keep)
{
    HZN_LED& led = animal.leds[static_cast<std::size_t>(ledIndex)];
    led.found = false;
    const bool half = led.halfResolution;
    HZN_TrackImages& images = *Images(half);
    const TrackingBlock& w = led.Working();
    SearchContours(contourSearch_, contours_, *overlay_, images, r, half, set);
    setsUsed_[static_cast<std::size_t>(set)] = true;
    // A negative x tells HalfContoursToFrame that the set was found at full resolution and needs
    // no scaling.
    halfOrigin_[static_cast<std::size_t>(set)] = half ? r.tl() : cv::Point(-1, -1);

    // The index is taken from contours_ but is used by Measure in the overlay's contour set, so
    // both lists must have the same order.
    struct Ranked {
        int area;
        int index;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < contours_.size(); ++i) {
        // Areas count as whole pixels, for the limits and for the ranking.
        const int a = static_cast<int>(cv::contourArea(contours_[i]));
        // Both limits are exclusive. With minSize 20, an area of 20.9 counts as 20 and is left
        // out, while 21 is accepted.
        if (a > w.minSize && a < w.maxSize) ranked.push_back({a, static_cast<int>(i)});
    }
    // The stable sort keeps blobs of equal area in the order of the search, so a tie gives the
    // same result each time.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.area > b.area; });
    if (static_cast<int>(ranked.size()) > keep) ranked.resize(static_cast<std::size_t>(keep));
    for (const Ranked& k : ranked) Measure(led, images, set, k.index, r);
}

// Adds one blob to candidates_, unless it cannot be measured, lies on a blob already listed, or
// the list is full. The centres are full-resolution pixels, so blobs from windows of different
// resolution can be compared directly.
void HZN_TrackingFunctionLED::Measure(HZN_LED& led, HZN_TrackImages& images, int set, int index, const cv::Rect& r)
{
    const ContourSet& cs = overlay_->contourSets[static_cast<std::size_t>(set)];
    const std::vector<cv::Point>& c = cs.contours[static_cast<std::size_t>(index)];
    const bool half = led.halfResolution;
    BlobMeasures blob;
    if (!MeasureBlob(*overlay_, images, frame_, r, set, index, led.threshold, half, true, blob)) return;
    const cv::Rect& br = blob.box;
    // Overlapping windows can find the same blob twice, and the first copy stays. With a tolerance
    // of 5, centres (100, 100) and (104, 97) count as one blob, while (100, 100) and (106, 100)
    // count as two, because both axes must be within the tolerance.
    const float* centre = blob.centre;
    for (const LedCandidate& other : candidates_)
        if (std::fabs(other.centreX - centre[0]) <= duplicateTolerance &&
            std::fabs(other.centreY - centre[1]) <= duplicateTolerance)
            return;
    // Three separate windows with three blobs each give nine, so TrackFrame can fill the list
    // exactly but not exceed it.
    if (static_cast<int>(candidates_.size()) >= kMaxCandidates) return;

    LedCandidate cand;
    // No LED owns the blob yet, so the fit is made in scratchLed_ and copied to the candidate.
    // Without contour drawing the fit is left out and ellipseValid stays false.
    if (DrawsContours() && blob.compared >= blob.limit) {
        scratchLed_.halfResolution = half;
        FitBlobEllipse(*overlay_, images, cs, index, r, scratchLed_, c);
        cand.ellipseValid = scratchLed_.ellipseValid;
        cand.ellipseMajor = scratchLed_.ellipseMajor;
        cand.ellipseMinor = scratchLed_.ellipseMinor;
        cand.ellipseAngle = scratchLed_.ellipseAngle;
    }
    // A copy of the points, which outlives the clearing of the contour sets at the end of
    // TrackFrame. The set and index stored next to it refer to those sets and are of use only
    // until then.
    cand.contour = c;
    cand.contourSet = set;
    cand.contourIndex = index;
    cand.centreX = centre[0];
    cand.centreY = centre[1];
    cand.size = std::max(br.width, br.height);
    cand.area = blob.area;
    cand.originX = r.x;
    cand.originY = r.y;
    cand.half = half;
    // Mean colour of the blob's pixels. The colour frame holds blue, green,
    // red, x: the channels are taken by name, never by position.
    cv::Mat& mask = images.further1;
    // The mask still holds the blob measured before in this window; without clearing it, that
    // blob's pixels would enter the mean.
    mask(r).setTo(0);
    // The contour is in window coordinates and the mask covers the whole image, so r.tl() shifts
    // the contour into place.
    cv::drawContours(mask, cs.contours, index, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX, r.tl());
    const cv::Scalar mean = cv::mean(images.colorFrame(r), mask(r));
    cand.meanColor = {static_cast<float>(mean[2]), static_cast<float>(mean[1]), static_cast<float>(mean[0])};
    const float len = std::sqrt(cand.meanColor[0] * cand.meanColor[0] + cand.meanColor[1] * cand.meanColor[1] +
                                cand.meanColor[2] * cand.meanColor[2]);
    // For a black blob unitColor stays zero and the length is 0, which ColorAngle answers with
    // kNoDirectionAngle.
    cand.colorLength = len;
    if (len > 0.0f)
        for (int k = 0; k < 3; ++k)
            cand.unitColor[static_cast<std::size_t>(k)] = cand.meanColor[static_cast<std::size_t>(k)] / len;
    candidates_.push_back(std::move(cand));
}

// Matches the `taken` largest candidates with LEDs by colour. Unselected LEDs take part with their
// target colours: a blob that fits one of them best is used up by it and is then dropped, instead
// of being forced onto a selected LED.
void HZN_TrackingFunctionLED::Assign(HZN_OneRat& animal, int taken)
{
    // Cleared up front, so a selected LED that receives no blob below counts as lost. Unselected
    // LEDs keep their flag.
    for (HZN_LED& l : animal.leds)
        if (l.selected) l.found = false;
    std::vector<int> order(candidates_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return static_cast<int>(candidates_[static_cast<std::size_t>(a)].area) >
               static_cast<int>(candidates_[static_cast<std::size_t>(b)].area);
    });
    if (static_cast<int>(order.size()) > taken) order.resize(static_cast<std::size_t>(taken));
    const int m = static_cast<int>(order.size());
    // Keeps totals of an earlier frame from staying visible when fewer than two candidates are
    // left and no pairing is scored.
    assignmentTotals.fill(0.0);
    if (m == 0) return;

    float angle[3][3];  // [candidate][LED]
    for (int k = 0; k < m; ++k)
        for (int i = 0; i < HZN_OneRat::kLedCount; ++i)
            angle[k][i] = ColorAngle(candidates_[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])],
                                     animal.leds[static_cast<std::size_t>(i)]);

    // A single blob needs no pairing and goes to the LED with the strictly smallest angle. Angles
    // {10, 40, 90} give LED 0; {20, 20, 90} are a tie, and no LED gets the blob.
    if (m == 1) {
        const float* a = angle[0];
        for (int i = 0; i < HZN_OneRat::kLedCount; ++i) {
            const bool strictlyBest = a[i] < a[(i + 1) % 3] && a[i] < a[(i + 2) % 3];
            if (strictlyBest && a[i] < kNoDirectionAngle && animal.leds[static_cast<std::size_t>(i)].selected)
                AssignCandidateToLed(animal, i, order[0]);
        }
        return;
    }
    int best = -1;
    double bestTotal = kTotalCeiling;
    // With angles {5, 80, 90} for the first blob and {70, 10, 85} for the second, pairing 0 totals
    // 5 + 10 = 15 and pairing 1 totals 80 + 70 = 150, so pairing 0 wins. With two blobs the third
    // entry of a pairing is not read, and the six rows still give six different pairs.
    for (int p = 0; p < 6; ++p) {
        double total = 0.0;
        for (int k = 0; k < m; ++k) total += angle[k][kPairings[p][k]];
        assignmentTotals[static_cast<std::size_t>(p)] = total;
        // Three real angles sum to at most 540, but one kNoDirectionAngle already reaches the
        // ceiling of 1000, so a pairing with a black blob or black target cannot win. If that
        // holds for every row, best stays -1 and no LED is assigned.
        if (total < bestTotal) {
            bestTotal = total;
            best = p;
        }
    }
    if (best < 0) return;
    for (int k = 0; k < m; ++k) {
        const int led = kPairings[best][k];
        if (animal.leds[static_cast<std::size_t>(led)].selected)
            AssignCandidateToLed(animal, led, order[static_cast<std::size_t>(k)]);
    }
}

// Copies the candidate's measurements into the LED and marks it found. An index out of range is
// ignored and leaves the LED as it was.
void HZN_TrackingFunctionLED::AssignCandidateToLed(HZN_OneRat& animal, int ledIndex, int candidate)
{
    if (ledIndex < 0 || ledIndex >= HZN_OneRat::kLedCount || candidate < 0 ||
        candidate >= static_cast<int>(candidates_.size()))
        return;
    HZN_LED& led = animal.leds[static_cast<std::size_t>(ledIndex)];
    const LedCandidate& c = candidates_[static_cast<std::size_t>(candidate)];
    led.measuredColor = {c.colorLength, c.unitColor[0], c.unitColor[1], c.unitColor[2]};
    led.contourList = c.contourSet;
    led.contourIndex = c.contourIndex;
    led.ellipseValid = c.ellipseValid;
    led.ellipseComputed = c.ellipseValid;
    led.ellipseMajor = c.ellipseMajor;
    led.ellipseMinor = c.ellipseMinor;
    led.ellipseAngle = c.ellipseAngle;
    // The area is brought to full-resolution pixels: 50 pixels at half resolution cover 200 in the
    // frame. SetBlobSize below takes the unscaled values together with the half flag.
    TakeCentre(led, c.centreX, c.centreY, c.half ? 4.0 * c.area : c.area);
    SetBlobSize(led, c.size, c.area, c.half, c.originX, c.originY);
    if (c.half && !c.ellipseValid && overlay_ != nullptr) overlay_->ScaleContourToFull(led, c.originX, c.originY);
    led.found = true;
}

// Hands the LED's new position to the zones that follow it. The contour layer goes along only
// while drawing is on; otherwise the target is null.
void HZN_TrackingFunctionLED::MoveLedZones(HZN_OneRat& animal, int ledIndex, ArenaView* arena)
{
    if (arena == nullptr) return;
    const HZN_LED& led = animal.leds[static_cast<std::size_t>(ledIndex)];
    cv::Mat* target = Drawing() ? &overlay_->ContourLayer() : nullptr;
    arena->FollowObject(FollowedKind::kLed, ledIndex, led.full.x, led.full.y, target, led.full.pos.x, led.full.pos.y);
}

void HZN_TrackingFunctionLED::WidenLostLedWindow(HZN_OneRat& animal, int ledIndex, int side, const ArenaView* arena)
{
    HZN_LED& led = animal.leds[static_cast<std::size_t>(ledIndex)];
    WidenLostWindow(led, side, led.largestDistance, MotionRules{singleAnimal, false}, arena);
}

void HZN_TrackingFunctionLED::CopyLedPosition(HZN_OneRat& animal, int ledIndex, int from)
{
    CopyPosition(animal.leds[static_cast<std::size_t>(ledIndex)], animal.leds[static_cast<std::size_t>(from)]);
}

// Passes the trail length into the overlay and reads it back afterwards, because following the
// motion can change it there. UpdateLeds relies on this round trip.
void HZN_TrackingFunctionLED::UpdateLed(HZN_OneRat& animal, int ledIndex, ArenaView* arena)
{
    HZN_LED& led = animal.leds[static_cast<std::size_t>(ledIndex)];
    if (overlay_ != nullptr) overlay_->Vis().trailLength = frameTrailLength_;
    led.UpdateSpeed();
    // The distances to the other LEDs are measured with Single Animal on only.
    FollowObjectMotion(animal.leds, ledIndex, overlay_, MotionRules{singleAnimal, false}, arena,
                       [&] { MoveLedZones(animal, ledIndex, arena); });
    if (overlay_ != nullptr) frameTrailLength_ = overlay_->Vis().trailLength;
}

// Starts each LED from the same trail length and keeps the value left by the last one. If a step
// turned 10 into 11, three LEDs would otherwise end at 13 instead of 11. frameTrailLength_ must
// hold the overlay's current value beforehand, as TrackFrame sees to.
void HZN_TrackingFunctionLED::UpdateLeds(HZN_OneRat& animal, ArenaView* arena)
{
    const int start = frameTrailLength_;
    int after = start;
    for (int k = 0; k < selectedCount; ++k) {
        const int i = ledIndices[static_cast<std::size_t>(k)];
        // CountSelectedLeds can raise the count without refilling ledIndices, which leaves -1
        // entries in reach of this loop.
        if (i < 0) continue;
        frameTrailLength_ = start;
        UpdateLed(animal, i, arena);
        after = frameTrailLength_;
    }
    frameTrailLength_ = after;
    if (overlay_ != nullptr) overlay_->Vis().trailLength = after;
}

void HZN_TrackingFunctionLED::UpdateAveragedCentre(HZN_OneRat& animal, const ArenaView* arena)
{
    colour_search::UpdateAveragedCentre(animal.averagedCentre, animal.leds, animal.averagedCentre.ledUsed,
                                        selectedCount > 0, arena, Drawing() ? overlay_ : nullptr);
}

// Rewrites half-resolution contours in place as frame coordinates: with a window origin of (100,
// 40), point (12, 7) becomes (224, 94). A second call in the same frame would shift and scale the
// points again.
void HZN_TrackingFunctionLED::HalfContoursToFrame()
{
    for (int set = 0; set < HZN_OneRat::kLedCount; ++set) {
        const cv::Point o = halfOrigin_[static_cast<std::size_t>(set)];
        if (!setsUsed_[static_cast<std::size_t>(set)] || o.x < 0) continue;
        for (auto& contour : overlay_->contourSets[static_cast<std::size_t>(set)].contours)
            for (cv::Point& p : contour) p = {(p.x + o.x) * 2, (p.y + o.y) * 2};
    }
}

// The fills of all selected LEDs come before the contours, so one LED's fill does not cover the
// contour of another.
void HZN_TrackingFunctionLED::DrawLedContours(HZN_OneRat& animal)
{
    overlay_->ClearContourLayer();
    for (const HZN_LED& l : animal.leds)
        if (l.selected) overlay_->FillAllContours(l);
    for (const HZN_LED& l : animal.leds)
        if (l.selected && l.found) overlay_->DrawObjectContour(l);
}

void HZN_TrackingFunctionLED::DrawLedConnections(const HZN_OneRat& animal)
{
    DrawConnections(
        overlay_->ContourLayer(), connections_, HZN_OneRat::kLedCount, overlay_->Vis().connectionLineWidth,
        [&](int i) {
            const HZN_LED& l = animal.leds[static_cast<std::size_t>(i)];
            return l.selected && l.found;
        },
        [&](int i) {
            const HZN_LED& l = animal.leds[static_cast<std::size_t>(i)];
            return cv::Point(l.full.pos.x, l.full.pos.y);
        });
}

// Runs the whole cycle for one frame. Without an allocated overlay or a selected LED it returns
// before anything is searched, drawn or moved.
void HZN_TrackingFunctionLED::TrackFrame(HZN_OneRat& animal, ArenaView* arena)
{
    if (overlay_ == nullptr || !overlay_->IsAllocated()) return;
    UpdateSelection(animal);
    const int n = selectedCount;
    if (n == 0) return;
    // A negative length marks vectors that are out of date. One rebuild covers all LEDs, hence the
    // break.
    for (const HZN_LED& l : animal.leds)
        if (l.selected && l.colorVector[0] < 0.0f) {
            // A colour changed without the vectors being rebuilt.
            UpdateColorVectors(animal);
            break;
        }
    frameTrailLength_ = overlay_->Vis().trailLength;
    candidates_.clear();
    setsUsed_.fill(false);
    halfOrigin_.fill(cv::Point(-1, -1));
    std::array<int, 3> sel{};
    for (int k = 0; k < n; ++k) sel[static_cast<std::size_t>(k)] = ledIndices[static_cast<std::size_t>(k)];
    auto ledAt = [&](int k) -> HZN_LED& {
        return animal.leds[static_cast<std::size_t>(sel[static_cast<std::size_t>(k)])];
    };

    // The window counts as shared only if each further selected LED has the rectangle of the
    // first.
    bool shared = n >= 2;
    for (int k = 1; k < n && shared; ++k) shared = SameWindow(ledAt(0).Working(), ledAt(k).Working());

    // Three blobs are kept even for one LED, because Assign also weighs the colours of the other
    // two LEDs and can give them the blobs that are not this one's.
    if (n == 1) {
        HZN_LED& l = ledAt(0);
        ChooseResolution(l);
        const cv::Rect r = PrepareWindow(l, *Images(l.halfResolution));
        // AssignCandidateToLed sets the list for found LEDs only; setting it here covers a lost
        // LED too.
        l.contourList = sel[0];
        Detect(animal, sel[0], sel[0], r, 3);
        AssignCandidates(animal);
    } else if (shared) {
        HZN_LED& first = ledAt(0);
        ChooseResolution(first);
        // One search in set 0 serves these LEDs, so they take over the resolution of the first
        // along with its contour list.
        for (int k = 0; k < n; ++k) {
            ledAt(k).found = false;
            ledAt(k).halfResolution = first.halfResolution;
            ledAt(k).contourList = 0;
        }
        const cv::Rect r = PrepareWindow(first, *Images(first.halfResolution));
        Detect(animal, sel[0], 0, r, n == 2 ? 2 : 3);
        if (n == 2)
            AssignCandidatesTwo(animal);
        else
            AssignCandidates(animal);
    } else {
        // Prepare and detect alternate because windows of the same resolution use the same planes.
        // The blobs of all windows gather in candidates_, and the matching goes by colour, so an
        // LED can take a blob found in another LED's window.
        for (int k = 0; k < n; ++k) {
            HZN_LED& l = ledAt(k);
            ChooseResolution(l);
            const cv::Rect r = PrepareWindow(l, *Images(l.halfResolution));
            l.contourList = sel[static_cast<std::size_t>(k)];
            Detect(animal, sel[static_cast<std::size_t>(k)], sel[static_cast<std::size_t>(k)], r, 3);
        }
        AssignCandidates(animal);
    }

    const bool drawing = Drawing();
    // Must precede DrawLedContours, which fills from these sets.
    if (drawing && overlay_->Vis().fillAllContours) HalfContoursToFrame();
    if (drawing) {
        DrawLedContours(animal);
        // Clips before UpdateLeds, so what the zones, the averaged centre and the connections draw
        // afterwards is not cut at the arena.
        overlay_->ClipContourLayerToArena(arena);
    }
    UpdateLeds(animal, arena);
    UpdateAveragedCentre(animal, arena);
    // Comes after UpdateLeds, so the lines join the positions of this frame.
    if (drawing && overlay_->Vis().connectionFlag) DrawLedConnections(animal);
    for (int set = 0; set < TrackOverlay::kContourSets; ++set)
        if (setsUsed_[static_cast<std::size_t>(set)]) overlay_->ClearContourSet(set);
}

// Follows known positions with the same trail length handling as UpdateLeds. Unlike TrackFrame it
// does not return when no LED is selected: the layer is still cleared and the averaged centre
// updated.
void HZN_TrackingFunctionLED::ReplayFrame(HZN_OneRat& animal, ArenaView* arena)
{
    if (overlay_ == nullptr) return;
    UpdateSelection(animal);
    overlay_->ClearContourLayer();
    const int start = overlay_->Vis().trailLength;
    int after = start;
    for (int k = 0; k < selectedCount; ++k) {
        const int i = ledIndices[static_cast<std::size_t>(k)];
        HZN_LED& l = animal.leds[static_cast<std::size_t>(i)];
        overlay_->Vis().trailLength = start;
        ReplayObjectStep(l, *overlay_, arena, [&] { MoveLedZones(animal, i, arena); });
        after = overlay_->Vis().trailLength;
    }
    UpdateAveragedCentre(animal, arena);
    if (Drawing() && overlay_->Vis().connectionFlag) DrawLedConnections(animal);
    overlay_->Vis().trailLength = after;
}

}  // namespace brennot
