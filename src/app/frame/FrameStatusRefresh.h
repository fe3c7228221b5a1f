#pragma once
// The main frame's once-a-second refresh (timer 100): the status bar's
// frame-rate and dropped-frame texts, then the clock and video watchdog,
// whose losses stop every running recording; and the engines' reports of
// the tracked object (WM_USER+3).
//
// Threading: user-interface thread only.

#include <chrono>
#include <cstdint>

#include "recording/control/ClockSignalWatchdog.h"

namespace brennot::frame {

struct AppContext;
class FrameCore;
class FramePorts;

class FrameStatusRefresh {
public:
    FrameStatusRefresh(FrameCore& core, AppContext& app, FramePorts& ports);

    /// The tick of timer 100.
    void Refresh();
    /// WM_USER+3: 0 and 1 the object-absent flag; 2 a clock the box lost, 3
    /// one it found again.
    void OnClockSignal(std::uint64_t state);
    /// A recorder that started by itself, while the recording system was to
    /// start it, is out of step with that system: C898 and its box.
    void CheckRecordingSync();

    recording::ClockSignalWatchdog& Watchdog() { return watchdog_; }
    /// The watchdog's time in seconds (a steady clock; tests set their own).
    std::function<double()> now;

private:
    recording::WatchdogSample Sample() const;
    void StopRecordings();

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    recording::ClockSignalWatchdog watchdog_;
    bool wasRecording_ = false;
};

}  // namespace brennot::frame
