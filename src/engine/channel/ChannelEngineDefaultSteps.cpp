// Default bodies of the per-frame steps by concern. Each group moves out
// into its concern's own file (ChannelEngineDisplay.cpp,
// ChannelEngineRecording.cpp) when that concern lands; delete the group here
// then. Until then nothing is recorded.

#include <mutex>

#include "engine/channel/ChannelEngine.h"

namespace brennot {

// ---- Recording ------------------------------------------------------------------
// (ChannelEngineRecording.cpp; the event reset belongs to the event evaluation.)
void ChannelEngine::ResetEventsForRecording() {}

}  // namespace brennot
