#pragma once
// Pixel-format conversions of whole frames, over row strips in parallel.

#include <cstddef>
#include <cstdint>

#include "engine/video/RecordingFrameKernels.h"

namespace brennot {

/// Packed 4:2:2 (U Y0 V Y1) to 4 bytes per pixel B, G, R, 0, studio-range
/// BT.601 in integers: luma 16 gives black and 235 full white (255), as
/// every viewer shows them. `width` is even; rows start `uyvyStep` and
/// `bgrxStep` bytes apart (0: tightly packed).
void ConvertUyvyToBgrx(const std::uint8_t* uyvy, std::uint8_t* bgrx, int width, int height, std::size_t uyvyStep = 0,
                       std::size_t bgrxStep = 0);
/// 3 bytes per pixel to 4, the fourth byte 0.
void ConvertBgrToBgrx(const std::uint8_t* bgr, std::uint8_t* bgrx, int width, int height);
/// 4 bytes per pixel to 3 (the fourth byte dropped).
void ConvertBgrxToBgr(const std::uint8_t* bgrx, std::uint8_t* bgr, int width, int height);

}  // namespace brennot
