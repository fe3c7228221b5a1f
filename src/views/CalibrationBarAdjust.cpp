/*
 * Turns mouse events into new end points for a bar that is read and written only through hooks.
 * Press picks the grabbed part, Move shifts it and writes the bar back, and Release reports a
 * refusal. Between events only the grab, the last mouse point and the refusal flag are kept, so
 * Move does nothing until a Press has hit the bar.
 */
#include "views/CalibrationBarAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brennot::views {

namespace {
constexpr int kGrabDistance = 4;
}  // namespace

CalibrationBarAdjust::CalibrationBarAdjust(Bar bar, int frameWidth, int frameHeight, Hooks hooks)
    : bar_(bar), width_(std::max(1, frameWidth)), height_(std::max(1, frameHeight)), hooks_(std::move(hooks))
{
}

int CalibrationBarAdjust::PixelLength(Bar bar, const Ends& e)
{
    const int dx = e[2] - e[0], dy = e[3] - e[1];
    switch (bar) {
    case kHorizontalBar: return std::abs(dx);
    case kVerticalBar: return std::abs(dy);
    // The products are formed in double, where they cannot overflow int. Differences of 3 and 3
    // give sqrt(18) = 4.24, cut to 4.
    default: return static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    }
}

void CalibrationBarAdjust::Press(int x, int y)
{
    if (!hooks_.get) return;
    const Ends e = hooks_.get();
    refusedInGrab_ = false;
    grab_ = kNone;
    // End 1 is tested first, so it wins where both ends are within reach.
    if (std::abs(x - e[0]) <= kGrabDistance && std::abs(y - e[1]) <= kGrabDistance) {
        grab_ = kEnd1;
    } else if (std::abs(x - e[2]) <= kGrabDistance && std::abs(y - e[3]) <= kGrabDistance) {
        grab_ = kEnd2;
    } else {
        // Within 4 pixels of the segment and between its ends.
        const double dx = e[2] - e[0], dy = e[3] - e[1];
        const double len2 = dx * dx + dy * dy;
        if (len2 > 0) {
            // t is the foot of the perpendicular, 0 at end 1 and 1 at end 2. On a bar from (0, 0)
            // to (10, 0), a press at (5, 3) gives t = 0.5 and distance 3: a hit.
            const double t = ((x - e[0]) * dx + (y - e[1]) * dy) / len2;
            const double px = e[0] + t * dx, py = e[1] + t * dy;
            if (t >= 0 && t <= 1 && std::hypot(x - px, y - py) <= kGrabDistance) grab_ = kWhole;
        }
    }
    lastX_ = x;
    lastY_ = y;
}

void CalibrationBarAdjust::Move(int x, int y)
{
    if (grab_ == kNone || !hooks_.get || !hooks_.set) return;
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    Ends e = hooks_.get();
    if (grab_ == kEnd1 || grab_ == kEnd2) {
        const int i = grab_ == kEnd1 ? 0 : 2;
        if (bar_ != kVerticalBar) e[i] = x;
        if (bar_ != kHorizontalBar) e[i + 1] = y;
    } else {
        // The whole bar, both ends kept inside the frame.
        int dx = x - lastX_, dy = y - lastY_;
        // One shift for both ends keeps the length. With ends at x = 10 and 30 in a width of 100,
        // dx stays within -10 to 69.
        dx = std::clamp(dx, -std::min(e[0], e[2]), width_ - 1 - std::max(e[0], e[2]));
        dy = std::clamp(dy, -std::min(e[1], e[3]), height_ - 1 - std::max(e[1], e[3]));
        e = {e[0] + dx, e[1] + dy, e[2] + dx, e[3] + dy};
    }
    lastX_ = x;
    lastY_ = y;
    if (PixelLength(bar_, e) < 1) {
        // The factor would divide by a zero length: the bar keeps its last one.
        refusedInGrab_ = true;
        return;
    }
    hooks_.set(e);
    if (hooks_.changed) hooks_.changed();
}

void CalibrationBarAdjust::Release()
{
    grab_ = kNone;
    // The state is reset before the hook runs, so the hook sees no grab.
    const bool refused = refusedInGrab_;
    refusedInGrab_ = false;
    if (refused && hooks_.refused) hooks_.refused();
}

std::vector<std::array<int, 4>> CalibrationBarAdjust::Overlay() const
{
    if (!hooks_.get) return {};
    return {hooks_.get()};
}

void CalibrationBarAdjust::End()
{
    grab_ = kNone;
    if (hooks_.ended) hooks_.ended();
}

}  // namespace brennot::views
