/*
 * Converts planar YUV with 4:2:0 or 4:2:2 chroma to 4-byte B, G, R, 0 pixels in fixed-point
 * arithmetic, and checks the result against swscale. Both layouts go through one 4:2:0 conversion,
 * which gets 4:2:2 pictures a row at a time. The check sends one test picture per band through
 * both converters and compares the pixels, then repeats this with neutral chroma. Each format has
 * its own long-lived check object, whose finding is a text that is empty when the two agree.
 */
#include "engine/video/SubsampledYuvKernel.h"

#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libswscale/swscale.h>
}

namespace brennot::video {

namespace {

// CheckOf indexes its array by the enum's value, so a new format needs a larger count and an entry
// there in the enum's order.
constexpr int kFormats = 3;

/// A 16.16 value times `scale`, to the nearest integer, kept in 16 bits.
std::int16_t Scaled16(std::int64_t v, int scale)
{
    // Adding half of 2^16 before the shift rounds to the nearest integer. Results outside 16 bits
    // are clamped below, since wrapping would flip a factor's sign.
    const std::int64_t r = (v * scale + (1 << 15)) >> 16;
    if (r < -0x7FFF) return -0x8000;
    if (r > 0x7FFF) return 0x7FFF;
    return static_cast<std::int16_t>(r);
}

AVPixelFormat PixelFormatOf(SubsampledFormat format)
{
    switch (format) {
    case SubsampledFormat::kFullRange420: return AV_PIX_FMT_YUVJ420P;
    case SubsampledFormat::kFullRange422: return AV_PIX_FMT_YUVJ422P;
    case SubsampledFormat::kVideoRange422: return AV_PIX_FMT_YUV422P;
    }
    return AV_PIX_FMT_NONE;
}

// Each table is computed once and kept, so the reference stays valid. The two full-range formats
// share one, as they differ just in their chroma rows.
const Yuv420Coefficients& CoefficientsOf(SubsampledFormat format)
{
    // No colour details are set on the converter's scalers: swscale's default table.
    static const Yuv420Coefficients full = FullRangeYuvCoefficients(sws_getCoefficients(SWS_CS_DEFAULT));
    static const Yuv420Coefficients video = Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_DEFAULT));
    return format == SubsampledFormat::kVideoRange422 ? video : full;
}

struct CheckResult {
    bool agrees = false;
    bool swscaleFailed = false;
    long long differing = 0;
    int firstY = 0, firstU = 0, firstV = 0;
};

CheckResult CompareWithSwscale(SubsampledFormat format, KernelForm form, bool spoil, bool spoilGrey)
{
    CheckResult result;
    constexpr int kn = EverySubsampledCombination::kSize;
    const bool perRow = ChromaRowPerRow(format);
    // Equal sizes leave nothing to scale, so the two outputs can be compared pixel by pixel.
    SwsContext* sws = sws_getContext(kn, kn, PixelFormatOf(format), kn, kn, AV_PIX_FMT_BGR0, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    if (sws == nullptr) {
        result.swscaleFailed = true;
        return result;
    }
    EverySubsampledCombination every(perRow);
    // swscale may write a little past the last row's end.
    std::vector<std::uint8_t> theirs(4 * kn * kn + 64), ours(4 * kn * kn);
    // Every band, then (as band kBands) the luma of band 0 with neutral chroma,
    // which the kernel converts by its luma-only form.
    const std::vector<std::uint8_t> neutral(static_cast<std::size_t>(kn / 2) * kn, 128);
    for (int band = 0; band <= EverySubsampledCombination::kBands; ++band) {
        const bool grey = band == EverySubsampledCombination::kBands;
        SubsampledYuvPlanes p = every.Band(grey ? 0 : band);
        // One buffer serves as both planes; it has kn rows of kn / 2 bytes, enough for 4:2:2,
        // while 4:2:0 uses half of them.
        if (grey) p.u = p.v = neutral.data();
        const std::uint8_t* src[4] = {p.y, p.u, p.v, nullptr};
        const int srcStride[4] = {static_cast<int>(p.yStride), static_cast<int>(p.uStride), static_cast<int>(p.vStride),
                                  0};
        std::uint8_t* dst[4] = {theirs.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {4 * kn, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, kn, dst, dstStride);
        SubsampledYuvToBgr0(p, format, ours.data(), 4 * kn, kn, kn, form);
        // Flips the lowest bit of one green byte, so a test can see that the smallest difference
        // is noticed.
        if (spoil && band == 0) ours[4 * 1234 + 1] ^= 1;
        if (spoilGrey && grey) ours[4 * 1234 + 1] ^= 1;
        for (int i = 0; i < kn * kn; ++i) {
            const std::uint8_t* o = &ours[4 * static_cast<std::size_t>(i)];
            const std::uint8_t* t = &theirs[4 * static_cast<std::size_t>(i)];
            // The fourth byte of BGR0 is undefined in swscale's output, so it is not compared; the
            // kernel's must be 0.
            if (o[0] == t[0] && o[1] == t[1] && o[2] == t[2] && o[3] == 0) continue;
            // Counting goes on, but the inputs are kept for the first difference alone. In 4:2:0,
            // pixel (5, 3) has its chroma at column 2, row 1.
            if (result.differing++ == 0) {
                const int x = i % kn, y = i / kn;
                result.firstY = p.y[y * p.yStride + x];
                result.firstU = p.u[(perRow ? y : y / 2) * p.uStride + x / 2];
                result.firstV = p.v[(perRow ? y : y / 2) * p.vStride + x / 2];
            }
        }
    }
    sws_freeContext(sws);
    result.agrees = result.differing == 0;
    return result;
}

/// What the comparison with swscale found, as the log says it; empty when
/// they agree.
std::string Account(SubsampledFormat format, const SwscaleCheck::Spoil& spoil)
{
    const KernelForm form = FastestKernelForm();
    const CheckResult c = CompareWithSwscale(format, form, spoil.colour, spoil.grey);
    char text[400];
    // A context that cannot be created gives a text too, so it is not taken for agreement.
    if (c.swscaleFailed) {
        std::snprintf(text, sizeof text,
                      "swscale could not be set up to check the %s colour kernel; such pictures are converted by "
                      "swscale",
                      SubsampledFormatName(format));
        return text;
    }
    if (c.agrees) return {};
    std::snprintf(text, sizeof text,
                  "The %s %s colour kernel differs from this FFmpeg build's swscale in %lld of 16777216 colours "
                  "(first: Y %d, U %d, V %d); such pictures are converted by swscale",
                  KernelFormName(form), SubsampledFormatName(format), c.differing, c.firstY, c.firstU, c.firstV);
    return text;
}

SwscaleCheck& CheckOf(SubsampledFormat format)
{
    static SwscaleCheck checks[kFormats] = {
        SwscaleCheck([](const SwscaleCheck::Spoil& s) { return Account(SubsampledFormat::kFullRange420, s); }),
        SwscaleCheck([](const SwscaleCheck::Spoil& s) { return Account(SubsampledFormat::kFullRange422, s); }),
        SwscaleCheck([](const SwscaleCheck::Spoil& s) { return Account(SubsampledFormat::kVideoRange422, s); })};
    return checks[static_cast<int>(format)];
}

}  // namespace

const char* SubsampledFormatName(SubsampledFormat format)
{
    switch (format) {
    case SubsampledFormat::kFullRange420: return "full-range 4:2:0";
    case SubsampledFormat::kFullRange422: return "full-range 4:2:2";
    case SubsampledFormat::kVideoRange422: return "video-range 4:2:2";
    }
    return "?";
}

// The table holds 16.16 factors for V to R, U to B, U to G and V to G; the last two are positive
// there and negated here. In the result 8192 stands for 1.0. An entry of 65536 becomes 65536 * 224
// / 255 = 57568, then 57568 * 8192 / 65536 = 7196.
Yuv420Coefficients FullRangeYuvCoefficients(const int table[4])
{
    // Full range: luma as it is, the chroma factors scaled by 224/255 (C's
    // division, which truncates).
    const auto factor = [](std::int64_t k) { return Scaled16(k * 224 / 255, 8192); };
    Yuv420Coefficients c;
    c.yScale = Scaled16(std::int64_t{1} << 16, 8192);
    c.yOffset = 0;
    c.vToR = factor(table[0]);
    c.uToB = factor(table[1]);
    c.uToG = factor(-std::int64_t{table[2]});
    c.vToG = factor(-std::int64_t{table[3]});
    return c;
}

void SubsampledYuvToBgr0(const SubsampledYuvPlanes& in, SubsampledFormat format, std::uint8_t* out,
                         std::ptrdiff_t outStride, int width, int height, KernelForm form)
{
    if (width <= 0 || height <= 0) return;
    const Yuv420Coefficients& c = CoefficientsOf(format);
    if (!ChromaRowPerRow(format)) {
        ConvertYuv420ToBgr0(in, width, height, out, outStride, c, form);
        return;
    }
    // The 4:2:0 conversion shares a chroma row between two luma rows, so 4:2:2 goes in as pictures
    // one row high, each with its own chroma row. Their strides can be 0 because no second row
    // follows.
    for (std::ptrdiff_t i = 0; i < height; ++i) {
        const SubsampledYuvPlanes row{in.y + i * in.yStride, in.u + i * in.uStride, in.v + i * in.vStride, 0, 0, 0};
        ConvertYuv420ToBgr0(row, width, 1, out + i * outStride, 0, c, form);
    }
}

// Y and V are filled once here and U by each Band call. v_ takes its size from u_, so u_ must be
// declared before it in the class.
EverySubsampledCombination::EverySubsampledCombination(bool chromaRowPerRow)
    : y_(static_cast<std::size_t>(kSize) * kSize),
      u_(static_cast<std::size_t>(kSize / 2) * (chromaRowPerRow ? kSize : kSize / 2)),
      v_(u_.size())
{
    const int perSample = chromaRowPerRow ? 2 : 4;
    const int samplesPerV = 256 / perSample;
    constexpr int kChromaWidth = kSize / 2;
    // In 4:2:0 a chroma sample covers four pixels, so 64 samples hold the 256 lumas of one V.
    // Sample 65 gets V = 1 and lumas 4 to 7, two on the upper row and two on the lower. In 4:2:2
    // it covers two pixels, and one V takes 128 samples.
    for (int i = 0; i < static_cast<int>(v_.size()); ++i) {
        const int cx = i % kChromaWidth;
        const int cy = i / kChromaWidth;
        v_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / samplesPerV);
        for (int k = 0; k < perSample; ++k) {
            const int row = chromaRowPerRow ? cy : 2 * cy + k / 2;
            y_[static_cast<std::size_t>(row) * kSize + static_cast<std::size_t>(2 * cx + k % 2)] =
                static_cast<std::uint8_t>(perSample * (i % samplesPerV) + k);
        }
    }
}

// Overwrites the U plane in place and returns pointers into the object, so planes from an earlier
// call change too and must not outlive it.
SubsampledYuvPlanes EverySubsampledCombination::Band(int u)
{
    std::memset(u_.data(), u, u_.size());
    return {y_.data(), u_.data(), v_.data(), kSize, kSize / 2, kSize / 2};
}

bool SubsampledYuvKernelAgreesWithSwscale(SubsampledFormat format) { return CheckOf(format).Agrees(); }

void RecheckSubsampledYuvKernelForTest(bool spoil, bool spoilGrey)
{
    for (const SubsampledFormat f :
         {SubsampledFormat::kFullRange420, SubsampledFormat::kFullRange422, SubsampledFormat::kVideoRange422})
        CheckOf(f).RecheckForTest({spoil, spoilGrey});
}

}  // namespace brennot::video
