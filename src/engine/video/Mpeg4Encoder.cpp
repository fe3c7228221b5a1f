/*
 * Turns raw frames into MPEG-4 packets, one packet for each successful call. Open builds the codec
 * context, a reusable 4:2:0 picture and a packet, and must succeed before a frame is accepted.
 * Both encode calls check the frame's size, make the picture writable, fill its planes and pass it
 * to EncodePicture, which stamps, sends and receives. Close frees everything and also serves as
 * the cleanup for a failed Open.
 */
#include "engine/video/Mpeg4Encoder.h"

#include <cstring>

#include "engine/video/RecordingFrameKernels.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
}

namespace brennot::video {
namespace {

std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

Mpeg4Encoder::~Mpeg4Encoder() { Close(); }

// Walks the source two rows at a time, because each pair shares one chroma row: rows 6 and 7 fill
// luma rows 6 and 7 and chroma row 3. Source rows are tightly packed at width x 2 bytes, while the
// output planes may have padded rows. An unpaired last row is not converted.
void Mpeg4Encoder::ConvertUyvyToYuv420(const std::uint8_t* uyvy, int width, int height, std::uint8_t* y, int yStride,
                                       std::uint8_t* u, int uStride, std::uint8_t* v, int vStride)
{
    const std::size_t srcStride = static_cast<std::size_t>(width) * 2;
    for (int row = 0; row + 1 < height; row += 2) {
        const std::uint8_t* upper = uyvy + static_cast<std::size_t>(row) * srcStride;
        std::uint8_t* y0 = y + static_cast<std::ptrdiff_t>(row) * yStride;
        UyvyRowPairToYuv420(upper, upper + srcStride, width, y0, y0 + yStride,
                            u + static_cast<std::ptrdiff_t>(row / 2) * uStride,
                            v + static_cast<std::ptrdiff_t>(row / 2) * vStride);
    }
}

bool Mpeg4Encoder::Open(const Mpeg4EncoderConfig& config, std::string& error)
{
    // Reopening releases the earlier encoder first, so its context, picture and packet are not
    // leaked.
    Close();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        error = "MPEG-4 encoder not found";
        return false;
    }
    context_ = avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !picture_ || !packet_) {
        error = "cannot allocate the encoder";
        Close();
        return false;
    }
    context_->codec_id = AV_CODEC_ID_MPEG4;
    context_->codec_type = AVMEDIA_TYPE_VIDEO;
    context_->bit_rate = config.bitRate;
    context_->width = config.width;
    context_->height = config.height;
    context_->time_base = AVRational{config.timeBaseNum, config.timeBaseDen};
    // The inverse of the time base: a period of 1/30 s gives 30/1 frames a second. One timestamp
    // unit is therefore one frame.
    context_->framerate = AVRational{config.timeBaseDen, config.timeBaseNum};
    context_->gop_size = config.keyFrameInterval;
    // B-frames would make the encoder wait for later frames, and EncodePicture treats a missing
    // packet as an error.
    context_->max_b_frames = 0;
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    context_->thread_count = config.threads < 1 ? 1 : config.threads;
    // Slice threads share the work within one frame; frame threading would delay packets by
    // several frames.
    context_->thread_type = FF_THREAD_SLICE;
    int rc = avcodec_open2(context_, codec, nullptr);
    if (rc < 0) {
        error = "cannot open the MPEG-4 encoder: " + AvErrorText(rc);
        Close();
        return false;
    }
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = config.width;
    picture_->height = config.height;
    // The buffers are aligned, so linesize may exceed the plane's width; code filling the picture
    // has to step by linesize.
    rc = av_frame_get_buffer(picture_, 32);
    if (rc < 0) {
        error = "cannot allocate the encoder picture: " + AvErrorText(rc);
        Close();
        return false;
    }
    width_ = config.width;
    height_ = config.height;
    // Timestamps start again at 0 for each opened encoder.
    nextPts_ = 0;
    return true;
}

bool Mpeg4Encoder::Encode(std::span<const std::uint8_t> uyvy, std::span<const std::uint8_t>& packet, bool& keyFrame,
                          std::string& error)
{
    if (!context_) {
        error = "encoder not open";
        return false;
    }
    if (uyvy.size() != static_cast<std::size_t>(width_) * height_ * 2) {
        error = "frame size does not match the encoder";
        return false;
    }
    if (!MakePictureWritable(error)) return false;
    ConvertUyvyToYuv420(uyvy.data(), width_, height_, picture_->data[0], picture_->linesize[0], picture_->data[1],
                        picture_->linesize[1], picture_->data[2], picture_->linesize[2]);
    return EncodePicture(packet, keyFrame, error);
}

bool Mpeg4Encoder::EncodeYuv420(std::span<const std::uint8_t> planes, std::span<const std::uint8_t>& packet,
                                bool& keyFrame, std::string& error)
{
    if (!context_) {
        error = "encoder not open";
        return false;
    }
    if (planes.size() != Yuv420Bytes(width_, height_)) {
        error = "frame size does not match the encoder";
        return false;
    }
    if (!MakePictureWritable(error)) return false;
    const auto w = static_cast<std::size_t>(width_);
    const auto cw = w / 2;
    const int ch = height_ / 2;
    const std::uint8_t* src = planes.data();
    // src runs on through all three planes without a reset. For 640 x 480 it passes 307200 luma
    // bytes, then 76800 for U and 76800 for V, which is the 460800 checked above.
    for (int row = 0; row < height_; ++row, src += w)
        std::memcpy(picture_->data[0] + static_cast<std::ptrdiff_t>(row) * picture_->linesize[0], src, w);
    for (int plane = 1; plane <= 2; ++plane)
        for (int row = 0; row < ch; ++row, src += cw)
            std::memcpy(picture_->data[plane] + static_cast<std::ptrdiff_t>(row) * picture_->linesize[plane], src, cw);
    return EncodePicture(packet, keyFrame, error);
}

// The encoder may still hold a reference to the picture sent last. In that case libavutil gives
// the picture new buffers, so filling it does not change a frame still in use. This has to come
// before the data pointers are read, as they may change.
bool Mpeg4Encoder::MakePictureWritable(std::string& error)
{
    const int rc = av_frame_make_writable(picture_);
    if (rc < 0) {
        error = "encoder picture not writable: " + AvErrorText(rc);
        return false;
    }
    return true;
}

bool Mpeg4Encoder::EncodePicture(std::span<const std::uint8_t>& packet, bool& keyFrame, std::string& error)
{
    // The number is used up even when sending or receiving then fails.
    picture_->pts = nextPts_++;
    int rc = avcodec_send_frame(context_, picture_);
    if (rc < 0) {
        error = "encoding failed: " + AvErrorText(rc);
        return false;
    }
    av_packet_unref(packet_);
    rc = avcodec_receive_packet(context_, packet_);
    if (rc < 0) {
        // With no B-frames every frame gives its packet at once; anything else
        // would break the pairing of frame and data record.
        error = rc == AVERROR(EAGAIN) ? std::string("encoder held a frame back")
                                      : "encoding failed: " + AvErrorText(rc);
        return false;
    }
    // The span points into packet_, which owns the bytes; the next encode or Close releases them,
    // so a caller must use or copy them before that.
    packet = std::span<const std::uint8_t>(packet_->data, static_cast<std::size_t>(packet_->size));
    keyFrame = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
    return true;
}

void Mpeg4Encoder::Close()
{
    // The FFmpeg free functions also set the pointers to null, so Close can be called repeatedly
    // and IsOpen turns false.
    if (packet_) av_packet_free(&packet_);
    if (picture_) av_frame_free(&picture_);
    if (context_) avcodec_free_context(&context_);
    width_ = height_ = 0;
}

}  // namespace brennot::video
