#pragma once
// Pixel-format conversions of whole frames, over row strips in parallel.

#include <cstdint>

namespace brennot {

/// Packed 4:2:2 (U Y0 V Y1) to 4 bytes per pixel B, G, R, 0, studio-range
/// BT.601 in integers: luma 16 gives black and 235 full white (255), as
/// every viewer shows them. `width` is even; both buffers are tightly packed.
void ConvertUyvyToBgrx(const std::uint8_t* uyvy, std::uint8_t* bgrx, int width, int height);
/// 3 bytes per pixel to 4, the fourth byte 0.
void ConvertBgrToBgrx(const std::uint8_t* bgr, std::uint8_t* bgrx, int width, int height);
/// 4 bytes per pixel to 3 (the fourth byte dropped).
void ConvertBgrxToBgr(const std::uint8_t* bgrx, std::uint8_t* bgr, int width, int height);

}  // namespace brennot
