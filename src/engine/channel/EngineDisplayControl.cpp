// Control operations the windows, the source slot and the 3D code call:
// clearing the overlay layers, tracker and track resets, the freeze
// magnifier, the dark/saturated measure and the checkerboard feedback, the
// camera sub-mode, single calibration bar ends, the reprocess request and
// the settings memory file.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/Engine3DServices.h"
#include "engine/channel/SettingsMemoryFile.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_AvCG.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"

namespace brennot {

namespace {

// With the zoom below, the magnified patch is 13 * 11 = 143 pixels on a side and reaches 6 * 11 +
// 5 = 71 pixels each way from the picked point.
constexpr int kMagnifierRadius = 6;  // a 13 x 13 neighbourhood
constexpr int kMagnifierZoom = 11;   // each pixel an 11 x 11 block
// Both limits are fractions of the frame's pixels. At 640 x 480 (307200 pixels) the verdict needs
// more than 153600 black pixels for dark, or more than 6144 white ones for saturated.
constexpr double kVerdictDarkLimit = 0.5;
constexpr double kVerdictSaturatedLimit = 0.02;

}  // namespace

// ---- Overlay layers ------------------------------------------------------------

void ChannelEngine::PresentOverlayNow()
{
    // The callers here hold the engine lock. A woken render thread needs that lock to draw, so it
    // waits until the caller has finished, and by then the frame has been presented.
    if (!videoViewOpen_) return;
    PresentFrame();
    WakeRenderIfCurrent();
}

void ChannelEngine::ClearOverlay(bool present)
{
    std::lock_guard<ChannelEngine> guard(*this);
    trackOverlay_.ClearWholeTrack();
    trackOverlay_.ClearPartialTrack();
    trackOverlay_.ClearContourLayer();
    // Without `present` the layers are already empty, but the picture on show keeps the old marks
    // until something else presents a frame.
    if (present) PresentOverlayNow();
}

void ChannelEngine::ClearTrailLayer(bool redraw)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The rings restart with their next point, so no segment is erased
    // from the cleared image.
    trackOverlay_.ClearPartialTrack();
    if (redraw) PresentOverlayNow();
}

void ChannelEngine::ClearTrackLayer(bool redraw)
{
    std::lock_guard<ChannelEngine> guard(*this);
    trackOverlay_.ClearWholeTrack();
    if (redraw) PresentOverlayNow();
}

// ---- Tracker and track resets ----------------------------------------------------

void ChannelEngine::ApplyTrackingMode(TrackingType mode)
{
    // The order matters: the new type is set first, then the old state is dropped, and only then
    // is the tracking area handed to the kind of object now tracked. Types without a case of their
    // own get just the reset and the redraw.
    std::lock_guard<ChannelEngine> guard(*this);
    SetTrackingType(mode);
    tracking_.ResetTrackingState();
    switch (mode) {
    case TrackingType::kBody: tracking_.ApplyTrackingAreaToBody(); break;
    case TrackingType::kLed:
        // Moving the LEDs into the area forgets their vectors.
        tracking_.ApplyTrackingAreaToLeds();
        tracking_.UpdateLedColorVectors();
        break;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: tracking_.ApplyTrackingAreaToMarkers(); break;
    default: break;
    }
    PresentOverlayNow();
}

void ChannelEngine::ResetBodyTracking()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The tracking window, the re-initialise flag, the motion images and
    // the file's reprocess request.
    tracking_.ApplyTrackingAreaToBody();
    // Other processing modes leave the flag as it was; it is not switched off for them.
    if (processingMode_ == ProcessingMode::kCamera || processingMode_ == ProcessingMode::kStandard)
        tracking_.BodyTracker().motionEnabled = true;
}

void ChannelEngine::ResetBodyTrack()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Restarts the stored trail only. This method neither clears an overlay layer nor presents a
    // frame; ClearTrailLayer and ClearTrackLayer do that.
    if (rat_) rat_->body.ResetTrail();
}

void ChannelEngine::ResetAveragedTrack()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (rat_) rat_->averagedCentre.ResetTrail();
}

void ChannelEngine::ResetAveragedCentGrav()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!rat_) return;
    // Its run-time state only: which LEDs and markers it averages, whether
    // it is shown and its colours are settings and stay.
    HZN_AvCG& a = rat_->averagedCentre;
    a.ResetTrail();
    a.ResetSpeed();
    // Lowering both flags and the lost count makes the centre start like one that was not seen in
    // the frame before.
    a.found = false;
    a.foundPrevious = false;
    a.framesLost = 0;
}

// ---- Freeze magnifier -----------------------------------------------------------

void ChannelEngine::SetMagnifier(bool on)
{
    std::lock_guard<ChannelEngine> guard(*this);
    magnifier_ = on;
}

void ChannelEngine::SetMagnifierPoint(int x, int y)
{
    // The point is stored unchecked, even outside the frame, because DrawMagnifier clips to the
    // frame. Nothing is redrawn here.
    std::lock_guard<ChannelEngine> guard(*this);
    magnifierX_ = x;
    magnifierY_ = y;
}

void ChannelEngine::DrawMagnifier()
{
    // Takes no lock, unlike the two setters, so the caller has to hold the engine lock. Pixels are
    // read from the freeze copy and written to the working frame, so enlarged blocks never become
    // the source of later ones.
    if (!magnifier_ || width_ <= 0 || height_ <= 0) return;
    const std::size_t step = static_cast<std::size_t>(frame_.workingStep);
    const std::size_t needed = step * static_cast<std::size_t>(height_);
    // A freeze copy that is missing or belongs to a smaller frame draws nothing, rather than being
    // read past its end.
    if (freezeCopy_.size() < needed || workingFrame_.size() < needed) return;
    const int px = magnifierX_, py = magnifierY_;
    const std::uint8_t* src = freezeCopy_.data();
    std::uint8_t* dst = workingFrame_.data();
    const int half = kMagnifierZoom / 2;
    // Only source rows inside the frame are visited. For py = 2 these are rows 0 to 8 instead of
    // -4 to 8.
    for (int sy = std::max(py - kMagnifierRadius, 0); sy <= std::min(py + kMagnifierRadius, height_ - 1); ++sy) {
        // The block of source row sy, centred so that the picked pixel's
        // block is centred on the picked point; clipped to the frame.
        const int top = py + (sy - py) * kMagnifierZoom - half;
        const int y0 = std::max(top, 0), y1 = std::min(top + kMagnifierZoom, height_);
        for (int sx = std::max(px - kMagnifierRadius, 0); sx <= std::min(px + kMagnifierRadius, width_ - 1); ++sx) {
            // For px = 100, source column 94 fills columns 29 to 39, column 100 fills 95 to 105
            // and column 106 fills 161 to 171, so the blocks join without gaps.
            const int left = px + (sx - px) * kMagnifierZoom - half;
            const int x0 = std::max(left, 0), x1 = std::min(left + kMagnifierZoom, width_);
            // Near a border a block can lie wholly outside: with px = 2, source column 0 gives
            // left = -25, hence x0 = 0 and x1 = -14.
            if (x0 >= x1 || y0 >= y1) continue;
            const std::uint8_t* pixel = src + static_cast<std::size_t>(sy) * step + static_cast<std::size_t>(sx) * 4;
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* out = dst + static_cast<std::size_t>(y) * step + static_cast<std::size_t>(x0) * 4;
                for (int x = x0; x < x1; ++x, out += 4) std::memcpy(out, pixel, 3);  // the fourth byte stays
            }
        }
    }
}

// ---- Dark and saturated pixels, checkerboard feedback -------------------------

ChannelEngine::DarkSaturatedMeasure ChannelEngine::MeasureDarkAndSaturated(const std::uint8_t* frame, double darkLimit,
                                                                           double saturatedLimit)
{
    DarkSaturatedMeasure m;
    // Negative sizes are raised to 0 before the cast, since they would otherwise turn into huge
    // unsigned counts. A zero product also skips the division below.
    const std::size_t pixels = static_cast<std::size_t>(std::max(width_, 0)) *
                               static_cast<std::size_t>(std::max(height_, 0));
    if (frame != nullptr && pixels > 0) {
        const std::size_t step = static_cast<std::size_t>(frame_.workingStep);
        std::size_t dark = 0, white = 0;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* p = frame + static_cast<std::size_t>(y) * step;
            for (int x = 0; x < width_; ++x, p += 4) {
                // The pixel's colour: its three colour bytes (the fourth is
                // not part of the value).
                if ((p[0] | p[1] | p[2]) == 0) ++dark;
                if ((p[0] & p[1] & p[2]) == 0xFF) ++white;
            }
        }
        m.darkFraction = static_cast<double>(dark) / static_cast<double>(pixels);
        m.saturatedFraction = static_cast<double>(white) / static_cast<double>(pixels);
    }
    // The comparisons are strict, so a fraction equal to its limit does not count. Both flags can
    // be set for one frame, for example with 60 % black and 3 % white pixels under the verdict
    // limits.
    m.dark = darkLimit < m.darkFraction;
    m.saturated = saturatedLimit < m.saturatedFraction;
    // The result is also kept when there was no frame to measure, replacing the previous one.
    lastDarkSaturated_ = m;
    return m;
}

void ChannelEngine::DrawCornerMarks(std::span<const CheckerCorner> corners)
{
    cv::Mat& layer = trackOverlay_.ContourLayer();
    if (layer.empty()) return;
    for (const CheckerCorner& c : corners) {
        // Rounding NaN or infinity with lround has no defined result, so such corners are left
        // out.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
        // Corner y runs upwards from the bottom edge while image rows run downwards: in a layer of
        // 480 rows, y = 100.4 lands on row 380.
        const cv::Point at(static_cast<int>(std::lround(c.x)), layer.rows - static_cast<int>(std::lround(c.y)));
        cv::circle(layer, at, 4, cv::Scalar(0, 255, 0, 0), 2, cv::LINE_8);
    }
}

void ChannelEngine::DrawLayerNotice(const std::string& text)
{
    cv::Mat& layer = trackOverlay_.ContourLayer();
    if (layer.empty() || text.empty()) return;
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, trackOverlay_.fontFace, 1.0, 1, &baseline);
    std::uint8_t r = 0, g = 0, b = 0;
    // This getter takes the engine lock, which the callers already hold, so it relies on that lock
    // being recursive.
    display_.GetTimecodeColor(r, g, b);
    // putText takes the left end of the baseline, so adding the text height leaves about 10 pixels
    // above the text. A text 200 wide in a layer 640 wide starts at column 218.
    const cv::Point at((layer.cols - size.width) / 2 - 2, size.height + 10);
    cv::putText(layer, text, at, trackOverlay_.fontFace, 1.0, cv::Scalar(b, g, r, 0), 1, cv::LINE_8);
}

void ChannelEngine::DrawCheckerboardCorners(std::span<const CheckerCorner> corners)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Marks are added to what the contour layer already shows; unlike the verdict, this does not
    // clear it first.
    DrawCornerMarks(corners);
    PresentOverlayNow();
}

std::string ChannelEngine::DrawCheckerboardVerdict(std::span<const CheckerCorner> corners, bool found)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Removes the marks and text of the previous attempt, together with any object contours, which
    // share this layer.
    trackOverlay_.ClearContourLayer();
    DrawCornerMarks(corners);
    // Stays empty when the board was found, so the caller can read an empty return as success.
    std::string text;
    if (!found) {
        const DarkSaturatedMeasure m = MeasureDarkAndSaturated(workingFrame_.data(), kVerdictDarkLimit,
                                                               kVerdictSaturatedLimit);
        // Brightness is judged before the corners, as it can explain why they are missing.
        // Saturation comes first, so a frame that is both dark and saturated reads "Too bright".
        if (m.saturated)
            text = "Too bright";
        else if (m.dark)
            text = "Too dark";
        else if (corners.empty())
            text = "Wrong or part board";
        else
            text = "Cannot find all corners";
        DrawLayerNotice(text);
    }
    PresentOverlayNow();
    return text;
}

void ChannelEngine::DrawLowAccuracyNotice()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The layer is not cleared, so corner marks drawn before stay visible under the notice.
    DrawLayerNotice("Low accuracy");
    PresentOverlayNow();
}

// ---- Source state, reprocess, settings memory file -----------

void ChannelEngine::SetCameraSubMode(int mode)
{
    std::lock_guard<ChannelEngine> guard(*this);
    cameraSubMode_ = mode;
}

void ChannelEngine::RequestFrameReprocess()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // -1 is no valid frame number, so the frame on show no longer passes for the one last handled.
    // Without an open file that has recorded data the request is dropped.
    if (files_.IsFileOpen() && files_.RecordedData()) files_.SetLastFrame(-1);
}

SettingsMemoryFile& ChannelEngine::CreateSettingsMemoryFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    // Replaces a file that was created but not committed, and its contents are lost. The returned
    // reference ends with the next create or commit, and the lock is already released when the
    // caller writes through it.
    settingsMemoryFile_ = std::make_unique<SettingsMemoryFile>();
    return *settingsMemoryFile_;
}

bool ChannelEngine::CommitSettingsMemoryFile()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!settingsMemoryFile_) return false;
    const std::span<const std::uint8_t> bytes = settingsMemoryFile_->Bytes();
    // The span only views the file's memory, so the bytes are copied before the reset below frees
    // it. A second commit without a new file returns false.
    recording_.SetSettingsRecordSet(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    settingsMemoryFile_.reset();
    return true;
}

// ---- The 3D code's view of the engine ---------------------------------------------

bool ChannelEngine3DServices::IsLedTracking() const
{
    // The lock covers this one query; tracking may change as soon as it returns, so two separate
    // calls need not agree.
    std::lock_guard<ChannelEngine> guard(engine_);
    return engine_.Tracking().IsLedTracking();
}

bool ChannelEngine3DServices::IsMarkerTracking() const
{
    std::lock_guard<ChannelEngine> guard(engine_);
    return engine_.Tracking().IsMarkerTracking();
}

std::vector<Connection3D> ChannelEngine3DServices::Connections() const
{
    // Held from the choice of list to the last copy, so the list cannot change in between. The
    // caller gets values and needs no lock to use them.
    std::lock_guard<ChannelEngine> guard(engine_);
    const bool leds = engine_.Tracking().IsLedTracking();
    if (!leds && !engine_.Tracking().IsMarkerTracking()) return {};
    // LED tracking is asked first and picks both the list and the object count that the
    // connections are checked against.
    CMrkConnect& list = leds ? engine_.Tracking().LedConnections() : engine_.Tracking().MarkerConnections();
    const int objects = leds ? CMrkConnect::kLedCount : CMrkConnect::kMarkerCount;
    std::vector<Connection3D> out;
    for (int n = 0; n < list.GetCount(); ++n) {
        // Skipped entries close up the result, so its positions are not list indices: if entry 1
        // of three is invalid, result 1 holds list entry 2.
        if (!list.IsValidConnection(n, objects)) continue;
        out.push_back(
            {list.GetFirstMarker(n), list.GetSecondMarker(n), list.GetRedF(n), list.GetGreenF(n), list.GetBlueF(n)});
    }
    return out;
}

void ChannelEngine3DServices::DrawCheckerboardCorners(std::span<const CheckerCorner> corners)
{
    // No lock here, as in the two calls below: the engine's own method takes it.
    engine_.DrawCheckerboardCorners(corners);
}

std::string ChannelEngine3DServices::DrawCheckerboardVerdict(std::span<const CheckerCorner> corners, bool found)
{
    return engine_.DrawCheckerboardVerdict(corners, found);
}

void ChannelEngine3DServices::DrawLowAccuracyNotice() { engine_.DrawLowAccuracyNotice(); }

}  // namespace brennot
