// Conversion of live and file frames into the engine's working frame.

#include <algorithm>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/channel/CameraFrameConversion.h"
#include "engine/channel/ChannelEngine.h"
#include "zorvui/ZorvLog.h"

namespace brennot {

void ChannelEngine::ConvertCameraFrame(const std::uint8_t* image)
{
    if (image == nullptr || workingFrame_.empty()) return;
    const WorkingPlane working{workingFrame_.data(), width_, height_, static_cast<std::size_t>(frame_.workingStep),
                               workingFrame_.size()};
    // The raw image as the camera reports it: its own size for the photometry
    // and GenICam cameras, the frame size otherwise.
    const bool ownSize = cameraModel_ == kCameraGrasshopper3 || cameraModel_ == kCameraVirtualGrasshopper3 ||
                         cameraModel_ == kCameraGenICam;
    const int rawW = ownSize && cameraRawWidth_ > 0 ? cameraRawWidth_ : width_;
    const int rawH = ownSize && cameraRawHeight_ > 0 ? cameraRawHeight_ : height_;
    const std::size_t rawBytes = static_cast<std::size_t>(rawW) * static_cast<std::size_t>(rawH);
    const ImagePlane raw{image, rawW, rawH, static_cast<std::size_t>(rawW),
                         cameraImageBytes_ > 0 ? cameraImageBytes_ : rawBytes};
    const auto pixels = static_cast<std::size_t>(frame_.pixelCount);

    bool done = false;
    if (cameraModel_ == kCameraGrasshopper3 || cameraModel_ == kCameraVirtualGrasshopper3 ||
        (cameraModel_ == kCameraGenICam && cameraRawPattern_ == kRawGray)) {
        // Resized into the one-byte photometry frame (grey GenICam cameras of
        // another size too), which then becomes the working frame.
        if (photometryFrame_.size() < pixels) photometryFrame_.Allocate(pixels);
        const std::uint8_t* gray = image;
        if (rawW != width_ || rawH != height_ || cameraModel_ != kCameraGenICam) {
            done = ResizeGray(raw, photometryFrame_.data(), width_, height_, photometryFrame_.size());
            gray = photometryFrame_.data();
        } else {
            done = raw.Holds(1);
        }
        done = done &&
               ExpandGrayToWorkingFrame({gray, width_, height_, static_cast<std::size_t>(width_), pixels}, working);
    } else if (cameraModel_ == kCameraGenICam) {
        if (rawW == width_ && rawH == height_) {
            done = DemosaicToWorkingFrame(raw, cameraRawPattern_, working);
        } else {
            // Demosaic at the camera's size, then resize to the frame.
            if (rawStore4_.size() < rawBytes * 4) rawStore4_.Allocate(rawBytes * 4);
            const WorkingPlane full{rawStore4_.data(), rawW, rawH, static_cast<std::size_t>(rawW) * 4,
                                    rawStore4_.size()};
            done = DemosaicToWorkingFrame(raw, cameraRawPattern_, full);
            if (done) {
                const cv::Mat in(rawH, rawW, CV_8UC4, rawStore4_.data());
                cv::Mat out(height_, width_, CV_8UC4, workingFrame_.data(), working.step);
                cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
            }
        }
    } else if (cameraModel_ == kCameraFireflyMvColor) {
        done = DemosaicToWorkingFrame(raw, kRawRGGB, working);
    } else {
        // Grey cameras (and any camera whose format is not known): one byte
        // per pixel.
        done = ExpandGrayToWorkingFrame(raw, working);
    }
    if (!done) {
        // The image does not match the size the camera reported: keep the
        // last frame rather than read past the image.
        statCameraDropped_.fetch_add(1);
        if (!conversionRefusalLogged_) {
            conversionRefusalLogged_ = true;
            BRENNOT_LOG_CODED(nullptr, "Source %d: camera image of %d x %d does not fit the frame of %d x %d",
                              channelIndex_ + 1, rawW, rawH, width_, height_);
        }
        return;
    }
    ConvertToRecorderFrame();
}

void ChannelEngine::ExpandGrayToWorking(const std::uint8_t* gray, int grayWidth, int grayHeight)
{
    const int w = std::min(grayWidth, width_);
    const int h = std::min(grayHeight, height_);
    ExpandGrayToWorkingFrame(
        {gray, w, h, static_cast<std::size_t>(grayWidth),
         static_cast<std::size_t>(grayWidth) * static_cast<std::size_t>(grayHeight)},
        {workingFrame_.data(), w, h, static_cast<std::size_t>(frame_.workingStep), workingFrame_.size()});
}

void ChannelEngine::ConvertFileFrame()
{
    if (decodeWorking_ == nullptr || workingFrame_.empty()) return;
    std::uint8_t* out = workingFrame_.data();
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = decodeWorking_ +
                                  static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.colourStep);
        std::uint8_t* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.workingStep);
        for (int x = 0; x < width_; ++x) {
            dst[4 * x + 0] = src[3 * x + 0];
            dst[4 * x + 1] = src[3 * x + 1];
            dst[4 * x + 2] = src[3 * x + 2];
            dst[4 * x + 3] = 0;
        }
    }
    ApplyFileTones();
}

void ChannelEngine::ApplyWorkingTone(const ToneTables::Row& row)
{
    if (workingFrame_.empty()) return;
    ApplyToneRow(row, workingFrame_.data(), width_, height_, static_cast<std::size_t>(frame_.workingStep), 4);
}

void ChannelEngine::ApplyFileBrightness()
{
    std::lock_guard<ChannelEngine> guard(*this);
    const int row = ToneTables::RowForSetting(fileBrightness_);
    if (row != ToneTables::kIdentityRow) ApplyWorkingTone(toneTables_.brightness(row));
}

void ChannelEngine::ApplyFileContrast()
{
    std::lock_guard<ChannelEngine> guard(*this);
    const int row = ToneTables::RowForSetting(fileContrast_);
    if (row != ToneTables::kIdentityRow) ApplyWorkingTone(toneTables_.contrast(row));
}

void ChannelEngine::ApplyFileTones()
{
    // The working frame already holds the decoded pixels (B, G, R, 0):
    // brightness, then contrast, in one pass through the composed row.
    const int bRow = ToneTables::RowForSetting(fileBrightness_);
    const int cRow = ToneTables::RowForSetting(fileContrast_);
    if (bRow != ToneTables::kIdentityRow && cRow != ToneTables::kIdentityRow) {
        ApplyWorkingTone(ToneTables::Compose(toneTables_.brightness(bRow), toneTables_.contrast(cRow)));
    } else if (bRow != ToneTables::kIdentityRow) {
        ApplyWorkingTone(toneTables_.brightness(bRow));
    } else if (cRow != ToneTables::kIdentityRow) {
        ApplyWorkingTone(toneTables_.contrast(cRow));
    }
    ConvertToRecorderFrame();
}

}  // namespace brennot
