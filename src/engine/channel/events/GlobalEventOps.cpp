/*
 * Changes and checks that span every source gather what they need from the engines one at a time,
 * then turn to the global combinations, and touch the trigger box last. That order (engine locks,
 * program events lock, box lock) shapes nearly every function: data is copied out under one lock
 * so that it can be used under a later one. The line resets rest on lineOwners, which collects the
 * pulse durations, and programOwners, which writes them to the box. BreakCombinationCycles differs
 * in holding all the given engines at once.
 */
#include "engine/channel/events/GlobalEventOps.h"

#include <cstdio>
#include <utility>
#include <vector>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/log/ZorvLog.h"

namespace brennot {

namespace {

// Calls fn(engine) for every registered engine with its lock held.
template <class Fn>
void forEachEngine(EngineContext& context, Fn&& fn)
{
    // Engines are locked one after another, not together, so a result over all sources is no
    // single snapshot. Slots without an engine are skipped. The callbacks use operations that take
    // the engine lock again, which works because it is recursive.
    for (int s = 0; s < kMaxSources; ++s) {
        context.WithEngine(s, [&](ChannelEngine* engine) {
            if (engine == nullptr) return;
            std::lock_guard<ChannelEngine> guard(*engine);
            fn(*engine);
        });
    }
}

// The pulse duration of every owner of a line (-1 for all lines): the
// engines first (their locks only), then the global combinations (the
// program events lock), so that no lock is taken out of order.
std::vector<std::pair<int, double>> lineOwners(EngineContext& context, int line)
{
    // The pairs are copies, so they can still be used once the engine and program locks are gone
    // and the box lock is taken.
    std::vector<std::pair<int, double>> owners;
    auto add = [&](const HZN_TrackEventBasic& e) {
        if (TriggerBoxInterface::IsOutputLine(e.outputLine) && (line < 0 || e.outputLine == line))
            owners.emplace_back(e.outputLine, e.pulseDuration);
    };
    forEachEngine(context, [&](ChannelEngine& engine) {
        for (const auto& e : *engine.Events().TrackEventList()) add(*e);
        for (const auto& c : *engine.Events().CombEventList()) add(*c);
    });
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    for (const auto& c : context.events.globalCombinations) add(*c);
    return owners;
}

void programOwners(TriggerBoxInterface& box, const std::vector<std::pair<int, double>>& owners)
{
    for (int line = 0; line < TriggerBoxInterface::kOutputLines; ++line)
        for (const auto& [l, seconds] : owners)
            if (l == line) box.SetDigitalOutputDuration(line, seconds);
}

}  // namespace

void ResetAllOutputs(EngineContext& context)
{
    // Collected before the box lock is taken, because lineOwners takes engine locks and these may
    // not follow it.
    const auto owners = lineOwners(context, -1);
    TriggerBoxInterface& box = context.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.StopAllDigitalOutputs();
    programOwners(box, owners);
}

void ReprogramOutputLine(EngineContext& context, int line)
{
    // This test must come first: a negative line would reach lineOwners as "all lines" and
    // re-program every output.
    if (!TriggerBoxInterface::IsOutputLine(line)) return;
    const auto owners = lineOwners(context, line);
    TriggerBoxInterface& box = context.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    programOwners(box, owners);
}

// Works in three steps, as the program events lock may not be held while engine locks are taken:
// look the combination up, unlink it from each source's combinations, then take the program lock
// again and remove it.
void RemoveGlobalComboEvent(EngineContext& context, int n)
{
    ProgramEvents& program = context.events;
    HZN_EventComb* comb = nullptr;
    {
        std::lock_guard<platform::RecursiveLock> events(program.Lock());
        comb = program.GlobalCombo(n);
    }
    if (comb == nullptr) return;
    // Source combinations may name a global combination too (engine locks
    // come before the program events lock).
    forEachEngine(context, [&](ChannelEngine& engine) {
        for (auto& c : *engine.Events().CombEventList()) UnresolveOperand(*c, comb);
    });
    std::lock_guard<platform::RecursiveLock> events(program.Lock());
    // The program lock was free in the meantime, so the list may have changed. If position n no
    // longer holds the same combination, nothing is removed.
    if (program.GlobalCombo(n) != comb) return;
    // Done while the element is still in place. Removing 1 of 0 to 3 unsets the operands that name
    // 1, and those that name 2 and 3 then name 1 and 2.
    program.RenumberGlobalOperandsForRemoval(n);
    if (TriggerBoxInterface::IsOutputLine(comb->outputLine)) {
        TriggerBoxInterface& box = context.TriggerBox();
        std::lock_guard<platform::RecursiveLock> guard(box.Lock());
        box.SetOutputInUse(comb->outputLine, false);
        box.ResetDigitalOutput(comb->outputLine);
    }
    // Destroys the combination, so `comb` must not be used from here on; its line had to be
    // released before this.
    program.globalCombinations.erase(program.globalCombinations.begin() + n);
}

void RemoveAllGlobalComboEvents(EngineContext& context)
{
    for (;;) {
        int last;
        {
            std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
            // The count is read afresh in each round, and the lock is dropped before the removal,
            // which starts with engine locks. Going from the end means no later element needs a
            // new number: a count of 3 removes 2, 1, 0 and then stops at -1.
            last = context.events.GlobalComboCount() - 1;
        }
        if (last < 0) return;
        RemoveGlobalComboEvent(context, last);
    }
}

bool SetGlobalComboOutput(EngineContext& context, int n, int line)
{
    if (!IsAcceptableOutputLine(line)) return false;
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    HZN_EventComb* comb = context.events.GlobalCombo(n);
    if (comb == nullptr) return false;
    TriggerBoxInterface& box = context.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    // The old line is given up before the new one is taken. Moving from 3 to 5 frees and resets 3,
    // then claims, resets and programs 5. Moving to -1 only frees 3, and choosing the same line
    // again frees it and sets it up anew.
    if (TriggerBoxInterface::IsOutputLine(comb->outputLine)) {
        box.SetOutputInUse(comb->outputLine, false);
        box.ResetDigitalOutput(comb->outputLine);
    }
    comb->outputLine = line;
    if (TriggerBoxInterface::IsOutputLine(line)) {
        box.SetOutputInUse(line, true);
        box.ResetDigitalOutput(line);
        box.SetDigitalOutputDuration(line, comb->pulseDuration);
        box.SetDigitalOutputMode(line, comb->signalType);  // under the lock, as every table access
    }
    return true;
}

void SetGlobalComboPulseDuration(EngineContext& context, int n, double seconds)
{
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    HZN_EventComb* comb = context.events.GlobalCombo(n);
    if (comb == nullptr) return;
    comb->pulseDuration = seconds;
    TriggerBoxInterface& box = context.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetDigitalOutputDuration(comb->outputLine, seconds);
}

void SetGlobalComboSignalType(EngineContext& context, int n, int type)
{
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    HZN_EventComb* comb = context.events.GlobalCombo(n);
    if (comb == nullptr) return;
    // Whatever is not kSignalLevel is stored as a pulse, so the field holds one of two values.
    comb->signalType = type == kSignalLevel ? kSignalLevel : kSignalPulse;
    TriggerBoxInterface& box = context.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetDigitalOutputMode(comb->outputLine, comb->signalType);
}

void RearmGlobalComboOutput(EngineContext& context, int n, bool rearm)
{
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    HZN_EventComb* comb = context.events.GlobalCombo(n);
    if (comb == nullptr || !rearm || !TriggerBoxInterface::IsOutputLine(comb->outputLine)) return;
    TriggerBoxInterface& box = context.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.ResetDigitalOutput(comb->outputLine);
    comb->ResetState();
    box.SetDigitalOutputDuration(comb->outputLine, comb->pulseDuration);
}

void ResetGlobalComboEvents(EngineContext& context, bool outputsToo)
{
    // Called before the program lock is taken, because ResetAllOutputs takes engine locks first.
    if (outputsToo) ResetAllOutputs(context);
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    for (auto& c : context.events.globalCombinations) c->ResetState();
}

std::vector<std::string> BreakCombinationCycles(EngineContext& context, const std::vector<ChannelEngine*>& engines)
{
    // The links may run from one source's combinations through the global
    // ones into another source's: every list is held still together.
    std::vector<std::unique_lock<ChannelEngine>> held;
    std::vector<HZN_EventComb*> all;
    for (ChannelEngine* e : engines) {
        if (e == nullptr) continue;
        // Locks the engine and keeps it locked until the function returns. Growth of the vector
        // moves the unique_locks without releasing them.
        held.emplace_back(*e);
        for (const auto& c : *e->Events().CombEventList()) all.push_back(c.get());
    }
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    for (const auto& c : context.events.globalCombinations) all.push_back(c.get());
    std::vector<std::string> names;
    // The returned pointers lead into the lists, which cannot change while the locks above are
    // held.
    for (const HZN_EventComb* c : events::BreakOperandCycles(all)) {
        // The short name is returned even when it is empty; only the log line falls back to the
        // full name.
        names.push_back(c->shortName);
        BRENNOT_LOG_CODED(nullptr, "Combination %s leads back to itself through its operands: that operand is unset",
                          c->shortName.empty() ? c->name.c_str() : c->shortName.c_str());
    }
    return names;
}

void ResetAllEvents(EngineContext& context, bool outputsToo)
{
    forEachEngine(context, [](ChannelEngine& engine) {
        // Passing false leaves the lines to the single ResetAllOutputs below; otherwise each
        // source would stop and re-program its own lines first.
        engine.Events().ResetEvents(false);
        engine.Events().Combinations().ResetComboEvents(false);
    });
    ResetGlobalComboEvents(context, outputsToo);
}

bool IsEventNameUnique(EngineContext& context, int source, int index, const std::string& name, int kind)
{
    if (kind != kEventKindTrack && kind != kEventKindSourceCombination && kind != kEventKindGlobalCombination)
        return true;
    bool unique = true;
    // Recognises the element being edited, so that it does not clash with itself. For kind track,
    // source 1, index 2, only that tracking event is skipped; combination 2 of source 1 is still
    // compared. Global combinations have no source, so `source` is ignored for them.
    auto edited = [&](int k, int s, int i) {
        return k == kind && (k == kEventKindGlobalCombination || s == source) && i == index;
    };
    forEachEngine(context, [&](ChannelEngine& engine) {
        const int s = engine.GetChannelIndex();
        for (int i = 0; i < engine.Events().GetEventCount(); ++i)
            if (!edited(kEventKindTrack, s, i) && engine.Events().GetEvent(i)->name == name) unique = false;
        for (int i = 0; i < engine.Events().Combinations().GetCombEventCount(); ++i)
            if (!edited(kEventKindSourceCombination, s, i) &&
                engine.Events().Combinations().GetCombEvent(i)->name == name)
                unique = false;
    });
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    for (int i = 0; i < context.events.GlobalComboCount(); ++i)
        if (!edited(kEventKindGlobalCombination, -1, i) && context.events.GlobalCombo(i)->name == name) unique = false;
    return unique;
}

bool IsOutputLineInUse(EngineContext& context, int line, int index, int kind, int source, std::string* message)
{
    if (kind != kEventKindTrack && kind != kEventKindSourceCombination && kind != kEventKindGlobalCombination)
        return false;
    if (line < 0) return false;
    auto edited = [&](int k, int s, int i) {
        return k == kind && (k == kEventKindGlobalCombination || s == source) && i == index;
    };
    const HZN_TrackEventBasic* found = nullptr;
    std::string foundName, foundShort;
    bool foundTrackEvent = false;
    auto consider = [&](const HZN_TrackEventBasic& e, int k, int s, int i) {
        // The first match is kept and later ones are ignored, so the order of the passes decides
        // whom the message names.
        if (found == nullptr && !edited(k, s, i) && e.outputLine >= 0 && e.outputLine == line) {
            found = &e;
            // The names are copied because the engine lock ends before the message is built. After
            // that, `found` is only compared with null.
            foundName = e.name;
            foundShort = e.shortName;
            foundTrackEvent = e.kind == kEventKindTrack;
        }
    };
    forEachEngine(context, [&](ChannelEngine& engine) {
        for (int i = 0; i < engine.Events().GetEventCount(); ++i)
            consider(*engine.Events().GetEvent(i), kEventKindTrack, engine.GetChannelIndex(), i);
    });
    forEachEngine(context, [&](ChannelEngine& engine) {
        for (int i = 0; i < engine.Events().Combinations().GetCombEventCount(); ++i)
            consider(*engine.Events().Combinations().GetCombEvent(i), kEventKindSourceCombination,
                     engine.GetChannelIndex(), i);
    });
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    for (int i = 0; i < context.events.GlobalComboCount(); ++i)
        consider(*context.events.GlobalCombo(i), kEventKindGlobalCombination, -1, i);
    if (found == nullptr) return false;
    if (message) {
        const std::string lineName = "\"" + TriggerBoxInterface::GetDigitalOutputName(line) + "\"";
        const char* pattern = foundTrackEvent
                                  ? "%s cannot be used, since it is already in use by Event \"%s\" (%s)"
                                  : "%s cannot be used, since it is already in use by Combination Event \"%s\" (%s)";
        char text[512];
        // Long names are cut so that the text fits the buffer, ending included.
        std::snprintf(text, sizeof text, pattern, lineName.c_str(), foundName.c_str(), foundShort.c_str());
        *message = text;
    }
    return true;
}

}  // namespace brennot
