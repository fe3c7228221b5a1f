#pragma once
// The event values a channel engine's data record takes with each frame.

#include "engine/channel/EngineConcern.h"

namespace brennot {

/// The events' part of the data record (`engine.Events().Record()`): the
/// tracking events' states and values, the zone sequences' states, the
/// global combinations' states and the trigger box's digital inputs, written
/// into the recording's frame values (`Recording().RecordingValues()`). It
/// reaches the lists through the events' scoped accesses
/// (`TrackEventList()`, ...).
///
/// Threading: each operation takes the engine lock, then the recording
/// values' access, then the program events lock or the trigger-box lock.
class EngineEventRecord : public EngineConcern {
public:
    EngineEventRecord(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    /// The data-record values of the events: one entry per tracking event
    /// (its target, state, parameter and value), one state per zone sequence
    /// and one per global combination; the layout follows the lists.
    void FillEventStates();
    /// The digital-input states of the trigger box (id 2011), when this is
    /// the first camera source with the box open and inputs defined; none
    /// otherwise.
    void FillInputStates();
};

}  // namespace brennot
