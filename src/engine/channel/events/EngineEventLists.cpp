// Management of the source's event lists: deletions, resets, names and the
// editors' predicates.

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/events/EventListEdits.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/events/EventFactory.h"
#include "engine/tracking/HZN_OneRat.h"

namespace brennot {

namespace {

// An operand that names (source, index) of a kind: unset when it names the
// removed element, one lower when it names a later one.
void renumberOperand(std::int32_t& index, std::int32_t& source, std::int32_t& type, HZN_TrackEventBasic*& resolved,
                     int kind, int channel, int removed, const HZN_TrackEventBasic* removedObject)
{
    // This test comes before the kind and source check, so an operand already resolved to the
    // removed object loses its pointer even when its stored numbers name something else. A null
    // removed object clears nothing here.
    if (resolved == removedObject && removedObject != nullptr) resolved = nullptr;
    if (type != kind || source != channel) return;
    if (index == removed) {
        index = -1;
        source = -1;
        resolved = nullptr;
    } else if (index > removed) {
        // With element 2 removed, an operand naming 4 now names 3, one naming 2 is unset to -1,
        // and one naming 1 stays as it is. The resolved pointer is kept here, because the object
        // it refers to has only changed position.
        --index;
    }
}

}  // namespace

void RenumberOperands(HZN_EventComb& c, int kind, int channel, int removed, const HZN_TrackEventBasic* object)
{
    renumberOperand(c.operand1Index, c.operand1Source, c.operand1Type, c.operand1, kind, channel, removed, object);
    renumberOperand(c.operand2Index, c.operand2Source, c.operand2Type, c.operand2, kind, channel, removed, object);
}

void ReleaseOutputLine(TriggerBoxInterface& box, const HZN_TrackEventBasic& e)
{
    if (!TriggerBoxInterface::IsOutputLine(e.outputLine)) return;
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    // The in-use mark and the stop are done under one hold of the box lock, so no other holder of
    // that lock sees the line given up but not yet stopped.
    box.SetOutputInUse(e.outputLine, false);
    box.StopDigitalOutput(e.outputLine);
}

// Unlike ReleaseOutputLine, this leaves the in-use mark alone: the event keeps its line, which is
// stopped and given the event's pulse duration again.
void RestartOutputLine(TriggerBoxInterface& box, const HZN_TrackEventBasic& e)
{
    if (!TriggerBoxInterface::IsOutputLine(e.outputLine)) return;
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.StopDigitalOutput(e.outputLine);
    box.SetDigitalOutputDuration(e.outputLine, e.pulseDuration);
}

bool EngineEvents::DeleteTrackEvent(int index)
{
    auto guard = Guard();

    // The raw pointer is good only until the erase below, so the renumbering and the line release,
    // which both use it, have to come first.
    HZN_TrackEvent* e = GetEvent(index).Get();  // the guard above holds the lock
    if (e == nullptr) return false;
    // The program's combinations lose the event under the program events
    // lock, so that the owner engine never follows a freed operand.
    std::lock_guard<platform::RecursiveLock> events(context_.events.Lock());
    // Global combinations can name events of several sources, so the channel index is passed
    // along; equal indexes on other channels stay unchanged.
    for (auto& c : context_.events.globalCombinations)
        RenumberOperands(*c, kEventKindTrack, engine_.GetChannelIndex(), index, e);
    for (auto& c : combEvents_) RenumberOperands(*c, kEventKindTrack, engine_.GetChannelIndex(), index, e);
    ReleaseOutputLine(context_.TriggerBox(), *e);
    trackEvents_.erase(trackEvents_.begin() + index);
    return true;
}

bool EngineEvents::DeleteZoneSequence(int index)
{
    auto guard = Guard();

    if (GetZoneSeq(index) == nullptr) return false;
    zoneSeqs_.erase(zoneSeqs_.begin() + index);
    // Sequence events follow their sequence's position.
    for (auto& e : trackEvents_)
        if (e->target == kTargetSequence) {
            // Deleting sequence 1 unsets an event that follows 1 and clears its progress, while an
            // event that follows 3 now follows 2 and keeps its progress, since its sequence is
            // still the same one.
            if (e->zoneIndex == index) {
                e->zoneIndex = -1;
                e->ResetSequenceProgress();
            } else if (e->zoneIndex > index) {
                --e->zoneIndex;
            }
        }
    return true;
}

bool EngineEvents::RemoveSequenceStep(int sequence, int step)
{
    auto guard = Guard();

    auto s = GetZoneSeq(sequence);
    if (s == nullptr || step < 0 || step >= s->StepCount()) return false;
    s->zones.erase(s->zones.begin() + step);
    // Progress was made against the old list of steps, so the events that follow this sequence
    // start over.
    for (auto& e : trackEvents_)
        if (e->target == kTargetSequence && e->zoneIndex == sequence) e->ResetSequenceProgress();
    return true;
}

// Deleting through DeleteTrackEvent unsets the combinations' operands and releases the output
// lines, which clearing the list would not do. Going from the end means no later event has to be
// renumbered. Each call takes the guard again while it is held here.
void EngineEvents::DeleteAllTrackEvents()
{
    auto guard = Guard();

    while (!trackEvents_.empty()) DeleteTrackEvent(GetEventCount() - 1);
}

void EngineEvents::DeleteAllZoneSequences()
{
    auto guard = Guard();

    while (!zoneSeqs_.empty()) DeleteZoneSequence(GetZoneSeqCount() - 1);
}

void EngineEvents::DeleteAllAnalysisEvents()
{
    auto guard = Guard();

    while (!analEvents_.empty()) analEvents_.pop_back();
}

void EngineEvents::FormatEventShortName(int n, std::string& text) const
{
    auto guard = Guard();

    const events::SourceNaming naming{engine_.GetChannelIndex(), engine_.Source().Values().processingMode,
                                      engine_.Source().GetSourceRole()};
    const std::string name = events::TrackEventNames(naming, n).shortName;
    // An empty name leaves the caller's text untouched, so a default put there beforehand
    // survives.
    if (!name.empty()) text = name;
}

bool EngineEvents::IsEventObjectAvailable(int index) const
{
    auto guard = Guard();

    auto e = GetEvent(index);
    if (e == nullptr || !engine_.GetAnimal()) return false;
    switch (engine_.Source().Values().trackingType) {
    case TrackingType::kBody: return true;
    case TrackingType::kLed:
        if (e->useAveragedCentroid) return engine_.GetAnimal()->AnyLedInAverage();
        // The range is tested before the array is indexed, so an activeLed of -1 gives false and
        // is never cast to a huge unsigned index.
        return e->activeLed >= 0 && e->activeLed < HZN_OneRat::kLedCount &&
               engine_.GetAnimal()->leds[static_cast<std::size_t>(e->activeLed)].selected;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers:
        if (e->useAveragedCentroid) return engine_.GetAnimal()->AnyMarkerInAverage();
        return e->activeMarker >= 0 && e->activeMarker < HZN_OneRat::kMarkerCount &&
               engine_.GetAnimal()->markers[static_cast<std::size_t>(e->activeMarker)].selected;
    default: return false;
    }
}

// ---- resets -------------------------------------------------------------------------------

void EngineEvents::ResetOwnLine(HZN_TrackEventBasic& e, bool release)
{
    // Before the run state goes: without the release an active level still
    // goes low, so that no reset leaves a line up.
    if (!release) {
        LowerActiveLine(e);
        return;
    }
    RestartOutputLine(context_.TriggerBox(), e);
}

void EngineEvents::ResetEvents(bool releaseOutputs)
{
    auto guard = Guard();

    for (auto& e : trackEvents_) ResetEvent(e.get(), releaseOutputs);
}

// Takes no guard itself; the callers here hold it. Null is accepted, so the overload by index does
// nothing when GetEvent yields no event.
void EngineEvents::ResetEvent(HZN_TrackEvent* e, bool releaseOutputs)
{
    if (e == nullptr) return;
    ResetOwnLine(*e, releaseOutputs);
    e->ResetState();
    e->ResetSequenceProgress();
}

void EngineEvents::ResetEvent(int i, bool releaseOutputs)
{
    auto guard = Guard();
    ResetEvent(GetEvent(i).Get(), releaseOutputs);
}

// Resets the analysis events and also the source's combinations, but leaves the tracking events
// alone. No output line is driven from here, unlike in ResetEvents.
void EngineEvents::ReinitAnalysisEvents()
{
    auto guard = Guard();

    for (auto& e : analEvents_) {
        e->ResetState();
        e->ResetLiteState();
        e->ResetSequenceProgress();
    }
    for (auto& c : combEvents_) c->ResetState();
}

}  // namespace brennot
