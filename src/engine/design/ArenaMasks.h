#pragma once
// The raster masks the trackers search in: the 8-bit and 32-bit arena masks
// at full size, the half-size 8-bit arena mask and the 8-bit zone mask, built
// from the polygon regions of the arena and its zones whenever they change.
//
// Rows are written one row up from the coverage rows, and column 0 and the
// last row are never set, as the trackers expect.
//
// Threading: the caller holds the channel's engine lock (the arena and its
// zones are read) and owns the masks.

#include "engine/design/HZN_Arena.h"
#include "engine/design/RasterPrimitives.h"

#include <cstdint>

namespace cv {
class Mat;
}

namespace brennot::design {

/// The mask values of a channel's drawing settings: the first pair for
/// pixels covered by at least as many hole contours as outer contours, the
/// second for pixels covered by more outer contours.
struct ArenaMaskValues {
    std::int32_t outside32 = 0;
    std::uint8_t outside8 = 0x00;
    std::int32_t inside32 = -1;
    std::uint8_t inside8 = 0xFF;
};

/// Clears the 8-bit arena mask (CV_8UC1) and, when given, the 32-bit one
/// (CV_32SC1, same size) to 0, then fills the arena region. Returns the
/// arena-valid flag: the arena has a shape and valid bounds. Without an
/// arena, or with an empty or wrongly typed 8-bit mask, nothing is drawn and
/// the result is false; a 32-bit mask of another size or type is left alone.
bool BuildArenaMask(const HZN_Arena* arena, cv::Mat& mask8, cv::Mat* mask32, const ArenaMaskValues& values = {});

/// The half-size mask: byte (x, y) = byte (2x, 2y) of the full mask for
/// x < width / 2 and y < height / 2. `half` is (re)allocated as needed.
void BuildHalfArenaMask(const cv::Mat& full, cv::Mat& half);

/// The whole arena step of a change of the arena: BuildArenaMask, then the
/// half-size mask from the new 8-bit mask. Nothing when the 8-bit mask is
/// empty. Returns the arena-valid flag.
bool RebuildArenaMasks(const HZN_Arena* arena, cv::Mat& mask8, cv::Mat* mask32, cv::Mat& half8,
                       const ArenaMaskValues& values = {});

/// Clears the zone mask (CV_8UC1) and fills the region of every zone in
/// list order; later zones overwrite earlier ones where their runs overlap.
void BuildZoneMask(const HZN_Arena* arena, cv::Mat& zoneMask8, const ArenaMaskValues& values = {});

/// Adds one region contour to the coverage grid over rows yFirst..yLast
/// (outer contours are passed in reverse vertex order).
void RasterizeContour(const RegionContour& contour, int yFirst, int yLast, CoverageGrid& grid);

/// Writes every covered run of the grid into the masks (mask32 may be null).
void FillMasksFromCrossings(const CoverageGrid& grid, cv::Mat& mask8, cv::Mat* mask32, const ArenaMaskValues& values);

/// Fill grid row y's run x1..x2 into mask row y - 1: nothing unless
/// 0 < y < height; x1 and x2 are clamped to 1..width-1 and ordered. The 8-bit
/// fill writes `pattern` for every whole group of four bytes and `value`
/// for the remaining 0 to 3 bytes.
void FillMaskRun8(cv::Mat& mask8, int x1, int y, int x2, std::uint8_t value, std::int32_t pattern);
void FillMaskRun32(cv::Mat& mask32, int x1, int y, int x2, std::int32_t value);

}  // namespace brennot::design
