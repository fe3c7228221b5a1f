/*
 * Shows the zone sequences of one source as a property grid and carries edits from it into the
 * engine, the partner views and the saved records. Grid notifications enter at OnGridNotify, which
 * tracks the current sequence or passes a changed value to its field's handler; commands and the
 * delete key lead to the add and delete methods instead. Adding, deleting and choosing a step's
 * zone are repeated on the tracking partners, then the views are compared and a mismatch is logged
 * in place of saving. Names and colors stay with this source. Rebuilding the grid drops the
 * current sequence, so methods that need it afterwards set it again.
 */
#include "properties/PropWndZoneSeq.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "platform/CLocale.h"
#include "properties/OwnedCategories.h"
#include "properties/SceneZones.h"

namespace brennot::properties {

using platform::formatC;
using zorvui::PropItemId;
using zorvui::SceneItemIdField;
using zorvui::SceneItemIdIndex;
using zorvui::SceneItemIdSub;

namespace {

constexpr std::uint32_t kUnsetStepText = 0xFF0000;

// The third color is given for a step without a zone; otherwise all three are empty, so the same
// call serves when a zone is chosen later.
void MarkStep(PropItem& item, bool unset)
{
    item.SetColors(std::nullopt, std::nullopt,
                   unset ? std::optional<std::uint32_t>(kUnsetStepText) : std::optional<std::uint32_t>());
}

}  // namespace

PropWndZoneSeq::PropWndZoneSeq(int source, SceneHost& host) : source_(source), host_(host)
{
    // The handler holds a bare this, so the window must keep its address for as long as the grid
    // can notify.
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

std::vector<int> PropWndZoneSeq::Partners() const { return host_.TrackingPartners(source_); }

// The save loops run over this list; the edit loops run over Partners, after source_ has been
// handled on its own.
std::vector<int> PropWndZoneSeq::SavedSources() const { return host_.SourceAndTrackingPartners(source_); }

int PropWndZoneSeq::SequenceCountOf(int source) const
{
    ChannelEngine* e = host_.Engine(source);
    // -1 stands for a missing engine and stays distinct from 0, an engine without sequences. Loops
    // that count up to it simply do not run.
    return e ? e->Events().GetZoneSeqCount() : -1;
}

int PropWndZoneSeq::StepCountOf(int source, int sequence) const
{
    ChannelEngine* e = host_.Engine(source);
    return e ? e->Events().Params().GetZoneSeqZoneCount(sequence) : -1;
}

// A negative argument compares the number of sequences, any other the number of steps in that
// sequence. With 3 here and 2 in one partner the result is false; without partners it is true.
bool PropWndZoneSeq::CountsAgree(int sequence) const
{
    const int mine = sequence < 0 ? SequenceCountOf(source_) : StepCountOf(source_, sequence);
    for (int t : Partners())
        if ((sequence < 0 ? SequenceCountOf(t) : StepCountOf(t, sequence)) != mine) return false;
    return true;
}

// ---- Building -------------------------------------------------------------------------------

void PropWndZoneSeq::RebuildGrid()
{
    SaveHold hold(host_);
    Quiet quiet(*this);
    grid_.BeginUpdate();
    grid_.Clear();
    // The old rows are gone, and Quiet keeps the grid from reporting a new selection, so callers
    // that want a current sequence must set it after this call.
    sequence_ = -1;
    const int count = SequenceCountOf(source_);
    for (int i = 0; i < count; ++i) AddSequenceItems(i);
    grid_.EndUpdate();
    const SceneEditInputs in = host_.EditInputs(source_);
    EnableItems(!in.sourceEditLocked && host_.TrackingMode() != 0);
}

// Needs an engine: RebuildGrid gets here only with a count above 0, which rules out a missing one.
// The lock taken here also covers FillStepChoices.
void PropWndZoneSeq::AddSequenceItems(int i)
{
    ChannelEngine* e = Engine();
    std::lock_guard<ChannelEngine> guard(*e);
    auto s = e->Events().GetZoneSeq(i).Get();
    if (!s) return;
    const char* sn = s->shortName.c_str();
    const std::string caption = formatC("Sequence %s", sn);
    PropItem& cat = grid_.AddCategory(SequenceItem(i, kSqCategory), caption);
    cat.SetDescription(caption);
    grid_.AddEditText(&cat, SequenceItem(i, kSqName), "Name", kMaxNameLength, s->name)
        .SetDescription(formatC("Name of Sequence %s", sn));
    PropItem& outline = grid_.AddColorCheckBox(&cat, SequenceItem(i, kSqOutline), "Outline");
    outline.SetDescription(formatC("Outline color for Sequence %s", sn));
    outline.SetColor(s->outlineColor.red, s->outlineColor.green, s->outlineColor.blue);
    outline.SetCheck(s->outline);
    PropItem& fill = grid_.AddColorCheckBox(&cat, SequenceItem(i, kSqFill), "Fill");
    fill.SetDescription(formatC("Fill color for Sequence %s", sn));
    fill.SetColor(s->fillColor.red, s->fillColor.green, s->fillColor.blue);
    fill.SetCheck(s->fill);
    PropItem& zones = grid_.AddPlain(&cat, SequenceItem(i, kSqZones), "Zones", formatC("%d", s->StepCount()));
    zones.SetDescription(formatC("Zones included to Sequence %s", sn));
    for (int n = 1; n <= s->StepCount(); ++n) {
        // Step rows count from 1 in the item id, the engine from 0: row 3 shows StepZone(2).
        // StateOf relies on this when it takes a sub of 0 to mean one of the sequence's own rows.
        PropItem& step = grid_.AddEnum(&zones, SequenceItem(i, kSqStep, static_cast<unsigned>(n)),
                                       formatC("Zone %d", n), 1);
        step.SetDescription(formatC("Zone %d for Sequence %s", n, sn));
        FillStepChoices(step, s->StepZone(n - 1));
    }
}

// Option values are the zone index plus 2, with 1 for no zone. With 3 zones the values run from 2
// to 4, and OnValueChanged subtracts 2 to get the index back.
void PropWndZoneSeq::FillStepChoices(PropItem& item, int zone)
{
    // The caller holds the engine lock.
    item.ClearOptions();
    item.AddOption("Please Select", 1);
    const auto arena = Engine()->Arena().Access();
    // Without an arena the list holds just "Please Select", and the step is shown as unset.
    const int zones = arena ? arena->ZoneCount() : 0;
    for (int z = 0; z < zones; ++z) {
        const HZN_BasicZOI& zn = *arena->Zone(z);
        item.AddOption(formatC("%s \"%s\"", zn.shortName.c_str(), zn.name.c_str()), z + 2);
    }
    // An index past the last zone is also shown as unset: with 3 zones, a stored 3 selects option
    // 1. The engine's value is not changed here.
    const bool set = zone >= 0 && zone < zones;
    item.SetEnum(set ? zone + 2 : 1);
    MarkStep(item, !set);
}

// Refills the step lists in place, so unlike RebuildGrid it keeps the rows and the current
// sequence. A step that has no row yet is skipped.
void PropWndZoneSeq::RefreshZoneChoices()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    // Without this, refilling a list could be taken for the user's choice and written back to the
    // engine and the partners.
    Quiet quiet(*this);
    std::lock_guard<ChannelEngine> guard(*e);
    const EngineEvents& ev = e->Events();
    for (int i = 0; i < ev.GetZoneSeqCount(); ++i)
        for (int n = 1; n <= ev.Params().GetZoneSeqZoneCount(i); ++n)
            if (PropItem* item = grid_.Find(SequenceItem(i, kSqStep, static_cast<unsigned>(n))))
                FillStepChoices(*item, ev.Params().GetZoneSeqZone(i, n - 1));
    grid_.RedrawGrid();
}

// Reaches two levels below a category: its fields, and the step rows under Zones. The category
// rows themselves are left alone.
void PropWndZoneSeq::EnableItems(bool enabled)
{
    Quiet quiet(*this);
    for (const auto& cat : grid_.TopItems())
        for (const auto& item : cat->Children()) {
            item->SetEnabled(enabled);
            for (const auto& step : item->Children()) step->SetEnabled(enabled);
        }
    grid_.RedrawGrid();
}

// ---- Notifications ---------------------------------------------------------------------------

void PropWndZoneSeq::OnGridNotify(int code, PropItemId id)
{
    // A counter and not a flag, because scopes nest: RebuildGrid holds one while EnableItems opens
    // a second, and the end of the inner one must not let notifications through.
    if (quiet_ > 0 || !Engine()) return;
    if (code == kNotifySelectionChanged) {
        if (host_.EditInputs(source_).allRecording) return;
        // Step rows carry the index of their sequence too, so selecting a step also makes its
        // sequence the current one.
        sequence_ = static_cast<int>(SceneItemIdIndex(id));
    } else if (code == kNotifyTextEdited) {
        // Here a name is just cut to its limit, with a beep if that was needed. It reaches the
        // engine through the value change below.
        if (SceneItemIdField(id) == kSqName && CutLongName(grid_.Find(id))) host_.Beep();
        return;
    } else if (code == kNotifyValueChanged) {
        OnValueChanged(id);
    }
    grid_.RedrawGrid();
}

// OnGridNotify has already checked the engine, so e is used without a test. The sequence comes
// from the item id and not from sequence_, so the edit goes to the row that changed.
void PropWndZoneSeq::OnValueChanged(PropItemId id)
{
    ChannelEngine* e = Engine();
    PropItem* item = grid_.Find(id);
    if (!item) return;
    const int s = static_cast<int>(SceneItemIdIndex(id));
    switch (SceneItemIdField(id)) {
    case kSqName: {
        const std::string name = item->ValueText();
        std::string old;
        bool duplicate = false;
        {
            // Held just long enough to copy the old name, since the search below locks the engines
            // one after another, this one included.
            std::lock_guard<ChannelEngine> guard(*e);
            auto seq = e->Events().GetZoneSeq(s).Get();
            if (!seq) return;
            old = seq->name;
        }
        // The name must be unique across the sources, not just here; other photometry sources are
        // passed over. Renaming sequence 1 of source 0 compares it with the other sequences there,
        // and with every sequence, index 1 included, of the other sources searched. The comparison
        // is exact, so names differing in case count as different.
        for (int t = 0; t < 8 && !duplicate; ++t) {
            ChannelEngine* te = host_.Engine(t);
            if (!te || (t != source_ && host_.IsPhotometrySource(t))) continue;
            std::lock_guard<ChannelEngine> guard(*te);
            for (int i = 0; i < te->Events().GetZoneSeqCount(); ++i)
                if ((t != source_ || i != s) && te->Events().GetZoneSeq(i)->name == name) duplicate = true;
        }
        if (name.empty() || duplicate) {
            host_.Warn(name.empty() ? "Sequence name can't be blank." : "Sequence name must be unique.");
            Quiet quiet(*this);
            // The row is found again by id, so this does not depend on the earlier pointer
            // outliving the warning. Quiet keeps the restored name from coming back as another
            // edit.
            if (PropItem* again = grid_.Find(id)) again->SetValueText(old);
            return;
        }
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().GetZoneSeq(s)->name = name;
        }
        host_.RefreshEventChoices(source_);
        host_.NamesChanged(source_);
        host_.SaveRecord(kRecordSequence, source_, s);
        return;
    }
    case kSqOutline: OnColorChanged(s, true); return;
    case kSqFill: OnColorChanged(s, false); return;
    case kSqStep: {
        const int step = static_cast<int>(SceneItemIdSub(id)) - 1;
        const int zone = item->GetEnum() - 2;  // "Please Select": -1
        {
            std::lock_guard<ChannelEngine> guard(*e);
            const auto arena = e->Arena().Access();
            // With no zones to choose from, nothing is stored, marked or saved.
            if (!arena || arena->ZoneCount() == 0) return;
            e->Events().Params().SetZoneSeqZone(s, step, zone);
            MarkStep(*item, zone < 0);
        }
        // Takes the engine lock itself, so it is called after the block above has released it.
        ResetSequenceEvents(source_, s);
        for (int t : Partners()) {
            ChannelEngine* te = host_.Engine(t);
            {
                std::lock_guard<ChannelEngine> guard(*te);
                // A partner that lacks this step or already has the zone is passed over entirely,
                // so its events are not reset and its window is not refreshed.
                if (te->Events().Params().GetZoneSeqZoneCount(s) <= step ||
                    te->Events().Params().GetZoneSeqZone(s, step) == zone)
                    continue;
                te->Events().Params().SetZoneSeqZone(s, step, zone);
            }
            ResetSequenceEvents(t, s);
            if (PropWndZoneSeq* w = host_.SequenceWindow(t)) w->RefreshZoneChoices();
        }
        // The zones are read back because the loop above may have passed over a partner. One that
        // differs keeps the step from being saved for any source.
        bool agree = true;
        for (int t : Partners()) {
            ChannelEngine* te = host_.Engine(t);
            std::lock_guard<ChannelEngine> guard(*te);
            agree = agree && te->Events().Params().GetZoneSeqZone(s, step) == zone;
        }
        if (!agree) {
            host_.Log("C977", formatC("Step %d of sequence #%d differs between the views: not saved", step + 1, s + 1));
            return;
        }
        for (int t : SavedSources()) host_.SaveRecord(kRecordSequenceStep, t, s, step);
        return;
    }
    default: return;
    }
}

// Serves two actions on the same row: a click on the color, which opens the chooser, and a change
// of the check box. IsColorClicked tells them apart.
void PropWndZoneSeq::OnColorChanged(int s, bool outline)
{
    ChannelEngine* e = Engine();
    PropItem* item = grid_.Find(SequenceItem(s, outline ? kSqOutline : kSqFill));
    if (!item) return;
    if (item->IsColorClicked()) {
        // Cleared before the chooser opens, so that even after a cancel the next change of the
        // check box is not taken for a color click.
        item->SetColorClicked(false);
        Rgb initial;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            auto seq = e->Events().GetZoneSeq(s).Get();
            if (!seq) return;
            const ZoneColor& c = outline ? seq->outlineColor : seq->fillColor;
            initial = {c.red, c.green, c.blue};
        }
        // The engine is not locked while the chooser is open, which is why the starting color was
        // copied out first. A cancel leaves engine and records as they were.
        const std::optional<Rgb> chosen = host_.ChooseColor(initial);
        if (!chosen) return;
        // The adjusted color goes to both the engine and the row, so the two agree.
        const Rgb c = DrawableColor(*chosen);
        {
            std::lock_guard<ChannelEngine> guard(*e);
            (outline ? e->Events().GetZoneSeq(s)->outlineColor : e->Events().GetZoneSeq(s)->fillColor) = ToZoneColor(c);
        }
        Quiet quiet(*this);
        item->SetColor(c.r, c.g, c.b);
    } else {
        std::lock_guard<ChannelEngine> guard(*e);
        auto seq = e->Events().GetZoneSeq(s).Get();
        if (!seq) return;
        (outline ? seq->outline : seq->fill) = item->GetCheck();
        // Checking the box also stores the color shown in the row; unchecking it leaves the stored
        // color untouched.
        if (item->GetCheck())
            (outline ? seq->outlineColor
                     : seq->fillColor) = ToZoneColor({item->GetRed(), item->GetGreen(), item->GetBlue()});
    }
    host_.SaveRecord(kRecordSequence, source_, s);
}

// Resets the events that point at this very sequence. Must be called without the lock held by the
// caller, as the other callers here do; DeleteStepAt has its own loop because it is already inside
// the lock.
void PropWndZoneSeq::ResetSequenceEvents(int source, int sequence)
{
    ChannelEngine* e = host_.Engine(source);
    std::lock_guard<ChannelEngine> guard(*e);
    EngineEvents& ev = e->Events();
    for (int i = 0; i < ev.GetEventCount(); ++i)
        if (ev.Params().GetEventTarget(i) == kTargetSequence && ev.Params().GetEventZone(i) == sequence)
            ev.ResetEvent(i, true);
}

// ---- Commands ------------------------------------------------------------------------------

CommandState PropWndZoneSeq::StateOf(int command) const
{
    CommandState st;
    st.tooltip = CommandText(command);
    const SceneEditInputs in = host_.EditInputs(source_);
    ChannelEngine* e = Engine();
    if (!e) return st;
    const int count = SequenceCountOf(source_);
    // The starting values carry meaning: selSteps of -1 means no valid current sequence and blocks
    // adding a step, while selLast of 0 lets an empty sequence take its first one.
    int lastSteps = 0, lastStep = 0, selSteps = -1, selLast = 0;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        const EngineEvents& ev = e->Events();
        if (count > 0) {
            lastSteps = ev.Params().GetZoneSeqZoneCount(count - 1);
            lastStep = lastSteps > 0 ? ev.Params().GetZoneSeqZone(count - 1, lastSteps - 1) : 0;
        }
        if (sequence_ >= 0 && sequence_ < count) {
            selSteps = ev.Params().GetZoneSeqZoneCount(sequence_);
            selLast = selSteps > 0 ? ev.Params().GetZoneSeqZone(sequence_, selSteps - 1) : 0;
        }
    }
    const PropItemId id = grid_.SelectedId();
    const unsigned field = SceneItemIdField(id);
    switch (command) {
    // A new sequence needs the last one to be finished: at least one step, and a zone chosen in
    // its final step. The first sequence has no such condition.
    case kCmdAddSequence: st.enabled = count < kMaxSequences && (count == 0 || (lastSteps > 0 && lastStep >= 0)); break;
    case kCmdAddSequenceStep: st.enabled = selSteps >= 0 && selSteps < kMaxSequenceSteps && selLast >= 0; break;
    case kCmdDeleteSequence:
        // Accepts the category and its direct fields, not step rows. The comparison depends on the
        // order of the field constants, so a new field must be placed with that in mind.
        st.enabled = count > 0 && id != 0 && SceneItemIdSub(id) == 0 && field <= kSqZones && sequence_ >= 0;
        break;
    case kCmdDeleteSequenceStep: st.enabled = selSteps > 0 && id != 0 && (field == kSqStep || field == kSqZones); break;
    default: return {false, false, false, {}};
    }
    // Comes last so that it overrides whatever the switch allowed.
    if (in.armed || in.allRecording || !in.sceneEditAllowed) st.enabled = false;
    return st;
}

void PropWndZoneSeq::RunCommand(int command)
{
    // The state is worked out again at the moment of running, so a command that was enabled
    // earlier does nothing once, say, recording has begun.
    if (!StateOf(command).enabled) return;
    switch (command) {
    case kCmdAddSequence: AddSequence(); break;
    case kCmdDeleteSequence: DeleteSequence(); break;
    case kCmdAddSequenceStep: AddStep(); break;
    case kCmdDeleteSequenceStep: DeleteStep(); break;
    default: break;
    }
}

// Does not go through StateOf: it also refuses while the recorder is prepared, and it deletes a
// sequence only from the category row, where the command accepts Name or Outline as well.
void PropWndZoneSeq::OnDeleteKey()
{
    const SceneEditInputs in = host_.EditInputs(source_);
    if (grid_.SelectedId() == 0 || in.armed || in.recorderPrepared || in.allRecording || !in.sceneEditAllowed) return;
    const unsigned field = SceneItemIdField(grid_.SelectedId());
    if (field == kSqCategory)
        DeleteSequence();
    else if (field == kSqZones || field == kSqStep)
        DeleteStep();
}

// Returns false only when the addition is refused; true also covers a sequence that was added but
// not saved because the views differ. The old count g doubles as the new index: with 3 sequences
// present, the new one is 3.
bool PropWndZoneSeq::AddSequence()
{
    ChannelEngine* e = Engine();
    const int g = SequenceCountOf(source_);
    std::string refusal;
    if (g >= kMaxSequences) {
        refusal = "C950 The number of sequences can not exceed 100.";
    } else if (g > 0) {
        std::lock_guard<ChannelEngine> guard(*e);
        const int steps = e->Events().Params().GetZoneSeqZoneCount(g - 1);
        if (steps == 0)
            refusal = "C948 Can't add new sequence since the previously added sequence contains no zones.";
        else if (e->Events().Params().GetZoneSeqZone(g - 1, steps - 1) < 0)
            refusal =
                "C949 Can not add new sequence since the last zone in the previously added sequence is "
                "undefined.";
    }
    if (!refusal.empty()) {
        host_.Warn(refusal);
        return false;
    }
    SaveHold hold(host_);
    const auto add = [&](int s) {
        ChannelEngine* te = host_.Engine(s);
        std::lock_guard<ChannelEngine> guard(*te);
        // Read before the addition, when the count equals the index the new sequence will get. The
        // analysis event below is tied to that index.
        const int index = te->Events().GetZoneSeqCount();
        te->Events().AddZoneSequence();
        if (host_.SourceSupportsTracking(s))
            if (auto a = te->Events().AddAnalysisEvent().Get()) {
                a->target = kTargetSequence;
                a->zoneIndex = index;
                a->useAveragedCentroid = true;
            }
    };
    add(source_);
    RebuildGrid();
    {
        Quiet quiet(*this);
        grid_.Select(SequenceItem(g, kSqCategory));
        // Set by hand, since Quiet stops the Select above from reaching OnGridNotify.
        sequence_ = g;
    }
    host_.RefreshEventChoices(source_);
    for (int t : Partners()) {
        // A partner that is already ahead gets no further sequence. With g at 3, a partner with 3
        // grows to 4 and agrees, one with 4 is left alone and agrees, and one with 2 grows to 3
        // and the save is refused.
        if (SequenceCountOf(t) > g) continue;
        add(t);
        if (PropWndZoneSeq* w = host_.SequenceWindow(t)) w->RebuildGrid();
        host_.RefreshEventChoices(t);
    }
    // The hold spans the edit in all the views and ends here, ahead of the saves below.
    hold.Release();
    if (!CountsAgree(-1)) {
        host_.Log("C977",
                  formatC("The sequences of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    if (host_.SourceSupportsTracking(source_)) host_.AnalysisElementAdded(2, g);
    for (int t : SavedSources()) {
        host_.SaveRecord(kRecordSequence, t, g);
        host_.SaveRecord(kRecordSequenceCount, t);
    }
    return true;
}

void PropWndZoneSeq::DeleteSequenceAt(SceneHost& host, int source, int sequence)
{
    ChannelEngine* e = host.Engine(source);
    {
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        // Later sequences move down by one, so their events are reset too: deleting 1 of 4 resets
        // the events on 1, 2 and 3. This must come before the deletion, while the indexes still
        // match.
        for (int i = 0; i < ev.GetEventCount(); ++i)
            if (ev.Params().GetEventTarget(i) == kTargetSequence && ev.Params().GetEventZone(i) >= sequence)
                ev.ResetEvent(i, true);
        ev.DeleteZoneSequence(sequence);
        ev.Zones().DeleteAnalysisEventsOfZone(sequence, kTargetSequence);
    }
    if (PropWndZoneSeq* w = host.SequenceWindow(source)) w->RebuildGrid();
    host.RefreshEventChoices(source);
}

bool PropWndZoneSeq::DeleteSequence()
{
    // Copied because the rebuild inside DeleteSequenceAt sets sequence_ to -1, and the partners
    // still need the index.
    const int s = sequence_;
    ChannelEngine* e = Engine();
    if (s < 0 || s >= SequenceCountOf(source_)) return false;
    if (e->Events().Zones().IsSequenceUsedInEvents(s)) {
        host_.Warn(
            "C951 Can't delete selected sequence since it is used for generation of tracking event(s). Modify "
            "the event(s) first.");
        return false;
    }
    SaveHold hold(host_);
    // Taken before the deletion, so a partner that was already one short is left alone and ends up
    // level: 3 here and 2 there become 2 and 2.
    const int count = SequenceCountOf(source_);
    DeleteSequenceAt(host_, source_, s);
    for (int t : Partners())
        if (SequenceCountOf(t) >= count) DeleteSequenceAt(host_, t, s);
    hold.Release();
    if (!CountsAgree(-1)) {
        host_.Log("C977",
                  formatC("The sequences of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    if (host_.SourceSupportsTracking(source_)) host_.AnalysisElementRemoved(2, s);
    host_.SaveExperimentSettings();
    return true;
}

bool PropWndZoneSeq::AddStep()
{
    const int s = sequence_;
    ChannelEngine* e = Engine();
    if (s < 0 || s >= SequenceCountOf(source_)) return false;
    std::string refusal;
    // The old step count is the new step's index in the engine, and its row is one higher: with 2
    // steps present, the new one is index 2 and row 3.
    int before = 0;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        const auto arena = e->Arena().Access();
        before = e->Events().Params().GetZoneSeqZoneCount(s);
        if (!arena || arena->ZoneCount() == 0)
            refusal = "C954 Can not add new zone to the current sequence since no zones are defined.";
        else if (before >= kMaxSequenceSteps)
            refusal = "C953 Sequence can not contain more than 100 zones.";
        else if (before > 0 && e->Events().Params().GetZoneSeqZone(s, before - 1) < 0)
            refusal =
                "C952 Can not add new zone to the current sequence since the last zone in the sequence is "
                "undefined.";
    }
    if (!refusal.empty()) {
        host_.Warn(refusal);
        return false;
    }
    SaveHold hold(host_);
    const auto add = [&](int t) {
        ChannelEngine* te = host_.Engine(t);
        {
            std::lock_guard<ChannelEngine> guard(*te);
            te->Events().Params().AddZoneToSequence(s);
        }
        ResetSequenceEvents(t, s);
    };
    add(source_);
    RebuildGrid();
    {
        Quiet quiet(*this);
        // The step rows sit under Zones, so it is opened to bring the new one into view.
        if (PropItem* zones = grid_.Find(SequenceItem(s, kSqZones))) zones->SetExpanded(true);
        grid_.Select(SequenceItem(s, kSqStep, static_cast<unsigned>(before + 1)));
        sequence_ = s;
    }
    for (int t : Partners()) {
        // A partner that already has the extra step, or lacks the sequence altogether, gets
        // nothing added; CountsAgree then decides whether to save.
        if (StepCountOf(t, s) > before || SequenceCountOf(t) <= s) continue;
        add(t);
        if (PropWndZoneSeq* w = host_.SequenceWindow(t)) w->RebuildGrid();
    }
    hold.Release();
    if (!CountsAgree(s)) {
        host_.Log("C977", formatC("Sequence #%d has a different number of steps in the views: not saved", s + 1));
        return true;
    }
    for (int t : SavedSources()) {
        host_.SaveRecord(kRecordSequenceStep, t, s, before);
        host_.SaveRecord(kRecordSequence, t, s);
    }
    return true;
}

// A negative step empties the whole sequence but keeps the sequence itself. The source's window,
// if there is one, is rebuilt afterwards.
void PropWndZoneSeq::DeleteStepAt(SceneHost& host, int source, int sequence, int step)
{
    ChannelEngine* e = host.Engine(source);
    {
        std::lock_guard<ChannelEngine> guard(*e);
        if (step >= 0) {
            e->Events().RemoveSequenceStep(sequence, step);
        } else {
            // Runs from the last step down, so a removal never shifts a step that is still to be
            // removed.
            for (int k = e->Events().Params().GetZoneSeqZoneCount(sequence) - 1; k >= 0; --k)
                e->Events().RemoveSequenceStep(sequence, k);
        }
        EngineEvents& ev = e->Events();
        for (int i = 0; i < ev.GetEventCount(); ++i)
            if (ev.Params().GetEventTarget(i) == kTargetSequence && ev.Params().GetEventZone(i) == sequence)
                ev.ResetEvent(i, true);
    }
    if (PropWndZoneSeq* w = host.SequenceWindow(source)) {
        // Carried over the rebuild so that the sequence stays current and a step can be added to
        // it right away, although the selected row is gone.
        const int keep = w->sequence_;
        w->RebuildGrid();
        w->sequence_ = keep;
    }
}

bool PropWndZoneSeq::DeleteStep()
{
    const int s = sequence_;
    const PropItemId id = grid_.SelectedId();
    if (s < 0 || id == 0) return false;
    const unsigned field = SceneItemIdField(id);
    if (field != kSqStep && field != kSqZones) return false;
    // The Zones row yields -1, which DeleteStepAt takes as all steps; the row of step 3 yields
    // index 2.
    const int step = field == kSqStep ? static_cast<int>(SceneItemIdSub(id)) - 1 : -1;
    SaveHold hold(host_);
    const int before = StepCountOf(source_, s);
    DeleteStepAt(host_, source_, s, step);
    for (int t : Partners())
        if (StepCountOf(t, s) >= before) DeleteStepAt(host_, t, s, step);
    // DeleteStepAt rebuilds the window the host knows for this source. If that is not this one,
    // the grid here would still show the deleted steps.
    if (host_.SequenceWindow(source_) != this) {
        RebuildGrid();
        sequence_ = s;
    }
    hold.Release();
    if (!CountsAgree(s)) {
        host_.Log("C977", formatC("Sequence #%d has a different number of steps in the views: not saved", s + 1));
        return true;
    }
    host_.SaveExperimentSettings();
    return true;
}

}  // namespace brennot::properties
