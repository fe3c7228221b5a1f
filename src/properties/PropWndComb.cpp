/*
 * Shows and edits the event combinations of one source, or the program-wide ones when the source
 * index is negative, as a property grid with one category per combination. RebuildGrid creates the
 * items from Snapshots read under lock; a user's edit returns through OnGridNotify and
 * OnValueChanged to a handler that writes to the engine and saves. The option values of the
 * operand lists mean something only through entries_, which FillOperandList rewrites along with
 * the options. Refills run under Quiet, so that they are not taken for edits. On sources that
 * support tracking, the operation, the operands, additions and deletions are carried to the
 * partner sources by index, and saving stops when the sources disagree.
 */
#include "properties/PropWndComb.h"

#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/events/CombinationEvaluation.h"
#include "engine/events/EventFactory.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "platform/CLocale.h"

namespace brennot::properties {

using platform::formatC;
using zorvui::PropItemId;

/// What the window shows of one combination, read under its lock.
struct PropWndComb::Snapshot {
    // Stays false when the engine, the shared context or the combination is missing; the fields
    // below then keep their defaults, so test this first wherever that matters.
    bool exists = false;
    std::string name, shortName;
    std::int32_t color = 0;
    bool animate = true;
    int operation = kCombAnd;
    CombOperand first, second;
    // Taken from the operand pointers, not from the indices: an operand described by kind and
    // index but with no event behind it counts as unset.
    bool firstSet = false, secondSet = false;
    int line = -1;
    int signal = kSignalPulse;
    double pulse = 1.0;
};

namespace {

// The place in the array is the source index, so the order matters: pane 1022 is source 2.
constexpr std::array<int, 8> kCombPaneIds{1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027};
constexpr std::uint32_t kUnsetText = 0xFF0000;
// Entry k belongs to option value k + 1 and to entry k of pulseTexts in AddCombinationItems;
// change both tables together. Option 4, for example, is 1.0 second.
constexpr double kPulseDurations[] = {0.1, 0.2, 0.5, 1.0, 2.0, 5.0};
constexpr const char* kPleaseSelect = "Please Select";

// Red text marks a choice still to be made. Passing an empty colour takes the red off again; both
// backgrounds are cleared in either case.
void Mark(PropItem& item, bool unset)
{
    item.SetColors(std::nullopt, std::nullopt,
                   unset ? std::optional<std::uint32_t>(kUnsetText) : std::optional<std::uint32_t>());
}

/// The trigger-box line of an output list position (0-5 are lines 6-11,
/// 6-11 are lines 0-5) and back.
int LineOfPosition(int position) { return position < 6 ? position + 6 : position - 6; }
int PositionOfLine(int line) { return line >= 6 ? line - 6 : line + 6; }

CombOperand OperandOf(std::int32_t kind, std::int32_t source, std::int32_t index)
{
    return CombOperand{kind, source, index};
}

std::string EntryText(const std::string& name, const std::string& shortName) { return name + " (" + shortName + ")"; }

/// Whether the combination names `target` (kind, source, index) as a set operand.
bool Names(const HZN_EventComb& c, const CombOperand& target)
{
    // A null reference is no use of the target, whatever kind and index say. The source is not
    // compared for global combinations, because they belong to no source and their index alone
    // identifies them.
    const auto is = [&](const HZN_TrackEventBasic* ref, std::int32_t kind, std::int32_t source, std::int32_t index) {
        return ref && kind == target.kind && index == target.index &&
               (target.kind == kEventKindGlobalCombination || source == target.source);
    };
    // NOT works on one operand, so the second one does not count as a use even if its fields still
    // hold something.
    return is(c.operand1, c.operand1Type, c.operand1Source, c.operand1Index) ||
           (c.operation != kCombNot && is(c.operand2, c.operand2Type, c.operand2Source, c.operand2Index));
}

std::string LevelText(const char* sn)
{
    return formatC(
        "Digital output signal for Event %s is a continuous level. It changes from low to high when "
        "Event %s happens and stays high while the event is true",
        sn, sn);
}

}  // namespace

// The global pane yields -1, which is a valid answer here; an unknown pane is told apart by the
// empty optional.
std::optional<int> CombPaneSource(int paneId)
{
    if (paneId == kGlobalCombPaneId) return -1;
    for (std::size_t k = 0; k < kCombPaneIds.size(); ++k)
        if (kCombPaneIds[k] == paneId) return static_cast<int>(k);
    return std::nullopt;
}

// The photometry source test comes before the photometry mode test, so such a source gets its
// wavelength title. An empty string means there is no title for that source, as for source 3 in
// photometry mode when it is not a photometry source. Otherwise titles count from 1: source 0 is
// "Combo 1".
std::string CombPaneTitle(int source, bool photometryMode, bool photometrySource)
{
    if (source < 0) return "Global Combo";
    if (photometrySource) {
        switch (source) {
        case 1: return "Combo 465nm";
        case 2: return "Combo 560nm";
        case 3: return "Combo 410nm";
        default: return {};
        }
    }
    if (photometryMode) return source == 0 ? "Behav Combo" : std::string();
    return formatC("Combo %d", source + 1);
}

std::string CombCommandText(int command)
{
    switch (command) {
    case kCmdAddComb:
    case kCmdAddGlobalComb: return "\nAdd new combination of tracking events\nAdd Event Comb.";
    case kCmdDeleteComb:
    case kCmdDeleteGlobalComb: return "\nDelete combination of tracking events\nDelete Event Comb.";
    default: return {};
    }
}

// An empty short name stands for an undefined operand. NOT looks at the first name alone, so "E1"
// gives "!E1" whatever the second holds; the other operations need both, and "E1" with an empty
// second gives "Not Defined".
std::string CombFormula(int operation, const std::string& first, const std::string& second)
{
    if (operation == kCombNot) return first.empty() ? "Not Defined" : "!" + first;
    if (first.empty() || second.empty()) return "Not Defined";
    switch (operation) {
    case kCombAnd: return first + " & " + second;
    case kCombOr: return first + " | " + second;
    case kCombXor: return first + " ^ " + second;
    default: return "Not Defined";
    }
}

// Doubles as a test: an empty result means the combination has its operands and may be used in
// another one, and OnOperandChosen relies on that. `second` tells which operand of the combination
// being edited is chosen, and affects just the final period.
std::string IncompleteOperandText(const HZN_EventComb& comb, const std::string& shortName, bool global, bool second)
{
    if (comb.HasOperands()) return {};
    const char* sn = shortName.c_str();
    const char* end = global && !second ? "" : ".";
    std::string text;
    // NOT is tested first because it has no second operand to ask for; the cases after it tell
    // apart both, the first or the second missing.
    if (comb.operation == kCombNot)
        text = formatC(global ? "Combination event %s cannot be used in other combination events, since its own first "
                                "event is undefined. Please select the first event for the combination event %s first"
                              : "Combination event %s cannot be used in other combination events, since its own events "
                                "are undefined. Please select events for the combination event %s first",
                       sn, sn);
    else if (!comb.operand1 && !comb.operand2)
        text = formatC(
            "Combination event %s cannot be used in other combination events, since its own events are "
            "undefined. Please select events for the combination event %s first",
            sn, sn);
    else if (!comb.operand1)
        text = formatC(
            "Combination event %s cannot be used in other combination events, since its first event is "
            "undefined. Please select the first event for the combination event %s first",
            sn, sn);
    else
        text = formatC(
            "Combination event %s cannot be used in other combination events, since its second event is "
            "undefined. Please select the second event for the combination event %s first",
            sn, sn);
    return text + end;
}

// The handler keeps a raw `this`, so the window must stay at one address while its grid can
// notify. The grid is still empty after construction; RebuildGrid fills it.
PropWndComb::PropWndComb(int source, SceneHost& scene, CombHost& host) : source_(source), scene_(scene), host_(host)
{
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

// ---- Reading --------------------------------------------------------------------------------

int PropWndComb::CountOf(int source) const
{
    // A missing context counts as 0, but a missing engine as -1, which differs from any real
    // count. CountsAgree therefore sees a partner without an engine as a disagreement even when
    // this source has no combinations.
    if (source < 0) {
        EngineContext* c = scene_.SharedContext();
        if (!c) return 0;
        std::lock_guard<platform::RecursiveLock> lock(c->events.Lock());
        return c->events.GlobalComboCount();
    }
    ChannelEngine* e = scene_.Engine(source);
    return e ? e->Events().Combinations().GetCombEventCount() : -1;
}

// Takes the -1 of a missing engine out, since RebuildGrid converts the result to an unsigned size.
int PropWndComb::Count() const { return std::max(0, CountOf(source_)); }

std::vector<int> PropWndComb::Partners() const
{
    return IsGlobal() ? std::vector<int>{} : scene_.TrackingPartners(source_);
}

// With no partners, as in the global window, this is true. It compares numbers of combinations,
// not their contents; MirrorEvaluation looks at those.
bool PropWndComb::CountsAgree() const
{
    const int mine = CountOf(source_);
    for (int t : Partners())
        if (CountOf(t) != mine) return false;
    return true;
}

// Runs `set` under the lock that protects the combination: the program events lock for global
// ones, the engine's for a source's own. Keep dialogs and other slow work out of `set`. The result
// says that the engine or context was there, not that the combination was: with an index that is
// gone, `set` is not called and the result is still true.
bool PropWndComb::Change(int comb, const std::function<void(HZN_EventComb&)>& set)
{
    if (IsGlobal()) {
        EngineContext* c = scene_.SharedContext();
        if (!c) return false;
        std::lock_guard<platform::RecursiveLock> lock(c->events.Lock());
        if (HZN_EventComb* found = c->events.GlobalCombo(comb)) set(*found);
    } else {
        ChannelEngine* e = scene_.Engine(source_);
        if (!e) return false;
        std::lock_guard<ChannelEngine> guard(*e);
        if (auto found = e->Events().Combinations().GetCombEvent(comb).Get()) set(*found);
    }
    return true;
}

// Copies everything the window needs and lets go of the lock, so callers can fill the grid, warn
// the user or lock another engine without holding this one.
PropWndComb::Snapshot PropWndComb::Read(int comb) const
{
    Snapshot s;
    const auto copy = [&](const HZN_EventComb* c) {
        if (!c) return;
        s.exists = true;
        s.name = c->name;
        s.shortName = c->shortName;
        s.color = c->color;
        s.animate = c->animate;
        s.operation = c->operation;
        s.first = OperandOf(c->operand1Type, c->operand1Source, c->operand1Index);
        s.second = OperandOf(c->operand2Type, c->operand2Source, c->operand2Index);
        s.firstSet = c->operand1 != nullptr;
        s.secondSet = c->operand2 != nullptr;
        s.line = c->outputLine;
        s.signal = c->signalType;
        s.pulse = c->pulseDuration;
    };
    if (IsGlobal()) {
        if (EngineContext* c = scene_.SharedContext()) {
            std::lock_guard<platform::RecursiveLock> lock(c->events.Lock());
            copy(c->events.GlobalCombo(comb));
            // A global combination without a short name is shown by its number: index 2 becomes
            // "EC3". FillOperandList and OnOperandChosen use the same fallback, so the texts
            // match.
            if (s.exists && s.shortName.empty()) s.shortName = formatC("EC%d", comb + 1);
        }
    } else if (ChannelEngine* e = scene_.Engine(source_)) {
        std::lock_guard<ChannelEngine> guard(*e);
        copy(e->Events().Combinations().GetCombEvent(comb).Get());
    }
    return s;
}

// Global combinations are named from their index without any lookup; the others are read under the
// lock of the operand's own source. A missing engine or event gives an empty name, which
// CombFormula turns into "Not Defined". Call it with no events lock held, as an engine lock must
// be taken before that one.
std::string PropWndComb::OperandShortName(const CombOperand& op) const
{
    if (op.kind == kEventKindGlobalCombination) return op.index >= 0 ? formatC("EC%d", op.index + 1) : std::string();
    ChannelEngine* e = scene_.Engine(op.source);
    if (!e || op.index < 0) return {};
    std::lock_guard<ChannelEngine> guard(*e);
    if (op.kind == kEventKindTrack) {
        auto ev = e->Events().GetEvent(op.index).Get();
        return ev ? ev->shortName : std::string();
    }
    auto c = e->Events().Combinations().GetCombEvent(op.index).Get();
    return c ? c->shortName : std::string();
}

// Option value 1 is "Please Select" and the table starts at 2, so value 5 is entry 3. Value 1 and
// values outside the table give no operand, which OnOperandChosen handles as clearing the choice.
std::optional<CombOperand> PropWndComb::OperandOfEntry(int comb, int value) const
{
    if (comb < 0 || comb >= static_cast<int>(entries_.size())) return std::nullopt;
    const auto& list = entries_[static_cast<std::size_t>(comb)];
    if (value < 2 || value - 2 >= static_cast<int>(list.size())) return std::nullopt;
    return list[static_cast<std::size_t>(value - 2)];
}

// ---- Building -------------------------------------------------------------------------------

void PropWndComb::RebuildGrid()
{
    SaveHold hold(scene_);
    Quiet quiet(*this);
    // Item ids are built from the combination's index and an item code, so the ids remembered here
    // still match after the grid is cleared and filled again. They follow the position, not the
    // combination: after a deletion the same id means the next one.
    const PropItemId selected = grid_.SelectedId();
    std::set<PropItemId> expanded;
    for (const auto& cat : grid_.TopItems())
        if (cat->IsExpanded()) expanded.insert(cat->Id());
    // The first fill has no earlier state to restore, so it opens all categories; later fills
    // reopen those that were open.
    const bool first = grid_.TopItems().empty();
    grid_.BeginUpdate();
    grid_.Clear();
    entries_.clear();
    const int count = Count();
    // Must be sized before the items are added: FillOperandList returns at once for an index
    // outside entries_, which would leave the operand lists empty.
    entries_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) AddCombinationItems(i);
    for (const auto& cat : grid_.TopItems()) cat->SetExpanded(first || expanded.count(cat->Id()) > 0);
    grid_.Select(selected);
    grid_.EndUpdate();
    // The grid's own selection was just restored, but under Quiet, so OnGridNotify did not follow
    // it. Commands act on selected_, and callers that want a current combination call
    // SelectCombination afterwards.
    selected_ = -1;
    // The global window has source -1 and asks with source 0 instead.
    const SceneEditInputs in = scene_.EditInputs(std::max(0, source_));
    EnableItems(!in.sourceEditLocked && in.sceneEditAllowed);
}

void PropWndComb::AddCombinationItems(int i)
{
    const Snapshot s = Read(i);
    // The count was read under an earlier lock, so the combination may be gone by now; it then
    // gets no category at all.
    if (!s.exists) return;
    const char* sn = s.shortName.c_str();
    const auto id = [i](unsigned code) { return CombItem(i, code); };

    PropItem& cat = grid_.AddCategory(id(kCombCategory), formatC("Event Combination %s", sn));
    cat.SetDescription(cat.Caption());
    grid_.AddEditText(&cat, id(kCombName), "Name", kMaxNameLength, s.name)
        .SetDescription(formatC("Name of Event Combination %s", sn));
    PropItem& color = grid_.AddColorCheckBox(&cat, id(kCombColor), "Color");
    color.SetDescription(formatC("Animation color for Event Combination %s", sn));
    std::uint8_t r = 0, g = 0, b = 0;
    events::UnpackEventColor(s.color, r, g, b);
    color.SetColor(r, g, b);
    // SetCheck notifies even for a program change, so this method needs the Quiet that RebuildGrid
    // holds; without it, filling the grid would count as a colour edit and save.
    color.SetCheck(s.animate);

    // Option values are the stored operation plus one, in the order of the options below.
    // OnOperationChanged maps them back one by one, so a new operation has to be added in both
    // places.
    PropItem& operation = grid_.AddEnum(&cat, id(kCombOperation), "Operation", s.operation + 1);
    operation.SetDescription(formatC("Operation for Event Combination %s", sn));
    operation.AddOption("AND", 1);
    operation.AddOption("OR", 2);
    operation.AddOption("NOT", 3);
    operation.AddOption("XOR", 4);
    operation.SetEnum(s.operation + 1);

    grid_.AddEnum(&cat, id(kCombEvent1), "Event 1", 1).SetDescription(formatC("Event 1 for Combination %s", sn));
    PropItem& second = grid_.AddEnum(&cat, id(kCombEvent2), "Event 2", 1);
    second.SetDescription(formatC("Event 2 for Combination %s", sn));
    // Hidden, not left out, so that OnOperationChanged can show it again without rebuilding the
    // grid.
    second.SetHidden(s.operation == kCombNot);
    // Both lists find their item by id, so the two items must already be in the grid; the same
    // holds for the formula item and RefreshFormula.
    FillOperandList(i, kCombEvent1);
    FillOperandList(i, kCombEvent2);
    grid_.AddPlain(&cat, id(kCombFormula), "Formula", "Not Defined")
        .SetDescription(formatC("Formula for Combination %s", sn));
    RefreshFormula(i);

    PropItem& output = grid_.AddEnum(&cat, id(kCombOutput), "Output #", 1);
    output.SetDescription(formatC("TTL Output for Combination %s", sn));
    output.AddOption(kPleaseSelect, 1);
    EngineContext* context = scene_.SharedContext();
    const bool boxOpen = context && context->TriggerBox().IsOpen();
    if (boxOpen)
        for (int p = 0; p < 12; ++p)
            output.AddOption(TriggerBoxInterface::GetDigitalOutputName(LineOfPosition(p)), p + 2);
    // With the box closed a stored line has no option to show, so the item falls back to "Please
    // Select". The red mark below goes by the stored line instead, so that case is not marked as
    // unset.
    const bool lineShown = s.line >= 0 && s.line < 12 && boxOpen;
    output.SetEnum(lineShown ? PositionOfLine(s.line) + 2 : 1);
    Mark(output, s.line < 0);

    PropItem& signal = grid_.AddEnum(&cat, id(kCombSignalType), "Signal Type", s.signal == kSignalLevel ? 2 : 1);
    signal.AddOption("Pulse", 1);
    signal.AddOption("Level", 2);
    signal.SetDescription(formatC(
        IsGlobal() ? "Type of digital output signal for Combination %s" : "Type of digital output signal for Event %s",
        sn));
    // A stored duration the list lacks shows no choice (the box keeps it).
    PropItem& pulse = grid_.AddEnum(&cat, id(kCombPulseDuration), "Pulse Duration (s)", 0);
    pulse.SetDescription(formatC("Duration of the digital pulse for Combination %s (in seconds)", sn));
    const char* pulseTexts[] = {"0.1", "0.2", "0.5", "1.0", "2.0", "5.0"};
    for (int k = 0; k < 6; ++k) {
        pulse.AddOption(pulseTexts[k], k + 1);
        // The tolerance lets a duration that differs by rounding still find its option: 0.2
        // matches entry 1 and selects value 2.
        if (std::fabs(s.pulse - kPulseDurations[k]) < 0.00001) pulse.SetEnum(k + 1);
    }
    ApplyOutputVisibility(i, s.line, s.signal);
}

// Takes the line and signal from the caller, who may just have written them. Without a line both
// items are hidden; with a line and a level signal the type is shown and the duration hidden, as a
// level has no length; with a line and a pulse both are shown.
void PropWndComb::ApplyOutputVisibility(int i, int line, int signal)
{
    const Snapshot s = Read(i);
    const char* sn = s.shortName.c_str();
    if (PropItem* item = grid_.Find(CombItem(i, kCombSignalType))) {
        item->SetHidden(line < 0);
        item->SetEnum(signal == kSignalLevel ? 2 : 1);
        if (line >= 0)
            item->SetDescription(signal == kSignalLevel ? LevelText(sn)
                                 : IsGlobal()           ? std::string("Digital output signal is a pulse")
                                                        : formatC("Digital output signal for Event %s is a pulse", sn));
    }
    if (PropItem* item = grid_.Find(CombItem(i, kCombPulseDuration)))
        item->SetHidden(line < 0 || signal == kSignalLevel);
}

// Collects the possible operands first, under one lock at a time, and touches the grid after the
// locks are released. In a source's window with three events and two combinations, the list for
// combination 0 has the events at values 2 to 4 and combination 1 at value 5.
void PropWndComb::FillOperandList(int i, unsigned code)
{
    PropItem* item = grid_.Find(CombItem(i, code));
    if (!item || i < 0 || i >= static_cast<int>(entries_.size())) return;
    Quiet quiet(*this);
    struct Entry {
        std::string text;
        CombOperand op;
    };
    std::vector<Entry> list;
    // Leaves out the combination being edited, as it cannot be its own operand. The test needs the
    // source as well as the index: in the global window source_ is -1, so combination i of a
    // source stays in the list.
    const auto sourceEntries = [&](int s, bool eventsToo, bool combsToo) {
        ChannelEngine* e = scene_.Engine(s);
        if (!e) return;
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        if (eventsToo)
            for (int k = 0; k < ev.GetEventCount(); ++k)
                if (auto t = ev.GetEvent(k).Get())
                    list.push_back({EntryText(t->name, t->shortName), {kEventKindTrack, s, k}});
        if (combsToo)
            for (int k = 0; k < ev.Combinations().GetCombEventCount(); ++k)
                if (auto c = ev.Combinations().GetCombEvent(k).Get(); c && !(s == source_ && k == i))
                    list.push_back({EntryText(c->name, c->shortName), {kEventKindSourceCombination, s, k}});
    };
    if (!IsGlobal()) {
        sourceEntries(source_, true, true);
    } else {
        // Two passes put the events of all sources ahead of their combinations, with the global
        // combinations last. The engine locks are released by the time the events lock is taken.
        for (int s = 0; s < 8; ++s) sourceEntries(s, true, false);
        for (int s = 0; s < 8; ++s) sourceEntries(s, false, true);
        if (EngineContext* c = scene_.SharedContext()) {
            std::lock_guard<platform::RecursiveLock> lock(c->events.Lock());
            for (int k = 0; k < c->events.GlobalComboCount(); ++k)
                if (const HZN_EventComb* g = c->events.GlobalCombo(k); g && k != i)
                    list.push_back({EntryText(g->name, g->shortName.empty() ? formatC("EC%d", k + 1) : g->shortName),
                                    {kEventKindGlobalCombination, -1, k}});
        }
    }
    const Snapshot s = Read(i);
    const CombOperand stored = code == kCombEvent1 ? s.first : s.second;
    const bool set = code == kCombEvent1 ? s.firstSet : s.secondSet;
    // One table serves both operand items of a combination. That works because the list does not
    // depend on `code`; if the two lists ever offer different entries, each needs a table of its
    // own.
    auto& table = entries_[static_cast<std::size_t>(i)];
    table.clear();
    item->ClearOptions();
    item->AddOption(kPleaseSelect, 1);
    int chosen = 1;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const int value = static_cast<int>(k) + 2;
        item->AddOption(list[k].text, value);
        table.push_back(list[k].op);
        const bool same = list[k].op.kind == stored.kind && list[k].op.index == stored.index &&
                          (stored.kind == kEventKindGlobalCombination || list[k].op.source == stored.source);
        // The set test keeps an unset operand from matching an entry by its leftover fields. An
        // operand that is set but not in the list leaves "Please Select" chosen and marked red.
        if (set && same) chosen = value;
    }
    item->SetEnum(chosen);
    Mark(*item, chosen == 1);
}

// Refreshes names and choices in place, so open categories and the selection stay as they are.
// Enough when names or operands changed; when combinations were added or removed here, RebuildGrid
// is needed, since this walks the existing entries_.
void PropWndComb::RefreshOperandLists()
{
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        FillOperandList(i, kCombEvent1);
        FillOperandList(i, kCombEvent2);
        RefreshFormula(i);
    }
    grid_.RedrawGrid();
}

// Reads the combination first and then each operand's name, each under its own lock and none
// inside another. An unset operand is passed as an empty name.
void PropWndComb::RefreshFormula(int i)
{
    PropItem* item = grid_.Find(CombItem(i, kCombFormula));
    if (!item) return;
    const Snapshot s = Read(i);
    const std::string first = s.firstSet ? OperandShortName(s.first) : std::string();
    const std::string second = s.secondSet ? OperandShortName(s.second) : std::string();
    item->SetValueText(CombFormula(s.operation, first, second));
}

void PropWndComb::EnableItems(bool enabled)
{
    Quiet quiet(*this);
    // Works on the rows, not on the categories, so these can still be opened and closed. The
    // formula is skipped because it is computed text.
    for (const auto& cat : grid_.TopItems())
        for (const auto& item : cat->Children())
            if (CombCodeOfItem(item->Id()) != kCombFormula) item->SetReadOnly(!enabled);
    grid_.RedrawGrid();
}

void PropWndComb::SelectCombination(int comb)
{
    // Quiet stops the selection notice from reaching OnGridNotify, so selected_ is set here by
    // hand, and only if the grid could select the combination.
    Quiet quiet(*this);
    if (ExpandAndSelectOwner(grid_, comb, kCombCategory)) selected_ = comb;
    grid_.RedrawGrid();
}

// ---- Notifications ---------------------------------------------------------------------------

void PropWndComb::OnGridNotify(int code, PropItemId id)
{
    // The grid notifies for program changes as well as for the user's. While quiet_ is above zero
    // the change is the window's own refill; handling it would write back, save and refill again.
    if (quiet_ > 0) return;
    if (code == kNotifySelectionChanged) {
        // While everything is recording, a click does not move selected_, which keeps the
        // combination it had.
        if (scene_.EditInputs(std::max(0, source_)).allRecording) return;
        selected_ = CombOfItem(id);
    } else if (code == kNotifyTextEdited) {
        if (CombCodeOfItem(id) == kCombName && CutLongName(grid_.Find(id))) scene_.Beep();
        return;
    } else if (code == kNotifyValueChanged) {
        if (scene_.EditInputs(std::max(0, source_)).allRecording) return;
        OnValueChanged(id);
    }
    grid_.RedrawGrid();
}

void PropWndComb::OnValueChanged(PropItemId id)
{
    // Looked up anew from the id, and the index is checked against the present count, because
    // either may be gone when the notice arrives.
    PropItem* item = grid_.Find(id);
    const int i = CombOfItem(id);
    if (!item || i < 0 || i >= Count()) return;
    const int choice = item->GetEnum();
    switch (CombCodeOfItem(id)) {
    case kCombName: return OnNameChanged(i, id);
    case kCombColor: return OnColorChanged(i, id);
    case kCombOperation: return OnOperationChanged(i, choice);
    case kCombEvent1: return OnOperandChosen(i, false, choice);
    case kCombEvent2: return OnOperandChosen(i, true, choice);
    case kCombOutput: return OnOutputChosen(i, choice);
    case kCombSignalType: {
        const Snapshot s = Read(i);
        // A level signal needs an output line; without one the signal is stored as a pulse,
        // whatever was chosen.
        const int signal = choice == 2 && s.line >= 0 ? kSignalLevel : kSignalPulse;
        if (IsGlobal()) {
            if (EngineContext* c = scene_.SharedContext()) SetGlobalComboSignalType(*c, i, signal);
        } else {
            scene_.Engine(source_)->Events().Params().SetCombEventSignalType(i, signal);
        }
        {
            Quiet quiet(*this);
            // The line comes from the snapshot, since this edit does not touch it; the signal is
            // the value just stored.
            ApplyOutputVisibility(i, s.line, signal);
        }
        ResetRun(i);
        Save(i);
        return;
    }
    case kCombPulseDuration: {
        // Value 0 shows a stored duration that is not in the list and must not be used as an
        // index. Choice 3, for example, gives entry 2, 0.5 second.
        if (choice < 1 || choice > 6) return;
        const double seconds = kPulseDurations[choice - 1];
        if (IsGlobal()) {
            if (EngineContext* c = scene_.SharedContext()) SetGlobalComboPulseDuration(*c, i, seconds);
        } else {
            scene_.Engine(source_)->Events().Params().SetCombEventPulseDuration(i, seconds);
        }
        ResetRun(i);
        Save(i);
        return;
    }
    default: return;
    }
}

void PropWndComb::OnNameChanged(int i, PropItemId id)
{
    PropItem* item = grid_.Find(id);
    // The grid already holds the new text at this point, while the engine still has the old name.
    // The text is copied out because the item may not survive the warning below.
    const std::string name = item->ValueText();
    const Snapshot s = Read(i);
    const int kind = IsGlobal() ? kEventKindGlobalCombination : kEventKindSourceCombination;
    EngineContext* context = scene_.SharedContext();
    // Unique among every kind of event of every source.
    const bool unique = !context || IsEventNameUnique(*context, source_, i, name, kind);
    if (name.empty() || !unique) {
        scene_.Warn(name.empty() ? "Event combination name can not be blank."
                                 : "Event combination name must be unique.");
        Quiet quiet(*this);
        // Puts the engine's name back. The item is looked up again instead of reusing the pointer
        // from before the warning.
        if (PropItem* again = grid_.Find(id)) again->SetValueText(s.name);
        return;
    }
    if (IsGlobal()) {
        std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
        if (HZN_EventComb* c = context->events.GlobalCombo(i)) c->name = name;
    } else {
        ChannelEngine* e = scene_.Engine(source_);
        std::lock_guard<ChannelEngine> guard(*e);
        if (auto c = e->Events().Combinations().GetCombEvent(i).Get()) c->name = name;
    }
    host_.StatisticsRowChanged(source_, i, kind, false);
    // The operand lists of the global window show the names of the sources' combinations, so a
    // rename has to reach them.
    if (PropWndComb* global = host_.CombWindow(-1)) global->RefreshOperandLists();
    if (IsGlobal()) RefreshOperandLists();
    // A name is each source's own: it is saved for this combination only.
    scene_.SaveRecord(IsGlobal() ? kRecordGlobalComb : kRecordSourceComb, source_, i, -1);
}

void PropWndComb::OnColorChanged(int i, PropItemId id)
{
    PropItem* item = grid_.Find(id);
    const int kind = IsGlobal() ? kEventKindGlobalCombination : kEventKindSourceCombination;
    // The swatch and the check box send the same notice; this flag tells them apart. It is cleared
    // before the dialog because a cancelled dialog returns early: if it stayed set, the next
    // change of the check box would open the colour dialog.
    if (item->IsColorClicked()) {
        item->SetColorClicked(false);
        Rgb initial;
        events::UnpackEventColor(Read(i).color, initial.r, initial.g, initial.b);
        const std::optional<Rgb> chosen = scene_.ChooseColor(initial);  // no lock held
        if (!chosen) return;
        // The combination is found again by index under a fresh lock, because the lock was not
        // held while the user was choosing.
        Change(i, [&](HZN_EventComb& c) { c.color = PackEventColor(chosen->r, chosen->g, chosen->b); });
        Quiet quiet(*this);
        if (PropItem* again = grid_.Find(id)) again->SetColor(chosen->r, chosen->g, chosen->b);
    } else {
        const bool on = item->GetCheck();
        Change(i, [&](HZN_EventComb& c) { c.animate = on; });
        if (!on) host_.StatisticsRowChanged(source_, i, kind, false);
    }
    scene_.SaveRecord(IsGlobal() ? kRecordGlobalComb : kRecordSourceComb, source_, i, -1);
}

// Choices 2, 3 and 4 are OR, NOT and XOR; anything else is AND.
void PropWndComb::OnOperationChanged(int i, int choice)
{
    const int operation = choice == 2 ? kCombOr : choice == 3 ? kCombNot : choice == 4 ? kCombXor : kCombAnd;
    const auto set = [operation](HZN_EventComb& c) {
        c.operation = operation;
        // NOT drops the second operand for good: going from AND to NOT and back leaves Event 2
        // unset, to be chosen again. The reference and its three describing fields are cleared
        // together.
        if (operation == kCombNot) {
            c.operand2 = nullptr;
            c.operand2Index = c.operand2Source = c.operand2Type = -1;
        }
    };
    if (!Change(i, set)) return;
    {
        Quiet quiet(*this);
        if (PropItem* second = grid_.Find(CombItem(i, kCombEvent2))) second->SetHidden(operation == kCombNot);
        // Refilled after the write, so that an operand just dropped shows as "Please Select" in
        // red.
        FillOperandList(i, kCombEvent2);
        RefreshFormula(i);
    }
    ResetRun(i);
    Save(i);
}

// Gives the reason why a combination must stay, or an empty text when it may go. Looking at its
// own source and at the global combinations is enough, as the operand lists offer a source's
// combinations nowhere else. The two locks are taken one after the other, and the number in the
// message counts from 1.
std::string PropWndComb::DeleteRefusal(int source, int comb) const
{
    const CombOperand target{kEventKindSourceCombination, source, comb};
    if (ChannelEngine* e = scene_.Engine(source)) {
        std::lock_guard<ChannelEngine> guard(*e);
        for (int k = 0; k < e->Events().Combinations().GetCombEventCount(); ++k)
            if (auto c = e->Events().Combinations().GetCombEvent(k).Get(); k != comb && c && Names(*c, target))
                return formatC(
                    "Cannot delete selected combination event, since it is included into the Combination "
                    "Event #%d of each video source.",
                    k + 1);
    }
    if (EngineContext* context = scene_.SharedContext()) {
        std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
        for (int k = 0; k < context->events.GlobalComboCount(); ++k)
            if (const HZN_EventComb* g = context->events.GlobalCombo(k); g && Names(*g, target))
                return formatC(
                    "Cannot delete selected combination event, since it is included into the Global Combination "
                    "Event #%d.",
                    k + 1);
    }
    return {};
}

void PropWndComb::OnOperandChosen(int i, bool second, int value)
{
    const char* itemName = second ? "Event 2" : "Event 1";
    const unsigned code = second ? kCombEvent2 : kCombEvent1;
    // The grid already shows the refused choice; filling the list again selects what the engine
    // still holds.
    const auto restore = [&] {
        FillOperandList(i, code);
        grid_.RedrawGrid();
    };
    EngineContext* context = scene_.SharedContext();
    // Writes the reference and its kind, source and index as one step, so that they cannot
    // disagree. Call it with the combination's lock held.
    const auto store = [&](HZN_EventComb& c, HZN_TrackEventBasic* ref, const CombOperand& op) {
        (second ? c.operand2 : c.operand1) = ref;
        (second ? c.operand2Type : c.operand1Type) = op.kind;
        (second ? c.operand2Source : c.operand1Source) = op.source;
        (second ? c.operand2Index : c.operand1Index) = op.index;
    };
    const std::optional<CombOperand> chosen = OperandOfEntry(i, value);
    if (!chosen) {
        // "Please Select": refused while this combination is another's operand.
        const CombOperand self = IsGlobal() ? CombOperand{kEventKindGlobalCombination, -1, i}
                                            : CombOperand{kEventKindSourceCombination, source_, i};
        bool used = false;
        if (!IsGlobal())
            if (ChannelEngine* e = scene_.Engine(source_)) {
                std::lock_guard<ChannelEngine> guard(*e);
                for (int k = 0; k < e->Events().Combinations().GetCombEventCount() && !used; ++k)
                    if (auto c = e->Events().Combinations().GetCombEvent(k).Get(); c && k != i) used = Names(*c, self);
            }
        if (context && !used) {
            std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
            // Index i means this combination only in the global window. For a source's window,
            // global combination i is a different one and has to be searched too.
            for (int k = 0; k < context->events.GlobalComboCount() && !used; ++k)
                if (const HZN_EventComb* g = context->events.GlobalCombo(k); g && !(IsGlobal() && k == i))
                    used = Names(*g, self);
        }
        if (used) {
            scene_.Warn(
                formatC("Cannot unselect \"%s\" item, since this combination event is used in other events. "
                        "If the item is unselected, this combination event and other combinations where it is "
                        "used will stop happening.",
                        itemName));
            restore();
            return;
        }
        // A default CombOperand together with a null reference is the unset state.
        if (!Change(i, [&](HZN_EventComb& c) { store(c, nullptr, CombOperand{}); })) return;
    } else {
        const CombOperand op = *chosen;
        // Filled in under the locks but shown after they are released, so no lock is held while
        // the user reads the warning.
        std::string refusal;
        // Checks and stores under the same lock, so the chosen event cannot vanish or change in
        // between. The outcome is read from `refusal`, which stays empty on success.
        const auto check = [&](HZN_EventComb& self, HZN_TrackEventBasic* ref) {
            if (!ref) {
                refusal = "The chosen event no longer exists.";
                return false;
            }
            // Single events can be used as they are. The other kinds are combinations, which makes
            // the cast valid; they must be complete and must not lead back here.
            if (op.kind != kEventKindTrack) {
                const auto* c = static_cast<const HZN_EventComb*>(ref);
                const std::string sn = c->shortName.empty() ? formatC("EC%d", op.index + 1) : c->shortName;
                refusal = IncompleteOperandText(*c, sn, IsGlobal(), second);
                // Prevents a circle: if C1 already uses C2, choosing C1 as an operand of C2 is
                // refused, also when the path runs through further combinations. A circle would
                // leave both waiting for each other's result.
                if (refusal.empty() && events::OperandLeadsTo(ref, &self))
                    refusal = formatC(
                        "Combination event %s cannot be used in combination event %s, since it depends "
                        "on combination event %s itself.",
                        sn.c_str(), self.shortName.c_str(), self.shortName.c_str());
                if (!refusal.empty()) return false;
            }
            store(self, ref, op);
            return true;
        };
        if (IsGlobal()) {
            if (!context) return;
            ChannelEngine* e = op.kind == kEventKindGlobalCombination ? nullptr : scene_.Engine(op.source);
            // Declared outside the condition so that the engine stays locked until the operand is
            // stored. A global operand belongs to no engine, and then this stays empty.
            std::unique_lock<ChannelEngine> guard;
            if (e) guard = std::unique_lock<ChannelEngine>(*e);  // the engine lock before the program's
            std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
            HZN_TrackEventBasic* ref = nullptr;
            if (op.kind == kEventKindGlobalCombination)
                ref = context->events.GlobalCombo(op.index);
            else if (e)
                ref = op.kind == kEventKindTrack
                          ? static_cast<HZN_TrackEventBasic*>(e->Events().GetEvent(op.index).Get())
                          : e->Events().Combinations().GetCombEvent(op.index).Get();
            if (HZN_EventComb* self = context->events.GlobalCombo(i)) check(*self, ref);
        } else {
            ChannelEngine* e = scene_.Engine(source_);
            std::lock_guard<ChannelEngine> guard(*e);
            HZN_TrackEventBasic* ref = op.kind == kEventKindTrack
                                           ? static_cast<HZN_TrackEventBasic*>(e->Events().GetEvent(op.index).Get())
                                           : e->Events().Combinations().GetCombEvent(op.index).Get();
            if (auto self = e->Events().Combinations().GetCombEvent(i).Get()) check(*self, ref);
        }
        if (!refusal.empty()) {
            scene_.Warn(refusal);
            restore();
            return;
        }
    }
    {
        // The refill also updates the red mark of the operand, and the formula is built from the
        // new names.
        Quiet quiet(*this);
        FillOperandList(i, code);
        RefreshFormula(i);
    }
    ResetRun(i);
    Save(i);
}

void PropWndComb::OnOutputChosen(int i, int choice)
{
    const Snapshot s = Read(i);
    const int line = choice >= 2 && choice <= 13 ? LineOfPosition(choice - 2) : -1;
    const int kind = IsGlobal() ? kEventKindGlobalCombination : kEventKindSourceCombination;
    EngineContext* context = scene_.SharedContext();
    std::string message;
    // Clearing needs no such check. A line used elsewhere is refused before anything is written,
    // and the old choice is put back before the warning is shown.
    if (line >= 0 && context && IsOutputLineInUse(*context, line, i, kind, source_, &message)) {
        {
            Quiet quiet(*this);
            if (PropItem* item = grid_.Find(CombItem(i, kCombOutput)))
                item->SetEnum(s.line >= 0 ? PositionOfLine(s.line) + 2 : 1);
        }
        scene_.Warn(message);
        return;
    }
    if (IsGlobal()) {
        if (context) SetGlobalComboOutput(*context, i, line);
    } else {
        scene_.Engine(source_)->Events().Params().SetCombEventOutputLine(i, line);
    }
    {
        Quiet quiet(*this);
        if (PropItem* item = grid_.Find(CombItem(i, kCombOutput))) Mark(*item, line < 0);
        // The snapshot is older than the write, so the new line is passed on; the signal type is
        // still the one read.
        ApplyOutputVisibility(i, line, s.signal);
    }
    ResetRun(i);
    scene_.SaveRecord(IsGlobal() ? kRecordGlobalComb : kRecordSourceComb, source_, i, -1);
}

// Called after a change to how the combination is evaluated or put out, so that a state reached
// under the old settings does not carry on. The statistics row is told as well.
void PropWndComb::ResetRun(int i)
{
    if (IsGlobal()) {
        if (EngineContext* c = scene_.SharedContext()) {
            // Done before the events lock is taken here; the lock covers just the reset of the
            // combination.
            RearmGlobalComboOutput(*c, i, true);
            std::lock_guard<platform::RecursiveLock> lock(c->events.Lock());
            if (HZN_EventComb* comb = c->events.GlobalCombo(i)) comb->ResetState();
        }
        host_.StatisticsRowChanged(-1, i, kEventKindGlobalCombination, true);
    } else {
        scene_.Engine(source_)->Events().Combinations().ResetComboEvent(i, true);
        host_.StatisticsRowChanged(source_, i, kEventKindSourceCombination, true);
    }
}

// Copies the operation and the operands to the combination with the same index in each partner;
// name, colour and output are not touched. Returns false if a partner lacks the combination or
// cannot supply an operand, and Save then writes no record.
bool PropWndComb::MirrorEvaluation(int i)
{
    bool agree = true;
    // A copy, so this source's engine need not stay locked while a partner's is: two engines are
    // not locked at once here.
    Snapshot mine = Read(i);
    for (int t : Partners()) {
        ChannelEngine* te = scene_.Engine(t);
        bool changed = false;
        {
            std::lock_guard<ChannelEngine> guard(*te);
            EngineEvents& ev = te->Events();
            auto c = ev.Combinations().GetCombEvent(i).Get();
            if (!c) {
                agree = false;
                continue;
            }
            // Finds the partner's own event with the same index, since a reference into this
            // source's engine would be wrong there. Global combinations and the combination itself
            // are not accepted.
            const auto resolve = [&](const CombOperand& op, bool set) -> HZN_TrackEventBasic* {
                if (!set) return nullptr;
                if (op.kind == kEventKindTrack) return ev.GetEvent(op.index).Get();
                if (op.kind == kEventKindSourceCombination && op.index != i)
                    return ev.Combinations().GetCombEvent(op.index).Get();
                return nullptr;
            };
            const auto apply = [&](HZN_TrackEventBasic*& ref, std::int32_t& kind, std::int32_t& source,
                                   std::int32_t& index, const CombOperand& op, bool set) {
                HZN_TrackEventBasic* r = resolve(op, set);
                // The partner's combinations may be linked differently, so an operand that is fine
                // here can form a circle there; it is then left unset.
                if (r && events::OperandLeadsTo(r, c)) r = nullptr;
                // The operand is described with the partner as its source: event 2 of source 0
                // becomes event 2 of source 1 when t is 1.
                const CombOperand want = r ? CombOperand{op.kind, t, op.index} : CombOperand{};
                if (ref != r || kind != want.kind || index != want.index || source != want.source) changed = true;
                ref = r;
                kind = want.kind;
                source = want.source;
                index = want.index;
                // An operand that is unset on both sides counts as agreement; one that is set here
                // but could not be found there does not.
                return r != nullptr || !set;
            };
            if (c->operation != mine.operation) changed = true;
            c->operation = mine.operation;
            // The call stands left of && so that it runs even when `agree` is already false;
            // turned round, a first mismatch would leave the remaining operands uncopied.
            agree = apply(c->operand1, c->operand1Type, c->operand1Source, c->operand1Index, mine.first,
                          mine.firstSet) &&
                    agree;
            agree = apply(c->operand2, c->operand2Type, c->operand2Source, c->operand2Index, mine.second,
                          mine.secondSet) &&
                    agree;
        }
        // Done after the partner's lock is released, because RebuildGrid locks the engine itself.
        // A partner that already matched keeps its running state and its grid.
        if (changed) {
            te->Events().Combinations().ResetComboEvent(i, true);
            host_.StatisticsRowChanged(t, i, kEventKindSourceCombination, true);
            if (PropWndComb* w = host_.CombWindow(t)) w->RebuildGrid();
        }
    }
    return agree;
}

// Global combinations and sources without tracking save their one record. For a tracking source
// the partners are brought in line first, and then the records of all of them are written or none.
void PropWndComb::Save(int i)
{
    if (IsGlobal()) {
        scene_.SaveRecord(kRecordGlobalComb, -1, i, -1);
        return;
    }
    if (!scene_.SourceSupportsTracking(source_)) {
        scene_.SaveRecord(kRecordSourceComb, source_, i, -1);
        return;
    }
    bool agree = false;
    {
        SaveHold hold(scene_);
        agree = MirrorEvaluation(i);
    }
    // Comes before the test below, so the global window is up to date even when nothing is saved.
    if (PropWndComb* global = host_.CombWindow(-1)) global->RefreshOperandLists();
    if (!agree || !CountsAgree()) {
        scene_.Log("C977", formatC("Event combination #%d differs between the views: not saved", i + 1));
        return;
    }
    for (int t : scene_.SourceAndTrackingPartners(source_)) scene_.SaveRecord(kRecordSourceComb, t, i, -1);
}

// ---- Commands ------------------------------------------------------------------------------

CommandState PropWndComb::StateOf(int command) const
{
    const bool mine = IsGlobal() ? command == kCmdAddGlobalComb || command == kCmdDeleteGlobalComb
                                 : command == kCmdAddComb || command == kCmdDeleteComb;
    // A window answers just for its own pair of commands: the global window for the global ones, a
    // source's window for the other two.
    if (!mine) return {false, false, false, {}};
    CommandState st;
    st.tooltip = CombCommandText(command);
    if (!IsGlobal() && !scene_.Engine(source_)) return st;
    const SceneEditInputs in = scene_.EditInputs(std::max(0, source_));
    const int count = Count();
    // Adding is possible below the maximum, deleting as soon as there is a combination. Whether
    // one is selected is not tested here but in DeleteSelectedCombination, which then does
    // nothing.
    st.enabled = command == kCmdAddComb || command == kCmdAddGlobalComb ? count < kMaxCombinations : count > 0;
    if (in.armed || in.allRecording || !in.sceneEditAllowed || in.sourceEditLocked) st.enabled = false;
    return st;
}

void PropWndComb::RunCommand(int command)
{
    // Tested again at the moment of running, so a command that arrives while it is disabled has no
    // effect.
    if (!StateOf(command).enabled) return;
    if (command == kCmdAddComb || command == kCmdAddGlobalComb) AddCombination();
    if (command == kCmdDeleteComb || command == kCmdDeleteGlobalComb) DeleteSelectedCombination();
}

void PropWndComb::OnDeleteKey()
{
    // Only what the toolbar's delete would do now; and a deletion reaches
    // every tracking source, so no source may be preparing or writing a
    // recording.
    if (!StateOf(IsGlobal() ? kCmdDeleteGlobalComb : kCmdDeleteComb).enabled) return;
    const SceneEditInputs in = scene_.EditInputs(std::max(0, source_));
    // Both selections are tested because they can differ: RebuildGrid restores the grid's
    // selection but sets selected_ to -1.
    if (grid_.SelectedId() == 0 || selected_ < 0 || in.recorderPrepared || in.anyRecorderBusy) return;
    DeleteSelectedCombination();
}

bool PropWndComb::AddCombination()
{
    EngineContext* context = scene_.SharedContext();
    if (!IsGlobal() && !scene_.Engine(source_)) return false;
    bool anyEvents = false;
    // An event in any source will do, also for a source's own window.
    for (int s = 0; s < 8 && !anyEvents; ++s)
        if (ChannelEngine* e = scene_.Engine(s)) anyEvents = e->Events().GetEventCount() > 0;
    const bool behaviour = IsGlobal() ? !scene_.PhotometryMode() : !scene_.IsPhotometrySource(source_);
    // The count before adding, and so the index of the new combination: with two present, n is 2.
    const int n = Count();
    // Uses the context or the engine without testing it, so it may run only after those tests; the
    // chain below calls it last and checks the context just before.
    const auto lastIncomplete = [&] {
        if (n == 0) return false;
        if (IsGlobal()) {
            std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
            const HZN_EventComb* c = context->events.GlobalCombo(n - 1);
            return c && !c->HasOperands();
        }
        ChannelEngine* e = scene_.Engine(source_);
        std::lock_guard<ChannelEngine> guard(*e);
        auto c = e->Events().Combinations().GetCombEvent(n - 1).Get();
        return c && !c->HasOperands();
    };
    std::string refusal;
    if (behaviour && scene_.TrackingMode() == 0)
        refusal = "C931 Can not add event combination since tracking mode is not selected.";
    else if (!anyEvents)
        refusal = "C932 Can not add event combination since no single events are defined.";
    else if (n >= kMaxCombinations)
        refusal = "C804 The number of event combinations can not exceed 100.";
    else if ((IsGlobal() && !context) || lastIncomplete())
        refusal = "C933 Can not add new event combination since not all events for the last combination are defined.";
    if (!refusal.empty()) {
        scene_.Warn(refusal);
        return false;
    }
    SaveHold hold(scene_);  // released on every path
    if (IsGlobal()) {
        std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
        context->events.AddGlobalComboEvent();
    } else {
        ChannelEngine* e = scene_.Engine(source_);
        std::lock_guard<ChannelEngine> guard(*e);
        e->Events().Combinations().AddComboEvent();
    }
    // The new category must exist before it can be selected, and rebuilding resets selected_, so
    // the order of these two calls matters.
    RebuildGrid();
    SelectCombination(n);
    host_.StatisticsRowAdded(source_, n, IsGlobal() ? kEventKindGlobalCombination : kEventKindSourceCombination);
    if (!IsGlobal() && scene_.SourceSupportsTracking(source_))
        for (int t : Partners()) {
            ChannelEngine* te = scene_.Engine(t);
            {
                std::lock_guard<ChannelEngine> guard(*te);
                // A partner gets the new combination only if it had as many as this source, so
                // that the new ones share an index. Otherwise it is skipped, and CountsAgree below
                // then prevents the save.
                if (te->Events().Combinations().GetCombEventCount() != n) continue;
                te->Events().Combinations().AddComboEvent();
            }
            host_.StatisticsRowAdded(t, n, kEventKindSourceCombination);
            if (PropWndComb* w = host_.CombWindow(t)) {
                w->RebuildGrid();
                w->SelectCombination(n);
            }
        }
    // The new combination is a possible operand in the global window, whose lists must offer it.
    // The global window itself was already rebuilt above.
    if (PropWndComb* global = host_.CombWindow(-1); global && global != this) global->RefreshOperandLists();
    // Ends the hold before the records are saved, as Save does with its own.
    hold.Release();
    if (IsGlobal()) {
        scene_.SaveRecord(kRecordGlobalComb, -1, n, -1);
        return true;
    }
    if (!scene_.SourceSupportsTracking(source_)) {
        scene_.SaveRecord(kRecordSourceComb, source_, n, -1);
        return true;
    }
    if (!CountsAgree()) {
        scene_.Log("C977",
                   formatC("The event combinations of View #%d differ from the other views' in number: not saved",
                           source_ + 1));
        // Still true: the combination was added, only not saved.
        return true;
    }
    for (int t : scene_.SourceAndTrackingPartners(source_)) scene_.SaveRecord(kRecordSourceComb, t, n, -1);
    return true;
}

bool PropWndComb::DeleteSelectedCombination()
{
    // A copy, because the rebuild below sets selected_ to -1.
    const int d = selected_;
    if (d < 0 || d >= Count()) return false;
    EngineContext* context = scene_.SharedContext();
    if (IsGlobal()) {
        if (!context) return false;
        const CombOperand target{kEventKindGlobalCombination, -1, d};
        // Index of a global combination that uses this one, or -1. Sources' combinations need no
        // search, since global ones are not offered to them.
        int user = -1;
        {
            std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
            for (int k = 0; k < context->events.GlobalComboCount() && user < 0; ++k)
                if (const HZN_EventComb* g = context->events.GlobalCombo(k); g && k != d && Names(*g, target)) user = k;
        }
        if (user >= 0) {
            scene_.Warn(
                formatC("Cannot delete selected combination event, since it is included into the Global "
                        "Combination Event #%d.",
                        user + 1));
            return false;
        }
        {
            SaveHold hold(scene_);
            host_.StatisticsRowRemoved(-1, d, kEventKindGlobalCombination);
            // The operation takes the registry, the engines and the program
            // events lock in their order: no engine lock is held here.
            RemoveGlobalComboEvent(*context, d);
            {
                Quiet quiet(*this);
                // Ids follow the position, so without this RebuildGrid would select the same id
                // again, which after the deletion belongs to the combination that moved up into
                // its place.
                grid_.ClearSelection();
            }
            RebuildGrid();
        }
        selected_ = -1;
        scene_.SaveExperimentSettings();
        return true;
    }
    // The guards of every source the deletion reaches, before deleting anywhere.
    std::vector<int> reached{source_};
    // A partner with fewer combinations has nothing at this index and is left alone.
    if (scene_.SourceSupportsTracking(source_))
        for (int t : Partners())
            if (d < CountOf(t)) reached.push_back(t);
    // One refusal stops the whole deletion while all sources are still unchanged; checking inside
    // the deletion loop could leave it done in some of them.
    for (int s : reached)
        if (const std::string refusal = DeleteRefusal(s, d); !refusal.empty()) {
            scene_.Warn(refusal);
            return false;
        }
    {
        SaveHold hold(scene_);
        // The engine unsets or renumbers every operand naming the
        // combination, in the source's and the program's combinations.
        for (int s : reached) {
            host_.StatisticsRowRemoved(s, d, kEventKindSourceCombination);
            scene_.Engine(s)->Events().Combinations().DeleteComboEvent(d);
            PropWndComb* w = s == source_ ? this : host_.CombWindow(s);
            // A source without an open window has lost its combination by now; just the refresh is
            // skipped.
            if (!w) continue;
            {
                Quiet quiet(*w);
                w->grid_.ClearSelection();
            }
            w->RebuildGrid();
        }
        // Rebuilt because its combinations may have had operands renumbered by the deletion.
        if (PropWndComb* global = host_.CombWindow(-1)) global->RebuildGrid();
    }
    selected_ = -1;
    // Counts can still differ if they did before the deletion. The combination is gone either way,
    // so the result is true, but the settings are not written.
    if (scene_.SourceSupportsTracking(source_) && !CountsAgree()) {
        scene_.Log("C977",
                   formatC("The event combinations of View #%d differ from the other views' in number: not saved",
                           source_ + 1));
        return true;
    }
    scene_.SaveExperimentSettings();
    return true;
}

}  // namespace brennot::properties
