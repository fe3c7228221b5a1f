#pragma once
// The performance counter: ticks of the steady clock and their frequency.
// Threading: both functions may be called from any thread.

#include <cstdint>

namespace brennot::platform {

/// Current value of the monotonic counter, in ticks.
std::int64_t perfCounter();
/// Ticks per second of perfCounter().
std::int64_t perfFrequency();

/// Seconds between two counter values.
inline double perfSeconds(std::int64_t from, std::int64_t to)
{
    return static_cast<double>(to - from) / static_cast<double>(perfFrequency());
}

}  // namespace brennot::platform
