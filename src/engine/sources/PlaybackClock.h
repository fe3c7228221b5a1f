#pragma once
// The playback timer of file sources.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/PeriodicTimer.h"
#include "platform/RecursiveLock.h"

namespace brennot {

class FrameHandOff;
class SourceChannels;

/// Plays the file sources in step. Every tick (50 ms) of a playing clock
/// releases each source with an open file for one more frame set, once every
/// playing source has caught up with the playback frame: the frames up to
/// the new shown frame, of which only that one is drawn. The shown frame
/// follows a fractional position that moves one frame a tick up to 20 frames
/// a second of playback and rate / 20 frames above (30 a second shows 0, 1,
/// 3, 4, ...), so playback keeps its rate and never runs ahead of its
/// slowest source. Each tick that moves playback on adds 1/20 s to the
/// program-wide playback counters.
///
/// Stopped or paused, ticks show nothing new but a frame a Seek chose. When no
/// playing file has a frame left, the end-of-play step decides whether
/// playback starts over from frame 0; otherwise the clock stops playing.
///
/// The playback frame number of SourceChannels is the shown frame + 1 (the
/// frames played so far); a change made there from outside (a rewind) is
/// taken as the new position at the next tick.
///
/// Threading: Tick() runs on the timer thread (or a test's thread), under
/// the clock's lock, which ranks before the engine locks the end of play
/// takes; every other member may be called from any thread holding no
/// engine lock. The hooks run on the ticking thread under the clock's lock.
class PlaybackClock {
public:
    static constexpr std::chrono::milliseconds kTickPeriod{50};
    /// The play states (the values of FilePlayState).
    enum State : int { kPlaying = 0, kStopped = 1, kPaused = 2, kRecordingFromFile = 3 };

    PlaybackClock(SourceChannels& channels, FrameHandOff& handOff) : channels_(channels), handOff_(handOff) {}
    ~PlaybackClock() { timer_.StopAndWait(); }
    PlaybackClock(const PlaybackClock&) = delete;
    PlaybackClock& operator=(const PlaybackClock&) = delete;

    /// Frames per second of playback (the files' rate times the speed).
    void SetRate(double framesPerSecond);
    double Rate() const { return rate_.load(); }
    /// How far one tick moves the position at `framesPerSecond`.
    static double StepForRate(double framesPerSecond);
    void SetState(int state) { state_.store(state); }
    int GetState() const { return state_.load(); }
    bool IsPlaying() const { return state_ == kPlaying || state_ == kRecordingFromFile; }

    /// The frame shown now (-1 before the first) and the next one to show.
    int CurrentFrame() const { return current_.load(); }
    int NextFrame() const;
    /// Chooses the frame to show (clamped at 0): the next tick releases the
    /// files to show it, in any state (a playing source is to stand at the
    /// frame), and playing goes on from it.
    void Seek(int frame);

    /// The end-of-play step: true when playback starts over.
    void SetEndOfPlay(std::function<bool()> step);
    /// Called after every tick of a playing clock, and after a tick that
    /// showed a chosen frame, with the shown frame (-1 before the first).
    void SetAfterTick(std::function<void(int shownFrame)> hook);

    bool Start(std::chrono::milliseconds period = kTickPeriod);
    /// Stops the ticks; one that already began may still be finishing.
    void Stop() { timer_.Stop(); }
    /// Stops the ticks and waits for a running one (hold no engine lock).
    void StopAndWait() { timer_.StopAndWait(); }
    bool Running() const { return timer_.Running(); }
    /// One tick.
    void Tick();
    std::uint64_t Releases() const { return releases_.load(); }

private:
    void ReleaseOpenFiles(std::uint32_t playing);
    bool StartOver(std::uint32_t playing);

    SourceChannels& channels_;
    FrameHandOff& handOff_;
    mutable platform::RecursiveLock lock_{platform::LockRank::kPlaybackClock, "playback clock"};
    std::atomic<double> rate_{20.0};
    std::atomic<int> state_{kPlaying};
    std::atomic<int> current_{-1};
    // Guarded by lock_.
    double fractional_ = 0.0;    // the next frame to show, with its fraction
    int lastPlaybackFrame_ = 0;  // the playback frame number this clock last set
    bool seekPending_ = false;
    std::function<bool()> endOfPlay_;
    std::function<void(int)> afterTick_;
    std::atomic<std::uint64_t> releases_{0};
    platform::PeriodicTimer timer_{"brennot-media"};
};

}  // namespace brennot
