#pragma once
// A timer thread that calls a tick at absolute deadlines start + n * period,
// so ticks do not drift. When a tick overruns, the deadlines it missed are
// skipped (and counted) and the timer stays on its grid.
//
// Threading: Start(), Stop() and Running() may be called from any thread,
// including from inside the tick. Stop() never waits for a tick that is
// already running, so it cannot deadlock when its caller holds a lock that
// the tick takes: when Stop() returns no new tick will start, though one
// that had already begun may still be finishing. StopAndWait() also waits
// for that tick; call it holding no lock the tick takes. The destructor
// behaves like StopAndWait() (like Stop() when run by the tick itself).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/RecursiveLock.h"

namespace brennot::platform {

class PeriodicTimer {
public:
    /// The timer's thread carries `threadName` (15 characters at most).
    explicit PeriodicTimer(std::string threadName = "brennot-timer") : threadName_(std::move(threadName)) {}
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    /// Starts ticking; the first tick comes one period after the call. False
    /// when already running, for a period that is not positive, an empty
    /// tick, or when the thread could not be created.
    bool Start(std::chrono::microseconds period, std::function<void()> tick);
    void Stop();
    /// Stops and waits until no tick runs any more. Must not be called with a
    /// lock held that the tick takes; from inside the tick it acts like Stop().
    void StopAndWait();
    bool Running() const;
    /// Deadlines skipped because a tick overran, since Start().
    std::uint64_t MissedTicks() const;

private:
    struct State;
    void RequestStop(bool wait);

    const std::string threadName_;
    // Ranked: the run's state lock (a leaf) is taken under it. Guards the
    // members below.
    mutable RecursiveLock mutex_{LockRank::kTimer, "periodic timer"};
    std::shared_ptr<State> state_;  // the current run, if any
    std::thread thread_;            // its worker
};

}  // namespace brennot::platform
