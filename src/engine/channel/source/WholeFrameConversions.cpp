/*
 * Converts whole frames between packed 4:2:2, 3-byte and 4-byte pixels. The functions share no
 * state: each turns away null buffers and sizes too small to hold a pixel, then hands a row lambda
 * to ForEachRowInParallel. A row finds its own source and target start from its index, so no row
 * depends on another having run. The input and output buffers are the caller's and must hold all
 * rows at the given steps.
 */
#include "engine/channel/source/WholeFrameConversions.h"
#include "engine/channel/ParallelRows.h"

#include <algorithm>
#include <cstddef>

namespace brennot {

namespace {

// Clamps while the value is still an int, since narrowing first would wrap. Luma 255 with neutral
// chroma gives (298 * 239 + 128) >> 8 = 278, which becomes 255 here and would be 22 after a bare
// cast.
inline std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void ConvertUyvyToBgrx(const std::uint8_t* uyvy, std::uint8_t* bgrx, int width, int height, std::size_t uyvyStep,
                       std::size_t bgrxStep)
{
    if (uyvy == nullptr || bgrx == nullptr || width < 2 || height <= 0) return;
    // An odd last column is not converted: width 5 gives two pairs, and the fifth output pixel
    // keeps its bytes.
    const int pairs = width / 2;
    const std::size_t inStep = uyvyStep != 0 ? uyvyStep : static_cast<std::size_t>(width) * 2;
    const std::size_t outStep = bgrxStep != 0 ? bgrxStep : static_cast<std::size_t>(width) * 4;
    ForEachRowInParallel(height, [&](int y) {
        const std::uint8_t* s = uyvy + static_cast<std::size_t>(y) * inStep;
        std::uint8_t* d = bgrx + static_cast<std::size_t>(y) * outStep;
        for (int p = 0; p < pairs; ++p, s += 4, d += 8) {
            // Both pixels of a pair share these chroma terms. The 128 in each is half of 256 and
            // makes the later shift by 8 round to nearest.
            const int u = s[0] - 128, v = s[2] - 128;
            // 298/256 maps the luma range 16-235 onto 0-255.
            const int rv = 409 * v + 128, guv = -100 * u - 208 * v + 128, bu = 516 * u + 128;
            for (int k = 0; k < 2; ++k) {
                const int c = 298 * (s[1 + 2 * k] - 16);
                d[4 * k + 0] = clampByte((c + bu) >> 8);
                d[4 * k + 1] = clampByte((c + guv) >> 8);
                d[4 * k + 2] = clampByte((c + rv) >> 8);
                d[4 * k + 3] = 0;
            }
        }
    });
}

void ConvertBgrToBgrx(const std::uint8_t* bgr, std::uint8_t* bgrx, int width, int height)
{
    if (bgr == nullptr || bgrx == nullptr || width <= 0 || height <= 0) return;
    ForEachRowInParallel(height, [&](int y) {
        const std::uint8_t* s = bgr + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        std::uint8_t* d = bgrx + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        for (int x = 0; x < width; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0;
        }
    });
}

void ConvertBgrxToBgr(const std::uint8_t* bgrx, std::uint8_t* bgr, int width, int height)
{
    if (bgr == nullptr || bgrx == nullptr || width <= 0 || height <= 0) return;
    ForEachRowInParallel(height, [&](int y) {
        const std::uint8_t* s = bgrx + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        std::uint8_t* d = bgr + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    });
}

}  // namespace brennot
