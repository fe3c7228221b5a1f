// What the tracker window asks of the engine before it changes the object
// selection (which tracking events use an object) and the recount of the
// values sent after a send flag changed.

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/tracking/EngineTracking.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_OneRat.h"

namespace brennot {

namespace {

/// The objects a connection of `list` at `position` joins include n.
bool ConnectionJoins(const CMrkConnect& list, int position, int n)
{
    if (position < 0 || position >= list.GetCount()) return false;
    return list.GetFirstMarker(position) == n || list.GetSecondMarker(position) == n;
}

/// Event e uses object n of one kind (LEDs or markers) for its target.
bool EventUsesObject(const HZN_TrackEvent& e, int n, bool leds, const CMrkConnect& connections)
{
    const EventHeadSet& head = leds ? e.ledHead : e.markerHead;
    switch (e.target) {
    case kTargetZone:
    case kTargetSequence:
    case kTargetSpeed: return !e.useAveragedCentroid && (leds ? e.activeLed : e.activeMarker) == n;
    case kTargetHeadDirection:
        return leds ? (e.ledVectorStart == n || e.ledVectorEnd == n)
                    : (e.markerVectorStart == n || e.markerVectorEnd == n);
    case kTargetConnectionAngle:
        return leds ? (ConnectionJoins(connections, e.ledConnection1, n) ||
                       ConnectionJoins(connections, e.ledConnection2, n))
                    : (ConnectionJoins(connections, e.markerConnection1, n) ||
                       ConnectionJoins(connections, e.markerConnection2, n));
    case kTargetHeadToZone:
        return head.mode == 0 ? (head.left == n || head.right == n) : (head.neck == n || head.nose == n);
    default: return false;
    }
}

}  // namespace

bool EngineTracking::IsLedUsedByEvent(int n) const
{
    if (n < 0 || n >= HZN_OneRat::kLedCount) return false;
    auto guard = Guard();
    for (const auto& e : *engine_.Events().TrackEventList())
        if (EventUsesObject(*e, n, true, *ledConnections_)) return true;
    return false;
}

bool EngineTracking::IsMarkerUsedByEvent(int n) const
{
    if (n < 0 || n >= HZN_OneRat::kMarkerCount) return false;
    auto guard = Guard();
    for (const auto& e : *engine_.Events().TrackEventList())
        if (EventUsesObject(*e, n, false, *markerConnections_)) return true;
    return false;
}

void EngineTracking::RecountSentValues()
{
    auto guard = Guard();
    if (engine_.GetChannelIndex() != 0) return;
    engine_.Outputs().CountSentValues();
    engine_.Outputs().UpdateEventWordCount();
}

}  // namespace brennot
