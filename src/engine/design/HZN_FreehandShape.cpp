/*
 * Collects points and turns them into a polygon in unit form, so that later moving or resizing
 * needs only a new centre or half sizes and a rebuild. AddPoint and the crossing checks work on
 * the points as drawn; NormalizePoints then converts them in place, and Rebuild can derive the
 * outline. MoveOutlineVertex goes the other way: it edits the outline and derives the geometry and
 * the points from it.
 */
#include "engine/design/HZN_FreehandShape.h"

#include <algorithm>

namespace brennot {

HZN_FreehandShape::HZN_FreehandShape(std::int32_t channel, float angle, std::int32_t op, std::int32_t label,
                                     std::int32_t lineWidth)
    : HZN_RectangleShape(kShapePolygon, channel, angle, op, label, lineWidth)
{
}

// Expects points in unit form. Points still in pixels would be multiplied by the half sizes, so
// NormalizePoints has to come first.
void HZN_FreehandShape::Rebuild()
{
    std::vector<std::array<float, 2>> unit(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) unit[i] = {points[i].x, points[i].y};
    RebuildFrom(unit);
}

std::unique_ptr<HZN_Shape> HZN_FreehandShape::Clone() const
{
    auto c = std::make_unique<HZN_FreehandShape>(channel, angle, combineOperation, labelNumber, lineWidth);
    // The new polygon starts without points; its outline, handles and transforms arrive with the
    // base fields, so no rebuild is needed once the points are copied.
    c->CopyBaseFrom(*this);
    c->unitCorners = unitCorners;
    c->points = points;
    c->minX = minX;
    c->maxX = maxX;
    c->minY = minY;
    c->maxY = maxY;
    c->minXIndex = minXIndex;
    c->maxXIndex = maxXIndex;
    c->minYIndex = minYIndex;
    c->maxYIndex = maxYIndex;
    return c;
}

void HZN_FreehandShape::AddPoint(float x, float y) { points.push_back(PointF{x, y}); }

bool HZN_FreehandShape::SetPoint(int n, float x, float y)
{
    if (n < 0 || n >= static_cast<int>(points.size())) return false;
    points[n] = PointF{x, y};
    return true;
}

// The strict comparisons keep the first vertex on a tie: of two vertices sharing the smallest x,
// the lower index is recorded. An empty list leaves the start values and indices of -1.
void HZN_FreehandShape::UpdateIntegerBounds(const std::vector<PointD>& vertices)
{
    minX = minY = 10000;
    maxX = maxY = -10000;
    minXIndex = maxXIndex = minYIndex = maxYIndex = -1;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const std::int32_t x = PixelCoord(vertices[i].x);
        const std::int32_t y = PixelCoord(vertices[i].y);
        const int idx = static_cast<int>(i);
        if (x < minX) {
            minX = x;
            minXIndex = idx;
        }
        if (x > maxX) {
            maxX = x;
            maxXIndex = idx;
        }
        if (y < minY) {
            minY = y;
            minYIndex = idx;
        }
        if (y > maxY) {
            maxY = y;
            maxYIndex = idx;
        }
    }
}

// Meant to run once, while the points are still pixels. A second run would take the unit values
// for pixels and move the centre to about (0, 0).
bool HZN_FreehandShape::NormalizePoints()
{
    pointCount = static_cast<std::int32_t>(points.size());
    outline.assign(points.size(), PointD{});
    if (points.empty()) {
        halfWidth = halfHeight = 0.0f;
        return false;
    }
    float bMinX = 10000.0f, bMinY = 10000.0f, bMaxX = -10000.0f, bMaxY = -10000.0f;
    for (const PointF& p : points) {
        bMinX = std::min(bMinX, p.x);
        bMaxX = std::max(bMaxX, p.x);
        bMinY = std::min(bMinY, p.y);
        bMaxY = std::max(bMaxY, p.y);
    }
    std::vector<PointD> framePoints(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) framePoints[i] = PointD{points[i].x, points[i].y};
    // Taken before the loop below overwrites the pixel positions with unit values.
    UpdateIntegerBounds(framePoints);

    const float hw = (bMaxX - bMinX) / 2.0f;
    const float hh = (bMaxY - bMinY) / 2.0f;
    centerX = bMinX + hw;
    centerY = bMinY + hh;
    // A polygon on one vertical or horizontal line has no extent in that
    // axis; a half size of 1 keeps its outline finite and where it was drawn.
    halfWidth = hw > 0.0f ? hw : 1.0f;
    halfHeight = hh > 0.0f ? hh : 1.0f;
    // With x running from 100 to 300, the centre is 200 and the half width 100, so 100 becomes -1,
    // 250 becomes 0.5 and 300 becomes 1.
    for (PointF& p : points) p = PointF{(p.x - centerX) / halfWidth, (p.y - centerY) / halfHeight};
    Rebuild();
    // Tests the measured hw and hh, because halfWidth and halfHeight have already had a zero
    // replaced by 1.
    return points.size() >= 3 && hw > 0.0f && hh > 0.0f;
}

bool HZN_FreehandShape::MoveOutlineVertex(float x, float y, int n)
{
    // The sizes must match because the loop below writes points[i] from outline[i]; a polygon not
    // yet normalised has points but no matching outline.
    if (n < 0 || n >= static_cast<int>(outline.size()) || points.size() != outline.size()) return false;
    outline[n] = PointD{x, y};
    UpdateIntegerBounds(outline);
    // Integer division drops the half pixel: x from 10 to 15 gives a half width of 2 and a centre
    // of 12, so the unit values run from -1 to 1.5 and the rebuild still returns the vertices to
    // 10 and 15.
    const int hw = (maxX - minX) / 2, hh = (maxY - minY) / 2;
    const int cx = minX + (maxX - minX) / 2, cy = minY + (maxY - minY) / 2;
    centerX = static_cast<float>(cx);
    centerY = static_cast<float>(cy);
    // An integer half size of 0 (a box one pixel wide or less) is taken as 1.
    halfWidth = static_cast<float>(hw > 0 ? hw : 1);
    halfHeight = static_cast<float>(hh > 0 ? hh : 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = PointF{static_cast<float>((outline[i].x - cx) / halfWidth),
                           static_cast<float>((outline[i].y - cy) / halfHeight)};
    }
    Rebuild();
    return true;
}

bool HZN_FreehandShape::NewSegmentCrosses(float x, float y) const
{
    const std::size_t n = points.size();
    if (n < 3) return false;
    const PointF& last = points[n - 1];
    // Stops before the segment that ends in the last point, since the new one starts there and
    // would touch it. With 4 points, segments 0-1 and 1-2 are tested and 2-3 is left out.
    for (std::size_t i = 0; i + 2 < n; ++i) {
        if (SegmentsCross(last.x, last.y, x, y, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y))
            return true;
    }
    return false;
}

bool HZN_FreehandShape::ClosingSegmentCrosses() const
{
    const std::size_t n = points.size();
    if (n < 5) return false;
    const PointF& first = points[0];
    const PointF& last = points[n - 1];
    for (std::size_t i = 2; i + 2 < n; ++i) {
        if (SegmentsCross(last.x, last.y, first.x, first.y, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y))
            return true;
    }
    return false;
}

}  // namespace brennot
