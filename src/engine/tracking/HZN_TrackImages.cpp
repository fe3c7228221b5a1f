/*
 * Manages the image set of one resolution: allocation, headers laid over engine frames, background
 * copies and per-frame clearing. Allocate must succeed before a frame can be attached, and the two
 * clearing methods do nothing until a colour frame is. Background, difference and three-channel
 * images are headers over vectors owned here, while attached frames stay the engine's memory.
 */
#include "engine/tracking/HZN_TrackImages.h"

#include <algorithm>
#include <array>

#include "engine/tracking/ParallelImageOps.h"

namespace brennot {

HZN_TrackImages::~HZN_TrackImages() { Free(); }

void HZN_TrackImages::Allocate(int width, int height, int channels)
{
    // Freeing comes before the size check, so a refused size leaves the set unallocated instead of
    // keeping the old images.
    Free();
    if (width <= 0 || height <= 0 || channels <= 0 || channels > 4) return;
    width_ = width;
    height_ = height;
    channels_ = channels;
    colourStep_ = width * channels;
    greyStep_ = width;
    threeStep_ = width * 3;
    frameBytes_ = width * height * channels;
    pixelCount_ = width * height;
    threeBytes_ = width * height * 3;
    halfWidth_ = width / 2;
    halfHeight_ = height / 2;
    quarterWidth_ = width / 4;
    quarterHeight_ = height / 4;

    const int one = CV_8UC1;
    const int colour = CV_8UC(channels);
    for (cv::Mat* m : {&grey, &work2, &binaryA, &result, &work5, &arenaMask, &fibreMask, &single, &binaryB, &further1,
                       &further2, &scratch})
        *m = cv::Mat::zeros(height, width, one);
    colorWork = cv::Mat::zeros(height, width, colour);
    arenaMask32 = cv::Mat::zeros(height, width, CV_32SC1);
    // The buffers get their final size before the headers below take their addresses; resizing one
    // later would leave its header pointing at old memory.
    backgroundBuf_.assign(static_cast<std::size_t>(frameBytes_), 0);
    differenceBuf_.assign(static_cast<std::size_t>(frameBytes_), 0);
    threeBuf_.assign(static_cast<std::size_t>(threeBytes_), 0);
    further_.assign(static_cast<std::size_t>(frameBytes_), 0);
    background = cv::Mat(height, width, colour, backgroundBuf_.data());
    difference = cv::Mat(height, width, colour, differenceBuf_.data());
    threeChannel = cv::Mat(height, width, CV_8UC3, threeBuf_.data());
    // Points into this object, so a copied set would refer to the source's image; copying is
    // disabled in the class.
    currentBinary = &binaryA;
}

void HZN_TrackImages::Free()
{
    // Headers are released before the buffers they lie over are emptied.
    for (cv::Mat* m :
         {&colorFrame, &grey, &work2, &binaryA, &result, &work5, &arenaMask, &colorWork, &fibreMask, &background,
          &difference, &single, &binaryB, &further1, &further2, &scratch, &threeChannel, &arenaMask32, &greyFrame})
        m->release();
    greyColours = nullptr;
    backgroundBuf_ = {};
    differenceBuf_ = {};
    threeBuf_ = {};
    further_ = {};
    currentBinary = nullptr;
    // A width of 0 is what IsAllocated tests, so later attach calls detach instead.
    width_ = height_ = channels_ = 0;
    colourStep_ = greyStep_ = threeStep_ = frameBytes_ = pixelCount_ = threeBytes_ = 0;
    halfWidth_ = halfHeight_ = quarterWidth_ = quarterHeight_ = 0;
}

void HZN_TrackImages::AttachColorFrame(std::uint8_t* data)
{
    if (data == nullptr || !IsAllocated()) {
        colorFrame.release();
        return;
    }
    // No pixels are copied: the engine's frame must stay valid while attached, and writes to this
    // image change it.
    colorFrame = cv::Mat(height_, width_, CV_8UC(channels_), data);
}

void HZN_TrackImages::AttachGreyFrame(const std::uint8_t* data, int step, const GreyColours* colours)
{
    // A step below the width would make rows overlap. Image and colours are dropped together, so
    // neither is left without the other.
    if (data == nullptr || colours == nullptr || !IsAllocated() || step < width_) {
        greyFrame.release();
        greyColours = nullptr;
        return;
    }
    // cv::Mat takes a non-const pointer; the cast does not permit writing to the engine's frame
    // through this header.
    greyFrame = cv::Mat(height_, width_, CV_8UC1, const_cast<std::uint8_t*>(data), static_cast<std::size_t>(step));
    greyColours = colours;
}

bool HZN_TrackImages::StoreBackground(const std::uint8_t* source)
{
    if (source == nullptr || backgroundBuf_.empty()) return false;
    // The length comes from the buffer, so the source must hold a whole frame without row padding:
    // 640 x 480 with 3 channels is 921600 bytes.
    std::copy_n(source, backgroundBuf_.size(), backgroundBuf_.data());
    return true;
}

bool HZN_TrackImages::LoadBackground(std::uint8_t* destination) const
{
    if (destination == nullptr || backgroundBuf_.empty()) return false;
    std::copy_n(backgroundBuf_.data(), backgroundBuf_.size(), destination);
    return true;
}

void HZN_TrackImages::ClearTrackingImages()
{
    // Sizes below 2 would leave no column or row to clear after subtracting 1.
    if (colorFrame.empty() || width_ < 2 || height_ < 2) return;
    const int w = width_ - 1;
    const int h = height_ - 1;
    ParallelImageOps::Set(0, binaryA.data, greyStep_, w, h);
    ParallelImageOps::Set(0, scratch.data, greyStep_, w, h);
    ParallelImageOps::Set(0, binaryB.data, greyStep_, w, h);
    // The fill must match the pixel size; one- and two-channel images take the OpenCV path at the
    // end.
    if (channels_ == 4)
        ParallelImageOps::Set4({0, 0, 0, 0}, difference.data, colourStep_, w, h);
    else if (channels_ == 3)
        ParallelImageOps::Set3({0, 0, 0}, difference.data, colourStep_, w, h);
    else
        difference(cv::Rect(0, 0, w, h)).setTo(0);
}

void HZN_TrackImages::ClearPhotometryImages()
{
    if (colorFrame.empty() || width_ < 2 || height_ < 2) return;
    ParallelImageOps::Set(0, scratch.data, greyStep_, width_ - 1, height_ - 1);
    ParallelImageOps::Set(0, fibreMask.data, greyStep_, width_ - 1, height_ - 1);
}

}  // namespace brennot
