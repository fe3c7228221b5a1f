// The 4:4:4 route's interleaving kernel against the plain loop, and the
// converter's routes at awkward widths.

#include "engine/video/PictureConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace brennot::video {
namespace {

// Lengths around the kernel's 16-pixel step, a row of an odd width and
// three of them, one pixel; planes and output at every byte offset, and
// nothing written past the last pixel.
TEST(PictureConverterTest, InterleavingEqualsThePlainLoopAtAnyLengthAndOffset)
{
    std::mt19937 rng(7);
    constexpr std::size_t kGuard = 64;
    for (const std::size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 47u, 64u, 65u, 641u, 3u * 641u + 7u}) {
        for (std::size_t offset = 0; offset < 4; ++offset) {
            SCOPED_TRACE(std::to_string(n) + " pixels at offset " + std::to_string(offset));
            std::vector<std::uint8_t> planes(3 * (n + offset) + 3);
            for (auto& v : planes) v = static_cast<std::uint8_t>(rng());
            const std::uint8_t* b = planes.data() + offset;
            const std::uint8_t* g = b + n + 1;
            const std::uint8_t* r = g + n + 1;
            std::vector<std::uint8_t> fast(4 * n + offset + kGuard, 0xA5), plain(fast);
            InterleaveBgr0(b, g, r, fast.data() + offset, n);
            InterleaveBgr0Plain(b, g, r, plain.data() + offset, n);
            ASSERT_EQ(fast, plain);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* p = plain.data() + offset + 4 * i;
                ASSERT_TRUE(p[0] == b[i] && p[1] == g[i] && p[2] == r[i] && p[3] == 0) << i;
            }
            for (std::size_t i = offset + 4 * n; i < plain.size(); ++i) ASSERT_EQ(plain[i], 0xA5) << i;
        }
    }
}

// Decoded pictures of the formats files give, at every width up to and a
// little past whole steps of swscale's routes (1-7 pixels past a step its
// fast 4:2:0 and 4:2:2 routes leave a row's last pixel partly unwritten),
// even and odd heights, in both layouts, with our 4:2:0 and 4:2:2 kernels
// forbidden (they have their own tests): every byte of the frame is written,
// the same bytes over a frame of 0x00 as over one of 0xFF.
TEST(PictureConverterTest, EveryByteOfAFrameIsWrittenAtAnyWidthInEveryFormat)
{
    PictureConverter::AllowSubsampledKernel(false);
    PictureConverter::UseYuv420Kernel(false);
    std::mt19937 rng(16);
    std::vector<int> widths;
    for (const int base : {0, 16, 32, 48, 624})
        for (int extra = 0; extra < 16; ++extra)
            if (base + extra > 0) widths.push_back(base + extra);
    for (const AVPixelFormat f :
         {AV_PIX_FMT_YUV420P,   AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P,     AV_PIX_FMT_YUVJ422P,
          AV_PIX_FMT_YUV444P,   AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV410P,     AV_PIX_FMT_YUV411P,
          AV_PIX_FMT_YUV440P,   AV_PIX_FMT_YUVA420P, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE,
          AV_PIX_FMT_GRAY8,     AV_PIX_FMT_GRAY16LE, AV_PIX_FMT_NV12,        AV_PIX_FMT_NV21,
          AV_PIX_FMT_YUYV422,   AV_PIX_FMT_UYVY422,  AV_PIX_FMT_BGR24,       AV_PIX_FMT_RGB24,
          AV_PIX_FMT_BGRA,      AV_PIX_FMT_RGB565LE, AV_PIX_FMT_RGB555LE,    AV_PIX_FMT_PAL8,
          AV_PIX_FMT_MONOWHITE, AV_PIX_FMT_GBRP})
        for (const int w : widths)
            for (const int h : {2, 3, 6})
                for (const PixelLayout layout : {PixelLayout::kBgrx32, PixelLayout::kBgr24}) {
                    SCOPED_TRACE(std::string(av_get_pix_fmt_name(f)) + " " + std::to_string(w) + " x " +
                                 std::to_string(h) + ", " + std::to_string(BytesPerPixelOf(layout)) + " bytes");
                    AVFrame* picture = av_frame_alloc();
                    picture->width = w;
                    picture->height = h;
                    picture->format = f;
                    ASSERT_GE(av_frame_get_buffer(picture, 64), 0);
                    for (int p = 0; p < 4 && picture->buf[p] != nullptr; ++p)
                        for (std::size_t i = 0; i < picture->buf[p]->size; ++i)
                            picture->buf[p]->data[i] = static_cast<std::uint8_t>(rng());
                    const std::size_t bytes = static_cast<std::size_t>(w) * h * BytesPerPixelOf(layout);
                    std::vector<std::uint8_t> overZeros(bytes, 0x00), overOnes(bytes, 0xFF);
                    PictureConverter converter;
                    ASSERT_TRUE(converter.Convert(*picture, layout, overZeros));
                    ASSERT_TRUE(converter.Convert(*picture, layout, overOnes));
                    std::size_t i = 0;
                    while (i < bytes && overZeros[i] == overOnes[i]) ++i;
                    EXPECT_EQ(i, bytes) << "pixel " << i / BytesPerPixelOf(layout) % w << " of row "
                                        << i / BytesPerPixelOf(layout) / w << " left unwritten";
                    av_frame_free(&picture);
                }
    PictureConverter::AllowSubsampledKernel(true);
    PictureConverter::UseYuv420Kernel(true);
}

}  // namespace
}  // namespace brennot::video
