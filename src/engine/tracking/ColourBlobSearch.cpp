/*
 * Provides the steps of a colour blob search: cleaning a plane, finding and measuring contours,
 * and moving an object's search window from frame to frame. KeepLevel fills the result plane that
 * SearchContours reads, and MeasureBlob works on the contour set stored there. An object carries
 * its position twice, in a full and a half resolution block. TakeCentre and SetBlobSize write
 * both, while FollowFound and FollowLost place the window of the working block, which
 * MirrorWorkingBlock then carries over to the other.
 */
#include "engine/tracking/ColourBlobSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ParallelImageOps.h"

namespace brennot::colour_search {

cv::Rect WindowRect(const TrackingBlock& w, const HZN_TrackImages& images)
{
    // A window at x = -10 with a width of 40 becomes x = 0 with a width of 30. One wholly outside
    // the image becomes empty, which OpenInWindow and SearchContours accept.
    return cv::Rect(w.winX, w.winY, w.winW, w.winH) & cv::Rect(0, 0, images.Width(), images.Height());
}

// Erodes and then dilates by the same number of steps, so specks vanish while larger blobs regain
// about their size. Pixels outside the window are neither read nor changed.
void OpenInWindow(cv::Mat& plane, const cv::Rect& window, int erosions)
{
    if (erosions <= 0 || window.empty() || plane.empty()) return;
    const cv::Rect bounds(0, 0, plane.cols, plane.rows);
    const cv::Rect r = window & bounds;
    if (r.empty()) return;
    // The margin holds zeros: the plane counts as empty outside the window.
    // Where the margin is cut by the image border, the default border value
    // of the morphology applies, as for the whole image.
    const cv::Rect m = cv::Rect(r.x - erosions, r.y - erosions, r.width + 2 * erosions, r.height + 2 * erosions) &
                       bounds;
    // A 20 x 20 window at (5, 5) with 3 erosions gets a 26 x 26 work image at (2, 2). Without the
    // zero margin, the default border would keep blobs from eroding where they touch the window's
    // edge.
    cv::Mat work = cv::Mat::zeros(m.size(), plane.type());
    const cv::Rect inner(r.x - m.x, r.y - m.y, r.width, r.height);
    plane(r).copyTo(work(inner));
    // An empty kernel stands for OpenCV's 3 x 3 rectangle, so each iteration reaches one pixel
    // further and a margin of `erosions` pixels is enough.
    const cv::Mat kernel;
    const cv::Point anchor(-1, -1);
    const cv::Scalar border = cv::morphologyDefaultBorderValue();
    cv::erode(work, work, kernel, anchor, erosions, cv::BORDER_CONSTANT, border);
    cv::dilate(work, work, kernel, anchor, erosions, cv::BORDER_CONSTANT, border);
    work(inner).copyTo(plane(r));
}

ArenaPointTest PointTest(const ArenaView* arena, int scale)
{
    // An empty function means that there is no arena to test against. Otherwise the result keeps
    // the pointer, so the arena has to outlive it. With scale 2, the half resolution point (50,
    // 40) is tested as (100, 80).
    if (arena == nullptr || !arena->HasShapes()) return {};
    return [arena, scale](int x, int y) { return arena->ContainsPoint(x * scale, y * scale); };
}

void MirrorBlock(const TrackingBlock& from, TrackingBlock& to, float factor, const ArenaPointTest& test)
{
    to.x = from.x * factor;
    to.y = from.y * factor;
    to.prevX = from.prevX * factor;
    to.prevY = from.prevY * factor;
    to.pos = PackedPoint::FromFloat(to.x, to.y);
    to.prevPos = PackedPoint::FromFloat(to.prevX, to.prevY);
    // Without a velocity the two fields are copied unscaled, so the values that mark its absence
    // arrive unchanged.
    if (from.HasVelocity()) {
        to.velX = from.velX * factor;
        to.velY = from.velY * factor;
    } else {
        to.velX = from.velX;
        to.velY = from.velY;
    }
    // The window size is not scaled here: to.windowSize must already fit its own resolution, as
    // FollowFound and WidenLostWindow leave it.
    to.PredictSearchWindow(to.pos, to.prevPos, to.windowSize, test);
}

namespace {

int BaseSide(const HZN_TrackObject& o)
{
    return o.halfResolution ? HZN_TrackObject::kHalfWindowSize : HZN_TrackObject::kFullWindowSize;
}

ArenaPointTest WorkingTest(const HZN_TrackObject& o, const ArenaView* arena)
{
    return PointTest(arena, o.halfResolution ? 2 : 1);
}

// Leaves the previous position alone, so the caller can still predict from the old place to the
// new one.
void Move(TrackingBlock& w, float vx, float vy, double dt)
{
    w.x += static_cast<float>(vx * dt);
    w.y += static_cast<float>(vy * dt);
    w.pos = PackedPoint::FromFloat(w.x, w.y);
}

}  // namespace

void FollowFound(HZN_TrackObject& o, const ArenaView* arena)
{
    const bool half = o.halfResolution;
    TrackingBlock& w = o.Working();
    TrackingBlock& other = half ? o.full : o.half;
    const int base = BaseSide(o);
    // The window is three times the blob's extent, but never below the base size of the working
    // resolution.
    int s = 3 * w.extent;
    if (w.extent < 1 || s < base) s = base;
    // Small changes are ignored to keep the window steady: at a size of 100, a wanted 115 changes
    // nothing, while 125 is taken.
    if (w.windowSize <= 0 || std::fabs(static_cast<double>(w.windowSize - s)) / w.windowSize > 0.2) {
        w.windowSize = s;
        other.windowSize = half ? 2 * s : s / 2;
    }
    o.framesLost = 0;
    const ArenaPointTest test = WorkingTest(o, arena);
    const double dt = o.framePeriod;
    // Prediction and velocity need the position of the frame before, so they come ahead of the
    // lines that overwrite prevX and prevY. After a loss that position is no use: the window is
    // centred without motion and the velocity starts at zero.
    if (o.foundPrevious) {
        w.PredictSearchWindow(w.pos, w.prevPos, w.windowSize, test);
        // A frame period of zero keeps the last velocity instead of dividing by zero.
        if (dt > 0.0) {
            w.velX = static_cast<float>((w.x - w.prevX) / dt);
            w.velY = static_cast<float>((w.y - w.prevY) / dt);
        }
    } else {
        w.PredictSearchWindow(w.pos, w.pos, w.windowSize, test);
        w.velX = w.velY = 0.0f;
        o.foundPrevious = true;
    }
    w.prevX = w.x;
    w.prevY = w.y;
    w.prevPos = w.pos;
}

// Puts the working block back to (0, 0) and places the window from there; window size and velocity
// stay as they are.
void ResetPosition(HZN_TrackObject& o, const ArenaView* arena)
{
    TrackingBlock& w = o.Working();
    w.x = w.y = w.prevX = w.prevY = 0.0f;
    w.pos = w.prevPos = PackedPoint();
    w.PredictSearchWindow(w.pos, w.prevPos, w.windowSize, WorkingTest(o, arena));
}

// Takes over the position in o's working resolution, so a full x of 300 becomes 150 in a half
// block. The previous position is left alone.
void CopyPosition(HZN_TrackObject& o, const HZN_TrackObject& from)
{
    TrackingBlock& w = o.Working();
    if (o.halfResolution) {
        if (from.halfResolution) {
            w.x = from.half.x;
            w.y = from.half.y;
        } else {
            w.x = from.full.x * 0.5f;
            w.y = from.full.y * 0.5f;
        }
    } else {
        // Both blocks of `from` hold its position; the full one is exact.
        w.x = from.full.x;
        w.y = from.full.y;
    }
    w.pos = PackedPoint::FromFloat(w.x, w.y);
}

void WidenLostWindow(HZN_TrackObject& o, int side, float largestDistance, const MotionRules& rules,
                     const ArenaView* arena)
{
    const bool half = o.halfResolution;
    TrackingBlock& w = o.Working();
    TrackingBlock& other = half ? o.full : o.half;
    // Ten times the given side, or with several animals three times the largest distance when one
    // is known: a side of 40 gives 400, a distance of 50.5 gives 151.
    int s = 10 * side;
    if (!rules.singleAnimal && largestDistance > 0.0f) s = static_cast<int>(3.0f * largestDistance);
    // Without hysteresis the new size is always taken; with it, only when it differs by more than
    // a fifth of the current one.
    const bool change = !rules.lostWindowHysteresis || w.windowSize <= 0 ||
                        std::fabs(static_cast<double>(w.windowSize - s)) / w.windowSize > 0.2;
    if (change) {
        w.windowSize = s;
        other.windowSize = half ? 2 * s : s / 2;
    }
    w.PredictSearchWindow(w.pos, w.prevPos, w.windowSize, WorkingTest(o, arena));
    // The reached place becomes the previous one, after the prediction has used the old value.
    w.prevX = w.x;
    w.prevY = w.y;
    w.prevPos = w.pos;
}

void FollowLost(HZN_TrackObject& o, const HZN_TrackObject* companion, float largestDistance, const MotionRules& rules,
                const ArenaView* arena)
{
    TrackingBlock& w = o.Working();
    const double dt = o.framePeriod;
    if (o.foundPrevious) {
        // First lost frame: carry on with the last velocity.
        if (w.HasVelocity()) {
            Move(w, w.velX, w.velY, dt);
            w.PredictSearchWindow(w.pos, w.prevPos, w.windowSize, WorkingTest(o, arena));
            w.prevX = w.x;
            w.prevY = w.y;
            w.prevPos = w.pos;
        }
        ++o.framesLost;
        o.foundPrevious = false;
        return;
    }
    // Holds the count before this frame. FollowFound sets it to 0 and the first lost frame makes
    // it 1, so the second lost frame sees 1 here.
    const int lost = o.framesLost++;
    int side = BaseSide(o);
    if (rules.singleAnimal && companion != nullptr) {
        // With a companion, the position is given up at the 60th lost frame in a row.
        if (lost >= 59) {
            ResetPosition(o, arena);
            return;
        }
        const TrackingBlock& cw = o.halfResolution ? companion->half : companion->full;
        // On the second to fourth lost frame the object moves along with the companion's velocity;
        // after that, or when the companion has none, it takes the companion's position.
        if (lost <= 3 && cw.HasVelocity()) {
            w.velX = cw.velX;
            w.velY = cw.velY;
            Move(w, w.velX, w.velY, companion->framePeriod);
        } else {
            CopyPosition(o, *companion);
        }
        side = std::max(side, companion->Working().windowSize);
        WidenLostWindow(o, side, largestDistance, rules, arena);
        return;
    }
    // Without a companion, the second to fifth lost frames carry on with the last velocity, and
    // the sixth resets the position.
    if (lost >= 5) {
        ResetPosition(o, arena);
        return;
    }
    if (w.HasVelocity()) Move(w, w.velX, w.velY, dt);
    WidenLostWindow(o, side, largestDistance, rules, arena);
}

void MirrorWorkingBlock(HZN_TrackObject& o, const ArenaView* arena)
{
    const bool half = o.halfResolution;
    // The arena test is scaled for the block being written: 1 when the half block fills the full
    // one, 2 the other way round.
    MirrorBlock(half ? o.half : o.full, half ? o.full : o.half, half ? 2.0f : 0.5f, PointTest(arena, half ? 1 : 2));
}

float AngleDegrees(float dot)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN. A
    // dot of 0 gives 90 degrees.
    const float d = std::clamp(dot, -1.0f, 1.0f);
    return std::acos(d) * 57.295780181884766f;
}

void ClearWindowPlanes(HZN_TrackImages& images, const cv::Rect& r)
{
    const int gstep = images.GreyStep();
    // One offset serves all the planes because they share the grey step and hold one byte per
    // pixel: (10, 4) with a step of 640 is byte 2570. Nothing is clipped here, so r must lie
    // inside the image, as WindowRect makes it.
    const int off = r.x + r.y * gstep;
    for (cv::Mat* m : {&images.grey, &images.work2, &images.result, &images.single, &images.work5})
        ParallelImageOps::Set(0, m->data + off, gstep, r.width, r.height);
}

void KeepLevel(HZN_TrackImages& images, const cv::Rect& r, bool maskActive)
{
    const int gstep = images.GreyStep();
    const int off = r.x + r.y * gstep;
    std::uint8_t* level = images.work2.data + off;
    // The mask is applied to work2 itself, so both work2 and result end up without pixels outside
    // the arena.
    if (maskActive && !images.arenaMask.empty())
        ParallelImageOps::AndInPlace(images.arenaMask.data + off, gstep, level, gstep, r.width, r.height);
    ParallelImageOps::Copy(level, gstep, images.result.data + off, gstep, r.width, r.height);
}

ContourSet& SearchContours(ContourSearch& search, std::vector<std::vector<cv::Point>>& found, TrackOverlay& overlay,
                           HZN_TrackImages& images, const cv::Rect& r, bool half, int set)
{
    // Cleared so that an empty window does not pass on the contours of an earlier search.
    if (r.empty())
        found.clear();
    else
        search.Find(images.result(r), found);
    ContourSet& cs = overlay.contourSets[static_cast<std::size_t>(set)];
    cs.contours = found;
    cs.hierarchy.clear();
    // The contours are relative to the corner of r. At full resolution the offset holds that
    // corner, at half resolution (0, 0), the same rule as in SetBlobSize.
    cs.offset = half ? cv::Point(0, 0) : r.tl();
    return cs;
}

void FitBlobEllipse(TrackOverlay& overlay, HZN_TrackImages& images, const ContourSet& cs, int index, const cv::Rect& r,
                    HZN_TrackObject& target, const std::vector<cv::Point>& contour)
{
    // Draws the one blob filled into a cleared window, so that no neighbour takes part in the fit.
    // The drawing offset turns window coordinates into image coordinates.
    images.single(r).setTo(0);
    cv::drawContours(images.single, cs.contours, index, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX,
                     r.tl());
    target.Working().winX = r.x;
    target.Working().winY = r.y;
    overlay.FitEllipse(images.single, target, contour);
}

void ChooseResolution(HZN_TrackObject& o, const TrackOverlay& overlay)
{
    const HZN_TrackImages& t = overlay.trackImages;
    o.halfResolution = o.UseHalfResolution(t.HalfWidth(), t.HalfHeight(), t.QuarterWidth(), t.QuarterHeight());
    // Falls back to full resolution when there is no half size colour image to search.
    if (o.halfResolution && overlay.trackImagesHalf.colorFrame.empty()) o.halfResolution = false;
}

bool MeasureBlob(TrackOverlay& overlay, HZN_TrackImages& images, const HZN_Frame* frame, const cv::Rect& r, int set,
                 int index, int threshold, bool half, bool weighted, BlobMeasures& out)
{
    const std::vector<cv::Point>& c =
        overlay.contourSets[static_cast<std::size_t>(set)].contours[static_cast<std::size_t>(index)];
    const cv::Moments m = cv::moments(c);
    // A contour of a single point or a line has zero area and would divide by zero below. Written
    // as a negation, the test also turns away NaN.
    if (!(m.m00 > 0.0)) return false;
    out.area = m.m00;
    out.box = cv::boundingRect(c);
    out.limit = frame != nullptr ? frame->largeObjectLimit : images.PixelCount();
    // The limit counts full resolution pixels and a half resolution pixel covers four of them, so
    // an area of 50 is compared as 200.
    out.compared = half ? 4.0 * m.m00 : m.m00;
    out.centre[0] = static_cast<float>(m.m10 / m.m00 + r.x);
    out.centre[1] = static_cast<float>(m.m01 / m.m00 + r.y);
    // Blobs above the limit keep the plain moment centre and skip the weighted one.
    if (weighted && !(out.compared > out.limit)) {
        float w[2] = {0.0f, 0.0f};
        overlay.ContourCentroid(images, images.grey, r, set, index, out.box.x, out.box.y, out.box.width, out.box.height,
                                threshold, w);
        // A zero in either coordinate counts as no result, and the moment centre stays.
        if (w[0] != 0.0f && w[1] != 0.0f) {
            out.centre[0] = w[0];
            out.centre[1] = w[1];
        }
    }
    // The centre always leaves in full resolution pixels, (80.5, 60) becoming (161, 120), while
    // area and box stay in the resolution searched.
    if (half) {
        out.centre[0] *= 2.0f;
        out.centre[1] *= 2.0f;
    }
    return true;
}

void TakeCentre(HZN_TrackObject& o, float x, float y, double fullArea)
{
    bool move = true;
    // Shifts up to the noise threshold for this area leave the position where it was, in both
    // blocks. After a lost frame the new centre is taken whatever the distance.
    if (o.moveFilter && o.foundPrevious) {
        const double dx = x - o.full.x, dy = y - o.full.y;
        move = std::sqrt(dx * dx + dy * dy) > MoveNoiseThreshold(fullArea);
    }
    if (!move) return;
    o.full.x = x;
    o.full.y = y;
    o.half.x = x * 0.5f;
    o.half.y = y * 0.5f;
    o.full.pos = PackedPoint::FromFloat(o.full.x, o.full.y);
    o.half.pos = PackedPoint::FromFloat(o.half.x, o.half.y);
}

void SetBlobSize(HZN_TrackObject& o, int size, double area, bool half, int originX, int originY)
{
    // The area is scaled before the fraction is cut: half resolution 60.5 gives 60 there and 242
    // in the full block, not 240. The other way, an extent of 15 and an area of 50 become 7 and
    // 12.
    if (half) {
        o.half.extent = size;
        o.half.area = static_cast<int>(area);
        o.full.extent = 2 * size;
        o.full.area = static_cast<int>(4.0 * area);
        o.contourOffsetX = o.contourOffsetY = 0;
    } else {
        o.full.extent = size;
        o.full.area = static_cast<int>(area);
        o.half.extent = size / 2;
        o.half.area = static_cast<int>(area * 0.25);
        o.contourOffsetX = originX;
        o.contourOffsetY = originY;
    }
}

}  // namespace brennot::colour_search
