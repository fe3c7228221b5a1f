#pragma once
// Zone sequences: arena zones the animal is to visit one after the other.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/design/ZoneColor.h"

namespace brennot {

/// One sequence of a source. Its steps are arena zone indices (-1 = a step
/// not chosen yet). Belongs to its engine's list; read and changed under
/// the engine lock.
class HZN_ZoneSeq {
public:
    virtual ~HZN_ZoneSeq() = default;

    int StepCount() const { return static_cast<int>(zones.size()); }
    /// Zone of step j; -1 for a step out of range.
    int StepZone(int j) const { return j >= 0 && j < StepCount() ? zones[static_cast<std::size_t>(j)] : -1; }
    bool UsesZone(int z) const;

    std::int32_t number = 0;
    std::string name;
    std::string shortName;
    std::string label;
    bool outline = true;
    bool fill = false;
    ZoneColor outlineColor{0, 255, 0, 255};
    ZoneColor fillColor{0, 255, 0, 255};
    std::vector<std::int32_t> zones;
};

}  // namespace brennot
