// What the multi-camera 3D code asks of a source's engine, answered by the
// engine's tracking and display concerns.

#include "engine/channel/Engine3DServices.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/CMrkConnect.h"

namespace brennot {

// Answers the 3D code's questions from the engine's tracking state and passes its drawing requests
// on to the display. The queries hold the engine lock for their whole body and return plain
// values, so a caller keeps no reference into the engine. The drawing calls take no lock here and
// go straight to the display object.
bool ChannelEngine3DServices::IsLedTracking() const
{
    std::lock_guard<ChannelEngine> guard(engine_);
    return engine_.Tracking().IsLedTracking();
}

bool ChannelEngine3DServices::IsMarkerTracking() const
{
    std::lock_guard<ChannelEngine> guard(engine_);
    return engine_.Tracking().IsMarkerTracking();
}

std::vector<Connection3D> ChannelEngine3DServices::Connections() const
{
    std::lock_guard<ChannelEngine> guard(engine_);
    // Read once under the lock, so the list, the object limit and the entries all belong to the
    // same kind.
    const bool leds = engine_.Tracking().IsLedTracking();
    if (!leds && !engine_.Tracking().IsMarkerTracking()) return {};
    // This object must stay alive as long as the reference taken from it below is used.
    auto listAccess = leds ? engine_.Tracking().LedConnections() : engine_.Tracking().MarkerConnections();
    CMrkConnect& list = *listAccess;
    const int objects = leds ? CMrkConnect::kLedCount : CMrkConnect::kMarkerCount;
    std::vector<Connection3D> out;
    for (int n = 0; n < list.GetCount(); ++n) {
        // Skipped entries leave no gap, so a position in the result is not a position in the list.
        if (!list.IsValidConnection(n, objects)) continue;
        out.push_back(
            {list.GetFirstMarker(n), list.GetSecondMarker(n), list.GetRedF(n), list.GetGreenF(n), list.GetBlueF(n)});
    }
    return out;
}

void ChannelEngine3DServices::DrawCheckerboardCorners(std::span<const CheckerCorner> corners)
{
    engine_.Display().DrawCheckerboardCorners(corners);
}

std::string ChannelEngine3DServices::DrawCheckerboardVerdict(std::span<const CheckerCorner> corners, bool found)
{
    return engine_.Display().DrawCheckerboardVerdict(corners, found);
}

void ChannelEngine3DServices::DrawLowAccuracyNotice() { engine_.Display().DrawLowAccuracyNotice(); }

}  // namespace brennot
