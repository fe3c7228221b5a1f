// Moving the per-source event elements between the settings records and the
// engine's lists.

#include "settings/SettingsEngineElements.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/EventFactory.h"
#include "engine/sources/SourceChannels.h"
#include "engine/tracking/CMrkConnect.h"

namespace brennot::settings {

namespace {

std::int32_t Pack(const RgbValue& c) { return PackEventColor(c.red, c.green, c.blue); }

// Red is the lowest byte, green the next and blue the third; the top byte is ignored. 0x00FF8010
// gives red 16, green 128 and blue 255. This layout has to stay the reverse of PackEventColor, or
// colours would change on a load followed by a save.
RgbValue Unpack(std::int32_t packed)
{
    return RgbValue{static_cast<std::uint8_t>(packed & 0xFF), static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                    static_cast<std::uint8_t>((packed >> 16) & 0xFF)};
}

// The record holds no alpha, so a loaded zone colour is made fully opaque; capturing drops alpha
// again.
ZoneColor ToZoneColor(const RgbValue& c)
{
    ZoneColor z;
    z.red = c.red;
    z.green = c.green;
    z.blue = c.blue;
    z.alpha = 255;
    return z;
}

// The record keeps mode, zone and correction once for both head sets, while the four points come
// separately for LEDs and markers. Their order is left, right, neck, nose, and HeadPoints must
// return them in the same order.
void SetHead(EventHeadSet& h, const TrackingEventRecord& ev, const std::array<int, 4>& points)
{
    h.mode = ev.headMode;
    h.zone = ev.headZone;
    h.correction = ev.headCorrection;
    h.left = points[0];
    h.right = points[1];
    h.neck = points[2];
    h.nose = points[3];
}

std::array<int, 4> HeadPoints(const EventHeadSet& h) { return {h.left, h.right, h.neck, h.nose}; }

// Copies by value into an event that already exists. A few fields change name on the way, such as
// speedThreshold to calibratedValue and zone to zoneIndex. CaptureEvent is the mirror image: a
// field added to one has to be added to the other, or it is lost between loading and saving.
void ApplyEvent(const TrackingEventRecord& r, HZN_TrackEvent& e)
{
    e.number = r.number;
    e.name = r.name;
    e.shortName = r.shortName;
    e.color = Pack(r.color);
    e.animate = r.animate;
    e.target = r.target;
    e.zoneIndex = r.zone;
    e.value = r.value;
    e.calibratedValue = r.speedThreshold;
    e.rawThreshold = r.rawThreshold;
    e.dffThreshold = r.dffThreshold;
    e.tolerance = r.tolerance;
    e.timeThreshold = r.timeThreshold;
    e.condition = r.condition;
    e.useAveragedCentroid = r.useAvgCentGrav;
    e.activeLed = r.activeLed;
    e.activeMarker = r.activeMarker;
    e.dataSource = r.dataSource;
    e.ledVectorStart = r.ledVectorStart;
    e.ledVectorEnd = r.ledVectorEnd;
    e.markerVectorStart = r.markerVectorStart;
    e.markerVectorEnd = r.markerVectorEnd;
    e.ledConnection1 = r.ledConnection1;
    e.ledConnection2 = r.ledConnection2;
    e.markerConnection1 = r.markerConnection1;
    e.markerConnection2 = r.markerConnection2;
    SetHead(e.ledHead, r, r.ledHead);
    SetHead(e.markerHead, r, r.markerHead);
    e.outputLine = r.outputLine;
    e.signalType = r.signalType;
    e.pulseDuration = r.pulseDuration;
}

TrackingEventRecord CaptureEvent(const HZN_TrackEvent& e)
{
    TrackingEventRecord r;
    r.number = e.number;
    r.name = e.name;
    r.shortName = e.shortName;
    r.color = Unpack(e.color);
    r.animate = e.animate;
    r.target = e.target;
    r.zone = e.zoneIndex;
    r.value = e.value;
    r.speedThreshold = e.calibratedValue;
    r.rawThreshold = e.rawThreshold;
    r.dffThreshold = e.dffThreshold;
    r.tolerance = e.tolerance;
    r.timeThreshold = e.timeThreshold;
    r.condition = e.condition;
    r.useAvgCentGrav = e.useAveragedCentroid;
    r.activeLed = e.activeLed;
    r.activeMarker = e.activeMarker;
    r.dataSource = e.dataSource;
    r.ledVectorStart = e.ledVectorStart;
    r.ledVectorEnd = e.ledVectorEnd;
    r.markerVectorStart = e.markerVectorStart;
    r.markerVectorEnd = e.markerVectorEnd;
    r.ledConnection1 = e.ledConnection1;
    r.ledConnection2 = e.ledConnection2;
    r.markerConnection1 = e.markerConnection1;
    r.markerConnection2 = e.markerConnection2;
    // ApplyEvent writes the same mode, zone and correction into both head sets, so the LED set is
    // enough to fill the record's single copy.
    r.headMode = e.ledHead.mode;
    r.headZone = e.ledHead.zone;
    r.headCorrection = e.ledHead.correction;
    r.ledHead = HeadPoints(e.ledHead);
    r.markerHead = HeadPoints(e.markerHead);
    r.outputLine = e.outputLine;
    r.signalType = e.signalType;
    r.pulseDuration = e.pulseDuration;
    return r;
}

/// Operands naming this source's own events or combinations are linked to
/// them; operands on other sources are kept as stored and left unlinked.
HZN_TrackEventBasic* Resolve(ChannelEngine& engine, int source, int index, int type)
{
    // The result is a plain pointer into this engine's lists, so the link does not keep its target
    // alive. A global combination yields null here and is linked later by ResolveAgainst, once
    // those combinations exist.
    if (source != engine.GetChannelIndex()) return nullptr;
    if (type == kEventKindTrack) return engine.Events().GetEvent(index).Get();
    if (type == kEventKindSourceCombination) return engine.Events().Combinations().GetCombEvent(index).Get();
    return nullptr;
}

// Replaces the whole list, so applying the same records twice does not double the connections, and
// an empty record list leaves the target empty.
void ApplyConnections(const std::vector<ConnectionRecord>& list, CMrkConnect& target)
{
    target.RemoveAll();
    for (const ConnectionRecord& c : list) {
        target.AddConnection();
        // The new connection is addressed as the last one: after the first add the count is 1 and
        // n is 0.
        const int n = target.GetCount() - 1;
        target.SetId(n, c.id);
        target.SetName(n, c.name);
        target.SetFirstMarker(n, c.first);
        target.SetSecondMarker(n, c.second);
        target.SetColor(n, c.color.red, c.color.green, c.color.blue);
    }
}

std::vector<ConnectionRecord> CaptureConnections(const CMrkConnect& list)
{
    std::vector<ConnectionRecord> out;
    for (int n = 0; n < list.GetCount(); ++n) {
        ConnectionRecord c;
        c.id = list.GetId(n);
        c.name = list.GetName(n);
        c.first = list.GetFirstMarker(n);
        c.second = list.GetSecondMarker(n);
        list.GetColor(n, c.color.red, c.color.green, c.color.blue);
        out.push_back(c);
    }
    return out;
}

// An operand is saved as its index, source and type. The operand pointers are left out because
// they hold for the running program alone and are rebuilt from these three values on load.
CombinationRecord CaptureCombination(const HZN_EventComb& c)
{
    CombinationRecord r;
    r.number = c.number;
    r.name = c.name;
    r.shortName = c.shortName;
    r.color = Unpack(c.color);
    r.animate = c.animate;
    r.operation = c.operation;
    r.first = CombinationOperand{c.operand1Index, c.operand1Source, c.operand1Type};
    r.second = CombinationOperand{c.operand2Index, c.operand2Source, c.operand2Type};
    r.outputLine = c.outputLine;
    r.signalType = c.signalType;
    r.pulseDuration = c.pulseDuration;
    return r;
}

// Sets neither `kind` nor the operand pointers. The caller sets the kind, since the same record
// serves source and global combinations, and links the operands after all the lists are filled.
void ApplyCombination(const CombinationRecord& r, HZN_EventComb& c)
{
    c.number = r.number;
    c.name = r.name;
    c.shortName = r.shortName;
    c.color = Pack(r.color);
    c.animate = r.animate;
    c.operation = r.operation;
    c.operand1Index = r.first.event;
    c.operand1Source = r.first.view;
    c.operand1Type = r.first.type;
    c.operand2Index = r.second.event;
    c.operand2Source = r.second.view;
    c.operand2Type = r.second.type;
    c.outputLine = r.outputLine;
    c.signalType = r.signalType;
    c.pulseDuration = r.pulseDuration;
}

/// Links the operands of `c` that name an element of this engine (events
/// and source combinations) or of the program (global combinations).
/// The caller holds the engine lock and the program events lock.
void ResolveAgainst(HZN_EventComb& c, ChannelEngine& engine, const ProgramEvents& program)
{
    // An operand of another source leaves `out` untouched, which lets the caller run this once per
    // engine and gather the links. With operands on sources 0 and 2, the pass for source 0 links
    // the first and the pass for source 2 links the second, without clearing what the earlier pass
    // found.
    auto resolve = [&](std::int32_t index, std::int32_t source, std::int32_t type, HZN_TrackEventBasic*& out) {
        // Tested before the source number, because a global combination belongs to the program and
        // its stored source plays no part in the lookup.
        if (type == kEventKindGlobalCombination) {
            out = program.GlobalCombo(index);
        } else if (source == engine.GetChannelIndex()) {
            if (type == kEventKindTrack) out = engine.Events().GetEvent(index).Get();
            if (type == kEventKindSourceCombination) out = engine.Events().Combinations().GetCombEvent(index).Get();
        }
    };
    resolve(c.operand1Index, c.operand1Source, c.operand1Type, c.operand1);
    resolve(c.operand2Index, c.operand2Source, c.operand2Type, c.operand2);
}

/// Every zone of a photometry source is a fibre with its own signal chain:
/// the chains are rebuilt for the loaded arena, then each takes the file's
/// time constants and, where the file has them, its filter windows (a value
/// the filters refuse, such as 0 for a fibre the file says nothing of,
/// keeps the default).
void ApplyFibres(const std::vector<FibreRecord>& fibres, ChannelEngine& engine)
{
    // A window from a damaged file that no float holds is refused like 0.
    auto seconds = [](double v) { return std::isfinite(v) && v > 0.0 && v < 1.0e6 ? static_cast<float>(v) : 0.0f; };
    engine.Photometry().ResetPhotometry();
    const int zones = engine.Arena().Access() ? engine.Arena().Access()->ZoneCount() : 0;
    // Stops at the shorter of the two lists: surplus records are ignored, and zones without a
    // record keep what the reset gave them.
    for (int n = 0; n < zones && n < static_cast<int>(fibres.size()); ++n) {
        const FibreRecord& f = fibres[static_cast<std::size_t>(n)];
        // A positive filter window wins over the time constant. With f0AveragingWindow 0 and tau0
        // 12.5 the fibre gets 12.5; with 4.0 and 12.5 it gets 4.0. A NaN window fails the
        // comparison and falls back too, but an infinite one is chosen here and then turned into 0
        // by `seconds`.
        const double averaging = f.f0AveragingWindow > 0.0 ? f.f0AveragingWindow : f.tau0;
        const double minimum = f.f0MinimumWindow > 0.0 ? f.f0MinimumWindow : f.tau1;
        const double denoising = f.denoisingWindow > 0.0 ? f.denoisingWindow : f.tau2;
        engine.Photometry().SetFiberF0AveragingWindow(seconds(averaging), n);
        engine.Photometry().SetFiberF0MinimumWindow(seconds(minimum), n);
        engine.Photometry().SetFiberDenoisingWindow(seconds(denoising), n);
    }
}

/// The fibres' time constants as the engine's chains hold them (a file's
/// filter windows are in them now). A value the chain holds as the float
/// nearest the record's keeps the record's, so a file saved again keeps its
/// numbers.
void CaptureFibres(const ChannelEngine& engine, std::vector<FibreRecord>& fibres)
{
    const int zones = engine.Arena().Access() ? engine.Arena().Access()->ZoneCount() : 0;
    // When the chains do not match the arena's zones one to one, an index would not name the same
    // fibre in both, so the records keep their earlier values.
    if (zones == 0 || engine.Photometry().GetFiberChainCount() != zones) return;
    // Grows the list but does not shrink it; records beyond the last zone stay as they were.
    if (static_cast<int>(fibres.size()) < zones) fibres.resize(static_cast<std::size_t>(zones));
    // The comparison is made in float, the chain's precision. A record of 0.1 matches a held 0.1f
    // and stays 0.1, where copying back would turn it into about 0.1000000015. A held 0.5f against
    // a record of 0.1 replaces it with 0.5.
    auto take = [](double& kept, float held) {
        if (static_cast<float>(kept) != held) kept = held;
    };
    for (int n = 0; n < zones; ++n) {
        FibreRecord& f = fibres[static_cast<std::size_t>(n)];
        take(f.tau0, engine.Photometry().GetFiberTau0(n));
        take(f.tau1, engine.Photometry().GetFiberTau1(n));
        take(f.tau2, engine.Photometry().GetFiberTau2(n));
        // Zeroed so that the time constants just taken are what ApplyFibres uses next; a window
        // left positive would override them.
        f.f0AveragingWindow = f.f0MinimumWindow = f.denoisingWindow = 0.0;
    }
}

}  // namespace

// Rebuilds one engine's elements from its records. The caller holds the engine lock and has
// already removed the global combinations, which may point at the events cleared here. Operands
// naming global combinations remain unlinked until ApplyProgramElements runs.
void ApplySourceElements(const SourceRecords& records, ChannelEngine& engine)
{
    // Combinations go before the events because their operands are plain pointers to them.
    engine.Events().CombEventList()->clear();
    engine.Events().TrackEventList()->clear();
    engine.Events().ZoneSeqList()->clear();
    // The sequences' analysis events go with the sequences they measured.
    auto anal = engine.Events().AnalEventList();
    // remove_if moves the kept events forward in their order and erase cuts off the rest, so the
    // zones' analysis events survive.
    anal->erase(std::remove_if(anal->begin(), anal->end(), [](const auto& a) { return a->target == kTargetSequence; }),
                anal->end());
    for (const ZoneSequenceRecord& r : records.sequences) {
        HZN_ZoneSeq& q = *engine.Events().AddZoneSequence();
        q.number = r.number;
        q.name = r.name;
        q.shortName = r.shortName;
        q.outline = r.outline;
        q.fill = r.fill;
        q.outlineColor = ToZoneColor(r.outlineColor);
        q.fillColor = ToZoneColor(r.fillColor);
        q.zones.assign(r.zones.begin(), r.zones.end());
    }
    // Gives each sequence one analysis event. For this target, zoneIndex holds the sequence's
    // position in the list, not a zone number.
    for (int q = 0; q < engine.Events().GetZoneSeqCount(); ++q) {
        HZN_TrackEventAnal& a = *engine.Events().AddAnalysisEvent();
        a.target = kTargetSequence;
        a.zoneIndex = q;
        a.useAveragedCentroid = true;
    }
    for (const TrackingEventRecord& r : records.events) ApplyEvent(r, *engine.Events().AddTrackEvent());
    for (const CombinationRecord& r : records.combinations) {
        HZN_EventComb& c = *engine.Events().Combinations().AddComboEvent();
        ApplyCombination(r, c);
        c.kind = kEventKindSourceCombination;
    }
    // Linking is a second pass because a combination may name one further down the list: if
    // combination 0 refers to combination 1, a lookup during the loop above would come before
    // combination 1 was added.
    for (const auto& c : *engine.Events().CombEventList()) {
        c->operand1 = Resolve(engine, c->operand1Source, c->operand1Index, c->operand1Type);
        c->operand2 = Resolve(engine, c->operand2Source, c->operand2Index, c->operand2Type);
    }
    ApplyConnections(records.ledConnections, *engine.Tracking().LedConnections());
    ApplyConnections(records.markerConnections, *engine.Tracking().MarkerConnections());
    if (engine.Source().GetSourceRole() == kRolePhotometry) ApplyFibres(records.fibres, engine);
}

// Reverse of ApplySourceElements, under the same engine lock held by the caller. The lists are
// emptied before being refilled, so repeated captures do not pile up. The fibre records are handed
// over uncleared, because CaptureFibres compares them with the engine's values.
void CaptureSourceElements(ChannelEngine& engine, SourceRecords& records)
{
    records.sequences.clear();
    for (const auto& q : *engine.Events().ZoneSeqList()) {
        ZoneSequenceRecord r;
        r.number = q->number;
        r.name = q->name;
        r.shortName = q->shortName;
        r.outline = q->outline;
        r.fill = q->fill;
        r.outlineColor = RgbValue{q->outlineColor.red, q->outlineColor.green, q->outlineColor.blue};
        r.fillColor = RgbValue{q->fillColor.red, q->fillColor.green, q->fillColor.blue};
        r.zones.assign(q->zones.begin(), q->zones.end());
        records.sequences.push_back(r);
    }
    records.events.clear();
    for (const auto& e : *engine.Events().TrackEventList()) records.events.push_back(CaptureEvent(*e));
    records.combinations.clear();
    for (const auto& c : *engine.Events().CombEventList()) records.combinations.push_back(CaptureCombination(*c));
    records.ledConnections = CaptureConnections(*engine.Tracking().LedConnections());
    records.markerConnections = CaptureConnections(*engine.Tracking().MarkerConnections());
    if (engine.Source().GetSourceRole() == kRolePhotometry) CaptureFibres(engine, records.fibres);
}

// Works in stages: rebuild the program's lists, link operands source by source, break cycles, then
// hand out signal types and output lines. The sources' own elements must already be applied, since
// the links look them up. The caller should hold no engine lock, as the linking loop takes them in
// turn.
void ApplyProgramElements(const SettingsContext& context)
{
    EngineContext& engines = context.sources.Context();
    ProgramEvents& program = engines.events;
    RemoveAllGlobalComboEvents(engines);
    const auto& combinations = context.records.globalCombinations;
    {
        std::lock_guard<platform::RecursiveLock> events(program.Lock());
        program.inputEvents.clear();
        for (const InputEventRecord& r : context.records.inputEvents) {
            HZN_InputEvent& e = *program.AddInputEvent();
            e.number = r.number;
            e.name = r.name;
            // The short name is derived from the number instead of being read from the record;
            // CaptureProgramElements does not store one either.
            e.shortName = events::InputEventNames(ShownNumber(r.number)).shortName;
            e.color = Pack(r.color);
            e.animate = r.animate;
            e.inputLine = r.line;
        }
        for (const CombinationRecord& r : combinations) {
            HZN_EventComb& c = *program.AddGlobalComboEvent();
            ApplyCombination(r, c);
            c.kind = kEventKindGlobalCombination;
            // Overrides the line ApplyCombination has just copied, so no combination appears to
            // own a line before SetGlobalComboOutput assigns it.
            c.outputLine = kNoOutputLine;  // claimed below
        }
    }
    // Operands: each source's events under its own lock, then the program's
    // (engine lock before the program events lock). Source combinations may
    // name global combinations, which exist only now.
    for (int s = 0; s < kMaxSources; ++s) {
        ChannelEngine* e = context.Engine(s);
        if (!e) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        std::lock_guard<platform::RecursiveLock> events(program.Lock());
        // The global combinations are visited again for each source, because one engine can link
        // just the operands that name its own elements.
        for (const auto& c : program.globalCombinations) ResolveAgainst(*c, *e, program);
        for (const auto& c : *e->Events().CombEventList()) ResolveAgainst(*c, *e, program);
    }
    // A file may make a combination name itself, directly or through others:
    // such an operand is refused, as it would be when set by hand.
    std::vector<ChannelEngine*> sources;
    sources.reserve(kMaxSources);
    // Unused sources go in as null, so that position s in the vector still means source s.
    for (int s = 0; s < kMaxSources; ++s) sources.push_back(context.Engine(s));
    // Waits until the operands of all sources are linked, because a cycle can run through
    // combinations of several sources and the program.
    BreakCombinationCycles(engines, sources);
    const bool boxOpen = context.IsTriggerBoxOpen();
    // Position k in the records is also the combination's index in the engine, as they were added
    // in record order. With the box closed, each combination is given no output line, whatever its
    // record says.
    for (std::size_t k = 0; k < combinations.size(); ++k) {
        const int n = static_cast<int>(k);
        SetGlobalComboSignalType(engines, n, combinations[k].signalType);
        SetGlobalComboOutput(engines, n, boxOpen ? combinations[k].outputLine : kNoOutputLine);
    }
}

// Copies plain values and does not follow operand pointers, so the program events lock is enough
// and no engine lock is taken.
void CaptureProgramElements(const SettingsContext& context)
{
    ProgramEvents& program = context.sources.Context().events;
    std::lock_guard<platform::RecursiveLock> events(program.Lock());
    context.records.globalCombinations.clear();
    for (const auto& c : program.globalCombinations)
        context.records.globalCombinations.push_back(CaptureCombination(*c));
    context.records.inputEvents.clear();
    for (const auto& e : program.inputEvents) {
        InputEventRecord r;
        r.number = e->number;
        r.name = e->name;
        r.color = Unpack(e->color);
        r.animate = e->animate;
        r.line = e->inputLine;
        context.records.inputEvents.push_back(r);
    }
}

// First half of a load: empties the records and the engines' arenas and analysis events, so that
// what is read next does not mix with the previous session. FinishSourcesAfterLoad is the second
// half, once records and arenas are filled.
void PrepareSourcesForLoad(const SettingsContext& ctx)
{
    ctx.records.ClearElements();
    for (int s = 0; s < ctx.SourceCount(); ++s) {
        ChannelEngine* e = ctx.Engine(s);
        if (!e) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        e->Events().DeleteAllAnalysisEvents();  // each zone and sequence of the file brings its own
        e->Arena().DeleteArena();
        // A photometry source gets a fresh arena straight away; for other roles the arena stays
        // deleted at this point.
        if (e->Source().GetSourceRole() == kRolePhotometry) e->Arena().CreateArena();
    }
}

// The arenas must be loaded before this call, because ApplyFibres takes the number of fibres from
// the arena's zones. ArenaChanged comes last, when events, sequences and fibres are already in
// place.
void FinishSourcesAfterLoad(const SettingsContext& ctx)
{
    ApplyElementsToEngines(ctx);
    for (int s = 0; s < ctx.SourceCount(); ++s)
        if (ChannelEngine* e = ctx.Engine(s)) e->Arena().ArenaChanged();
}

void ApplyElementsToEngines(const SettingsContext& context)
{
    // The global combinations may point at the sources' events: they go first.
    RemoveAllGlobalComboEvents(context.sources.Context());
    // Running to kMaxSources is fine with fewer sources, as Engine() returns null past the ones in
    // use.
    for (int s = 0; s < kMaxSources; ++s) {
        ChannelEngine* e = context.Engine(s);
        if (!e) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        ApplySourceElements(context.records.sources[s], *e);
    }
    // Comes after the whole loop because a global combination may name events of different
    // sources, which must all exist before linking.
    ApplyProgramElements(context);
}

// Records of a source without an engine are left as they were. The engine locks are released
// before the program's elements are read.
void CaptureElementsFromEngines(const SettingsContext& context)
{
    for (int s = 0; s < kMaxSources; ++s) {
        ChannelEngine* e = context.Engine(s);
        if (!e) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        CaptureSourceElements(*e, context.records.sources[s]);
    }
    CaptureProgramElements(context);
}

namespace {

/// Whether every source below `source` is in use and `holds` (under its lock).
template <class Holds>
bool EveryLowerSource(const SettingsContext& context, int source, Holds&& holds)
{
    // Holds one engine lock at a time. For source 0 there is nothing below, so the answer is true.
    for (int k = 0; k < source; ++k) {
        ChannelEngine* e = context.Engine(k);
        if (!e) return false;
        std::lock_guard<ChannelEngine> lock(*e);
        if (!holds(*e)) return false;
    }
    return true;
}

}  // namespace

// The source's engine receives its analysis event in any case; the program's shared element list
// has a stricter rule. Zone 2 of source 1 is listed when source 0 is in use and has at least three
// zones.
void AddZoneAnalysis(const SettingsContext& context, int source, int zone)
{
    ChannelEngine* e = context.Engine(source);
    if (!e || zone < 0) return;
    {
        // This lock ends with its block, before EveryLowerSource locks other engines, so two
        // engine locks are not held together here.
        std::lock_guard<ChannelEngine> lock(*e);
        HZN_TrackEventAnal& a = *e->Events().AddAnalysisEvent();
        a.target = kTargetZone;
        a.zoneIndex = zone;
        a.useAveragedCentroid = true;
    }
    AnalysisElements& list = context.records.analysisElements;
    // The list is keyed by zone index alone, so zone 0 of two sources shares one element.
    if (list.HasZoneElement(zone)) return;
    const bool everywhere = EveryLowerSource(context, source, [&](ChannelEngine& lower) {
        const auto arena = lower.Arena().Access();
        return arena && arena->ZoneCount() > zone;
    });
    if (!everywhere) return;
    list.AddZoneElement(zone);
}

// Looks at the records, not the engines, because sequences reach an engine through
// ApplySourceElements, which also creates their analysis events. Sequence 1 of source 2 is listed
// when sources 0 and 1 are both in use with at least two sequences each.
void AddSequenceAnalysisElement(const SettingsContext& context, int source, int sequence)
{
    AnalysisElements& list = context.records.analysisElements;
    if (sequence < 0 || list.HasSequenceElement(sequence)) return;
    for (int k = 0; k < source; ++k)
        if (!context.IsSourceInUse(k) || static_cast<int>(context.records.sources[k].sequences.size()) <= sequence)
            return;
    list.AddSequenceElement(sequence);
}

}  // namespace brennot::settings
