#pragma once
// When recording starts and stops, and the text form of a time.

#include <cstdint>
#include <string>

namespace brennot {

/// The program-wide recording start and stop conditions, edited by the
/// start/stop dialog (on a working copy) and restored by a settings reset.
struct RecordingStartStop {
    enum Kind : std::int32_t { kByHand = 0, kAfterTime = 1, kAtInputEvent = 2 };

    /// Every field to its default: start and stop by hand, 00:00:30 and 00:01:00.
    void Reset() { *this = RecordingStartStop{}; }
    /// Both totals from the hours, minutes and seconds.
    void UpdateSeconds();

    std::int32_t startKind = kByHand;
    std::int32_t startHours = 0;
    std::int32_t startMinutes = 0;
    std::int32_t startSeconds = 30;
    double startTotalSeconds = 30.0;
    std::int32_t startInputEvent = -1;
    std::int32_t stopKind = kByHand;
    std::int32_t stopHours = 0;
    std::int32_t stopMinutes = 1;
    std::int32_t stopSeconds = 0;
    double stopTotalSeconds = 60.0;
    std::int32_t stopInputEvent = -1;
};

/// "hh:mm:ss" with at least two digits per part (3725 gives 01:02:05,
/// 360000 gives 100:00:00). Negative times give 00:00:00.
std::string FormatSecondsHMS(std::int32_t seconds);

}  // namespace brennot
