// The accessors of the source's tracking events, analysis events,
// combinations and zone sequences. Each takes the engine lock; every
// index is checked (an index out of range changes nothing and reads the
// construction default).

#include "engine/channel/events/EngineEventParams.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/events/EventFactory.h"

namespace brennot {

namespace {
// Reads and writes single fields of events, combinations and zone sequences, looking the object up
// by index on each call instead of keeping hold of it. Plain setters just store a value, while
// those for output line, signal type and pulse duration also program the trigger box, so that the
// event and its line agree. A line change goes through ProgramOutputLine, which frees the old line
// before claiming the new one. The box lock is taken under the engine lock, an order that new
// setters must keep. Reads of a missing event fall back on this default event, a local default or
// a literal.
const HZN_TrackEvent kDefaultEvent{};
}  // namespace

EngineEventParams::EngineEventParams(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

// ---- output lines -------------------------------------------------------------------------

void EngineEventParams::ProgramOutputLine(HZN_TrackEventBasic& e, int oldLine, int newLine)
{
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    if (TriggerBoxInterface::IsOutputLine(oldLine)) {
        box.SetOutputInUse(oldLine, false);
        box.StopDigitalOutput(oldLine);
    }
    // The new line is stored even when IsOutputLine rejects it. This is how an event is left
    // without a line: the old one is released and nothing else is programmed.
    e.outputLine = newLine;
    if (TriggerBoxInterface::IsOutputLine(newLine)) {
        box.SetOutputInUse(newLine, true);
        box.StopDigitalOutput(newLine);
        box.SetDigitalOutputDuration(newLine, e.pulseDuration);
        // The mode too is set under the lock: the frame threads read it.
        box.SetDigitalOutputMode(newLine, e.signalType);
    }
}

bool EngineEventParams::SetEventOutputLine(int i, int line)
{
    auto guard = Guard();

    auto e = engine_.Events().GetEvent(i);
    // Both checks come before ProgramOutputLine, so a refused call leaves the event and its old
    // line exactly as they were.
    if (e == nullptr || !IsAcceptableOutputLine(line)) return false;
    ProgramOutputLine(*e, e->outputLine, line);
    return true;
}

bool EngineEventParams::SetCombEventOutputLine(int i, int line)
{
    auto guard = Guard();

    auto c = engine_.Events().Combinations().GetCombEvent(i);
    if (c == nullptr || !IsAcceptableOutputLine(line)) return false;
    // A combination follows the same path as a single event, because ProgramOutputLine works on
    // the HZN_TrackEventBasic part alone.
    ProgramOutputLine(*c, c->outputLine, line);
    return true;
}

namespace {
// Sends only the mode to the box. The line is neither released nor stopped here, unlike in a line
// change through ProgramOutputLine.
void programMode(TriggerBoxInterface& box, const HZN_TrackEventBasic& e)
{
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetDigitalOutputMode(e.outputLine, e.signalType);
}

// The counterpart for the pulse duration, passed on in the unit the event stores.
void programDuration(TriggerBoxInterface& box, const HZN_TrackEventBasic& e)
{
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetDigitalOutputDuration(e.outputLine, e.pulseDuration);
}
}  // namespace

int EngineEventParams::GetEventOutputLine(int i) const
{
    auto guard = Guard();
    // The event is looked up twice, once to test and once to read. The guard spans both lookups,
    // so the event tested is also the one read as long as changes to the list take the engine
    // lock.
    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->outputLine : -1;
}
int EngineEventParams::GetEventSignalType(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->signalType : 0;
}
void EngineEventParams::SetEventSignalType(int i, int type)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i)) {
        // Any type other than kSignalLevel is stored as kSignalPulse, so the field holds one of
        // these two values after the call.
        e->signalType = type == kSignalLevel ? kSignalLevel : kSignalPulse;
        // The box keeps its own copy of the mode for the line, so storing the type in the event is
        // not enough; it has to be sent again.
        programMode(context_.TriggerBox(), *e);
    }
}
double EngineEventParams::GetEventPulseDuration(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->pulseDuration : 1.0;
}
void EngineEventParams::SetEventPulseDuration(int i, double seconds)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i)) {
        // The duration is stored as given, without a range check, and must be stored before
        // programDuration, which reads it back from the event.
        e->pulseDuration = seconds;
        programDuration(context_.TriggerBox(), *e);
    }
}
int EngineEventParams::GetCombEventOutputLine(int i) const
{
    auto guard = Guard();
    return engine_.Events().Combinations().GetCombEvent(i) ? engine_.Events().Combinations().GetCombEvent(i)->outputLine
                                                           : -1;
}
int EngineEventParams::GetCombEventSignalType(int i) const
{
    auto guard = Guard();
    return engine_.Events().Combinations().GetCombEvent(i) ? engine_.Events().Combinations().GetCombEvent(i)->signalType
                                                           : 0;
}
void EngineEventParams::SetCombEventSignalType(int i, int type)
{
    auto guard = Guard();

    if (auto c = engine_.Events().Combinations().GetCombEvent(i)) {
        // Uses the same two-way choice as SetEventSignalType, so an unknown type becomes a pulse
        // here too.
        c->signalType = type == kSignalLevel ? kSignalLevel : kSignalPulse;
        programMode(context_.TriggerBox(), *c);
    }
}
void EngineEventParams::SetCombEventPulseDuration(int i, double seconds)
{
    auto guard = Guard();

    if (auto c = engine_.Events().Combinations().GetCombEvent(i)) {
        c->pulseDuration = seconds;
        programDuration(context_.TriggerBox(), *c);
    }
}

// ---- names and plain fields ---------------------------------------------------------------

int EngineEventParams::GetEventNumber(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->number : 0;
}
void EngineEventParams::SetEventNumber(int i, int number)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i)) {
        e->number = number;
        // The short name is rebuilt from the channel index and the number, which overwrites one
        // set through SetEventShortName. A caller that wants its own short name must set it after
        // the number. The full name is left alone.
        e->shortName = events::TrackEventShortName(engine_.GetChannelIndex(), number);
    }
}
std::string EngineEventParams::GetEventName(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->name : std::string();
}
void EngineEventParams::SetEventName(int i, const std::string& name)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i)) e->name = name;
}
std::string EngineEventParams::GetEventShortName(int i) const
{
    auto guard = Guard();

    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->shortName : std::string();
}
void EngineEventParams::SetEventShortName(int i, const std::string& name)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i)) e->shortName = name;
}
int EngineEventParams::GetEventColor(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->color : kEventGreen;
}
void EngineEventParams::SetEventColor(int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i)) e->color = PackEventColor(red, green, blue);
}

// Generates a getter and setter pair for a field that needs no work beyond the copy. The field
// argument is pasted after the event as well as after kDefaultEvent, so it may be a path such as
// ledHead.correction. Setters store the value unchecked, and a missing event makes the setter do
// nothing. A field that must also reach the trigger box or change another field needs a
// handwritten setter instead, as SetEventTarget has.
#define BRENNOT_EVENT_FIELD(Type, Getter, Setter, field)             \
    Type EngineEventParams::Getter(int i) const                      \
    {                                                                \
        const auto e = engine_.Events().GetEvent(i);                 \
        return e ? e->field : kDefaultEvent.field;                   \
    }                                                                \
    void EngineEventParams::Setter(int i, Type value)                \
    {                                                                \
        if (auto e = engine_.Events().GetEvent(i)) e->field = value; \
    }

BRENNOT_EVENT_FIELD(bool, IsEventAnimate, SetEventAnimate, animate)
BRENNOT_EVENT_FIELD(int, GetEventCondition, SetEventCondition, condition)
BRENNOT_EVENT_FIELD(bool, IsEventUseAvgCentGrav, SetEventUseAvgCentGrav, useAveragedCentroid)
BRENNOT_EVENT_FIELD(int, GetEventActiveLed, SetEventActiveLed, activeLed)
BRENNOT_EVENT_FIELD(int, GetEventActiveMarker, SetEventActiveMarker, activeMarker)
BRENNOT_EVENT_FIELD(int, GetEventZone, SetEventZone, zoneIndex)
BRENNOT_EVENT_FIELD(double, GetEventValue, SetEventValue, value)
BRENNOT_EVENT_FIELD(double, GetEventTolerance, SetEventTolerance, tolerance)
BRENNOT_EVENT_FIELD(int, GetEventTimeThreshold, SetEventTimeThreshold, timeThreshold)
BRENNOT_EVENT_FIELD(float, GetEventLedHeadCorrection, SetEventLedHeadCorrection, ledHead.correction)
BRENNOT_EVENT_FIELD(float, GetEventMarkerHeadCorrection, SetEventMarkerHeadCorrection, markerHead.correction)
BRENNOT_EVENT_FIELD(double, GetEventRawThreshold, SetEventRawThreshold, rawThreshold)
BRENNOT_EVENT_FIELD(double, GetEventDffThreshold, SetEventDffThreshold, dffThreshold)
#undef BRENNOT_EVENT_FIELD

int EngineEventParams::GetEventTarget(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetEvent(i) ? engine_.Events().GetEvent(i)->target : kTargetZone;
}
void EngineEventParams::SetEventTarget(int i, int target)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i)) {
        e->target = target;
        // Other targets leave currentValue as it was. FillEventStates copies currentValue into the
        // record for photometry events, so -2 is what gets recorded until a measured value
        // replaces it.
        if (target == kTargetPhotometry) e->currentValue = -2.0;  // no value until the fibre is ready
    }
}

void EngineEventParams::SetEventSpeedThreshold(int i, double calibrated)
{
    auto guard = Guard();

    // The speed threshold goes into calibratedValue, a separate field from the one SetEventValue
    // writes, so setting one does not change the other.
    if (auto e = engine_.Events().GetEvent(i)) e->calibratedValue = calibrated;
}

namespace {
// Turns a field name into the address of the member, so that GetEventField and SetEventField share
// one table. The pointer leads into the event itself and must not outlive the caller's access to
// it. A new enumerator needs a case here; without one it yields null, which reads as -1 and makes
// the setter do nothing.
std::int32_t* eventField(HZN_TrackEventMain& e, EngineEventParams::EventField field)
{
    using F = EngineEventParams::EventField;
    switch (field) {
    case F::kLedVectorStart: return &e.ledVectorStart;
    case F::kLedVectorEnd: return &e.ledVectorEnd;
    case F::kMarkerVectorStart: return &e.markerVectorStart;
    case F::kMarkerVectorEnd: return &e.markerVectorEnd;
    case F::kLedConnection1: return &e.ledConnection1;
    case F::kLedConnection2: return &e.ledConnection2;
    case F::kMarkerConnection1: return &e.markerConnection1;
    case F::kMarkerConnection2: return &e.markerConnection2;
    case F::kLedHeadMode: return &e.ledHead.mode;
    case F::kLedHeadLeft: return &e.ledHead.left;
    case F::kLedHeadRight: return &e.ledHead.right;
    case F::kLedHeadNose: return &e.ledHead.nose;
    case F::kLedHeadNeck: return &e.ledHead.neck;
    case F::kLedHeadZone: return &e.ledHead.zone;
    case F::kMarkerHeadMode: return &e.markerHead.mode;
    case F::kMarkerHeadLeft: return &e.markerHead.left;
    case F::kMarkerHeadRight: return &e.markerHead.right;
    case F::kMarkerHeadNose: return &e.markerHead.nose;
    case F::kMarkerHeadNeck: return &e.markerHead.neck;
    case F::kMarkerHeadZone: return &e.markerHead.zone;
    case F::kDataSource: return &e.dataSource;
    }
    return nullptr;
}
}  // namespace

int EngineEventParams::GetEventField(int i, EventField field) const
{
    auto guard = Guard();

    // A freshly constructed event supplies the defaults when the index finds nothing. Both arms of
    // the choice below are lvalues of one type, so source refers to the live event and not to a
    // temporary copy of it. The cast only satisfies eventField's non-const parameter; the result
    // is read through a pointer to const.
    HZN_TrackEvent copy;
    auto e = engine_.Events().GetEvent(i);
    HZN_TrackEventMain& source = e ? const_cast<HZN_TrackEvent&>(*e) : copy;
    const std::int32_t* p = eventField(source, field);
    // The -1 stands for an unknown field name, not for a missing event, which has already been
    // replaced by the default.
    return p ? *p : -1;
}

void EngineEventParams::SetEventField(int i, EventField field, int value)
{
    auto guard = Guard();

    if (auto e = engine_.Events().GetEvent(i))
        if (std::int32_t* p = eventField(*e, field)) *p = value;
}

// ---- analysis events ----------------------------------------------------------------------

int EngineEventParams::FindAnalSequenceEvent(int sequence) const
{
    // For a sequence event zoneIndex holds a sequence index, for a zone event a zone index, so the
    // target must be compared too: an event on zone 2 is no match for sequence 2. The first match
    // wins. The result is a position in the analysis list and goes stale once that list changes,
    // which is why DeleteAnalysisEventsOfZone holds the engine lock across search and erase.
    const auto anal = engine_.Events().AnalEventList();
    for (std::size_t k = 0; k < anal->size(); ++k)
        if ((*anal)[k]->target == kTargetSequence && (*anal)[k]->zoneIndex == sequence) return static_cast<int>(k);
    return -1;
}

int EngineEventParams::FindAnalZoneEvent(int zone) const
{
    // The same search for zone events, with the same limit on how long the position stays valid.
    const auto anal = engine_.Events().AnalEventList();
    for (std::size_t k = 0; k < anal->size(); ++k)
        if ((*anal)[k]->target == kTargetZone && (*anal)[k]->zoneIndex == zone) return static_cast<int>(k);
    return -1;
}

// ---- zone sequences -----------------------------------------------------------------------

void EngineEventParams::AddZoneToSequence(int i)
{
    auto guard = Guard();

    // The new step starts as -1, naming no zone, until SetZoneSeqZone fills it in. Steps 4, 1
    // become 4, 1, -1, and the caller then sets step 2.
    if (auto s = engine_.Events().GetZoneSeq(i)) s->zones.push_back(-1);
}

int EngineEventParams::GetZoneSeqNumber(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetZoneSeq(i) ? engine_.Events().GetZoneSeq(i)->number : 0;
}

void EngineEventParams::SetZoneSeqNumber(int i, int number)
{
    auto guard = Guard();

    auto s = engine_.Events().GetZoneSeq(i);
    if (s == nullptr) return;
    // The names are built from ShownNumber(number), whereas the sequence stores the number as
    // passed. Both the short name and the label are replaced, whatever they held before.
    const events::SequenceNames names = events::ZoneSequenceNames(engine_.GetChannelIndex(), ShownNumber(number));
    s->number = number;
    s->shortName = names.shortName;
    s->label = names.label;
}

int EngineEventParams::GetZoneSeqZoneCount(int i) const
{
    auto guard = Guard();
    return engine_.Events().GetZoneSeq(i) ? engine_.Events().GetZoneSeq(i)->StepCount() : 0;
}
int EngineEventParams::GetZoneSeqZone(int i, int step) const
{
    auto guard = Guard();
    // The step is handed to StepZone as it is; only the sequence index is tested here.
    return engine_.Events().GetZoneSeq(i) ? engine_.Events().GetZoneSeq(i)->StepZone(step) : -1;
}

void EngineEventParams::SetZoneSeqZone(int i, int step, int zone)
{
    auto guard = Guard();

    auto s = engine_.Events().GetZoneSeq(i);
    // The bound relies on StepCount() matching the size of zones. Writing never lengthens a
    // sequence, so AddZoneToSequence has to come first. The zone itself is not checked, and -1
    // empties the step again.
    if (s == nullptr || step < 0 || step >= s->StepCount()) return;
    s->zones[static_cast<std::size_t>(step)] = zone;
}

}  // namespace brennot
