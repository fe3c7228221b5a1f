#pragma once
// The playback timer of file sources.

#include <atomic>
#include <chrono>

#include "platform/PeriodicTimer.h"

namespace brennot {

class FrameHandOff;
class SourceChannels;

/// Paces file playback: every tick (50 ms) it releases each source with an
/// open file for one more frame set, once every playing source has caught
/// up with the playback frame number; the frame set is the next `step`
/// frames, of which only the last is drawn. Playback thus never runs ahead
/// of its slowest source. Each tick that moves playback on adds 1/20 s to
/// the program-wide playback counters.
///
/// Threading: Tick() runs on the timer thread (or a test's thread); the
/// setters may be called from any thread.
class PlaybackClock {
public:
    static constexpr std::chrono::milliseconds kTickPeriod{50};

    PlaybackClock(SourceChannels& channels, FrameHandOff& handOff) : channels_(channels), handOff_(handOff) {}
    ~PlaybackClock() { Stop(); }

    /// Frames per tick: 1 below 21 frames per second of playback, else the
    /// rate divided by 20.
    static int StepForRate(double framesPerSecond);
    void SetStep(int frames) { step_ = frames < 1 ? 1 : frames; }
    void SetPlaying(bool playing) { playing_ = playing; }

    bool Start(std::chrono::milliseconds period = kTickPeriod);
    void Stop() { timer_.stop(); }
    /// One tick.
    void Tick();
    std::uint64_t Releases() const { return releases_.load(); }

private:
    SourceChannels& channels_;
    FrameHandOff& handOff_;
    std::atomic<int> step_{1};
    std::atomic<bool> playing_{true};
    std::atomic<std::uint64_t> releases_{0};
    platform::PeriodicTimer timer_;
};

}  // namespace brennot
