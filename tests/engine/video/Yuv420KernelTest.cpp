// The 4:2:0 kernel against swscale's route (the converter with the kernel
// forbidden), in every form this processor has: on every Y, U, V
// combination and on awkward sizes; and the converter's choice between them.

#include "engine/video/Yuv420Kernel.h"

#include "engine/video/PictureConverter.h"
#include "engine/log/ZorvLog.h"

#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace brennot::video {
namespace {

/// A 4:2:0 picture whose planes are exactly as long as their rows need, so
/// that the sanitizer sees any read past the last sample.
struct Picture {
    int w = 0, h = 0;
    int yStride = 0, cStride = 0;
    std::vector<std::uint8_t> y, u, v;

    Picture(int width, int height, int yPad, int cPad) : w(width), h(height)
    {
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        yStride = w + yPad;
        cStride = cw + cPad;
        y.resize(static_cast<std::size_t>(yStride) * (h - 1) + w);
        u.resize(static_cast<std::size_t>(cStride) * (ch - 1) + cw);
        v.resize(u.size());
    }
    std::uint8_t& Y(int x, int row) { return y[static_cast<std::size_t>(row) * yStride + x]; }
    std::uint8_t& U(int x, int row) { return u[static_cast<std::size_t>(row) * cStride + x]; }
    std::uint8_t& V(int x, int row) { return v[static_cast<std::size_t>(row) * cStride + x]; }
    YuvPlanes Planes() const { return {y.data(), u.data(), v.data(), yStride, cStride, cStride}; }
    void Randomise(std::mt19937& rng)
    {
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane) b = static_cast<std::uint8_t>(rng());
    }
};

/// Forbids the 4:2:0 kernel while alive.
struct KernelForbidden {
    KernelForbidden() { PictureConverter::UseYuv420Kernel(false); }
    ~KernelForbidden() { PictureConverter::UseYuv420Kernel(true); }
};

/// A frame on copies of the picture's planes, each ending where a page ends
/// with an unreadable page after it: a read past the last sample, also
/// inside swscale, faults.
struct FrameOf {
    testing::GuardedBytes y, u, v;
    AVFrame* frame = av_frame_alloc();

    explicit FrameOf(const Picture& p) : y(p.y.size()), u(p.u.size()), v(p.v.size())
    {
        std::copy(p.y.begin(), p.y.end(), y.begin());
        std::copy(p.u.begin(), p.u.end(), u.begin());
        std::copy(p.v.begin(), p.v.end(), v.begin());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = p.w;
        frame->height = p.h;
        frame->data[0] = y.data();
        frame->data[1] = u.data();
        frame->data[2] = v.data();
        frame->linesize[0] = p.yStride;
        frame->linesize[1] = p.cStride;
        frame->linesize[2] = p.cStride;
    }
    ~FrameOf() { av_frame_free(&frame); }
};

std::vector<std::uint8_t> ConvertedBy(PictureConverter& converter, const Picture& p)
{
    const FrameOf f(p);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(p.w) * p.h * 4);
    EXPECT_TRUE(converter.Convert(*f.frame, PixelLayout::kBgrx32, out));
    return out;
}

/// The bytes of swscale's route as the converter takes it.
std::vector<std::uint8_t> SwscaleBytes(const Picture& p)
{
    const KernelForbidden forbidden;
    PictureConverter converter;
    auto out = ConvertedBy(converter, p);
    EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kZeroAlpha);
    return out;
}

// Every combination in one 4096 x 4096 picture: chroma sample (cx, cy) has
// U = cy / 8, V = cx / 8, and its block's four luma values are
// 4 (8 (cy % 8) + cx % 8) + 0..3.
TEST(Yuv420KernelTest, EveryYuvCombinationGivesSwscalesBytesInEveryForm)
{
    constexpr int kSide = 4096;
    Picture p(kSide, kSide, 0, 0);
    for (int cy = 0; cy < kSide / 2; ++cy) {
        for (int cx = 0; cx < kSide / 2; ++cx) {
            p.U(cx, cy) = static_cast<std::uint8_t>(cy / 8);
            p.V(cx, cy) = static_cast<std::uint8_t>(cx / 8);
            const int first = 4 * (8 * (cy % 8) + cx % 8);
            for (int k = 0; k < 4; ++k) p.Y(2 * cx + k % 2, 2 * cy + k / 2) = static_cast<std::uint8_t>(first + k);
        }
    }
    const std::vector<std::uint8_t> expected = SwscaleBytes(p);
    std::vector<std::uint8_t> ours(expected.size());
    for (const KernelForm form : KernelFormsThatRun()) {
        SCOPED_TRACE(KernelFormName(form));
        std::fill(ours.begin(), ours.end(), 0xA5);
        ConvertYuv420ToBgr0(p.Planes(), kSide, kSide, ours.data(), 4 * kSide,
                            Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_DEFAULT)), form);
        if (std::memcmp(ours.data(), expected.data(), ours.size()) == 0) continue;
        std::size_t i = 0;
        while (ours[i] == expected[i]) ++i;
        const int x = static_cast<int>(i / 4 % kSide);
        const int row = static_cast<int>(i / 4 / kSide);
        ADD_FAILURE() << "byte " << i % 4 << " of Y " << int{p.Y(x, row)} << ", U " << int{p.U(x / 2, row / 2)}
                      << ", V " << int{p.V(x / 2, row / 2)} << ": " << int{ours[i]} << " for swscale's "
                      << int{expected[i]};
    }
}

const Yuv420Coefficients& Defaults()
{
    static const Yuv420Coefficients c = Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_DEFAULT));
    return c;
}

/// Converts the first `h` rows of `p` (an even height), from planes cut to
/// those rows so that the sanitizer sees any read past them, into rows with
/// guard bytes after them, and expects the rows of `expected` (swscale's
/// bytes for all of `p`) and untouched guards. Returns how many row pairs
/// took the neutral form.
int ExpectSwscalesRows(const Picture& p, int h, const std::vector<std::uint8_t>& expected, KernelForm form)
{
    constexpr int kGuard = 13;
    Picture cut = p;
    cut.h = h;
    cut.y.resize(static_cast<std::size_t>(cut.yStride) * (h - 1) + p.w);
    cut.u.resize(static_cast<std::size_t>(cut.cStride) * ((h + 1) / 2 - 1) + (p.w + 1) / 2);
    cut.v.resize(cut.u.size());
    const std::size_t row = static_cast<std::size_t>(p.w) * 4;
    const std::size_t stride = row + kGuard;
    std::vector<std::uint8_t> out(stride * h, 0xA5);
    const int neutral = ConvertYuv420ToBgr0(cut.Planes(), p.w, h, out.data(), static_cast<std::ptrdiff_t>(stride),
                                            Defaults(), form);
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* o = out.data() + r * stride;
        if (std::memcmp(o, expected.data() + r * row, row) != 0) {
            int x = 0;
            while (std::memcmp(o + 4 * x, expected.data() + r * row + 4 * x, 4) == 0) ++x;
            ADD_FAILURE() << "row " << r << ", column " << x;
            return neutral;
        }
        for (int g = 0; g < kGuard; ++g)
            if (o[row + g] != 0xA5) {
                ADD_FAILURE() << "guard byte " << g << " of row " << r;
                return neutral;
            }
    }
    return neutral;
}

// Widths around the 16- and 32-pixel steps, odd widths, one-pixel columns,
// rows and chroma rows with gaps after them, the smallest even height; odd
// heights (which the converter leaves to swscale) against the rows of the
// next even height. Each with colour and with neutral chroma (grey footage,
// which takes the luma-only form in every row pair).
TEST(Yuv420KernelTest, AwkwardSizesGiveSwscalesBytesAndWriteNothingPastTheRows)
{
    struct Size {
        int w, h, yPad, cPad;
    };
    std::vector<Size> sizes;
    for (int w = 1; w <= 65; ++w) sizes.push_back({w, 2, w % 3 == 0 ? 0 : w % 7, w % 2 == 0 ? 0 : 5});
    for (const Size s : {Size{333, 6, 0, 0}, Size{333, 4, 3, 1}, Size{641, 4, 0, 0}, Size{641, 2, 31, 17},
                         Size{640, 8, 64, 32}, Size{1, 8, 0, 0}, Size{1, 7, 2, 1}, Size{2, 9, 0, 0}, Size{47, 3, 1, 2},
                         Size{97, 5, 0, 0}, Size{64, 1, 0, 0}})
        sizes.push_back(s);
    std::mt19937 rng(11);
    for (const Size s : sizes) {
        for (const bool grey : {false, true}) {
            const int even = s.h + s.h % 2;
            Picture p(s.w, even, s.yPad, s.cPad);
            p.Randomise(rng);
            if (grey) {
                std::fill(p.u.begin(), p.u.end(), 128);
                std::fill(p.v.begin(), p.v.end(), 128);
            }
            const std::vector<std::uint8_t> expected = SwscaleBytes(p);
            for (const KernelForm form : KernelFormsThatRun()) {
                SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h) + " with gaps " +
                             std::to_string(s.yPad) + ", " + std::to_string(s.cPad) + (grey ? ", grey, " : ", ") +
                             KernelFormName(form));
                const int neutral = ExpectSwscalesRows(p, s.h, expected, form);
                if (grey) {
                    EXPECT_EQ(neutral, (s.h + 1) / 2);
                }
            }
        }
    }
}

// Neutral chroma: every Y value in every column of a picture whose rows are a
// 32-pixel step, a 16-pixel step and a last pixel, so that it meets every
// form's steps and the plain last column.
TEST(Yuv420KernelTest, NeutralChromaGivesSwscalesBytesForEveryLumaInEveryForm)
{
    Picture p(49, 256, 7, 3);
    for (int row = 0; row < p.h; ++row)
        for (int x = 0; x < p.w; ++x) p.Y(x, row) = static_cast<std::uint8_t>(x + row);
    std::fill(p.u.begin(), p.u.end(), 128);
    std::fill(p.v.begin(), p.v.end(), 128);
    const std::vector<std::uint8_t> expected = SwscaleBytes(p);
    for (const KernelForm form : KernelFormsThatRun()) {
        SCOPED_TRACE(KernelFormName(form));
        EXPECT_EQ(ExpectSwscalesRows(p, p.h, expected, form), p.h / 2);
    }
}

// Grey pictures with single colour samples, in U or in V, at the first
// sample, the last (the right edge's) or in the middle of some row pairs
// only, some of them next to neutral (127, 129): those row pairs take the
// full arithmetic, the others the luma-only form, and the bytes are
// swscale's throughout.
TEST(Yuv420KernelTest, SingleColourSamplesSendOnlyTheirRowPairsToTheFullArithmetic)
{
    struct Size {
        int w, h, yPad, cPad;
    };
    std::mt19937 rng(23);
    for (const Size s : {Size{1, 12, 0, 0}, Size{2, 7, 1, 0}, Size{17, 12, 0, 1}, Size{49, 12, 2, 2},
                         Size{64, 12, 0, 0}, Size{160, 12, 0, 0}, Size{333, 13, 5, 3}, Size{641, 12, 0, 0}}) {
        const int even = s.h + s.h % 2;
        Picture p(s.w, even, s.yPad, s.cPad);
        p.Randomise(rng);
        std::fill(p.u.begin(), p.u.end(), 128);
        std::fill(p.v.begin(), p.v.end(), 128);
        const int last = (s.w + 1) / 2 - 1;
        struct Mark {
            bool inU;
            int at;
            std::uint8_t value;
        };
        // By chroma row, repeating; -1 leaves the row neutral.
        const Mark marks[] = {{true, 0, 255},
                              {true, -1, 0},
                              {false, last, 0},
                              {true, last / 2, 129},
                              {true, -1, 0},
                              {false, last / 2, 127},
                              {false, std::min(last, 64), 200}};
        int neutralPairs = 0;
        for (int cy = 0; cy < (s.h + 1) / 2; ++cy) {
            const Mark m = marks[cy % std::size(marks)];
            if (m.at < 0) {
                ++neutralPairs;
                continue;
            }
            (m.inU ? p.U(m.at, cy) : p.V(m.at, cy)) = m.value;
            // Mid grey in its block, where any chroma term shows in B or R.
            for (int k = 0; k < 4; ++k)
                if (2 * m.at + k % 2 < s.w) p.Y(2 * m.at + k % 2, 2 * cy + k / 2) = 128;
        }
        const std::vector<std::uint8_t> expected = SwscaleBytes(p);
        for (const KernelForm form : KernelFormsThatRun()) {
            SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h) + ", " + KernelFormName(form));
            EXPECT_EQ(ExpectSwscalesRows(p, s.h, expected, form), neutralPairs);
        }
    }
}

// Other constants (another colour table, full range, extreme factors that
// saturate the 16-bit sums): the SIMD forms give the plain loop's bytes, also
// at and past the edges of the constants they take, on colour and on grey
// pictures.
TEST(Yuv420KernelTest, EveryFormGivesThePlainBytesForOtherConstants)
{
    const Yuv420Coefficients base = Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_ITU709));
    std::vector<Yuv420Coefficients> table = {base};
    auto with = [&](auto change) {
        Yuv420Coefficients c = base;
        change(c);
        table.push_back(c);
    };
    with([](Yuv420Coefficients& c) { c.yScale = 8192, c.yOffset = 0; });  // full range
    with([](Yuv420Coefficients& c) { c.yScale = 4096; });
    with([](Yuv420Coefficients& c) { c.yScale = 12287; });
    with([](Yuv420Coefficients& c) { c.yScale = 12288; });  // past the SIMD forms' range
    with([](Yuv420Coefficients& c) { c.yOffset = 132; });   // not a multiple of 8
    with([](Yuv420Coefficients& c) { c.yOffset = -16376; });
    with([](Yuv420Coefficients& c) { c.uToB = 32767, c.uToG = 32767, c.vToG = 32767, c.vToR = -32768; });
    with([](Yuv420Coefficients& c) { c.uToB = -32768, c.uToG = -32768, c.vToG = -32768, c.vToR = 32767; });
    std::mt19937 rng(3);
    Picture colour(97, 6, 3, 1);
    colour.Randomise(rng);
    // Grey: every Y in every column of a 32-pixel step, a 16-pixel step and a
    // last pixel, through the luma-only forms.
    Picture grey(49, 256, 0, 0);
    for (int row = 0; row < grey.h; ++row)
        for (int x = 0; x < grey.w; ++x) grey.Y(x, row) = static_cast<std::uint8_t>(x + row);
    std::fill(grey.u.begin(), grey.u.end(), 128);
    std::fill(grey.v.begin(), grey.v.end(), 128);
    for (const Picture* p : {&colour, &grey}) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            std::vector<std::uint8_t> plain(static_cast<std::size_t>(p->w) * p->h * 4);
            ConvertYuv420ToBgr0(p->Planes(), p->w, p->h, plain.data(), p->w * 4, table[i], KernelForm::kPlain);
            for (const KernelForm form : KernelFormsThatRun()) {
                std::vector<std::uint8_t> out(plain.size(), 0xA5);
                const int neutral = ConvertYuv420ToBgr0(p->Planes(), p->w, p->h, out.data(), p->w * 4, table[i], form);
                EXPECT_EQ(out, plain) << "constants " << i << ", " << KernelFormName(form)
                                      << (p == &grey ? ", grey" : "");
                EXPECT_EQ(neutral, p == &grey ? p->h / 2 : 0);
            }
        }
    }
}

// No colour details are set on the converter's scalers: swscale converts our
// pictures with its default table (BT.601), video range in, full range out,
// neutral brightness, contrast and saturation, and these are its constants.
TEST(Yuv420KernelTest, TheConstantsAreSwscalesForItsDefaultColourSpace)
{
    SwsContext* sws = sws_getContext(64, 64, AV_PIX_FMT_YUVA420P, 64, 64, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                     nullptr);
    ASSERT_NE(sws, nullptr);
    int* table = nullptr;
    int* outTable = nullptr;
    int srcRange = -1, dstRange = -1, brightness = -1, contrast = -1, saturation = -1;
    ASSERT_GE(
        sws_getColorspaceDetails(sws, &table, &srcRange, &outTable, &dstRange, &brightness, &contrast, &saturation), 0);
    const int* defaults = sws_getCoefficients(SWS_CS_DEFAULT);
    EXPECT_EQ(std::vector<int>(table, table + 4), std::vector<int>(defaults, defaults + 4));
    EXPECT_EQ(std::vector<int>(defaults, defaults + 4), (std::vector<int>{104597, 132201, 25675, 53279}));
    EXPECT_EQ(srcRange, 0);
    EXPECT_EQ(dstRange, 1);
    EXPECT_EQ(brightness, 0);
    EXPECT_EQ(contrast, 1 << 16);
    EXPECT_EQ(saturation, 1 << 16);
    sws_freeContext(sws);

    const Yuv420Coefficients c = Yuv420Coefficients::VideoRange(defaults);
    EXPECT_EQ(c.yScale, 9539);
    EXPECT_EQ(c.yOffset, 128);
    EXPECT_EQ(c.uToB, 16525);
    EXPECT_EQ(c.uToG, -3209);
    EXPECT_EQ(c.vToG, -6660);
    EXPECT_EQ(c.vToR, 13075);
}

/// Restores FFmpeg's own choice of SIMD even when a test stops early.
struct CpuFlagsForced {
    explicit CpuFlagsForced(int flags) { av_force_cpu_flags(flags); }
    ~CpuFlagsForced()
    {
        av_force_cpu_flags(-1);
        PictureConverter::RecheckYuv420Kernel();
    }
};

// With FFmpeg's SIMD off, swscale takes its table route, which rounds
// otherwise: the check finds the difference, logs it, and the converter's
// bytes are swscale's from then on; with the SIMD back, the kernel again.
TEST(Yuv420KernelTest, TheConverterKeepsSwscaleWhereTheKernelDiffersFromIt)
{
    ASSERT_TRUE(PictureConverter::Yuv420KernelInUse());  // this machine's FFmpeg takes the SIMD route
    std::mt19937 rng(5);
    Picture p(98, 34, 6, 3);
    p.Randomise(rng);
    PictureConverter kernel;
    const std::vector<std::uint8_t> ours = ConvertedBy(kernel, p);
    EXPECT_EQ(kernel.LastRoute(), PictureConverter::Route::kYuv420Kernel);
    EXPECT_EQ(ours, SwscaleBytes(p));

    zorvui::ZorvLog* log = zorvui::ZorvLog::Instance();
    const int before = log->Newest();
    {
        const CpuFlagsForced noSimd(0);
        EXPECT_FALSE(PictureConverter::RecheckYuv420Kernel());
        EXPECT_FALSE(PictureConverter::Yuv420KernelInUse());
        ASSERT_EQ(log->Newest(), before + 1);
        EXPECT_NE(log->GetRecordMessage(log->Newest()).find("4:2:0 pictures are converted by swscale"),
                  std::string::npos)
            << log->GetRecordMessage(log->Newest());

        PictureConverter converter;
        const std::vector<std::uint8_t> got = ConvertedBy(converter, p);
        EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kZeroAlpha);
        EXPECT_EQ(got, SwscaleBytes(p));
        EXPECT_NE(got, ours);  // the table route was really taken
    }
    EXPECT_TRUE(PictureConverter::Yuv420KernelInUse());
    PictureConverter again;
    EXPECT_EQ(ConvertedBy(again, p), ours);
    EXPECT_EQ(again.LastRoute(), PictureConverter::Route::kYuv420Kernel);
}

// The check covers the luma-only form too: should its bytes differ (spoilt
// here), the difference is logged and 4:2:0 pictures, grey ones included, go
// to swscale until a check agrees again.
TEST(Yuv420KernelTest, TheConverterKeepsSwscaleWhereTheNeutralFormDiffersFromIt)
{
    struct CheckedAgainAtTheEnd {
        ~CheckedAgainAtTheEnd() { PictureConverter::RecheckYuv420Kernel(); }
    } checkedAgain;
    Picture grey(66, 10, 2, 1);
    std::mt19937 rng(17);
    grey.Randomise(rng);
    std::fill(grey.u.begin(), grey.u.end(), 128);
    std::fill(grey.v.begin(), grey.v.end(), 128);

    zorvui::ZorvLog* log = zorvui::ZorvLog::Instance();
    const int before = log->Newest();
    EXPECT_FALSE(PictureConverter::RecheckYuv420Kernel(true));
    ASSERT_EQ(log->Newest(), before + 1);
    const std::string message = log->GetRecordMessage(log->Newest());
    EXPECT_NE(message.find("4:2:0 pictures are converted by swscale"), std::string::npos) << message;
    EXPECT_NE(message.find("U 128, V 128"), std::string::npos) << message;
    PictureConverter converter;
    ConvertedBy(converter, grey);
    EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kZeroAlpha);

    EXPECT_TRUE(PictureConverter::RecheckYuv420Kernel());
    EXPECT_EQ(log->Newest(), before + 1);
    EXPECT_EQ(ConvertedBy(converter, grey), SwscaleBytes(grey));
    EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kYuv420Kernel);
}

// A converter set up while the kernel was allowed changes route when it is
// forbidden, and odd heights stay with swscale.
TEST(Yuv420KernelTest, TheConverterFollowsThePermissionAndLeavesOddHeightsToSwscale)
{
    std::mt19937 rng(9);
    Picture even(50, 10, 0, 0), odd(50, 9, 0, 0);
    even.Randomise(rng);
    odd.Randomise(rng);
    PictureConverter converter;
    const auto first = ConvertedBy(converter, even);
    EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kYuv420Kernel);
    {
        const KernelForbidden forbidden;
        EXPECT_EQ(ConvertedBy(converter, even), first);
        EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kZeroAlpha);
    }
    ConvertedBy(converter, odd);
    EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kPlain);
}

}  // namespace
}  // namespace brennot::video
