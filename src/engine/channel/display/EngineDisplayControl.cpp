// The display's controls the windows, the source slot and the 3D code call:
// clearing the overlay layers, the frozen display and its magnifier, the
// dark/saturated measure and the checkerboard feedback.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/display/EngineDisplay.h"
#include "engine/channel/display/FrameOverlay.h"

namespace brennot {

namespace {

// The radius counts to each side of the picked pixel, so with the zoom below the magnified square
// covers 13 * 11 = 143 pixels each way, 71 on either side of the point.
constexpr int kMagnifierRadius = 6;  // a 13 x 13 neighbourhood
constexpr int kMagnifierZoom = 11;   // each pixel an 11 x 11 block
// Both limits are fractions of the frame's pixels and are compared strictly: a frame with exactly
// half its pixels black does not yet count as dark.
constexpr double kVerdictDarkLimit = 0.5;
constexpr double kVerdictSaturatedLimit = 0.02;

}  // namespace

// ---- Overlay layers ------------------------------------------------------------

void EngineDisplay::PresentOverlayNow()
{
    // Callers such as ClearOverlay already hold a guard when they get here, so Guard() has to
    // allow nested use on one thread.
    auto guard = Guard();
    // With the view closed nothing is presented and the renderer is not woken; changes already
    // made to the layers stay in them for a later present.
    if (!engine_.Source().Values().videoViewOpen) return;
    PresentFrame();
    engine_.WakeRenderIfCurrent();
}

// Empties all three layers under one guard and presents at most once, after the last clear, so no
// half-cleared state is shown. With present false the window keeps its old picture until something
// else presents.
void EngineDisplay::ClearOverlay(bool present)
{
    auto guard = Guard();
    const auto layersAccess = engine_.GetTrackOverlay();
    TrackOverlay& layers = *layersAccess;
    layers.ClearWholeTrack();
    layers.ClearPartialTrack();
    layers.ClearContourLayer();
    if (present) PresentOverlayNow();
}

// Removes only the partial track; the whole track and the contour layer keep their content.
void EngineDisplay::ClearTrailLayer(bool redraw)
{
    auto guard = Guard();
    // The rings restart with their next point, so no segment is erased
    // from the cleared image.
    engine_.GetTrackOverlay()->ClearPartialTrack();
    if (redraw) PresentOverlayNow();
}

void EngineDisplay::ClearTrackLayer(bool redraw)
{
    auto guard = Guard();
    engine_.GetTrackOverlay()->ClearWholeTrack();
    if (redraw) PresentOverlayNow();
}

// ---- Frozen display -------------------------------------------------------------

void EngineDisplay::SetFreezeDisplay(bool freeze)
{
    auto guard = Guard();
    // Only the change from running to frozen arms the capture. A second call with true while
    // already frozen leaves the flag alone, so the kept picture is not replaced by a later frame.
    if (freeze && !freezeDisplay_) freezeCaptureOneShot_ = true;
    // Unfreezing before the capture was taken cancels it; otherwise TakeFreezeCapture would still
    // report a capture for a display that is running again.
    if (!freeze) freezeCaptureOneShot_ = false;
    freezeDisplay_ = freeze;
}

// ---- Freeze magnifier -----------------------------------------------------------

void EngineDisplay::SetMagnifier(bool on)
{
    auto guard = Guard();
    magnifier_ = on;
}

// The point is in frame pixels and is stored unchecked; DrawMagnifier does the clipping, so a
// point at or beyond the border is allowed here.
void EngineDisplay::SetMagnifierPoint(int x, int y)
{
    auto guard = Guard();
    magnifierX_ = x;
    magnifierY_ = y;
}

bool EngineDisplay::IsMagnifierOn() const
{
    auto guard = Guard();
    return magnifier_;
}

// Drops the label state and both freeze flags together, so no capture stays pending from before.
// The magnifier switch and its point are kept.
void EngineDisplay::ResetFrameState()
{
    auto guard = Guard();
    overlay_->ClearLabelState();
    freezeDisplay_ = false;
    freezeCaptureOneShot_ = false;
}

bool EngineDisplay::IsFrozen() const
{
    auto guard = Guard();
    return freezeDisplay_;
}

// Reads and clears the flag under one guard, so each arming by SetFreezeDisplay yields true
// exactly once.
bool EngineDisplay::TakeFreezeCapture()
{
    auto guard = Guard();
    const bool capture = freezeCaptureOneShot_;
    freezeCaptureOneShot_ = false;
    return capture;
}

void EngineDisplay::KeepFrozenFrame()
{
    auto guard = Guard();
    const auto workingAccess = engine_.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    // The smaller size bounds the copy, so neither buffer is overrun if the working frame and the
    // copy differ in size. SizeFreezeCopy has to run first, as an unsized copy takes no picture.
    std::memcpy(freezeCopy_.data(), working.data(), std::min(freezeCopy_.size(), working.size()));
}

void EngineDisplay::ShowFrozenFrame()
{
    auto guard = Guard();
    const auto workingAccess = engine_.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    // Restoring the whole picture first also wipes the magnified square of the previous call;
    // without this, moving the point would leave old squares behind. The magnifier must therefore
    // come after the copy.
    std::memcpy(working.data(), freezeCopy_.data(), std::min(freezeCopy_.size(), working.size()));
    DrawMagnifier();
}

void EngineDisplay::SizeFreezeCopy(std::size_t bytes)
{
    auto guard = Guard();
    freezeCopy_.Allocate(bytes);
}

// Reads source pixels from the frozen copy and writes the enlarged blocks into the working frame.
// Reading from the working frame instead would enlarge blocks that this same loop had already
// painted.
void EngineDisplay::DrawMagnifier()
{
    auto guard = Guard();
    const int width = engine_.GetFrameWidth(), height = engine_.GetFrameHeight();
    if (!magnifier_ || width <= 0 || height <= 0) return;
    const std::size_t step = static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep);
    const std::size_t needed = step * static_cast<std::size_t>(height);
    // Both buffers must hold every row at the full step, since the loops below address them by row
    // without further checks.
    if (freezeCopy_.size() < needed || engine_.WorkingBuffer()->size() < needed) return;
    const int px = magnifierX_, py = magnifierY_;
    const std::uint8_t* src = freezeCopy_.data();
    std::uint8_t* dst = engine_.WorkingBuffer()->data();
    const int half = kMagnifierZoom / 2;
    // Source rows outside the frame are skipped, not repeated: with the point at row 2 the loop
    // runs from 0 to 8, and the space for the missing rows keeps the normal picture.
    for (int sy = std::max(py - kMagnifierRadius, 0); sy <= std::min(py + kMagnifierRadius, height - 1); ++sy) {
        // The block of source row sy, centred so that the picked pixel's
        // block is centred on the picked point; clipped to the frame.
        const int top = py + (sy - py) * kMagnifierZoom - half;
        // For a point at row 100, source row 100 fills rows 95 to 105 and source row 101 fills 106
        // to 116, so neighbouring blocks meet without gap or overlap.
        const int y0 = std::max(top, 0), y1 = std::min(top + kMagnifierZoom, height);
        for (int sx = std::max(px - kMagnifierRadius, 0); sx <= std::min(px + kMagnifierRadius, width - 1); ++sx) {
            const int left = px + (sx - px) * kMagnifierZoom - half;
            const int x0 = std::max(left, 0), x1 = std::min(left + kMagnifierZoom, width);
            // Near a border whole blocks can fall outside: with the point at column 10, source
            // column 4 gives left = 10 - 66 - 5 = -61 and x1 = -50, below x0 = 0.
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

EngineDisplay::DarkSaturatedMeasure EngineDisplay::MeasureDarkAndSaturated(const std::uint8_t* frame, double darkLimit,
                                                                           double saturatedLimit)
{
    auto guard = Guard();
    const int width = engine_.GetFrameWidth(), height = engine_.GetFrameHeight();
    DarkSaturatedMeasure m;
    // The sides are widened before the product, so large frames do not overflow int, and a
    // negative side counts as zero pixels.
    const std::size_t pixels = static_cast<std::size_t>(std::max(width, 0)) *
                               static_cast<std::size_t>(std::max(height, 0));
    // A null frame or an empty geometry skips the count, which also keeps the divisions below from
    // dividing by zero.
    if (frame != nullptr && pixels > 0) {
        const std::size_t step = static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep);
        std::size_t dark = 0, white = 0;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* p = frame + static_cast<std::size_t>(y) * step;
            for (int x = 0; x < width; ++x, p += 4) {
                // The pixel's colour: its three colour bytes (the fourth is
                // not part of the value).
                if ((p[0] | p[1] | p[2]) == 0) ++dark;
                // The AND is 0xFF only when all three bytes are 255: one byte of 254 is enough to
                // keep a pixel out. The OR above works the other way round and is 0 only for pure
                // black.
                if ((p[0] & p[1] & p[2]) == 0xFF) ++white;
            }
        }
        m.darkFraction = static_cast<double>(dark) / static_cast<double>(pixels);
        m.saturatedFraction = static_cast<double>(white) / static_cast<double>(pixels);
    }
    // Strict comparison again: at 640 x 480 and a saturated limit of 0.02, 6144 white pixels are
    // exactly the limit and still pass, 6145 do not.
    m.dark = darkLimit < m.darkFraction;
    m.saturated = saturatedLimit < m.saturatedFraction;
    // GetDarkSaturated returns this result, and the measure made by DrawCheckerboardVerdict
    // replaces it too.
    lastDarkSaturated_ = m;
    return m;
}

EngineDisplay::DarkSaturatedMeasure EngineDisplay::GetDarkSaturated() const
{
    auto guard = Guard();
    return lastDarkSaturated_;
}

void EngineDisplay::DrawCornerMarks(std::span<const CheckerCorner> corners)
{
    cv::Mat& layer = engine_.GetTrackOverlay()->ContourLayer();
    if (layer.empty()) return;
    for (const CheckerCorner& c : corners) {
        // Rounding a NaN or an infinity with lround gives no defined value, so such corners are
        // left out.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
        // Corner heights count upwards from the bottom while image rows count downwards: in a
        // layer of 480 rows, y = 100 lands on row 380.
        const cv::Point at(static_cast<int>(std::lround(c.x)), layer.rows - static_cast<int>(std::lround(c.y)));
        cv::circle(layer, at, 4, cv::Scalar(0, 255, 0, 0), 2, cv::LINE_8);
    }
}

void EngineDisplay::DrawLayerNotice(const std::string& text)
{
    const auto layersAccess = engine_.GetTrackOverlay();
    TrackOverlay& layers = *layersAccess;
    cv::Mat& layer = layers.ContourLayer();
    if (layer.empty() || text.empty()) return;
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, layers.fontFace, 1.0, 1, &baseline);
    std::uint8_t r = 0, g = 0, b = 0;
    GetTimecodeColor(r, g, b);
    // putText takes the left end of the baseline, so the text height plus 10 leaves about 10
    // pixels above the text. A text 200 wide in a 640 layer starts at 440 / 2 - 2 = 218.
    const cv::Point at((layer.cols - size.width) / 2 - 2, size.height + 10);
    cv::putText(layer, text, at, layers.fontFace, 1.0, cv::Scalar(b, g, r, 0), 1, cv::LINE_8);
}

// Adds the marks to whatever the contour layer already holds; only DrawCheckerboardVerdict clears
// it first.
void EngineDisplay::DrawCheckerboardCorners(std::span<const CheckerCorner> corners)
{
    auto guard = Guard();
    DrawCornerMarks(corners);
    PresentOverlayNow();
}

// Returns the notice it drew, or an empty string when the board was found. The marks are drawn in
// both cases, so a failed search still shows the corners it did get.
std::string EngineDisplay::DrawCheckerboardVerdict(std::span<const CheckerCorner> corners, bool found)
{
    auto guard = Guard();
    engine_.GetTrackOverlay()->ClearContourLayer();
    DrawCornerMarks(corners);
    std::string text;
    if (!found) {
        // The measure reads the working frame, not the contour layer, so the marks just drawn do
        // not influence it.
        const DarkSaturatedMeasure m = MeasureDarkAndSaturated(engine_.WorkingBuffer()->data(), kVerdictDarkLimit,
                                                               kVerdictSaturatedLimit);
        // Brightness is tested first: a frame with 60 % black and 3 % white pixels exceeds both
        // limits and is reported as too bright. The corner count matters only when the exposure
        // passes.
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

void EngineDisplay::DrawLowAccuracyNotice()
{
    auto guard = Guard();
    DrawLayerNotice("Low accuracy");
    PresentOverlayNow();
}

}  // namespace brennot
