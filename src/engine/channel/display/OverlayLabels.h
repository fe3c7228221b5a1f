#pragma once

// The small label images that the engine renders its texts into (time code,
// Nth-frame tag, file name, start countdown) before blending them into the
// display frame and the recording frame.
//
// Threading: owned by one channel engine; built, rendered and read only on
// the thread that processes that channel's frames, or by the engine's
// control operations, always with the engine lock held.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/channel/display/DisplayParams.h"
#include "engine/frames/ProcessingMode.h"

namespace brennot {

/// One label: a display image (4 bytes per pixel), a recording image
/// (3 bytes per pixel) and the recording image converted to YUYV and then
/// UYVY (2 bytes per pixel), ready to blend into the recorder's frame.
class FrameLabel {
public:
    /// Hershey font face of every label (OpenCV's duplex face), thickness 1,
    /// no anti-aliasing: every drawn pixel carries exactly the label colour.
    static constexpr int kFontFace = 2;
    static constexpr int kThickness = 1;

    /// Allocates both images and both buffers, cleared to 0. Width must be a
    /// multiple of 8 and height positive; anything else leaves the label empty.
    void Allocate(int width, int height);
    void Release();
    bool Empty() const { return width_ == 0; }

    int Width() const { return width_; }
    int Height() const { return height_; }

    /// Size of text drawn with the label font at this scale (width, height
    /// above the baseline).
    static cv::Size MeasureText(std::string_view text, double scale);

    /// Clears both images, draws the text (origin = bottom left of the text)
    /// into the display image at displayOrigin and into the recording image at
    /// recordingOrigin in the colour (B, G, R; fourth byte 0), then converts
    /// the recording image to UYVY. Does nothing on an empty label. Rendering
    /// the same text the same way again reuses the images.
    void Render(std::string_view text, double scale, cv::Point displayOrigin, cv::Point recordingOrigin,
                BgraColor color);

    /// Clears both images and the buffers to 0 (a label that keeps the video).
    void Clear();

    const cv::Mat& DisplayImage() const { return display_; }
    const cv::Mat& RecordingImage() const { return recording_; }
    const std::uint8_t* DisplayBytes() const { return display_.empty() ? nullptr : display_.ptr<std::uint8_t>(); }
    const std::uint8_t* RecordingBytes() const { return uyvy_.empty() ? nullptr : uyvy_.data(); }

private:
    int width_ = 0;
    int height_ = 0;
    cv::Mat display_;    // CV_8UC4
    cv::Mat recording_;  // CV_8UC3, B G R until converted
    std::vector<std::uint8_t> yuyv_;
    std::vector<std::uint8_t> uyvy_;

    struct RenderKey {
        std::string text;
        double scale = 0;
        cv::Point displayOrigin;
        cv::Point recordingOrigin;
        BgraColor color;
        bool valid = false;
    };
    RenderKey rendered_;
};

/// What the label sizes depend on.
struct LabelGeometry {
    int frameWidth = 0;
    int frameHeight = 0;
    int cameraKind = 0;  // camera model code; 5 and 6 have a wider small limit
    ProcessingMode processingMode = ProcessingMode::kBasic;
};

enum class LabelKind { kTimecode, kNthFrameTag, kFileName, kCountdown };

/// The four labels of one source.
class OverlayLabels {
public:
    /// Small frames: width at most 376 pixels for camera kinds 5 and 6, at
    /// most 320 for every other kind and for files.
    static bool IsSmallFrame(int frameWidth, int cameraKind);
    static cv::Size LabelSize(LabelKind kind, const LabelGeometry& geometry);
    /// The countdown label is built in processing modes 5, 6 and 7, the modes
    /// in which a start countdown is drawn.
    static bool HasCountdown(ProcessingMode processingMode);

    /// Frees the labels and rebuilds them for the geometry (all cleared).
    void Build(const LabelGeometry& geometry);
    void Release();

    const LabelGeometry& Geometry() const { return geometry_; }
    FrameLabel& Label(LabelKind kind);
    const FrameLabel& Label(LabelKind kind) const;

private:
    LabelGeometry geometry_;
    FrameLabel timecode_;
    FrameLabel nthFrameTag_;
    FrameLabel fileName_;
    FrameLabel countdown_;
};

}  // namespace brennot
