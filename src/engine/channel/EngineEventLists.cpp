// Management of the source's event lists (deletions, resets, names, the
// editors' predicates) and the engine's small support operations.

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/events/EventFactory.h"

namespace brennot {

namespace {

// An operand that names (source, index) of a kind: unset when it names the
// removed element, one lower when it names a later one.
void renumberOperand(std::int32_t& index, std::int32_t& source, std::int32_t& type, HZN_TrackEventBasic*& resolved,
                     int kind, int channel, int removed, const HZN_TrackEventBasic* removedObject)
{
    // The pointer is compared before the names, so an operand resolved to the removed object loses
    // it even if its kind, source or index say something else.
    if (resolved == removedObject && removedObject != nullptr) resolved = nullptr;
    // Indices count per kind and per source, so an operand of another kind or another source keeps
    // its number.
    if (type != kind || source != channel) return;
    // With element 2 removed, an operand naming 2 becomes -1/-1 with no object, one naming 3
    // becomes 2, and one naming 1 stays. The type is kept in each case.
    if (index == removed) {
        index = -1;
        source = -1;
        resolved = nullptr;
    } else if (index > removed) {
        // Only the number moves. The lists hold their objects through smart pointers, so erasing
        // one entry leaves the other objects where they are and the resolved pointer stays good.
        --index;
    }
}

// Both operands are checked independently, since a combination may name the removed element twice.
void renumberOperands(HZN_EventComb& c, int kind, int channel, int removed, const HZN_TrackEventBasic* object)
{
    renumberOperand(c.operand1Index, c.operand1Source, c.operand1Type, c.operand1, kind, channel, removed, object);
    renumberOperand(c.operand2Index, c.operand2Source, c.operand2Type, c.operand2, kind, channel, removed, object);
}

}  // namespace

// Gives the line back for good: it is marked free and stopped under one hold of the box lock. The
// event keeps its line number, so this suits an event that is about to be erased; ResetOwnLine is
// the variant for an event that lives on.
void ChannelEngine::ReleaseOutputLine(HZN_TrackEventBasic& e)
{
    if (!TriggerBoxInterface::IsOutputLine(e.outputLine)) return;
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetOutputInUse(e.outputLine, false);
    box.StopDigitalOutput(e.outputLine);
}

bool ChannelEngine::DeleteTrackEvent(int index)
{
    // The raw pointer stays valid until the erase below, so everything that needs the event has to
    // come before it.
    HZN_TrackEvent* e = GetEvent(index);
    if (e == nullptr) return false;
    // The program's combinations lose the event under the program events
    // lock, so that the owner engine never follows a freed operand.
    std::lock_guard<platform::RecursiveLock> events(context_.events.Lock());
    for (auto& c : context_.events.globalCombinations) renumberOperands(*c, kEventKindTrack, channelIndex_, index, e);
    for (auto& c : combEvents_) renumberOperands(*c, kEventKindTrack, channelIndex_, index, e);
    // The box lock is taken here while the program events lock is held. Code that needs both must
    // take them in this order, or two threads could block each other.
    ReleaseOutputLine(*e);
    trackEvents_.erase(trackEvents_.begin() + index);
    return true;
}

// A combination can itself be an operand, both of this source's other combinations and of the
// program's, so both lists are renumbered before it goes.
bool ChannelEngine::DeleteComboEvent(int index)
{
    HZN_EventComb* c = GetCombEvent(index);
    if (c == nullptr) return false;
    std::lock_guard<platform::RecursiveLock> events(context_.events.Lock());
    // The combination being deleted is skipped, because it is erased a few lines further down.
    for (auto& other : combEvents_)
        if (other.get() != c) renumberOperands(*other, kEventKindSourceCombination, channelIndex_, index, c);
    for (auto& g : context_.events.globalCombinations)
        renumberOperands(*g, kEventKindSourceCombination, channelIndex_, index, c);
    ReleaseOutputLine(*c);
    combEvents_.erase(combEvents_.begin() + index);
    return true;
}

bool ChannelEngine::DeleteZoneSequence(int index)
{
    if (GetZoneSeq(index) == nullptr) return false;
    zoneSeqs_.erase(zoneSeqs_.begin() + index);
    // Sequence events follow their sequence's position.
    for (auto& e : trackEvents_)
        if (e->target == kTargetSequence) {
            // When sequence 1 is deleted, an event on 1 gets -1 and loses its progress, while an
            // event on 3 moves to 2 and keeps its progress, since its sequence is still the same
            // one. Events with another target use zoneIndex for something else and must not be
            // shifted.
            if (e->zoneIndex == index) {
                e->zoneIndex = -1;
                e->ResetSequenceProgress();
            } else if (e->zoneIndex > index) {
                --e->zoneIndex;
            }
        }
    return true;
}

bool ChannelEngine::RemoveSequenceStep(int sequence, int step)
{
    HZN_ZoneSeq* s = GetZoneSeq(sequence);
    if (s == nullptr || step < 0 || step >= s->StepCount()) return false;
    s->zones.erase(s->zones.begin() + step);
    // Progress was counted against the old list of steps, so events following this sequence start
    // over.
    for (auto& e : trackEvents_)
        if (e->target == kTargetSequence && e->zoneIndex == sequence) e->ResetSequenceProgress();
    return true;
}

bool ChannelEngine::DeleteAnalysisEventsOfZone(int zone, int kind)
{
    // zoneIndex names a zone or a sequence depending on the target, so the kind decides both which
    // event is looked up and which later ones are renumbered. Deleting for zone 2 turns an event
    // on zone 4 into one on zone 3 with its state started afresh, and leaves sequence events
    // alone.
    if (zone < 0 || (kind != kTargetZone && kind != kTargetSequence)) return false;
    const int found = kind == kTargetZone ? FindAnalZoneEvent(zone) : FindAnalSequenceEvent(zone);
    if (found < 0) return false;
    analEvents_.erase(analEvents_.begin() + found);
    for (auto& e : analEvents_)
        if (e->target == kind && e->zoneIndex > zone) {
            --e->zoneIndex;
            e->ResetState();
            e->ResetSequenceProgress();
        }
    return true;
}

// Deleting from the end means no remaining event has to be renumbered. Going through
// DeleteTrackEvent, instead of clearing the list, is what unsets the operands and frees the output
// lines.
void ChannelEngine::DeleteAllTrackEvents()
{
    while (!trackEvents_.empty()) DeleteTrackEvent(GetEventCount() - 1);
}

void ChannelEngine::DeleteAllComboEvents()
{
    while (!combEvents_.empty()) DeleteComboEvent(GetCombEventCount() - 1);
}

void ChannelEngine::DeleteAllZoneSequences()
{
    while (!zoneSeqs_.empty()) DeleteZoneSequence(GetZoneSeqCount() - 1);
}

void ChannelEngine::DeleteAllAnalysisEvents()
{
    while (!analEvents_.empty()) analEvents_.pop_back();
}

// An empty generated name leaves the caller's text as it was.
void ChannelEngine::FormatEventShortName(int n, std::string& text) const
{
    const events::SourceNaming naming{channelIndex_, processingMode_, sourceRole_.load()};
    const std::string name = events::TrackEventNames(naming, n).shortName;
    if (!name.empty()) text = name;
}

void ChannelEngine::FormatComboShortName(int n, std::string& text) const
{
    const events::SourceNaming naming{channelIndex_, processingMode_, sourceRole_.load()};
    const std::string name = events::ComboEventNames(naming, n).shortName;
    if (!name.empty()) text = name;
}

bool ChannelEngine::IsZoneUsedByTrackEvent(int zone) const { return IsZoneUsedInEvents(zone); }

bool ChannelEngine::IsZoneUsedByAnalysisEvent(int zone) const
{
    // An unset sequence step holds -1, so a negative zone must be turned away before it can match
    // one.
    if (zone < 0) return false;
    return std::any_of(analEvents_.begin(), analEvents_.end(), [&](const auto& e) {
        if (e->target == kTargetZone) return e->zoneIndex == zone;
        if (e->target == kTargetSequence) {
            const HZN_ZoneSeq* s = GetZoneSeq(e->zoneIndex);
            // A sequence event uses a zone through the steps of its sequence; an index without a
            // sequence counts as no use.
            return s != nullptr && s->UsesZone(zone);
        }
        return false;
    });
}

// Tells whether the point the event follows is selected in the current tracking type. Body
// tracking needs only the animal object; an averaged centroid needs at least one member in the
// average; otherwise the index is range-checked before it reaches the array.
bool ChannelEngine::IsEventObjectAvailable(int index) const
{
    const HZN_TrackEvent* e = GetEvent(index);
    if (e == nullptr || !rat_) return false;
    switch (trackingType_) {
    case TrackingType::kBody: return true;
    case TrackingType::kLed:
        if (e->useAveragedCentroid) return rat_->AnyLedInAverage();
        return e->activeLed >= 0 && e->activeLed < HZN_OneRat::kLedCount &&
               rat_->leds[static_cast<std::size_t>(e->activeLed)].selected;
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers:
        if (e->useAveragedCentroid) return rat_->AnyMarkerInAverage();
        return e->activeMarker >= 0 && e->activeMarker < HZN_OneRat::kMarkerCount &&
               rat_->markers[static_cast<std::size_t>(e->activeMarker)].selected;
    default: return false;
    }
}

// ---- resets -------------------------------------------------------------------------------

void ChannelEngine::ResetOwnLine(HZN_TrackEventBasic& e, bool release)
{
    // Before the run state goes: without the release an active level still
    // goes low, so that no reset leaves a line up.
    if (!release) {
        LowerActiveLine(e);
        return;
    }
    if (!TriggerBoxInterface::IsOutputLine(e.outputLine)) return;
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    // The line is stopped but stays marked in use, because the event still owns it. Its duration
    // is then written again from the event.
    box.StopDigitalOutput(e.outputLine);
    box.SetDigitalOutputDuration(e.outputLine, e.pulseDuration);
}

void ChannelEngine::ResetEvents(bool releaseOutputs)
{
    for (auto& e : trackEvents_) ResetEvent(e.get(), releaseOutputs);
}

void ChannelEngine::ResetComboEvents(bool releaseOutputs)
{
    for (auto& c : combEvents_) {
        ResetOwnLine(*c, releaseOutputs);
        c->ResetState();
    }
}

void ChannelEngine::ResetEvent(HZN_TrackEvent* e, bool releaseOutputs)
{
    if (e == nullptr) return;
    ResetOwnLine(*e, releaseOutputs);
    e->ResetState();
    e->ResetSequenceProgress();
}

// An index out of range gives a null event, which the pointer overload ignores.
void ChannelEngine::ResetEvent(int i, bool releaseOutputs) { ResetEvent(GetEvent(i), releaseOutputs); }

void ChannelEngine::ResetComboEvent(int i, bool releaseOutputs)
{
    if (HZN_EventComb* c = GetCombEvent(i)) {
        ResetOwnLine(*c, releaseOutputs);
        c->ResetState();
    }
}

// Clears run state only: no output line is stopped or lowered here, unlike in ResetComboEvents.
void ChannelEngine::ReinitAnalysisEvents()
{
    for (auto& e : analEvents_) {
        e->ResetState();
        e->ResetLiteState();
        e->ResetSequenceProgress();
    }
    for (auto& c : combEvents_) c->ResetState();
}

// ---- getters ------------------------------------------------------------------------------

bool ChannelEngine::IsSendCentGravCoords() const { return rat_ && rat_->body.sendCoordinates; }
// Reads false without an animal object or for an index outside the LED array.
bool ChannelEngine::IsLedSendCoords(int i) const
{
    return rat_ && i >= 0 && i < HZN_OneRat::kLedCount && rat_->leds[static_cast<std::size_t>(i)].sendCoordinates;
}
bool ChannelEngine::IsMarkerSendCoords(int i) const
{
    return rat_ && i >= 0 && i < HZN_OneRat::kMarkerCount && rat_->markers[static_cast<std::size_t>(i)].sendCoordinates;
}
bool ChannelEngine::IsSendMotionMeasure() const { return rat_ && rat_->sendMotionMeasure; }

}  // namespace brennot
