/*
 * Searches a sequence's steps; negative z, marking unchosen steps, never matches.
 */
#include "engine/events/HZN_ZoneSeq.h"

#include <algorithm>

namespace brennot {

bool HZN_ZoneSeq::UsesZone(int z) const { return z >= 0 && std::find(zones.begin(), zones.end(), z) != zones.end(); }

}  // namespace brennot
