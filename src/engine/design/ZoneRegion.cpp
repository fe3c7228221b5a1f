/*
 * Counts and boxes the contours of a region and runs the hit tests on plain vertex lists.
 * EvenOddContains and PolylineNear turn vertices into integers through TruncToInt32 first, while
 * EvenOddContainsF and SegmentsCross stay in doubles. Nothing here keeps state between calls.
 */
#include "engine/design/ZoneRegion.h"

#include <algorithm>
#include <cstdlib>

namespace brennot {

int ZoneRegion::OuterCount() const
{
    return static_cast<int>(
        std::count_if(contours.begin(), contours.end(), [](const RegionContour& c) { return !c.hole; }));
}

int ZoneRegion::HoleCount() const { return static_cast<int>(contours.size()) - OuterCount(); }

namespace {
void growBox(BoxD& box, const RegionContour& c)
{
    for (const PointD& p : c.vertices) {
        // The first vertex replaces the default box. Growing from its zeros would pull the origin
        // in: vertices (5,5) and (9,7) must give left 5, not 0.
        if (!box.valid) {
            box = BoxD{p.x, p.y, p.x, p.y, true};
            continue;
        }
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
}
}  // namespace

BoxD ZoneRegion::Bounds() const
{
    BoxD box;
    for (const RegionContour& c : contours) growBox(box, c);
    return box;
}

BoxD ZoneRegion::OuterBounds() const
{
    BoxD box;
    for (const RegionContour& c : contours)
        if (!c.hole) growBox(box, c);
    return box;
}

std::int32_t TruncToInt32(double v)
{
    // NaN alone differs from itself. It has to go first, because both range tests below are false
    // for it and the cast would then be undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

std::int32_t PixelCoord(double v)
{
    constexpr std::int32_t kLimit = std::int32_t{1} << 30;
    return std::clamp(TruncToInt32(v), -kLimit, kLimit);
}

bool EvenOddContains(const std::vector<PointD>& vertices, std::int32_t px, std::int32_t py)
{
    const std::size_t n = vertices.size();
    if (n == 0) return false;
    // No frame comes near 2^30 pixels; bounding the vertices there keeps every
    // difference and product below in 64 bits whatever a damaged file holds.
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    const auto coord = [&](double v) { return std::clamp<std::int64_t>(TruncToInt32(v), -kLimit, kLimit); };
    const std::int64_t x = px, y = py;
    bool inside = false;
    // Edges j -> j+1 for j = 0..n-2, then the closing edge n-1 -> 0.
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = (j + 1 < n) ? j + 1 : 0;
        const std::int64_t xj = coord(vertices[j].x), yj = coord(vertices[j].y);
        const std::int64_t xk = coord(vertices[k].x), yk = coord(vertices[k].y);
        // Skips edges with both ends on the same side of y. Horizontal edges go here too, so the
        // division below never sees zero, and y lies between yj and yk in what remains.
        if ((yj > y) == (yk > y)) continue;
        // Truncating division as in 32-bit integer arithmetic.
        const std::int64_t cross = xj + (y - yj) * (xk - xj) / (yk - yj);
        // Strict, so a left edge is inside and a right edge outside. In the square (0,0) to
        // (10,10), x = 0 passes only the crossing at 10 and toggles once; x = 10 passes none.
        if (x < cross) inside = !inside;
    }
    return inside;
}

bool EvenOddContainsF(const std::vector<PointD>& vertices, double px, double py)
{
    const std::size_t n = vertices.size();
    bool inside = false;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = (j + 1 < n) ? j + 1 : 0;
        const PointD& a = vertices[j];
        const PointD& b = vertices[k];
        if ((a.y > py) == (b.y > py)) continue;
        const double cross = a.x + (b.x - a.x) * (py - a.y) / (b.y - a.y);
        if (px < cross) inside = !inside;
    }
    return inside;
}

bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double rx = bx - ax, ry = by - ay;
    const double sx = dx - cx, sy = dy - cy;
    const double det = rx * sy - ry * sx;
    if (det == 0.0) return false;
    const double qx = cx - ax, qy = cy - ay;
    // t runs along a-b and u along c-d. For (0,0)-(10,0) and (5,-5)-(5,5), det is 100 and both
    // come out as 0.5, a crossing at the midpoints.
    const double t = (qx * sy - qy * sx) / det;
    const double u = (qx * ry - qy * rx) / det;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

bool PolylineNear(const std::vector<PointD>& vertices, int x, int y)
{
    if (vertices.size() < 2) return false;
    for (std::size_t j = 0; j + 1 < vertices.size(); ++j) {
        const int x0 = TruncToInt32(vertices[j].x), y0 = TruncToInt32(vertices[j].y);
        const int x1 = TruncToInt32(vertices[j + 1].x), y1 = TruncToInt32(vertices[j + 1].y);
        const int dx = x1 - x0, dy = y1 - y0;
        if (dx != 0 && dy != 0) {
            // The distance is measured vertically at the point's x. On the edge (0,0)-(10,20), x =
            // 5 gives lineY 10, so y = 13 is near and y = 14 is not.
            const double lineY = y0 + static_cast<double>(x - x0) * dy / dx;
            if (std::abs(lineY - y) <= 3.0 && lineY > std::min(y0, y1) && lineY < std::max(y0, y1)) return true;
        } else if (dy == 0 && dx != 0) {
            if (std::abs(y - y0) <= 3 && x > std::min(x0, x1) && x < std::max(x0, x1)) return true;
        } else if (dx == 0) {
            // An edge whose ends truncate to the same pixel also lands here and matches nothing,
            // as no y lies strictly between equal bounds.
            if (std::abs(x - x0) <= 3 && y > std::min(y0, y1) && y < std::max(y0, y1)) return true;
        }
    }
    return false;
}

}  // namespace brennot
