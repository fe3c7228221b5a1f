#pragma once
// The program-wide part of the experiment design: global combinations,
// input events, the global event settings and the recording schedule.

#include <functional>
#include <memory>
#include <vector>

#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_EventGlobal.h"
#include "engine/events/HZN_InputEvent.h"
#include "engine/events/RecordingStartStop.h"
#include "platform/RecursiveLock.h"

namespace brennot {

/// Owned by the engines' shared context, destroyed with the program.
///
/// Threading: the lists and the schedule are guarded by Lock(). Lock order:
/// an engine lock, then this lock, then the trigger-box lock. The global
/// event settings are atomics, readable without the lock. The members that
/// say "caller holds Lock()" assert it in builds with assertions.
class ProgramEvents {
public:
    ProgramEvents() = default;
    ProgramEvents(const ProgramEvents&) = delete;
    ProgramEvents& operator=(const ProgramEvents&) = delete;

    platform::RecursiveLock& Lock() { return lock_; }

    /// Appends a global combination ("Comb. n", kind 1, no operands). Caller holds Lock().
    HZN_EventComb* AddGlobalComboEvent();
    /// Appends an input event ("Input Event n"). Caller holds Lock().
    HZN_InputEvent* AddInputEvent();
    /// The counts and the lookups: caller holds Lock() (a pointer stays
    /// valid only while the caller keeps it).
    int GlobalComboCount() const
    {
        BRENNOT_ASSERT_HELD(lock_);
        return static_cast<int>(globalCombinations.size());
    }
    /// Global combination n, null for an index out of range.
    HZN_EventComb* GlobalCombo(int n) const;
    int InputEventCount() const
    {
        BRENNOT_ASSERT_HELD(lock_);
        return static_cast<int>(inputEvents.size());
    }
    HZN_InputEvent* InputEvent(int n) const;
    /// Before global combination n is removed: operands of the others that
    /// name global combination n become unset, those above n move down by one.
    /// Caller holds Lock().
    void RenumberGlobalOperandsForRemoval(int n);
    /// Unsets every operand (of every global combination) resolved to
    /// `target`. Caller holds Lock().
    void UnresolveOperands(const HZN_TrackEventBasic* target);
    /// Empties both lists (no trigger-box calls; see the engine's removal
    /// operations for releasing output lines). Caller holds Lock().
    void Clear();

    /// Who evaluates the global combinations: the source index the query
    /// gives (the first camera source with cameras, the first open file
    /// source with files), -1 for none. The source table installs it; the
    /// query must not take an engine lock. Both take Lock().
    void SetGlobalOwnerQuery(std::function<int()> query);
    int GlobalCombinationOwner();

    std::vector<std::unique_ptr<HZN_EventComb>> globalCombinations;
    std::vector<std::unique_ptr<HZN_InputEvent>> inputEvents;
    HZN_EventGlobal settings;
    RecordingStartStop schedule;

private:
    std::function<int()> ownerQuery_;
    platform::RecursiveLock lock_{platform::LockRank::kProgramEvents, "program events"};
};

/// Unsets operand 1 and/or 2 of `comb` when resolved to `target`.
void UnresolveOperand(HZN_EventComb& comb, const HZN_TrackEventBasic* target);

}  // namespace brennot
