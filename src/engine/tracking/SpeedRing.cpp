/*
 * Keeps a ring of positions and measures speed as the straight-line distance between the newest
 * and oldest entries divided by the time span. While filling, oldest_ stays at 0; once full,
 * write_ and oldest_ advance together, with the next write replacing the oldest point of the last
 * measurement.
 */
#include "engine/tracking/SpeedRing.h"

#include <cmath>

namespace brennot {

void SpeedRing::Allocate(int n)
{
    points_.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, SpeedPoint{});
    Reset();
}

void SpeedRing::Reset()
{
    write_ = oldest_ = count_ = 0;
    speed_ = 0.0;
    for (SpeedPoint& p : points_) p = SpeedPoint{};
}

// Leaves speed_ as it is; the next found frame sets it to 0.
void SpeedRing::Restart() { write_ = oldest_ = count_ = 0; }

double SpeedRing::Distance(double span) const
{
    const SpeedPoint& p1 = points_[static_cast<std::size_t>(write_)];
    const SpeedPoint& p0 = points_[static_cast<std::size_t>(oldest_)];
    // Each component is divided in double and squared in single precision.
    const float dx = static_cast<float>((static_cast<double>(p1.x) - p0.x) / span);
    const float dy = static_cast<float>((static_cast<double>(p1.y) - p0.y) / span);
    return std::sqrt(dx * dx + dy * dy);
}

void SpeedRing::Push(float x, float y, bool found, double span)
{
    const int n = Size();
    if (n == 0) return;
    if (count_ == 0) {
        if (!found) return;
        speed_ = 0.0;
        points_[static_cast<std::size_t>(write_)] = {x, y};
        write_ = (write_ + 1) % n;
        ++count_;
        if (count_ == n) {
            // A ring of one point: nothing to measure over.
            write_ = 0;
        }
        return;
    }
    if (!found) {
        Restart();
        return;
    }
    // With n = 3, the third point goes to index 2 and is measured against index 0; the fourth
    // overwrites 0 and is measured against 1.
    points_[static_cast<std::size_t>(write_)] = {x, y};
    if (count_ < n) {
        ++count_;
        if (count_ == n) {
            speed_ = span > 0.0 ? Distance(span) : 0.0;
            write_ = 0;
            oldest_ = (oldest_ + 1) % n;
        } else {
            ++write_;
        }
        return;
    }
    speed_ = span > 0.0 ? Distance(span) : 0.0;
    // Counts on past n, stopping before the int overflows.
    if (count_ < 0x7FFFFFFF) ++count_;
    write_ = (write_ + 1) % n;
    oldest_ = (oldest_ + 1) % n;
}

}  // namespace brennot
