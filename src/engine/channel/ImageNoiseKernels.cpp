// The per-frame steps of the image noise measure.

#include "engine/channel/ImageNoiseKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brennot {

namespace {
constexpr int kSampleBytes = 16;
}  // namespace

void AccumulateNoiseSamplesPlain(const std::uint8_t* row, int samples, std::uint16_t* sums, std::uint32_t* squares)
{
    for (int k = 0; k < samples; ++k) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(k) * kSampleBytes;
        for (int c = 0; c < 4; ++c) {
            const unsigned v = p[c];
            sums[4 * k + c] = static_cast<std::uint16_t>(sums[4 * k + c] + v);
            squares[4 * k + c] += v * v;
        }
    }
}

void GatherNoiseSamples(const std::uint8_t* row, int samples, std::uint8_t* out)
{
    int k = 0;
#if defined(__SSE2__)
    auto pixel = [](const std::uint8_t* p) {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return _mm_cvtsi32_si128(v);
    };
    for (; k + 4 <= samples; k += 4) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(k) * kSampleBytes;
        const __m128i four = _mm_unpacklo_epi64(
            _mm_unpacklo_epi32(pixel(p), pixel(p + kSampleBytes)),
            _mm_unpacklo_epi32(pixel(p + 2 * kSampleBytes), pixel(p + 3 * kSampleBytes)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * static_cast<std::ptrdiff_t>(k)), four);
    }
#endif
    for (; k < samples; ++k)
        std::memcpy(out + 4 * static_cast<std::ptrdiff_t>(k), row + static_cast<std::ptrdiff_t>(k) * kSampleBytes, 4);
}

namespace {

void FoldNoiseSamplesPlain(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t first,
                           std::size_t end, std::uint16_t* sums, std::uint32_t* squares)
{
    for (std::size_t i = 4 * first; i < 4 * end; ++i) {
        unsigned sum = 0;
        std::uint32_t square = 0;
        for (int f = 0; f < frames; ++f) {
            const unsigned v = gathered[static_cast<std::size_t>(f) * frameStride + i];
            sum += v;
            square += v * v;
        }
        sums[i] = static_cast<std::uint16_t>(sums[i] + sum);
        squares[i] += square;
    }
}

}  // namespace

void FoldNoiseSamples(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t samples,
                      std::uint16_t* sums, std::uint32_t* squares)
{
    if (frames <= 0) return;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Four samples (16 bytes) at a time. Two frames go side by side, byte by
    // byte, so that one multiply-add gives both squares of a channel; its sum
    // comes the same way against ones. The totals of the frames stay in
    // registers and reach the accumulators once.
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    for (; k + 4 <= samples; k += 4) {
        __m128i s[4] = {zero, zero, zero, zero};
        __m128i q[4] = {zero, zero, zero, zero};
        const std::uint8_t* p = gathered + 4 * k;
        for (int f = 0; f < frames; f += 2) {
            const __m128i a = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(p + static_cast<std::size_t>(f) * frameStride));
            const __m128i b = f + 1 < frames ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                   p + static_cast<std::size_t>(f + 1) * frameStride))
                                             : zero;
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            const __m128i v[4] = {_mm_unpacklo_epi8(lo, zero), _mm_unpackhi_epi8(lo, zero), _mm_unpacklo_epi8(hi, zero),
                                  _mm_unpackhi_epi8(hi, zero)};
            for (int j = 0; j < 4; ++j) {
                s[j] = _mm_add_epi32(s[j], _mm_madd_epi16(v[j], ones));
                q[j] = _mm_add_epi32(q[j], _mm_madd_epi16(v[j], v[j]));
            }
        }
        // A window's sums fit 16 bits: packing them does not saturate.
        auto* sp = reinterpret_cast<__m128i*>(sums + 4 * k);
        _mm_storeu_si128(sp, _mm_add_epi16(_mm_loadu_si128(sp), _mm_packs_epi32(s[0], s[1])));
        _mm_storeu_si128(sp + 1, _mm_add_epi16(_mm_loadu_si128(sp + 1), _mm_packs_epi32(s[2], s[3])));
        auto* qp = reinterpret_cast<__m128i*>(squares + 4 * k);
        for (int j = 0; j < 4; ++j) _mm_storeu_si128(qp + j, _mm_add_epi32(_mm_loadu_si128(qp + j), q[j]));
    }
#endif
    FoldNoiseSamplesPlain(gathered, frameStride, frames, k, samples, sums, squares);
}

}  // namespace brennot
