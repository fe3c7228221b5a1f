#pragma once
// A freehand polygon. While it is drawn its points are frame pixels; once
// finished with NormalizePoints they are relative to the centre and divided
// by the half sizes (the box of the points becomes [-1, 1] x [-1, 1]), and
// the outline is built from them like a rectangle's from its corners.
// Threading: see HZN_Shape.

#include "engine/design/HZN_RectangleShape.h"

namespace brennot {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const PointF&) const = default;
};

/// The most points a polygon holds. The editor adds a point a click (and
/// refuses crossings), so no drawn polygon comes near it; the readers refuse
/// a file that gives more, whose outline would keep the clipper busy for
/// seconds at every load.
inline constexpr int kMaxFreehandPoints = 10000;

class HZN_FreehandShape : public HZN_RectangleShape {
public:
    /// An empty polygon: no points, no outline, half sizes 0.
    HZN_FreehandShape(std::int32_t channel, float angle, std::int32_t combineOperation, std::int32_t labelNumber,
                      std::int32_t lineWidth);

    void Rebuild() override;
    std::unique_ptr<HZN_Shape> Clone() const override;

    /// Appends a point in frame pixels.
    void AddPoint(float x, float y);
    /// Overwrites point n; false for an index out of range.
    bool SetPoint(int n, float x, float y);
    int PointCount() const { return static_cast<int>(points.size()); }

    /// Finishes the polygon: takes the box of the points as centre and half
    /// sizes, normalises the points and rebuilds the outline. A box of zero
    /// width or height gets a half size of 1, so the outline stays finite (a
    /// line that contains no point). Returns false when the polygon is not a
    /// usable area: fewer than 3 points, or all on one x or one y.
    bool NormalizePoints();

    /// Sets outline vertex n to (x, y), renormalises from the outline's
    /// integer box and rebuilds. False (nothing changed) for an index out of range.
    bool MoveOutlineVertex(float x, float y, int n);

    /// While drawing: whether the segment from the last point to (x, y)
    /// crosses one of the earlier segments. False with fewer than 3 points.
    bool NewSegmentCrosses(float x, float y) const;
    /// Whether the closing segment (last point to first) crosses a segment
    /// from point 2 onward. False with fewer than 5 points.
    bool ClosingSegmentCrosses() const;

    std::vector<PointF> points;
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::int32_t minXIndex = -1, maxXIndex = -1, minYIndex = -1, maxYIndex = -1;

private:
    void UpdateIntegerBounds(const std::vector<PointD>& vertices);
};

}  // namespace brennot
