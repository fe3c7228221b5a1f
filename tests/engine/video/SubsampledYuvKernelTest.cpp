// The colour kernel for full-range 4:2:0 and 4:2:2 and video-range 4:2:2
// pictures against the swscale route it stands in for, in every form this
// processor runs, and the converter's use of it.

#include "engine/video/SubsampledYuvKernel.h"

#include "engine/video/PictureConverter.h"
#include "engine/log/ZorvLog.h"

#include "KernelCheckCases.h"
#include "VideoTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace brennot::video {
namespace {

constexpr SubsampledFormat kFormats[] = {SubsampledFormat::kFullRange420, SubsampledFormat::kFullRange422,
                                         SubsampledFormat::kVideoRange422};

AVPixelFormat FormatOf(SubsampledFormat f)
{
    return f == SubsampledFormat::kFullRange420   ? AV_PIX_FMT_YUVJ420P
           : f == SubsampledFormat::kFullRange422 ? AV_PIX_FMT_YUVJ422P
                                                  : AV_PIX_FMT_YUV422P;
}

// Every Y, U, V combination (2^24 pixels) of each format, each form
// against swscale's route to B, G, R, x by the point filter.
TEST(SubsampledYuvKernel, EveryCombinationGivesSwscalesBytesInEveryForm)
{
    constexpr int n = EverySubsampledCombination::kSize;
    for (const SubsampledFormat rows : kFormats) {
        SwsContext* sws = sws_getContext(n, n, FormatOf(rows), n, n, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr,
                                         nullptr);
        ASSERT_NE(sws, nullptr);
        EverySubsampledCombination every(ChromaRowPerRow(rows));
        std::vector<std::uint8_t> theirs(4 * n * n + 64), ours(4 * n * n);
        for (const KernelForm form : KernelFormsThatRun()) {
            long long differing = 0;
            std::string first;
            for (int band = 0; band < EverySubsampledCombination::kBands; ++band) {
                const SubsampledYuvPlanes p = every.Band(band);
                const std::uint8_t* src[4] = {p.y, p.u, p.v, nullptr};
                const int srcStride[4] = {n, n / 2, n / 2, 0};
                std::uint8_t* dst[4] = {theirs.data(), nullptr, nullptr, nullptr};
                const int dstStride[4] = {4 * n, 0, 0, 0};
                sws_scale(sws, src, srcStride, 0, n, dst, dstStride);
                SubsampledYuvToBgr0(p, rows, ours.data(), 4 * n, n, n, form);
                for (int i = 0; i < n * n; ++i) {
                    const std::uint8_t* o = &ours[4 * static_cast<std::size_t>(i)];
                    const std::uint8_t* t = &theirs[4 * static_cast<std::size_t>(i)];
                    if (o[0] == t[0] && o[1] == t[1] && o[2] == t[2] && o[3] == 0) continue;
                    if (differing++ == 0)
                        first = "Y " + std::to_string(p.y[i]) + ", U " + std::to_string(band) + ": " +
                                std::to_string(o[0]) + " " + std::to_string(o[1]) + " " + std::to_string(o[2]) + " " +
                                std::to_string(o[3]) + " instead of " + std::to_string(t[0]) + " " +
                                std::to_string(t[1]) + " " + std::to_string(t[2]);
                }
            }
            EXPECT_EQ(differing, 0) << KernelFormName(form) << ", " << SubsampledFormatName(rows) << ", first "
                                    << first;
        }
        sws_freeContext(sws);
    }
}

// A decoder's picture: planes with rows padded past the width, the last row
// ending where a page ends, an unreadable one after it (any read past the
// plane faults, in our kernel or in swscale).
// Random samples, or with `grey` neutral chroma (128) except for one colour
// sample in every third chroma row, alternately in U and in V, at the first,
// the last or another sample.
struct Picture {
    int width = 0, height = 0;
    SubsampledFormat rows;
    int strides[3] = {};
    testing::GuardedBytes planes[3];

    Picture(int w, int h, SubsampledFormat r, std::mt19937& rng, bool grey = false) : width(w), height(h), rows(r)
    {
        const int cw = (w + 1) / 2, ch = ChromaRowPerRow(r) ? h : (h + 1) / 2;
        for (int p = 0; p < 3; ++p) {
            const int pw = p == 0 ? w : cw, ph = p == 0 ? h : ch;
            strides[p] = pw + static_cast<int>(rng() % 40);
            planes[p] = testing::GuardedBytes(static_cast<std::size_t>(strides[p]) * (ph - 1) + pw);
            for (auto& b : planes[p]) b = grey && p > 0 ? 128 : static_cast<std::uint8_t>(rng());
        }
        if (!grey) return;
        for (int cy = 1; cy < ch; cy += 3) {
            const int at[] = {0, cw - 1, cy * 7 % cw};
            const int p = 1 + cy / 3 % 2;
            planes[p][static_cast<std::size_t>(cy) * strides[p] + at[cy / 3 % 3]] = cy / 3 % 2 ? 255 : 20;
        }
    }
    SubsampledYuvPlanes In() const
    {
        return {planes[0].data(), planes[1].data(), planes[2].data(), strides[0], strides[1], strides[2]};
    }
    /// The picture as a decoded frame (the planes are not owned).
    AVFrame* Frame() const
    {
        AVFrame* f = av_frame_alloc();
        f->width = width;
        f->height = height;
        f->format = FormatOf(rows);
        for (int p = 0; p < 3; ++p) {
            f->data[p] = planes[p].data();
            f->linesize[p] = strides[p];
        }
        return f;
    }
};

// Widths around every step (1-40), odd ones, single columns, even heights
// down to 2, in each format with random chroma rows (a 4:2:2 kernel reading
// 4:2:0's rows shows) and with grey ones holding single colour samples (a
// kernel taking the luma-only form for the wrong rows shows): each form
// equals the converter's swscale route
// (columns up to the last whole step plus its padded right edge), and
// output rows keep the guard bytes after them.
TEST(SubsampledYuvKernel, AwkwardSizesGiveTheConvertersSwscaleBytesAndWriteNothingElse)
{
    std::mt19937 rng(420);
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 40; ++w) sizes.push_back({w, 2 + 2 * (w % 3)});
    for (const auto& s : {std::pair{333, 6}, {641, 4}, {1, 34}, {640, 2}, {47, 18}, {17, 2}}) sizes.push_back(s);
    constexpr int kGuard = 13;
    PictureConverter swscale;
    for (const SubsampledFormat rows : kFormats) {
        for (const auto& [w, h] : sizes)
            for (const bool grey : {false, true}) {
                const Picture pic(w, h, rows, rng, grey);
                AVFrame* frame = pic.Frame();
                const std::size_t row = static_cast<std::size_t>(w) * 4, outStride = row + kGuard;
                std::vector<std::uint8_t> want(row * h);
                PictureConverter::AllowSubsampledKernel(false);
                ASSERT_TRUE(swscale.Convert(*frame, PixelLayout::kBgrx32, want));
                PictureConverter::AllowSubsampledKernel(true);
                ASSERT_EQ(swscale.LastRoute(), PictureConverter::Route::kPlain);
                av_frame_free(&frame);
                for (const KernelForm form : KernelFormsThatRun()) {
                    SCOPED_TRACE(std::string(KernelFormName(form)) + ", " + SubsampledFormatName(rows) + ", " +
                                 std::to_string(w) + " x " + std::to_string(h) + (grey ? ", grey" : ""));
                    std::vector<std::uint8_t> out(outStride * h, 0xA5);
                    SubsampledYuvToBgr0(pic.In(), rows, out.data(), static_cast<std::ptrdiff_t>(outStride), w, h, form);
                    for (int y = 0; y < h; ++y) {
                        const auto* r = out.data() + y * outStride;
                        for (int g = 0; g < kGuard; ++g)
                            ASSERT_EQ(r[row + g], 0xA5) << "guard byte " << g << " of row " << y;
                        for (std::size_t i = 0; i < row; ++i)
                            ASSERT_EQ(r[i], want[y * row + i])
                                << "pixel " << i / 4 << " byte " << i % 4 << " of row " << y;
                    }
                }
            }
    }
}

// A decoder's pictures of each format through the converter: our kernel
// once the check has passed, swscale when the check finds a difference (said
// once per format in the program log), swscale for odd heights; the bytes are swscale's either way.
TEST(SubsampledYuvKernel, TheConverterUsesTheKernelOnlyWhenTheCheckFindsSwscalesBytes)
{
    std::mt19937 rng(9);
    auto* log = zorvui::ZorvLog::Instance();
    using Route = PictureConverter::Route;
    for (const testing::KernelCheckCase& check : testing::kKernelCheckCases) {
        SCOPED_TRACE(check.name);
        const bool spoil = check.Spoilt();
        RecheckSubsampledYuvKernelForTest(check.spoilColour, check.spoilGrey);
        const int before = log->Newest();
        for (const SubsampledFormat rows : kFormats) {
            for (const int h : {22, 21}) {
                SCOPED_TRACE(std::string(SubsampledFormatName(rows)) + ", height " + std::to_string(h));
                const Picture pic(333, h, rows, rng);
                AVFrame* frame = pic.Frame();
                std::vector<std::uint8_t> want(333 * 4 * static_cast<std::size_t>(h));
                PictureConverter::AllowSubsampledKernel(false);
                PictureConverter swscale;
                ASSERT_TRUE(swscale.Convert(*frame, PixelLayout::kBgrx32, want));
                PictureConverter::AllowSubsampledKernel(true);
                for (int round = 0; round < 2; ++round) {
                    PictureConverter converter;  // a new converter asks again, the check runs once
                    std::vector<std::uint8_t> out(want.size(), 0x5A);
                    ASSERT_TRUE(converter.Convert(*frame, PixelLayout::kBgrx32, out));
                    EXPECT_EQ(converter.LastRoute(), !spoil && h % 2 == 0 ? Route::kSubsampledKernel : Route::kPlain);
                    EXPECT_TRUE(out == want);
                }
                av_frame_free(&frame);
            }
            EXPECT_EQ(SubsampledYuvKernelAgreesWithSwscale(rows), !spoil);
        }
        EXPECT_EQ(testing::LogLinesWith("colour kernel differs", before), spoil ? 3 : 0);
    }
    RecheckSubsampledYuvKernelForTest(false);
}

// swscale without its SIMD routes (a processor it has none for) rounds by
// tables and gives other bytes: the check finds that and the converter keeps
// swscale, with swscale's bytes.
TEST(SubsampledYuvKernel, AgainstSwscalesPlainCodeTheCheckFailsAndSwscaleConverts)
{
    av_force_cpu_flags(0);
    RecheckSubsampledYuvKernelForTest(false);
    std::mt19937 rng(11);
    for (const SubsampledFormat rows : kFormats) {
        SCOPED_TRACE(SubsampledFormatName(rows));
        EXPECT_FALSE(SubsampledYuvKernelAgreesWithSwscale(rows));
        const Picture pic(64, 8, rows, rng);
        AVFrame* frame = pic.Frame();
        SwsContext* sws = sws_getContext(64, 8, FormatOf(rows), 64, 8, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr,
                                         nullptr);
        ASSERT_NE(sws, nullptr);
        std::vector<std::uint8_t> want(64 * 8 * 4 + 64), out(64 * 8 * 4);
        std::uint8_t* dst[4] = {want.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {64 * 4, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, 8, dst, dstStride);
        sws_freeContext(sws);
        for (std::size_t i = 3; i < out.size(); i += 4) want[i] = 0;
        want.resize(out.size());
        PictureConverter converter;
        ASSERT_TRUE(converter.Convert(*frame, PixelLayout::kBgrx32, out));
        EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kPlain);
        EXPECT_TRUE(out == want);
        av_frame_free(&frame);
    }
    av_force_cpu_flags(-1);
    RecheckSubsampledYuvKernelForTest(false);
}

// Pictures narrower than swscale's step, or a little wider, and of odd
// heights (its general route) in several formats, planar, semi-planar and
// packed, on planes whose last rows end at a guard page, into frames that
// end at one: swscale's bytes, nothing read or written past either.
TEST(SubsampledYuvKernel, NarrowPicturesOnSwscalesGeneralRouteStayInsideTheirPlanesAndTheFrame)
{
    PictureConverter::AllowSubsampledKernel(false);
    PictureConverter::UseYuv420Kernel(false);
    std::mt19937 rng(5);
    for (const AVPixelFormat f : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_GRAY8,
                                  AV_PIX_FMT_NV12, AV_PIX_FMT_NV21, AV_PIX_FMT_YUYV422, AV_PIX_FMT_UYVY422})
        for (const int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 31, 33})
            for (const int h : {1, 3, 5})
                for (const PixelLayout layout : {PixelLayout::kBgrx32, PixelLayout::kBgr24}) {
                    SCOPED_TRACE(std::string(av_get_pix_fmt_name(f)) + " " + std::to_string(w) + " x " +
                                 std::to_string(h) + ", " + std::to_string(BytesPerPixelOf(layout)) + " bytes");
                    AVFrame* padded = av_frame_alloc();
                    padded->width = w;
                    padded->height = h;
                    padded->format = f;
                    ASSERT_GE(av_frame_get_buffer(padded, 64), 0);
                    int rowBytes[4] = {};
                    ASSERT_GE(av_image_fill_linesizes(rowBytes, f, w), 0);
                    const int chromaRows = AV_CEIL_RSHIFT(h, av_pix_fmt_desc_get(f)->log2_chroma_h);
                    testing::GuardedBytes planes[4];
                    AVFrame* guarded = av_frame_alloc();
                    guarded->width = w;
                    guarded->height = h;
                    guarded->format = f;
                    for (int p = 0; p < av_pix_fmt_count_planes(f); ++p) {
                        const int rows = p == 0 ? h : chromaRows;
                        for (int i = 0; i < padded->linesize[p] * rows; ++i)
                            padded->data[p][i] = static_cast<std::uint8_t>(rng());
                        planes[p] = testing::GuardedBytes(static_cast<std::size_t>(padded->linesize[p]) * (rows - 1) +
                                                          static_cast<std::size_t>(rowBytes[p]));
                        std::copy_n(padded->data[p], planes[p].size(), planes[p].data());
                        guarded->data[p] = planes[p].data();
                        guarded->linesize[p] = padded->linesize[p];
                    }
                    const int bpp = BytesPerPixelOf(layout);
                    const std::size_t bytes = static_cast<std::size_t>(w) * h * bpp;
                    std::vector<std::uint8_t> want(bytes + 256);
                    SwsContext* sws = sws_getContext(
                        w, h, f, w, h, layout == PixelLayout::kBgrx32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24, SWS_POINT,
                        nullptr, nullptr, nullptr);
                    ASSERT_NE(sws, nullptr);
                    std::uint8_t* dst[4] = {want.data(), nullptr, nullptr, nullptr};
                    const int dstStride[4] = {w * bpp, 0, 0, 0};
                    sws_scale(sws, padded->data, padded->linesize, 0, h, dst, dstStride);
                    sws_freeContext(sws);
                    want.resize(bytes);
                    if (layout == PixelLayout::kBgrx32)
                        for (std::size_t i = 3; i < bytes; i += 4) want[i] = 0;
                    testing::GuardedBytes out(bytes);
                    PictureConverter converter;
                    ASSERT_TRUE(converter.Convert(*guarded, layout, std::span(out.data(), out.size())));
                    EXPECT_EQ(converter.LastRoute(), PictureConverter::Route::kPlain);
                    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
                    av_frame_free(&guarded);
                    av_frame_free(&padded);
                }
    PictureConverter::AllowSubsampledKernel(true);
    PictureConverter::UseYuv420Kernel(true);
}

}  // namespace
}  // namespace brennot::video
