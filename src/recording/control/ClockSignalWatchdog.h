#pragma once
// The once-a-second watchdog of live recordings: the trigger clock that
// paces the cameras and the frames that arrive, watched on the first
// enabled camera. A clock or video signal absent for too many ticks is
// declared lost (with its log line and, once per loss, its box) and every
// running recording is stopped; a signal that comes back is declared found.
//
// Threading: user-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "recording/control/AllSourcesControl.h"

namespace brennot::recording {

/// What one tick sees of the first enabled camera source.
struct WatchdogSample {
    bool cameraConfiguration = false;
    /// The first enabled camera source has a camera.
    bool camera = false;
    /// Frames the source took so far, and its camera frame counter.
    std::uint64_t framesTaken = 0;
    std::uint32_t frameCounter = 0;
    /// The source's nominal frames per second.
    double nominalRate = 30.0;
    /// Seconds since an arbitrary start (a steady clock).
    double now = 0.0;
};

/// What the frame is to do after a tick.
struct WatchdogReport {
    struct Line {
        std::string code;
        std::string text;
    };
    std::vector<Line> lines;
    std::vector<std::string> boxes;
    bool stopRecordings = false;
    /// A signal came back: the recordings are checked against the recording system.
    bool checkSync = false;
};

class ClockSignalWatchdog {
public:
    /// Ticks without clock after which it is lost (on the next one), and
    /// the same for the video.
    static constexpr int kClockTicks = 60;
    static constexpr int kVideoTicks = 10;

    explicit ClockSignalWatchdog(AllSourcesControl& control) : control_(control) {}

    /// One tick (once a second). In the file configuration nothing happens.
    WatchdogReport Tick(const WatchdogSample& sample);

    /// The measured rate of the last tick (frames a second).
    double MeasuredRate() const { return measured_; }
    /// Suppresses the log lines and boxes (the signal states still change).
    bool quiet = false;
    /// The maker's support contact at the end of the boxes.
    std::string supportContact = "Contact Vantor support for help.";

    /// The texts of the two boxes.
    std::string ClockBoxText() const;
    std::string VideoBoxText() const;

private:
    AllSourcesControl& control_;
    bool havePrevious_ = false;
    std::uint64_t previousFrames_ = 0;
    std::uint32_t previousCounter_ = 0;
    double previousTime_ = 0.0;
    double measured_ = 0.0;
};

}  // namespace brennot::recording
