/*
 * Keeps the program-wide lists of global combinations and input events, and the operand links
 * between combinations. Operands name their target twice, by index and by pointer, so a removal
 * has to correct both while the target still exists. List methods expect the caller to hold the
 * lock, whereas the two owner-query methods take it themselves.
 */
#include "engine/events/ProgramEvents.h"

#include "engine/events/EventFactory.h"

namespace brennot {

HZN_EventComb* ProgramEvents::AddGlobalComboEvent()
{
    BRENNOT_ASSERT_HELD(lock_);
    // The factory sees the list before the append, so the new element's number is worked out from
    // the existing ones alone.
    globalCombinations.push_back(events::MakeGlobalCombination(globalCombinations));
    return globalCombinations.back().get();
}

HZN_InputEvent* ProgramEvents::AddInputEvent()
{
    BRENNOT_ASSERT_HELD(lock_);
    inputEvents.push_back(events::MakeInputEvent(inputEvents));
    return inputEvents.back().get();
}

HZN_EventComb* ProgramEvents::GlobalCombo(int n) const
{
    BRENNOT_ASSERT_HELD(lock_);
    return n >= 0 && n < GlobalComboCount() ? globalCombinations[static_cast<std::size_t>(n)].get() : nullptr;
}

HZN_InputEvent* ProgramEvents::InputEvent(int n) const
{
    BRENNOT_ASSERT_HELD(lock_);
    return n >= 0 && n < InputEventCount() ? inputEvents[static_cast<std::size_t>(n)].get() : nullptr;
}

// Call this while element n is still in the list; erasing it is left to the caller.
void ProgramEvents::RenumberGlobalOperandsForRemoval(int n)
{
    BRENNOT_ASSERT_HELD(lock_);
    auto fix = [n](std::int32_t& index, std::int32_t source, std::int32_t type, HZN_TrackEventBasic*& resolved) {
        (void)type;
        // A source of 0 or more means the index refers to that source's own list, which this
        // removal doesn't shift.
        if (source >= 0) return;
        if (index == n) {
            index = -1;
            resolved = nullptr;
        } else if (index > n) {
            // With n = 2, index 5 becomes 4, index 2 becomes -1 and index 1 stays.
            --index;
        }
    };
    for (std::size_t i = 0; i < globalCombinations.size(); ++i) {
        if (static_cast<int>(i) == n) continue;
        HZN_EventComb& c = *globalCombinations[i];
        fix(c.operand1Index, c.operand1Source, c.operand1Type, c.operand1);
        fix(c.operand2Index, c.operand2Source, c.operand2Type, c.operand2);
    }
    // Clears by pointer whatever still resolves to the removed object, its own operands included;
    // an out-of-range n gives null and skips this.
    if (const HZN_EventComb* removed = GlobalCombo(n)) UnresolveOperands(removed);
}

void UnresolveOperand(HZN_EventComb& comb, const HZN_TrackEventBasic* target)
{
    if (target == nullptr) return;
    if (comb.operand1 == target) comb.operand1 = nullptr;
    if (comb.operand2 == target) comb.operand2 = nullptr;
}

void ProgramEvents::UnresolveOperands(const HZN_TrackEventBasic* target)
{
    BRENNOT_ASSERT_HELD(lock_);
    for (auto& c : globalCombinations) UnresolveOperand(*c, target);
}

void ProgramEvents::SetGlobalOwnerQuery(std::function<int()> query)
{
    std::lock_guard guard(lock_);
    ownerQuery_ = std::move(query);
}

int ProgramEvents::GlobalCombinationOwner()
{
    std::lock_guard guard(lock_);
    // The query runs with the lock held, so it can't be replaced midway; without one the answer is
    // -1.
    return ownerQuery_ ? ownerQuery_() : -1;
}

void ProgramEvents::Clear()
{
    BRENNOT_ASSERT_HELD(lock_);
    while (!globalCombinations.empty()) globalCombinations.pop_back();
    while (!inputEvents.empty()) inputEvents.pop_back();
}

}  // namespace brennot
