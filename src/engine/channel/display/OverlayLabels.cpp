/*
 * Holds the label images and fills them with text in both frame formats. Build sizes and allocates
 * the labels for a frame geometry; Render then draws into the BGRA image and the three-byte image,
 * and converts the latter through YUYV to the UYVY bytes that are blended into the recording
 * frame. A remembered key of text, scale, origins and colour lets an unchanged label skip all of
 * that. Whatever blanks or frees the images must therefore also invalidate the key.
 */
#include "engine/channel/display/OverlayLabels.h"

#include <string>

#include <opencv2/imgproc.hpp>

#include "engine/channel/display/FrameOverlayKernels.h"

namespace brennot {

void FrameLabel::Allocate(int width, int height)
{
    Release();
    // Returning after Release leaves the label empty, which Render and Clear accept. A width
    // divisible by 8 makes each two-byte row a whole number of 16-byte blocks, as SwapBytePairs
    // needs.
    if (width <= 0 || height <= 0 || width % 8 != 0) return;
    width_ = width;
    height_ = height;
    display_ = cv::Mat::zeros(height, width, CV_8UC4);
    recording_ = cv::Mat::zeros(height, width, CV_8UC3);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 2;
    yuyv_.assign(bytes, 0);
    uyvy_.assign(bytes, 0);
}

void FrameLabel::Release()
{
    // Otherwise a Render with the old key after a new Allocate would return early and leave the
    // fresh images blank.
    rendered_.valid = false;
    width_ = 0;
    height_ = 0;
    display_.release();
    recording_.release();
    yuyv_.clear();
    yuyv_.shrink_to_fit();
    uyvy_.clear();
    uyvy_.shrink_to_fit();
}

cv::Size FrameLabel::MeasureText(std::string_view text, double scale)
{
    int baseline = 0;
    return cv::getTextSize(std::string(text), kFontFace, scale, kThickness, &baseline);
}

void FrameLabel::Clear()
{
    rendered_.valid = false;
    if (Empty()) return;
    display_.setTo(cv::Scalar::all(0));
    recording_.setTo(cv::Scalar::all(0));
    std::fill(yuyv_.begin(), yuyv_.end(), 0);
    std::fill(uyvy_.begin(), uyvy_.end(), 0);
}

void FrameLabel::Render(std::string_view text, double scale, cv::Point displayOrigin, cv::Point recordingOrigin,
                        BgraColor color)
{
    if (Empty()) return;
    if (rendered_.valid && rendered_.text == text && rendered_.scale == scale &&
        rendered_.displayOrigin == displayOrigin && rendered_.recordingOrigin == recordingOrigin &&
        rendered_.color == color) {
        return;
    }
    Clear();
    // Stored before the test for empty text, so repeated empty text also returns early, with the
    // images already blank.
    rendered_ = {std::string(text), scale, displayOrigin, recordingOrigin, color, true};
    if (text.empty()) return;
    const std::string s(text);
    // The zero fourth byte makes the blend keep the display frame's own fourth byte.
    const cv::Scalar ink(color.blue, color.green, color.red, 0);
    cv::putText(display_, s, displayOrigin, kFontFace, scale, ink, kThickness, cv::LINE_8);
    if (recordingOrigin == displayOrigin) {
        // Same text at the same place: the recording image is the display image
        // without its fourth byte, and drawing the glyphs once is enough.
        cv::cvtColor(display_, recording_, cv::COLOR_BGRA2BGR);
    } else {
        cv::putText(recording_, s, recordingOrigin, kFontFace, scale, ink, kThickness, cv::LINE_8);
    }

    const int pixels = width_ * height_;
    // The conversion expects R first, while the text was drawn B first. The sizes from LabelSize
    // all give a multiple of 16 pixels, such as 240 * 20 = 4800, or 300 groups, so no pixel is
    // left unswapped.
    SwapRedBlue(recording_.ptr<std::uint8_t>(), pixels / 16);
    RgbToYuyvLabel(recording_.ptr<std::uint8_t>(), yuyv_.data(), pixels);
    SwapBytePairs(yuyv_.data(), uyvy_.data(), static_cast<int>(uyvy_.size() / 16));
}

bool OverlayLabels::IsSmallFrame(int frameWidth, int cameraKind)
{
    // The limit is inclusive: a 352 pixel wide frame is small for camera kind 5 but not for kind
    // 0.
    const int limit = (cameraKind == 5 || cameraKind == 6) ? 376 : 320;
    return frameWidth <= limit;
}

// Widths here must stay multiples of 8, or Allocate leaves the label empty. A label may be wider
// than its frame, as the 384 pixel time code is on a 352 pixel frame; BlitLabelAt clips it.
cv::Size OverlayLabels::LabelSize(LabelKind kind, const LabelGeometry& geometry)
{
    const bool small = IsSmallFrame(geometry.frameWidth, geometry.cameraKind);
    switch (kind) {
    case LabelKind::kFileName: return small ? cv::Size(240, 16) : cv::Size(240, 20);
    case LabelKind::kNthFrameTag: return small ? cv::Size(32, 16) : cv::Size(40, 20);
    case LabelKind::kTimecode: return small ? cv::Size(240, 16) : cv::Size(384, 20);
    case LabelKind::kCountdown: return small ? cv::Size(320, 160) : cv::Size(640, 320);
    }
    return {};
}

bool OverlayLabels::HasCountdown(ProcessingMode processingMode) { return IsFullPath(processingMode); }

void OverlayLabels::Build(const LabelGeometry& geometry)
{
    Release();
    // Stored even when the size is unusable; Geometry() then reports the request while the labels
    // stay empty.
    geometry_ = geometry;
    if (geometry.frameWidth <= 0 || geometry.frameHeight <= 0) return;
    for (LabelKind kind : {LabelKind::kTimecode, LabelKind::kNthFrameTag, LabelKind::kFileName}) {
        const cv::Size size = LabelSize(kind, geometry);
        Label(kind).Allocate(size.width, size.height);
    }
    // Built only when needed because it is by far the largest: 640 x 320 at 4 + 3 + 2 + 2 bytes
    // per pixel takes about 2.25 million bytes.
    if (HasCountdown(geometry.processingMode)) {
        const cv::Size size = LabelSize(LabelKind::kCountdown, geometry);
        countdown_.Allocate(size.width, size.height);
    }
}

void OverlayLabels::Release()
{
    timecode_.Release();
    nthFrameTag_.Release();
    fileName_.Release();
    countdown_.Release();
}

FrameLabel& OverlayLabels::Label(LabelKind kind)
{
    switch (kind) {
    case LabelKind::kTimecode: return timecode_;
    case LabelKind::kNthFrameTag: return nthFrameTag_;
    case LabelKind::kFileName: return fileName_;
    case LabelKind::kCountdown: return countdown_;
    }
    return timecode_;
}

// The non-const overload only selects a member and modifies nothing, so the two share one switch.
const FrameLabel& OverlayLabels::Label(LabelKind kind) const { return const_cast<OverlayLabels*>(this)->Label(kind); }

}  // namespace brennot
