// The source's combination list: additions, lookups, deletions and resets.

#include "engine/channel/events/EngineEventCombinations.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/events/EventListEdits.h"
#include "engine/events/EventFactory.h"
#include "engine/events/ProgramEvents.h"

namespace brennot {

EngineEventCombinations::EngineEventCombinations(ChannelEngine& engine, EngineContext& context,
                                                 platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

int EngineEventCombinations::GetCombEventCount() const
{
    auto guard = Guard();
    return static_cast<int>(engine_.Events().CombEventList()->size());
}

platform::ScopedAccess<HZN_EventComb> EngineEventCombinations::AddComboEvent()
{
    return platform::ScopedAccess<HZN_EventComb>(lock_, [&] {
        const events::SourceNaming naming{engine_.GetChannelIndex(), engine_.Source().Values().processingMode,
                                          engine_.Source().GetSourceRole()};
        auto list = engine_.Events().CombEventList();
        // The new combination is made before it is appended, so MakeSourceCombination sees the
        // existing elements alone.
        list->push_back(events::MakeSourceCombination(*list, naming));
        // The pointer names the heap object and not the vector slot, so it survives a later growth
        // of the list.
        return list->back().get();
    });
}

platform::ScopedAccess<HZN_EventComb> EngineEventCombinations::GetCombEvent(int i) const
{
    return platform::ScopedAccess<HZN_EventComb>(lock_, [this, i]() -> HZN_EventComb* {
        const auto list = engine_.Events().CombEventList();
        return i >= 0 && i < static_cast<int>(list->size()) ? (*list)[static_cast<std::size_t>(i)].get() : nullptr;
    });
}

bool EngineEventCombinations::DeleteComboEvent(int index)
{
    auto guard = Guard();

    auto list = engine_.Events().CombEventList();
    // The access returned here ends with this statement, but the guard above still holds the
    // engine lock, so c stays valid up to the erase.
    HZN_EventComb* c = GetCombEvent(index).Get();
    if (c == nullptr) return false;
    std::lock_guard<platform::RecursiveLock> events(context_.events.Lock());
    // Operands are renumbered while the combination still exists, since they are given both its
    // index and its address. With index 1 deleted, an operand that named 3 names 2 afterwards.
    for (auto& other : *list)
        if (other.get() != c)
            RenumberOperands(*other, kEventKindSourceCombination, engine_.GetChannelIndex(), index, c);
    for (auto& g : context_.events.globalCombinations)
        RenumberOperands(*g, kEventKindSourceCombination, engine_.GetChannelIndex(), index, c);
    // The line is released through *c, so this has to come before the erase that destroys the
    // object.
    ReleaseOutputLine(context_.TriggerBox(), *c);
    list->erase(list->begin() + index);
    return true;
}

// Working from the end leaves no later combination to move down: of three, 2, 1 and 0 go in turn.
// The nested calls take the engine lock again, which a recursive lock allows.
void EngineEventCombinations::DeleteAllComboEvents()
{
    auto guard = Guard();

    while (GetCombEventCount() > 0) DeleteComboEvent(GetCombEventCount() - 1);
}

void EngineEventCombinations::FormatComboShortName(int n, std::string& text) const
{
    auto guard = Guard();

    const events::SourceNaming naming{engine_.GetChannelIndex(), engine_.Source().Values().processingMode,
                                      engine_.Source().GetSourceRole()};
    const std::string name = events::ComboEventNames(naming, n).shortName;
    if (!name.empty()) text = name;
}

void EngineEventCombinations::ResetOwnLine(HZN_EventComb& comb, bool release)
{
    // Without the release an active level still goes low, so that no reset
    // leaves a line up.
    if (!release) {
        if (comb.computeBasic.active) engine_.Events().Evaluation().DeactivateCombination(comb);
        return;
    }
    RestartOutputLine(context_.TriggerBox(), comb);
}

void EngineEventCombinations::ResetComboEvents(bool releaseOutputs)
{
    auto guard = Guard();

    for (auto& c : *engine_.Events().CombEventList()) {
        // The line comes first, because ResetOwnLine still needs the active flag of the run that
        // is being reset.
        ResetOwnLine(*c, releaseOutputs);
        c->ResetState();
    }
}

void EngineEventCombinations::ResetComboEvent(int i, bool releaseOutputs)
{
    auto guard = Guard();

    // The access holds the engine lock through both steps and tests false for an index out of
    // range, so nothing is reset then.
    if (auto c = GetCombEvent(i)) {
        ResetOwnLine(*c, releaseOutputs);
        c->ResetState();
    }
}

}  // namespace brennot
