#pragma once
// The program-wide event settings.

#include <atomic>

namespace brennot {

/// Whether events are computed while armed, whether a lost object ends an
/// active event, and after how long. Read by the frame threads of every
/// source, set by the settings readers and the global property window.
class HZN_EventGlobal {
public:
    static constexpr double kDefaultInterruptDelay = 5.0;

    virtual ~HZN_EventGlobal() = default;

    void ResetGlobalEventSettings()
    {
        computeWhenArmed = false;
        interruptWhenLost = true;
        interruptDelay = kDefaultInterruptDelay;
    }

    /// Events are computed and outputs driven while armed, before recording.
    std::atomic<bool> computeWhenArmed{false};
    /// An active event ends when its object has been lost for the delay.
    std::atomic<bool> interruptWhenLost{true};
    /// Seconds (negative values count as 0).
    std::atomic<double> interruptDelay{kDefaultInterruptDelay};
};

}  // namespace brennot
