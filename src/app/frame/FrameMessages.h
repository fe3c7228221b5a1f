#pragma once
// The posted messages of the main frame: their numbers and what their
// payloads carry.

#include <cstdint>

#include "engine/channel/EngineConstants.h"
#include "engine/recorder/RecorderMessages.h"
#include "platform/PostedMessages.h"

namespace brennot::frame {

/// The window messages by which engines, worker threads and views reach the
/// main frame: WM_USER + 1 to + 23. Every payload is a value: a source index,
/// a grid row number, an experiment index, never a pointer. The messages the
/// engines and recorders send take their numbers from the senders' lists.
enum FrameMessage : std::uint32_t {
    kMsgRecorderEvent = recorder_message::kRecorderEvent,    // wParam event code, lParam source
    kMsgBackgroundReady = engine_message::kBackgroundReady,  // wParam source
    kMsgTrackingState = engine_message::kRecordingAllowed,
    kMsgRemoteRequest = engine_message::kRemoteRequest,  // wParam engine_message::RemoteRequest
    kMsgWizardFinished = platform::kUserMessage + 5,
    kMsgResultsReady = engine_message::kResultsReady,
    kMsgEventEnded = engine_message::kEventEnded,                      // wParam event, lParam engine value
    kMsgSequenceCompleted = engine_message::kSequenceCompletedAtExit,  // passed on as it comes
    kMsgStatisticsRowChosen = platform::kUserMessage + 9,              // lParam row number
    kMsgStatisticsRowReset = platform::kUserMessage + 10,              // lParam row number
    kMsgStatisticsResetAll = platform::kUserMessage + 11,
    kMsgPlaybackPosition = platform::kUserMessage + 12,
    kMsgExportProgress = platform::kUserMessage + 13,
    kMsgServerFileName = platform::kUserMessage + 14,
    kMsgServerTimeZero = platform::kUserMessage + 15,
    kMsgBoardDriverError = platform::kUserMessage + 16,             // wParam 0, 1, 2
    kMsgJobProgress = platform::kUserMessage + 17,                  // wParam JobNotice, lParam done << 32 | total
    kMsgSaveProgress = platform::kUserMessage + 18,                 // wParam 0 progress, 1 end, lParam as above
    kMsgBackgroundComputed = engine_message::kBackgroundFrameUsed,  // lParam source
    kMsgCalibrationDone = platform::kUserMessage + 20,              // wParam 1 success, 2 failure
    kMsgRedraw3D = platform::kUserMessage + 21,
    kMsgSelectExperiment = platform::kUserMessage + 22,       // lParam experiment index (-1 none)
    kMsgSourceDataUpdate = engine_message::kPhotometryGraph,  // wParam PhotometryNotice, lParam source
};

/// wParam of kMsgJobProgress.
enum JobNotice : std::uint64_t { kJobProgress = 0, kJobEnded = 1, kJobAnalysisEnded = 2, kJobSecondProgress = 3 };

/// done x 100 / total, 0 when the total is 0.
int ProgressPercent(std::int64_t done, std::int64_t total);

}  // namespace brennot::frame
