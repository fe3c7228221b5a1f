/*
 * Judges once per tick whether the camera's clock and video still arrive, and reports what the
 * caller is to log, show and stop. Tick compares the sample with the one kept from the previous
 * tick, then takes each signal through the same steps of counting, loss and return. The loss flags
 * and counters live in AllSourcesControl, where other code can read them; Tick itself stops and
 * shows nothing.
 */
#include "recording/control/ClockSignalWatchdog.h"

namespace brennot::recording {

std::string ClockSignalWatchdog::ClockBoxText() const
{
    // The box states how long the signal has really been missing.
    return "C902 RECORDING STOPPED AND/OR DISABLED! TRIGGER SIGNAL NOT DETECTED!\n"
           " \t\t\t\t\t\t\t\tIf a recording was in progress, it has been stopped.\n\n"
           " \t\t\t\t\t\t\t\tPlease check trigger connections from Vantor Trigger Box to cameras\tand USB cables "
           "from computer to camera(s).\n"
           " \t\t\t\t\t\t\t\tThis trigger signal is supplied by Vantor Trigger Box. The signal has now been absent "
           "for " +
           std::to_string(kClockTicks + 1) +
           " seconds. When the problem is corrected, recording will be enabled.\n"
           " \t\t\t\t\t\t\t\tFor more information, please see the Manual - Appendix E.\n"
           " \t\t\t\t\t\t\t\t" +
           supportContact;
}

std::string ClockSignalWatchdog::VideoBoxText() const
{
    return "C993 RECORDING STOPPED AND/OR DISABLED! VIDEO SIGNAL NOT DETECTED!\n"
           "If a recording was in progress, it has been stopped.\n\n"
           "When the problem is corrected, please restart Wendrik.\n"
           "For more information, please see the Wendrik Manual - Appendix E.\n" +
           supportContact;
}

WatchdogReport ClockSignalWatchdog::Tick(const WatchdogSample& sample)
{
    WatchdogReport report;
    if (!sample.cameraConfiguration) return report;

    bool clockPresent = true;
    bool videoPresent = true;
    if (sample.camera) {
        // The rate the frames came at since the previous tick.
        if (havePrevious_ && sample.now > previousTime_) {
            // Present means above 0 and below twice the nominal rate: at 30 nominal, 15 frames in
            // one second pass, while 0 or 60 do not. A frame count that fell back wraps to a huge
            // unsigned difference and reads as absent for this tick.
            measured_ = static_cast<double>(sample.framesTaken - previousFrames_) / (sample.now - previousTime_);
            clockPresent = measured_ > 0.0 && measured_ < 2.0 * sample.nominalRate;
        } else {
            // A first sample, or one whose time has not advanced, has no interval to divide by, so
            // the clock counts as present.
            measured_ = sample.nominalRate;
        }
        videoPresent = !havePrevious_ || sample.frameCounter != previousCounter_;
        havePrevious_ = true;
        previousFrames_ = sample.framesTaken;
        previousCounter_ = sample.frameCounter;
        previousTime_ = sample.now;
    }
    auto log = [&](const char* code, const char* text) {
        if (!quiet) report.lines.push_back({code, text});
    };

    if (clockPresent) {
        if (control_.clockLost) {
            control_.clockLost = false;
            log("C901", "Clock signal detected");
            report.checkSync = true;
        }
        control_.clockLossTicks = 0;
    } else if (!control_.clockLost) {
        // The count is tested before it is raised: 61 ticks without clock bring it to 61, and the
        // 62nd finds 61 > 60 and declares the loss. That is 61 seconds after the first missed
        // tick, the figure ClockBoxText gives.
        if (control_.clockLossTicks > kClockTicks) {
            control_.clockLossTicks = 0;
            control_.clockLost = true;
            log("C900", "Clock signal not detected");
            // Every running recording stops, whether all sources record or one.
            report.stopRecordings = true;
            if (!quiet) report.boxes.push_back(ClockBoxText());
        } else {
            ++control_.clockLossTicks;
        }
    }

    if (videoPresent) {
        if (control_.videoLost) {
            control_.videoLost = false;
            log("C992", "Video signal detected");
            report.checkSync = true;
        }
        control_.videoLossTicks = 0;
    } else if (!control_.videoLost) {
        // Counted the same way: with a limit of 10 the loss comes on the 12th tick in a row.
        if (control_.videoLossTicks > kVideoTicks) {
            control_.videoLossTicks = 0;
            control_.videoLost = true;
            log("C993", "Video signal not detected");
            report.stopRecordings = true;
            if (!quiet) report.boxes.push_back(VideoBoxText());
        } else {
            ++control_.videoLossTicks;
        }
    }
    return report;
}

}  // namespace brennot::recording
