#include "engine/sources/PlaybackClock.h"

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot {

int PlaybackClock::StepForRate(double framesPerSecond)
{
    if (framesPerSecond < 21.0) return 1;
    const int step = static_cast<int>(framesPerSecond / 20.0);
    return step < 1 ? 1 : step;
}

bool PlaybackClock::Start(std::chrono::milliseconds period)
{
    return timer_.start(std::chrono::duration_cast<std::chrono::microseconds>(period), [this] { Tick(); });
}

void PlaybackClock::Tick()
{
    handOff_.BeginPlaybackTick();
    const int playback = channels_.PlaybackFrameNumber();
    std::uint32_t playing = 0;
    bool caughtUp = true;
    bool anyLeft = false;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        const SourceChannel* s = channels_.Slot(i);
        if (!s || !s->Engine() || s->GetInputKind() != kInputFile || !s->Engine()->IsFileOpen()) continue;
        playing |= 1u << i;
        const int position = s->Engine()->GetFilePosition();
        const int count = s->Engine()->GetFileFrameCount();
        if (position < count) anyLeft = true;
        if (position < playback && position < count) caughtUp = false;
    }
    // A source whose file closed leaves the barrier here at the latest.
    handOff_.Barrier().SetParticipants(playing);
    if (playing_ && caughtUp && anyLeft) {
        const int step = step_;
        channels_.Context().playback.targetFrame = playback + step - 1;
        channels_.SetPlaybackFrameNumber(playback + step);
        for (int i = 0; i < SourceChannels::kSlots; ++i)
            if (playing & (1u << i)) handOff_.ReleaseFileFrame(i);
        releases_.fetch_add(1);
        channels_.Context().outputs.AdvancePlaybackTick();
    }
    handOff_.EndPlaybackTick();
}

}  // namespace brennot
