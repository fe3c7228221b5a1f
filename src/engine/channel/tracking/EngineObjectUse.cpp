// What the tracker window asks of the engine before it changes the object
// selection (which tracking events use an object), the recount of the values
// sent after a send flag changed, and the colour pick from the video.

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

void EngineTracking::SetColorPickMode(bool on)
{
    auto guard = Guard();
    colorPickMode_ = on;
    if (!on) colorPickX_ = colorPickY_ = -1;
}

bool EngineTracking::IsColorPickMode() const
{
    auto guard = Guard();
    return colorPickMode_;
}

void EngineTracking::SetColorPickPoint(int x, int y)
{
    auto guard = Guard();
    const bool inside = x >= 0 && y >= 0 && x < engine_.GetFrameWidth() && y < engine_.GetFrameHeight();
    colorPickX_ = inside ? x : -1;
    colorPickY_ = inside ? y : -1;
}

void EngineTracking::GetColorPickPoint(int& x, int& y) const
{
    auto guard = Guard();
    x = colorPickX_;
    y = colorPickY_;
}

bool EngineTracking::GetPixelColor(int row, int column, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    auto guard = Guard();
    if (row < 0 || column < 0 || row >= engine_.GetFrameHeight() || column >= engine_.GetFrameWidth() ||
        engine_.WorkingBuffer()->empty())
        return false;
    const std::size_t at = static_cast<std::size_t>(row) *
                               static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep) +
                           static_cast<std::size_t>(column) *
                               static_cast<std::size_t>(engine_.GetFrameGeometry()->workingBytesPerPixel);
    if (at + 2 >= engine_.WorkingBuffer()->size()) return false;
    const std::uint8_t* p = engine_.WorkingBuffer()->data() + at;
    b = p[0];
    g = p[1];
    r = p[2];
    return true;
}

}  // namespace brennot
