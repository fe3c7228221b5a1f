// Conversion of live and file frames into the engine's working frame.

#include <algorithm>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"

namespace brennot {

void ChannelEngine::ConvertCameraFrame(const std::uint8_t* image)
{
    if (image == nullptr || workingFrame_.empty()) return;
    if (cameraModel_ == kCameraGrasshopper3 || cameraModel_ == kCameraVirtualGrasshopper3) {
        // Photometry cameras deliver a larger raw image; it is resized into
        // the one-byte photometry frame, which then becomes the working frame.
        const int rawW = cameraRawWidth_ > 0 ? cameraRawWidth_ : width_;
        const int rawH = cameraRawHeight_ > 0 ? cameraRawHeight_ : height_;
        const auto pixels = static_cast<std::size_t>(frame_.pixelCount);
        if (photometryFrame_.size() < pixels) photometryFrame_.Allocate(pixels);
        const cv::Mat raw(rawH, rawW, CV_8UC1, const_cast<std::uint8_t*>(image));
        cv::Mat out(height_, width_, CV_8UC1, photometryFrame_.data());
        if (rawW == width_ && rawH == height_)
            raw.copyTo(out);
        else
            cv::resize(raw, out, out.size(), 0, 0, cv::INTER_LINEAR);
        ExpandGrayToWorking(photometryFrame_.data(), width_, height_);
        ConvertToRecorderFrame();
        return;
    }
    if (cameraModel_ == kCameraFireflyMvColor) {
        const cv::Mat raw(height_, width_, CV_8UC1, const_cast<std::uint8_t*>(image));
        cv::Mat out(height_, width_, CV_8UC4, workingFrame_.data());
        cv::cvtColor(raw, out, cv::COLOR_BayerBG2BGRA);
        ConvertToRecorderFrame();
        return;
    }
    // Grey cameras (and any camera whose format is not known): one byte per pixel.
    ExpandGrayToWorking(image, width_, height_);
    ConvertToRecorderFrame();
}

void ChannelEngine::ExpandGrayToWorking(const std::uint8_t* gray, int grayWidth, int grayHeight)
{
    const int w = std::min(grayWidth, width_);
    const int h = std::min(grayHeight, height_);
    std::uint8_t* out = workingFrame_.data();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = gray + static_cast<std::size_t>(y) * static_cast<std::size_t>(grayWidth);
        std::uint8_t* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.workingStep);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t g = src[x];
            dst[4 * x + 0] = g;
            dst[4 * x + 1] = g;
            dst[4 * x + 2] = g;
            dst[4 * x + 3] = 0;
        }
    }
}

void ChannelEngine::ConvertFileFrame()
{
    if (decodeWorking_ == nullptr || workingFrame_.empty()) return;
    const int bRow = ToneTables::RowForSetting(fileBrightness_);
    const int cRow = ToneTables::RowForSetting(fileContrast_);
    const bool tones = bRow != ToneTables::kIdentityRow || cRow != ToneTables::kIdentityRow;
    const ToneTables::Row& b = toneTables_.brightness(bRow);
    const ToneTables::Row& c = toneTables_.contrast(cRow);
    std::uint8_t* out = workingFrame_.data();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = decodeWorking_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.colourStep);
        std::uint8_t* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.workingStep);
        if (tones) {
            for (int x = 0; x < width_; ++x) {
                dst[4 * x + 0] = c[b[src[3 * x + 0]]];
                dst[4 * x + 1] = c[b[src[3 * x + 1]]];
                dst[4 * x + 2] = c[b[src[3 * x + 2]]];
                dst[4 * x + 3] = 0;
            }
        } else {
            for (int x = 0; x < width_; ++x) {
                dst[4 * x + 0] = src[3 * x + 0];
                dst[4 * x + 1] = src[3 * x + 1];
                dst[4 * x + 2] = src[3 * x + 2];
                dst[4 * x + 3] = 0;
            }
        }
    }
    ConvertToRecorderFrame();
}

}  // namespace brennot
