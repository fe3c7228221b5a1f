// The events' values in the data record of each frame.

#include "engine/channel/events/EngineEventRecord.h"

#include <cstdint>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/ProgramEvents.h"

namespace brennot {

// Copies the current state of events, sequences, global combinations and digital inputs into the
// recording's frame values. Both fill methods overwrite what the previous frame left, so the
// output matches the present lists in size and order. They compute no event state themselves and
// read only what event processing has stored. The locks nest as engine, recording values, then
// program events or trigger box, and new code here must keep that order.
EngineEventRecord::EngineEventRecord(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

void EngineEventRecord::FillEventStates()
{
    auto engineGuard = Guard();

    const EngineEvents& events = engine_.Events();
    const auto trackEvents = events.TrackEventList();
    auto vAccess = engine_.Recording().RecordingValues();
    RecordingFrameValues& v = *vAccess;
    // Entry k belongs to event k of the list. Resizing keeps old entries, so the loop has to set
    // all four fields on each pass, whatever the target.
    v.trackEvents.resize(trackEvents->size());
    for (std::size_t k = 0; k < trackEvents->size(); ++k) {
        const HZN_TrackEvent& e = *(*trackEvents)[k];
        RecordingFrameValues::TrackEvent& out = v.trackEvents[k];
        out.targetKind = e.target;
        out.active = e.computeBasic.active;
        // The episode time counts only while the event is active: 2.5 is recorded as 2.5 when
        // active and as 0 otherwise.
        const float accumulated = out.active ? static_cast<float>(e.computeBasic.episodeTime) : 0.0f;
        switch (e.target) {
        case kTargetSpeed:
        case kTargetHeadDirection:
        case kTargetConnectionAngle:
            // Angles in radians: the record stores them in degrees itself.
            out.parameter = static_cast<float>(e.currentValue);
            out.value = accumulated;
            break;
        // The measured value goes into the value field, not the parameter, and is written whether
        // or not the event is active.
        case kTargetPhotometry:
            out.parameter = 0.0f;
            out.value = static_cast<float>(e.currentValue);
            break;
        default:
            out.parameter = 0.0f;
            out.value = accumulated;
            break;
        }
    }
    // A sequence's state: bit 0 a run under way, bit 1 a completed run whose
    // last zone is still occupied, over the events that follow it.
    const int sequences = events.GetZoneSeqCount();
    // The loop below only adds bits, so the states must restart at zero; a plain resize would keep
    // the last frame's bits. If one event on a sequence is in progress and another is active, the
    // state becomes 1 | 2 = 3.
    v.zoneSequenceStates.assign(static_cast<std::size_t>(sequences), 0);
    for (const auto& e : *trackEvents) {
        if (e->target != kTargetSequence || e->zoneIndex < 0 || e->zoneIndex >= sequences) continue;
        std::uint8_t& state = v.zoneSequenceStates[static_cast<std::size_t>(e->zoneIndex)];
        if (e->compute.inProgress) state |= 1;
        if (e->computeBasic.active) state |= 2;
    }
    ProgramEvents& program = context_.events;
    std::lock_guard<platform::RecursiveLock> guard(program.Lock());
    v.globalCombinationStates.resize(program.globalCombinations.size());
    for (std::size_t k = 0; k < program.globalCombinations.size(); ++k)
        v.globalCombinationStates[k] = program.globalCombinations[k]->computeBasic.active ? 1 : 0;
}

void EngineEventRecord::FillInputStates()
{
    auto engineGuard = Guard();

    auto vAccess = engine_.Recording().RecordingValues();
    RecordingFrameValues& v = *vAccess;
    TriggerBoxInterface& box = context_.TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    const int inputs = box.DigitalInputCount();
    // In the other cases the list is emptied, so states from an earlier frame are not recorded
    // again.
    if (engine_.Source().Values().sourceKind != kInputCamera ||
        engine_.GetChannelIndex() != context_.firstEnabledCameraSourceIndex.load() || !box.IsOpen() || inputs <= 0) {
        v.inputStates.clear();
        return;
    }
    v.inputStates.resize(static_cast<std::size_t>(inputs));
    // Entry k is the k-th defined input, whose line number comes from DigitalInputLine(k) and may
    // differ from k.
    for (int k = 0; k < inputs; ++k)
        v.inputStates[static_cast<std::size_t>(k)] = box.GetDigitalInputState(box.DigitalInputLine(k)) ? 1 : 0;
}

}  // namespace brennot
