/*
 * Turns hour, minute and second fields into total seconds, and whole seconds back into clock text.
 */
#include "engine/events/RecordingStartStop.h"

#include <cstdio>

namespace brennot {

namespace {
double totalSeconds(std::int32_t h, std::int32_t m, std::int32_t s)
{
    // In 64 bits: hours from a damaged settings file must not overflow.
    return static_cast<double>((static_cast<std::int64_t>(h) * 60 + m) * 60 + s);
}
}  // namespace

// Nothing here refreshes the totals when a field changes, so call it after editing; 0, 1, 30 gives
// 90.0.
void RecordingStartStop::UpdateSeconds()
{
    startTotalSeconds = totalSeconds(startHours, startMinutes, startSeconds);
    stopTotalSeconds = totalSeconds(stopHours, stopMinutes, stopSeconds);
}

std::string FormatSecondsHMS(std::int32_t seconds)
{
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

}  // namespace brennot
