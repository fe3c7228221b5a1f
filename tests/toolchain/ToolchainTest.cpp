// The sanitised test build runs the outside libraries the program stands on:
// OpenMP teams, FFmpeg's encoder and decoder, OpenCV, and Qt widgets on the
// offscreen platform. A failure here is a build or suppression problem, not a
// fault of the program.

#include <gtest/gtest.h>
#include <omp.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

TEST(Toolchain, OpenMpTeamOverRowStrips)
{
    const int threads = std::min(omp_get_max_threads(), 6);
    std::vector<int> rows(480, 0);
    std::atomic<int> seen{0};
#pragma omp parallel for num_threads(threads) schedule(static)
    // Each pass writes its own element, so the vector needs no lock; the counter is shared by the
    // whole team and has to be atomic.
    for (int y = 0; y < 480; ++y) {
        rows[static_cast<std::size_t>(y)] = y * 2;
        ++seen;
    }
    EXPECT_EQ(seen.load(), 480);
    EXPECT_EQ(rows[479], 958);
}

TEST(Toolchain, OpenCvKernels)
{
    cv::setNumThreads(1);
    cv::Mat img(48, 64, CV_8UC1, cv::Scalar(0));
    cv::circle(img, {32, 24}, 10, cv::Scalar(255), cv::FILLED);
    // The true flag counts every non-zero pixel as 1, so m00 is the disc's area and m10 / m00 its
    // mean x, which is the centre's 32. The assertion below keeps the division from meeting a zero
    // area.
    const cv::Moments m = cv::moments(img, true);
    ASSERT_GT(m.m00, 0);
    EXPECT_NEAR(m.m10 / m.m00, 32, 0.5);
}

TEST(Toolchain, FfmpegEncodesAndDecodesMpeg4)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    ASSERT_TRUE(encoder && decoder);
    AVCodecContext* enc = avcodec_alloc_context3(encoder);
    enc->width = 64;
    enc->height = 48;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // The encoder will not open without a time base.
    enc->time_base = AVRational{1, 25};
    enc->thread_count = 1;
    ASSERT_EQ(avcodec_open2(enc, encoder, nullptr), 0);
    AVFrame* frame = av_frame_alloc();
    // Format and size must be set first, because av_frame_get_buffer derives the plane sizes from
    // them.
    frame->format = enc->pix_fmt;
    frame->width = enc->width;
    frame->height = enc->height;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    // In 4:2:0 the two chroma planes are half as wide and high as luma: 32x24 against 64x48. Rows
    // are stepped by linesize, which may exceed the width through padding. The largest value, 63 +
    // 47 = 110, fits a byte.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? 24 : 48); ++y)
            for (int x = 0; x < (p ? 32 : 64); ++x)
                frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(x + y);
    frame->pts = 0;
    AVPacket* pkt = av_packet_alloc();
    ASSERT_EQ(avcodec_send_frame(enc, frame), 0);
    // A null frame starts draining, so the encoder hands out the packet for its only frame instead
    // of asking for more input.
    ASSERT_EQ(avcodec_send_frame(enc, nullptr), 0);
    ASSERT_EQ(avcodec_receive_packet(enc, pkt), 0);

    // The decoder is given no dimensions; it must read 64x48 from the stream itself, which the
    // checks on the output frame confirm.
    AVCodecContext* dec = avcodec_alloc_context3(decoder);
    dec->thread_count = 1;
    ASSERT_EQ(avcodec_open2(dec, decoder, nullptr), 0);
    ASSERT_EQ(avcodec_send_packet(dec, pkt), 0);
    // The decoder may hold a picture back for reordering; the null packet makes it release the
    // last one.
    avcodec_send_packet(dec, nullptr);
    AVFrame* out = av_frame_alloc();
    ASSERT_EQ(avcodec_receive_frame(dec, out), 0);
    EXPECT_EQ(out->width, 64);
    EXPECT_EQ(out->height, 48);

    av_frame_free(&out);
    avcodec_free_context(&dec);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
}

TEST(Toolchain, QtWidgetsOnTheOffscreenPlatform)
{
    // QApplication keeps references to argc and argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "test_toolchain";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QLabel label("Brennot");
    label.resize(120, 30);
    label.show();
    QApplication::processEvents();
    const QImage shot = label.grab().toImage();
    EXPECT_EQ(shot.width(), 120);
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    painter.fillRect(8, 8, 16, 16, Qt::white);
    painter.end();
    // The white rectangle covers pixels 8 to 23 each way, so (16, 16) lies inside it.
    EXPECT_EQ(img.pixel(16, 16), qRgb(255, 255, 255));
}
