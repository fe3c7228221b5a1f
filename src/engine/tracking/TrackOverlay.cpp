/*
 * Draws tracking results into byte vectors that OpenCV reaches through cv::Mat headers over the
 * same memory, so a write by either route changes the same pixels. Allocate has to succeed first;
 * until then the headers are empty and the drawing methods return without effect. An object names
 * its contour by contourList and contourIndex, which are looked up in contourSets, while the
 * channel's settings decide what is shown and how thick the lines are. Marks, windows and contours
 * go to the contour layer, and movement segments go to the whole track. ContourCentroid and
 * FitEllipse measure instead of drawing for display and return their results through the caller's
 * array or the object.
 */
#include "engine/tracking/TrackOverlay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ParallelImageOps.h"

namespace brennot {

TrackOverlay::TrackOverlay()
{
    blitMask_.fill(0xFF);
    int baseline = 0;
    // Measured once at scale 1.0; DrawComputingNotice uses it as the baseline row of its text.
    textHeight = cv::getTextSize("1", fontFace, 1.0, 1, &baseline).height;
}

TrackOverlay::~TrackOverlay() { Release(); }

// Starts from a full release, so a call with a size or channel count out of range leaves the
// overlay unallocated, not at its former size. Contour sets are dropped as well.
void TrackOverlay::Allocate(int width, int height, int ch)
{
    Release();
    if (width <= 0 || height <= 0 || ch <= 0 || ch > 4) return;
    width_ = width;
    height_ = height;
    channels = ch;
    trackImages.Allocate(width, height, ch);
    trackImagesHalf.Allocate(width / 2, height / 2, ch);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * ch;
    wholeTrack_.assign(bytes, 0);
    partialTrack_.assign(bytes, 0);
    spare_.assign(bytes, 0);
    contourLayer_.assign(bytes, 0);
    referenceCounts_.assign(static_cast<std::size_t>(width) * height, 0);
    const int type = CV_8UC(ch);
    // These headers borrow the vectors' memory and do not own it. Anything that resizes a vector
    // must rebuild its header, or OpenCV would draw through a stale pointer.
    wholeTrackHeader_ = cv::Mat(height, width, type, wholeTrack_.data());
    partialTrackHeader_ = cv::Mat(height, width, type, partialTrack_.data());
    spareHeader_ = cv::Mat(height, width, type, spare_.data());
    contourLayerHeader_ = cv::Mat(height, width, type, contourLayer_.data());
}

void TrackOverlay::Release()
{
    trackImages.Free();
    trackImagesHalf.Free();
    // Headers go before the vectors they point into, so none is left referring to a buffer that
    // has been given up.
    wholeTrackHeader_.release();
    partialTrackHeader_.release();
    spareHeader_.release();
    contourLayerHeader_.release();
    wholeTrack_ = {};
    partialTrack_ = {};
    spare_ = {};
    contourLayer_ = {};
    referenceCounts_ = {};
    ClearContourSets();
    width_ = height_ = 0;
}

void TrackOverlay::ClearWholeTrack() { std::fill(wholeTrack_.begin(), wholeTrack_.end(), 0); }

// Pixels and reference counts are cleared together, since the counts describe what is drawn in
// this image.
void TrackOverlay::ClearPartialTrack()
{
    std::fill(partialTrack_.begin(), partialTrack_.end(), 0);
    std::fill(referenceCounts_.begin(), referenceCounts_.end(), 0);
    // Every ring drawn into the cleared image starts over at its next point.
    ++trailGeneration_;
}

void TrackOverlay::ClearContourLayer()
{
    if (!contourLayer_.empty()) std::fill(contourLayer_.begin(), contourLayer_.end(), 0);
}

void TrackOverlay::ClearContourSets()
{
    for (int i = 0; i < kContourSets; ++i) ClearContourSet(i);
}

// An index outside the array is ignored. The set's offset is not reset, so whoever fills the slot
// again has to set it.
void TrackOverlay::ClearContourSet(int slot)
{
    if (slot < 0 || slot >= kContourSets) return;
    ContourSet& s = contourSets[static_cast<std::size_t>(slot)];
    for (auto& c : s.contours) c.clear();
    s.contours.clear();
    s.hierarchy.clear();
}

// Multiplies a line width by the display reduction factor: width 2 at factor 3 becomes 6, while a
// factor of 1 or less leaves 2.
int TrackOverlay::ScaledWidth(int w) const
{
    const int f = DisplayReductionFactor();
    return f > 1 ? w * f : w;
}

// Shape 0 is a cross, 1 a circle, 2 a disc, 3 a square outline and 4 a filled square; other values
// draw nothing. The size s is a reach from the centre, so s = 5 makes a cross 11 pixels across.
void TrackOverlay::DrawMark(cv::Mat& target, int x, int y, int s, int shape, int w, const cv::Scalar& c)
{
    if (target.empty()) return;
    // cv::line rejects a width below 1, and for circles and rectangles a negative width would mean
    // filled.
    w = std::max(w, 1);
    switch (shape) {
    case 0:
        cv::line(target, {x - s, y}, {x + s, y}, c, w, cv::LINE_8);
        cv::line(target, {x, y - s}, {x, y + s}, c, w, cv::LINE_8);
        break;
    // cv::circle rejects a negative radius, so a negative size shrinks to a single centre point.
    case 1: cv::circle(target, {x, y}, std::max(s, 0), c, w, cv::LINE_8); break;
    case 2: cv::circle(target, {x, y}, std::max(s, 0), c, cv::FILLED, cv::LINE_8); break;
    case 3: cv::rectangle(target, cv::Point(x - s, y - s), cv::Point(x + s, y + s), c, w, cv::LINE_8); break;
    case 4: cv::rectangle(target, cv::Point(x - s, y - s), cv::Point(x + s, y + s), c, cv::FILLED, cv::LINE_8); break;
    default: break;
    }
}

void TrackOverlay::DrawCentroidMark(const HZN_TrackObject& o)
{
    const HZN_VisualizStruct& v = Vis();
    if (!drawingEnabled || !v.showCentre) return;
    DrawMark(contourLayerHeader_, o.full.pos.x, o.full.pos.y, v.centreMarkSize, v.centreMarkShape,
             ScaledWidth(v.CentreLineWidth()), o.cogColor.scalar);
}

// Draws the same mark as DrawCentroidMark but does not test drawingEnabled or showCentre; the
// caller decides whether it is wanted.
void TrackOverlay::DrawCenterMark(const HZN_TrackObject& o)
{
    const HZN_VisualizStruct& v = Vis();
    DrawMark(contourLayerHeader_, o.full.pos.x, o.full.pos.y, v.centreMarkSize, v.centreMarkShape,
             ScaledWidth(v.CentreLineWidth()), o.cogColor.scalar);
}

void TrackOverlay::DrawTrackingWindow(const HZN_TrackObject& o)
{
    const HZN_VisualizStruct& v = Vis();
    if (!drawingEnabled || !v.trackingWindowShown || contourLayerHeader_.empty()) return;
    // cv::rectangle includes both corners, hence the -1: a window at x = 10 with width 20 ends at
    // column 29.
    cv::rectangle(contourLayerHeader_, cv::Point(o.full.winX, o.full.winY),
                  cv::Point(o.full.winX + o.full.winW - 1, o.full.winY + o.full.winH - 1), o.windowColor.scalar,
                  std::max(v.WindowLineWidth(), 1), cv::LINE_8);
}

// Draws the object's fitted ellipse if it has one and asks for it, otherwise the contour itself.
// In both cases the fill comes first so that the outline stays visible on top.
void TrackOverlay::DrawContourInto(cv::Mat& target, const HZN_TrackObject& o)
{
    const HZN_VisualizStruct& v = Vis();
    if (target.empty() || o.contourIndex < 0 || o.contourList < 0 || o.contourList >= kContourSets) return;
    if (!v.showContour && !v.fillContour) return;
    const ContourSet& set = contourSets[static_cast<std::size_t>(o.contourList)];
    if (o.contourIndex >= static_cast<int>(set.contours.size())) return;
    if (o.HasEllipse() && o.drawEllipse) {
        const cv::Point centre(o.full.pos.x, o.full.pos.y);
        const cv::Size axes(static_cast<int>(o.ellipseMajor), static_cast<int>(o.ellipseMinor));
        if (v.fillContour)
            cv::ellipse(target, centre, axes, o.ellipseAngle, 0, 360, o.fillColor.scalar, cv::FILLED, cv::LINE_8);
        if (v.showContour)
            cv::ellipse(target, centre, axes, o.ellipseAngle, 0, 360, o.contourColor.scalar, 1, cv::LINE_8);
        return;
    }
    // OpenCV expects one hierarchy entry per contour, so a hierarchy of another length is replaced
    // by an empty one. With a matching hierarchy the fill takes in all nested levels and leaves
    // holes open, while the outline uses level 0 and draws this contour alone.
    const bool haveHierarchy = set.hierarchy.size() == set.contours.size();
    const std::vector<cv::Vec4i> none;
    if (v.fillContour)
        cv::drawContours(target, set.contours, o.contourIndex, o.fillColor.scalar, cv::FILLED, cv::LINE_8,
                         haveHierarchy ? set.hierarchy : none, INT_MAX, set.offset);
    if (v.showContour)
        cv::drawContours(target, set.contours, o.contourIndex, o.contourColor.scalar, 1, cv::LINE_8,
                         haveHierarchy ? set.hierarchy : none, 0, set.offset);
}

void TrackOverlay::DrawObjectContour(const HZN_TrackObject& o) { DrawContourInto(contourLayerHeader_, o); }

// Allocate does not create fileOverlay; while it is empty, nothing is drawn.
void TrackOverlay::DrawMarkerContour(const HZN_TrackObject& o) { DrawContourInto(fileOverlay, o); }

// Fills the contours of the object's set in one common colour, stopping after the first
// kMaxFilledContours. With severalObjects set, the object's own contour is skipped and the point
// count is not looked at; otherwise fourPointRule drops contours of fewer than 4 points.
void TrackOverlay::FillAllInto(cv::Mat& target, const HZN_TrackObject& o, bool fourPointRule)
{
    const HZN_VisualizStruct& v = Vis();
    if (target.empty() || !v.fillAllContours || o.contourList < 0 || o.contourList >= kContourSets) return;
    const ContourSet& set = contourSets[static_cast<std::size_t>(o.contourList)];
    const int n = std::min(static_cast<int>(set.contours.size()), kMaxFilledContours);
    for (int i = 0; i < n; ++i) {
        if (o.severalObjects) {
            if (i == o.contourIndex) continue;
        } else if (fourPointRule && set.contours[static_cast<std::size_t>(i)].size() < 4) {
            continue;
        }
        cv::drawContours(target, set.contours, i, v.fillAllColor.scalar, cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX,
                         set.offset);
    }
}

void TrackOverlay::FillAllContours(const HZN_TrackObject& o) { FillAllInto(contourLayerHeader_, o, true); }

void TrackOverlay::FillAllMarkerContours(const HZN_TrackObject& o) { FillAllInto(fileOverlay, o, false); }

// Moves one contour from half-size window coordinates to full-size image coordinates by shifting
// first and doubling after: x = 10 with dx = 3 becomes 26. The stored points are overwritten, so a
// second call on the same contour would scale it again. Nothing changes when all contours are to
// be filled or when neither outline nor fill is shown.
void TrackOverlay::ScaleContourToFull(const HZN_TrackObject& o, int dx, int dy)
{
    const HZN_VisualizStruct& v = Vis();
    if (v.fillAllContours || !(v.showContour || v.fillContour)) return;
    if (o.contourIndex < 0 || o.contourList < 0 || o.contourList >= kContourSets) return;
    ContourSet& set = contourSets[static_cast<std::size_t>(o.contourList)];
    if (o.contourIndex >= static_cast<int>(set.contours.size())) return;
    for (cv::Point& p : set.contours[static_cast<std::size_t>(o.contourIndex)]) p = {(p.x + dx) * 2, (p.y + dy) * 2};
}

void TrackOverlay::DrawObjectTrack(const HZN_TrackObject& o, const ArenaView* arena, bool suppressWindow)
{
    DrawObjectTrackFrom(o, o.full.prevPos, true, arena, suppressWindow);
}

void TrackOverlay::DrawObjectTrackFrom(const HZN_TrackObject& o, PackedPoint from, bool hasFrom, const ArenaView* arena,
                                       bool suppressWindow)
{
    // A lost object has no centre to mark: its position is a guess, or 0,0
    // once the search starts over, and its search window is no tracking
    // window to show.
    if (!o.found) return;
    const HZN_VisualizStruct& v = Vis();
    if (hasFrom) {
        const PackedPoint p1 = from;
        const PackedPoint p2 = o.full.pos;
        // A coordinate below 1 counts as no position. Without this test, a previous point of 0,0
        // would draw a line from the image corner to the object.
        const bool valid = p1.x >= 1 && p1.y >= 1 && p2.x >= 1 && p2.y >= 1;
        const bool inside = arena == nullptr || !arena->HasShapes() ||
                            !arena->SegmentCrossesRegion(p1.x, p1.y, p2.x, p2.y);
        // The whole track passes no reference counts, unlike the partial track, whose segments are
        // erased one by one. This condition does not include drawingEnabled, which governs the
        // mark and the window below.
        if (valid && inside && !wholeTrack_.empty())
            DrawTrackSegment(p1, p2, wholeTrack_.data(), nullptr, wholeTrackHeader_, o.trackColor.Packed(),
                             o.cogColor.scalar, v.TrackLineWidth(), arena);
    }
    DrawCentroidMark(o);
    if (!suppressWindow && drawingEnabled && v.trackingWindowShown && !v.windowSuppressed &&
        !contourLayerHeader_.empty())
        cv::rectangle(contourLayerHeader_, cv::Point(o.full.winX, o.full.winY),
                      cv::Point(o.full.winX + o.full.winW - 1, o.full.winY + o.full.winH - 1), o.windowColor.scalar,
                      std::max(ScaledWidth(v.WindowLineWidth()), 1), cv::LINE_8);
}

// Draws the shaft between the given points and two head strokes ending at x2, y2. The angle is in
// radians and turns only the head, so it has to agree with the shaft's direction. At angle 0, a
// head of 10 on a tip at 100,50 starts its strokes at 90,55 and 90,45; positive angles turn the
// head counterclockwise on screen.
void TrackOverlay::DrawArrow(int x1, int y1, int x2, int y2, double angle, const cv::Scalar& colour, int headLength)
{
    if (contourLayerHeader_.empty()) return;
    cv::line(contourLayerHeader_, {x1, y1}, {x2, y2}, colour, 2, cv::LINE_8);
    const int head = headLength;
    const double c = std::cos(-angle);
    const double s = std::sin(-angle);
    // NOLINTBEGIN(bugprone-integer-division): half the head in whole pixels, as the arrow is drawn
    const double pts[2][2] = {{-static_cast<double>(head), static_cast<double>(head / 2)},
                              {-static_cast<double>(head), -static_cast<double>(head / 2)}};
    // NOLINTEND(bugprone-integer-division)
    for (const auto& p : pts) {
        const int hx = static_cast<int>(p[0] * c - p[1] * s) + x2;
        const int hy = static_cast<int>(p[0] * s + p[1] * c) + y2;
        cv::line(contourLayerHeader_, {hx, hy}, {x2, y2}, colour, 2, cv::LINE_8);
    }
}

// Builds a weight image in images.single: the contour is filled with 255, masked with objectImage,
// and reduced by the threshold, so brighter pixels pull the centre harder. The result stays 0,0 if
// an input does not fit or no weight is left, so callers must treat that pair as no measurement.
void TrackOverlay::ContourCentroid(HZN_TrackImages& images, const cv::Mat& objectImage, const cv::Rect& searchRect,
                                   int slot, int contourIndex, int offsetX, int offsetY, int width, int height,
                                   int threshold, float centre[2])
{
    centre[0] = centre[1] = 0.0f;
    if (slot < 0 || slot >= kContourSets || images.single.empty() || objectImage.size() != images.single.size() ||
        objectImage.type() != CV_8UC1)
        return;
    const ContourSet& set = contourSets[static_cast<std::size_t>(slot)];
    if (contourIndex < 0 || contourIndex >= static_cast<int>(set.contours.size())) return;
    const cv::Rect bounds(0, 0, images.single.cols, images.single.rows);
    const cv::Rect region = searchRect & bounds;
    if (region.empty()) return;
    // Copying a cv::Mat shares its pixels, so everything below writes into images.single. It must
    // not share memory with objectImage, which would otherwise be cleared before it is read.
    cv::Mat work = images.single;
    work(region).setTo(0);
    // The contour is placed by the corner of searchRect; the set's own offset plays no part here.
    cv::drawContours(work, set.contours, contourIndex, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX,
                     searchRect.tl());
    ParallelImageOps::AndInPlace(objectImage.ptr(region.y, region.x), static_cast<int>(objectImage.step),
                                 work.ptr(region.y, region.x), static_cast<int>(work.step), region.width,
                                 region.height);
    // Saturating subtraction with scale factor 1: (v - value) / 2, rounded half to even.
    const int value = threshold > 0 ? threshold - 1 : threshold;
    for (int y = region.y; y < region.y + region.height; ++y) {
        std::uint8_t* row = work.ptr(y);
        for (int x = region.x; x < region.x + region.width; ++x) {
            const int d = row[x] - value;
            if (d <= 0) {
                row[x] = 0;
                continue;
            }
            int q = d >> 1;
            if ((d & 1) && (q & 1)) ++q;  // half: to the even neighbour
            // The upper clamp takes effect only for negative thresholds, where the halved
            // difference can exceed a byte.
            row[x] = static_cast<std::uint8_t>(std::min(q, 255));
        }
    }
    const cv::Rect mrect = cv::Rect(searchRect.x + offsetX, searchRect.y + offsetY, width, height) & bounds;
    if (mrect.empty()) return;
    const cv::Moments m = cv::moments(work(mrect), false);
    if (m.m00 > 0) {
        // Moments are relative to the measured rectangle, so its corner is added back. Using the
        // clipped corner keeps the centre right when the rectangle sticks out of the image.
        centre[0] = static_cast<float>(mrect.x + m.m10 / m.m00);
        centre[1] = static_cast<float>(mrect.y + m.m01 / m.m00);
    }
}

void TrackOverlay::FitEllipse(const cv::Mat& objectImage, HZN_TrackObject& o, const std::vector<cv::Point>& contour)
{
    // The result is cleared and marked as computed before any test, so an early return leaves
    // ellipseValid false and no values from an earlier fit.
    o.ellipseValid = false;
    o.ellipseComputed = true;
    o.ellipseMajor = o.ellipseMinor = o.ellipseAngle = 0.0;
    if (contour.empty() || objectImage.empty() || objectImage.type() != CV_8UC1) return;
    const TrackingBlock& b = o.Working();
    cv::Rect r = cv::boundingRect(contour);
    // Contour points are relative to the object's working window; its corner moves the rectangle
    // into image coordinates.
    r.x += b.winX;
    r.y += b.winY;
    r &= cv::Rect(0, 0, objectImage.cols, objectImage.rows);
    if (r.empty()) return;
    const cv::Moments m = cv::moments(objectImage(r), false);
    if (m.m00 <= 0) return;
    // Pixels are 0 or 255, so dividing by 255 gives moments in which each set pixel counts as 1.
    const double mu20 = m.mu20 / 255.0;
    const double mu02 = m.mu02 / 255.0;
    // The axis formulas below take y upwards; image rows run downwards, so the
    // mixed moment changes sign. Without this the fitted ellipse comes out
    // mirrored when it is drawn back over the frame.
    const double mu11 = -m.mu11 / 255.0;
    constexpr double kEps = 1e-5;
    double theta;
    if (std::fabs(mu02 - mu20) > kEps)
        theta = 0.5 * std::atan(2.0 * mu11 / (mu02 - mu20));
    else if (std::fabs(mu11) > kEps)
        theta = mu11 > 0 ? std::numbers::pi / 4 : -std::numbers::pi / 4;
    else
        theta = 0.0;  // round-symmetric: any axis will do
    // The inertia is extreme along theta and at right angles to it, but the arctangent does not
    // tell which is the smaller. Both are evaluated, and the axis with the smaller inertia becomes
    // the long one.
    const double theta2 = theta + std::numbers::pi / 2;
    auto inertia = [&](double t) {
        const float s = std::sin(static_cast<float>(t));
        const float c = std::cos(static_cast<float>(t));
        const float s2 = std::sin(static_cast<float>(2.0 * t));
        return mu11 * s2 + mu20 * s * s + mu02 * c * c;
    };
    const double i1 = inertia(theta);
    const double i2 = inertia(theta2);
    // A blob one pixel thick has no inertia about its own line, which would make the ratio below a
    // division by zero. Writing the tests as negated comparisons also rejects NaN.
    if (!(std::fabs(i1) > kEps && std::fabs(i2) > kEps)) return;
    const double imin = std::min(i1, i2);
    const double imax = std::max(i1, i2);
    if (!(imin > kEps) || !std::isfinite(imax)) return;
    const double ratio = imax / imin;
    double angle = (i1 < i2 ? theta : theta2) * 180.0 / std::numbers::pi;
    // Inverts the second moments of a solid ellipse to get its half axes. For inertias of 100 and
    // 400 the ratio is 4, which gives a of about 5.65 and bAxis of about 2.82.
    double a = std::pow(4.0 * ratio * std::sqrt(ratio) * imin / std::numbers::pi, 0.25);
    double bAxis = a / std::sqrt(ratio);
    if (bAxis > a) {
        std::swap(a, bAxis);
        angle += 90.0;
    }
    // An ellipse looks the same after half a turn, so -30 degrees is stored as 150.
    if (angle < 0.0)
        angle += 180.0;
    else if (angle > 180.0)
        angle -= 180.0;
    // Measured on the half-size image, the lengths need doubling for the full frame, while the
    // angle is unaffected by scale. This precedes the limit test, which therefore judges the final
    // length.
    if (o.halfResolution) {
        a *= 2.0;
        bAxis *= 2.0;
    }
    const double limit = 4.0 * std::max(objectImage.cols, objectImage.rows);
    if (!std::isfinite(a) || !std::isfinite(bAxis) || a > limit) return;
    o.ellipseMajor = a;
    o.ellipseMinor = bAxis;
    o.ellipseAngle = angle;
    o.ellipseValid = true;
}

// Compares whole pixels, fourth byte included, so only exact matches change. Bytes lie in memory
// as blue, green, red, 0: red 255, green 128, blue 0 is compared as 0x00FF8000. Images without 4
// channels are left alone.
void TrackOverlay::RecolorTrack(std::uint8_t oldR, std::uint8_t oldG, std::uint8_t oldB, std::uint8_t newR,
                                std::uint8_t newG, std::uint8_t newB)
{
    if (channels != 4 || wholeTrack_.empty()) return;
    const std::uint32_t from = oldB | (static_cast<std::uint32_t>(oldG) << 8) |
                               (static_cast<std::uint32_t>(oldR) << 16);
    const std::uint32_t to = newB | (static_cast<std::uint32_t>(newG) << 8) | (static_cast<std::uint32_t>(newR) << 16);
    if (from == to) return;  // a settings load sets every colour again, most of them unchanged
    for (std::vector<std::uint8_t>* img : {&wholeTrack_, &partialTrack_}) {
        std::uint8_t* base = img->data();
        // Each strip writes only its own rows, so strips do not touch each other's pixels.
        ParallelImageOps::RunStripsSized(height_, static_cast<long long>(img->size()), [&](int first, int rows) {
            for (int y = first; y < first + rows; ++y) {
                std::uint8_t* p = base + static_cast<std::size_t>(y) * width_ * 4;
                for (int x = 0; x < width_; ++x, p += 4) {
                    const std::uint32_t v = p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
                                            (static_cast<std::uint32_t>(p[2]) << 16) |
                                            (static_cast<std::uint32_t>(p[3]) << 24);
                    if (v == from) {
                        p[0] = static_cast<std::uint8_t>(to);
                        p[1] = static_cast<std::uint8_t>(to >> 8);
                        p[2] = static_cast<std::uint8_t>(to >> 16);
                        p[3] = 0;
                    }
                }
            }
            return 0;
        });
    }
}

// Cuts contour fills at the arena by ANDing the mask over the finished layer, so it has to run
// after the fills are drawn. It does nothing if only outlines are shown, and it needs 4 channels
// because the mask is applied as 4 bytes per pixel.
void TrackOverlay::ClipContourLayerToArena(const ArenaView* arena)
{
    const HZN_VisualizStruct& v = Vis();
    if (!drawingEnabled || arena == nullptr || !arena->HasRegionContour()) return;
    if (!(v.fillAllContours || v.fillContour)) return;
    cv::Mat& mask = trackImages.arenaMask32;
    if (mask.empty() || contourLayer_.empty() || channels != 4) return;
    ParallelImageOps::AndInPlace(mask.data, static_cast<int>(mask.step), contourLayer_.data(), width_ * 4, width_ * 4,
                                 height_);
}

void TrackOverlay::DrawComputingNotice()
{
    if (!drawingEnabled || contourLayerHeader_.empty()) return;
    // cv::putText takes the baseline as its origin, so y = textHeight puts the text just inside
    // the top edge; at scale 0.7 it is smaller than the height measured at 1.0.
    cv::putText(contourLayerHeader_, kComputingNotice, cv::Point(75, textHeight), fontFace, 0.7,
                cv::Scalar(255, 255, 255, 0), 1, cv::LINE_8);
}

}  // namespace brennot
