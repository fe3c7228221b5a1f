#pragma once
// The per-source ring of frame results read by the synchronised-data path.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/frames/TrackingType.h"

namespace brennot {

/// One slot's values: what a camera's frame produced for the outside
/// equipment. Points are tracking coordinates (x, y) as floats.
struct FrameResult {
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    std::int32_t frameNumber = 0;
    double frameTime = 0.0;
    TrackingType trackingType = TrackingType::kNone;
    /// False for no tracking (the slot carries only its frame number).
    bool valid = false;
    std::vector<Point> points;
    /// Body tracking only: the body tracker measures motion.
    bool motionFlag = false;
    std::int32_t motionValue = 0;
    /// One value per tracking event of the source (0 or 1).
    std::vector<std::int32_t> eventStates;
};

/// A source's ring of the last 100 frame results. The engine writes one slot
/// per processed camera frame; the synchronised-data thread reads the oldest
/// unread slot and advances. Slots are handed out as copies, so a reader never
/// sees a slot the engine is writing.
///
/// Threading: every member takes the ring's own mutex, a leaf lock (the engine
/// writes under its engine lock, the reader under the UDP lock).
class FrameResultRing {
public:
    static constexpr int kSlotCount = 100;

    void SetChannelIndex(int index) { channel_.store(index); }
    int ChannelIndex() const { return channel_.load(); }

    /// Frees every slot, keeps `trackingType` and builds all slots for it with zeroed points and event
    /// states; clears the counts and the last sent frame number.
    void Reset(TrackingType trackingType, int pointCount, int eventCount);
    /// Frees every slot (the ring is empty until the next Reset or Write).
    void Free();

    /// The engine's slot of this frame: written at the write position, then
    /// the capacity rises. A result of tracking type 0 keeps only its frame
    /// number and time. A writer a full ring ahead of the reader drops the
    /// oldest unread slot.
    void Write(const FrameResult& result);
    /// Some written slot has not been read.
    bool HasUnread() const;
    /// The oldest unread slot, copied into `out`; false when none.
    bool PeekUnread(FrameResult* out) const;
    /// The oldest unread slot is read: nothing when none is unread.
    void Advance();

    int ReadIndex() const;
    int WriteIndex() const;
    int Capacity() const;
    int ReadCount() const;
    /// Slots the writer dropped because the reader was a full ring behind.
    std::uint64_t Overruns() const;
    int LastSentFrame() const;
    void SetLastSentFrame(int frame);

private:
    mutable std::mutex mutex_;  // a leaf lock: nothing else is taken under it
    std::atomic<int> channel_{-1};
    TrackingType trackingType_ = TrackingType::kNone;
    std::vector<FrameResult> slots_;
    int writeIndex_ = 0;
    int readIndex_ = 0;
    /// Slots written that may be read, and slots read of them.
    int capacity_ = 0;
    int readCount_ = 0;
    std::uint64_t overruns_ = 0;
    int lastSentFrame_ = -1;
};

}  // namespace brennot
