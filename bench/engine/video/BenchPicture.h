/*
 * Makes a synthetic YUV picture in a buffer allocated by FFmpeg and lends its planes to the
 * conversion kernels. The constructor allocates and fills the three planes, and the destructor
 * frees them, so what Planes() returns is valid only while the object lives. Copying is deleted
 * because two owners would free the same frame.
 */
#pragma once

// A decoder-made picture (aligned, padded rows) for the conversion
// benchmarks: smooth luma and either smooth colour or neutral chroma.

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

#include "engine/video/KernelForm.h"

namespace brennot::video {

struct BenchPicture {
    AVFrame* frame = av_frame_alloc();
    BenchPicture(AVPixelFormat format, bool grey, int width = 640, int height = 480)
    {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame, 0);
        // For 640 x 480 the chroma planes are 320 x 240 in 4:2:0, 320 x 480 in 4:2:2 and 640 x 480
        // in 4:4:4.
        const int chromaRows = format == AV_PIX_FMT_YUV420P ? height / 2 : height;
        const int chromaWidth = format == AV_PIX_FMT_YUV444P ? width : width / 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = static_cast<std::uint8_t>(x + y);
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < chromaRows; ++y)
                for (int x = 0; x < chromaWidth; ++x)
                    frame->data[p][y * frame->linesize[p] + x] = grey ? 128 : static_cast<std::uint8_t>(p * 40 + x - y);
    }
    ~BenchPicture() { av_frame_free(&frame); }
    BenchPicture(const BenchPicture&) = delete;
    BenchPicture& operator=(const BenchPicture&) = delete;
    YuvPlanes Planes() const
    {
        return {frame->data[0],     frame->data[1],     frame->data[2],
                frame->linesize[0], frame->linesize[1], frame->linesize[2]};
    }
};

}  // namespace brennot::video
