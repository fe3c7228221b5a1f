/*
 * Turns a caller's format into log lines through a 512-byte buffer, so longer text is cut. Starts
 * by the recording system pass through a flag per source: the first report sets it and
 * RecordingClosed clears it, so reports in between add no line.
 */
#include "recording/control/RecordingLines.h"

#include <cstdio>

namespace brennot::recording {

void RecordingLines::LogSourceMessage(int source, const char* code, const char* format)
{
    auto one = [&](int i) {
        char text[512];
        std::snprintf(text, sizeof text, format, engines_.RecordingName(i).c_str());
        window_.Log(code, text);
    };
    if (source >= 0) {
        if (source < engines_.SourceCount()) one(source);
        return;
    }
    // Only a negative source spreads the line over the enabled sources; one named directly is
    // logged even when it is not enabled.
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) one(i);
}

void RecordingLines::LogRecordingStopped(int source, const char* code, const char* format)
{
    // Also for a source no longer in use: a recording's stop is never lost.
    if (source < 0 || source >= engines_.SourceCount()) return;
    const RecordingCounts c = engines_.Counts(source);
    char text[512];
    std::snprintf(text, sizeof text, format, engines_.RecordingName(source).c_str(), c.droppedFrames, c.mqu);
    window_.Log(code, text);
}

void RecordingLines::LogStartedByRecordingSystem(int source)
{
    // The flags have eight places, so the bound of 8 must hold before indexing.
    if (source < 0 || source >= 8 || source >= engines_.SourceCount()) return;
    bool& told = startTold_[static_cast<std::size_t>(source)];
    if (told) return;
    told = true;
    LogSourceMessage(source, "C137", kStartedByRecordingSystem);
}

void RecordingLines::RecordingClosed(int source)
{
    if (source >= 0 && source < 8) startTold_[static_cast<std::size_t>(source)] = false;
}

}  // namespace brennot::recording
