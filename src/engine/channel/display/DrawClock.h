#pragma once
// The draw decision of live frames: above a rate limit, one frame per tick.

namespace brennot {

/// Decides per frame whether a frame is drawn. At a tracking rate of
/// `everyFrameUpTo` frames per second or less every frame is drawn;
/// otherwise a frame is drawn when its time falls into a new tick of
/// `tickSeconds` after the clock base. 0.05 s ticks limit drawing to 20
/// frames per second; 0.2 s ticks give the 5 per second slow refresh.
/// Not thread-safe; the engine lock guards it.
class DrawClock {
public:
    DrawClock(double tickSeconds, int everyFrameUpTo) : tick_(tickSeconds), limit_(everyFrameUpTo) {}

    /// The next frame takes its time as the new base (and is drawn).
    void RequestReset() { resetRequested_ = true; }

    /// Decision for a frame at `timeSeconds` at `trackingFps`.
    bool Decide(double timeSeconds, int trackingFps);

    bool Last() const { return lastDecision_; }

private:
    double tick_;
    int limit_;
    bool resetRequested_ = true;
    double base_ = 0.0;
    long long lastTick_ = 0;
    bool lastDecision_ = true;
};

}  // namespace brennot
