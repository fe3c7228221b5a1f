#pragma once
// The per-source ring of frame results read by the synchronised-data path.

#include <atomic>

namespace brennot {

/// A source's ring of the last 100 frame results. The engine only creates
/// it, gives it its channel index and destroys it; the synchronised-data
/// and packet code fill and read the slots.
class FrameResultRing {
public:
    static constexpr int kSlotCount = 100;

    void SetChannelIndex(int index) { channel_.store(index); }
    int ChannelIndex() const { return channel_.load(); }
    /// Empties the ring (the main frame does this for a new session).
    void Reset() { writeIndex_.store(0); }
    int WriteIndex() const { return writeIndex_.load(); }

private:
    std::atomic<int> channel_{-1};
    std::atomic<int> writeIndex_{0};
};

}  // namespace brennot
