// Default bodies of the per-frame steps by concern. Each group moves out
// into its concern's own file (ChannelEngineDisplay.cpp,
// ChannelEngineRecording.cpp) when that concern lands; delete the group here
// then. Until then nothing is recorded.

#include <mutex>

#include "engine/channel/ChannelEngine.h"

namespace brennot {

// ---- Recording ------------------------------------------------------------------
// TODO(recorder): create the ChannelRecorder with channel, size and engine.
void ChannelEngine::CreateRecorder() {}
void ChannelEngine::DestroyRecorder() {}

bool ChannelEngine::IsRecorderWriting() const { return false; }
bool ChannelEngine::IsRecorderPreparedOrWriting() const { return false; }

bool ChannelEngine::CheckRecordingTrigger(std::uint32_t frameFlags)
{
    (void)frameFlags;
    return false;
}

bool ChannelEngine::CheckRecordingRequest() { return false; }

bool ChannelEngine::CheckFileRecordingTrigger(double frameTime, int frameIndex)
{
    (void)frameTime;
    (void)frameIndex;
    return false;
}

void ChannelEngine::StartRecorder(std::uint32_t frameCounter) { (void)frameCounter; }
void ChannelEngine::ResetEventsForRecording() {}

void ChannelEngine::RecorderFrameBookkeeping(double timeSeconds, std::int64_t recordedFrameIndex)
{
    (void)timeSeconds;
    (void)recordedFrameIndex;
}

void ChannelEngine::RecorderPendingRequests() {}

OverlayRecorderState ChannelEngine::RecorderLabelState() const
{
    OverlayRecorderState state;
    state.currentFileName = "filename";
    return state;
}
void ChannelEngine::RecorderWriteFrameData() {}
bool ChannelEngine::RecorderContinueFlag() const { return false; }
void ChannelEngine::ClearRecorderContinueFlag() {}

}  // namespace brennot
