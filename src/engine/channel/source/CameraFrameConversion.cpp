#include "engine/channel/source/CameraFrameConversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <emmintrin.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/channel/source/WholeFrameConversions.h"
#include "engine/channel/ParallelRows.h"

namespace brennot {

namespace {

template <typename Plane>
bool PlaneHolds(const Plane& p, int bytesPerPixel)
{
    if (p.data == nullptr || p.width <= 0 || p.height <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(bytesPerPixel);
    if (p.step < row) return false;
    return p.step * static_cast<std::size_t>(p.height - 1) + row <= p.bytes;
}

// OpenCV splits a demosaic into one stripe of work per 2^16 pixels and runs
// a single stripe on the calling thread.
constexpr int kSerialDemosaicPixels = 1 << 16;

int BayerCode(int pattern)
{
    // OpenCV names a pattern by the second row's second and third pixels.
    switch (pattern) {
    case kRawRGGB: return cv::COLOR_BayerBG2BGRA;
    case kRawGRBG: return cv::COLOR_BayerGB2BGRA;
    case kRawGBRG: return cv::COLOR_BayerGR2BGRA;
    case kRawBGGR: return cv::COLOR_BayerRG2BGRA;
    default: return -1;
    }
}

/// Row y's fourth bytes 0, 4 pixels a step (SSE2).
void ClearFourthBytes(const WorkingPlane& out, int y)
{
    std::uint8_t* d = out.data + static_cast<std::size_t>(y) * out.step;
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 4 <= out.width; x += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(d + 4 * x);
        _mm_storeu_si128(p, _mm_and_si128(_mm_loadu_si128(p), rgbMask));
    }
    for (; x < out.width; ++x) d[4 * x + 3] = 0;
}

bool HalfFits(const ImagePlane& full, const WorkingPlane& out, int bytesPerPixel)
{
    return full.Holds(bytesPerPixel) && out.Holds(4) && full.width >= 2 * out.width && full.height >= 2 * out.height;
}

}  // namespace

bool ImagePlane::Holds(int bytesPerPixel) const { return PlaneHolds(*this, bytesPerPixel); }
bool WorkingPlane::Holds(int bytesPerPixel) const { return PlaneHolds(*this, bytesPerPixel); }

bool ExpandGrayToWorkingFrame(const ImagePlane& gray, const WorkingPlane& out)
{
    if (!gray.Holds(1) || !out.Holds(4) || gray.width != out.width || gray.height != out.height) return false;
    // Alpha lanes cleared: g, g, g, 0.
    const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
    for (int y = 0; y < gray.height; ++y) {
        const std::uint8_t* s = gray.data + static_cast<std::size_t>(y) * gray.step;
        std::uint8_t* d = out.data + static_cast<std::size_t>(y) * out.step;
        int x = 0;
        for (; x + 16 <= gray.width; x += 16) {
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i lo = _mm_unpacklo_epi8(g, g);  // g0 g0 g1 g1 ...
            const __m128i hi = _mm_unpackhi_epi8(g, g);
            const __m128i p0 = _mm_and_si128(_mm_unpacklo_epi16(lo, lo), rgbMask);
            const __m128i p1 = _mm_and_si128(_mm_unpackhi_epi16(lo, lo), rgbMask);
            const __m128i p2 = _mm_and_si128(_mm_unpacklo_epi16(hi, hi), rgbMask);
            const __m128i p3 = _mm_and_si128(_mm_unpackhi_epi16(hi, hi), rgbMask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), p0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x + 16), p1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x + 32), p2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x + 48), p3);
        }
        for (; x < gray.width; ++x) {
            d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = s[x];
            d[4 * x + 3] = 0;
        }
    }
    return true;
}

bool DemosaicToWorkingFrame(const ImagePlane& raw, int pattern, const WorkingPlane& out, const BgrRows& copy)
{
    const int code = BayerCode(pattern);
    if (code < 0 || !raw.Holds(1) || !out.Holds(4) || raw.width != out.width || raw.height != out.height ||
        raw.width < 2 || raw.height < 2)
        return false;
    // The eight cameras already convert side by side on their own threads, so
    // the frame is demosaicked here on the calling thread, in bands small
    // enough that OpenCV keeps each on it (one stripe of work: under 2^16
    // pixels). A band reads from two rows above its first (an even row, so
    // the pattern's phase is the frame's) to one below its last: its rows come
    // out as the whole frame's, its own first and last rows aside, which are
    // the previous band's (saved and put back) or the next band's.
    const int rows = raw.height;
    const int bandRows = std::max(2, ((kSerialDemosaicPixels / raw.width) - 3) & ~1);
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 4;
    std::vector<std::uint8_t> kept(2 * rowBytes);
    for (int first = 0; first < rows; first += bandRows) {
        const int end = std::min(rows, first + bandRows);
        const int top = std::max(0, first - 2);
        const int bottom = std::min(rows, end + 1);
        std::uint8_t* topRow = out.data + static_cast<std::size_t>(top) * out.step;
        const int keptRows = first - top;
        for (int k = 0; k < keptRows; ++k) std::memcpy(kept.data() + k * rowBytes, topRow + k * out.step, rowBytes);
        const cv::Mat in(bottom - top, raw.width, CV_8UC1,
                         const_cast<std::uint8_t*>(raw.data + static_cast<std::size_t>(top) * raw.step), raw.step);
        cv::Mat dst(bottom - top, out.width, CV_8UC4, topRow, out.step);
        cv::cvtColor(in, dst, code);
        for (int k = 0; k < keptRows; ++k) std::memcpy(topRow + k * out.step, kept.data() + k * rowBytes, rowBytes);
        // The fourth byte is unused by the engine: keep it 0 as the grey path
        // does; the recorder's copy of the row is taken in the same visit.
        for (int y = first; y < end; ++y) {
            ClearFourthBytes(out, y);
            if (copy) CopyBgrxRowAsBgr(out.data + static_cast<std::size_t>(y) * out.step, copy.Row(y), out.width);
        }
    }
    return true;
}

bool ResizeGray(const ImagePlane& raw, std::uint8_t* out, int width, int height, std::size_t outBytes)
{
    if (!raw.Holds(1) || out == nullptr || width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > outBytes)
        return false;
    const cv::Mat in(raw.height, raw.width, CV_8UC1, const_cast<std::uint8_t*>(raw.data), raw.step);
    cv::Mat dst(height, width, CV_8UC1, out);
    if (raw.width == width && raw.height == height)
        in.copyTo(dst);
    else
        cv::resize(in, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
    return true;
}

bool ConvertPackedColourToWorkingFrame(const ImagePlane& packed, const WorkingPlane& out)
{
    if (!packed.Holds(2) || !out.Holds(4) || packed.width != out.width || packed.height != out.height ||
        packed.width < 2 || (packed.width & 1) != 0)
        return false;
    // Padded rows too in one pass over the rows.
    ConvertUyvyToBgrx(packed.data, out.data, out.width, out.height, packed.step, out.step);
    return true;
}

bool SampleHalfToWorkingFrame(const ImagePlane& full, const WorkingPlane& out)
{
    if (!HalfFits(full, out, 4)) return false;
    auto row = [&](int y) {
        const std::uint8_t* s = full.data + static_cast<std::size_t>(2 * y) * full.step;
        std::uint8_t* d = out.data + static_cast<std::size_t>(y) * out.step;
        for (int x = 0; x < out.width; ++x) {
            std::memcpy(d + 4 * x, s + 8 * x, 3);
            d[4 * x + 3] = 0;
        }
    };
    ForEachRowInParallel(out.height, row);
    return true;
}

bool SampleHalfGrayToWorkingFrame(const ImagePlane& gray, const WorkingPlane& out)
{
    if (!HalfFits(gray, out, 1)) return false;
    auto row = [&](int y) {
        const std::uint8_t* s = gray.data + static_cast<std::size_t>(2 * y) * gray.step;
        std::uint8_t* d = out.data + static_cast<std::size_t>(y) * out.step;
        for (int x = 0; x < out.width; ++x) {
            d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = s[2 * x];
            d[4 * x + 3] = 0;
        }
    };
    ForEachRowInParallel(out.height, row);
    return true;
}

bool ResizeToWorkingFrame(const ImagePlane& full, const WorkingPlane& out)
{
    if (!full.Holds(4) || !out.Holds(4)) return false;
    const cv::Mat in(full.height, full.width, CV_8UC4, const_cast<std::uint8_t*>(full.data), full.step);
    cv::Mat dst(out.height, out.width, CV_8UC4, out.data, out.step);
    if (full.width == out.width && full.height == out.height)
        in.copyTo(dst);
    else
        cv::resize(in, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < out.height; ++y) ClearFourthBytes(out, y);
    return true;
}

}  // namespace brennot
