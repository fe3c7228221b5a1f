/*
 * Burns a rendered label into a frame, with the byte value 0 meaning transparent, and converts
 * label pixels to the recording format under that same convention. BlitLabel and BlitLabelAt work
 * out strides and clipping and leave the pixel work to BlitLabelRows. A label for the recording
 * frame goes through SwapRedBlue, RgbToYuyvLabel and SwapBytePairs in that order before it is
 * blitted. Since zero keeps the video, the conversion has to hold the bytes of drawn pixels at 1
 * or more.
 */
#include "engine/channel/display/FrameOverlayKernels.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brennot {

namespace {

// Scalar form of the vector blend below. Both must give the same bytes, because one row can pass
// through both.
inline std::uint8_t blendByte(std::uint8_t video, std::uint8_t label) { return label != 0 ? label : video; }

// Rounds to the nearest integer, then clamps. Strong colours need the clamp: pure red gives V =
// 0.877 * (255 - 76.245) + 128, about 284.8, stored as 255.
inline std::uint8_t saturateByte(double v)
{
    const long r = std::lround(v);
    return static_cast<std::uint8_t>(std::clamp<long>(r, 0, 255));
}

// Keeps a very dark drawn pixel from turning transparent: RGB (0, 0, 1) has Y 0.114, which rounds
// to 0 and is stored as 1.
inline std::uint8_t atLeastOne(std::uint8_t v) { return v == 0 ? 1 : v; }

}  // namespace

void BlitLabelRows(std::uint8_t* destination, std::ptrdiff_t destinationStride, const std::uint8_t* label,
                   std::ptrdiff_t labelStride, int rowBytes, int rows)
{
    if (destination == nullptr || label == nullptr || rowBytes <= 0 || rows <= 0) return;
    const int blocks = rowBytes / 16;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
#endif
    for (int row = 0; row < rows; ++row) {
        std::uint8_t* d = destination + row * destinationStride;
        const std::uint8_t* s = label + row * labelStride;
        // Carries over into the tail loop; without SSE2 it stays 0 and the scalar loop blends the
        // whole row.
        int b = 0;
#if defined(__SSE2__)
        for (; b < blocks; ++b) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + b * 16));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + b * 16));
            // 0xFF where the label byte is non-zero.
            const __m128i mask = _mm_andnot_si128(_mm_cmpeq_epi8(l, zero), ones);
            // Where the mask is 0xFF the subtraction gives 0 and the addition leaves the label
            // byte; elsewhere both operands are 0 and the video passes unchanged. Video 200 under
            // label 90 becomes 0 + 90 = 90.
            const __m128i out = _mm_adds_epu8(_mm_subs_epu8(v, mask), l);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + b * 16), out);
        }
#endif
        for (int i = b * 16; i < rowBytes; ++i) d[i] = blendByte(d[i], s[i]);
    }
}

void BlitLabel(std::uint8_t* destination, const std::uint8_t* label, int blocksPerRow, std::ptrdiff_t skipBytes,
               int rows)
{
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(blocksPerRow) * 16;
    BlitLabelRows(destination, rowBytes + skipBytes, label, rowBytes, static_cast<int>(rowBytes), rows);
}

void BlitLabelAt(const FramePlane& frame, const std::uint8_t* label, int labelWidth, int labelHeight, int x, int y)
{
    if (!frame.Valid() || label == nullptr || labelWidth <= 0 || labelHeight <= 0) return;
    // Clearing the low bit rounds negative positions down too, -3 to -4. It must precede the
    // clipping, so that an even number of pixels is cut off on the left and U and V stay in their
    // places.
    if (frame.bytesPerPixel == 2) x &= ~1;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + labelWidth, frame.width);
    const int y1 = std::min(y + labelHeight, frame.height);
    if (x1 <= x0 || y1 <= y0) return;
    // Comes after the clipping, so the callback gets just the visible rectangle and is not called
    // for a label wholly outside the frame.
    if (frame.beforeWrite) frame.beforeWrite(frame.beforeWriteContext, x0, y0, x1 - x0, y1 - y0);
    const int bpp = frame.bytesPerPixel;
    const std::ptrdiff_t labelStride = static_cast<std::ptrdiff_t>(labelWidth) * bpp;
    // Skips the clipped rows and columns of the label. A 240 pixel wide label at x = -8 starts 8
    // pixels into each row and blends 232 pixels, while the label stride stays that of the full
    // 240.
    const std::uint8_t* src = label + (y0 - y) * labelStride + static_cast<std::ptrdiff_t>(x0 - x) * bpp;
    std::uint8_t* dst = frame.data + y0 * frame.Stride() + static_cast<std::ptrdiff_t>(x0) * bpp;
    BlitLabelRows(dst, frame.Stride(), src, labelStride, (x1 - x0) * bpp, y1 - y0);
}

void SwapRedBlue(std::uint8_t* pixels, int groups)
{
    if (pixels == nullptr || groups <= 0) return;
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(groups) * 16;
    for (std::ptrdiff_t i = 0; i < count; ++i) std::swap(pixels[i * 3], pixels[i * 3 + 2]);
}

void SwapBytePairs(const std::uint8_t* source, std::uint8_t* destination, int blocks)
{
    if (source == nullptr || destination == nullptr || blocks <= 0) return;
    int b = 0;
#if defined(__SSE2__)
    for (; b < blocks; ++b) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + b * 16));
        const __m128i swapped = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + b * 16), swapped);
    }
#endif
    for (; b < blocks; ++b) {
        for (int i = 0; i < 16; i += 2) {
            const std::uint8_t a = source[b * 16 + i];
            destination[b * 16 + i] = source[b * 16 + i + 1];
            destination[b * 16 + i + 1] = a;
        }
    }
}

void RgbToYuyvLabel(const std::uint8_t* rgb, std::uint8_t* yuyv, int pixelCount)
{
    if (rgb == nullptr || yuyv == nullptr || pixelCount <= 0) return;
    for (int p = 0; p + 1 < pixelCount; p += 2) {
        const std::uint8_t* pair = rgb + p * 3;
        if ((pair[0] | pair[1] | pair[2] | pair[3] | pair[4] | pair[5]) == 0) {
            // Most of a label is blank.
            std::uint8_t* out = yuyv + p * 2;
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        double y[2] = {0, 0};
        bool drawn[2] = {false, false};
        double sumR = 0, sumB = 0, sumY = 0;
        int n = 0;
        for (int k = 0; k < 2; ++k) {
            const std::uint8_t* px = rgb + (p + k) * 3;
            const double r = px[0], g = px[1], b = px[2];
            drawn[k] = px[0] != 0 || px[1] != 0 || px[2] != 0;
            y[k] = 0.299 * r + 0.587 * g + 0.114 * b;
            // Blank pixels stay out of the chroma mean; counting them as black would pull the
            // colour of glyph edges towards grey.
            if (drawn[k]) {
                sumR += r;
                sumB += b;
                sumY += y[k];
                ++n;
            }
        }
        std::uint8_t* out = yuyv + p * 2;
        // Red beside a blank pixel gives the bytes 76, 90, 0, 255: the blank pixel keeps the
        // video's luma but shares the label's chroma.
        out[0] = drawn[0] ? atLeastOne(saturateByte(y[0])) : 0;
        out[2] = drawn[1] ? atLeastOne(saturateByte(y[1])) : 0;
        if (n == 0) {
            out[1] = 0;
            out[3] = 0;
        } else {
            const double meanY = sumY / n;
            out[1] = atLeastOne(saturateByte(0.492 * (sumB / n - meanY) + 128.0));
            out[3] = atLeastOne(saturateByte(0.877 * (sumR / n - meanY) + 128.0));
        }
    }
}

}  // namespace brennot
