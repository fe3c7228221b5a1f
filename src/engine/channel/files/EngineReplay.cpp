// Replaying a recording as it was recorded: the positions stored with each
// frame take the place of tracking.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/files/EngineFiles.h"
#include "engine/channel/tracking/EngineTracking.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"

namespace brennot {

namespace {

/// The recorded point, or none past the points the frame holds.
const RecordedFrameValues::Point* PointAt(const RecordedFrameValues& v, std::size_t k)
{
    // Indices past the end give null, so a recording with fewer points than selected objects is
    // read without leaving the vector.
    return k < v.points.size() ? &v.points[k] : nullptr;
}

// A missing point, or one with either coordinate unknown, only clears found. The coordinates in
// full then keep their earlier values, so a reader has to test found first.
void PutRecorded(HZN_TrackObject& o, const RecordedFrameValues::Point* p)
{
    o.found = p != nullptr && p->x != RecordedFrameValues::kUnknown && p->y != RecordedFrameValues::kUnknown;
    if (!o.found) return;
    o.full.x = p->x;
    o.full.y = p->y;
    // The packed position comes from the same x and y and is rewritten with them, or the two forms
    // would disagree.
    o.full.pos = PackedPoint::FromFloat(p->x, p->y);
}

}  // namespace

bool EngineFiles::IsReplayingAsRecorded() const
{
    auto guard = Guard();
    return ReplayingAsRecorded();
}

// A live camera has no recorded positions, so it answers false before any setting is read. In
// basic mode replay holds unless retrackMode_ is set; in the other modes it has to be switched on
// through viewSessionsAsRecorded.
bool EngineFiles::ReplayingAsRecorded() const
{
    auto guard = Guard();
    if (engine_.Source().Values().sourceKind == kInputCamera) return false;
    return engine_.Source().Values().processingMode == ProcessingMode::kBasic
               ? !retrackMode_
               : engine_.Source().Values().viewSessionsAsRecorded;
}

void EngineFiles::LoadRecordedPositions(const RecordedFrameValues& values)
{
    auto guard = Guard();
    if (!engine_.GetAnimal()) return;
    // The accesses stay in named locals because the references below are used until the end of the
    // function.
    const auto animalAccess = engine_.GetAnimal();
    HZN_OneRat& animal = *animalAccess;
    auto bodyTrackerAccess = engine_.Tracking().BodyTracker();
    HZN_TrackingFunctionBody& bodyTracker = *bodyTrackerAccess;
    switch (engine_.Source().Values().trackingType) {
    case TrackingType::kBody:
        PutRecorded(animal.body, PointAt(values, 0));
        // Without a recorded measure the tracker keeps its value. The clamp precedes the narrowing
        // cast, so 70000 becomes 65535 and does not wrap to 4464.
        if (values.motionMeasure && bodyTracker.motionEnabled)
            bodyTracker.motionMeasure = static_cast<std::uint16_t>(std::clamp(*values.motionMeasure, 0, 0xFFFF));
        break;
    case TrackingType::kLed: {
        // One point per LED the recording tracked, in LED order.
        std::size_t k = 0;
        // The index rises for selected LEDs only: with LEDs 0 and 2 selected, LED 2 takes point 1.
        // Unselected LEDs keep their state.
        for (auto& led : animal.leds)
            if (led.selected) PutRecorded(led, PointAt(values, k++));
        break;
    }
    case TrackingType::kMarkers:
    case TrackingType::kExtendedMarkers: {
        std::size_t k = 0;
        for (auto& marker : animal.markers)
            if (marker.selected) PutRecorded(marker, PointAt(values, k++));
        break;
    }
    default: break;
    }
}

}  // namespace brennot
