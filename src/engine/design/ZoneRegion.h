#pragma once
// Polygon regions of shapes and zones: contours of double vertices, each with
// a hole flag. A hole contour cuts its area out of the region. Plain values.

#include <cstdint>
#include <vector>

namespace brennot {

struct PointD {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PointD&) const = default;
};

struct RegionContour {
    std::vector<PointD> vertices;
    bool hole = false;  // true: the contour's area is cut out of the region
    bool operator==(const RegionContour&) const = default;
};

/// Box of a set of vertices, in frame pixels.
struct BoxD {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    bool valid = false;  // false for an empty set of vertices
};

/// The result of combining shapes: outer contours and hole contours. The
/// contours never cross each other (they come out of the polygon clipper).
struct ZoneRegion {
    std::vector<RegionContour> contours;

    bool empty() const { return contours.empty(); }
    int OuterCount() const;
    int HoleCount() const;
    /// Box of every contour (outer and hole).
    BoxD Bounds() const;
    /// Box of the outer contours only.
    BoxD OuterBounds() const;
    bool operator==(const ZoneRegion&) const = default;
};

/// A coordinate truncated toward zero to int32, saturating at the int32
/// range; NaN gives 0. Vertices from damaged settings never overflow a cast.
std::int32_t TruncToInt32(double v);

/// A pixel coordinate for the raster code: truncated toward zero and bounded
/// to +-2^30, far beyond any frame, so that offsets and differences never overflow.
std::int32_t PixelCoord(double v);

/// Even-odd point-in-polygon test in integer arithmetic, half-open in y:
/// vertices are truncated toward zero, an edge counts when exactly one of its
/// end y values is greater than py, and the crossing x is computed with a
/// truncating integer division. The closing edge (last to first) is included.
/// A point on an upper edge is inside, one on a lower edge is outside.
bool EvenOddContains(const std::vector<PointD>& vertices, std::int32_t px, std::int32_t py);

/// The same rule in float arithmetic (crossing x = xj + (xk - xj)(y - yj)/(yk - yj)).
bool EvenOddContainsF(const std::vector<PointD>& vertices, double px, double py);

/// Whether segment (a, b) and segment (c, d) intersect with both segment
/// parameters in [0, 1]. Parallel segments (zero determinant) never cross.
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

/// Whether the integer point lies within 3 pixels of one of the polyline's
/// edges (vertex 0 to 1, ..., last-1 to last; the closing edge is not tested).
/// Vertices are truncated to int; see HZN_Shape::IsNearOutline.
bool PolylineNear(const std::vector<PointD>& vertices, int x, int y);

}  // namespace brennot
