#pragma once
// The 8-bit working images of one resolution that the trackers and the
// overlay share, addressed by role. The overlay holds one set at the frame's
// size and one at half size.
//
// Threading: owned by one channel engine and used under its lock only.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

namespace brennot {

class HZN_TrackImages {
public:
    HZN_TrackImages() = default;
    virtual ~HZN_TrackImages();
    HZN_TrackImages(const HZN_TrackImages&) = delete;
    HZN_TrackImages& operator=(const HZN_TrackImages&) = delete;

    /// Creates every image at width x height with `channels` bytes per colour
    /// pixel, allocates the owned buffers, points the current binary image at
    /// binary image A and stores the sizes. Non-positive sizes free everything.
    void Allocate(int width, int height, int channels);
    void Free();
    bool IsAllocated() const { return width_ > 0; }

    /// Lays the colour-frame header over a frame the engine supplies (width x
    /// height x channels bytes, rows of colourStep bytes); null detaches it.
    void AttachColorFrame(std::uint8_t* data);

    /// The colours of the 256 values of a grey frame: value v is the pixel
    /// B, G, R, 0 at bytes 4v to 4v + 3.
    using GreyColours = std::array<std::uint8_t, 4 * 256>;
    /// Lays a one-byte header over a grey frame the engine supplies in place
    /// of the colour frame (rows of `step` bytes), whose value v stands for
    /// the colour `colours` gives it; null detaches it. While it is attached
    /// the colour frame's pixels are not this frame's.
    void AttachGreyFrame(const std::uint8_t* data, int step, const GreyColours* colours);

    /// Converts an area of the engine's frame into the colour frame, for a
    /// frame the engine converts only as far as it is read; empty while the
    /// colour frame is whole. Attached only while the engine's frame stays
    /// the same.
    using ColourAreaSource = std::function<void(const cv::Rect& area)>;
    void AttachColourAreaSource(ColourAreaSource source) { colourArea_ = std::move(source); }
    /// The colour frame's pixels in `area` become this frame's (a tracker
    /// calls it before it reads them).
    void NeedColourArea(const cv::Rect& area) const
    {
        if (colourArea_) colourArea_(area);
    }

    /// Copies frame-bytes bytes from `source` into the background buffer, and
    /// back out. Both refuse a null pointer or unallocated images (false).
    bool StoreBackground(const std::uint8_t* source);
    bool LoadBackground(std::uint8_t* destination) const;

    /// With a colour frame attached: binary A, the scratch image and binary B to
    /// 0 and the difference image to black, over width - 1 columns and height - 1
    /// rows (the last column and row keep their values).
    void ClearTrackingImages();
    /// The same for the scratch image and the fibre mask.
    void ClearPhotometryImages();

    // Images by role (all width x height).
    cv::Mat colorFrame;                        ///< c channels, over the engine's frame
    cv::Mat grey;                              ///< grey version of the colour frame in the tracked region
    cv::Mat work2;                             ///< cleared by the body tracker each frame
    cv::Mat binaryA;                           ///< first alternating binary buffer
    cv::Mat result;                            ///< cleaned binary image in which contours are found
    cv::Mat work5;                             ///< cleared by the body tracker each frame
    cv::Mat arenaMask;                         ///< 255 inside the arena
    cv::Mat colorWork;                         ///< c channels
    cv::Mat fibreMask;                         ///< 255 inside the photometry zones (also the zone mask)
    cv::Mat background;                        ///< c channels, over the owned background buffer
    cv::Mat difference;                        ///< c channels, over the owned difference buffer
    cv::Mat single;                            ///< one channel
    cv::Mat binaryB;                           ///< second alternating binary buffer
    cv::Mat further1;                          ///< one channel
    cv::Mat further2;                          ///< one channel
    cv::Mat scratch;                           ///< morphology scratch and photometry work image
    cv::Mat threeChannel;                      ///< three channels, over the owned buffer
    cv::Mat arenaMask32;                       ///< 32-bit arena mask: -1 inside, 0 outside
    cv::Mat* currentBinary = nullptr;          ///< &binaryA or &binaryB
    cv::Mat greyFrame;                         ///< one channel over the engine's grey frame, when attached
    const GreyColours* greyColours = nullptr;  ///< the colours of greyFrame's values

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Channels() const { return channels_; }
    int ColourStep() const { return colourStep_; }
    int GreyStep() const { return greyStep_; }
    int ThreeChannelStep() const { return threeStep_; }
    int FrameBytes() const { return frameBytes_; }
    int PixelCount() const { return pixelCount_; }
    int ThreeChannelBytes() const { return threeBytes_; }
    /// Limits of the half-resolution switch: enter above half the width or
    /// height, leave below a quarter of both.
    int HalfWidth() const { return halfWidth_; }
    int HalfHeight() const { return halfHeight_; }
    int QuarterWidth() const { return quarterWidth_; }
    int QuarterHeight() const { return quarterHeight_; }
    std::uint8_t* FurtherBuffer() { return further_.data(); }

private:
    ColourAreaSource colourArea_;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    int colourStep_ = 0;
    int greyStep_ = 0;
    int threeStep_ = 0;
    int frameBytes_ = 0;
    int pixelCount_ = 0;
    int threeBytes_ = 0;
    int halfWidth_ = 0;
    int halfHeight_ = 0;
    int quarterWidth_ = 0;
    int quarterHeight_ = 0;
    std::vector<std::uint8_t> backgroundBuf_;
    std::vector<std::uint8_t> differenceBuf_;
    std::vector<std::uint8_t> threeBuf_;
    std::vector<std::uint8_t> further_;
};

}  // namespace brennot
