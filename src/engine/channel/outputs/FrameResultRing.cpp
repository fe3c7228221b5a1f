/*
 * Keeps a fixed circle of frame results between a writer and a reader, under a single mutex. Write
 * copies a result into the write position and raises the written count, PeekUnread copies the
 * oldest unread one out, and Advance marks it read. The two counts decide what is unread, while
 * the two indexes say where it lies. Reset or the first Write builds the slots, and a writer that
 * gets a full circle ahead pushes the reader forward.
 */
#include "engine/channel/outputs/FrameResultRing.h"

#include <algorithm>

namespace brennot {

void FrameResultRing::Reset(TrackingType trackingType, int pointCount, int eventCount)
{
    std::lock_guard guard(mutex_);
    trackingType_ = trackingType;
    slots_.assign(kSlotCount, FrameResult{});
    for (FrameResult& s : slots_) {
        if (trackingType == TrackingType::kNone) continue;
        s.valid = true;
        s.points.assign(static_cast<std::size_t>(std::max(pointCount, 0)), FrameResult::Point{});
        s.eventStates.assign(static_cast<std::size_t>(std::max(eventCount, 0)), 0);
    }
    // The prebuilt slots count as unwritten, so HasUnread stays false until the next Write.
    writeIndex_ = readIndex_ = capacity_ = readCount_ = 0;
    overruns_ = 0;
    lastSentFrame_ = -1;
}

void FrameResultRing::Free()
{
    std::lock_guard guard(mutex_);
    slots_.clear();
    writeIndex_ = readIndex_ = capacity_ = readCount_ = 0;
    lastSentFrame_ = -1;
}

void FrameResultRing::Write(const FrameResult& result)
{
    std::lock_guard guard(mutex_);
    // After Free, or before the first Reset, there are no slots yet and they are built here.
    if (slots_.size() != static_cast<std::size_t>(kSlotCount)) slots_.assign(kSlotCount, FrameResult{});
    FrameResult& slot = slots_[static_cast<std::size_t>(writeIndex_)];
    slot = result;
    if (slot.trackingType == TrackingType::kNone) {
        // Without tracking no record is kept: only the frame number goes in.
        slot.valid = false;
        slot.points.clear();
        slot.eventStates.clear();
        slot.motionFlag = false;
    }
    writeIndex_ = (writeIndex_ + 1) % kSlotCount;
    // With 100 unread, the slot just filled was also the read position. For example, 130 written
    // and 30 read moves the reader to 31, and the increment below leaves 100 unread again.
    if (capacity_ - readCount_ >= kSlotCount) {
        // The oldest unread slot was just overwritten.
        readIndex_ = (readIndex_ + 1) % kSlotCount;
        ++readCount_;
        ++overruns_;
    }
    ++capacity_;
    // Both counts drop by the same amount: 100001 read of 100040 becomes 0 of 39, still 39 unread.
    if (readCount_ > kSlotCount * 1000) {
        // Keep the counts small; only their difference matters.
        capacity_ -= readCount_;
        readCount_ = 0;
    }
}

bool FrameResultRing::HasUnread() const
{
    std::lock_guard guard(mutex_);
    return readCount_ < capacity_;
}

bool FrameResultRing::PeekUnread(FrameResult* out) const
{
    std::lock_guard guard(mutex_);
    if (readCount_ >= capacity_ || slots_.empty()) return false;
    *out = slots_[static_cast<std::size_t>(readIndex_)];
    return true;
}

void FrameResultRing::Advance()
{
    std::lock_guard guard(mutex_);
    if (readCount_ >= capacity_) return;
    readIndex_ = (readIndex_ + 1) % kSlotCount;
    ++readCount_;
}

int FrameResultRing::ReadIndex() const
{
    std::lock_guard guard(mutex_);
    return readIndex_;
}

int FrameResultRing::WriteIndex() const
{
    std::lock_guard guard(mutex_);
    return writeIndex_;
}

int FrameResultRing::Capacity() const
{
    std::lock_guard guard(mutex_);
    return capacity_;
}

int FrameResultRing::ReadCount() const
{
    std::lock_guard guard(mutex_);
    return readCount_;
}

std::uint64_t FrameResultRing::Overruns() const
{
    std::lock_guard guard(mutex_);
    return overruns_;
}

int FrameResultRing::LastSentFrame() const
{
    std::lock_guard guard(mutex_);
    return lastSentFrame_;
}

void FrameResultRing::SetLastSentFrame(int frame)
{
    std::lock_guard guard(mutex_);
    lastSentFrame_ = frame;
}

}  // namespace brennot
