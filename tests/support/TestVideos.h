#pragma once
// Small video files for the playback tests: a dark disc that moves across a
// light background by a fixed step a frame, so that a picture tells which
// frame it shows. Encoded with FFmpeg's libraries into any container and
// codec they offer (an H.264 MP4 in 4:4:4 or 4:2:0), or painted into the
// packed 4:2:2 frames the program's recorder takes. Header-only.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace brennot::test {

struct MovingDisc {
    int width = 640;
    int height = 480;
    int frames = 40;
    int fps = 15;
    int radius = 28;
    int startX = 80;
    int stepX = 12;
    int centreY = 240;
    std::uint8_t background = 200;
    std::uint8_t disc = 30;

    int CentreX(int frame) const { return startX + stepX * frame; }
    /// The frame whose disc centre lies nearest to x.
    int FrameAt(double x) const { return static_cast<int>(std::lround((x - startX) / stepX)); }
    std::uint8_t Luma(int frame, int x, int y) const
    {
        const int dx = x - CentreX(frame), dy = y - centreY;
        return dx * dx + dy * dy <= radius * radius ? disc : background;
    }
    /// Frame `frame` as packed 4:2:2 (U Y0 V Y1), grey.
    void PaintUyvy(int frame, std::span<std::uint8_t> uyvy) const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; x += 2) {
                std::uint8_t* p = uyvy.data() + (static_cast<std::size_t>(y) * width + x) * 2;
                p[0] = p[2] = 128;
                p[1] = Luma(frame, x, y);
                p[3] = Luma(frame, x + 1, y);
            }
    }
};

/// Encodes `scene` with the encoder named `encoder` in `pixels` (a planar
/// YUV format) into the container `path`'s extension names. Empty on
/// success, else the step that failed.
inline std::string EncodeVideo(const std::filesystem::path& path, const MovingDisc& scene, const char* encoder,
                               AVPixelFormat pixels)
{
    // The encoder's report of its settings and statistics stays out of the
    // test's output.
    struct QuietLog {
        const int level = av_log_get_level();
        QuietLog() { av_log_set_level(AV_LOG_ERROR); }
        ~QuietLog() { av_log_set_level(level); }
    } quiet;
    AVFormatContext* out = nullptr;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
    if (codec == nullptr) return std::string("no encoder ") + encoder;
    if (avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str()) < 0 || out == nullptr)
        return "no container for " + path.string();
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::string failed;
    const auto drain = [&](bool flushing) {
        for (;;) {
            const int r = avcodec_receive_packet(enc, packet);
            if (r == AVERROR(EAGAIN) || (flushing && r == AVERROR_EOF)) return true;
            if (r < 0) return false;
            av_packet_rescale_ts(packet, enc->time_base, out->streams[0]->time_base);
            packet->stream_index = 0;
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    };
    [&] {
        enc->width = scene.width;
        enc->height = scene.height;
        enc->pix_fmt = pixels;
        enc->time_base = AVRational{1, scene.fps};
        enc->framerate = AVRational{scene.fps, 1};
        enc->gop_size = 12;
        if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(enc->priv_data, "preset", "veryfast", 0);
        if (avcodec_open2(enc, codec, nullptr) < 0) return void(failed = "the encoder did not open");
        AVStream* stream = avformat_new_stream(out, nullptr);
        if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, enc) < 0)
            return void(failed = "no stream");
        stream->time_base = enc->time_base;
        if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return void(failed = "the file did not open");
        if (avformat_write_header(out, nullptr) < 0) return void(failed = "no header");
        frame->format = pixels;
        frame->width = scene.width;
        frame->height = scene.height;
        if (av_frame_get_buffer(frame, 0) < 0) return void(failed = "no frame buffer");
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(pixels);
        for (int n = 0; n < scene.frames; ++n) {
            if (av_frame_make_writable(frame) < 0) return void(failed = "frame not writable");
            for (int y = 0; y < scene.height; ++y)
                for (int x = 0; x < scene.width; ++x) frame->data[0][y * frame->linesize[0] + x] = scene.Luma(n, x, y);
            for (int plane = 1; plane < 3; ++plane)
                for (int y = 0; y < AV_CEIL_RSHIFT(scene.height, d->log2_chroma_h); ++y)
                    std::fill_n(frame->data[plane] + y * frame->linesize[plane],
                                AV_CEIL_RSHIFT(scene.width, d->log2_chroma_w), std::uint8_t{128});
            frame->pts = n;
            if (avcodec_send_frame(enc, frame) < 0 || !drain(false)) return void(failed = "a frame was refused");
        }
        if (avcodec_send_frame(enc, nullptr) < 0 || !drain(true)) return void(failed = "the flush failed");
        if (av_write_trailer(out) < 0) failed = "no trailer";
    }();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return failed;
}

}  // namespace brennot::test
