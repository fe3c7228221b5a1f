// Conversion of live and file frames into the engine's working frame.

#include <algorithm>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/channel/source/CameraFrameConversion.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/log/EngineLogCodes.h"
#include "engine/log/ZorvLog.h"

namespace brennot {

namespace {

/// How the camera's raw image relates to the frame.
enum class RawScale { kSame, kDouble, kOther };

}  // namespace

int ChannelEngine::CameraRawBytesPerPixel() const
{
    return source_.Values().cameraModel == kCameraPackedColour ? 2 : 1;
}

int ChannelEngine::CameraRawPatternInUse() const
{
    // The colour Firefly MV's sensor starts with red; a camera that did not
    // say its pattern is taken to be the same.
    switch (source_.Values().cameraModel) {
    case kCameraFireflyMvColor: return kRawRGGB;
    case kCameraColourPattern:
    case kCameraColourPatternFullSize:
        return source_.Values().cameraRawPattern != kRawGray ? source_.Values().cameraRawPattern : kRawRGGB;
    case kCameraGenICam: return source_.Values().cameraRawPattern;
    default: return kRawGray;
    }
}

std::size_t ChannelEngine::CameraStoreBytes() const
{
    // The colour conversions of an image of another size go through the
    // raw-camera store at the camera's size.
    const int rawW = source_.Values().cameraRawWidth > 0 ? source_.Values().cameraRawWidth : width_;
    const int rawH = source_.Values().cameraRawHeight > 0 ? source_.Values().cameraRawHeight : height_;
    const bool colour = source_.Values().cameraModel == kCameraPackedColour || CameraRawPatternInUse() != kRawGray;
    if (!colour || (rawW == width_ && rawH == height_)) return 0;
    return static_cast<std::size_t>(rawW) * static_cast<std::size_t>(rawH) * 4;
}

void ChannelEngine::ConvertCameraFrame(const std::uint8_t* image)
{
    if (image == nullptr || workingFrame_.empty()) return;
    const WorkingPlane working{workingFrame_.data(), width_, height_, static_cast<std::size_t>(frame_.workingStep),
                               workingFrame_.size()};
    // The raw image as the camera reports it; it may be larger than the
    // frame (the photometry camera, the sub-sampled sizes, a frame size
    // changed while the camera runs).
    const int rawW = source_.Values().cameraRawWidth > 0 ? source_.Values().cameraRawWidth : width_;
    const int rawH = source_.Values().cameraRawHeight > 0 ? source_.Values().cameraRawHeight : height_;
    const int bpp = CameraRawBytesPerPixel();
    const std::size_t rawRow = static_cast<std::size_t>(rawW) * static_cast<std::size_t>(bpp);
    const std::size_t rawBytes = rawRow * static_cast<std::size_t>(rawH);
    const ImagePlane raw{image, rawW, rawH, rawRow, cameraImageBytes_ > 0 ? cameraImageBytes_ : rawBytes};
    const RawScale scale = rawW == width_ && rawH == height_           ? RawScale::kSame
                           : rawW == 2 * width_ && rawH == 2 * height_ ? RawScale::kDouble
                                                                       : RawScale::kOther;
    const int pattern = CameraRawPatternInUse();

    // Colour at the camera's size into the raw-camera store, then sampled or
    // resized to the frame.
    auto throughStore = [&](auto convertFull) {
        const std::size_t storeBytes = static_cast<std::size_t>(rawW) * static_cast<std::size_t>(rawH) * 4;
        if (rawStore4_.size() < storeBytes) rawStore4_.Allocate(storeBytes);  // the raw size grew since
        const WorkingPlane store{rawStore4_.data(), rawW, rawH, static_cast<std::size_t>(rawW) * 4, rawStore4_.size()};
        if (!convertFull(store)) return false;
        const ImagePlane full{store.data, rawW, rawH, store.step, store.bytes};
        return scale == RawScale::kDouble ? SampleHalfToWorkingFrame(full, working)
                                          : ResizeToWorkingFrame(full, working);
    };

    bool done = false;
    bool rawIsRecorderFrame = false;
    bool rawIsGreyRecorderFrame = false;
    bool recorderRowsWritten = false;
    if (source_.Values().cameraModel == kCameraPackedColour) {
        if (scale == RawScale::kSame) {
            done = ConvertPackedColourToWorkingFrame(raw, working);
            // The camera's bytes are already the recording frame's.
            rawIsRecorderFrame = done;
        } else {
            done = throughStore(
                [&](const WorkingPlane& store) { return ConvertPackedColourToWorkingFrame(raw, store); });
        }
    } else if (pattern != kRawGray) {
        // At the frame size the store's resize would be a copy; a recording
        // source's copy for its recorder is written as the rows are made.
        if (scale == RawScale::kSame) {
            const BgrRows recorderRows = recording_.ColourRecorderRows();
            done = DemosaicToWorkingFrame(raw, pattern, working, recorderRows);
            recorderRowsWritten = done && static_cast<bool>(recorderRows);
        } else
            done = throughStore([&](const WorkingPlane& store) { return DemosaicToWorkingFrame(raw, pattern, store); });
    } else {
        done = ConvertGrayCameraImage(raw, scale == RawScale::kSame, scale == RawScale::kDouble, working);
        // A grey image of the frame's size is the recording frame itself.
        rawIsGreyRecorderFrame = done && scale == RawScale::kSame &&
                                 source_.Values().cameraModel != kCameraGrasshopper3 &&
                                 source_.Values().cameraModel != kCameraVirtualGrasshopper3;
    }
    if (!done) {
        // The image does not match the size the camera reported: keep the
        // last frame rather than read past the image.
        statCameraDropped_.fetch_add(1);
        if (!conversionRefusalLogged_) {
            conversionRefusalLogged_ = true;
            BRENNOT_LOG_CODED(enginelog::kImageDoesNotFit,
                              "Source %d: camera image of %d x %d does not fit the frame of %d x %d", channelIndex_ + 1,
                              rawW, rawH, width_, height_);
        }
        return;
    }
    if (rawIsRecorderFrame)
        recording_.CopyPackedRecorderFrame(image, rawBytes);
    else if (rawIsGreyRecorderFrame)
        recording_.TakeGreyRecorderFrame(image, rawRow);
    else if (recorderRowsWritten)
        recording_.TakeColourRecorderRows();
    else
        recording_.ConvertToRecorderFrame();
}

bool ChannelEngine::ConvertGrayCameraImage(const ImagePlane& raw, bool sameSize, bool doubleSize,
                                           const WorkingPlane& working)
{
    // The photometry cameras always go through the one-byte photometry
    // frame (resized from the camera's own size); other grey cameras are
    // expanded straight, or sampled from twice the size.
    const bool photometry = source_.Values().cameraModel == kCameraGrasshopper3 ||
                            source_.Values().cameraModel == kCameraVirtualGrasshopper3;
    if (!photometry && sameSize) return ExpandGrayToWorkingFrame(raw, working);
    if (!photometry && doubleSize) return SampleHalfGrayToWorkingFrame(raw, working);
    const auto pixels = static_cast<std::size_t>(frame_.pixelCount);
    if (photometryFrame_.size() < pixels) photometryFrame_.Allocate(pixels);
    return ResizeGray(raw, photometryFrame_.data(), width_, height_, photometryFrame_.size()) &&
           ExpandGrayToWorkingFrame(
               {photometryFrame_.data(), width_, height_, static_cast<std::size_t>(width_), pixels}, working);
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

bool ChannelEngine::CameraFrameMayStayGrey() const
{
    const int rawW = source_.Values().cameraRawWidth > 0 ? source_.Values().cameraRawWidth : width_;
    const int rawH = source_.Values().cameraRawHeight > 0 ? source_.Values().cameraRawHeight : height_;
    const bool greyCamera = source_.Values().cameraModel != kCameraPackedColour &&
                            source_.Values().cameraModel != kCameraGrasshopper3 &&
                            source_.Values().cameraModel != kCameraVirtualGrasshopper3 &&
                            CameraRawPatternInUse() == kRawGray && CameraRawBytesPerPixel() == 1;
    return greyCamera && rawW == width_ && rawH == height_ && !(drawFrame_ && source_.Values().videoViewOpen) &&
           !background_.Learning() && !recording_.InProgress() && tracking_.TracksFromGreyFrame();
}

}  // namespace brennot
