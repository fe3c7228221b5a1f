#pragma once
// Keeps every playing file source on the same frame.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brennot {

/// The barrier of file playback. The participants are the sources with an
/// open file. Each frame set is one generation: a participant that has shown
/// its frame of the current generation waits in BeginFrame until every
/// participant has shown its frame, so no source begins frame n + 1 before
/// all have shown frame n. A source whose file closes leaves at once, and
/// the others go on without it; a single participant never waits.
///
/// Threading: every member may be called from any thread; the barrier has
/// its own mutex, taken after (never before) an engine lock.
class FileFrameBarrier {
public:
    /// New playback: these participants, nothing shown.
    void Reset(std::uint32_t participants);
    /// The current set of sources with an open file; sources no longer in
    /// it leave, new ones join the current generation.
    void SetParticipants(std::uint32_t participants);
    void Leave(int source);
    /// Waits until `source` may begin its next frame. False once Cancel()
    /// was called.
    bool BeginFrame(int source);
    /// `source` has shown its frame of the current generation.
    void FrameShown(int source);
    /// Wakes every waiter for good (shutdown).
    void Cancel();

    std::uint64_t Generation() const;
    std::uint32_t Participants() const;
    std::uint32_t Shown() const;

private:
    void CompleteIfDone();  // mutex held

    mutable std::mutex mutex_;  // a leaf lock: nothing else is taken under it
    std::condition_variable changed_;
    std::uint64_t generation_ = 0;
    std::uint32_t participants_ = 0;
    std::uint32_t shown_ = 0;
    bool cancelled_ = false;
};

}  // namespace brennot
