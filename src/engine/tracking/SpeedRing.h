#pragma once
// Ring of the last N positions of an object and the speed over them.

#include <vector>

namespace brennot {

struct SpeedPoint {
    float x = 0.0f;
    float y = 0.0f;
};

class SpeedRing {
public:
    /// Frees and reallocates the ring for n points (none for n <= 0), cleared.
    void Allocate(int n);
    /// Indices and count 0, speed 0, buffer zeroed.
    void Reset();
    /// Pushes one frame: the position and whether the object was found. A
    /// frame without the object restarts the ring. `span` is (N - 1) x frame
    /// period in seconds.
    void Push(float x, float y, bool found, double span);

    /// The last computed speed. After a frame without the object it keeps its
    /// value until N found frames give a new one; Valid() tells the two apart.
    double Speed() const { return speed_; }
    /// True when the speed was measured over the last N consecutive frames.
    bool Valid() const { return !points_.empty() && count_ >= Size(); }
    int Size() const { return static_cast<int>(points_.size()); }
    int Count() const { return count_; }
    int WriteIndex() const { return write_; }
    int OldestIndex() const { return oldest_; }

private:
    void Restart();
    double Distance(double span) const;

    std::vector<SpeedPoint> points_;
    int write_ = 0;
    int oldest_ = 0;
    int count_ = 0;
    double speed_ = 0.0;
};

}  // namespace brennot
