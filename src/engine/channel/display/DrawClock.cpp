#include "engine/channel/display/DrawClock.h"

#include <cmath>

namespace brennot {

bool DrawClock::Decide(double timeSeconds, int trackingFps)
{
    if (trackingFps <= limit_) return lastDecision_ = true;
    if (!resetRequested_ && timeSeconds < base_) resetRequested_ = true;  // the counter restarted
    if (resetRequested_) {
        resetRequested_ = false;
        base_ = timeSeconds;
        lastTick_ = 0;
        return lastDecision_ = true;
    }
    // The small allowance keeps frame times such as k / 30 on their exact
    // tick, so the pattern is regular (two of three frames at 30 fps).
    const long long tick = static_cast<long long>(std::floor((timeSeconds - base_) / tick_ + 1e-6));
    // A frame that skips a tick (a dropped frame) is still the first of its
    // tick and is drawn.
    const bool draw = tick > lastTick_;
    lastTick_ = tick;
    return lastDecision_ = draw;
}

}  // namespace brennot
