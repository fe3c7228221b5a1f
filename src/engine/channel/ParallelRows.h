#pragma once
// The row loop of the whole-frame conversions: the rows split into equal
// strips over the kernel threads, every row handed to `row` once.

#include "platform/ParallelRegionOrder.h"

namespace brennot {

/// `row`(y) for every y in [0, height), in parallel; the region's ordering
/// is told to the thread checker. `row` is inlined into each caller's loop.
template <class RowFn>
BRENNOT_PARALLEL_REGION inline void ForEachRowInParallel(int height, RowFn&& row)
{
    platform::ParallelRegionOrder order;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
        const platform::ParallelRegionOrder::Iteration iteration(order);
        row(y);
    }
    order.Joined();
}

}  // namespace brennot
