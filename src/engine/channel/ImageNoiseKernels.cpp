// The per-frame steps of the image noise measure.

#include "engine/channel/ImageNoiseKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace brennot {

namespace {
constexpr int kSampleBytes = 16;
constexpr int kEntriesPerSample = 3;
}  // namespace

void AccumulateNoiseSamplesPlain(const std::uint8_t* row, int samples, std::uint16_t* sums, std::uint32_t* squares)
{
    for (int k = 0; k < samples; ++k) {
        const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(k) * kSampleBytes;
        for (int c = 0; c < kEntriesPerSample; ++c) {
            const unsigned v = p[c];
            const std::size_t e = static_cast<std::size_t>(kEntriesPerSample * k + c);
            sums[e] = static_cast<std::uint16_t>(sums[e] + v);
            squares[e] += v * v;
        }
    }
}

void GatherNoiseSamples(const std::uint8_t* row, int samples, std::uint8_t* out)
{
    if (samples <= 0) return;
    // Each pixel's four bytes go out whole; the next sample's bytes land on
    // the fourth, so only the last sample is cut to three.
    for (int k = 0; k + 1 < samples; ++k) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(k) * kSampleBytes, sizeof pixel);
        std::memcpy(out + static_cast<std::ptrdiff_t>(kEntriesPerSample) * k, &pixel, sizeof pixel);
    }
    const std::ptrdiff_t last = samples - 1;
    std::memcpy(out + kEntriesPerSample * last, row + last * kSampleBytes, kEntriesPerSample);
}

void PrefetchNoiseSamples(const std::uint8_t* row, int samples)
{
    // Four samples to a 64-byte line.
    for (int k = 0; k < samples; k += 4) __builtin_prefetch(row + static_cast<std::ptrdiff_t>(k) * kSampleBytes);
}

namespace {

// Each form adds entries [first, end) and returns where it stopped; the
// plain one finishes what the wider ones leave.
std::size_t FoldPlain(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t first,
                      std::size_t end, std::uint16_t* sums, std::uint32_t* squares)
{
    for (std::size_t i = first; i < end; ++i) {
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
// Sixteen entries at a time. Two frames go side by side, byte by byte, and
// are widened to 16 bits: one multiply-add then gives both squares of an
// entry, and the widened words, added up as they are, keep each frame of
// the pair in its own 16-bit lane (at most 16 x 255), which one
// multiply-add by ones brings together at the end. The frames' totals stay
// in registers and reach the accumulators once. A window's sums fit 16
// bits, so packing them does not saturate.
std::size_t FoldSse2(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t k,
                     std::size_t end, std::uint16_t* sums, std::uint32_t* squares)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    for (; k + 16 <= end; k += 16) {
        __m128i s[4] = {zero, zero, zero, zero};
        __m128i q[4] = {zero, zero, zero, zero};
        const std::uint8_t* p = gathered + k;
        for (int f = 0; f < frames; f += 2) {
            const std::uint8_t* pf = p + static_cast<std::size_t>(f) * frameStride;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pf));
            const __m128i b =
                f + 1 < frames ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pf + frameStride)) : zero;
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            // Entries 0-3, 4-7, 8-11 and 12-15, both frames of each.
            const __m128i v[4] = {_mm_unpacklo_epi8(lo, zero), _mm_unpackhi_epi8(lo, zero),
                                  _mm_unpacklo_epi8(hi, zero), _mm_unpackhi_epi8(hi, zero)};
            for (int j = 0; j < 4; ++j) {
                s[j] = _mm_add_epi16(s[j], v[j]);
                q[j] = _mm_add_epi32(q[j], _mm_madd_epi16(v[j], v[j]));
            }
        }
        for (int j = 0; j < 4; ++j) s[j] = _mm_madd_epi16(s[j], ones);
        auto* sp = reinterpret_cast<__m128i*>(sums + k);
        _mm_storeu_si128(sp, _mm_add_epi16(_mm_loadu_si128(sp), _mm_packs_epi32(s[0], s[1])));
        _mm_storeu_si128(sp + 1, _mm_add_epi16(_mm_loadu_si128(sp + 1), _mm_packs_epi32(s[2], s[3])));
        auto* qp = reinterpret_cast<__m128i*>(squares + k);
        for (int j = 0; j < 4; ++j) _mm_storeu_si128(qp + j, _mm_add_epi32(_mm_loadu_si128(qp + j), q[j]));
    }
    return k;
}

// The same 32 entries at a time. Within each 128-bit half the steps are
// those of FoldSse2: the low half holds entries 0-15, the high half entries
// 16-31, and the halves are put back in entry order at the end.
__attribute__((target("avx2"))) std::size_t FoldAvx2(const std::uint8_t* gathered, std::size_t frameStride, int frames,
                                                     std::size_t k, std::size_t end, std::uint16_t* sums,
                                                     std::uint32_t* squares)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    for (; k + 32 <= end; k += 32) {
        __m256i s[4] = {zero, zero, zero, zero};
        __m256i q[4] = {zero, zero, zero, zero};
        const std::uint8_t* p = gathered + k;
        for (int f = 0; f < frames; f += 2) {
            const std::uint8_t* pf = p + static_cast<std::size_t>(f) * frameStride;
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pf));
            const __m256i b = f + 1 < frames ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pf + frameStride))
                                             : zero;
            const __m256i lo = _mm256_unpacklo_epi8(a, b);
            const __m256i hi = _mm256_unpackhi_epi8(a, b);
            // Entries 0-3|16-19, 4-7|20-23, 8-11|24-27 and 12-15|28-31.
            const __m256i v[4] = {_mm256_unpacklo_epi8(lo, zero), _mm256_unpackhi_epi8(lo, zero),
                                  _mm256_unpacklo_epi8(hi, zero), _mm256_unpackhi_epi8(hi, zero)};
            for (int j = 0; j < 4; ++j) {
                s[j] = _mm256_add_epi16(s[j], v[j]);
                q[j] = _mm256_add_epi32(q[j], _mm256_madd_epi16(v[j], v[j]));
            }
        }
        for (int j = 0; j < 4; ++j) s[j] = _mm256_madd_epi16(s[j], ones);
        // Sums: packed pairs hold entries 0-7 | 16-23 and 8-15 | 24-31.
        const __m256i p01 = _mm256_packs_epi32(s[0], s[1]);
        const __m256i p23 = _mm256_packs_epi32(s[2], s[3]);
        auto* sp = reinterpret_cast<__m256i*>(sums + k);
        _mm256_storeu_si256(sp, _mm256_add_epi16(_mm256_loadu_si256(sp), _mm256_permute2x128_si256(p01, p23, 0x20)));
        _mm256_storeu_si256(sp + 1,
                            _mm256_add_epi16(_mm256_loadu_si256(sp + 1), _mm256_permute2x128_si256(p01, p23, 0x31)));
        const __m256i ordered[4] = {
            _mm256_permute2x128_si256(q[0], q[1], 0x20), _mm256_permute2x128_si256(q[2], q[3], 0x20),
            _mm256_permute2x128_si256(q[0], q[1], 0x31), _mm256_permute2x128_si256(q[2], q[3], 0x31)};
        auto* qp = reinterpret_cast<__m256i*>(squares + k);
        for (int j = 0; j < 4; ++j)
            _mm256_storeu_si256(qp + j, _mm256_add_epi32(_mm256_loadu_si256(qp + j), ordered[j]));
    }
    return k;
}
#endif

const video::KernelForm g_fastest = video::FastestKernelForm();

inline float RootAt(NoiseRoots roots, int index)
{
    return roots.values[index < 0 ? 0 : (index >= roots.count ? roots.count - 1 : index)];
}

inline float DeviationOf(unsigned sum, std::uint32_t squares, float scale, NoiseRoots roots)
{
    const float mean = static_cast<float>(sum) * scale;
    const float variance = static_cast<float>(squares) * scale - mean * mean;
    // Rounding can make a constant entry's variance slightly negative.
    return RootAt(roots, variance > 0.0f ? static_cast<int>(variance) : 0);
}

}  // namespace

void FoldNoiseSamplesWith(video::KernelForm form, const std::uint8_t* gathered, std::size_t frameStride, int frames,
                          std::size_t entries, std::uint16_t* sums, std::uint32_t* squares)
{
    if (frames <= 0) return;
    std::size_t k = 0;
#if defined(__SSE2__)
    if (form == video::KernelForm::Avx2 && video::KernelFormRuns(form))
        k = FoldAvx2(gathered, frameStride, frames, k, entries, sums, squares);
    if (form != video::KernelForm::Plain) k = FoldSse2(gathered, frameStride, frames, k, entries, sums, squares);
#else
    (void)form;
#endif
    FoldPlain(gathered, frameStride, frames, k, entries, sums, squares);
}

void FoldNoiseSamples(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t entries,
                      std::uint16_t* sums, std::uint32_t* squares)
{
    FoldNoiseSamplesWith(g_fastest, gathered, frameStride, frames, entries, sums, squares);
}

double SumOfNoiseDeviationsInOrder(const std::uint16_t* sums, const std::uint32_t* squares, std::size_t entries,
                                   std::size_t constantEntries, int frames, NoiseRoots roots)
{
    const float scale = 1.0f / static_cast<float>(frames);
    double total = 0.0;
    for (std::size_t i = 0; i < entries; ++i) total += DeviationOf(sums[i], squares[i], scale, roots);
    // Adding the root of 0 changes nothing when it is 0.
    const float constant = RootAt(roots, 0);
    if (constant != 0.0f)
        for (std::size_t i = 0; i < constantEntries; ++i) total += constant;
    return total;
}

double SumOfNoiseDeviations(const std::uint16_t* sums, const std::uint32_t* squares, std::size_t entries,
                            std::size_t constantEntries, int frames, NoiseRoots roots)
{
    // One running sum waits four cycles an addition. Four sums give the same
    // total when every addition is exact: values of 0 or at least 1 in size
    // are whole multiples of 2^-23 (a float's step at 1), and while no sum
    // can reach 2^30 every sum of them is such a multiple below 2^53 steps,
    // which a double holds exactly. Square roots of whole numbers meet this;
    // other values are added up in order.
    const float scale = 1.0f / static_cast<float>(frames);
    double part[4] = {0.0, 0.0, 0.0, 0.0};
    float largest = 0.0f;
    bool whole = true;
    auto add = [&](int j, float v) {
        const float size = std::fabs(v);
        whole &= (v == 0.0f) | (size >= 1.0f);
        largest = std::max(largest, size);
        part[j] += v;
    };
    std::size_t i = 0;
    for (; i + 4 <= entries; i += 4)
        for (int j = 0; j < 4; ++j) add(j, DeviationOf(sums[i + j], squares[i + j], scale, roots));
    for (; i < entries; ++i) add(0, DeviationOf(sums[i], squares[i], scale, roots));
    const float constant = RootAt(roots, 0);
    if (constant != 0.0f)
        for (std::size_t c = 0; c < constantEntries; ++c) add(static_cast<int>(c & 3), constant);
    const double count = static_cast<double>(entries) + static_cast<double>(constantEntries);
    if (whole && static_cast<double>(largest) * count < 1073741824.0) return (part[0] + part[1]) + (part[2] + part[3]);
    return SumOfNoiseDeviationsInOrder(sums, squares, entries, constantEntries, frames, roots);
}

}  // namespace brennot
