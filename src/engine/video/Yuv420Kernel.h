#pragma once
// Yuv420Kernel: 4:2:0 pictures (a Y plane and U, V planes of half the width
// and height) into the engine's working layout B, G, R, 0, by the arithmetic
// of swscale's fast SIMD route so that the bytes are swscale's own. With the
// 16-bit constants of Yuv420Coefficients, each product the high half of a
// signed 16 x 16-bit multiply (rounded down) and each sum saturated to 16
// bits:
//   y = ((Y << 3) - yOffset) * yScale >> 16
//   u = (U << 3) - 1024,  v = (V << 3) - 1024
//   B = y + (u * uToB >> 16)
//   G = y + ((u * uToG >> 16) + (v * vToG >> 16))
//   R = y + (v * vToR >> 16)
// each clamped to 0..255; the fourth byte is 0. The pixels of a 2 x 2 block
// share one U and one V sample; an odd width's last column and an odd
// height's last row use the samples they start.
//
// Three forms give the same bytes: the plain loop, SSE2 (every x86-64
// processor has it; 16 pixels a step) and AVX2 (32 pixels a step, where the
// processor has it). The SIMD forms take constants near swscale's (luma
// offset a multiple of 8, luma scale 0.5 to 1.5); others go to the plain
// loop. Rows are converted in pairs sharing their chroma terms; nothing is
// read past a row's last sample or written past its last pixel.
//
// Grey footage (monochrome and infrared cameras recorded through a colour
// codec) decodes to chroma samples of exactly 128, for which u and v are 0
// and so are the chroma terms: each pixel is (L, L, L, 0) with L the clamped
// luma term. A row pair whose chroma samples (the (width + 1) / 2 of its U
// and V rows) are all 128 is converted by a luma-only form of the same
// arithmetic, which gives the same bytes in far fewer steps; the look at the
// samples stops at the first other one, so colour pictures pay next to
// nothing for it.
//
// Threading: the functions keep no state; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/video/KernelForm.h"

namespace brennot::video {

/// The fixed-point constants of the conversion: luma scale and offset, the
/// chroma factors in 3.13 fixed point.
struct Yuv420Coefficients {
    std::int16_t yScale = 0;
    std::int16_t yOffset = 0;
    std::int16_t uToB = 0;
    std::int16_t uToG = 0;
    std::int16_t vToG = 0;
    std::int16_t vToR = 0;

    /// The constants swscale derives for a video-range (16..235) picture from
    /// an inverse colour table (v to R, u to B, u to G, v to G in 16.16 fixed
    /// point, as sws_getCoefficients gives it) at neutral brightness, contrast
    /// and saturation.
    static Yuv420Coefficients VideoRange(const int table[4]);

    bool operator==(const Yuv420Coefficients&) const = default;
};

/// Converts a width x height picture into rows of width x 4 bytes, `outStride`
/// bytes apart. Does nothing for an empty picture or a form not available.
/// Returns how many row pairs (a last odd row counting as one) were of
/// neutral chroma and took the luma-only form.
int ConvertYuv420ToBgr0(const YuvPlanes& in, int width, int height, std::uint8_t* out, std::ptrdiff_t outStride,
                        const Yuv420Coefficients& c, KernelForm form, NeutralChroma neutral = NeutralChroma::kDetect);

/// The samples of pixels 0, 4, 8, ... of row `row` of a width x height
/// picture, `count` of them (at most (width + 3) / 4): their `count` Y
/// bytes, then as many U and as many V bytes, into `out` (3 x count bytes),
/// copied and not converted, which takes a fraction of the time.
/// Yuv420SamplesToBgr converts them when their colours are wanted. Does
/// nothing for a row outside the picture or a form not available. The
/// picture's bytes are seldom in this core's cache (another thread decoded
/// them): the lines of row `fetchRow`, one the caller gathers soon after,
/// are asked for meanwhile (none when it lies outside the picture).
void GatherYuv420RowSamples(const YuvPlanes& in, int width, int height, int row, std::size_t count, std::uint8_t* out,
                            KernelForm form, int fetchRow = -1);
/// The B, G, R bytes, three a pixel back to back into `out`, of the `count`
/// pixels whose samples GatherYuv420RowSamples gathered into `gathered`: the
/// bytes ConvertYuv420ToBgr0 gives those pixels.
void Yuv420SamplesToBgr(const std::uint8_t* gathered, std::size_t count, std::uint8_t* out,
                        const Yuv420Coefficients& c);

/// Pictures that together hold every (Y, U, V) combination once, to compare a
/// conversion with another on all of them: band u (0..255) is a kSize x kSize
/// picture with U = u throughout; its chroma sample i (row by row) has
/// V = i / 64 and the four pixels of its block Y = 4 (i % 64) + 0..3 (left,
/// right on the upper row, then on the lower).
class EveryYuv420Combination {
public:
    static constexpr int kBands = 256;
    static constexpr int kSize = 256;

    EveryYuv420Combination();
    /// The planes of band `u` (valid until the next call).
    YuvPlanes Band(int u);
    /// Y and V of the pixel at column x, row y of every band.
    int YAt(int x, int y) const { return y_[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)]; }
    int VAt(int x, int y) const
    {
        return v_[static_cast<std::size_t>(y / 2) * (kSize / 2) + static_cast<std::size_t>(x / 2)];
    }

private:
    std::vector<std::uint8_t> y_, u_, v_;
};

}  // namespace brennot::video
