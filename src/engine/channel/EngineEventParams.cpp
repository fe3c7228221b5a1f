// The accessors of the source's tracking events, analysis events,
// combinations and zone sequences. Callers hold the engine lock; every
// index is checked (an index out of range changes nothing and reads the
// construction default).

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/events/EventFactory.h"

namespace brennot {

namespace {
// The generated getters below answer from this object for a missing event, so their fallbacks
// follow the type's own initial values.
const HZN_TrackEvent kDefaultEvent{};
}  // namespace

// ---- output lines -------------------------------------------------------------------------

void ChannelEngine::ProgramOutputLine(HZN_TrackEventBasic& e, int oldLine, int newLine)
{
    // Moves an event from one line to another under a single hold of the box lock, so no other
    // holder sees the old line freed and the new one not yet set up. If both numbers are the same,
    // the line is freed, claimed again and reprogrammed, which does no harm to the final state.
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    // A number that is no output line, such as the -1 read for a missing event, has nothing to
    // free.
    if (TriggerBoxInterface::IsOutputLine(oldLine)) {
        box.SetOutputInUse(oldLine, false);
        box.StopDigitalOutput(oldLine);
    }
    // The number is stored even when it is no output line; the event then simply drives none, and
    // the block below is skipped.
    e.outputLine = newLine;
    if (TriggerBoxInterface::IsOutputLine(newLine)) {
        box.SetOutputInUse(newLine, true);
        // The new line is stopped before it gets this event's duration and mode. Both are set per
        // line in the box, so a line taken over would otherwise keep the settings of its previous
        // user.
        box.StopDigitalOutput(newLine);
        box.SetDigitalOutputDuration(newLine, e.pulseDuration);
        // The mode too is set under the lock: the frame threads read it.
        box.SetDigitalOutputMode(newLine, e.signalType);
    }
}

// A refused line changes nothing: the check comes before the old line is given up.
bool ChannelEngine::SetEventOutputLine(int i, int line)
{
    HZN_TrackEvent* e = GetEvent(i);
    if (e == nullptr || !IsAcceptableOutputLine(line)) return false;
    ProgramOutputLine(*e, e->outputLine, line);
    return true;
}

bool ChannelEngine::SetCombEventOutputLine(int i, int line)
{
    HZN_EventComb* c = GetCombEvent(i);
    if (c == nullptr || !IsAcceptableOutputLine(line)) return false;
    ProgramOutputLine(*c, c->outputLine, line);
    return true;
}

namespace {
// Passes on the mode already stored in the event, so callers must write the field first. The box
// lock is needed for the same reason as in ProgramOutputLine.
void programMode(TriggerBoxInterface& box, const HZN_TrackEventBasic& e)
{
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetDigitalOutputMode(e.outputLine, e.signalType);
}

void programDuration(TriggerBoxInterface& box, const HZN_TrackEventBasic& e)
{
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetDigitalOutputDuration(e.outputLine, e.pulseDuration);
}
}  // namespace

int ChannelEngine::GetEventOutputLine(int i) const { return GetEvent(i) ? GetEvent(i)->outputLine : -1; }
int ChannelEngine::GetEventSignalType(int i) const { return GetEvent(i) ? GetEvent(i)->signalType : 0; }
// Whatever is not the level type is stored as a pulse, so signalType holds one of the two values
// after this call. The box is then brought in line with the event.
void ChannelEngine::SetEventSignalType(int i, int type)
{
    if (HZN_TrackEvent* e = GetEvent(i)) {
        e->signalType = type == kSignalLevel ? kSignalLevel : kSignalPulse;
        programMode(context_.TriggerBox(), *e);
    }
}
double ChannelEngine::GetEventPulseDuration(int i) const { return GetEvent(i) ? GetEvent(i)->pulseDuration : 1.0; }
// The duration is stored as given, without a range check, and passed on at once, so a change also
// reaches a line that was assigned earlier.
void ChannelEngine::SetEventPulseDuration(int i, double seconds)
{
    if (HZN_TrackEvent* e = GetEvent(i)) {
        e->pulseDuration = seconds;
        programDuration(context_.TriggerBox(), *e);
    }
}
int ChannelEngine::GetCombEventOutputLine(int i) const { return GetCombEvent(i) ? GetCombEvent(i)->outputLine : -1; }
int ChannelEngine::GetCombEventSignalType(int i) const { return GetCombEvent(i) ? GetCombEvent(i)->signalType : 0; }
// Combinations follow the same rule as track events: unknown types become pulses.
void ChannelEngine::SetCombEventSignalType(int i, int type)
{
    if (HZN_EventComb* c = GetCombEvent(i)) {
        c->signalType = type == kSignalLevel ? kSignalLevel : kSignalPulse;
        programMode(context_.TriggerBox(), *c);
    }
}
void ChannelEngine::SetCombEventPulseDuration(int i, double seconds)
{
    if (HZN_EventComb* c = GetCombEvent(i)) {
        c->pulseDuration = seconds;
        programDuration(context_.TriggerBox(), *c);
    }
}

// ---- names and plain fields ---------------------------------------------------------------

int ChannelEngine::GetEventNumber(int i) const { return GetEvent(i) ? GetEvent(i)->number : 0; }
// The number counts from 0 and the short name from 1, so number 0 gets the short name for 1. The
// short name is overwritten on each call, so a custom one has to be set afterwards; the long name
// is left alone.
void ChannelEngine::SetEventNumber(int i, int number)
{
    if (HZN_TrackEvent* e = GetEvent(i)) {
        e->number = number;
        e->shortName = events::TrackEventShortName(channelIndex_, number + 1);
    }
}
std::string ChannelEngine::GetEventName(int i) const { return GetEvent(i) ? GetEvent(i)->name : std::string(); }
void ChannelEngine::SetEventName(int i, const std::string& name)
{
    if (HZN_TrackEvent* e = GetEvent(i)) e->name = name;
}
std::string ChannelEngine::GetEventShortName(int i) const
{
    return GetEvent(i) ? GetEvent(i)->shortName : std::string();
}
void ChannelEngine::SetEventShortName(int i, const std::string& name)
{
    if (HZN_TrackEvent* e = GetEvent(i)) e->shortName = name;
}
int ChannelEngine::GetEventColor(int i) const { return GetEvent(i) ? GetEvent(i)->color : kEventGreen; }
void ChannelEngine::SetEventColor(int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (HZN_TrackEvent* e = GetEvent(i)) e->color = PackEventColor(red, green, blue);
}

// Makes a getter and setter pair for a field that needs nothing beyond storing. The setter takes
// the value unchecked and resets no run state; a field whose change must reach the box, a name or
// another field needs a handwritten setter instead.
#define BRENNOT_EVENT_FIELD(Type, Get, Set, field)             \
    Type ChannelEngine::Get(int i) const                       \
    {                                                          \
        const HZN_TrackEvent* e = GetEvent(i);                 \
        return e ? e->field : kDefaultEvent.field;             \
    }                                                          \
    void ChannelEngine::Set(int i, Type value)                 \
    {                                                          \
        if (HZN_TrackEvent* e = GetEvent(i)) e->field = value; \
    }

// The zone index in this list names a zone or a sequence depending on the event's target, and the
// setter does not check that such an element exists.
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

int ChannelEngine::GetEventTarget(int i) const { return GetEvent(i) ? GetEvent(i)->target : kTargetZone; }
// The zone index is not touched. After a switch between a zone and a sequence target the same
// number names an element of the other list, so the index has to be set along with the target.
void ChannelEngine::SetEventTarget(int i, int target)
{
    if (HZN_TrackEvent* e = GetEvent(i)) {
        e->target = target;
        if (target == kTargetPhotometry) e->currentValue = -2.0;  // no value until the fibre is ready
    }
}

// Writes the calibrated value only; the plain value set by SetEventValue is a separate field and
// stays as it was.
void ChannelEngine::SetEventSpeedThreshold(int i, double calibrated)
{
    if (HZN_TrackEvent* e = GetEvent(i)) e->calibratedValue = calibrated;
}

namespace {
// Returns the field's address so that reading and writing share one mapping. A new enumerator
// needs a case here, or its getter reads -1 and its setter does nothing.
std::int32_t* eventField(HZN_TrackEventMain& e, ChannelEngine::EventField field)
{
    using F = ChannelEngine::EventField;
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // forgotten case.
    switch (field) {
    case F::LedVectorStart: return &e.ledVectorStart;
    case F::LedVectorEnd: return &e.ledVectorEnd;
    case F::MarkerVectorStart: return &e.markerVectorStart;
    case F::MarkerVectorEnd: return &e.markerVectorEnd;
    case F::LedConnection1: return &e.ledConnection1;
    case F::LedConnection2: return &e.ledConnection2;
    case F::MarkerConnection1: return &e.markerConnection1;
    case F::MarkerConnection2: return &e.markerConnection2;
    case F::LedHeadMode: return &e.ledHead.mode;
    case F::LedHeadLeft: return &e.ledHead.left;
    case F::LedHeadRight: return &e.ledHead.right;
    case F::LedHeadNose: return &e.ledHead.nose;
    case F::LedHeadNeck: return &e.ledHead.neck;
    case F::LedHeadZone: return &e.ledHead.zone;
    case F::MarkerHeadMode: return &e.markerHead.mode;
    case F::MarkerHeadLeft: return &e.markerHead.left;
    case F::MarkerHeadRight: return &e.markerHead.right;
    case F::MarkerHeadNose: return &e.markerHead.nose;
    case F::MarkerHeadNeck: return &e.markerHead.neck;
    case F::MarkerHeadZone: return &e.markerHead.zone;
    case F::DataSource: return &e.dataSource;
    }
    return nullptr;
}
}  // namespace

int ChannelEngine::GetEventField(int i, EventField field) const
{
    HZN_TrackEvent copy;
    const HZN_TrackEvent* e = GetEvent(i);
    // The mapping needs a mutable event, but the address is only read here, so the cast changes
    // nothing. For a missing event the local one supplies the construction default; -1 comes back
    // from a missing event only if that default is -1 or the field has no mapping.
    HZN_TrackEventMain& source = e ? const_cast<HZN_TrackEvent&>(*e) : copy;
    const std::int32_t* p = eventField(source, field);
    return p ? *p : -1;
}

// A missing event or an unmapped field is ignored silently, and the value is stored without a
// range check.
void ChannelEngine::SetEventField(int i, EventField field, int value)
{
    if (HZN_TrackEvent* e = GetEvent(i))
        if (std::int32_t* p = eventField(*e, field)) *p = value;
}

// ---- analysis events ----------------------------------------------------------------------

int ChannelEngine::FindAnalSequenceEvent(int sequence) const
{
    // The target is compared as well as the index, because zone 3 and sequence 3 share the same
    // field. The result is the position of the first match in the analysis list, not the event's
    // number.
    for (std::size_t k = 0; k < analEvents_.size(); ++k)
        if (analEvents_[k]->target == kTargetSequence && analEvents_[k]->zoneIndex == sequence)
            return static_cast<int>(k);
    return -1;
}

// DeleteAnalysisEventsOfZone erases at the position returned here, so it is valid only until the
// list changes.
int ChannelEngine::FindAnalZoneEvent(int zone) const
{
    for (std::size_t k = 0; k < analEvents_.size(); ++k)
        if (analEvents_[k]->target == kTargetZone && analEvents_[k]->zoneIndex == zone) return static_cast<int>(k);
    return -1;
}

// ---- zone sequences -----------------------------------------------------------------------

void ChannelEngine::AddZoneToSequence(int i)
{
    // The new step starts unset at -1. A sequence of two steps gains step 2, which SetZoneSeqZone
    // can then fill.
    if (HZN_ZoneSeq* s = GetZoneSeq(i)) s->zones.push_back(-1);
}

int ChannelEngine::GetZoneSeqNumber(int i) const { return GetZoneSeq(i) ? GetZoneSeq(i)->number : 0; }

void ChannelEngine::SetZoneSeqNumber(int i, int number)
{
    HZN_ZoneSeq* s = GetZoneSeq(i);
    if (s == nullptr) return;
    // As with events, number 0 is named as 1, and both the short name and the label are replaced.
    const events::SequenceNames names = events::ZoneSequenceNames(channelIndex_, number + 1);
    s->number = number;
    s->shortName = names.shortName;
    s->label = names.label;
}

int ChannelEngine::GetZoneSeqZoneCount(int i) const { return GetZoneSeq(i) ? GetZoneSeq(i)->StepCount() : 0; }
int ChannelEngine::GetZoneSeqZone(int i, int step) const { return GetZoneSeq(i) ? GetZoneSeq(i)->StepZone(step) : -1; }

// Replaces the zone of an existing step and never lengthens the sequence; AddZoneToSequence has to
// make the step first. The zone itself is not checked.
void ChannelEngine::SetZoneSeqZone(int i, int step, int zone)
{
    HZN_ZoneSeq* s = GetZoneSeq(i);
    if (s == nullptr || step < 0 || step >= s->StepCount()) return;
    s->zones[static_cast<std::size_t>(step)] = zone;
}

}  // namespace brennot
