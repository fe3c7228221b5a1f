/*
 * Draws disks, lines and box outlines into a caller's integer mask, and fills polygons through a
 * grid of per-pixel counters. Bounds are settled before the pixel loops, which then write
 * unchecked, so width and height must fit the mask's real storage. Thick lines are offset thin
 * lines clipped one by one. Polygon filling has two stages: outer and hole contours are counted
 * into a CoverageGrid, in any order, and a fill pass then compares the counters. Counts add up
 * across calls, so a grid reused for another region must be cleared first.
 */
#include "engine/design/RasterPrimitives.h"

#include "engine/design/ZoneRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brennot::design {

namespace {
inline bool insideMask(int x, int y, int width, int height) { return x >= 0 && x < width && y >= 0 && y < height; }
// Truncates towards zero: 7 gives 3, -3 gives -1 and -1 gives 0, so a coordinate just outside the
// mask can land on its first row or column.
inline int halveInt(int v) { return static_cast<int>(v * 0.5); }
}  // namespace

namespace {
// Rows or columns c with c >= centre - r and c < centre + r, limited to [0, size).
bool diskRange(double centre, int radius, int size, int& first, int& end)
{
    // NaN and infinity have no int value. The comparison with 0 and size also comes before the
    // casts, which keeps both casts within int range.
    if (!std::isfinite(centre)) return false;
    const double lo = centre - radius, hi = centre + radius;
    if (hi <= 0.0 || lo >= size) return false;
    // Truncation can start the range up to one pixel early, which the distance tests of the
    // callers make up for. Centre 5.5 with radius 2 gives first = 3 and end = 8, though 3 lies 2.5
    // away.
    first = lo < 0.0 ? 0 : static_cast<int>(lo);
    end = hi > size ? size : static_cast<int>(std::ceil(hi));
    return first < end;
}

// Visits the clipped bounding square of the disk and hands each pixel its squared distance d2 from
// the centre. Corners of the square are passed on too, so the callback must compare d2 with r * r
// itself.
template <typename Pixel>
void forDisk(double cx, double cy, int width, int height, int radius, bool halve, Pixel&& pixel)
{
    if (halve) {
        cx *= 0.5;
        cy *= 0.5;
        // A radius of 1 becomes 0 here, so such a disk leaves no pixel in a half-size mask.
        radius = halveInt(radius);
    }
    int i0, i1, j0, j1;
    if (radius <= 0 || !diskRange(cy, radius, height, i0, i1) || !diskRange(cx, radius, width, j0, j1)) return;
    const float r = static_cast<float>(radius);
    for (int i = i0; i < i1; ++i) {
        if (!(i < cy + radius)) continue;
        const float di = static_cast<float>(i - cy);
        for (int j = j0; j < j1; ++j) {
            if (!(j < cx + radius)) continue;
            const float dj = static_cast<float>(j - cx);
            pixel(j, i, r, dj * dj + di * di);
        }
    }
}
}  // namespace

void FillDisk(double cx, double cy, IntMask mask, int width, int height, std::uint32_t value, int radius, bool halve)
{
    if (!mask.values) return;
    forDisk(cx, cy, width, height, radius, halve, [&](int x, int y, float r, float d2) {
        // The comparison is strict: around a whole-number centre, radius 1 sets one pixel and
        // radius 2 a 3 x 3 block.
        if (d2 < r * r) mask.At(x, y) = value;
    });
}

void DrawHandleDisk(double cx, double cy, IntMask mask, int width, int height, std::uint32_t ringValue, int radius,
                    bool halve, std::uint32_t innerValue)
{
    if (!mask.values) return;
    forDisk(cx, cy, width, height, radius, halve, [&](int x, int y, float r, float d2) {
        const float r2 = r * r;
        // Since 2r - 1 equals r² - (r - 1)², the ring is the part farther than r - 1 from the
        // centre. With r = 4, d2 = 9 leaves 7 and is inner, while d2 = 10 leaves 6 and is ring.
        if (r2 > d2) mask.At(x, y) = (2.0f * r - 1.0f > r2 - d2) ? ringValue : innerValue;
    });
}

void DrawLine(int x1, int y1, int x2, int y2, IntMask mask, int width, int height, std::uint32_t value, bool halve)
{
    if (halve) {
        x1 = halveInt(x1);
        y1 = halveInt(y1);
        x2 = halveInt(x2);
        y2 = halveInt(y2);
    }
    // With both ends inside, every step between them stays in their bounding box, so the loops
    // below need no test per pixel.
    if (!mask.values || !insideMask(x1, y1, width, height) || !insideMask(x2, y2, width, height)) return;
    const int dx = x2 - x1, dy = y2 - y1;
    const int sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    const int adx = std::abs(dx), ady = std::abs(dy);
    int x = x1, y = y1;
    mask.At(x, y) = value;
    if (adx >= ady) {
        // A tie (d = 0) stays on the current row. From (0, 0) to (4, 2), d runs 0, 4, 0, 4 and the
        // pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
        int d = 2 * ady - adx;
        for (int k = 0; k < adx; ++k) {
            x += sx;
            if (d >= 1) {
                y += sy;
                d += 2 * (ady - adx);
            } else {
                d += 2 * ady;
            }
            mask.At(x, y) = value;
        }
    } else {
        int d = 2 * adx - ady;
        for (int k = 0; k < ady; ++k) {
            y += sy;
            if (d >= 1) {
                x += sx;
                d += 2 * (adx - ady);
            } else {
                d += 2 * adx;
            }
            mask.At(x, y) = value;
        }
    }
}

namespace {
// Moves `p` along the segment towards `q` onto the borders it lies beyond.
// Returns false when it cannot be brought inside (the segment misses the mask).
bool clipEnd(SegmentEnd& p, const SegmentEnd& q, int width, int height)
{
    const int maxX = width - 1, maxY = height - 1;
    double px = p.x, py = p.y;
    // Fixing x can push y over a border and fixing y can then push x over one, hence a second pass
    // before giving up.
    for (int pass = 0; pass < 2; ++pass) {
        if (px < 0 || px > maxX) {
            const double bx = px < 0 ? 0.0 : maxX;
            const double run = q.x - px;
            // A run below one pixel would mean dividing by zero or nearly so; a slope of 1 stands
            // in.
            const double slope = std::abs(run) < 1.0 ? 1.0 : (q.y - py) / run;
            // In a 10 x 10 mask, (-4, 2) towards (4, 6) has slope 0.5 and moves to (0, 4).
            py = std::floor(py + slope * (bx - px));
            px = bx;
        }
        if (py < 0 || py > maxY) {
            const double by = py < 0 ? 0.0 : maxY;
            const double run = q.y - py;
            const double slope = std::abs(run) < 1.0 ? 1.0 : (q.x - px) / run;
            px = std::floor(px + slope * (by - py));
            py = by;
        }
        if (px >= 0 && px <= maxX && py >= 0 && py <= maxY) {
            p.x = static_cast<int>(px);
            p.y = static_cast<int>(py);
            return true;
        }
    }
    return false;
}
}  // namespace

void ClipSegment(SegmentEnd& p1, SegmentEnd& p2, int width, int height)
{
    const int maxX = width - 1, maxY = height - 1;
    const auto reject = [&] { p1 = p2 = SegmentEnd{-1, -1}; };
    if (width <= 0 || height <= 0 || (p1.x < 0 && p2.x < 0) || (p1.y < 0 && p2.y < 0) || (p1.x > maxX && p2.x > maxX) ||
        (p1.y > maxY && p2.y > maxY)) {
        reject();
        return;
    }
    // Both ends are clipped against the original opposite end, so rounding at the first does not
    // tilt the line used for the second.
    const SegmentEnd o1 = p1, o2 = p2;
    if (!insideMask(p1.x, p1.y, width, height) && !clipEnd(p1, o2, width, height)) {
        reject();
        return;
    }
    if (!insideMask(p2.x, p2.y, width, height) && !clipEnd(p2, o1, width, height)) reject();
}

void DrawThickLine(int x1, int y1, int x2, int y2, IntMask mask, int width, int height, int thickness,
                   std::uint32_t value, bool skip, bool halve)
{
    if (skip || !mask.values) return;
    if (halve) {
        x1 = halveInt(x1);
        y1 = halveInt(y1);
        x2 = halveInt(x2);
        y2 = halveInt(y2);
        // Half size throughout, but a line never vanishes.
        if (thickness > 1) thickness = halveInt(thickness);
    }
    // A line wider than the mask looks the same as one just as wide; the bound
    // keeps a damaged line width from looping for ever.
    thickness = std::clamp(thickness, 0, 2 * (std::max(width, 0) + std::max(height, 0)) + 1);
    // Copies run from offset h on one side to the other: width 3 gives -1, 0, 1. An even width has
    // one copy more on the side where it starts, which is the left of the drawing direction as
    // seen on screen.
    const int h = thickness / 2;
    const bool shiftInY = std::abs(y2 - y1) < std::abs(x2 - x1);
    int offset, step;
    if (shiftInY) {
        offset = x2 >= x1 ? -h : h;
        step = x2 >= x1 ? 1 : -1;
    } else {
        offset = y2 < y1 ? -h : h;
        step = y2 < y1 ? 1 : -1;
    }
    for (int k = 0; k < thickness; ++k, offset += step) {
        SegmentEnd a{x1, y1}, b{x2, y2};
        if (shiftInY) {
            a.y += offset;
            b.y += offset;
        } else {
            a.x += offset;
            b.x += offset;
        }
        // Clipping each copy separately keeps the visible part of a thick line whose centre line
        // lies outside the mask.
        ClipSegment(a, b, width, height);
        // The coordinates are already halved. Halving again would also turn the -1 of a rejected
        // segment into 0, a valid pixel.
        DrawLine(a.x, a.y, b.x, b.y, mask, width, height, value, false);
    }
    // The caps use the unclipped ends, so a cap centred outside still paints the part that reaches
    // in. Widths below 2 have h = 0 and no caps.
    FillDisk(x1, y1, mask, width, height, value, h, false);
    FillDisk(x2, y2, mask, width, height, value, h, false);
}

void DrawRectOutline(int cx, int cy, int halfW, int halfH, IntMask mask, int width, int height, int thickness,
                     std::uint32_t value, bool halve)
{
    // The corners are visited clockwise on screen, so with positive half sizes the extra copy of
    // an even thickness falls outside the box on all four edges.
    const int l = cx - halfW, r = cx + halfW, t = cy - halfH, b = cy + halfH;
    DrawThickLine(l, t, r, t, mask, width, height, thickness, value, false, halve);
    DrawThickLine(r, t, r, b, mask, width, height, thickness, value, false, halve);
    DrawThickLine(r, b, l, b, mask, width, height, thickness, value, false, halve);
    DrawThickLine(l, b, l, t, mask, width, height, thickness, value, false, halve);
}

// The cell count is computed from width_ and height_, so those members must stay declared before
// cells_.
CoverageGrid::CoverageGrid(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), cells_(static_cast<std::size_t>(width_) * height_)
{
}

void CoverageGrid::Clear() { std::fill(cells_.begin(), cells_.end(), CoverageCell{}); }

ScanVertex ScanVertex::From(double x, double y) { return ScanVertex{x, PixelCoord(x + 0.5), y, PixelCoord(y + 0.5)}; }

// Pairing the sorted crossings applies the even-odd rule within one polygon; separate polygons
// stack in the counters instead.
void AccumulatePolygonCoverage(int n, const ScanVertex* vertices, int yFirst, int yLast, int width, int height,
                               CoverageGrid& grid, bool isHole)
{
    if (n < 2 || !vertices) return;
    width = std::min(width, grid.Width());
    height = std::min(height, grid.Height());
    std::vector<int> crossings;
    crossings.reserve(static_cast<std::size_t>(n));
    const int yStart = std::max(yFirst, 0);
    const int yEnd = std::min(yLast, height - 1);
    for (int y = yStart; y <= yEnd; ++y) {
        crossings.clear();
        for (int i = 0, prev = n - 1; i < n; prev = i++) {
            const ScanVertex& c = vertices[i];
            const ScanVertex& p = vertices[prev];
            // Each edge owns the rows above its smaller yRounded up to and including the larger: 2
            // to 6 covers rows 3 to 6. A vertex shared by two edges is thus not counted twice on
            // the way through, and horizontal edges never divide by zero below.
            if ((y > c.yRounded && y <= p.yRounded) || (y > p.yRounded && y <= c.yRounded)) {
                // Rows follow the rounded y but columns the exact x: from (10, 2) to (20, 6), row
                // 4 has t = 0.5 and x = 15.
                const double t = static_cast<double>(y - c.yRounded) / (p.yRounded - c.yRounded);
                crossings.push_back(PixelCoord(t * (p.x - c.x) + c.x));
            }
        }
        if (y == 0) continue;  // row 0 is never counted
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int x0 = crossings[k], x1 = crossings[k + 1];
            // The crossings are sorted, so all later pairs lie beyond the right border as well.
            if (x0 >= width) break;
            if (x1 <= 0) continue;
            const int from = std::max(x0, 1), to = std::min(x1, width - 1);
            for (int x = from; x <= to; ++x) {
                CoverageCell& cell = grid.At(x, y);
                if (isHole)
                    ++cell.holes;
                else
                    ++cell.outer;
            }
        }
    }
}

void FillCoveredSpans(const CoverageGrid& grid, IntMask mask, int width, int height, std::uint32_t insideValue,
                      std::uint32_t holeValue)
{
    if (!mask.values) return;
    width = std::min(width, grid.Width());
    height = std::min(height, grid.Height());
    for (int y = 1; y < height; ++y) {
        std::uint32_t* row = mask.Row(y);
        ForEachCoverageRun(grid, y, true, [&](int x1, int x2, const CoverageCell& c) {
            // A hole cancels one outer contour: 1 outer with 1 hole gets holeValue, 2 outer with 1
            // hole stays inside.
            const std::uint32_t v = c.holes >= c.outer ? holeValue : insideValue;
            const int from = std::max(x1, 1), to = std::min(x2, width - 1);
            for (int x = from; x <= to; ++x) row[x] = v;
        });
    }
}

void FillAllSpans(const CoverageGrid& grid, IntMask mask, int width, int height, std::uint32_t outsideValue,
                  std::uint32_t insideValue)
{
    if (!mask.values) return;
    width = std::min(width, grid.Width());
    height = std::min(height, grid.Height());
    for (int y = 1; y < height; ++y) {
        std::uint32_t* row = mask.Row(y);
        ForEachCoverageRun(grid, y, false, [&](int x1, int x2, const CoverageCell& c) {
            // Uncovered cells compare 0 >= 0 and so get outsideValue. Only row 0 and column 0 keep
            // what the mask held before.
            const std::uint32_t v = c.holes >= c.outer ? outsideValue : insideValue;
            const int from = std::max(x1, 1), to = std::min(x2, width - 1);
            for (int x = from; x <= to; ++x) row[x] = v;
        });
    }
}

}  // namespace brennot::design
