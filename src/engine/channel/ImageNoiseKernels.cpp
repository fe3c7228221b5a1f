// The per-frame steps of the image noise measure.

#include "engine/channel/ImageNoiseKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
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

// Each form adds samples [first, end) and returns where it stopped; the
// plain one finishes what the wider ones leave.
std::size_t FoldPlain(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t first,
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
    return end;
}

#if defined(__SSE2__)
// Four samples (16 bytes) at a time. Two frames go side by side, byte by
// byte, so that one multiply-add gives both squares of a channel; its sum
// comes the same way against ones. The totals of the frames stay in
// registers and reach the accumulators once. A window's sums fit 16 bits,
// so packing them does not saturate.
std::size_t FoldSse2(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t k, std::size_t end,
                     std::uint16_t* sums, std::uint32_t* squares)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    auto frame = [&](const std::uint8_t* p, int f) {
        return f < frames
                   ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + static_cast<std::size_t>(f) * frameStride))
                   : zero;
    };
    for (; k + 4 <= end; k += 4) {
        __m128i s[4] = {zero, zero, zero, zero};
        __m128i q[4] = {zero, zero, zero, zero};
        const std::uint8_t* p = gathered + 4 * k;
        for (int f = 0; f < frames; f += 2) {
            const __m128i a = frame(p, f);
            const __m128i b = frame(p, f + 1);
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            const __m128i v[4] = {_mm_unpacklo_epi8(lo, zero), _mm_unpackhi_epi8(lo, zero), _mm_unpacklo_epi8(hi, zero),
                                  _mm_unpackhi_epi8(hi, zero)};
            for (int j = 0; j < 4; ++j) {
                s[j] = _mm_add_epi32(s[j], _mm_madd_epi16(v[j], ones));
                q[j] = _mm_add_epi32(q[j], _mm_madd_epi16(v[j], v[j]));
            }
        }
        auto* sp = reinterpret_cast<__m128i*>(sums + 4 * k);
        _mm_storeu_si128(sp, _mm_add_epi16(_mm_loadu_si128(sp), _mm_packs_epi32(s[0], s[1])));
        _mm_storeu_si128(sp + 1, _mm_add_epi16(_mm_loadu_si128(sp + 1), _mm_packs_epi32(s[2], s[3])));
        auto* qp = reinterpret_cast<__m128i*>(squares + 4 * k);
        for (int j = 0; j < 4; ++j) _mm_storeu_si128(qp + j, _mm_add_epi32(_mm_loadu_si128(qp + j), q[j]));
    }
    return k;
}

// The same eight samples (32 bytes) at a time. Within each 128-bit half the
// steps are those of FoldSse2: the low half holds samples 0-3, the high
// half samples 4-7, and the halves are put back in sample order at the end.
__attribute__((target("avx2"))) std::size_t FoldAvx2(const std::uint8_t* gathered, std::size_t frameStride, int frames,
                                                     std::size_t k, std::size_t end, std::uint16_t* sums,
                                                     std::uint32_t* squares)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    for (; k + 8 <= end; k += 8) {
        __m256i s[4] = {zero, zero, zero, zero};
        __m256i q[4] = {zero, zero, zero, zero};
        const std::uint8_t* p = gathered + 4 * k;
        for (int f = 0; f < frames; f += 2) {
            // Loaded here: a lambda would not take this function's target.
            const std::uint8_t* pf = p + static_cast<std::size_t>(f) * frameStride;
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pf));
            const __m256i b = f + 1 < frames ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pf + frameStride))
                                             : zero;
            const __m256i lo = _mm256_unpacklo_epi8(a, b);
            const __m256i hi = _mm256_unpackhi_epi8(a, b);
            // Samples 0|4, 1|5, 2|6 and 3|7, four 16-bit values each of both frames.
            const __m256i v[4] = {_mm256_unpacklo_epi8(lo, zero), _mm256_unpackhi_epi8(lo, zero),
                                  _mm256_unpacklo_epi8(hi, zero), _mm256_unpackhi_epi8(hi, zero)};
            for (int j = 0; j < 4; ++j) {
                s[j] = _mm256_add_epi32(s[j], _mm256_madd_epi16(v[j], ones));
                q[j] = _mm256_add_epi32(q[j], _mm256_madd_epi16(v[j], v[j]));
            }
        }
        // Sums: packed pairs hold samples 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i p01 = _mm256_packs_epi32(s[0], s[1]);
        const __m256i p23 = _mm256_packs_epi32(s[2], s[3]);
        auto* sp = reinterpret_cast<__m256i*>(sums + 4 * k);
        _mm256_storeu_si256(sp, _mm256_add_epi16(_mm256_loadu_si256(sp), _mm256_permute2x128_si256(p01, p23, 0x20)));
        _mm256_storeu_si256(sp + 1,
                            _mm256_add_epi16(_mm256_loadu_si256(sp + 1), _mm256_permute2x128_si256(p01, p23, 0x31)));
        const __m256i ordered[4] = {
            _mm256_permute2x128_si256(q[0], q[1], 0x20), _mm256_permute2x128_si256(q[2], q[3], 0x20),
            _mm256_permute2x128_si256(q[0], q[1], 0x31), _mm256_permute2x128_si256(q[2], q[3], 0x31)};
        auto* qp = reinterpret_cast<__m256i*>(squares + 4 * k);
        for (int j = 0; j < 4; ++j)
            _mm256_storeu_si256(qp + j, _mm256_add_epi32(_mm256_loadu_si256(qp + j), ordered[j]));
    }
    return k;
}

const bool g_hasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

bool NoiseKernelAvailable(NoiseKernel kernel)
{
#if defined(__SSE2__)
    return kernel != NoiseKernel::Avx2 || g_hasAvx2;
#else
    return kernel == NoiseKernel::Plain;
#endif
}

void FoldNoiseSamplesWith(NoiseKernel kernel, const std::uint8_t* gathered, std::size_t frameStride, int frames,
                          std::size_t samples, std::uint16_t* sums, std::uint32_t* squares)
{
    if (frames <= 0) return;
    std::size_t k = 0;
#if defined(__SSE2__)
    if (kernel == NoiseKernel::Avx2 && g_hasAvx2)
        k = FoldAvx2(gathered, frameStride, frames, k, samples, sums, squares);
    if (kernel != NoiseKernel::Plain) k = FoldSse2(gathered, frameStride, frames, k, samples, sums, squares);
#else
    (void)kernel;
#endif
    FoldPlain(gathered, frameStride, frames, k, samples, sums, squares);
}

void FoldNoiseSamples(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t samples,
                      std::uint16_t* sums, std::uint32_t* squares)
{
    FoldNoiseSamplesWith(NoiseKernel::Avx2, gathered, frameStride, frames, samples, sums, squares);
}

}  // namespace brennot
