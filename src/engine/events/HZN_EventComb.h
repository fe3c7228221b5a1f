#pragma once
// Combinations of events with a logical operation.

#include <cstdint>

#include "engine/events/HZN_TrackEvent.h"

namespace brennot {

/// Operations of a combination.
enum CombOperation : std::int32_t { kCombAnd = 0, kCombOr = 1, kCombNot = 2, kCombXor = 3 };

/// A combination of two events or combinations (NOT uses the first only).
/// A global combination (kind 1) lives in the program-wide list; a source's
/// combination (kind 3) in its engine's list. The operands are kept as
/// stored (index, source, kind) and resolved to the objects they name;
/// whoever deletes an event or combination unresolves the operands that
/// point at it.
class HZN_EventComb : public HZN_TrackEventBasic {
public:
    HZN_EventComb() { kind = kEventKindGlobalCombination; }

    bool IsGlobal() const { return kind == kEventKindGlobalCombination; }
    /// Whether the operands the operation needs are set.
    bool HasOperands() const
    {
        return operation == kCombNot ? operand1 != nullptr : operand1 != nullptr && operand2 != nullptr;
    }

    HZN_TrackEventBasic* operand1 = nullptr;
    HZN_TrackEventBasic* operand2 = nullptr;
    std::int32_t operand1Index = -1;
    std::int32_t operand1Source = -1;  ///< -1 for a global combination
    std::int32_t operand1Type = -1;    ///< event kind 0, 1 or 3
    std::int32_t operand2Index = -1;
    std::int32_t operand2Source = -1;
    std::int32_t operand2Type = -1;
    std::int32_t operation = kCombAnd;
};

}  // namespace brennot
