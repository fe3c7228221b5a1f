/*
 * Turns a frame into a body position through one chain that TrackBody runs: threshold the search
 * window into a binary buffer, treat it, pick a contour, compare silhouettes, then place the next
 * window. The body's full and half blocks carry position and window from frame to frame, while the
 * overlay owns the images that both tracking and drawing use. Two binary buffers per resolution
 * alternate after a successful find, so the last silhouette survives for the motion measure.
 * Because buffers are reused without a full clear, a rectangle per buffer records where old object
 * pixels may remain. An overlay must be attached before tracking has any effect.
 */
#include "engine/tracking/HZN_TrackingFunctionBody.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ColourBlobSearch.h"
#include "engine/tracking/ParallelImageOps.h"

namespace brennot {

using colour_search::MirrorBlock;
using colour_search::PointTest;

namespace {
// Until the tracker has cleared a binary buffer once, it may hold anything anywhere.
const cv::Rect kAnywhere(0, 0, std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2);
}  // namespace

HZN_TrackingFunctionBody::HZN_TrackingFunctionBody()
{
    for (auto& resolution : written_)
        for (cv::Rect& w : resolution) w = kAnywhere;
}

// Accepts null, which detaches the tracker. The overlay is borrowed: it is stored as a raw pointer
// and not freed here.
void HZN_TrackingFunctionBody::AttachOverlay(TrackOverlay* overlay)
{
    overlay_ = overlay;
    reinitialise = true;
    if (overlay_ != nullptr) {
        overlay_->trackImages.currentBinary = &overlay_->trackImages.binaryA;
        overlay_->trackImagesHalf.currentBinary = &overlay_->trackImagesHalf.binaryA;
    }
    // The motion images point at binary buffers inside the former overlay, so they must be dropped
    // with it. The written rectangles return to "anywhere" because they described those buffers,
    // not the new ones.
    current_ = previous_ = MotionImage{};
    for (auto& resolution : written_)
        for (cv::Rect& w : resolution) w = kAnywhere;
}

void HZN_TrackingFunctionBody::SetFrames(const HZN_Frame* frame, const HZN_Frame* halfFrame)
{
    frame_ = frame;
    halfFrame_ = halfFrame;
}

// Zeroes both binary buffers at both resolutions, skipping a set that is not allocated. The image
// pointers of the motion state stay as they are; ResetMotion drops those as well.
void HZN_TrackingFunctionBody::ClearMotionImages()
{
    if (overlay_ == nullptr) return;
    for (HZN_TrackImages* images : {&overlay_->trackImages, &overlay_->trackImagesHalf}) {
        if (!images->IsAllocated()) continue;
        images->binaryA.setTo(0);
        images->binaryB.setTo(0);
        // An empty rectangle records that the buffer is all zero, so the next ClearOutside has
        // nothing to wipe.
        WrittenRect(*images, &images->binaryA) = WrittenRect(*images, &images->binaryB) = cv::Rect();
    }
    const int w = overlay_->trackImages.Width();
    const int h = overlay_->trackImages.Height();
    current_.rect = previous_.rect = cv::Rect(0, 0, std::max(w - 1, 0), std::max(h - 1, 0));
}

// With both pointers null, ComputeMotion returns early until the body has been found in two
// successive frames again.
void HZN_TrackingFunctionBody::ResetMotion()
{
    ClearMotionImages();
    current_.image = nullptr;
    previous_.image = nullptr;
}

// Besides the settings this withdraws the background, so tracking runs on the plain threshold
// until both background flags are set again.
void HZN_TrackingFunctionBody::ResetBody()
{
    contourTreatment = kTreatmentNone;
    detailFilterLevel = 0;
    closeLevel = 0;
    polarity = kDarkOnBright;
    reinitialise = true;
    useBackground = false;
    backgroundAvailable = false;
    motionEnabled = false;
    ResetMotion();
}

// The half sizes are the limits for entering half resolution and the quarter sizes those for
// leaving it. Between them the body's current flag stands, which keeps a window near one limit
// from switching back and forth.
bool HZN_TrackingFunctionBody::UseHalfResolutionForBody(const HZN_OneRat& animal) const
{
    if (overlay_ == nullptr) return false;
    const HZN_TrackImages& t = overlay_->trackImages;
    return animal.body.UseHalfResolution(t.HalfWidth(), t.HalfHeight(), t.QuarterWidth(), t.QuarterHeight());
}

// Must agree with the choices in TrackBody: PreparePlain is the one path that can read a grey
// frame, while the background difference needs colour pixels.
bool HZN_TrackingFunctionBody::TracksFromGreyFrame(const HZN_OneRat& animal) const
{
    return !UseHalfResolutionForBody(animal) && !(useBackground && backgroundAvailable);
}

// A body that is not found gives false, so BodyNotAboveQuarterFrame is then true. The comparison
// is strict: at 640 x 480 the limit is 76800, and an area of 76801 is the first above it.
bool HZN_TrackingFunctionBody::BodyAboveQuarterFrame(const HZN_OneRat& animal) const
{
    if (!animal.body.found) return false;
    int w = 0, h = 0;
    if (frame_ != nullptr) {
        w = frame_->width;
        h = frame_->height;
    } else if (overlay_ != nullptr) {
        w = overlay_->Width();
        h = overlay_->Height();
    }
    return animal.body.full.area > w * h / 4;
}

// FindBody does not apply maxSize, so an oversized body is still tracked and has to be detected
// here. The full-resolution area is valid in either mode because FindBody scales it.
bool HZN_TrackingFunctionBody::BodyOversized(const HZN_OneRat& animal) const
{
    return animal.body.found && animal.body.full.area > animal.body.full.maxSize;
}

HZN_TrackImages* HZN_TrackingFunctionBody::WorkingImages(bool half) const
{
    if (overlay_ == nullptr) return nullptr;
    return half ? &overlay_->trackImagesHalf : &overlay_->trackImages;
}

// The result may be empty; TrackBody then skips the thresholding and FindBody reports the body as
// not found.
cv::Rect HZN_TrackingFunctionBody::Region(const TrackingBlock& w, const HZN_TrackImages& images) const
{
    // A window from a stale area or another frame size never reaches outside the images.
    return cv::Rect(w.winX, w.winY, w.winW, w.winH) & cv::Rect(0, 0, images.Width(), images.Height());
}

bool HZN_TrackingFunctionBody::DrawsContours() const
{
    if (overlay_ == nullptr || !overlay_->drawingEnabled) return false;
    const HZN_VisualizStruct& v = overlay_->Vis();
    return v.showContour || v.fillContour || v.fillAllContours;
}

namespace {

// Clears `outer` except `inner` (both inside the image) as up to four bands.
void ClearAround(std::uint8_t* data, int step, const cv::Rect& outer, const cv::Rect& inner)
{
    auto clear = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0) ParallelImageOps::Set(0, data + x + y * step, step, w, h);
    };
    // The clamps keep the bands inside outer even if inner lies partly or wholly beyond it. With
    // outer 10 x 10 at (0,0) and inner 4 x 5 at (2,3), the bands are 10 x 3 above, 10 x 2 below, 2
    // x 5 left and 4 x 5 right: 80 pixels, which is 100 less the 20 of inner.
    const int top = std::clamp(inner.y, outer.y, outer.y + outer.height);
    const int bottom = std::clamp(inner.y + inner.height, top, outer.y + outer.height);
    clear(outer.x, outer.y, outer.width, top - outer.y);
    clear(outer.x, bottom, outer.width, outer.y + outer.height - bottom);
    const int left = std::clamp(inner.x, outer.x, outer.x + outer.width);
    const int right = std::clamp(inner.x + inner.width, left, outer.x + outer.width);
    clear(outer.x, top, left - outer.x, bottom - top);
    clear(right, top, outer.x + outer.width - right, bottom - top);
}

}  // namespace

// Matches by address, so images must be one of the overlay's own two sets; a copy of the half set
// would be taken for the full one. Returns a reference because callers also store through it.
cv::Rect& HZN_TrackingFunctionBody::WrittenRect(const HZN_TrackImages& images, const cv::Mat* binary)
{
    const int resolution = overlay_ != nullptr && &images == &overlay_->trackImagesHalf ? 1 : 0;
    return written_[resolution][binary == &images.binaryB ? 1 : 0];
}

void HZN_TrackingFunctionBody::ClearOutside(HZN_TrackImages& images, const cv::Rect& r)
{
    // The buffer still holds the silhouette of two frames ago: nothing of it
    // outside this window may survive into the morphology or the motion measure.
    cv::Rect& written = WrittenRect(images, images.currentBinary);
    // The record may be the huge start rectangle, so it is cut to the image before it is used to
    // address pixels.
    const cv::Rect old = written & cv::Rect(0, 0, images.Width(), images.Height());
    // Recorded before the early return, since the caller fills r in either case. Treat enlarges
    // the record when closing can write beyond r.
    written = r;
    if (old.empty() || (old & r) == old) return;
    ClearAround(images.currentBinary->data, images.GreyStep(), old, r);
}

// Writes the object pixels of r and then treats them. A higher threshold selects fewer pixels in
// both polarities: 100 means grey below 155 for a dark body and grey above 100 for a bright one.
// An unknown polarity yields no object.
void HZN_TrackingFunctionBody::PreparePlain(HZN_TrackImages& images, const cv::Rect& r, int threshold)
{
    ClearOutside(images, r);
    const int gstep = images.GreyStep();
    const int cstep = images.ColourStep();
    colourOffset = images.Channels() * r.x + r.y * cstep;
    // Treat relies on this offset for its masking steps, so it must be set for the same r before
    // Treat is called.
    greyOffset = r.x + r.y * gstep;
    std::uint8_t* bin = images.currentBinary->data + greyOffset;
    const std::uint8_t* colour = images.colorFrame.data + colourOffset;
    const int t = std::clamp(threshold, 0, 255);
    // One pass from colour to object pixels: grey below (dark on bright) or
    // above (bright on dark) the threshold, and pure white, are object.
    if (!images.greyFrame.empty() && (polarity == kDarkOnBright || polarity == kBrightOnDark)) {
        // A grey frame: the same test on the colours its values stand for
        // gives each value's verdict, which the frame's values then look up.
        std::array<std::uint8_t, 256> objectOf{};
        // The 256 table colours, four bytes apiece, are tested as an image one row high. Using the
        // same weights and comparison as the colour path is what keeps both results equal.
        const bool dark = polarity == kDarkOnBright;
        ParallelImageOps::ColorToObject(images.greyColours->data(), 4 * 256, objectOf.data(), 256, 256, 1, greyWeights,
                                        static_cast<std::uint8_t>(dark ? 255 - t : t),
                                        dark ? ThresholdCompare::kLess : ThresholdCompare::kGreater);
        // The grey frame has its own row length, which need not equal that of the binary buffer.
        const int lstep = static_cast<int>(images.greyFrame.step);
        ParallelImageOps::TableToObject(images.greyFrame.data + r.x + r.y * lstep, lstep, bin, gstep, r.width, r.height,
                                        objectOf);
    } else if (polarity == kDarkOnBright) {
        images.NeedColourArea(r);
        ParallelImageOps::ColorToObject(colour, cstep, bin, gstep, r.width, r.height, greyWeights,
                                        static_cast<std::uint8_t>(255 - t), ThresholdCompare::kLess);
    } else if (polarity == kBrightOnDark) {
        images.NeedColourArea(r);
        ParallelImageOps::ColorToObject(colour, cstep, bin, gstep, r.width, r.height, greyWeights,
                                        static_cast<std::uint8_t>(t), ThresholdCompare::kGreater);
    } else
        ParallelImageOps::Set(0, bin, gstep, r.width, r.height);
    Treat(images, r);
}

// Thresholds the weighted difference from the background. Polarity plays no part: a pixel is
// object when its difference exceeds the threshold.
void HZN_TrackingFunctionBody::PrepareBackground(HZN_TrackImages& images, const cv::Rect& r, int threshold)
{
    ClearOutside(images, r);
    const int gstep = images.GreyStep();
    const int cstep = images.ColourStep();
    colourOffset = images.Channels() * r.x + r.y * cstep;
    greyOffset = r.x + r.y * gstep;
    const auto t = static_cast<std::uint8_t>(std::clamp(threshold, 0, 255));
    images.NeedColourArea(r);
    std::uint8_t* binData = images.currentBinary->data;
    auto colourAt = [&](const cv::Mat& m, const cv::Rect& a) { return m.data + images.Channels() * a.x + a.y * cstep; };
    // Limits smoothing to pixels at least two away from the image edge. For a window covering a
    // 640-pixel width, x runs from 2 to 637, so 636 columns are smoothed. A region under 5 pixels
    // in either direction takes the unsmoothed path below.
    const int x0 = std::max(r.x, 2);
    const int y0 = std::max(r.y, 2);
    const int x1 = std::min(r.x + r.width - 1, images.Width() - 3);
    const int y1 = std::min(r.y + r.height - 1, images.Height() - 3);
    if (x1 - x0 + 1 >= 5 && y1 - y0 + 1 >= 5) {
        const cv::Rect s(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        // 3 x 3 Gaussian, sigma 0.35, reading a constant 2 outside the smoothing
        // region: the grey difference goes straight into the bordered buffer.
        if (smoothIn_.rows < images.Height() + 2 || smoothIn_.cols < images.Width() + 2) {
            // Reallocates when the present image does not fit. The half-size images then reuse the
            // larger buffers through views.
            smoothIn_.create(images.Height() + 2, images.Width() + 2, CV_8UC1);
            smoothOut_.create(images.Height() + 2, images.Width() + 2, CV_8UC1);
        }
        const cv::Rect bordered(0, 0, s.width + 2, s.height + 2);
        cv::Mat padded = smoothIn_(bordered);
        padded.row(0).setTo(2);
        padded.row(padded.rows - 1).setTo(2);
        padded.col(0).setTo(2);
        padded.col(padded.cols - 1).setTo(2);
        // Starts at row 1, column 1, inside the constant ring, so the ring supplies the neighbours
        // of the region's outermost pixels.
        ParallelImageOps::ColorDifferenceToGray(colourAt(images.colorFrame, s), cstep, colourAt(images.background, s),
                                                cstep, padded.ptr(1) + 1, static_cast<int>(padded.step), s.width,
                                                s.height, greyWeights);
        cv::Mat blurred = smoothOut_(bordered);
        // The isolated border matters because padded is a view into a larger buffer: without it
        // the filter would read leftovers of earlier frames around the view. The blurred ring
        // itself is discarded, as reading resumes at row 1, column 1.
        cv::GaussianBlur(padded, blurred, cv::Size(3, 3), 0.35, 0.35, cv::BORDER_ISOLATED);
        // The 2-pixel frame margin outside the smoothing region is no object:
        // an unsmoothed edge pixel must not turn into one.
        ClearAround(binData, gstep, r, s);
        ParallelImageOps::GreyToObject(blurred.ptr(1) + 1, static_cast<int>(blurred.step), binData + s.x + s.y * gstep,
                                       gstep, s.width, s.height, t, ThresholdCompare::kGreater);
    } else {
        // A region too small to smooth is thresholded as it is, with the set's grey image as
        // intermediate storage.
        std::uint8_t* grey = images.grey.data + greyOffset;
        ParallelImageOps::ColorDifferenceToGray(colourAt(images.colorFrame, r), cstep, colourAt(images.background, r),
                                                cstep, grey, gstep, r.width, r.height, greyWeights);
        ParallelImageOps::GreyToObject(grey, gstep, binData + greyOffset, gstep, r.width, r.height, t,
                                       ThresholdCompare::kGreater);
    }
    Treat(images, r);
}

// The morphology runs over the entire buffer, not just r, which is why ClearOutside has to come
// first. The masking steps touch r alone.
void HZN_TrackingFunctionBody::Treat(HZN_TrackImages& images, const cv::Rect& r)
{
    cv::Mat& bin = *images.currentBinary;
    // An empty kernel means a 3 x 3 square to OpenCV, so a level is a number of passes of one
    // pixel each. The default border value keeps the image edge from eroding or growing the
    // object.
    const cv::Mat kernel;
    const cv::Point anchor(-1, -1);
    const cv::Scalar border = cv::morphologyDefaultBorderValue();
    if (contourTreatment == kTreatmentDetailFilter && detailFilterLevel > 0) {
        // Erosion without a matching dilation: at level 2 a strip 4 pixels wide vanishes and one 5
        // wide keeps a single pixel. The body also loses 2 pixels on each side.
        cv::erode(bin, bin, kernel, anchor, detailFilterLevel, cv::BORDER_CONSTANT, border);
    } else if (contourTreatment == kTreatmentClose && closeLevel > 0) {
        // Dilating first bridges gaps before the erosion restores the outline: at level 2 a gap of
        // 4 pixels between two large parts is filled, one of 5 stays.
        cv::dilate(bin, bin, kernel, anchor, closeLevel, cv::BORDER_CONSTANT, border);
        cv::erode(bin, bin, kernel, anchor, closeLevel, cv::BORDER_CONSTANT, border);
        // Closing reaches at most closeLevel pixels past the window.
        const int grow = closeLevel + 1;
        // Without this larger record, pixels closed beyond the window would outlive the next
        // ClearOutside on this buffer and show up as object again.
        WrittenRect(images, &bin) = cv::Rect(r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow) &
                                    cv::Rect(0, 0, images.Width(), images.Height());
    } else if (contourTreatment == kTreatmentCloseOpen && closeLevel > 0) {
        // Erosion drops specks and thin parts, and the dilation goes 4 passes further than the
        // erosion did. The AND with the untouched binary then restores the original outline near
        // the surviving parts, instead of the squared-off shape the morphology leaves.
        cv::erode(bin, images.scratch, kernel, anchor, closeLevel, cv::BORDER_CONSTANT, border);
        cv::dilate(images.scratch, images.scratch, kernel, anchor, closeLevel + 4, cv::BORDER_CONSTANT, border);
        ParallelImageOps::AndInPlace(images.scratch.data + greyOffset, images.GreyStep(), bin.data + greyOffset,
                                     images.GreyStep(), r.width, r.height);
    }
    // Masking comes last because a closing could otherwise grow object pixels back into the masked
    // area.
    if (overlay_ != nullptr && overlay_->Vis().maskActive)
        ParallelImageOps::AndInPlace(images.arenaMask.data + greyOffset, images.GreyStep(), bin.data + greyOffset,
                                     images.GreyStep(), r.width, r.height);
}

// Sets found and, on success, position, area and extent at both resolutions. On failure the old
// position stays for UpdatePosition to extrapolate from. It leaves foundPrevious alone, since
// UpdatePosition still needs last frame's value.
void HZN_TrackingFunctionBody::FindBody(HZN_WholeBody& b, HZN_TrackImages& images, const cv::Rect& r)
{
    b.found = false;
    const bool half = b.halfResolution;
    TrackingBlock& w = half ? b.half : b.full;
    cv::Mat& bin = *images.currentBinary;
    ContourSet& set = overlay_->contourSets[0];
    if (r.empty())
        set.contours.clear();
    else
        contourSearch_.Find(bin(r), set.contours);
    set.hierarchy.clear();
    // At full resolution the points stay relative to the window and the offset places them. At
    // half resolution the offset is zero because the points are rewritten as full-frame
    // coordinates at the end.
    set.offset = half ? cv::Point(0, 0) : r.tl();

    int chosen = -1;
    int largest = -1;
    for (std::size_t i = 0; i < set.contours.size(); ++i) {
        const int area = static_cast<int>(cv::contourArea(set.contours[i]));
        // Areas are cut to whole pixels and must exceed minSize: with a limit of 5, an area of 5.9
        // is refused and 6 passes. Of equal areas the first wins.
        if (area > largest && area > w.minSize) {
            largest = area;
            chosen = static_cast<int>(i);
        }
    }
    if (chosen < 0) {
        current_.image = nullptr;
        return;
    }
    const std::vector<cv::Point>& c = set.contours[static_cast<std::size_t>(chosen)];
    // Relative to the window and in pixels of the working resolution.
    boundingRect = cv::boundingRect(c);
    w.extent = std::max(boundingRect.width, boundingRect.height);
    if (half)
        b.full.extent = 2 * w.extent;
    else
        b.half.extent = w.extent / 2;

    const cv::Moments m = cv::moments(c);
    // Guards the divisions below against a contour without area.
    if (m.m00 <= 0.0) {
        current_.image = nullptr;
        return;
    }
    // Moments are relative to the window, so its origin is added to get image coordinates.
    const double cx = m.m10 / m.m00 + r.x;
    const double cy = m.m01 / m.m00 + r.y;
    // Lengths double and areas quadruple from half to full: a centre of (50,40) with area 300
    // becomes (100,80) with area 1200.
    const double scaleToFull = half ? 2.0 : 1.0;
    const double fullArea = m.m00 * (half ? 4.0 : 1.0);
    bool move = true;
    // The distance is taken from the last accepted position, not from the last measured one, so
    // slow drift adds up until it passes the threshold. After a loss the new position is accepted
    // at once.
    if (b.moveFilter && b.foundPrevious) {
        const double dx = cx * scaleToFull - b.full.x;
        const double dy = cy * scaleToFull - b.full.y;
        move = std::sqrt(dx * dx + dy * dy) > MoveNoiseThreshold(fullArea);
    }
    if (move) {
        b.full.x = static_cast<float>(cx * scaleToFull);
        b.full.y = static_cast<float>(cy * scaleToFull);
        b.half.x = b.full.x * 0.5f;
        b.half.y = b.full.y * 0.5f;
        if (half) {
            b.half.x = static_cast<float>(cx);
            b.half.y = static_cast<float>(cy);
        }
        b.full.pos = PackedPoint::FromFloat(b.full.x, b.full.y);
        b.half.pos = PackedPoint::FromFloat(b.half.x, b.half.y);
    }
    // Found and area are updated even when the filter held the position still.
    b.found = true;
    b.full.area = static_cast<int>(fullArea);
    b.half.area = static_cast<int>(half ? m.m00 : m.m00 / 4.0);

    current_.image = &bin;
    current_.rect = r;
    // The next frame writes the other buffer, so this silhouette stays intact as its previous
    // image. A frame without a find does not swap. The reference bin still names the buffer just
    // searched.
    images.currentBinary = images.currentBinary == &images.binaryA ? &images.binaryB : &images.binaryA;

    b.contourList = 0;
    b.contourIndex = chosen;
    b.contourOffsetX = half ? 0 : r.x;
    b.contourOffsetY = half ? 0 : r.y;
    // Must precede the rewrite below, because c refers to a contour in the same set.
    if (b.drawEllipse) overlay_->FitEllipse(bin, b, c);
    if (half && DrawsContours()) {
        // Converts to full-frame coordinates for drawing: a point at x 10 in a window starting at
        // 30 becomes 80.
        for (auto& contour : set.contours)
            for (cv::Point& p : contour) p = {(p.x + r.x) * 2, (p.y + r.y) * 2};
    }
}

// Compares the silhouettes of two successive found frames. On an early return for missing or
// unequal images, or an empty region, the measure and ratio keep their former values.
void HZN_TrackingFunctionBody::ComputeMotion(HZN_TrackImages& images)
{
    if (current_.image == nullptr || previous_.image == nullptr) return;
    if (current_.image->size() != previous_.image->size()) return;
    // The union of both windows is needed so that pixels the body has left count as well as those
    // it has entered.
    const cv::Rect region = (current_.rect | previous_.rect) & cv::Rect(0, 0, images.Width(), images.Height());
    if (region.empty()) return;
    const int step = images.GreyStep();
    const int off = region.x + region.y * step;
    double s1 = 0.0, s2 = 0.0;
    ParallelImageOps::OrXorSums(current_.image->data + off, step, previous_.image->data + off, step, region.width,
                                region.height, s1, s2);
    // Two empty silhouettes would otherwise divide zero by zero.
    if (!(s1 > 0.0)) {
        motionMeasure = 0;
        motionRatio = 0.0f;
        return;
    }
    const double r = std::min(s2 / s1, 1.0);
    // No change is a ratio of 0; the 16-bit measure keeps 0 for "not measured".
    motionRatio = static_cast<float>(r);
    // The fraction is cut off: sums of 1000 and 250 give a ratio of 0.25 and a measure of 255.
    const auto m = static_cast<std::uint16_t>(r * 1023.0);
    motionMeasure = m == 0 ? 1 : m;
}

// Moves the search window for the next frame, depending on whether the body is found, just lost or
// lost for longer. It works on the block of the current resolution and carries the result to the
// other one at the end.
void HZN_TrackingFunctionBody::UpdatePosition(HZN_WholeBody& b, const ArenaView* arena)
{
    const bool half = b.halfResolution;
    TrackingBlock& w = half ? b.half : b.full;
    TrackingBlock& other = half ? b.full : b.half;
    const ArenaPointTest test = PointTest(arena, half ? 2 : 1);
    const float dt = static_cast<float>(b.framePeriod);

    // Assumes constant velocity: 60 pixels per second at 1/30 s moves the point by 2 pixels. The
    // window is predicted before the previous position is overwritten, as it needs both points.
    auto extrapolate = [&] {
        w.x += w.velX * dt;
        w.y += w.velY * dt;
        w.pos = PackedPoint::FromFloat(w.x, w.y);
        w.PredictSearchWindow(w.pos, w.prevPos, w.windowSize, test);
        w.prevX = w.x;
        w.prevY = w.y;
        w.prevPos = w.pos;
    };

    if (b.found) {
        if (!half) {
            // The window is 1.5 times the extent, at least 20, and changes only when it is off by
            // more than 20 percent, so small changes of shape do not resize it. From a window of
            // 100, an extent of 75 asks for 112 and is ignored; 85 asks for 127 and is taken, with
            // 63 for the half block.
            int s = static_cast<int>(1.5 * w.extent);
            if (w.extent < 1 || s < 20) s = 20;
            if (w.windowSize > 0 && std::fabs(static_cast<double>(w.windowSize - s)) / w.windowSize > 0.2) {
                w.windowSize = s;
                other.windowSize = s / 2;
            }
        } else {
            int s = static_cast<int>(1.5 * w.extent);
            if (w.extent < 1 || s < 10) s = 10;
            if (w.windowSize > 0 && std::fabs(static_cast<double>(w.windowSize - s)) / w.windowSize > 0.2) {
                w.windowSize = s;
                other.windowSize = 2 * s;
            }
        }
        b.framesLost = 0;
        if (b.foundPrevious) {
            w.PredictSearchWindow(w.pos, w.prevPos, w.windowSize, test);
            // Without a positive frame period the former velocity is kept rather than dividing by
            // zero.
            if (dt > 0.0f) {
                w.velX = (w.x - w.prevX) / dt;
                w.velY = (w.y - w.prevY) / dt;
            }
        } else {
            // After a loss the jump from the old position is no real movement, so the window is
            // predicted from the same point twice and the velocity starts at zero.
            w.PredictSearchWindow(w.pos, w.pos, w.windowSize, test);
            w.velX = w.velY = 0.0f;
            b.foundPrevious = true;
        }
        w.prevX = w.x;
        w.prevY = w.y;
        w.prevPos = w.pos;
    } else if (b.foundPrevious) {
        // The first lost frame just coasts along the last velocity; widening starts with the next.
        if (w.HasVelocity()) extrapolate();
        ++b.framesLost;
        b.foundPrevious = false;
    } else {
        const int before = b.framesLost++;
        // Lost frames two to five widen and coast, and the sixth in a row gives up the position:
        // the counter then reads 5 before it is raised.
        if (before > 4) {
            w.x = w.y = w.prevX = w.prevY = 0.0f;
            w.pos = w.prevPos = PackedPoint();
            w.PredictSearchWindow(w.pos, w.prevPos, w.windowSize, test);
        } else if (w.HasVelocity()) {
            if (!half) {
                // A minimum-size window jumps to 200, or 100 at half resolution, which covers the
                // same area. A larger window keeps its size.
                if (w.windowSize <= 20) w.windowSize = 200;
                other.windowSize = w.windowSize / 2;
            } else {
                if (w.windowSize <= 10) w.windowSize = 100;
                other.windowSize = 2 * w.windowSize;
            }
            extrapolate();
        }
    }
    // Keeps both blocks current. The choice of resolution reads the full window and the track
    // drawing reads the full position, even while the half block is doing the work.
    MirrorBlock(w, other, half ? 2.0f : 0.5f, PointTest(arena, half ? 1 : 2));
}

void HZN_TrackingFunctionBody::TrackBody(HZN_OneRat& animal, const ArenaView* arena)
{
    HZN_WholeBody& b = animal.body;
    if (overlay_ == nullptr || !overlay_->IsAllocated()) return;
    b.halfResolution = UseHalfResolutionForBody(animal);
    HZN_TrackImages* images = WorkingImages(b.halfResolution);
    if (images->colorFrame.empty() && b.halfResolution) {
        // No half-size frame this time: stay at full resolution.
        b.halfResolution = false;
        images = WorkingImages(false);
    }
    if ((images->colorFrame.empty() && images->greyFrame.empty()) || images->currentBinary == nullptr) return;

    // The silhouette of the last found frame is this frame's previous one; a
    // switch of resolution starts the motion measure over.
    if (motionHalf_ != b.halfResolution) current_.image = nullptr;
    previous_ = current_;
    current_ = MotionImage{};
    motionHalf_ = b.halfResolution;

    // Saved now because UpdatePosition overwrites both, and the track segment drawn at the end
    // starts from them.
    const bool wasFound = b.foundPrevious;
    const PackedPoint from = b.full.prevPos;
    const cv::Rect r = Region(b.Working(), *images);
    if (!r.empty()) {
        if (useBackground && backgroundAvailable && !images->background.empty())
            PrepareBackground(*images, r, b.threshold);
        else
            PreparePlain(*images, r, b.threshold);
    }
    // Also called with an empty window, so that the loss is registered and UpdatePosition can move
    // or widen the search.
    FindBody(b, *images, r);
    if (motionEnabled) ComputeMotion(*images);
    if (!b.found) current_.image = nullptr;

    // Clipping comes last so that it also cuts the filled contours at the arena.
    if (DrawsContours()) {
        overlay_->ClearContourLayer();
        overlay_->DrawObjectContour(b);
        overlay_->FillAllContours(b);
        overlay_->ClipContourLayerToArena(arena);
    }
    UpdatePosition(b, arena);

    overlay_->UpdateTrackObjectSpeed(b);
    // A lost frame still adds a point to the trail, the lost marker, in place of a position.
    overlay_->AddTrailPoint(b, b.found ? b.full.pos : PackedPoint::Lost(), arena);
    overlay_->DrawObjectTrackFrom(b, from, wasFound, arena, false);
}

void HZN_TrackingFunctionBody::ShowRecordedBody(HZN_OneRat& animal, const ArenaView* arena)
{
    HZN_WholeBody& b = animal.body;
    if (overlay_ == nullptr) return;
    overlay_->ClearContourLayer();
    if (b.found && arena != nullptr && arena->HasShapes() &&
        !arena->ContainsPoint(static_cast<int>(b.full.x), static_cast<int>(b.full.y)))
        b.found = false;
    // Only a found position extends the trail; unlike TrackBody, no lost marker is added here.
    if (b.found) {
        overlay_->AddTrailPoint(b, b.full.pos, arena);
        overlay_->DrawObjectTrackFrom(b, b.full.prevPos, b.foundPrevious, arena, false);
    }
    // Updated after drawing, since the segment above starts at the previous position. The next
    // call continues from here.
    b.foundPrevious = b.found;
    b.full.prevX = b.full.x;
    b.full.prevY = b.full.y;
    b.full.prevPos = b.full.pos;
}

}  // namespace brennot
