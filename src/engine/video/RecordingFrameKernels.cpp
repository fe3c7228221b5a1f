#include "engine/video/RecordingFrameKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace brennot {

#if defined(__SSE2__)
namespace {

// All arithmetic is in 16-bit lanes. The luma sum 66 r + 129 g + 25 b + 128
// stays below 65536, so it is exact as an unsigned lane; the chroma sums stay
// within +-28688 and are exact as signed lanes.

/// Luma of eight pixels given as 16-bit b, g, r lanes.
inline __m128i Luma(__m128i b, __m128i g, __m128i r)
{
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(66)), _mm_mullo_epi16(g, _mm_set1_epi16(129)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(b, _mm_set1_epi16(25)));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
}

/// U and V of pairs from the pairs' mean b, g, r (16-bit lanes).
inline __m128i ChromaU(__m128i b, __m128i g, __m128i r)
{
    __m128i s = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(-38)), _mm_mullo_epi16(g, _mm_set1_epi16(-74)));
    s = _mm_add_epi16(s, _mm_mullo_epi16(b, _mm_set1_epi16(112)));
    s = _mm_add_epi16(s, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srai_epi16(s, 8), _mm_set1_epi16(128));
}

inline __m128i ChromaV(__m128i b, __m128i g, __m128i r)
{
    __m128i s = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(112)), _mm_mullo_epi16(g, _mm_set1_epi16(-94)));
    s = _mm_add_epi16(s, _mm_mullo_epi16(b, _mm_set1_epi16(-18)));
    s = _mm_add_epi16(s, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srai_epi16(s, 8), _mm_set1_epi16(128));
}

/// Eight B, G, R, x pixels, four in `a` and four in `c`, to sixteen bytes
/// of packed pairs.
inline __m128i PackEightPixels(__m128i a, __m128i c)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    // Planar 16-bit b, g, r of the eight pixels.
    const __m128i b = _mm_packs_epi32(_mm_and_si128(a, low), _mm_and_si128(c, low));
    const __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), low),
                                      _mm_and_si128(_mm_srli_epi32(c, 8), low));
    const __m128i r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), low),
                                      _mm_and_si128(_mm_srli_epi32(c, 16), low));
    const __m128i y = Luma(b, g, r);
    // The pairs' means, rounded up, in the low half of each 32-bit lane.
    const __m128i even = _mm_set1_epi32(0xFFFF);
    const auto mean = [&](__m128i v) {
        return _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_and_si128(v, even), _mm_srli_epi32(v, 16)), _mm_set1_epi32(1)), 1);
    };
    const __m128i mb = mean(b), mg = mean(g), mr = mean(r);
    // U in the low half of each lane, V in the high half; the upper halves
    // of the means are 0 and give 128, cut away by the mask.
    const __m128i u = _mm_and_si128(ChromaU(mb, mg, mr), even);
    const __m128i v = _mm_slli_epi32(ChromaV(mb, mg, mr), 16);
    const __m128i uv = _mm_packus_epi16(_mm_or_si128(u, v), _mm_setzero_si128());
    const __m128i luma = _mm_packus_epi16(y, _mm_setzero_si128());
    return _mm_unpacklo_epi8(uv, luma);
}

inline __m128i PackEight(const std::uint8_t* px)
{
    return PackEightPixels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16)));
}

// Four B, G, R pixels (the first twelve bytes) to and from B, G, R, 0.
__attribute__((target("ssse3"))) inline __m128i WidenFour(__m128i bgr)
{
    return _mm_shuffle_epi8(bgr, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}
__attribute__((target("ssse3"))) inline __m128i NarrowFour(__m128i bgrx)
{
    return _mm_shuffle_epi8(bgrx, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

/// Sixteen pixels at a time while sixteen more bytes can be read after them;
/// the number of pixels done.
__attribute__((target("ssse3"))) int CopyBgrxAsBgrSsse3(const std::uint8_t* bgrx, std::uint8_t* bgr, int width)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const std::uint8_t* in = bgrx + 4 * x;
        const __m128i a = NarrowFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
        const __m128i b = NarrowFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)));
        const __m128i c = NarrowFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)));
        const __m128i d = NarrowFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48)));
        auto* out = reinterpret_cast<__m128i*>(bgr + 3 * x);
        _mm_storeu_si128(out, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    return x;
}

__attribute__((target("ssse3"))) int PackBgrSsse3(const std::uint8_t* bgr, std::uint8_t* uyvy, int width)
{
    int x = 0;
    // The second load reads four bytes past the eight pixels.
    for (; x + 10 <= width; x += 8) {
        const std::uint8_t* in = bgr + 3 * x;
        const __m128i a = WidenFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
        const __m128i c = WidenFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(uyvy + 2 * x), PackEightPixels(a, c));
    }
    return x;
}

// The same arithmetic on sixteen pixels, eight in each 128-bit half (AVX2
// works half by half as SSE2 does on one register): the same bytes.
#define BRENNOT_AVX2 __attribute__((target("avx2")))

BRENNOT_AVX2 inline __m256i Luma(__m256i b, __m256i g, __m256i r)
{
    __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(66)),
                                   _mm256_mullo_epi16(g, _mm256_set1_epi16(129)));
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(b, _mm256_set1_epi16(25)));
    sum = _mm256_add_epi16(sum, _mm256_set1_epi16(128));
    return _mm256_add_epi16(_mm256_srli_epi16(sum, 8), _mm256_set1_epi16(16));
}

/// U (r, g, b weights -38, -74, 112) or V (112, -94, -18) of pairs' means.
BRENNOT_AVX2 inline __m256i Chroma(__m256i b, __m256i g, __m256i r, short wr, short wg, short wb)
{
    __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(wr)),
                                 _mm256_mullo_epi16(g, _mm256_set1_epi16(wg)));
    s = _mm256_add_epi16(s, _mm256_mullo_epi16(b, _mm256_set1_epi16(wb)));
    s = _mm256_add_epi16(s, _mm256_set1_epi16(128));
    return _mm256_add_epi16(_mm256_srai_epi16(s, 8), _mm256_set1_epi16(128));
}

/// The pairs' means of 16-bit lanes, rounded up, in the low half of each 32-bit lane.
BRENNOT_AVX2 inline __m256i PairMeans(__m256i v)
{
    const __m256i even = _mm256_set1_epi32(0xFFFF);
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(v, even), _mm256_srli_epi32(v, 16)), _mm256_set1_epi32(1)),
        1);
}

/// Sixteen B, G, R, x pixels: in each half, four in `a` and the next four
/// in `c`; thirty-two bytes of packed pairs.
BRENNOT_AVX2 inline __m256i PackSixteenPixels(__m256i a, __m256i c)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i b = _mm256_packs_epi32(_mm256_and_si256(a, low), _mm256_and_si256(c, low));
    const __m256i g = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), low),
                                         _mm256_and_si256(_mm256_srli_epi32(c, 8), low));
    const __m256i r = _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 16), low),
                                         _mm256_and_si256(_mm256_srli_epi32(c, 16), low));
    const __m256i y = Luma(b, g, r);
    const __m256i even = _mm256_set1_epi32(0xFFFF);
    const __m256i mb = PairMeans(b), mg = PairMeans(g), mr = PairMeans(r);
    const __m256i u = _mm256_and_si256(Chroma(mb, mg, mr, -38, -74, 112), even);
    const __m256i v = _mm256_slli_epi32(Chroma(mb, mg, mr, 112, -94, -18), 16);
    const __m256i uv = _mm256_packus_epi16(_mm256_or_si256(u, v), _mm256_setzero_si256());
    const __m256i luma = _mm256_packus_epi16(y, _mm256_setzero_si256());
    return _mm256_unpacklo_epi8(uv, luma);
}

/// Four B, G, R pixels at `lo` and four at `hi` widened to B, G, R, 0, one
/// group in each half.
BRENNOT_AVX2 inline __m256i WidenFourAndFour(const std::uint8_t* lo, const std::uint8_t* hi)
{
    const __m256i both = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                           -1, 6, 7, 8, -1, 9, 10, 11, -1);
    return _mm256_shuffle_epi8(both, widen);
}

BRENNOT_AVX2 int PackBgrAvx2(const std::uint8_t* bgr, std::uint8_t* uyvy, int width)
{
    int x = 0;
    // The last load reads four bytes past the sixteen pixels.
    for (; x + 18 <= width; x += 16) {
        const std::uint8_t* in = bgr + 3 * x;
        const __m256i a = WidenFourAndFour(in, in + 24);
        const __m256i c = WidenFourAndFour(in + 12, in + 36);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(uyvy + 2 * x), PackSixteenPixels(a, c));
    }
    return x;
}

const bool g_hasSsse3 = __builtin_cpu_supports("ssse3");
const bool g_hasAvx2 = __builtin_cpu_supports("avx2");

/// Sixteen grey pixels to thirty-two bytes of packed pairs.
inline void PackSixteenGrey(const std::uint8_t* grey, std::uint8_t* out)
{
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey));
    const __m128i zero = _mm_setzero_si128();
    const auto luma = [](__m128i lanes) {
        const __m128i s = _mm_add_epi16(_mm_mullo_epi16(lanes, _mm_set1_epi16(220)), _mm_set1_epi16(128));
        return _mm_add_epi16(_mm_srli_epi16(s, 8), _mm_set1_epi16(16));
    };
    const __m128i y = _mm_packus_epi16(luma(_mm_unpacklo_epi8(g, zero)), luma(_mm_unpackhi_epi8(g, zero)));
    const __m128i chroma = _mm_set1_epi8(static_cast<char>(128));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chroma, y));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(chroma, y));
}

}  // namespace
#endif

void PackBgrxRowToUyvy(const std::uint8_t* bgrx, std::uint8_t* uyvy, int width)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 8 <= width; x += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(uyvy + 2 * x), PackEight(bgrx + 4 * x));
#endif
    for (; x + 1 < width; x += 2) PackUyvyPair(bgrx + 4 * x, bgrx + 4 * x + 4, uyvy + 2 * x);
}

void PackBgrRowToUyvy(const std::uint8_t* bgr, std::uint8_t* uyvy, int width)
{
    int x = 0;
#if defined(__SSE2__)
    if (g_hasAvx2) x = PackBgrAvx2(bgr, uyvy, width);
    if (g_hasSsse3) x += PackBgrSsse3(bgr + 3 * x, uyvy + 2 * x, width - x);
#endif
    for (; x + 1 < width; x += 2) PackUyvyPair(bgr + 3 * x, bgr + 3 * x + 3, uyvy + 2 * x);
}

void CopyBgrxRowAsBgr(const std::uint8_t* bgrx, std::uint8_t* bgr, int width)
{
    int x = 0;
#if defined(__SSE2__)
    if (g_hasSsse3) x = CopyBgrxAsBgrSsse3(bgrx, bgr, width);
#endif
    for (; x < width; ++x) std::memcpy(bgr + 3 * x, bgrx + 4 * x, 3);
}

void PackGreyRowToUyvy(const std::uint8_t* grey, std::uint8_t* uyvy, int width)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) PackSixteenGrey(grey + x, uyvy + 2 * x);
#endif
    for (; x + 1 < width; x += 2) {
        uyvy[2 * x] = 128;
        uyvy[2 * x + 1] = GreyToLuma(grey[x]);
        uyvy[2 * x + 2] = 128;
        uyvy[2 * x + 3] = GreyToLuma(grey[x + 1]);
    }
}

void GreyRowToLuma(const std::uint8_t* grey, std::uint8_t* luma, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto convert = [](__m128i lanes) {
        const __m128i s = _mm_add_epi16(_mm_mullo_epi16(lanes, _mm_set1_epi16(220)), _mm_set1_epi16(128));
        return _mm_add_epi16(_mm_srli_epi16(s, 8), _mm_set1_epi16(16));
    };
    for (; x + 16 <= width; x += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
        const __m128i y = _mm_packus_epi16(convert(_mm_unpacklo_epi8(g, zero)), convert(_mm_unpackhi_epi8(g, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x), y);
    }
#endif
    for (; x < width; ++x) luma[x] = GreyToLuma(grey[x]);
}

void UyvyRowPairToYuv420(const std::uint8_t* upper, const std::uint8_t* lower, int width, std::uint8_t* y0,
                         std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v)
{
    const int pairs = width / 2;
    int p = 0;
#if defined(__SSE2__)
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    const __m128i lowWord = _mm_set1_epi32(0xFFFF);
    for (; p + 8 <= pairs; p += 8) {
        // Eight pairs (sixteen pixels) of each row: 32 bytes.
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4 * p));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4 * p + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4 * p));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4 * p + 16));
        // Luma: the odd bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + 2 * p),
                         _mm_packus_epi16(_mm_srli_epi16(a0, 8), _mm_srli_epi16(a1, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + 2 * p),
                         _mm_packus_epi16(_mm_srli_epi16(b0, 8), _mm_srli_epi16(b1, 8)));
        // Chroma: the even bytes (U V U V ...) of both rows, summed and halved.
        const __m128i c0 = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(a0, lowByte), _mm_and_si128(b0, lowByte)), 1);
        const __m128i c1 = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(a1, lowByte), _mm_and_si128(b1, lowByte)), 1);
        // c0, c1: 16-bit lanes U0 V0 U1 V1 ...; U in the low words of the
        // 32-bit lanes, V in the high ones.
        const __m128i us = _mm_packs_epi32(_mm_and_si128(c0, lowWord), _mm_and_si128(c1, lowWord));
        const __m128i vs = _mm_packs_epi32(_mm_srli_epi32(c0, 16), _mm_srli_epi32(c1, 16));
        const __m128i uv = _mm_packus_epi16(us, vs);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + p), uv);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + p), _mm_srli_si128(uv, 8));
    }
#endif
    for (; p < pairs; ++p) {
        const std::uint8_t* a = upper + 4 * p;
        const std::uint8_t* b = lower + 4 * p;
        y0[2 * p] = a[1];
        y0[2 * p + 1] = a[3];
        y1[2 * p] = b[1];
        y1[2 * p + 1] = b[3];
        u[p] = static_cast<std::uint8_t>((a[0] + b[0]) >> 1);
        v[p] = static_cast<std::uint8_t>((a[2] + b[2]) >> 1);
    }
}

}  // namespace brennot
