#pragma once
// What the source's event and combination list operations share: the
// operands that follow a removed element, and the output line an element
// leaves or gets again.

namespace brennot {

class HZN_EventComb;
class HZN_TrackEventBasic;
class TriggerBoxInterface;

/// Before element `removed` of a kind (kEventKind...) on source `channel`
/// goes: each operand of `comb` that names it is unset, one that names a
/// later one moves down, and one resolved to `object` is unresolved.
void RenumberOperands(HZN_EventComb& comb, int kind, int channel, int removed, const HZN_TrackEventBasic* object);
/// The element's line (when it has one) marked free and stopped; takes the
/// trigger-box lock.
void ReleaseOutputLine(TriggerBoxInterface& box, const HZN_TrackEventBasic& e);
/// The element's line (when it has one) stopped and given the element's
/// pulse duration again; takes the trigger-box lock.
void RestartOutputLine(TriggerBoxInterface& box, const HZN_TrackEventBasic& e);

}  // namespace brennot
