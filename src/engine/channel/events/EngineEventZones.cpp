// The zone references of the source's events and sequences: the editors'
// predicates, an arena zone's deletion and the renumbering that follows it.

#include "engine/channel/events/EngineEventZones.h"

#include <algorithm>
#include <cstdint>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

namespace brennot {

namespace {
// A zone index after zone z was deleted: later zones move down, z itself is unset.
void renumberZone(std::int32_t& index, int z)
{
    // With zone 2 deleted, index 1 stays, 2 becomes -1 and 3 becomes 2. An index that is already
    // unset stays at -1, provided z is not negative.
    if (index == z)
        index = -1;
    else if (index > z)
        --index;
}

void renumberMainEvent(HZN_TrackEventMain& e, int z)
{
    // Zone, and on a photometry source fibre, n is arena zone n.
    if (e.target == kTargetZone || e.target == kTargetPhotometry) renumberZone(e.zoneIndex, z);
    // The head zones are renumbered whatever the target, as they always name arena zones.
    // zoneIndex may instead hold a sequence index, which a zone's deletion must not shift.
    renumberZone(e.ledHead.zone, z);
    renumberZone(e.markerHead.zone, z);
}
}  // namespace

EngineEventZones::EngineEventZones(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

bool EngineEventZones::DeleteAnalysisEventsOfZone(int zone, int kind)
{
    auto guard = Guard();

    if (zone < 0 || (kind != kTargetZone && kind != kTargetSequence)) return false;
    EngineEvents& events = engine_.Events();
    const int found = kind == kTargetZone ? events.Params().FindAnalZoneEvent(zone)
                                          : events.Params().FindAnalSequenceEvent(zone);
    // Without a matching event, nothing is erased and the later ones keep their index.
    if (found < 0) return false;
    auto analEvents = events.AnalEventList();
    analEvents->erase(analEvents->begin() + found);
    for (auto& e : *analEvents)
        if (e->target == kind && e->zoneIndex > zone) {
            // Only events of the same kind move. With zone events on 1, 3 and 4, deleting zone 3
            // leaves 1 and 3, the latter being the former 4. Moved events also lose their state
            // and sequence progress.
            --e->zoneIndex;
            e->ResetState();
            e->ResetSequenceProgress();
        }
    return true;
}

bool EngineEventZones::IsSequenceUsedInEvents(int sequence) const
{
    auto guard = Guard();

    if (sequence < 0) return false;
    const auto trackEvents = engine_.Events().TrackEventList();
    return std::any_of(trackEvents->begin(), trackEvents->end(),
                       [sequence](const auto& e) { return e->target == kTargetSequence && e->zoneIndex == sequence; });
}

bool EngineEventZones::IsZoneUsedInSequences(int zone) const
{
    auto guard = Guard();

    if (zone < 0) return false;
    const auto zoneSeqs = engine_.Events().ZoneSeqList();
    return std::any_of(zoneSeqs->begin(), zoneSeqs->end(), [zone](const auto& s) { return s->UsesZone(zone); });
}

bool EngineEventZones::IsZoneUsedInEvents(int zone) const
{
    auto guard = Guard();

    if (zone < 0) return false;
    // The tracking type decides whether the marker or the LED head zone counts; the other one is
    // ignored even if it names the zone.
    const bool markers = brennot::IsMarkerTracking(engine_.Source().Values().trackingType);
    EngineEvents& events = engine_.Events();
    const auto trackEvents = events.TrackEventList();
    for (const auto& e : *trackEvents) {
        switch (e->target) {
        case kTargetZone:
        case kTargetPhotometry:
            if (e->zoneIndex == zone) return true;
            break;
        case kTargetSequence:
            // A sequence event uses a zone indirectly, through the steps of its sequence. If the
            // index finds no sequence, the event does not count as a user.
            if (auto s = events.GetZoneSeq(e->zoneIndex); s && s->UsesZone(zone)) return true;
            break;
        case kTargetHeadToZone:
            if ((markers ? e->markerHead.zone : e->ledHead.zone) == zone) return true;
            break;
        default: break;
        }
    }
    return false;
}

void EngineEventZones::ResizeEventZoneRecords()
{
    auto guard = Guard();

    // Without an arena the count stays 0, and the records are sized to no zones.
    int n = 0;
    if (const auto arena = engine_.Arena().Access()) n = arena->ZoneCount();
    EngineEvents& events = engine_.Events();
    for (auto& e : *events.TrackEventList()) e->compute.ResizeZoneCount(n);
    for (auto& e : *events.AnalEventList()) e->compute.ResizeZoneCount(n);
}

void EngineEventZones::RenumberZonesAfterDelete(int zone)
{
    auto guard = Guard();

    // A negative zone must stop here, since renumberZone would otherwise move valid indices down:
    // with -1, zone 0 would become -1.
    if (zone < 0) return;
    EngineEvents& events = engine_.Events();
    for (auto& e : *events.TrackEventList()) {
        renumberMainEvent(*e, zone);
        // The record slots have to shift together with the indices, or an event would read another
        // zone's slot.
        e->compute.RemoveZone(zone);
    }
    for (auto& e : *events.AnalEventList()) {
        renumberMainEvent(*e, zone);
        e->compute.RemoveZone(zone);
    }
    // A step on the deleted zone is unset but kept, so the sequence keeps its length: deleting
    // zone 2 turns 0, 2, 3 into 0, -1, 2.
    for (auto& s : *events.ZoneSeqList())
        for (auto& step : s->zones) renumberZone(step, zone);
}

bool EngineEventZones::DeleteArenaZone(int zone)
{
    auto guard = Guard();

    {
        auto arena = engine_.Arena().Access();
        if (!arena) return false;
        // The fibre chains follow the zones one to one: the deleted zone's
        // goes, the others keep their state.
        const bool fibres = engine_.Photometry().Tracker()->ChainCount() == arena->ZoneCount();
        // A refused deletion returns before any chain, event or sequence has been touched.
        if (!arena->DeleteZone(zone)) return false;
        if (fibres) engine_.Photometry().Tracker()->RemoveChain(zone);
    }
    // The arena access has ended with the block above. Renumbering comes before ArenaChanged, so
    // whatever that call sets off finds indices that already fit the new zones.
    RenumberZonesAfterDelete(zone);
    engine_.Arena().ArenaChanged();
    return true;
}

}  // namespace brennot
