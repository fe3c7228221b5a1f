// Raster primitives: clipping rules, thick-line offsets and caps, disks, and
// the coverage pass with its span fills (row 0 and column 0 never filled).

#include "engine/design/RasterPrimitives.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace brennot::design {
namespace {

// Nonzero, so that setPixels can tell a drawn pixel from a cleared one.
constexpr std::uint32_t V = 7;

// Collects the coordinates of the nonzero pixels. A pixel written with 0 looks the same as one
// left alone, so the tests that draw with 0 or prefill the buffer read single pixels instead.
std::set<std::pair<int, int>> setPixels(const IntMaskBuffer& b)
{
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.At(x, y) != 0) s.insert({x, y});
    return s;
}

TEST(RasterLine, AnEndOutsideDrawsNothingButAThickLineIsClipped)
{
    IntMaskBuffer b(20, 10);
    DrawLine(2, 2, 20, 5, b.Mask(), 20, 10, V, false);  // x = width is outside
    EXPECT_TRUE(setPixels(b).empty());
    DrawLine(2, 2, 19, 5, b.Mask(), 20, 10, V, false);
    auto px = setPixels(b);
    // Columns 2 to 19 make 19 - 2 + 1 = 18 pixels, so the slope of 3 rows over 17 columns doubles
    // none of them.
    EXPECT_EQ(px.size(), 18u);  // one pixel per column, both ends included
    EXPECT_TRUE(px.count({2, 2}) && px.count({19, 5}));
    // The first line also filled columns 2 to 19, so without this reset its pixels would be added
    // to the next count.
    b.Fill(0);
    // The end at x = 30 is outside, just as x = 20 was for DrawLine, yet columns 2 to 19 of row 2
    // are still drawn.
    DrawThickLine(2, 2, 30, 2, b.Mask(), 20, 10, 1, V, false, false);
    px = setPixels(b);
    EXPECT_EQ(px.size(), 18u);  // clipped at column 19
    EXPECT_TRUE(px.count({19, 2}));
}

TEST(RasterLine, DiagonalTiesTakeXAsMajorAxis)
{
    IntMaskBuffer b(10, 10);
    DrawLine(0, 0, 5, 5, b.Mask(), 10, 10, V, false);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(b.At(i, i), V) << i;
    // With six diagonal pixels checked above, a total of six shows that no step added a side
    // pixel.
    EXPECT_EQ(setPixels(b).size(), 6u);
}

TEST(RasterLine, ThicknessMakesOffsetCopiesAndRoundCaps)
{
    struct Case {
        int x1, x2, thickness;
        std::set<int> rows;
    };
    // Swapping the ends moves the extra copy of a two pixel line from row 4 to row 6, so the side
    // it falls on depends on the drawing direction.
    for (const Case& c : {Case{2, 12, 1, {5}}, Case{2, 12, 2, {4, 5}}, Case{12, 2, 2, {5, 6}}}) {
        IntMaskBuffer b(20, 12);
        DrawThickLine(c.x1, 5, c.x2, 5, b.Mask(), 20, 12, c.thickness, V, false, false);
        std::set<int> rows;
        // Column 7 is the middle of 2 to 12, so what happens at the line's ends does not affect
        // the rows found.
        for (auto [x, y] : setPixels(b))
            if (x == 7) rows.insert(y);
        EXPECT_EQ(rows, c.rows) << c.x1 << "->" << c.x2 << " thickness " << c.thickness;
    }
    IntMaskBuffer skipped(20, 12);
    // The line lies wholly within the buffer; the first of the two flags is what leaves it
    // undrawn.
    DrawThickLine(2, 5, 12, 5, skipped.Mask(), 20, 12, 3, V, true, false);
    EXPECT_TRUE(setPixels(skipped).empty());
}

TEST(RasterDisk, StrictRadiusAndHandleRing)
{
    IntMaskBuffer b(20, 20);
    // With radius 0 the test is d^2 < 0, which fails even at the centre.
    FillDisk(10, 10, b.Mask(), 20, 20, V, 0, false);
    EXPECT_TRUE(setPixels(b).empty());
    FillDisk(10, 10, b.Mask(), 20, 20, V, 2, false);
    // d^2 < 4: the centre, its 4 neighbours and the 4 diagonals.
    EXPECT_EQ(setPixels(b).size(), 9u);
    // Two columns away d^2 is 4, which is not below 4, so the strict comparison leaves the pixel
    // out.
    EXPECT_EQ(b.At(12, 10), 0u);
    b.Fill(0);
    DrawHandleDisk(10, 10, b.Mask(), 20, 20, 1, 4, false, 2);
    EXPECT_EQ(b.At(10, 10), 2u);  // inside
    EXPECT_EQ(b.At(13, 10), 2u);  // 16 - 9 = 7 is not below 2r - 1 = 7: still inside
    EXPECT_EQ(b.At(13, 11), 1u);  // 16 - 10 = 6 < 7: the ring
    // Here d^2 is 16, not below 4 * 4, so the pixel lies outside the disk and stays 0.
    EXPECT_EQ(b.At(14, 10), 0u);
}

TEST(RasterDisk, HalveHalvesCentreAndRadius)
{
    IntMaskBuffer b(20, 20);
    // 5 / 2 is 2 in integers, hence the same 9 pixels as a radius 2 disk. Without halving, the
    // centre (20, 20) would be outside the buffer.
    FillDisk(20, 20, b.Mask(), 20, 20, V, 5, true);  // radius 2 at (10, 10)
    EXPECT_EQ(setPixels(b).size(), 9u);
    EXPECT_EQ(b.At(10, 10), V);
}

TEST(RasterCoverage, RectangleFillNeverTouchesRowOrColumnZero)
{
    const int w = 12, h = 10;
    CoverageGrid grid(w, h);
    // The box overshoots all four borders, so any unfilled pixel comes from the fill rule and not
    // from the shape.
    const ScanVertex box[] = {ScanVertex::From(-5, -5), ScanVertex::From(20, -5), ScanVertex::From(20, 20),
                              ScanVertex::From(-5, 20)};
    AccumulatePolygonCoverage(4, box, -5, 20, w, h, grid, false);
    IntMaskBuffer b(w, h);
    FillCoveredSpans(grid, b.Mask(), w, h, V, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(b.At(x, y), (x >= 1 && y >= 1) ? V : 0u) << x << "," << y;
}

TEST(RasterCoverage, HoleIsCutOutWithoutAGapBesideIt)
{
    const int w = 30, h = 20;
    CoverageGrid grid(w, h);
    const ScanVertex outer[] = {ScanVertex::From(2, 2), ScanVertex::From(25, 2), ScanVertex::From(25, 15),
                                ScanVertex::From(2, 15)};
    const ScanVertex hole[] = {ScanVertex::From(8, 6), ScanVertex::From(14, 6), ScanVertex::From(14, 10),
                               ScanVertex::From(8, 10)};
    AccumulatePolygonCoverage(4, outer, 0, h, w, h, grid, false);
    AccumulatePolygonCoverage(4, hole, 0, h, w, h, grid, true);
    // Prefilled with 99, so a pixel the fill skipped can be told from one it wrote with V or with
    // the hole value 1.
    IntMaskBuffer b(w, h, 99);
    FillCoveredSpans(grid, b.Mask(), w, h, V, 1);
    // Rows 3..15 (y > top, y <= bottom) and columns 2..25 are covered.
    EXPECT_EQ(b.At(2, 3), V);
    EXPECT_EQ(b.At(25, 15), V);
    EXPECT_EQ(b.At(2, 2), 99u);
    EXPECT_EQ(b.At(26, 8), 99u);
    // Hole rows 7..10, columns 8..14; the pixels right next to it are inside.
    EXPECT_EQ(b.At(8, 8), 1u);
    EXPECT_EQ(b.At(14, 8), 1u);
    EXPECT_EQ(b.At(7, 8), V);
    EXPECT_EQ(b.At(15, 8), V);
    // The hole ends at x = 14, so V at both 15 and 16 shows that the outer span resumes at once.
    EXPECT_EQ(b.At(16, 8), V);

    IntMaskBuffer all(w, h, 99);
    // This fill also writes outside the polygon: 5 for uncovered pixels, including those in the
    // hole, and 6 for covered ones. Column 0 keeps its 99.
    FillAllSpans(grid, all.Mask(), w, h, 5, 6);
    EXPECT_EQ(all.At(0, 8), 99u);
    EXPECT_EQ(all.At(1, 8), 5u);
    EXPECT_EQ(all.At(10, 8), 5u);
    EXPECT_EQ(all.At(15, 8), 6u);
    EXPECT_EQ(all.At(27, 8), 5u);
}

TEST(RasterCoverage, EmptyGridFillAllSetsEveryRowButTheFirst)
{
    CoverageGrid grid(8, 6);
    IntMaskBuffer b(8, 6);
    // No polygon was accumulated, so the uncovered value 3 is used throughout and 4 does not
    // appear.
    FillAllSpans(grid, b.Mask(), 8, 6, 3, 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(b.At(x, y), (x >= 1 && y >= 1) ? 3u : 0u);
}

TEST(RasterClip, SegmentsBeyondOneBorderVanish)
{
    SegmentEnd a{-5, 3}, b{-1, 8};
    ClipSegment(a, b, 10, 10);
    // Both ends lie left of x = 0, so no part is visible and the ends are overwritten with -1.
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(b.y, -1);
    SegmentEnd c{-10, 5}, d{5, 5};
    ClipSegment(c, d, 10, 10);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 5);
    EXPECT_EQ(d.x, 5);
    SegmentEnd e{5, -10}, f{5, 30};
    ClipSegment(e, f, 10, 10);
    EXPECT_EQ(e.y, 0);
    // The lower end moves from 30 to 9, the last row of a 10 row frame, and not to the height
    // itself.
    EXPECT_EQ(f.y, 9);
}

}  // namespace
}  // namespace brennot::design
