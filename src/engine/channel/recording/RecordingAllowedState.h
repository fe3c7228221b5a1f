#pragma once
// Whether recording is allowed: disabled at once by an oversized object,
// allowed again after a run of acceptable frames.

#include <atomic>
#include <optional>

#include "engine/frames/TrackingType.h"

namespace brennot {

/// The recording-allowed state of one source (1 allowed, 0 disabled) with
/// its counter of consecutive acceptable frames. The engine lock guards the
/// step; the state itself may be read from any thread (the status bar).
class RecordingAllowedState {
public:
    /// Runs the per-frame step. Returns the value to post (message 1027,
    /// wParam 1 allowed / 0 disabled) when the state changed.
    /// `limit` is the frame rate of the path: limit + 1 consecutive acceptable
    /// frames allow recording again.
    std::optional<int> Update(TrackingType trackingType, bool oversized, bool acceptable, int limit);

    void Reset()
    {
        allowed_ = true;
        counter_ = 0;
    }
    bool Allowed() const { return allowed_.load(std::memory_order_relaxed); }
    int Counter() const { return counter_; }

private:
    std::atomic<bool> allowed_{true};
    int counter_ = 0;
};

}  // namespace brennot
