// Tracking settings of the channel engine: the body, LED, marker and
// movement-noise settings with their clamps. Each takes the engine lock.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/tracking/EngineTracking.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_Marker.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"

namespace brennot {

namespace {

// Checks an index from the caller before it reaches the LED array; setters ignore an index that
// fails, and getters fall back to false, a fixed number or untouched outputs.
bool LedIndex(int i) { return i >= 0 && i < HZN_OneRat::kLedCount; }
bool MarkerIndex(int i) { return i >= 0 && i < HZN_OneRat::kMarkerCount; }
// Size limit for a marker's half set: a quarter of the full value, so 10 gives 2. Values below 4
// pass unchanged, because integer division would turn a limit of 3 into 0.
int MarkerHalfLimit(int value) { return value >= 4 ? value / 4 : value; }
// Clamps before narrowing; a bare cast would wrap, turning 300 into 44 and -1 into 255, where this
// gives 255 and 0.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Between Shutdown and the next Init there is no animal; the accessors then
// work on a spare one instead of a null pointer.
HZN_OneRat& EngineTracking::AnimalOrSpare()
{
    // Looked up afresh on each call, so no setting here keeps a pointer to an animal across a
    // Shutdown. Callers hold the engine lock, which keeps this test and the use of the result
    // together.
    if (engine_.GetAnimal()) return *engine_.GetAnimal();
    // One spare per thread, built on the first call that needs it and kept until the thread ends,
    // so the returned reference outlives this call. Values written to it stay with that thread:
    // another thread reads its own spare.
    static thread_local HZN_OneRat spare;
    return spare;
}

// Reuses the lookup above and adds const to the result, so the getters can read the animal but not
// change it.
const HZN_OneRat& EngineTracking::AnimalOrSpare() const { return const_cast<EngineTracking*>(this)->AnimalOrSpare(); }

// ---- Body contour ---------------------------------------------------------------

int EngineTracking::GetBodyThreshold() const
{
    // The guard lives until the function returns, so the value is copied out while the lock is
    // still held. The other accessors rely on the same pattern.
    auto guard = Guard();
    return AnimalOrSpare().body.threshold;
}
void EngineTracking::SetBodyThreshold(int value)
{
    auto guard = Guard();
    AnimalOrSpare().body.threshold = std::clamp(value, 0, 255);
}

int EngineTracking::GetBodyMinArea() const
{
    auto guard = Guard();
    // Reads the full limit, which holds the value exactly as it was set; the half limit has lost
    // the remainder of its division.
    return AnimalOrSpare().body.full.minSize;
}
void EngineTracking::SetBodyMinArea(int value)
{
    auto guard = Guard();
    AnimalOrSpare().body.full.minSize = value;
    // An area shrinks to a quarter when both sides are halved, so 200 becomes 50 here. The
    // division drops the remainder, and both limits must be written together to stay in step.
    AnimalOrSpare().body.half.minSize = value / 4;
}

int EngineTracking::GetBodyMaxArea() const
{
    auto guard = Guard();
    return AnimalOrSpare().body.full.maxSize;
}
void EngineTracking::SetBodyMaxArea(int value)
{
    auto guard = Guard();
    AnimalOrSpare().body.full.maxSize = value;
    // Same quarter rule as the minimum. The two setters do not compare their values, so keeping
    // the minimum below the maximum is up to the caller.
    AnimalOrSpare().body.half.maxSize = value / 4;
}

int EngineTracking::GetBodyContourTreatment() const
{
    auto guard = Guard();
    // This and the settings down to the motion measure live in body_, not in the animal, so the
    // spare animal plays no part in them.
    return body_->contourTreatment;
}
void EngineTracking::SetBodyContourTreatment(int value)
{
    auto guard = Guard();
    // Stored as given, without a clamp, unlike the two filter levels below.
    body_->contourTreatment = value;
}

int EngineTracking::GetBodyDetailFilter() const
{
    auto guard = Guard();
    return body_->detailFilterLevel;
}
void EngineTracking::SetBodyDetailFilter(int value)
{
    auto guard = Guard();
    // Levels run from 0 to 10; a request for 15 is stored as 10, and the getter then reports 10.
    body_->detailFilterLevel = std::clamp(value, 0, 10);
}

int EngineTracking::GetBodyCloseContourLevel() const
{
    auto guard = Guard();
    return body_->closeLevel;
}
void EngineTracking::SetBodyCloseContourLevel(int value)
{
    auto guard = Guard();
    body_->closeLevel = std::clamp(value, 0, 10);
}

int EngineTracking::GetObjectVsBackground() const
{
    auto guard = Guard();
    return body_->polarity;
}
void EngineTracking::SetObjectVsBackground(int value)
{
    auto guard = Guard();
    // Stored unchecked; the caller must pass a value that the body tracking understands.
    body_->polarity = value;
}

bool EngineTracking::IsUseBackground() const
{
    auto guard = Guard();
    return body_->useBackground;
}
void EngineTracking::SetUseBackground(bool on)
{
    auto guard = Guard();
    body_->useBackground = on;
}

bool EngineTracking::IsMotionMeasureOn() const
{
    auto guard = Guard();
    return body_->motionEnabled;
}
void EngineTracking::SetMotionMeasure(bool on)
{
    auto guard = Guard();
    body_->motionEnabled = on;
}

void EngineTracking::SetSendMotionMeasure(bool on)
{
    auto guard = Guard();
    AnimalOrSpare().sendMotionMeasure = on;
}
void EngineTracking::SetSendCentGravCoords(bool on)
{
    auto guard = Guard();
    AnimalOrSpare().body.sendCoordinates = on;
}

void EngineTracking::SetMoveNoiseFilter(bool on)
{
    auto guard = Guard();
    // Walks the objects by their common index, so body, LEDs and markers need no loops of their
    // own here.
    for (int i = 0; i < HZN_OneRat::kObjectCount; ++i) {
        HZN_TrackObject& o = AnimalOrSpare().Object(i);
        // Compares addresses to leave the averaged centre out, which works wherever it stands in
        // the numbering. Its own filter setting stays as it was.
        if (&o != &AnimalOrSpare().averagedCentre) o.SetMoveFilter(on);
    }
}

// ---- LEDs -----------------------------------------------------------------------

bool EngineTracking::IsLedSelected(int i) const
{
    auto guard = Guard();
    // The index test comes first and short-circuits, so a bad index yields false without touching
    // the array.
    return LedIndex(i) && AnimalOrSpare().leds[i].selected;
}
void EngineTracking::SetLedSelected(int i, bool on)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare().leds[i].selected = on;
}

int EngineTracking::GetLedThreshold(int i) const
{
    auto guard = Guard();
    // An index out of range reports 130 instead of failing, so a caller cannot tell it from an LED
    // whose threshold is 130.
    return LedIndex(i) ? AnimalOrSpare().leds[i].threshold : 130;
}
void EngineTracking::SetLedThreshold(int i, int value)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare().leds[i].threshold = Byte(value);
}

void EngineTracking::SetAllLedThresholds(int value)
{
    auto guard = Guard();
    // Set through the declared setting, whose set path keeps it a byte.
    for (HZN_LED& l : AnimalOrSpare().leds) l.threshold = value;
}

int EngineTracking::GetLedMinObjectSize() const
{
    auto guard = Guard();
    // The first LED speaks for the whole set, since the setter below writes the same limits to
    // each of them.
    return AnimalOrSpare().leds[0].full.minSize;
}
void EngineTracking::SetLedMinObjectSize(int value)
{
    auto guard = Guard();
    for (HZN_LED& l : AnimalOrSpare().leds) {
        l.full.minSize = value;
        // Plain division, so a value from 1 to 3 gives 0 here; the markers use MarkerHalfLimit
        // instead.
        l.half.minSize = value / 4;
    }
}

int EngineTracking::GetLedMaxObjectSize() const
{
    auto guard = Guard();
    return AnimalOrSpare().leds[0].full.maxSize;
}
void EngineTracking::SetLedMaxObjectSize(int value)
{
    auto guard = Guard();
    for (HZN_LED& l : AnimalOrSpare().leds) {
        l.full.maxSize = value;
        l.half.maxSize = value / 4;
    }
}

void EngineTracking::GetLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    auto guard = Guard();
    // On a bad index the three outputs keep what the caller put in them, so they should be
    // initialised before the call.
    if (!LedIndex(i)) return;
    r = AnimalOrSpare().leds[i].targetR;
    g = AnimalOrSpare().leds[i].targetG;
    b = AnimalOrSpare().leds[i].targetB;
}

void EngineTracking::SetLedColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare().leds[i].SetTargetColor(r, g, b);
}

void EngineTracking::GetDefaultLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    // Red, green and blue for LEDs 0 to 2; other indices leave the outputs untouched. No lock is
    // taken because no engine state is read.
    switch (i) {
    case 0: r = 255, g = 0, b = 0; break;
    case 1: r = 0, g = 255, b = 0; break;
    case 2: r = 0, g = 0, b = 255; break;
    default: break;
    }
}

void EngineTracking::SetLedSendCoords(int i, bool on)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare().leds[i].sendCoordinates = on;
}

bool EngineTracking::IsLedUsedForAveragedCentGrav(int i) const
{
    auto guard = Guard();
    // The cast to an unsigned index comes after the range check; a negative value cast first would
    // become a huge index.
    return LedIndex(i) && AnimalOrSpare().averagedCentre.ledUsed[static_cast<std::size_t>(i)];
}

void EngineTracking::SetLedUsedForAveragedCentGrav(int i, bool on)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare().averagedCentre.ledUsed[static_cast<std::size_t>(i)] = on;
}

// ---- Colour markers -------------------------------------------------------------

bool EngineTracking::IsMarkerSelected(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) && AnimalOrSpare().markers[i].selected;
}
void EngineTracking::SetMarkerSelected(int i, bool on)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].selected = on;
    // SetMarkerColor skips the table of an unselected marker, so a colour changed in the meantime
    // is caught up with here. Deselecting leaves the table alone.
    if (on) UpdateMarkerColorTable(i);
}

int EngineTracking::GetMarkerThreshold(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].threshold : 230;
}
void EngineTracking::SetMarkerThreshold(int i, int value)
{
    auto guard = Guard();
    // Set through the declared setting, whose set path keeps it a byte.
    if (MarkerIndex(i)) AnimalOrSpare().markers[i].threshold = value;
}

int EngineTracking::GetMarkerSensitivity(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].sensitivity : 255;
}
void EngineTracking::SetMarkerSensitivity(int i, int value)
{
    auto guard = Guard();
    if (MarkerIndex(i)) AnimalOrSpare().markers[i].sensitivity = Byte(value);
}

int EngineTracking::GetMarkerMinObjectSize(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].full.minSize : 5;
}
void EngineTracking::SetMarkerMinObjectSize(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].full.minSize = value;
    // 40 gives 10, while 3 stays 3, so a small minimum does not vanish in the half set.
    AnimalOrSpare().markers[i].half.minSize = MarkerHalfLimit(value);
}
int EngineTracking::GetMarkersMinObjectSize() const
{
    auto guard = Guard();
    // Reports the first marker only. Markers can be given different limits one by one, so this
    // stands for the group only after the setter for all of them.
    return AnimalOrSpare().markers[0].full.minSize;
}
void EngineTracking::SetAllMarkersMinObjectSize(int value)
{
    auto guard = Guard();
    // The single setter takes the guard again while this one holds it, so the engine lock must let
    // its owner re-enter. The outer guard keeps other threads from seeing some markers changed and
    // others not.
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) SetMarkerMinObjectSize(i, value);
}

int EngineTracking::GetMarkerMaxObjectSize(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].full.maxSize : 10000;
}
void EngineTracking::SetMarkerMaxObjectSize(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].full.maxSize = value;
    AnimalOrSpare().markers[i].half.maxSize = MarkerHalfLimit(value);
}
int EngineTracking::GetMarkersMaxObjectSize() const
{
    auto guard = Guard();
    return AnimalOrSpare().markers[0].full.maxSize;
}
void EngineTracking::SetAllMarkersMaxObjectSize(int value)
{
    auto guard = Guard();
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) SetMarkerMaxObjectSize(i, value);
}

int EngineTracking::GetMarkerHue(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].hue : 0;
}
void EngineTracking::SetMarkerHue(int i, int degrees)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    // Clamped rather than wrapped: 400 becomes 360, not 40, and -10 becomes 0, not 350. The clamp
    // also makes the value fit the 16-bit field.
    AnimalOrSpare().markers[i].hue = static_cast<std::uint16_t>(std::clamp(degrees, 0, 360));
    // The range is derived from the hue and its tolerance, so it is refreshed after either
    // changes, still under the same guard. The saturation and value setters follow the same order.
    AnimalOrSpare().markers[i].UpdateHueRange();
}

int EngineTracking::GetMarkerHueTolerance(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].hueTolerance : 20;
}
void EngineTracking::SetMarkerHueTolerance(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].hueTolerance = Byte(value);
    // Must follow the store above; called earlier, it would work from the old tolerance.
    AnimalOrSpare().markers[i].UpdateHueRange();
}

int EngineTracking::GetMarkerSaturation(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].saturation : 0;
}
void EngineTracking::SetMarkerSaturation(int i, int percent)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].saturation = Byte(percent);
    AnimalOrSpare().markers[i].UpdateSaturationRange();
}

int EngineTracking::GetMarkerSaturationTolerance(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].saturationTolerance : 20;
}
void EngineTracking::SetMarkerSaturationTolerance(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].saturationTolerance = Byte(value);
    AnimalOrSpare().markers[i].UpdateSaturationRange();
}

int EngineTracking::GetMarkerValue(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].value : 0;
}
void EngineTracking::SetMarkerValue(int i, int percent)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].value = Byte(percent);
    AnimalOrSpare().markers[i].UpdateValueRange();
}

int EngineTracking::GetMarkerValueTolerance(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].valueTolerance : 20;
}
void EngineTracking::SetMarkerValueTolerance(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].valueTolerance = Byte(value);
    AnimalOrSpare().markers[i].UpdateValueRange();
}

void EngineTracking::GetMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    r = AnimalOrSpare().markers[i].targetR;
    g = AnimalOrSpare().markers[i].targetG;
    b = AnimalOrSpare().markers[i].targetB;
}

void EngineTracking::SetMarkerColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    HZN_Marker& m = AnimalOrSpare().markers[i];
    m.targetR = r;
    m.targetG = g;
    m.targetB = b;
    // Runs once the three channels are stored, so the model is never built from a mix of old and
    // new colour.
    m.RebuildColorModel();
    // Comes after the model has been rebuilt. An unselected marker skips this, and
    // SetMarkerSelected does it when the marker is switched on.
    if (m.selected) UpdateMarkerColorTable(i);
}

void EngineTracking::GetDefaultMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    // Red, green, blue, magenta and yellow for markers 0 to 4; an index beyond them leaves the
    // outputs as they were.
    switch (i) {
    case 0: r = 255, g = 0, b = 0; break;
    case 1: r = 0, g = 255, b = 0; break;
    case 2: r = 0, g = 0, b = 255; break;
    case 3: r = 255, g = 0, b = 255; break;
    case 4: r = 255, g = 255, b = 0; break;
    default: break;
    }
}

void EngineTracking::SetMarkerSendCoords(int i, bool on)
{
    auto guard = Guard();
    if (MarkerIndex(i)) AnimalOrSpare().markers[i].sendCoordinates = on;
}

bool EngineTracking::IsMarkerUsedForAveragedCentGrav(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) && AnimalOrSpare().averagedCentre.markerUsed[static_cast<std::size_t>(i)];
}

void EngineTracking::SetMarkerUsedForAveragedCentGrav(int i, bool on)
{
    auto guard = Guard();
    // Changes only whether the marker counts toward the averaged centre; its selection is a
    // separate flag.
    if (MarkerIndex(i)) AnimalOrSpare().averagedCentre.markerUsed[static_cast<std::size_t>(i)] = on;
}

}  // namespace brennot
