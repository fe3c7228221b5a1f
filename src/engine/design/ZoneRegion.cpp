#include "engine/design/ZoneRegion.h"

#include <algorithm>
#include <cstdlib>

namespace brennot {

int ZoneRegion::outerCount() const {
    return static_cast<int>(std::count_if(contours.begin(), contours.end(),
                                          [](const RegionContour& c) { return !c.hole; }));
}

int ZoneRegion::holeCount() const { return static_cast<int>(contours.size()) - outerCount(); }

namespace {
void growBox(BoxD& box, const RegionContour& c) {
    for (const PointD& p : c.vertices) {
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

BoxD ZoneRegion::bounds() const {
    BoxD box;
    for (const RegionContour& c : contours) growBox(box, c);
    return box;
}

BoxD ZoneRegion::outerBounds() const {
    BoxD box;
    for (const RegionContour& c : contours)
        if (!c.hole) growBox(box, c);
    return box;
}

bool EvenOddContains(const std::vector<PointD>& vertices, std::int32_t px, std::int32_t py) {
    const std::size_t n = vertices.size();
    if (n == 0) return false;
    bool inside = false;
    // Edges j -> j+1 for j = 0..n-2, then the closing edge n-1 -> 0.
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = (j + 1 < n) ? j + 1 : 0;
        const auto xj = static_cast<std::int32_t>(vertices[j].x);
        const auto yj = static_cast<std::int32_t>(vertices[j].y);
        const auto xk = static_cast<std::int32_t>(vertices[k].x);
        const auto yk = static_cast<std::int32_t>(vertices[k].y);
        if ((yj > py) == (yk > py)) continue;
        // 64-bit product: the same value as the 32-bit one wherever that does
        // not overflow, and no overflow for large coordinates.
        const std::int64_t num = static_cast<std::int64_t>(py - yj) * (xk - xj);
        const auto cross = static_cast<std::int64_t>(xj) + num / (yk - yj);
        if (px < cross) inside = !inside;
    }
    return inside;
}

bool EvenOddContainsF(const std::vector<PointD>& vertices, double px, double py) {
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

bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                   double dy) {
    const double rx = bx - ax, ry = by - ay;
    const double sx = dx - cx, sy = dy - cy;
    const double det = rx * sy - ry * sx;
    if (det == 0.0) return false;
    const double qx = cx - ax, qy = cy - ay;
    const double t = (qx * sy - qy * sx) / det;
    const double u = (qx * ry - qy * rx) / det;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

bool PolylineNear(const std::vector<PointD>& vertices, int x, int y) {
    if (vertices.size() < 2) return false;
    for (std::size_t j = 0; j + 1 < vertices.size(); ++j) {
        const int x0 = static_cast<int>(vertices[j].x), y0 = static_cast<int>(vertices[j].y);
        const int x1 = static_cast<int>(vertices[j + 1].x), y1 = static_cast<int>(vertices[j + 1].y);
        const int dx = x1 - x0, dy = y1 - y0;
        if (dx != 0 && dy != 0) {
            const double lineY = y0 + static_cast<double>(x - x0) * dy / dx;
            if (std::abs(lineY - y) <= 3.0 && lineY > std::min(y0, y1) && lineY < std::max(y0, y1))
                return true;
        } else if (dy == 0 && dx != 0) {
            if (std::abs(y - y0) <= 3 && x > std::min(x0, x1) && x < std::max(x0, x1)) return true;
        } else if (dx == 0) {
            if (std::abs(x - x0) <= 3 && y > std::min(y0, y1) && y < std::max(y0, y1)) return true;
        }
    }
    return false;
}

}  // namespace brennot
