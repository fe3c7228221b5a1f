#pragma once
// Pixel-format conversions of whole frames, over row strips in parallel.

#include <cstddef>
#include <cstdint>

namespace brennot {

/// Packed 4:2:2 (U Y0 V Y1) to 4 bytes per pixel B, G, R, 0, studio-range
/// BT.601 in integers: luma 16 gives black and 235 full white (255), as
/// every viewer shows them. `width` is even; rows start `uyvyStep` and
/// `bgrxStep` bytes apart (0: tightly packed).
void ConvertUyvyToBgrx(const std::uint8_t* uyvy, std::uint8_t* bgrx, int width, int height, std::size_t uyvyStep = 0,
                       std::size_t bgrxStep = 0);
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
/// 3 bytes per pixel to 4, the fourth byte 0.
void ConvertBgrToBgrx(const std::uint8_t* bgr, std::uint8_t* bgrx, int width, int height);
/// 4 bytes per pixel to 3 (the fourth byte dropped).
void ConvertBgrxToBgr(const std::uint8_t* bgrx, std::uint8_t* bgr, int width, int height);

}  // namespace brennot
