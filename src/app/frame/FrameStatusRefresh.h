#pragma once
// The main frame's once-a-second refresh (timer 100): the status bar's
// texts (dropped frames, the recording state and each source's caption,
// the frame timing, queued frames, what is recorded, the frame rate), the
// pauses and resumes the recording system made logged once each, then the
// clock and video watchdog, whose losses stop every running recording; and
// the engines' reports of the tracked object (WM_USER+3).
//
// Threading: user-interface thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "recording/control/ClockSignalWatchdog.h"

namespace brennot::frame {

class AppContext;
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
    /// The program's own pause or resume of `source` (-1: every source):
    /// the change it makes is not the recording system's.
    void NoteOwnPause(int source);

    recording::ClockSignalWatchdog& Watchdog() { return watchdog_; }
    /// The watchdog's time in seconds (a steady clock; tests set their own).
    std::function<double()> now;

private:
    recording::WatchdogSample Sample() const;
    void StopRecordings();
    /// "Ready to record %s", "Recording %s" or "Paused recording %s" for
    /// every source in use, while armed or recording.
    void RefreshCaptions();
    /// "Recording enabled" with the number of every enabled camera, or which
    /// camera's detected objects keep a recording from starting.
    std::string RecordingEnabledText() const;
    /// The name a source's caption and lines show: its video's, or its data
    /// file's when only the data is recorded.
    std::string CaptionName(int source) const;
    /// A writing recorder paused or resumed since the last tick, not by the
    /// program itself: the recording system did it (C138/C139, or C191/C192
    /// for a recording the system started by itself).
    void LogOutsidePauses();
    /// The message pane's recording line and the progress pane's share of
    /// the room used.
    void RefreshRecordedText();
    /// What the message pane says while nothing records: that the volume
    /// of the next recording has no room, or cannot be read; "No files
    /// being recorded" otherwise.
    std::string IdleText() const;

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    recording::ClockSignalWatchdog watchdog_;
    bool captionsShown_ = false;
    /// The idle text last written ("No files being recorded" stands for
    /// whatever others write there).
    std::string idleText_ = "No files being recorded";
    /// Per source: paused at the last tick (-1: not writing then).
    std::array<signed char, 8> seenPaused_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<bool, 8> ownPause_{};
};

}  // namespace brennot::frame
