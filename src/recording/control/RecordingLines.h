#pragma once
// The log lines a recording's control writes for its sources: a line with
// a source's recording name, a stop line with its frame figures, and the
// start by the recording system, which is told once a recording whether
// the final name or the recorder's start report comes first.
//
// Threading: user-interface thread only.

#include <array>

#include "recording/control/RecordingPorts.h"

namespace brennot::recording {

inline constexpr const char* kStartedByRecordingSystem = "Recording \"%s\" started by Vantor Selvo system";

class RecordingLines {
public:
    RecordingLines(RecordingWindowPort& window, RecordingEnginePort& engines) : window_(window), engines_(engines) {}

    /// `format` takes the source's recording name; source -1: one line for
    /// every source in use.
    void LogSourceMessage(int source, const char* code, const char* format);
    /// `format` takes the recording name, the frames the recording dropped
    /// and its largest backlog.
    void LogRecordingStopped(int source, const char* code, const char* format);
    /// C137 for the source, unless this recording was told started already.
    void LogStartedByRecordingSystem(int source);
    bool IsStartTold(int source) const
    {
        return source >= 0 && source < 8 && startTold_[static_cast<std::size_t>(source)];
    }
    /// The source's recording closed: its next one is told again.
    void RecordingClosed(int source);

private:
    RecordingWindowPort& window_;
    RecordingEnginePort& engines_;
    std::array<bool, 8> startTold_{};
};

}  // namespace brennot::recording
