// The colour resize.

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"

namespace brennot {

namespace {

// Scales a 3-byte-per-pixel image between two caller-owned buffers, refusing null pointers, empty
// sizes and short rows before OpenCV sees them.
bool ValidFrame(const void* src, const void* dst, int width, int height)
{
    return src != nullptr && dst != nullptr && width > 0 && height > 0;
}

}  // namespace

bool ChannelEngine::ResizeImage(const std::uint8_t* src, int srcStep, int srcWidth, int srcHeight, std::uint8_t* dst,
                                int dstStep, int dstWidth, int dstHeight)
{
    if (!ValidFrame(src, dst, srcWidth, srcHeight) || dstWidth <= 0 || dstHeight <= 0) return false;
    // Steps are in bytes: a row 640 pixels wide needs at least 1920, and a larger step allows
    // padding.
    if (srcStep < srcWidth * 3 || dstStep < dstWidth * 3) return false;
    const cv::Mat in(srcHeight, srcWidth, CV_8UC3, const_cast<std::uint8_t*>(src), static_cast<std::size_t>(srcStep));
    // This wraps the caller's buffer. Its size and type already match the request, so cv::resize
    // writes into it instead of allocating another.
    cv::Mat out(dstHeight, dstWidth, CV_8UC3, dst, static_cast<std::size_t>(dstStep));
    // Linear interpolation; cv::resize replicates the border pixels.
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
    return true;
}

}  // namespace brennot
