/*
 * Turns polygon regions into pixel masks in two stages. Contours are first counted into a coverage
 * grid, with outer contours and holes kept apart; the grid's runs are then written to the mask
 * rows according to which count is larger. The arena path fills the full-size masks and then
 * samples the 8-bit one down to half size, so those steps must stay in that order. The zone path
 * reuses one grid for its zones and writes them all into a single mask.
 */
#include "engine/design/ArenaMasks.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>

namespace brennot::design {

namespace {
bool isMask8(const cv::Mat& m) { return !m.empty() && m.type() == CV_8UC1; }

void rasterizeRegion(const ZoneRegion& region, CoverageGrid& grid)
{
    const BoxD box = region.Bounds();
    if (!box.valid) return;
    // The row range comes from the box of the whole region, so all its contours are scanned over
    // the same rows.
    const int yFirst = PixelCoord(box.top), yLast = PixelCoord(box.bottom);
    for (const bool holes : {false, true})
        for (const RegionContour& c : region.contours)
            if (c.hole == holes) RasterizeContour(c, yFirst, yLast, grid);
}
}  // namespace

void RasterizeContour(const RegionContour& contour, int yFirst, int yLast, CoverageGrid& grid)
{
    std::vector<ScanVertex> scan;
    scan.reserve(contour.vertices.size());
    if (contour.hole) {
        for (const PointD& p : contour.vertices) scan.push_back(ScanVertex::From(p.x, p.y));
    } else {
        for (auto it = contour.vertices.rbegin(); it != contour.vertices.rend(); ++it)
            scan.push_back(ScanVertex::From(it->x, it->y));
    }
    AccumulatePolygonCoverage(static_cast<int>(scan.size()), scan.data(), yFirst, yLast, grid.Width(), grid.Height(),
                              grid, contour.hole);
}

void FillMaskRun8(cv::Mat& mask8, int x1, int y, int x2, std::uint8_t value, std::int32_t pattern)
{
    const int w = mask8.cols, h = mask8.rows;
    // The width test must precede the clamps: with w = 1 the range would be 1 to 0, and std::clamp
    // requires a lower bound not above the upper one.
    if (y <= 0 || y >= h || w < 2) return;
    x1 = std::clamp(x1, 1, w - 1);
    x2 = std::clamp(x2, 1, w - 1);
    if (x1 > x2) std::swap(x1, x2);
    std::uint8_t* row = mask8.ptr<std::uint8_t>(y - 1);
    int x = x1;
    // Four bytes are written only while they end at or before x2: for x1 = 2 and x2 = 7 the
    // pattern covers 2 to 5 and the next loop sets 6 and 7. A run is uniform only if each byte of
    // the pattern equals the value, as with the defaults -1 and 0xFF.
    for (; x + 4 <= x2 + 1; x += 4) std::memcpy(row + x, &pattern, 4);
    for (; x <= x2; ++x) row[x] = value;
}

void FillMaskRun32(cv::Mat& mask32, int x1, int y, int x2, std::int32_t value)
{
    const int w = mask32.cols, h = mask32.rows;
    if (y <= 0 || y >= h || w < 2) return;
    x1 = std::clamp(x1, 1, w - 1);
    x2 = std::clamp(x2, 1, w - 1);
    if (x1 > x2) std::swap(x1, x2);
    std::int32_t* row = mask32.ptr<std::int32_t>(y - 1);
    std::fill(row + x1, row + x2 + 1, value);
}

void FillMasksFromCrossings(const CoverageGrid& grid, cv::Mat& mask8, cv::Mat* mask32, const ArenaMaskValues& values)
{
    for (int y = 0; y < grid.Height(); ++y) {
        ForEachCoverageRun(grid, y, true, [&](int x1, int x2, const CoverageCell& c) {
            // Equal counts mean outside: one outer contour and one hole give the outside value,
            // two outer contours and one hole the inside value.
            const bool inside = c.outer > c.holes;
            const std::int32_t v32 = inside ? values.inside32 : values.outside32;
            const std::uint8_t v8 = inside ? values.inside8 : values.outside8;
            FillMaskRun8(mask8, x1, y, x2, v8, v32);
            if (mask32) FillMaskRun32(*mask32, x1, y, x2, v32);
        });
    }
}

bool BuildArenaMask(const HZN_Arena* arena, cv::Mat& mask8, cv::Mat* mask32, const ArenaMaskValues& values)
{
    if (!arena || !isMask8(mask8)) return false;
    if (mask32 && (mask32->type() != CV_32SC1 || mask32->size() != mask8.size())) mask32 = nullptr;
    mask8.setTo(0);
    if (mask32) mask32->setTo(0);
    if (!arena->region.empty()) {
        CoverageGrid grid(mask8.cols, mask8.rows);
        rasterizeRegion(arena->region, grid);
        FillMasksFromCrossings(grid, mask8, mask32, values);
    }
    // The flag rests on the shapes and the stored frame bounds, not on the pixels drawn, so the
    // bounds must be current before the call.
    return arena->ShapeCount() > 0 && arena->HasValidBounds();
}

void BuildHalfArenaMask(const cv::Mat& full, cv::Mat& half)
{
    if (!isMask8(full)) return;
    const int hw = full.cols / 2, hh = full.rows / 2;
    if (half.rows != hh || half.cols != hw || half.type() != CV_8UC1) half.create(hh, hw, CV_8UC1);
    for (int y = 0; y < hh; ++y) {
        const std::uint8_t* src = full.ptr<std::uint8_t>(2 * y);
        std::uint8_t* dst = half.ptr<std::uint8_t>(y);
        // An odd last column or row is dropped: a 5 x 5 mask gives 2 x 2 bytes, taken from columns
        // and rows 0 and 2.
        for (int x = 0; x < hw; ++x) dst[x] = src[2 * x];
    }
}

bool RebuildArenaMasks(const HZN_Arena* arena, cv::Mat& mask8, cv::Mat* mask32, cv::Mat& half8,
                       const ArenaMaskValues& values)
{
    if (!isMask8(mask8)) return false;
    const bool valid = BuildArenaMask(arena, mask8, mask32, values);
    BuildHalfArenaMask(mask8, half8);
    return valid;
}

void BuildZoneMask(const HZN_Arena* arena, cv::Mat& zoneMask8, const ArenaMaskValues& values)
{
    if (!isMask8(zoneMask8)) return;
    zoneMask8.setTo(0);
    if (!arena) return;
    CoverageGrid grid(zoneMask8.cols, zoneMask8.rows);
    for (const auto& zone : arena->zones) {
        if (zone->region.empty()) continue;
        // Without this the counts of earlier zones would stay in the grid, and a hole of one zone
        // could cancel the cover of another.
        grid.Clear();
        rasterizeRegion(zone->region, grid);
        FillMasksFromCrossings(grid, zoneMask8, nullptr, values);
    }
}

}  // namespace brennot::design
