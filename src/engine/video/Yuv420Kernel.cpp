#include "engine/video/Yuv420Kernel.h"

#include "engine/video/ByteGatherSse2.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define BRENNOT_YUV420_X86 1
#else
#define BRENNOT_YUV420_X86 0
#endif

namespace brennot::video {

namespace {

constexpr int kChromaOffset = 128 << 3;

/// A 16.16 value times `scale`, to the nearest integer, kept in 16 bits.
std::int16_t Scaled16(std::int64_t v, int scale)
{
    const std::int64_t r = (v * scale + (1 << 15)) >> 16;
    if (r < -0x7FFF) return -0x8000;
    if (r > 0x7FFF) return 0x7FFF;
    return static_cast<std::int16_t>(r);
}

// The plain form, one operation of the SIMD forms at a time.
inline int HighHalf(int a, int k) { return (a * k) >> 16; }
inline int Saturate16(int v) { return std::clamp(v, -32768, 32767); }
inline int Wrap16(int v) { return static_cast<std::int16_t>(v); }
inline std::uint8_t ToByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

struct ChromaTerms {
    int b, g, r;
};

inline ChromaTerms ChromaTermsOf(int u8, int v8, const Yuv420Coefficients& c)
{
    const int u = Saturate16((u8 << 3) - kChromaOffset);
    const int v = Saturate16((v8 << 3) - kChromaOffset);
    return {HighHalf(u, c.uToB), Saturate16(HighHalf(u, c.uToG) + HighHalf(v, c.vToG)), HighHalf(v, c.vToR)};
}

inline void PixelOf(int y8, const ChromaTerms& t, const Yuv420Coefficients& c, std::uint8_t* out)
{
    const int y = HighHalf(Wrap16((y8 << 3) - c.yOffset), c.yScale);
    out[0] = ToByte(Saturate16(y + t.b));
    out[1] = ToByte(Saturate16(y + t.g));
    out[2] = ToByte(Saturate16(y + t.r));
    out[3] = 0;
}

// Neutral chroma (U = V = 128): u and v are 0, so the chroma terms are the
// high halves of zero products. They are derived here all the same, and the
// luma-only form is used only when the three are equal, each pixel then
// being (L, L, L, 0) with L = the clamped luma term plus that common term.
struct NeutralTerm {
    bool usable = false;
    int term = 0;
};

NeutralTerm NeutralTermOf(const Yuv420Coefficients& c)
{
    const ChromaTerms t = ChromaTermsOf(128, 128, c);
    return {t.b == t.g && t.g == t.r, t.b};
}

/// Columns [from, width) of a row of neutral chroma.
void NeutralRowPlain(const std::uint8_t* y, std::uint8_t* out, int from, int width, int term,
                     const Yuv420Coefficients& c)
{
    for (int x = from; x < width; ++x) {
        const int luma = HighHalf(Wrap16((y[x] << 3) - c.yOffset), c.yScale);
        const std::uint32_t pixel = ToByte(Saturate16(luma + term)) * 0x010101u;
        std::memcpy(out + 4 * x, &pixel, 4);  // little-endian: L, L, L, 0
    }
}

/// Samples [from, count) of a row for GatherYuv420RowSamples, one at a time.
void GatherRowPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::size_t from,
                    std::size_t count, std::uint8_t* out)
{
    for (std::size_t k = from; k < count; ++k) {
        out[k] = y[4 * k];
        out[count + k] = u[2 * k];
        out[2 * count + k] = v[2 * k];
    }
}

/// Constants the SIMD forms take: the luma offset a multiple of 8 and the
/// scale such that 8 yScale - 65536 fits in 16 bits.
bool SimdFits(const Yuv420Coefficients& c)
{
    return c.yOffset % 8 == 0 && c.yOffset > -16384 && c.yOffset < 16384 && c.yScale >= 4096 && c.yScale < 12288;
}

inline std::int16_t LumaExcess(const Yuv420Coefficients& c) { return static_cast<std::int16_t>(8 * c.yScale - 65536); }

/// Two rows sharing chroma rows `u`, `v` (`y1` and `o1` null for a last row
/// of its own), columns [from, width).
struct RowPair {
    const std::uint8_t* y0;
    const std::uint8_t* y1;
    const std::uint8_t* u;
    const std::uint8_t* v;
    std::uint8_t* o0;
    std::uint8_t* o1;
};

RowPair RowPairAt(const YuvPlanes& in, int row, int height, std::uint8_t* out, std::ptrdiff_t outStride)
{
    const std::ptrdiff_t r = row;
    const bool two = row + 1 < height;
    return {in.y + r * in.yStride,     two ? in.y + (r + 1) * in.yStride : nullptr,
            in.u + r / 2 * in.uStride, in.v + r / 2 * in.vStride,
            out + r * outStride,       two ? out + (r + 1) * outStride : nullptr};
}

void RowPairPlain(const RowPair& p, int from, int width, const Yuv420Coefficients& c)
{
    for (int x = from; x < width; ++x) {
        const ChromaTerms t = ChromaTermsOf(p.u[x >> 1], p.v[x >> 1], c);
        PixelOf(p.y0[x], t, c, p.o0 + 4 * x);
        if (p.y1 != nullptr) PixelOf(p.y1[x], t, c, p.o1 + 4 * x);
    }
}

#if BRENNOT_YUV420_X86

// SSE2, 16 pixels a step: the luma bytes widened to words in pixel order,
// each chroma term repeated for the two pixels of its sample, so that B and
// G pack to 16 bytes in pixel order with no weaving back, and R clamped as
// words is already the R, 0 half of each pixel.
//
// The luma term is worked out without shifts (which compete with the
// shuffles for the same units on many processors): with a = Y - yOffset / 8,
// ((Y << 3) - yOffset) * yScale >> 16 = (a * 8 yScale) >> 16
//                                    = a + (a * (8 yScale - 65536) >> 16),
// exactly, for the constants SimdFits accepts.
struct Sse2Constants {
    __m128i lumaExcess, lumaOffset, uToB, uToG, vToG, vToR, chromaOffset, byteMax, zero, neutralTerm, repeatByte;
    int neutral;  // the neutral chroma term for the plain columns
    explicit Sse2Constants(const Yuv420Coefficients& c)
        : lumaExcess(_mm_set1_epi16(LumaExcess(c))),
          lumaOffset(_mm_set1_epi16(static_cast<std::int16_t>(c.yOffset / 8))),
          uToB(_mm_set1_epi16(c.uToB)),
          uToG(_mm_set1_epi16(c.uToG)),
          vToG(_mm_set1_epi16(c.vToG)),
          vToR(_mm_set1_epi16(c.vToR)),
          chromaOffset(_mm_set1_epi16(kChromaOffset)),
          byteMax(_mm_set1_epi16(255)),
          zero(_mm_setzero_si128()),
          neutralTerm(_mm_set1_epi16(static_cast<std::int16_t>(NeutralTermOf(c).term))),
          repeatByte(_mm_set1_epi16(0x0101)),
          neutral(NeutralTermOf(c).term)
    {
    }
};

/// The chroma terms of pixels 0-7 and 8-15 of a step.
struct Sse2Terms {
    __m128i bLow, bHigh, gLow, gHigh, rLow, rHigh;
};

/// The terms of 8 chroma samples.
inline Sse2Terms ChromaTermsSse2(const std::uint8_t* u, const std::uint8_t* v, const Sse2Constants& k)
{
    __m128i uw = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), k.zero);
    __m128i vw = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), k.zero);
    uw = _mm_subs_epi16(_mm_slli_epi16(uw, 3), k.chromaOffset);
    vw = _mm_subs_epi16(_mm_slli_epi16(vw, 3), k.chromaOffset);
    const __m128i b = _mm_mulhi_epi16(uw, k.uToB);
    const __m128i g = _mm_adds_epi16(_mm_mulhi_epi16(uw, k.uToG), _mm_mulhi_epi16(vw, k.vToG));
    const __m128i r = _mm_mulhi_epi16(vw, k.vToR);
    return {_mm_unpacklo_epi16(b, b), _mm_unpackhi_epi16(b, b), _mm_unpacklo_epi16(g, g),
            _mm_unpackhi_epi16(g, g), _mm_unpacklo_epi16(r, r), _mm_unpackhi_epi16(r, r)};
}

/// 16 pixels of one row.
inline void PixelsSse2(const std::uint8_t* y, const Sse2Terms& t, const Sse2Constants& k, std::uint8_t* out)
{
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(px, k.zero), k.lumaOffset);
    __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(px, k.zero), k.lumaOffset);
    low = _mm_add_epi16(low, _mm_mulhi_epi16(low, k.lumaExcess));
    high = _mm_add_epi16(high, _mm_mulhi_epi16(high, k.lumaExcess));
    const __m128i b = _mm_packus_epi16(_mm_adds_epi16(low, t.bLow), _mm_adds_epi16(high, t.bHigh));
    const __m128i g = _mm_packus_epi16(_mm_adds_epi16(low, t.gLow), _mm_adds_epi16(high, t.gHigh));
    // R clamped as words is R, 0 already.
    const __m128i r0Low = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(low, t.rLow), k.zero), k.byteMax);
    const __m128i r0High = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(high, t.rHigh), k.zero), k.byteMax);
    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    __m128i* q = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(q, _mm_unpacklo_epi16(bgLow, r0Low));
    _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(bgLow, r0Low));
    _mm_storeu_si128(q + 2, _mm_unpacklo_epi16(bgHigh, r0High));
    _mm_storeu_si128(q + 3, _mm_unpackhi_epi16(bgHigh, r0High));
}

/// Columns [from, end of the last whole step), and of a row of at least 16
/// pixels the step's worth before its end too, from an even column (a
/// pixel's bytes depend on its own samples alone, so those the steps wrote
/// come out the same again); returns where it stopped: the last column of
/// an odd width, or the end.
inline int RowPairStepsSse2(const RowPair& p, int from, int width, const Sse2Constants& k)
{
    const auto step = [&](int x) {
        const Sse2Terms t = ChromaTermsSse2(p.u + x / 2, p.v + x / 2, k);
        PixelsSse2(p.y0 + x, t, k, p.o0 + 4 * x);
        if (p.y1 != nullptr) PixelsSse2(p.y1 + x, t, k, p.o1 + 4 * x);
    };
    int x = from;
    for (; x + 16 <= width; x += 16) step(x);
    if (x < width && width >= 16) {
        x = (width - 16) & ~1;
        step(x);
        x += 16;
    }
    return x;
}

void RowPairSse2(const RowPair& p, int width, const Yuv420Coefficients& c, const Sse2Constants& k)
{
    RowPairPlain(p, RowPairStepsSse2(p, 0, width, k), width, c);
}

/// 16 samples a step (pixels 0, 4, ..., 60 of the step, which read 64 luma
/// and 32 of each chroma bytes): their luma and chroma bytes picked out.
/// Returns where it stopped.
std::size_t GatherRowStepsSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int width,
                               std::size_t count, std::uint8_t* out)
{
    const __m128i lowByte16 = _mm_set1_epi16(0xff);
    std::size_t s = 0;
    for (; s + 16 <= count && 4 * s + 64 <= static_cast<std::size_t>(width) &&
           2 * s + 32 <= static_cast<std::size_t>((width + 1) / 2);
         s += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + s), EveryFourthByteSse2(y + 4 * s));
        // The even bytes of 32 chroma bytes.
        const auto even = [&](const std::uint8_t* p, std::uint8_t* to) {
            const auto* r = reinterpret_cast<const __m128i*>(p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                             _mm_packus_epi16(_mm_and_si128(_mm_loadu_si128(r), lowByte16),
                                              _mm_and_si128(_mm_loadu_si128(r + 1), lowByte16)));
        };
        even(u + 2 * s, out + count + s);
        even(v + 2 * s, out + 2 * count + s);
    }
    return s;
}

/// 16 pixels of a row of neutral chroma: the luma terms clamped as words are
/// the L, 0 halves of the pixels, and the same times 0x0101 the L, L halves.
inline void NeutralPixelsSse2(const std::uint8_t* y, const Sse2Constants& k, std::uint8_t* out)
{
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(px, k.zero), k.lumaOffset);
    __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(px, k.zero), k.lumaOffset);
    low = _mm_add_epi16(low, _mm_mulhi_epi16(low, k.lumaExcess));
    high = _mm_add_epi16(high, _mm_mulhi_epi16(high, k.lumaExcess));
    low = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(low, k.neutralTerm), k.zero), k.byteMax);
    high = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(high, k.neutralTerm), k.zero), k.byteMax);
    const __m128i llLow = _mm_mullo_epi16(low, k.repeatByte);
    const __m128i llHigh = _mm_mullo_epi16(high, k.repeatByte);
    __m128i* q = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(q, _mm_unpacklo_epi16(llLow, low));
    _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(llLow, low));
    _mm_storeu_si128(q + 2, _mm_unpacklo_epi16(llHigh, high));
    _mm_storeu_si128(q + 3, _mm_unpackhi_epi16(llHigh, high));
}

/// Columns [from, end of the last whole step) of a neutral row; returns where
/// it stopped.
inline int NeutralRowStepsSse2(const std::uint8_t* y, std::uint8_t* out, int from, int width, const Sse2Constants& k)
{
    int x = from;
    for (; x + 16 <= width; x += 16) NeutralPixelsSse2(y + x, k, out + 4 * x);
    return x;
}

void NeutralRowSse2(const std::uint8_t* y, std::uint8_t* out, int width, const Yuv420Coefficients& c,
                    const Sse2Constants& k)
{
    NeutralRowPlain(y, out, NeutralRowStepsSse2(y, out, 0, width, k), width, k.neutral, c);
}

// AVX2, 32 pixels a step, the luma bytes taken as the words of the even
// pixels (low bytes) and of the odd ones (high bytes), so that the k-th word
// of either meets the k-th chroma sample with no repeating of the terms; the
// even and odd results are woven back together when packed to bytes. The
// in-lane unpacks that weave B, G, R and 0 into
// pixels work on each 128-bit half apart; to have every store hold 8
// consecutive pixels, the luma and chroma are first spread over the halves:
// groups of 4 pixels (and of 2 chroma samples) 0, 2, 4, 6 to the low half,
// 1, 3, 5, 7 to the high half.
struct Avx2Constants {
    __m256i lumaExcess, lumaOffset, uToB, uToG, vToG, vToR, chromaOffset, lowBytes, highByte, spread, weaveGreen, zero;
    __m256i neutralTerm, byteMax, repeatByte;
};

__attribute__((target("avx2"))) inline Avx2Constants MakeAvx2Constants(const Yuv420Coefficients& c)
{
    Avx2Constants k;
    k.lumaExcess = _mm256_set1_epi16(LumaExcess(c));
    k.lumaOffset = _mm256_set1_epi16(static_cast<std::int16_t>(c.yOffset / 8));
    k.uToB = _mm256_set1_epi16(c.uToB);
    k.uToG = _mm256_set1_epi16(c.uToG);
    k.vToG = _mm256_set1_epi16(c.vToG);
    k.vToR = _mm256_set1_epi16(c.vToR);
    k.chromaOffset = _mm256_set1_epi16(kChromaOffset);
    k.lowBytes = _mm256_set1_epi16(0x00FF);
    k.highByte = _mm256_set1_epi16(256);
    k.spread = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    // [8 even, 8 odd] bytes into pixel order, in each half.
    k.weaveGreen = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4,
                                    12, 5, 13, 6, 14, 7, 15);
    k.zero = _mm256_setzero_si256();
    k.neutralTerm = _mm256_set1_epi16(static_cast<std::int16_t>(NeutralTermOf(c).term));
    k.byteMax = _mm256_set1_epi16(255);
    k.repeatByte = _mm256_set1_epi16(0x0101);
    return k;
}

struct Avx2Terms {
    __m256i b, g, r;
};

/// The terms of 16 chroma samples, spread as the luma is.
__attribute__((target("avx2"))) inline Avx2Terms ChromaTermsAvx2(const std::uint8_t* u, const std::uint8_t* v,
                                                                 const Avx2Constants& k)
{
    __m256i uw = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u)));
    __m256i vw = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
    uw = _mm256_subs_epi16(_mm256_slli_epi16(_mm256_permutevar8x32_epi32(uw, k.spread), 3), k.chromaOffset);
    vw = _mm256_subs_epi16(_mm256_slli_epi16(_mm256_permutevar8x32_epi32(vw, k.spread), 3), k.chromaOffset);
    return {_mm256_mulhi_epi16(uw, k.uToB),
            _mm256_adds_epi16(_mm256_mulhi_epi16(uw, k.uToG), _mm256_mulhi_epi16(vw, k.vToG)),
            _mm256_mulhi_epi16(vw, k.vToR)};
}

/// 32 pixels of one row.
__attribute__((target("avx2"))) inline void PixelsAvx2(const std::uint8_t* y, const Avx2Terms& t,
                                                       const Avx2Constants& k, std::uint8_t* out)
{
    const __m256i px = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y)), k.spread);
    __m256i even = _mm256_sub_epi16(_mm256_and_si256(px, k.lowBytes), k.lumaOffset);
    __m256i odd = _mm256_sub_epi16(_mm256_mulhi_epu16(px, k.highByte), k.lumaOffset);
    even = _mm256_add_epi16(even, _mm256_mulhi_epi16(even, k.lumaExcess));
    odd = _mm256_add_epi16(odd, _mm256_mulhi_epi16(odd, k.lumaExcess));
    const __m256i brEven = _mm256_packus_epi16(_mm256_adds_epi16(even, t.b), _mm256_adds_epi16(even, t.r));
    const __m256i brOdd = _mm256_packus_epi16(_mm256_adds_epi16(odd, t.b), _mm256_adds_epi16(odd, t.r));
    const __m256i gEvenOdd = _mm256_packus_epi16(_mm256_adds_epi16(even, t.g), _mm256_adds_epi16(odd, t.g));
    const __m256i b = _mm256_unpacklo_epi8(brEven, brOdd);
    const __m256i r = _mm256_unpackhi_epi8(brEven, brOdd);
    const __m256i g = _mm256_shuffle_epi8(gEvenOdd, k.weaveGreen);
    const __m256i bgLow = _mm256_unpacklo_epi8(b, g);
    const __m256i bgHigh = _mm256_unpackhi_epi8(b, g);
    const __m256i r0Low = _mm256_unpacklo_epi8(r, k.zero);
    const __m256i r0High = _mm256_unpackhi_epi8(r, k.zero);
    __m256i* q = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(q, _mm256_unpacklo_epi16(bgLow, r0Low));
    _mm256_storeu_si256(q + 1, _mm256_unpackhi_epi16(bgLow, r0Low));
    _mm256_storeu_si256(q + 2, _mm256_unpacklo_epi16(bgHigh, r0High));
    _mm256_storeu_si256(q + 3, _mm256_unpackhi_epi16(bgHigh, r0High));
}

__attribute__((target("avx2"))) void RowPairAvx2(const RowPair& p, int width, const Yuv420Coefficients& c,
                                                 const Avx2Constants& k, const Sse2Constants& k2)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const Avx2Terms t = ChromaTermsAvx2(p.u + x / 2, p.v + x / 2, k);
        PixelsAvx2(p.y0 + x, t, k, p.o0 + 4 * x);
        if (p.y1 != nullptr) PixelsAvx2(p.y1 + x, t, k, p.o1 + 4 * x);
    }
    RowPairPlain(p, RowPairStepsSse2(p, x, width, k2), width, c);
}

/// 32 pixels of a row of neutral chroma, as NeutralPixelsSse2 in two halves
/// of 16 (pixels 0-7 in the low lane, 8-15 in the high one).
__attribute__((target("avx2"))) inline void NeutralPixelsAvx2(const std::uint8_t* y, const Avx2Constants& k,
                                                              std::uint8_t* out)
{
    for (int half = 0; half < 2; ++half) {
        __m256i w = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16 * half)));
        w = _mm256_sub_epi16(w, k.lumaOffset);
        w = _mm256_add_epi16(w, _mm256_mulhi_epi16(w, k.lumaExcess));
        w = _mm256_min_epi16(_mm256_max_epi16(_mm256_adds_epi16(w, k.neutralTerm), k.zero), k.byteMax);
        const __m256i ll = _mm256_mullo_epi16(w, k.repeatByte);
        const __m256i first = _mm256_unpacklo_epi16(ll, w);   // pixels 0-3 | 8-11
        const __m256i second = _mm256_unpackhi_epi16(ll, w);  // pixels 4-7 | 12-15
        __m256i* q = reinterpret_cast<__m256i*>(out + 64 * half);
        _mm256_storeu_si256(q, _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(q + 1, _mm256_permute2x128_si256(first, second, 0x31));
    }
}

__attribute__((target("avx2"))) void NeutralRowAvx2(const std::uint8_t* y, std::uint8_t* out, int width,
                                                    const Yuv420Coefficients& c, const Avx2Constants& k,
                                                    const Sse2Constants& k2)
{
    int x = 0;
    for (; x + 32 <= width; x += 32) NeutralPixelsAvx2(y + x, k, out + 4 * x);
    NeutralRowPlain(y, out, NeutralRowStepsSse2(y, out, x, width, k2), width, k2.neutral, c);
}

__attribute__((target("avx2"))) int ConvertAvx2(const YuvPlanes& in, int width, int height, std::uint8_t* out,
                                                std::ptrdiff_t outStride, const Yuv420Coefficients& c, bool detect)
{
    const Avx2Constants k = MakeAvx2Constants(c);
    const Sse2Constants k2(c);
    const int samples = (width + 1) / 2;
    int neutral = 0;
    for (int row = 0; row < height; row += 2) {
        const RowPair p = RowPairAt(in, row, height, out, outStride);
        if (detect && NeutralChromaSamples(p.u, p.v, samples, KernelForm::kSse2)) {
            NeutralRowAvx2(p.y0, p.o0, width, c, k, k2);
            if (p.y1 != nullptr) NeutralRowAvx2(p.y1, p.o1, width, c, k, k2);
            ++neutral;
        } else {
            RowPairAvx2(p, width, c, k, k2);
        }
    }
    return neutral;
}

#endif  // BRENNOT_YUV420_X86

}  // namespace

Yuv420Coefficients Yuv420Coefficients::VideoRange(const int table[4])
{
    // Luma 16..235 is stretched to 0..255; the table's entries are the factors
    // of v for R, u for B, and (negated) u and v for G.
    const std::int64_t luma = (std::int64_t{1} << 16) * 255 / 219;
    Yuv420Coefficients c;
    c.yScale = Scaled16(luma, 8192);
    c.yOffset = Scaled16(std::int64_t{16} << 16, 8);  // 16 in the luma's 13.3 form
    c.vToR = Scaled16(table[0], 8192);
    c.uToB = Scaled16(table[1], 8192);
    c.uToG = Scaled16(-std::int64_t{table[2]}, 8192);
    c.vToG = Scaled16(-std::int64_t{table[3]}, 8192);
    return c;
}

int ConvertYuv420ToBgr0(const YuvPlanes& in, int width, int height, std::uint8_t* out, std::ptrdiff_t outStride,
                        const Yuv420Coefficients& c, KernelForm form, NeutralChroma neutralChroma)
{
    if (width <= 0 || height <= 0 || !KernelFormRuns(form)) return 0;
    if (!SimdFits(c)) form = KernelForm::kPlain;
    const NeutralTerm term = NeutralTermOf(c);
    const bool detect = neutralChroma == NeutralChroma::kDetect && term.usable;
    const int samples = (width + 1) / 2;
    int neutral = 0;
#if BRENNOT_YUV420_X86
    if (form == KernelForm::kAvx2) return ConvertAvx2(in, width, height, out, outStride, c, detect);
    if (form == KernelForm::kSse2) {
        const Sse2Constants k(c);
        for (int row = 0; row < height; row += 2) {
            const RowPair p = RowPairAt(in, row, height, out, outStride);
            if (detect && NeutralChromaSamples(p.u, p.v, samples, KernelForm::kSse2)) {
                NeutralRowSse2(p.y0, p.o0, width, c, k);
                if (p.y1 != nullptr) NeutralRowSse2(p.y1, p.o1, width, c, k);
                ++neutral;
            } else {
                RowPairSse2(p, width, c, k);
            }
        }
        return neutral;
    }
#endif
    for (int row = 0; row < height; row += 2) {
        const RowPair p = RowPairAt(in, row, height, out, outStride);
        if (detect && NeutralChromaSamples(p.u, p.v, samples, KernelForm::kPlain)) {
            NeutralRowPlain(p.y0, p.o0, 0, width, term.term, c);
            if (p.y1 != nullptr) NeutralRowPlain(p.y1, p.o1, 0, width, term.term, c);
            ++neutral;
        } else {
            RowPairPlain(p, 0, width, c);
        }
    }
    return neutral;
}

void GatherYuv420RowSamples(const YuvPlanes& in, int width, int height, int row, std::size_t count, std::uint8_t* out,
                            KernelForm form, int fetchRow)
{
    if (width <= 0 || row < 0 || row >= height || out == nullptr || !KernelFormRuns(form)) return;
    if (fetchRow >= 0 && fetchRow < height) {
        // Cache lines of 64 bytes; a prefetch never faults and changes no
        // byte. Non-temporal: the lines are read once here and leave this
        // core's caches first, so the decoder's thread that writes a later
        // picture into the same buffer finds no copy here to recall.
        const std::ptrdiff_t r = fetchRow;
        const std::uint8_t* fy = in.y + r * in.yStride;
        const std::uint8_t* fu = in.u + r / 2 * in.uStride;
        const std::uint8_t* fv = in.v + r / 2 * in.vStride;
        for (int x = 0; x < width; x += 64) __builtin_prefetch(fy + x, 0, 0);
        for (int x = 0; x < (width + 1) / 2; x += 64) {
            __builtin_prefetch(fu + x, 0, 0);
            __builtin_prefetch(fv + x, 0, 0);
        }
    }
    count = std::min(count, static_cast<std::size_t>((width + 3) / 4));
    const std::uint8_t* y = in.y + static_cast<std::ptrdiff_t>(row) * in.yStride;
    const std::uint8_t* u = in.u + static_cast<std::ptrdiff_t>(row / 2) * in.uStride;
    const std::uint8_t* v = in.v + static_cast<std::ptrdiff_t>(row / 2) * in.vStride;
    std::size_t from = 0;
#if BRENNOT_YUV420_X86
    if (form != KernelForm::kPlain) from = GatherRowStepsSse2(y, u, v, width, count, out);
#endif
    GatherRowPlain(y, u, v, from, count, out);
}

void Yuv420SamplesToBgr(const std::uint8_t* gathered, std::size_t count, std::uint8_t* out, const Yuv420Coefficients& c)
{
    for (std::size_t k = 0; k < count; ++k) {
        std::uint8_t pixel[4];
        PixelOf(gathered[k], ChromaTermsOf(gathered[count + k], gathered[2 * count + k], c), c, pixel);
        std::memcpy(out + 3 * k, pixel, 3);
    }
}

EveryYuv420Combination::EveryYuv420Combination()
    : y_(static_cast<std::size_t>(kSize) * kSize), u_(static_cast<std::size_t>(kSize / 2) * (kSize / 2)), v_(u_.size())
{
    constexpr int kChromaWidth = kSize / 2;
    for (int i = 0; i < kChromaWidth * kChromaWidth; ++i) {
        const int cx = i % kChromaWidth;
        const int cy = i / kChromaWidth;
        v_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / 64);
        for (int k = 0; k < 4; ++k) {
            const std::size_t at = static_cast<std::size_t>(2 * cy + k / 2) * kSize +
                                   static_cast<std::size_t>(2 * cx + k % 2);
            y_[at] = static_cast<std::uint8_t>(4 * (i % 64) + k);
        }
    }
}

YuvPlanes EveryYuv420Combination::Band(int u)
{
    std::memset(u_.data(), u, u_.size());
    return {y_.data(), u_.data(), v_.data(), kSize, kSize / 2, kSize / 2};
}

}  // namespace brennot::video
