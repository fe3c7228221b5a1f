// The per-frame step of the image noise measure.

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

void AccumulateNoiseSamples(const std::uint8_t* row, int samples, std::uint16_t* sums, std::uint32_t* squares)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto pixel = [](const std::uint8_t* p) {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return _mm_cvtsi32_si128(v);
    };
    for (; k + 4 <= samples; k += 4) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(k) * kSampleBytes;
        // Four pixels side by side, then widened: two to a register.
        const __m128i four = _mm_unpacklo_epi64(
            _mm_unpacklo_epi32(pixel(p), pixel(p + kSampleBytes)),
            _mm_unpacklo_epi32(pixel(p + 2 * kSampleBytes), pixel(p + 3 * kSampleBytes)));
        const __m128i lo = _mm_unpacklo_epi8(four, zero);
        const __m128i hi = _mm_unpackhi_epi8(four, zero);
        auto* s = reinterpret_cast<__m128i*>(sums + 4 * k);
        _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), lo));
        _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), hi));
        // A byte's square fits 16 bits unsigned.
        const __m128i lo2 = _mm_mullo_epi16(lo, lo);
        const __m128i hi2 = _mm_mullo_epi16(hi, hi);
        auto* q = reinterpret_cast<__m128i*>(squares + 4 * k);
        _mm_storeu_si128(q, _mm_add_epi32(_mm_loadu_si128(q), _mm_unpacklo_epi16(lo2, zero)));
        _mm_storeu_si128(q + 1, _mm_add_epi32(_mm_loadu_si128(q + 1), _mm_unpackhi_epi16(lo2, zero)));
        _mm_storeu_si128(q + 2, _mm_add_epi32(_mm_loadu_si128(q + 2), _mm_unpacklo_epi16(hi2, zero)));
        _mm_storeu_si128(q + 3, _mm_add_epi32(_mm_loadu_si128(q + 3), _mm_unpackhi_epi16(hi2, zero)));
    }
#endif
    AccumulateNoiseSamplesPlain(row + static_cast<std::ptrdiff_t>(k) * kSampleBytes, samples - k, sums + 4 * k,
                                squares + 4 * k);
}

}  // namespace brennot
