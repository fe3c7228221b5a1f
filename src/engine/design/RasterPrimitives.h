#pragma once
// Raster primitives that draw arenas, zones, shapes and handles into integer
// masks, and the coverage pass that fills polygon regions with their holes.
// Every primitive clips to [0, width) x [0, height). With `halve` set, all
// coordinates and radii are multiplied by 0.5 first (integers truncate), so
// the same shapes can be drawn into a half-size mask.
// Pure functions on caller-owned memory; not synchronised.

#include "engine/design/IntMask.h"

#include <cstdint>
#include <vector>

namespace brennot::design {

/// Sets every pixel whose centre lies strictly within `radius` of (cx, cy).
/// A radius of 0 sets nothing.
void FillDisk(double cx, double cy, IntMask mask, int width, int height, std::uint32_t value, int radius, bool halve);

/// A filled disk with a ring about one pixel wide in `ringValue`; the inside
/// gets `innerValue`.
void DrawHandleDisk(double cx, double cy, IntMask mask, int width, int height, std::uint32_t ringValue, int radius,
                    bool halve, std::uint32_t innerValue);

/// Bresenham line from (x1, y1) to (x2, y2), both ends included. Nothing is
/// drawn when either end lies outside the mask; clip first.
void DrawLine(int x1, int y1, int x2, int y2, IntMask mask, int width, int height, std::uint32_t value, bool halve);

/// A segment end as two ints, clipped in place by ClipSegment.
struct SegmentEnd {
    int x = 0;
    int y = 0;
};

/// Moves the ends of a segment that lie outside [0, width-1] x [0, height-1]
/// onto the border they cross. When both ends lie beyond the same border, or
/// the segment misses the mask, all four coordinates become -1 (DrawLine then
/// draws nothing).
void ClipSegment(SegmentEnd& p1, SegmentEnd& p2, int width, int height);

/// A line `thickness` pixels wide with round caps of radius thickness / 2,
/// made of offset copies of the segment, each clipped and drawn. Nothing
/// when `skip` is set. With `halve`, the thickness is halved too (but stays
/// at least 1).
void DrawThickLine(int x1, int y1, int x2, int y2, IntMask mask, int width, int height, int thickness,
                   std::uint32_t value, bool skip, bool halve);

/// The outline of the axis-parallel box (cx - halfW, cy - halfH)..(cx + halfW, cy + halfH).
void DrawRectOutline(int cx, int cy, int halfW, int halfH, IntMask mask, int width, int height, int thickness,
                     std::uint32_t value, bool halve);

/// Per pixel: how many hole contours and how many outer contours cover it.
struct CoverageCell {
    std::int32_t holes = 0;
    std::int32_t outer = 0;
    bool operator==(const CoverageCell&) const = default;
};

/// A zeroed grid of coverage cells, one per pixel.
class CoverageGrid {
public:
    CoverageGrid(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    CoverageCell& At(int x, int y) { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
    const CoverageCell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
    void Clear();

private:
    int width_;
    int height_;
    std::vector<CoverageCell> cells_;
};

/// A polygon vertex as the coverage pass takes it.
struct ScanVertex {
    double x = 0.0;
    std::int32_t xRounded = 0;  // trunc(x + 0.5)
    double y = 0.0;
    std::int32_t yRounded = 0;  // trunc(y + 0.5)
    static ScanVertex From(double x, double y);
};

/// Adds one polygon to the grid: for every row y from max(yFirst, 0) to
/// min(yLast, height - 1), the crossings of the edges are sorted and taken in
/// pairs, and columns max(x0, 1)..min(x1, width - 1) of the pair get their
/// hole or outer counter incremented. Row 0 is never counted.
void AccumulatePolygonCoverage(int n, const ScanVertex* vertices, int yFirst, int yLast, int width, int height,
                               CoverageGrid& grid, bool isHole);

/// Fills the covered runs of rows 1..height-1, columns 1..width-1: runs with
/// holes >= outer get holeValue, the others insideValue. Uncovered pixels
/// keep their values.
void FillCoveredSpans(const CoverageGrid& grid, IntMask mask, int width, int height, std::uint32_t insideValue,
                      std::uint32_t holeValue);

/// Fills every pixel of rows 1..height-1, columns 1..width-1: outsideValue
/// where holes >= outer (including uncovered pixels), insideValue elsewhere.
void FillAllSpans(const CoverageGrid& grid, IntMask mask, int width, int height, std::uint32_t outsideValue,
                  std::uint32_t insideValue);

/// Calls fn(x1, x2, cell) for every run of equal, covered cells of grid row y
/// (x1 <= x2, both inclusive). A cell whose pair differs from the run ends
/// the run and starts the next one. With `coveredOnly` false, uncovered runs
/// are reported too.
template <typename Fn>
void ForEachCoverageRun(const CoverageGrid& grid, int y, bool coveredOnly, Fn&& fn)
{
    const int w = grid.Width();
    int x = 0;
    while (x < w) {
        const CoverageCell c = grid.At(x, y);
        int end = x;
        while (end + 1 < w && grid.At(end + 1, y) == c) ++end;
        if (!coveredOnly || c.holes > 0 || c.outer > 0) fn(x, end, c);
        x = end + 1;
    }
}

}  // namespace brennot::design
