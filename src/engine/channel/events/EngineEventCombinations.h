#pragma once
// The combinations of a channel engine's events: the source's combination
// list, its elements added, looked up, deleted and reset.

#include <string>

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class HZN_EventComb;

/// The source's combinations (`engine.Events().Combinations()`): their
/// count, a new one, one by index, a deletion with the renumbering of every
/// operand that names it, the default short names and the resets. Their
/// parameters are the events' Params(); their evaluation is the events'
/// frame step. It reaches the list through the events' scoped access
/// (`CombEventList()`).
///
/// Threading: every operation takes the engine lock; a deletion takes the
/// program events lock and the trigger-box lock under it. Every index is
/// checked: an index out of range changes nothing.
class EngineEventCombinations : public EngineConcern {
public:
    EngineEventCombinations(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    int GetCombEventCount() const;
    /// What these hand out comes with the engine lock, held for as long as
    /// the access lives: `auto comb = engine.Events().Combinations().GetCombEvent(i);`.
    platform::ScopedAccess<HZN_EventComb> AddComboEvent();
    /// Null inside when i is not a valid index.
    platform::ScopedAccess<HZN_EventComb> GetCombEvent(int i) const;
    /// Every operand (of the source's and the program's combinations) that
    /// names the combination is unset, one that names a later one moves
    /// down; its line is released. False for an index out of range.
    bool DeleteComboEvent(int index);
    /// Last first.
    void DeleteAllComboEvents();
    /// The source's default short name ("ECs.n", the mode-7 forms); a source
    /// without a form leaves `text` as it is.
    void FormatComboShortName(int n, std::string& text) const;
    /// Run states reset; with `releaseOutputs` each owned line is stopped
    /// and programmed again, without it the level of an active one is lowered.
    void ResetComboEvents(bool releaseOutputs);
    void ResetComboEvent(int i, bool releaseOutputs);

private:
    /// Before the run state goes: the line stopped and programmed again, or
    /// the level of an active combination lowered.
    void ResetOwnLine(HZN_EventComb& comb, bool release);
};

}  // namespace brennot
