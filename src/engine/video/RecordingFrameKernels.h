#pragma once
// The kernels that make a recording's frames: the working frame (B, G, R, x)
// or a grey image into packed 4:2:2 (U Y0 V Y1), and packed 4:2:2 or grey
// into the encoder's planar 4:2:0. SSE2 where the machine has it (every
// x86-64; SSSE3, and AVX2 sixteen pixels a step, for the rows of 3-byte
// pixels, where it has those), the same integer arithmetic one pixel at a
// time elsewhere; all give the same bytes.

#include <cstddef>
#include <cstdint>

namespace brennot {

/// Two neighbouring B, G, R, x pixels to one packed 4:2:2 pair U Y0 V Y1 in
/// BT.601 limited range (luma 16-235, chroma 16-240), chroma from the mean of
/// the pair: the recording frame's format, as the camera, the encoder and
/// every decoder take the video.
inline void PackUyvyPair(const std::uint8_t* p0, const std::uint8_t* p1, std::uint8_t* out)
{
    const auto byte = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    const int b0 = p0[0], g0 = p0[1], r0 = p0[2];
    const int b1 = p1[0], g1 = p1[1], r1 = p1[2];
    const int y0 = ((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16;
    const int y1 = ((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16;
    const int r = (r0 + r1 + 1) >> 1, g = (g0 + g1 + 1) >> 1, b = (b0 + b1 + 1) >> 1;
    out[0] = byte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    out[1] = byte(y0);
    out[2] = byte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    out[3] = byte(y1);
}

/// The luma of a grey pixel, as PackUyvyPair gives it for (g, g, g); its
/// chroma is exactly 128.
inline std::uint8_t GreyToLuma(std::uint8_t g) { return static_cast<std::uint8_t>(((220 * g + 128) >> 8) + 16); }

/// One row of `width` B, G, R, x pixels (even width; an odd last pixel is
/// left out) into packed 4:2:2 pairs.
void PackBgrxRowToUyvy(const std::uint8_t* bgrx, std::uint8_t* uyvy, int width);
/// The same for a row of B, G, R pixels (3 bytes each): the bytes
/// PackBgrxRowToUyvy gives for them with any fourth byte.
void PackBgrRowToUyvy(const std::uint8_t* bgr, std::uint8_t* uyvy, int width);
/// Copies a row of B, G, R, x pixels as B, G, R: what the packing reads of
/// them, in three quarters of the bytes.
void CopyBgrxRowAsBgr(const std::uint8_t* bgrx, std::uint8_t* bgr, int width);
/// One grey row into packed 4:2:2 pairs: the bytes PackBgrxRowToUyvy gives
/// for the grey pixels expanded to (g, g, g, 0).
void PackGreyRowToUyvy(const std::uint8_t* grey, std::uint8_t* uyvy, int width);
/// One grey row into the luma of those pairs.
void GreyRowToLuma(const std::uint8_t* grey, std::uint8_t* luma, int width);
/// Two packed 4:2:2 rows into two luma rows and one row each of U and V,
/// each chroma sample the mean of the two rows' rounded down.
void UyvyRowPairToYuv420(const std::uint8_t* upper, const std::uint8_t* lower, int width, std::uint8_t* y0,
                         std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v);

}  // namespace brennot
