#pragma once
// The events concern of a channel engine: the source's tracking events,
// combinations, analysis events and zone sequences, and the parts it owns:
// their per-frame evaluation, parameters, combination list operations, zone
// references and data-record values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/channel/EngineConcern.h"
#include "engine/channel/events/EngineEventCombinations.h"
#include "engine/channel/events/EngineEventEvaluation.h"
#include "engine/channel/events/EngineEventParams.h"
#include "engine/channel/events/EngineEventRecord.h"
#include "engine/channel/events/EngineEventZones.h"
#include "platform/ScopedAccess.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"

namespace brennot {

class HZN_ZoneSeq;

/// The events concern of a ChannelEngine (`engine.Events()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; an event, a combination, a sequence or a list is handed out
/// as a scoped access that holds it. Indices are list positions;
/// every indexed operation checks them (an index out of range changes
/// nothing and reads the default). Lock order: engine, then the program
/// events lock, then the trigger box.
class EngineEvents : public EngineConcern {
public:
    EngineEvents(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);
    ~EngineEvents();

    /// The parameters of the events, combinations and sequences, edited one
    /// at a time by index (EngineEventParams.h).
    EngineEventParams& Params() { return params_; }
    const EngineEventParams& Params() const { return params_; }
    using EventField = EngineEventParams::EventField;
    /// The zone references of the events and sequences: which name a zone
    /// or a sequence, an arena zone's deletion (EngineEventZones.h).
    EngineEventZones& Zones() { return zones_; }
    const EngineEventZones& Zones() const { return zones_; }
    /// The events' values in the data record of each frame: the events',
    /// sequences' and global combinations' states, the digital inputs
    /// (EngineEventRecord.h).
    EngineEventRecord& Record() { return record_; }
    /// The source's combination list: added, looked up, deleted, reset
    /// (EngineEventCombinations.h).
    EngineEventCombinations& Combinations() { return combinations_; }
    const EngineEventCombinations& Combinations() const { return combinations_; }
    /// The per-frame evaluation of the events, sequences and combinations
    /// and the lines it drives (EngineEventEvaluation.h).
    EngineEventEvaluation& Evaluation() { return evaluation_; }
    const EngineEventEvaluation& Evaluation() const { return evaluation_; }

    // Counts of the lists.
    int GetEventCount() const;
    int GetAnalEventCount() const;
    int GetZoneSeqCount() const;

    // Event lists. Deleting an event unsets or renumbers every operand that
    // names it (in the source's and the program's combinations) and
    // releases its line.
    bool DeleteTrackEvent(int index);
    bool DeleteZoneSequence(int index);
    bool RemoveSequenceStep(int sequence, int step);
    void DeleteAllTrackEvents();
    void DeleteAllZoneSequences();
    void DeleteAllAnalysisEvents();
    /// The source's default short name ("EVs.n", the mode-7 forms); a
    /// source without a form leaves `text` as it is.
    void FormatEventShortName(int n, std::string& text) const;
    /// Whether the event's object exists for the tracking type.
    bool IsEventObjectAvailable(int index) const;
    /// Run states reset; with `releaseOutputs` each owned line is stopped
    /// and programmed again (ResetAllOutputs does all sources' lines),
    /// without it the level of an active one is lowered.
    void ResetEvents(bool releaseOutputs);
    void ResetEvent(int i, bool releaseOutputs);
    void ReinitAnalysisEvents();
    /// Run state and sequence progress of every event and combination of the
    /// source; the level lines of the active ones go low (configuration
    /// unchanged).
    void ResetEventStates();
    /// Every tracking event inactive with its line stopped and re-programmed.
    void ResetEventOutputs();

    /// Position in the LED or marker connection list of the first connection
    /// with this identifier, -1 when none.
    int FindLedConnection(int id) const;
    int FindMarkerConnection(int id) const;

    // What these hand out comes with the engine lock, held for as long as
    // the access lives: `auto event = engine.Events().GetEvent(i);`.
    template <typename T>
    using Access = platform::ScopedAccess<T>;
    Access<HZN_TrackEvent> AddTrackEvent();
    Access<HZN_TrackEventAnal> AddAnalysisEvent();
    Access<HZN_ZoneSeq> AddZoneSequence();
    /// Null inside when i is not a valid index.
    Access<HZN_TrackEvent> GetEvent(int i) const;
    Access<HZN_TrackEventAnal> GetAnalEvent(int i) const;
    Access<HZN_ZoneSeq> GetZoneSeq(int i) const;
    /// The lists themselves, for the settings readers and writers.
    Access<std::vector<std::unique_ptr<HZN_TrackEvent>>> TrackEventList();
    Access<std::vector<std::unique_ptr<HZN_EventComb>>> CombEventList();
    Access<std::vector<std::unique_ptr<HZN_TrackEventAnal>>> AnalEventList();
    Access<std::vector<std::unique_ptr<HZN_ZoneSeq>>> ZoneSeqList();
    Access<const std::vector<std::unique_ptr<HZN_TrackEvent>>> TrackEventList() const;

    /// At shutdown: the program's combinations stop pointing into the lists,
    /// which then empty (each element destroyed in turn, last first).
    void ReleaseLists();
    /// The event states reset at a recording's start frame.
    void ResetEventsForRecording();

private:
    void ResetOwnLine(HZN_TrackEventBasic& e, bool release);
    /// Ends the level an active event or combination holds (before a reset).
    void LowerActiveLine(HZN_TrackEventBasic& e);
    void ResetEvent(HZN_TrackEvent* e, bool releaseOutputs);
    void ResetStates();

    std::vector<std::unique_ptr<HZN_TrackEvent>> trackEvents_;
    std::vector<std::unique_ptr<HZN_EventComb>> combEvents_;
    std::vector<std::unique_ptr<HZN_TrackEventAnal>> analEvents_;
    std::vector<std::unique_ptr<HZN_ZoneSeq>> zoneSeqs_;
    EngineEventParams params_{engine_, context_, lock_};
    EngineEventZones zones_{engine_, context_, lock_};
    EngineEventRecord record_{engine_, context_, lock_};
    EngineEventCombinations combinations_{engine_, context_, lock_};
    EngineEventEvaluation evaluation_{engine_, context_, lock_};
};

}  // namespace brennot
