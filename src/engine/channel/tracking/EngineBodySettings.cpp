// The body tracker's settings: the body object's threshold and areas, the
// body tracker's own settings, what is sent and the movement-noise filter.
// Each takes the engine lock.

#include "engine/channel/tracking/EngineBodySettings.h"

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/tracking/SpareAnimal.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"

namespace brennot {

EngineBodySettings::EngineBodySettings(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

// The access returned is a temporary in the callers' statements, so it lasts until the end of the
// full expression and covers the read or write made through it.
platform::ScopedAccess<HZN_TrackingFunctionBody> EngineBodySettings::BodyTracker() const
{
    return engine_.Tracking().BodyTracker();
}

int EngineBodySettings::GetBodyThreshold() const
{
    auto guard = Guard();
    // The animal is looked up anew in each call and not kept, since it may be replaced by the
    // spare one between two calls.
    return AnimalOrSpare(engine_).body.threshold;
}

void EngineBodySettings::SetBodyThreshold(int value)
{
    auto guard = Guard();
    // Kept within the range of a byte: 300 is stored as 255 and -5 as 0.
    AnimalOrSpare(engine_).body.threshold = std::clamp(value, 0, 255);
}

int EngineBodySettings::GetBodyMinArea() const
{
    auto guard = Guard();
    return AnimalOrSpare(engine_).body.full.minSize;
}

void EngineBodySettings::SetBodyMinArea(int value)
{
    auto guard = Guard();
    AnimalOrSpare(engine_).body.full.minSize = value;
    // Half resolution in both directions leaves a quarter of the pixels, so both limits must
    // change together. The division drops the remainder: 50 gives 12, and a value below 4 gives 0.
    AnimalOrSpare(engine_).body.half.minSize = value / 4;
}

int EngineBodySettings::GetBodyMaxArea() const
{
    auto guard = Guard();
    return AnimalOrSpare(engine_).body.full.maxSize;
}

void EngineBodySettings::SetBodyMaxArea(int value)
{
    auto guard = Guard();
    AnimalOrSpare(engine_).body.full.maxSize = value;
    // The same quarter as for the smallest area: 1000 at full size is 250 at half size. The getter
    // reads only the full-size value.
    AnimalOrSpare(engine_).body.half.maxSize = value / 4;
}

int EngineBodySettings::GetBodyContourTreatment() const
{
    auto guard = Guard();
    return BodyTracker()->contourTreatment;
}

void EngineBodySettings::SetBodyContourTreatment(int value)
{
    auto guard = Guard();
    BodyTracker()->contourTreatment = value;
}

int EngineBodySettings::GetBodyDetailFilter() const
{
    auto guard = Guard();
    return BodyTracker()->detailFilterLevel;
}

void EngineBodySettings::SetBodyDetailFilter(int value)
{
    auto guard = Guard();
    // Levels outside 0 to 10 are pulled to the nearer end, so a getter may return another value
    // than was set: 14 reads back as 10.
    BodyTracker()->detailFilterLevel = std::clamp(value, 0, 10);
}

int EngineBodySettings::GetBodyCloseContourLevel() const
{
    auto guard = Guard();
    return BodyTracker()->closeLevel;
}

void EngineBodySettings::SetBodyCloseContourLevel(int value)
{
    auto guard = Guard();
    BodyTracker()->closeLevel = std::clamp(value, 0, 10);
}

int EngineBodySettings::GetObjectVsBackground() const
{
    auto guard = Guard();
    return BodyTracker()->polarity;
}

void EngineBodySettings::SetObjectVsBackground(int value)
{
    auto guard = Guard();
    BodyTracker()->polarity = value;
}

bool EngineBodySettings::IsUseBackground() const
{
    auto guard = Guard();
    return BodyTracker()->useBackground;
}

void EngineBodySettings::SetUseBackground(bool on)
{
    auto guard = Guard();
    BodyTracker()->useBackground = on;
}

bool EngineBodySettings::IsMotionMeasureOn() const
{
    auto guard = Guard();
    return BodyTracker()->motionEnabled;
}

void EngineBodySettings::SetMotionMeasure(bool on)
{
    auto guard = Guard();
    // Switches the measure itself in the body tracker. Whether it is sent is a separate flag of
    // the animal, and neither setter touches the other.
    BodyTracker()->motionEnabled = on;
}

void EngineBodySettings::SetSendMotionMeasure(bool on)
{
    auto guard = Guard();
    AnimalOrSpare(engine_).sendMotionMeasure = on;
}

void EngineBodySettings::SetSendCentGravCoords(bool on)
{
    auto guard = Guard();
    // Concerns the body object alone; LEDs and markers carry their own flag of this name.
    AnimalOrSpare(engine_).body.sendCoordinates = on;
}

void EngineBodySettings::SetMoveNoiseFilter(bool on)
{
    auto guard = Guard();
    for (int i = 0; i < HZN_OneRat::kObjectCount; ++i) {
        HZN_TrackObject& o = AnimalOrSpare(engine_).Object(i);
        // The averaged centre is told apart by its address, and its filter stays as it was. The
        // guard is held over the whole loop, so both lookups concern the same animal.
        if (&o != &AnimalOrSpare(engine_).averagedCentre) o.SetMoveFilter(on);
    }
}

}  // namespace brennot
