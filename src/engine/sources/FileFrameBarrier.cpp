/*
 * Two bit masks under one mutex record which sources take part and which have shown the current
 * frame. Each source calls BeginFrame, then FrameShown; the last one clears the shown mask, which
 * releases the waiters.
 */
#include "engine/sources/FileFrameBarrier.h"

namespace brennot {

namespace {
// An index outside 0 to 31 gives no bit, so BeginFrame never waits for it.
std::uint32_t Bit(int source) { return source >= 0 && source < 32 ? (1u << source) : 0u; }
}  // namespace

void FileFrameBarrier::CompleteIfDone()
{
    // With participants 0b111 and shown 0b011, source 2 leaving makes both 0b011 and completes the
    // set.
    shown_ &= participants_;
    if (participants_ != 0 && shown_ == participants_) {
        shown_ = 0;
        ++generation_;
    }
    // Needed even for an incomplete set: a source just removed may itself be waiting.
    changed_.notify_all();
}

void FileFrameBarrier::Reset(std::uint32_t participants)
{
    std::lock_guard guard(mutex_);
    participants_ = participants;
    shown_ = 0;
    ++generation_;
    changed_.notify_all();
}

void FileFrameBarrier::SetParticipants(std::uint32_t participants)
{
    std::lock_guard guard(mutex_);
    if (participants == participants_) return;
    participants_ = participants;
    CompleteIfDone();
}

void FileFrameBarrier::Leave(int source)
{
    std::lock_guard guard(mutex_);
    participants_ &= ~Bit(source);
    CompleteIfDone();
}

bool FileFrameBarrier::BeginFrame(int source)
{
    const std::uint32_t bit = Bit(source);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || (participants_ & bit) == 0 || (shown_ & bit) == 0; });
    return !cancelled_;
}

void FileFrameBarrier::FrameShown(int source)
{
    std::lock_guard guard(mutex_);
    const std::uint32_t bit = Bit(source);
    if ((participants_ & bit) == 0) return;
    shown_ |= bit;
    CompleteIfDone();
}

void FileFrameBarrier::Cancel()
{
    std::lock_guard guard(mutex_);
    // Reset does not clear this, so later BeginFrame calls return false at once.
    cancelled_ = true;
    changed_.notify_all();
}

std::uint64_t FileFrameBarrier::Generation() const
{
    std::lock_guard guard(mutex_);
    return generation_;
}

std::uint32_t FileFrameBarrier::Participants() const
{
    std::lock_guard guard(mutex_);
    return participants_;
}

std::uint32_t FileFrameBarrier::Shown() const
{
    std::lock_guard guard(mutex_);
    return shown_;
}

}  // namespace brennot
