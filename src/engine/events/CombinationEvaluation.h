#pragma once
// The truth of combination trees, each combination computed once per pass,
// and the check that keeps the operand links free of cycles.
//
// A combination's operands may be tracking events (leaves: their active
// flags) or other combinations, which are recomputed from their own
// operands. Computing every node once per pass keeps the cost linear in the
// links however the trees share nodes; a node met again while it is being
// computed (a cycle, which the links never hold once checked) counts false.
//
// Threading: a CombinationEvaluator belongs to one thread at a time (the
// engine's frame thread); the links it walks are changed only under the
// locks of their owners.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/events/HZN_EventComb.h"

namespace brennot::events {

class CombinationEvaluator {
public:
    /// Links deeper than this are not followed (the node counts false).
    static constexpr int kMaxDepth = 32;

    /// Forgets the results of the previous pass (keeps its memory).
    void NewPass() { memo_.clear(); }
    /// The truth of `node` in this pass: a tracking event's active flag, a
    /// combination's operation over its operands (false without the
    /// operands its operation needs, or for an unknown operation).
    bool Evaluate(const HZN_TrackEventBasic* node);

private:
    enum class State : std::uint8_t { kComputing, kFalse, kTrue };
    bool EvaluateAtDepth(const HZN_TrackEventBasic* node, int depth);
    std::vector<std::pair<const HZN_TrackEventBasic*, State>> memo_;
};

/// Whether `from`, through operand links, leads to `target` (also when it
/// is `target`): a combination may not take as an operand what leads back
/// to itself.
bool OperandLeadsTo(const HZN_TrackEventBasic* from, const HZN_TrackEventBasic* target);

/// Unsets every operand of the listed combinations that closes a cycle (its
/// link and its stored reference), in list order. Returns the combinations
/// that lost an operand.
std::vector<HZN_EventComb*> BreakOperandCycles(const std::vector<HZN_EventComb*>& combinations);

}  // namespace brennot::events
