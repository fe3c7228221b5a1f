/*
 * Resets event run state and keeps the two per-zone arrays of a sequence's progress equal in
 * length, so one zone index serves both.
 */
#include "engine/events/HZN_TrackEvent.h"

#include <algorithm>

namespace brennot {

void HZN_TrackEventBasic::ResetState()
{
    // The second record, computeLite, is left alone; ResetLiteState clears it.
    computeBasic.Reset();
    runFlags[0] = runFlags[1] = runFlags[2] = false;
}

void HZN_TrackEventCompute::SetZoneCount(int n)
{
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    confirmed.assign(count, 0);
    dwell.assign(count, 0.0);
}

void HZN_TrackEventCompute::ResizeZoneCount(int n)
{
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    confirmed.resize(count, 0);
    dwell.resize(count, 0.0);
}

void HZN_TrackEventCompute::RemoveZone(int z)
{
    // Later zones move down one slot, matching their new indices.
    if (z < 0 || z >= SlotCount()) return;
    confirmed.erase(confirmed.begin() + z);
    dwell.erase(dwell.begin() + z);
}

void HZN_TrackEventCompute::Reset()
{
    // Slots are zeroed, not removed, so the zone count survives.
    step = -1;
    inProgress = false;
    std::fill(confirmed.begin(), confirmed.end(), std::uint8_t{0});
    std::fill(dwell.begin(), dwell.end(), 0.0);
}

}  // namespace brennot
