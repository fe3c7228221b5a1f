// The steps of the image noise measure.

#include "engine/channel/source/ImageNoiseKernels.h"

#include "engine/video/ByteGatherSse2.h"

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

namespace {

// Each pixel's four bytes go out whole; the next sample's bytes land on the
// fourth, so only the last sample is cut to three.
void GatherRowPlain(const std::uint8_t* row, std::size_t samples, std::uint8_t* out)
{
    if (samples == 0) return;
    for (std::size_t k = 0; k + 1 < samples; ++k) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + k * kSampleBytes, sizeof pixel);
        std::memcpy(out + kEntriesPerSample * k, &pixel, sizeof pixel);
    }
    const std::size_t last = samples - 1;
    std::memcpy(out + kEntriesPerSample * last, row + last * kSampleBytes, kEntriesPerSample);
}

#if defined(__SSE2__)
inline __m128i PixelAt(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_cvtsi32_si128(v);
}

// Four samples' colours in the low twelve bytes.
__attribute__((target("ssse3"))) inline __m128i FourSamples(const std::uint8_t* p)
{
    const __m128i colours = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i whole = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(PixelAt(p), PixelAt(p + kSampleBytes)),
        _mm_unpacklo_epi32(PixelAt(p + 2 * kSampleBytes), PixelAt(p + 3 * kSampleBytes)));
    return _mm_shuffle_epi8(whole, colours);
}

// Sixteen samples (48 bytes) a step, written with streaming stores to a
// 16-byte aligned `out`: the gathered frames are read only at the window's
// end, so they need not be fetched before they are written nor keep a place
// in the caches. The rest goes out plainly.
__attribute__((target("ssse3"))) void GatherRowStreamed(const std::uint8_t* row, std::size_t samples, std::uint8_t* out)
{
    std::size_t k = 0;
    for (; k + 16 <= samples; k += 16) {
        const std::uint8_t* p = row + k * kSampleBytes;
        const __m128i a = FourSamples(p);
        const __m128i b = FourSamples(p + 4 * kSampleBytes);
        const __m128i c = FourSamples(p + 8 * kSampleBytes);
        const __m128i d = FourSamples(p + 12 * kSampleBytes);
        auto* o = reinterpret_cast<__m128i*>(out + kEntriesPerSample * k);
        _mm_stream_si128(o, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_stream_si128(o + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_stream_si128(o + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    GatherRowPlain(row + k * kSampleBytes, samples - k, out + kEntriesPerSample * k);
}

const bool g_hasSsse3 = __builtin_cpu_supports("ssse3");
#endif

// Asks for the cache lines of a row's sampled pixels, four samples to a
// 64-byte line.
void PrefetchRow(const std::uint8_t* row, std::size_t samples)
{
    for (std::size_t k = 0; k < samples; k += 4) __builtin_prefetch(row + k * kSampleBytes);
}

}  // namespace

void GatherNoiseSamples(const std::uint8_t* first, std::size_t rowStep, std::size_t perRow, std::size_t samples,
                        std::uint8_t* out)
{
    if (perRow == 0) return;
#if defined(__SSE2__)
    bool streamed = false;
#endif
    for (std::size_t done = 0, r = 0; done < samples; ++r) {
        const std::uint8_t* row = first + r * rowStep;
        const std::size_t n = std::min(perRow, samples - done);
        // The rows come from a frame the conversion has mostly pushed out of
        // the near caches: the next row is asked for while this one is copied.
        if (done + n < samples) PrefetchRow(row + rowStep, std::min(perRow, samples - done - n));
        std::uint8_t* to = out + kEntriesPerSample * done;
#if defined(__SSE2__)
        if (g_hasSsse3 && reinterpret_cast<std::uintptr_t>(to) % 16 == 0) {
            GatherRowStreamed(row, n, to);
            streamed = true;
        } else {
            GatherRowPlain(row, n, to);
        }
#else
        GatherRowPlain(row, n, to);
#endif
        done += n;
    }
#if defined(__SSE2__)
    // Streamed bytes are ordered with the ones after them only by a fence.
    if (streamed) _mm_sfence();
#endif
}

void GatherGreyNoiseValues(const std::uint8_t* first, std::size_t rowStep, std::size_t perRow, std::size_t samples,
                           std::uint8_t* out)
{
    if (perRow == 0) return;
    // The frame is seldom in this core's cache (a decoder's thread wrote
    // it): the lines of the row two on are asked for while this one is read.
    constexpr std::size_t kFetchAhead = 2;
    const std::size_t rows = (samples + perRow - 1) / perRow;
    for (std::size_t done = 0, r = 0; done < samples; ++r) {
        const std::uint8_t* row = first + r * rowStep;
        const std::size_t n = std::min(perRow, samples - done);
        if (r + kFetchAhead < rows) {
            const std::uint8_t* ahead = first + (r + kFetchAhead) * rowStep;
            const std::size_t span = 4 * (std::min(perRow, samples - (r + kFetchAhead) * perRow) - 1) + 1;
            for (std::size_t b = 0; b < span; b += 64) __builtin_prefetch(ahead + b);
        }
        std::uint8_t* to = out + done;
        std::size_t k = 0;
#if defined(__SSE2__)
        // Sixteen values from 64 bytes, none read past the row's last sample.
        for (; k + 17 <= n; k += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), video::EveryFourthByteSse2(row + 4 * k));
#endif
        for (; k < n; ++k) to[k] = row[4 * k];
        done += n;
    }
}

void ExpandGreyNoiseValues(const std::uint8_t* colours, std::size_t samples, std::uint8_t* inOut)
{
    // From the last on: sample k's bytes land at 3k and up, where only the
    // values of later samples, already turned, lay.
    for (std::size_t k = samples; k-- > 0;) {
        const std::uint8_t* c = colours + 4 * std::size_t{inOut[k]};
        inOut[kEntriesPerSample * k] = c[0];
        inOut[kEntriesPerSample * k + 1] = c[1];
        inOut[kEntriesPerSample * k + 2] = c[2];
    }
}

namespace {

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

double SumPlain(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t entries,
                std::size_t constantEntries, NoiseRoots roots)
{
    const float scale = 1.0f / static_cast<float>(frames);
    double total = 0.0;
    for (std::size_t i = 0; i < entries; ++i) {
        unsigned sum = 0;
        std::uint32_t squares = 0;
        for (int f = 0; f < frames; ++f) {
            const unsigned v = gathered[static_cast<std::size_t>(f) * frameStride + i];
            sum += v;
            squares += v * v;
        }
        total += DeviationOf(sum, squares, scale, roots);
    }
    // Adding the root of 0 changes nothing when it is 0.
    const float constant = RootAt(roots, 0);
    if (constant != 0.0f)
        for (std::size_t i = 0; i < constantEntries; ++i) total += constant;
    return total;
}

#if defined(__SSE2__)
// One running sum waits four cycles an addition; the wide form spreads the
// additions over several sums, which gives the same total when every
// addition is exact: values of 0 or at least 1 in size are whole multiples
// of 2^-23 (a float's step at 1), and while no sum can reach 2^30 every sum
// of them is such a multiple below 2^53 steps, which a double holds
// exactly. Square roots of whole numbers meet this; other values are added
// up in order.
struct SpreadSums {
    __m128d low = _mm_setzero_pd();
    __m128d high = _mm_setzero_pd();
    __m128 largest = _mm_setzero_ps();
    __m128 whole = _mm_castsi128_ps(_mm_set1_epi32(-1));
    double rest = 0.0;  // the entries past the last four

    void Add(__m128 v)
    {
        const __m128 size = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
        whole = _mm_and_ps(whole, _mm_or_ps(_mm_cmpeq_ps(v, _mm_setzero_ps()), _mm_cmpge_ps(size, _mm_set1_ps(1.0f))));
        largest = _mm_max_ps(size, largest);
        low = _mm_add_pd(low, _mm_cvtps_pd(v));
        high = _mm_add_pd(high, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
    }
    void AddOne(float v)
    {
        const float size = std::fabs(v);
        if (!((v == 0.0f) | (size >= 1.0f))) whole = _mm_setzero_ps();
        largest = _mm_max_ps(_mm_set1_ps(size), largest);
        rest += v;
    }
    bool Exact(double count) const
    {
        if (_mm_movemask_ps(whole) != 0xf) return false;
        float l[4];
        _mm_storeu_ps(l, largest);
        const float most = std::max(std::max(l[0], l[1]), std::max(l[2], l[3]));
        return static_cast<double>(most) * count < 1073741824.0;
    }
    double Total() const
    {
        double lo[2], hi[2];
        _mm_storeu_pd(lo, low);
        _mm_storeu_pd(hi, high);
        return ((lo[0] + lo[1]) + (hi[0] + hi[1])) + rest;
    }
};

// The deviations of four entries from their sums and sums of squares (all
// below 2^24, so converted exactly), with the arithmetic of DeviationOf.
inline __m128 DeviationsOf(__m128i sums, __m128i squares, __m128 scale, NoiseRoots roots)
{
    const __m128 mean = _mm_mul_ps(_mm_cvtepi32_ps(sums), scale);
    const __m128 variance = _mm_sub_ps(_mm_mul_ps(_mm_cvtepi32_ps(squares), scale), _mm_mul_ps(mean, mean));
    const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(variance, _mm_setzero_ps()));
    alignas(16) int index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_and_si128(_mm_cvttps_epi32(variance), positive));
    return _mm_setr_ps(RootAt(roots, index[0]), RootAt(roots, index[1]), RootAt(roots, index[2]),
                       RootAt(roots, index[3]));
}

constexpr std::size_t kPrefetchAhead = 512;

// Sixteen entries at a time. Two frames go side by side, byte by byte, and
// are widened to 16 bits: one multiply-add then gives both squares of an
// entry, and the widened words, added up as they are, keep each frame of
// the pair in its own 16-bit lane (at most 16 x 255), which one
// multiply-add by ones brings together at the end.
double SumSse2(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t entries,
               std::size_t constantEntries, NoiseRoots roots)
{
    const float scale = 1.0f / static_cast<float>(frames);
    const __m128 scales = _mm_set1_ps(scale);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    SpreadSums sums;
    std::size_t k = 0;
    for (; k + 16 <= entries; k += 16) {
        __m128i s[4] = {zero, zero, zero, zero};
        __m128i q[4] = {zero, zero, zero, zero};
        const std::uint8_t* p = gathered + k;
        // Each frame is a stream of its own, more than the hardware follows:
        // every 64 entries, the line kPrefetchAhead bytes on in each frame is
        // asked for.
        if (k % 64 == 0 && k + kPrefetchAhead < entries)
            for (int f = 0; f < frames; ++f)
                __builtin_prefetch(p + static_cast<std::size_t>(f) * frameStride + kPrefetchAhead);
        for (int f = 0; f < frames; f += 2) {
            const std::uint8_t* pf = p + static_cast<std::size_t>(f) * frameStride;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pf));
            const __m128i b = f + 1 < frames ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pf + frameStride))
                                             : zero;
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            // Entries 0-3, 4-7, 8-11 and 12-15, both frames of each.
            const __m128i v[4] = {_mm_unpacklo_epi8(lo, zero), _mm_unpackhi_epi8(lo, zero), _mm_unpacklo_epi8(hi, zero),
                                  _mm_unpackhi_epi8(hi, zero)};
            for (int j = 0; j < 4; ++j) {
                s[j] = _mm_add_epi16(s[j], v[j]);
                q[j] = _mm_add_epi32(q[j], _mm_madd_epi16(v[j], v[j]));
            }
        }
        for (int j = 0; j < 4; ++j) sums.Add(DeviationsOf(_mm_madd_epi16(s[j], ones), q[j], scales, roots));
    }
    for (; k < entries; ++k) {
        unsigned sum = 0;
        std::uint32_t squares = 0;
        for (int f = 0; f < frames; ++f) {
            const unsigned v = gathered[static_cast<std::size_t>(f) * frameStride + k];
            sum += v;
            squares += v * v;
        }
        sums.AddOne(DeviationOf(sum, squares, scale, roots));
    }
    const float constant = RootAt(roots, 0);
    if (constant != 0.0f)
        for (std::size_t i = 0; i < constantEntries; ++i) sums.AddOne(constant);
    if (sums.Exact(static_cast<double>(entries) + static_cast<double>(constantEntries))) return sums.Total();
    return SumPlain(gathered, frameStride, frames, entries, constantEntries, roots);
}
#endif

const video::KernelForm g_fastest = video::FastestKernelForm();

}  // namespace

double SumOfNoiseDeviationsWith(video::KernelForm form, const std::uint8_t* gathered, std::size_t frameStride,
                                int frames, std::size_t entries, std::size_t constantEntries, NoiseRoots roots)
{
    if (frames <= 0) return 0.0;
#if defined(__SSE2__)
    // The wide form is bound by memory: 256-bit steps would not help it.
    if (form != video::KernelForm::kPlain)
        return SumSse2(gathered, frameStride, frames, entries, constantEntries, roots);
#else
    (void)form;
#endif
    return SumPlain(gathered, frameStride, frames, entries, constantEntries, roots);
}

double SumOfNoiseDeviations(const std::uint8_t* gathered, std::size_t frameStride, int frames, std::size_t entries,
                            std::size_t constantEntries, NoiseRoots roots)
{
    return SumOfNoiseDeviationsWith(g_fastest, gathered, frameStride, frames, entries, constantEntries, roots);
}

}  // namespace brennot
