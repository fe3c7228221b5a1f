#include "engine/video/Yuv444Kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BRENNOT_YUV444_X86 1
#endif

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace brennot::video {

namespace {

// The colour factors in 13-bit fixed point (see the header).
struct Factors {
    int luma;        // luma scale
    int lumaOffset;  // black's luma
    int uToB, uToG, vToG, vToR;
};
constexpr Factors kVideoRange{9539, 16, 16525, -3209, -6660, 13075};
constexpr Factors kFullRange{8192, 0, 14516, -2819, -5850, 11485};
constexpr int kHalf = 4096;  // rounds the 13 bits dropped at the end

constexpr const Factors& FactorsOf(Yuv444Range range) { return range == Yuv444Range::kFull ? kFullRange : kVideoRange; }

// One channel from its sum s: t = s * 512 wrapping in 32 bits, t >> 22
// clamped to a byte.
inline std::uint8_t ChannelOf(std::int32_t s)
{
    const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) << 9);
    return static_cast<std::uint8_t>(std::clamp(t >> 22, 0, 255));
}

void RowPlain(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out, int width,
              const Factors& factors)
{
    const Factors f = factors;  // a copy: the stores below could alias the caller's
    for (int x = 0; x < width; ++x) {
        const int luma = (y[x] - f.lumaOffset) * f.luma + kHalf;
        const int cu = u[x] - 128;
        const int cv = v[x] - 128;
        const std::uint32_t pixel = ChannelOf(luma + f.uToB * cu) |
                                    static_cast<std::uint32_t>(ChannelOf(luma + f.uToG * cu + f.vToG * cv)) << 8 |
                                    static_cast<std::uint32_t>(ChannelOf(luma + f.vToR * cv)) << 16;
        std::memcpy(out + 4 * x, &pixel, 4);  // little-endian: B, G, R, 0
    }
}

// Neutral chroma (U = V = 128): cu = cv = 0, so the three sums are the luma
// term s = (y - black) * luma + 4096 alone. In neither range does |s| reach
// 2^22, so B does not wrap and each channel is clamp(s >> 13) = L: the pixel
// is (L, L, L, 0).
constexpr bool NeutralSumsStayNarrow(const Factors& f)
{
    return (255 - f.lumaOffset) * f.luma + kHalf < (1 << 22) && -f.lumaOffset * f.luma + kHalf > -(1 << 22);
}
static_assert(NeutralSumsStayNarrow(kVideoRange) && NeutralSumsStayNarrow(kFullRange));

void NeutralRowPlain(const std::uint8_t* y, std::uint8_t* out, int width, const Factors& factors)
{
    const Factors f = factors;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = ChannelOf((y[x] - f.lumaOffset) * f.luma + kHalf) * 0x010101u;
        std::memcpy(out + 4 * x, &pixel, 4);  // little-endian: L, L, L, 0
    }
}

#if defined(BRENNOT_YUV444_X86)

// The luma-only forms work in 16 bits: with a = y - black,
//     s >> 13 = (8a * luma + 32768) >> 16 = high half of 8a * luma plus the
//               top bit of its low half,
// exactly (8a and luma fit in 16 bits). The clamped words are the L, 0
// halves of the pixels, and the same times 0x0101 the L, L halves.
struct NeutralSse2 {
    __m128i black, luma, zero, byteMax, repeatByte;
    explicit NeutralSse2(const Factors& f)
        : black(_mm_set1_epi16(static_cast<std::int16_t>(f.lumaOffset))),
          luma(_mm_set1_epi16(static_cast<std::int16_t>(f.luma))),
          zero(_mm_setzero_si128()),
          byteMax(_mm_set1_epi16(255)),
          repeatByte(_mm_set1_epi16(0x0101))
    {
    }
};

inline __m128i NeutralLevelsSse2(__m128i y, const NeutralSse2& k)
{
    const __m128i a8 = _mm_slli_epi16(_mm_sub_epi16(y, k.black), 3);
    const __m128i level = _mm_add_epi16(_mm_mulhi_epi16(a8, k.luma), _mm_srli_epi16(_mm_mullo_epi16(a8, k.luma), 15));
    return _mm_min_epi16(_mm_max_epi16(level, k.zero), k.byteMax);
}

void NeutralRowSse2(const std::uint8_t* y, std::uint8_t* out, int width, const Factors& f)
{
    const NeutralSse2 k(f);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        const __m128i low = NeutralLevelsSse2(_mm_unpacklo_epi8(px, k.zero), k);
        const __m128i high = NeutralLevelsSse2(_mm_unpackhi_epi8(px, k.zero), k);
        const __m128i llLow = _mm_mullo_epi16(low, k.repeatByte);
        const __m128i llHigh = _mm_mullo_epi16(high, k.repeatByte);
        __m128i* q = reinterpret_cast<__m128i*>(out + 4 * x);
        _mm_storeu_si128(q, _mm_unpacklo_epi16(llLow, low));
        _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(llLow, low));
        _mm_storeu_si128(q + 2, _mm_unpacklo_epi16(llHigh, high));
        _mm_storeu_si128(q + 3, _mm_unpackhi_epi16(llHigh, high));
    }
    NeutralRowPlain(y + x, out + 4 * x, width - x, f);
}

/// Stores 16 pixels given as pixels 0-3 | 8-11 (`first`) and 4-7 | 12-15
/// (`second`) in order. Four 16-byte stores: a lane permute costs more on
/// processors that split 256-bit operations in two.
__attribute__((target("avx2"))) inline void StorePixelHalves(__m256i first, __m256i second, std::uint8_t* out)
{
    __m128i* q = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(q, _mm256_castsi256_si128(first));
    _mm_storeu_si128(q + 1, _mm256_castsi256_si128(second));
    _mm_storeu_si128(q + 2, _mm256_extracti128_si256(first, 1));
    _mm_storeu_si128(q + 3, _mm256_extracti128_si256(second, 1));
}

// Sixteen pixels a step, lane 0 holding pixels 0-7 and lane 1 pixels 8-15.
__attribute__((target("avx2"))) void NeutralRowAvx2(const std::uint8_t* y, std::uint8_t* out, int width,
                                                    const Factors& f)
{
    const __m256i black = _mm256_set1_epi16(static_cast<std::int16_t>(f.lumaOffset));
    const __m256i luma = _mm256_set1_epi16(static_cast<std::int16_t>(f.luma));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i byteMax = _mm256_set1_epi16(255);
    const __m256i repeatByte = _mm256_set1_epi16(0x0101);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i a8 = _mm256_slli_epi16(
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x))), black), 3);
        __m256i level = _mm256_add_epi16(_mm256_mulhi_epi16(a8, luma),
                                         _mm256_srli_epi16(_mm256_mullo_epi16(a8, luma), 15));
        level = _mm256_min_epi16(_mm256_max_epi16(level, zero), byteMax);
        const __m256i ll = _mm256_mullo_epi16(level, repeatByte);
        const __m256i first = _mm256_unpacklo_epi16(ll, level);   // pixels 0-3 | 8-11
        const __m256i second = _mm256_unpackhi_epi16(ll, level);  // pixels 4-7 | 12-15
        StorePixelHalves(first, second, out + 4 * x);
    }
    NeutralRowPlain(y + x, out + 4 * x, width - x, f);
}

// Both SIMD forms pair 16-bit samples with 16-bit factors and add each pair
// in 32 bits (pmaddwd), three pairs for three channels, the offsets of the
// samples folded into constants:
//     b = (y, u) x (luma, uToB)
//     B = b + BiasB
//     R = (y, v) x (luma, vToR) + BiasR
//     G = b + (u, v) x (uToG - uToB, vToG) + BiasG
// which are the plain form's sums. Only B's sum can reach 2^22, so only B is
// shifted up and back to wrap as swscale's does; G and R are shifted down
// alone. Interleaving 16-bit samples into pairs and packing the 32-bit
// results back are inverse steps within each 128-bit lane, so the packed
// words are in pixel order; the saturating byte pack does the clamp.
// (The factors fit in 16 bits, and so does G's U factor minus B's.)
constexpr int BiasB(const Factors& f) { return kHalf - f.lumaOffset * f.luma - 128 * f.uToB; }
constexpr int BiasR(const Factors& f) { return kHalf - f.lumaOffset * f.luma - 128 * f.vToR; }
constexpr int BiasG(const Factors& f) { return kHalf - f.lumaOffset * f.luma - 128 * f.uToG - 128 * f.vToG; }

constexpr int FactorPair(int low, int high)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                            static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16);
}

// B: the sum times 512, wrapping, then >> 22.
inline __m128i BlueWordsSse2(__m128i low, __m128i high)
{
    low = _mm_srai_epi32(_mm_slli_epi32(low, 9), 22);
    high = _mm_srai_epi32(_mm_slli_epi32(high, 9), 22);
    return _mm_packs_epi32(low, high);
}

inline __m128i ChannelWordsSse2(__m128i low, __m128i high)
{
    return _mm_packs_epi32(_mm_srai_epi32(low, 13), _mm_srai_epi32(high, 13));
}

void RowSse2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out, int width,
             const Factors& f)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i biasB = _mm_set1_epi32(BiasB(f));
    const __m128i biasR = _mm_set1_epi32(BiasR(f));
    const __m128i biasG = _mm_set1_epi32(BiasG(f));
    const __m128i toB = _mm_set1_epi32(FactorPair(f.luma, f.uToB));
    const __m128i toGMinusB = _mm_set1_epi32(FactorPair(f.uToG - f.uToB, f.vToG));
    const __m128i toR = _mm_set1_epi32(FactorPair(f.luma, f.vToR));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const auto load = [&](const std::uint8_t* p) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + x)), zero);
        };
        const __m128i yw = load(y);
        const __m128i uw = load(u);
        const __m128i vw = load(v);
        const __m128i yuLow = _mm_unpacklo_epi16(yw, uw), yuHigh = _mm_unpackhi_epi16(yw, uw);
        const __m128i yvLow = _mm_unpacklo_epi16(yw, vw), yvHigh = _mm_unpackhi_epi16(yw, vw);
        const __m128i uvLow = _mm_unpacklo_epi16(uw, vw), uvHigh = _mm_unpackhi_epi16(uw, vw);
        const __m128i bLow = _mm_madd_epi16(yuLow, toB), bHigh = _mm_madd_epi16(yuHigh, toB);
        const __m128i b = BlueWordsSse2(_mm_add_epi32(bLow, biasB), _mm_add_epi32(bHigh, biasB));
        const __m128i g = ChannelWordsSse2(
            _mm_add_epi32(_mm_add_epi32(bLow, biasG), _mm_madd_epi16(uvLow, toGMinusB)),
            _mm_add_epi32(_mm_add_epi32(bHigh, biasG), _mm_madd_epi16(uvHigh, toGMinusB)));
        const __m128i r = ChannelWordsSse2(_mm_add_epi32(_mm_madd_epi16(yvLow, toR), biasR),
                                           _mm_add_epi32(_mm_madd_epi16(yvHigh, toR), biasR));
        // B0-7 R0-7 and G0-7 with zeros, then B G pairs and R 0 pairs.
        const __m128i br = _mm_packus_epi16(b, r);
        const __m128i g0 = _mm_packus_epi16(g, zero);
        const __m128i bg = _mm_unpacklo_epi8(br, g0);
        const __m128i r0 = _mm_unpackhi_epi8(br, g0);
        __m128i* q = reinterpret_cast<__m128i*>(out + 4 * x);
        _mm_storeu_si128(q, _mm_unpacklo_epi16(bg, r0));
        _mm_storeu_si128(q + 1, _mm_unpackhi_epi16(bg, r0));
    }
    RowPlain(y + x, u + x, v + x, out + 4 * x, width - x, f);
}

__attribute__((target("avx2"))) inline __m256i SixteenWords(const std::uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) inline __m256i BlueWordsAvx2(__m256i low, __m256i high)
{
    low = _mm256_srai_epi32(_mm256_slli_epi32(low, 9), 22);
    high = _mm256_srai_epi32(_mm256_slli_epi32(high, 9), 22);
    return _mm256_packs_epi32(low, high);
}

__attribute__((target("avx2"))) inline __m256i ChannelWordsAvx2(__m256i low, __m256i high)
{
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 13), _mm256_srai_epi32(high, 13));
}

// Sixteen pixels a step: lane 0 holds pixels 0-7, lane 1 pixels 8-15 until
// the stores, which put them back in order across the lanes.
__attribute__((target("avx2"))) void RowAvx2(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                                             std::uint8_t* out, int width, const Factors& f)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i biasB = _mm256_set1_epi32(BiasB(f));
    const __m256i biasR = _mm256_set1_epi32(BiasR(f));
    const __m256i biasG = _mm256_set1_epi32(BiasG(f));
    const __m256i toB = _mm256_set1_epi32(FactorPair(f.luma, f.uToB));
    const __m256i toGMinusB = _mm256_set1_epi32(FactorPair(f.uToG - f.uToB, f.vToG));
    const __m256i toR = _mm256_set1_epi32(FactorPair(f.luma, f.vToR));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i yw = SixteenWords(y + x);
        const __m256i uw = SixteenWords(u + x);
        const __m256i vw = SixteenWords(v + x);
        const __m256i yuLow = _mm256_unpacklo_epi16(yw, uw), yuHigh = _mm256_unpackhi_epi16(yw, uw);
        const __m256i yvLow = _mm256_unpacklo_epi16(yw, vw), yvHigh = _mm256_unpackhi_epi16(yw, vw);
        const __m256i uvLow = _mm256_unpacklo_epi16(uw, vw), uvHigh = _mm256_unpackhi_epi16(uw, vw);
        const __m256i bLow = _mm256_madd_epi16(yuLow, toB), bHigh = _mm256_madd_epi16(yuHigh, toB);
        const __m256i b = BlueWordsAvx2(_mm256_add_epi32(bLow, biasB), _mm256_add_epi32(bHigh, biasB));
        const __m256i g = ChannelWordsAvx2(
            _mm256_add_epi32(_mm256_add_epi32(bLow, biasG), _mm256_madd_epi16(uvLow, toGMinusB)),
            _mm256_add_epi32(_mm256_add_epi32(bHigh, biasG), _mm256_madd_epi16(uvHigh, toGMinusB)));
        const __m256i r = ChannelWordsAvx2(_mm256_add_epi32(_mm256_madd_epi16(yvLow, toR), biasR),
                                           _mm256_add_epi32(_mm256_madd_epi16(yvHigh, toR), biasR));
        const __m256i br = _mm256_packus_epi16(b, r);
        const __m256i g0 = _mm256_packus_epi16(g, zero);
        const __m256i bg = _mm256_unpacklo_epi8(br, g0);
        const __m256i r0 = _mm256_unpackhi_epi8(br, g0);
        const __m256i first = _mm256_unpacklo_epi16(bg, r0);   // pixels 0-3 | 8-11
        const __m256i second = _mm256_unpackhi_epi16(bg, r0);  // pixels 4-7 | 12-15
        StorePixelHalves(first, second, out + 4 * x);
    }
    RowPlain(y + x, u + x, v + x, out + 4 * x, width - x, f);
}

#endif  // BRENNOT_YUV444_X86

// The every-combination picture of the check: pixel k (counted over the
// bands, row by row) has y = k & 255, u = (k >> 8) & 255, v = (k >> 16) & 255.
// The odd width makes every row start at another combination and ends
// each row with pixels the SIMD forms leave to the plain loop.
constexpr int kCheckWidth = 4127;
constexpr int kCheckRows = 256;
constexpr std::int64_t kCombinations = std::int64_t{1} << 24;

struct CheckResult {
    bool agrees = false;
    std::int64_t differing = 0;
    std::uint8_t firstY = 0, firstU = 0, firstV = 0;
    bool swscaleFailed = false;
};

// swscale converts as the picture converter's routes do: video range into
// G, B, R planes, full range (FFmpeg's YUVJ format) into packed B, G, R, x.
CheckResult CompareWithSwscale(KernelForm form, Yuv444Range range, bool spoil, bool spoilGrey)
{
    CheckResult result;
    const bool full = range == Yuv444Range::kFull;
    const std::size_t n = static_cast<std::size_t>(kCheckWidth) * kCheckRows;
    SwsContext* sws = sws_getContext(kCheckWidth, kCheckRows, full ? AV_PIX_FMT_YUVJ444P : AV_PIX_FMT_YUV444P,
                                     kCheckWidth, kCheckRows, full ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_GBRP, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    if (sws == nullptr) {
        result.swscaleFailed = true;
        return result;
    }
    // swscale may read and write a little past a row's end: room after the
    // last rows.
    constexpr std::size_t kRoom = 64;
    std::vector<std::uint8_t> yuv(3 * n + kRoom), theirs(4 * n + kRoom), ours(4 * n);
    std::uint8_t* y = yuv.data();
    std::uint8_t* u = y + n;
    std::uint8_t* v = u + n;
    // The combinations, then a last picture of every Y with neutral chroma,
    // which the kernel converts by its luma-only form.
    const std::int64_t pictures = (kCombinations + static_cast<std::int64_t>(n) - 1) / static_cast<std::int64_t>(n);
    for (std::int64_t picture = 0; picture <= pictures; ++picture) {
        const bool grey = picture == pictures;
        const std::int64_t start = grey ? 0 : picture * static_cast<std::int64_t>(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t k = static_cast<std::uint64_t>(start) + i;
            y[i] = static_cast<std::uint8_t>(k);
            u[i] = grey ? 128 : static_cast<std::uint8_t>(k >> 8);
            v[i] = grey ? 128 : static_cast<std::uint8_t>(k >> 16);
        }
        const std::uint8_t* src[4] = {y, u, v, nullptr};
        const int srcStride[4] = {kCheckWidth, kCheckWidth, kCheckWidth, 0};
        std::uint8_t* g = theirs.data();
        std::uint8_t* planes[4] = {g, g + n, g + 2 * n, nullptr};
        const int planeStrides[4] = {kCheckWidth, kCheckWidth, kCheckWidth, 0};
        std::uint8_t* packed[4] = {theirs.data(), nullptr, nullptr, nullptr};
        const int packedStrides[4] = {4 * kCheckWidth, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, kCheckRows, full ? packed : planes, full ? packedStrides : planeStrides);
        Yuv444ToBgr0({y, u, v, kCheckWidth, kCheckWidth, kCheckWidth}, ours.data(), 4 * kCheckWidth, kCheckWidth,
                     kCheckRows, form, range);
        if ((spoil && picture == 0) || (spoilGrey && grey)) ours[4 * 1234 + 1] ^= 1;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = ours.data() + 4 * i;
            const bool same = full ? p[0] == theirs[4 * i] && p[1] == theirs[4 * i + 1] && p[2] == theirs[4 * i + 2]
                                   : p[0] == planes[1][i] && p[1] == planes[0][i] && p[2] == planes[2][i];
            if (same && p[3] == 0) continue;
            if (result.differing++ == 0) {
                result.firstY = y[i];
                result.firstU = u[i];
                result.firstV = v[i];
            }
        }
    }
    sws_freeContext(sws);
    result.agrees = result.differing == 0;
    return result;
}

/// What the comparison with swscale found, as the log says it; empty when
/// they agree.
std::string Account(Yuv444Range range, const SwscaleCheck::Spoil& spoil)
{
    const KernelForm form = FastestKernelForm();
    const CheckResult c = CompareWithSwscale(form, range, spoil.colour, spoil.grey);
    const char* name = range == Yuv444Range::kFull ? "full-range" : "video-range";
    char text[400];
    if (c.swscaleFailed) {
        std::snprintf(text, sizeof text,
                      "swscale could not be set up to check the %s 4:4:4 colour kernel; such pictures are converted "
                      "by swscale",
                      name);
        return text;
    }
    if (c.agrees) return {};
    std::snprintf(text, sizeof text,
                  "The %s %s 4:4:4 colour kernel differs from this FFmpeg build's swscale in %lld of 16777216 "
                  "colours (first: Y %d, U %d, V %d); such pictures are converted by swscale",
                  KernelFormName(form), name, static_cast<long long>(c.differing), c.firstY, c.firstU, c.firstV);
    return text;
}

SwscaleCheck& CheckOf(Yuv444Range range)
{
    static SwscaleCheck video([](const SwscaleCheck::Spoil& s) { return Account(Yuv444Range::kVideo, s); });
    static SwscaleCheck full([](const SwscaleCheck::Spoil& s) { return Account(Yuv444Range::kFull, s); });
    return range == Yuv444Range::kFull ? full : video;
}

}  // namespace

int Yuv444ToBgr0(const YuvPlanes& in, std::uint8_t* out, std::ptrdiff_t outStride, int width, int height,
                 KernelForm form, Yuv444Range range, NeutralChroma neutral)
{
    if (width <= 0 || height <= 0) return 0;
    if (!KernelFormRuns(form)) form = form == KernelForm::kAvx2 ? FastestKernelForm() : KernelForm::kPlain;
    auto row = RowPlain;
    auto neutralRow = NeutralRowPlain;
#if defined(BRENNOT_YUV444_X86)
    if (form == KernelForm::kSse2) row = RowSse2, neutralRow = NeutralRowSse2;
    if (form == KernelForm::kAvx2) row = RowAvx2, neutralRow = NeutralRowAvx2;
#endif
    const Factors& f = FactorsOf(range);
    const bool detect = neutral == NeutralChroma::kDetect;
    int neutralRows = 0;
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* u = in.u + i * in.uStride;
        const std::uint8_t* v = in.v + i * in.vStride;
        if (detect && NeutralChromaSamples(u, v, width, form)) {
            neutralRow(in.y + i * in.yStride, out + i * outStride, width, f);
            ++neutralRows;
        } else {
            row(in.y + i * in.yStride, u, v, out + i * outStride, width, f);
        }
    }
    return neutralRows;
}

bool Yuv444KernelAgreesWithSwscale(Yuv444Range range) { return CheckOf(range).Agrees(); }

void RecheckYuv444KernelForTest(bool spoil, bool spoilGrey)
{
    for (const Yuv444Range range : {Yuv444Range::kVideo, Yuv444Range::kFull})
        CheckOf(range).RecheckForTest({spoil, spoilGrey});
}

}  // namespace brennot::video
