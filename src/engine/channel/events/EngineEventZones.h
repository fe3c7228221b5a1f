#pragma once
// The zone references of a channel engine's events and zone sequences: which
// events and sequences name a zone or a sequence, and what follows when an
// arena zone or a sequence goes.

#include "engine/channel/EngineConcern.h"

namespace brennot {

/// The zone references of the source's tracking events, analysis events and
/// zone sequences (`engine.Events().Zones()`): the editors' predicates, the
/// deletion of an arena zone with the renumbering of every field that names
/// a zone, and the events' per-zone records. It reaches the lists through
/// the events' scoped accesses (`TrackEventList()`, ...).
///
/// Threading: every operation takes the engine lock; deleting an arena zone
/// takes the arena's access under it. A negative zone or sequence is used by
/// nothing and changes nothing.
class EngineEventZones : public EngineConcern {
public:
    EngineEventZones(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);

    bool IsSequenceUsedInEvents(int sequence) const;
    bool IsZoneUsedInSequences(int zone) const;
    bool IsZoneUsedInEvents(int zone) const;
    /// Deletes the first analysis event of the kind (target 0 zone, 1
    /// sequence) on `zone`; later ones of that kind move down a zone.
    bool DeleteAnalysisEventsOfZone(int zone, int kind);
    /// Deletes arena zone z and renumbers every event and sequence field
    /// that names a zone; false without an arena or for an index out of range.
    bool DeleteArenaZone(int zone);
    /// After zone z was deleted: every zone-referencing field of events,
    /// analysis events and sequences that named a later zone moves down,
    /// one that named z is unset, and the per-zone records lose slot z.
    void RenumberZonesAfterDelete(int zone);
    /// Every event's per-zone records to the arena's zone count.
    void ResizeEventZoneRecords();
};

}  // namespace brennot
