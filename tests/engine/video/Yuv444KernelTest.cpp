// The 4:4:4 colour kernel against the swscale routes it stands in for, in
// every form this processor runs and both ranges, and the converter's use
// of it.

#include "engine/video/Yuv444Kernel.h"

#include "engine/video/PictureConverter.h"
#include "engine/log/ZorvLog.h"

#include "KernelCheckCases.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// A picture of three planes with row steps of their own.
struct Picture {
    int width = 0, height = 0;
    std::ptrdiff_t strides[3] = {};
    testing::GuardedBytes planes[3];

    Picture(int w, int h, int extra[3]) : width(w), height(h)
    {
        for (int p = 0; p < 3; ++p) {
            strides[p] = w + extra[p];
            // The last row ends where a page ends, an unreadable one after
            // it: any read past it faults, in our kernel or in swscale.
            planes[p] = testing::GuardedBytes(static_cast<std::size_t>(strides[p] * (h - 1) + w));
        }
    }
    std::uint8_t& At(int p, int x, int y) { return planes[p][static_cast<std::size_t>(y * strides[p] + x)]; }
    YuvPlanes In() const
    {
        return {planes[0].data(), planes[1].data(), planes[2].data(), strides[0], strides[1], strides[2]};
    }
};

// swscale's bytes for `pic` by the converter's routes: video range to
// planar G, B, R at the same size by the point filter, interleaved into
// B, G, R, 0; full range (YUVJ) to packed B, G, R, x, the fourth byte
// cleared. The planes are copied into roomy rows first, as swscale may read
// past a row's end.
std::vector<std::uint8_t> SwscaleBgr0(const Picture& pic, Yuv444Range range)
{
    const bool full = range == Yuv444Range::kFull;
    const int w = pic.width, h = pic.height, step = w + 64;
    std::vector<std::uint8_t> in[3], out[3];
    const std::uint8_t* src[4] = {};
    std::uint8_t* dst[4] = {};
    int srcStride[4] = {}, dstStride[4] = {};
    for (int p = 0; p < 3; ++p) {
        in[p].assign(static_cast<std::size_t>(step) * (h + 2), 0);
        out[p].assign(static_cast<std::size_t>(step) * (h + 2) * (full ? 4 : 1), 0);
        for (int y = 0; y < h; ++y)
            std::copy_n(pic.planes[p].data() + y * pic.strides[p], w,
                        in[p].data() + static_cast<std::size_t>(y) * step);
        src[p] = in[p].data();
        dst[p] = out[p].data();
        srcStride[p] = dstStride[p] = step;
    }
    if (full) {
        dst[1] = dst[2] = nullptr;
        dstStride[0] = 4 * step;
        dstStride[1] = dstStride[2] = 0;
    }
    SwsContext* c = sws_getContext(w, h, full ? AV_PIX_FMT_YUVJ444P : AV_PIX_FMT_YUV444P, w, h,
                                   full ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_GBRP, SWS_POINT, nullptr, nullptr, nullptr);
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return {};
    sws_scale(c, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(c);
    std::vector<std::uint8_t> bgr0(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bgr0.data() + static_cast<std::size_t>(y) * w * 4;
        if (full) {
            std::copy_n(out[0].data() + static_cast<std::size_t>(y) * 4 * step, 4 * w, row);
            for (int x = 0; x < w; ++x) row[4 * x + 3] = 0;
        } else {
            const std::size_t at = static_cast<std::size_t>(y) * step;
            InterleaveBgr0Plain(out[1].data() + at, out[0].data() + at, out[2].data() + at, row,
                                static_cast<std::size_t>(w));
        }
    }
    return bgr0;
}

const char* RangeName(Yuv444Range range) { return range == Yuv444Range::kFull ? "full range" : "video range"; }

// The first pixel at which two B, G, R, 0 pictures differ, as text.
std::string FirstDifference(const Picture& pic, const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& want)
{
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (got[i] == want[i]) continue;
        const int px = static_cast<int>(i / 4), x = px % pic.width, y = px / pic.width;
        const auto in = pic.In();
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " (Y " +
               std::to_string(in.y[y * in.yStride + x]) + ", U " + std::to_string(in.u[y * in.uStride + x]) + ", V " +
               std::to_string(in.v[y * in.vStride + x]) + ") byte " + std::to_string(i % 4) + ": " +
               std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
    }
    return {};
}

// Every Y, U, V combination, 2^24 pixels in four bands of 4096 x 1024 (the
// row holds 16 U values of 256 Y values, the band 64 V values), in both
// ranges, among them the colours where swscale's video-range blue wraps to 0.
TEST(Yuv444Kernel, EveryCombinationGivesSwscalesBytesInEveryFormAndRange)
{
    constexpr int kW = 4096, kRows = 1024;
    int tight[3] = {0, 0, 0};
    Picture pic(kW, kRows, tight);
    std::vector<std::uint8_t> got(static_cast<std::size_t>(kW) * kRows * 4);
    for (int band = 0; band < 4; ++band) {
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int k = (band * kRows + y) * kW + x;
                pic.At(0, x, y) = static_cast<std::uint8_t>(k);
                pic.At(1, x, y) = static_cast<std::uint8_t>(k >> 8);
                pic.At(2, x, y) = static_cast<std::uint8_t>(k >> 16);
            }
        }
        for (const Yuv444Range range : {Yuv444Range::kVideo, Yuv444Range::kFull}) {
            const auto want = SwscaleBgr0(pic, range);
            ASSERT_FALSE(want.empty());
            if (band == 3) {
                // Y 255, U 255, V 255: swscale's video-range blue wrapped, the
                // kernel keeps it.
                const std::uint8_t white = want[(static_cast<std::size_t>(kRows - 1) * kW + kW - 1) * 4];
                ASSERT_EQ(white, range == Yuv444Range::kVideo ? 0 : 255);
            }
            for (const KernelForm form : KernelFormsThatRun()) {
                SCOPED_TRACE(std::string(KernelFormName(form)) + ", " + RangeName(range) + ", band " +
                             std::to_string(band));
                Yuv444ToBgr0(pic.In(), got.data(), kW * 4, kW, kRows, form, range);
                ASSERT_TRUE(got == want) << FirstDifference(pic, got, want);
            }
        }
    }
}

// Widths around every step (1-65), odd ones, single rows and columns, odd
// heights; plane rows longer than the picture, each plane its own step, and
// output rows with guard bytes after them that must stay untouched.
TEST(Yuv444Kernel, AwkwardSizesAndStridesGiveSwscalesBytesAndWriteNothingElse)
{
    std::mt19937 rng(444);
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 65; ++w) sizes.push_back({w, 1 + w % 4});
    for (const auto& s : {std::pair{333, 7}, {641, 5}, {1, 33}, {1, 1}, {640, 1}, {31, 17}, {48, 3}})
        sizes.push_back(s);
    constexpr int kGuard = 13;
    for (const auto& [w, h] : sizes) {
        int extra[3] = {static_cast<int>(rng() % 40), static_cast<int>(rng() % 3), static_cast<int>(rng() % 70)};
        if (w % 2) extra[1] = 0;
        Picture pic(w, h, extra);
        for (auto& plane : pic.planes)
            for (auto& b : plane) b = static_cast<std::uint8_t>(rng());
        // A few extremes in each picture, the wrapping blue among them.
        pic.At(0, 0, 0) = 255, pic.At(1, 0, 0) = 255, pic.At(2, 0, 0) = 0;
        pic.At(0, w - 1, h - 1) = 0, pic.At(1, w - 1, h - 1) = 0, pic.At(2, w - 1, h - 1) = 255;
        const std::size_t row = static_cast<std::size_t>(w) * 4, outStride = row + kGuard;
        for (const Yuv444Range range : {Yuv444Range::kVideo, Yuv444Range::kFull}) {
            const auto want = SwscaleBgr0(pic, range);
            ASSERT_FALSE(want.empty());
            for (const KernelForm form : KernelFormsThatRun()) {
                SCOPED_TRACE(std::string(KernelFormName(form)) + ", " + RangeName(range) + ", " + std::to_string(w) +
                             " x " + std::to_string(h));
                std::vector<std::uint8_t> out(outStride * h, 0xA5);
                Yuv444ToBgr0(pic.In(), out.data(), static_cast<std::ptrdiff_t>(outStride), w, h, form, range);
                std::vector<std::uint8_t> got;
                for (int y = 0; y < h; ++y) {
                    const auto* r = out.data() + y * outStride;
                    got.insert(got.end(), r, r + row);
                    for (int g = 0; g < kGuard; ++g)
                        ASSERT_EQ(r[row + g], 0xA5) << "guard byte " << g << " of row " << y;
                }
                ASSERT_TRUE(got == want) << FirstDifference(pic, got, want);
            }
        }
    }
}

// Neutral chroma (grey footage): every Y in every column of a picture whose
// rows are a 16-pixel step and a last pixel, then awkward sizes with single
// colour samples, in U or in V, at the first, the last or a middle column of
// every third row, some next to neutral (127, 129). Only the rows without
// one take the luma-only form, and the bytes are swscale's throughout.
TEST(Yuv444Kernel, GreyRowsGiveSwscalesBytesAndOnlyTheyTakeTheLumaOnlyForm)
{
    std::mt19937 rng(128);
    for (const auto& [w, h] : {std::pair{17, 256}, {1, 5}, {2, 3}, {31, 17}, {64, 6}, {333, 7}, {641, 5}}) {
        int extra[3] = {static_cast<int>(rng() % 40), static_cast<int>(rng() % 3), static_cast<int>(rng() % 70)};
        Picture pic(w, h, extra);
        std::fill(pic.planes[1].begin(), pic.planes[1].end(), 128);
        std::fill(pic.planes[2].begin(), pic.planes[2].end(), 128);
        int greyRows = h;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                pic.At(0, x, y) = static_cast<std::uint8_t>(w == 17 ? x + y : static_cast<int>(rng()));
            if (w == 17 || y % 3 != 1) continue;
            const int mark = y / 3;
            const int at[] = {0, w - 1, w / 2};
            const std::uint8_t values[] = {255, 129, 0, 127};
            pic.At(1 + mark % 2, at[mark % 3], y) = values[mark % 4];
            pic.At(0, at[mark % 3], y) = 128;  // mid grey, where any chroma term shows
            --greyRows;
        }
        for (const Yuv444Range range : {Yuv444Range::kVideo, Yuv444Range::kFull}) {
            const auto want = SwscaleBgr0(pic, range);
            ASSERT_FALSE(want.empty());
            for (const KernelForm form : KernelFormsThatRun()) {
                SCOPED_TRACE(std::string(KernelFormName(form)) + ", " + RangeName(range) + ", " + std::to_string(w) +
                             " x " + std::to_string(h));
                std::vector<std::uint8_t> got(want.size(), 0xA5);
                EXPECT_EQ(Yuv444ToBgr0(pic.In(), got.data(), w * 4, w, h, form, range), greyRows);
                ASSERT_TRUE(got == want) << FirstDifference(pic, got, want);
            }
        }
    }
}

// A decoder's 4:4:4 picture (rows padded past the width) of either range
// through the converter: our kernel once the check has passed; swscale's
// routes when the check finds a difference, said once per range in the
// program log. Either way the bytes are swscale's.
TEST(Yuv444Kernel, TheConverterUsesTheKernelOnlyWhenTheCheckFindsSwscalesBytes)
{
    constexpr int w = 333, h = 21;
    int padded[3] = {35, 35, 35};
    Picture pic(w, h, padded);
    std::mt19937 rng(5);
    for (auto& plane : pic.planes)
        for (auto& b : plane) b = static_cast<std::uint8_t>(rng());
    AVFrame* frame = av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    frame->width = w;
    frame->height = h;
    for (int p = 0; p < 3; ++p) {
        frame->data[p] = pic.planes[p].data();
        frame->linesize[p] = static_cast<int>(pic.strides[p]);
    }
    auto* log = zorvui::ZorvLog::Instance();

    using Route = PictureConverter::Route;
    for (const testing::KernelCheckCase& check : testing::kKernelCheckCases) {
        SCOPED_TRACE(check.name);
        const bool spoil = check.Spoilt();
        RecheckYuv444KernelForTest(check.spoilColour, check.spoilGrey);
        const int before = log->Newest();
        for (const Yuv444Range range : {Yuv444Range::kVideo, Yuv444Range::kFull}) {
            SCOPED_TRACE(RangeName(range));
            const bool full = range == Yuv444Range::kFull;
            frame->format = full ? AV_PIX_FMT_YUVJ444P : AV_PIX_FMT_YUV444P;
            const auto want = SwscaleBgr0(pic, range);
            for (int round = 0; round < 2; ++round) {
                PictureConverter converter;  // a new converter asks again, the check runs once
                std::vector<std::uint8_t> out(want.size(), 0x5A);
                ASSERT_TRUE(converter.Convert(*frame, PixelLayout::kBgrx32, out));
                EXPECT_EQ(converter.LastRoute(), !spoil ? Route::kYuv444Kernel : full ? Route::kPlain : Route::kPlanes);
                EXPECT_TRUE(out == want);
            }
            EXPECT_EQ(Yuv444KernelAgreesWithSwscale(range), !spoil);
        }
        EXPECT_EQ(testing::LogLinesWith("4:4:4 colour kernel differs", before), spoil ? 2 : 0);
    }
    RecheckYuv444KernelForTest(false);
    av_frame_free(&frame);
}

// swscale without its SIMD routes (a processor it has none for) gives the
// same bytes, so the run-time check passes there too.
TEST(Yuv444Kernel, TheCheckAlsoPassesAgainstSwscalesPlainCode)
{
    av_force_cpu_flags(0);
    RecheckYuv444KernelForTest(false);
    EXPECT_TRUE(Yuv444KernelAgreesWithSwscale(Yuv444Range::kVideo));
    EXPECT_TRUE(Yuv444KernelAgreesWithSwscale(Yuv444Range::kFull));
    av_force_cpu_flags(-1);
    RecheckYuv444KernelForTest(false);
}

}  // namespace
}  // namespace brennot::video
