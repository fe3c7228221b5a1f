#include "engine/sources/PlaybackClock.h"

#include <cmath>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot {

double PlaybackClock::StepForRate(double framesPerSecond)
{
    return framesPerSecond > 20.0 ? framesPerSecond / 20.0 : 1.0;
}

void PlaybackClock::SetRate(double framesPerSecond)
{
    if (!(framesPerSecond > 0.0) || !std::isfinite(framesPerSecond)) framesPerSecond = 20.0;
    rate_.store(framesPerSecond);
}

int PlaybackClock::NextFrame() const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    return static_cast<int>(std::floor(fractional_));
}

void PlaybackClock::Seek(int frame)
{
    if (frame < 0) frame = 0;
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    channels_.Context().playback.targetFrame = frame;
    channels_.SetPlaybackFrameNumber(frame + 1);
    lastPlaybackFrame_ = frame + 1;
    // Playing goes on from the chosen frame, which is shown already.
    fractional_ = frame;
    current_.store(frame);
    seekPending_ = true;
}

void PlaybackClock::SetEndOfPlay(std::function<bool()> step)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    endOfPlay_ = std::move(step);
}

void PlaybackClock::SetAfterTick(std::function<void(int)> hook)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    afterTick_ = std::move(hook);
}

bool PlaybackClock::Start(std::chrono::milliseconds period)
{
    // A running clock keeps its one timer.
    if (timer_.Running()) return true;
    return timer_.Start(std::chrono::duration_cast<std::chrono::microseconds>(period), [this] { Tick(); });
}

void PlaybackClock::ReleaseOpenFiles(std::uint32_t playing)
{
    for (int i = 0; i < SourceChannels::kSlots; ++i)
        if (playing & (1u << i)) handOff_.ReleaseFileFrame(i);
}

bool PlaybackClock::StartOver(std::uint32_t playing)
{
    if (!endOfPlay_ || !endOfPlay_()) return false;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        if (!(playing & (1u << i))) continue;
        ChannelEngine& e = *channels_.Slot(i)->Engine();
        std::lock_guard<ChannelEngine> guard(e);
        e.Files().SetLastFileFrame(-1);
        e.Files().SetFileRunning(false);
        e.Files().SetFilePosition(0);
    }
    channels_.SetPlaybackFrameNumber(0);
    lastPlaybackFrame_ = 0;
    fractional_ = 0.0;
    return true;
}

void PlaybackClock::Tick()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    handOff_.BeginPlaybackTick();
    // A rewind from outside moves the position.
    if (channels_.PlaybackFrameNumber() != lastPlaybackFrame_) {
        lastPlaybackFrame_ = channels_.PlaybackFrameNumber();
        fractional_ = lastPlaybackFrame_;
    }
    std::uint32_t playing = 0;
    bool caughtUp = true;
    bool anyLeft = false;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        const SourceChannel* s = channels_.Slot(i);
        if (!s || !s->Engine() || s->GetInputKind() != kInputFile || !s->Engine()->Files().IsFileOpen()) continue;
        playing |= 1u << i;
        const int position = s->Engine()->Files().GetFilePosition();
        const int count = s->Engine()->Files().GetFileFrameCount();
        if (position < count) anyLeft = true;
        if (position < lastPlaybackFrame_ && position < count) caughtUp = false;
    }
    // A source whose file closed leaves the barrier here at the latest.
    handOff_.Barrier().SetParticipants(playing);

    if (seekPending_) {
        // A chosen frame is shown once, in every state.
        seekPending_ = false;
        if (playing) ReleaseOpenFiles(playing);
        handOff_.EndPlaybackTick();
        if (afterTick_) afterTick_(current_.load());
        return;
    }
    if (!IsPlaying()) {
        handOff_.EndPlaybackTick();
        return;
    }
    if (playing && caughtUp && !anyLeft && !StartOver(playing)) {
        // Every file has ended: playback stops where it is.
        state_.store(kStopped);
        handOff_.EndPlaybackTick();
        if (afterTick_) afterTick_(current_.load());
        return;
    }
    if (playing && caughtUp && (anyLeft || lastPlaybackFrame_ == 0)) {
        const int shown = static_cast<int>(std::floor(fractional_));
        channels_.Context().playback.targetFrame = shown;
        channels_.SetPlaybackFrameNumber(shown + 1);
        lastPlaybackFrame_ = shown + 1;
        current_.store(shown);
        fractional_ += StepForRate(rate_.load());
        ReleaseOpenFiles(playing);
        releases_.fetch_add(1);
        channels_.Context().outputs.AdvancePlaybackTick();
    } else if (playing) {
        // A tick on which the position stays releases the file threads too:
        // a source that has not shown the position yet gets the next chance
        // now, not only once every source has.
        ReleaseOpenFiles(playing);
    }
    handOff_.EndPlaybackTick();
    if (afterTick_) afterTick_(current_.load());
}

}  // namespace brennot
