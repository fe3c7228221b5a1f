/*
 * Reads the steady clock as raw ticks and gives the ticks per second, so dividing a difference of
 * two readings by it yields seconds.
 */
#include "platform/PerfCounter.h"

#include <chrono>

namespace brennot::platform {

std::int64_t perfCounter()
{
    return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::int64_t perfFrequency()
{
    using Period = std::chrono::steady_clock::period;
    static_assert(Period::num == 1, "steady clock ticks are expected to be a fraction of a second");
    return static_cast<std::int64_t>(Period::den);
}

}  // namespace brennot::platform
