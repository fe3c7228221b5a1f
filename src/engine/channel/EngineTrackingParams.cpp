// Tracking parameters of the channel engine: the accessors of the body,
// LED, marker and movement-noise settings with their clamps. Callers hold
// the engine lock. Object indices come from settings files too, so an index
// outside 0-2 (LEDs) or 0-11 (markers) is ignored by setters and reads as a
// default by getters.

#include <algorithm>

#include "engine/channel/ChannelEngine.h"

namespace brennot {

namespace {

// Each indexed accessor below calls this, or MarkerIndex, before it touches the array. The test on
// i sits left of the && or before the ?, so a bad index never reaches leds[].
bool LedIndex(int i) { return i >= 0 && i < HZN_OneRat::kLedCount; }
bool MarkerIndex(int i) { return i >= 0 && i < HZN_OneRat::kMarkerCount; }
// Turns a marker's full-size area limit into the limit for its half set: a quarter, because
// halving width and height divides an area by four. 20 becomes 5 and 5 becomes 1. Values below 4
// pass unchanged, since integer division would turn 3 into 0.
int MarkerHalfLimit(int value) { return value >= 4 ? value / 4 : value; }
// Clamps before the cast, because the cast alone keeps only the low eight bits: 256 would become 0
// and -1 would become 255. With the clamp they become 255 and 0.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Between Shutdown and the next Init there is no animal; the accessors then
// work on a spare one instead of a null pointer.
HZN_OneRat& ChannelEngine::AnimalOrSpare()
{
    if (rat_) return *rat_;
    // One spare per thread, built the first time that thread gets here without an animal. Being
    // static, it outlives the call, so the returned reference stays valid. Values set on it can be
    // read back on the same thread, but nothing here carries them over to rat_.
    static thread_local HZN_OneRat spare;
    return spare;
}

// Borrows the non-const overload so that the choice between rat_ and the spare exists only once.
// The const getters get a const reference back and cannot write through it.
const HZN_OneRat& ChannelEngine::AnimalOrSpare() const { return const_cast<ChannelEngine*>(this)->AnimalOrSpare(); }

// ---- Body contour ---------------------------------------------------------------

int ChannelEngine::GetBodyThreshold() const { return AnimalOrSpare().body.threshold; }
void ChannelEngine::SetBodyThreshold(int value) { AnimalOrSpare().body.threshold = std::clamp(value, 0, 255); }

int ChannelEngine::GetBodyMinArea() const { return AnimalOrSpare().body.full.minSize; }
void ChannelEngine::SetBodyMinArea(int value)
{
    // The full and half limits are written together so that they describe the same animal size at
    // both scales: 400 gives 400 and 100. The division is plain, so a value below 4 gives a half
    // limit of 0. The getter reads the full limit only and so returns exactly what was set.
    AnimalOrSpare().body.full.minSize = value;
    AnimalOrSpare().body.half.minSize = value / 4;
}

int ChannelEngine::GetBodyMaxArea() const { return AnimalOrSpare().body.full.maxSize; }
void ChannelEngine::SetBodyMaxArea(int value)
{
    // Same pairing as for the minimum: 10000 gives a half limit of 2500. Keep the two writes
    // together when changing either.
    AnimalOrSpare().body.full.maxSize = value;
    AnimalOrSpare().body.half.maxSize = value / 4;
}

// From here to the motion switch the settings live in bodyTracker_ and not in the animal. They do
// not go through AnimalOrSpare and so do not depend on rat_ being there.
int ChannelEngine::GetBodyContourTreatment() const { return bodyTracker_.contourTreatment; }
// Stored as given, without a clamp, unlike the two level settings below, which are held to 0-10.
void ChannelEngine::SetBodyContourTreatment(int value) { bodyTracker_.contourTreatment = value; }

int ChannelEngine::GetBodyDetailFilter() const { return bodyTracker_.detailFilterLevel; }
void ChannelEngine::SetBodyDetailFilter(int value) { bodyTracker_.detailFilterLevel = std::clamp(value, 0, 10); }

int ChannelEngine::GetBodyCloseContourLevel() const { return bodyTracker_.closeLevel; }
void ChannelEngine::SetBodyCloseContourLevel(int value) { bodyTracker_.closeLevel = std::clamp(value, 0, 10); }

int ChannelEngine::GetObjectVsBackground() const { return bodyTracker_.polarity; }
void ChannelEngine::SetObjectVsBackground(int value) { bodyTracker_.polarity = value; }

bool ChannelEngine::IsUseBackground() const { return bodyTracker_.useBackground; }
void ChannelEngine::SetUseBackground(bool on) { bodyTracker_.useBackground = on; }

bool ChannelEngine::IsMotionMeasureOn() const { return bodyTracker_.motionEnabled; }
void ChannelEngine::SetMotionMeasure(bool on) { bodyTracker_.motionEnabled = on; }

void ChannelEngine::SetSendMotionMeasure(bool on) { AnimalOrSpare().sendMotionMeasure = on; }
void ChannelEngine::SetSendCentGravCoords(bool on) { AnimalOrSpare().body.sendCoordinates = on; }

void ChannelEngine::SetMoveNoiseFilter(bool on)
{
    for (int i = 0; i < HZN_OneRat::kObjectCount; ++i) {
        HZN_TrackObject& o = AnimalOrSpare().Object(i);
        // The averaged centre is recognised by its address, which works because Object(i) returns
        // a reference to the object itself. It is left out, so its move filter keeps the state it
        // had.
        if (&o != &AnimalOrSpare().averagedCentre) o.SetMoveFilter(on);
    }
}

// ---- LEDs -----------------------------------------------------------------------

bool ChannelEngine::IsLedSelected(int i) const { return LedIndex(i) && AnimalOrSpare().leds[i].selected; }
void ChannelEngine::SetLedSelected(int i, bool on)
{
    if (LedIndex(i)) AnimalOrSpare().leds[i].selected = on;
}

// 130 is only the answer for an index out of range; a valid LED reports its stored threshold.
int ChannelEngine::GetLedThreshold(int i) const { return LedIndex(i) ? AnimalOrSpare().leds[i].threshold : 130; }
void ChannelEngine::SetLedThreshold(int i, int value)
{
    if (LedIndex(i)) AnimalOrSpare().leds[i].threshold = Byte(value);
}

void ChannelEngine::SetAllLedThresholds(int value)
{
    for (HZN_LED& l : AnimalOrSpare().leds) l.threshold = Byte(value);
}

// LED 0 stands for all three, because the setter below gives every LED the same limits. A setter
// for a single LED would make this getter incomplete.
int ChannelEngine::GetLedMinObjectSize() const { return AnimalOrSpare().leds[0].full.minSize; }
void ChannelEngine::SetLedMinObjectSize(int value)
{
    for (HZN_LED& l : AnimalOrSpare().leds) {
        l.full.minSize = value;
        // Plain division as for the body, not MarkerHalfLimit: 3 gives 0 here, while a marker
        // would keep 3.
        l.half.minSize = value / 4;
    }
}

int ChannelEngine::GetLedMaxObjectSize() const { return AnimalOrSpare().leds[0].full.maxSize; }
void ChannelEngine::SetLedMaxObjectSize(int value)
{
    for (HZN_LED& l : AnimalOrSpare().leds) {
        l.full.maxSize = value;
        l.half.maxSize = value / 4;
    }
}

void ChannelEngine::GetLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    // On a bad index r, g and b keep what the caller had in them, so callers should fill them in
    // beforehand. GetMarkerColor behaves the same way.
    if (!LedIndex(i)) return;
    r = AnimalOrSpare().leds[i].targetR;
    g = AnimalOrSpare().leds[i].targetG;
    b = AnimalOrSpare().leds[i].targetB;
}

void ChannelEngine::SetLedColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    if (LedIndex(i)) AnimalOrSpare().leds[i].SetTargetColor(r, g, b);
}

void ChannelEngine::GetDefaultLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    switch (i) {
    case 0: r = 255, g = 0, b = 0; break;
    case 1: r = 0, g = 255, b = 0; break;
    case 2: r = 0, g = 0, b = 255; break;
    // Other indices leave the outputs as they were, so the caller's own values act as the
    // fallback.
    default: break;
    }
}

void ChannelEngine::SetLedSendCoords(int i, bool on)
{
    if (LedIndex(i)) AnimalOrSpare().leds[i].sendCoordinates = on;
}

bool ChannelEngine::IsLedUsedForAveragedCentGrav(int i) const
{
    // The index is checked as an int before the cast; cast first, -1 would turn into a huge
    // position in ledUsed.
    return LedIndex(i) && AnimalOrSpare().averagedCentre.ledUsed[static_cast<std::size_t>(i)];
}

void ChannelEngine::SetLedUsedForAveragedCentGrav(int i, bool on)
{
    if (LedIndex(i)) AnimalOrSpare().averagedCentre.ledUsed[static_cast<std::size_t>(i)] = on;
}

// ---- Colour markers -------------------------------------------------------------

bool ChannelEngine::IsMarkerSelected(int i) const { return MarkerIndex(i) && AnimalOrSpare().markers[i].selected; }
void ChannelEngine::SetMarkerSelected(int i, bool on)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].selected = on;
    // Brings the colour table up to date on selection, because SetMarkerColor skips the table for
    // a marker that is not selected. Without this call a colour set beforehand would not reach the
    // table here. Deselecting leaves the table alone.
    if (on) UpdateMarkerColorTable(i);
}

int ChannelEngine::GetMarkerThreshold(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].threshold : 230;
}
void ChannelEngine::SetMarkerThreshold(int i, int value)
{
    if (MarkerIndex(i)) AnimalOrSpare().markers[i].threshold = Byte(value);
}

int ChannelEngine::GetMarkerSensitivity(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].sensitivity : 255;
}
void ChannelEngine::SetMarkerSensitivity(int i, int value)
{
    if (MarkerIndex(i)) AnimalOrSpare().markers[i].sensitivity = Byte(value);
}

int ChannelEngine::GetMarkerMinObjectSize(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].full.minSize : 5;
}
void ChannelEngine::SetMarkerMinObjectSize(int i, int value)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].full.minSize = value;
    // MarkerHalfLimit keeps small limits alive: a minimum of 5 gives 1 and a minimum of 3 stays 3.
    AnimalOrSpare().markers[i].half.minSize = MarkerHalfLimit(value);
}
// Reports marker 0 for the whole group. That is exact after SetAllMarkersMinObjectSize, but a
// marker changed on its own can differ from it.
int ChannelEngine::GetMarkersMinObjectSize() const { return AnimalOrSpare().markers[0].full.minSize; }
void ChannelEngine::SetAllMarkersMinObjectSize(int value)
{
    // Goes through the single setter so that each marker's half limit follows its full one.
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) SetMarkerMinObjectSize(i, value);
}

int ChannelEngine::GetMarkerMaxObjectSize(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].full.maxSize : 10000;
}
void ChannelEngine::SetMarkerMaxObjectSize(int i, int value)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].full.maxSize = value;
    AnimalOrSpare().markers[i].half.maxSize = MarkerHalfLimit(value);
}
int ChannelEngine::GetMarkersMaxObjectSize() const { return AnimalOrSpare().markers[0].full.maxSize; }
void ChannelEngine::SetAllMarkersMaxObjectSize(int value)
{
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) SetMarkerMaxObjectSize(i, value);
}

int ChannelEngine::GetMarkerHue(int i) const { return MarkerIndex(i) ? AnimalOrSpare().markers[i].hue : 0; }
void ChannelEngine::SetMarkerHue(int i, int degrees)
{
    if (!MarkerIndex(i)) return;
    // Both 0 and 360 are accepted. The field is 16 bits wide because 360 would not fit in a byte.
    AnimalOrSpare().markers[i].hue = static_cast<std::uint16_t>(std::clamp(degrees, 0, 360));
    // Takes no arguments, so it can only work from the stored fields and must run after the write.
    // The tolerance setter calls it too, since either value moves the range. Saturation and value
    // follow the same pattern with their own update calls.
    AnimalOrSpare().markers[i].UpdateHueRange();
}

int ChannelEngine::GetMarkerHueTolerance(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].hueTolerance : 20;
}
void ChannelEngine::SetMarkerHueTolerance(int i, int value)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].hueTolerance = Byte(value);
    AnimalOrSpare().markers[i].UpdateHueRange();
}

int ChannelEngine::GetMarkerSaturation(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].saturation : 0;
}
void ChannelEngine::SetMarkerSaturation(int i, int percent)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].saturation = Byte(percent);
    AnimalOrSpare().markers[i].UpdateSaturationRange();
}

int ChannelEngine::GetMarkerSaturationTolerance(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].saturationTolerance : 20;
}
void ChannelEngine::SetMarkerSaturationTolerance(int i, int value)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].saturationTolerance = Byte(value);
    AnimalOrSpare().markers[i].UpdateSaturationRange();
}

int ChannelEngine::GetMarkerValue(int i) const { return MarkerIndex(i) ? AnimalOrSpare().markers[i].value : 0; }
void ChannelEngine::SetMarkerValue(int i, int percent)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].value = Byte(percent);
    AnimalOrSpare().markers[i].UpdateValueRange();
}

int ChannelEngine::GetMarkerValueTolerance(int i) const
{
    return MarkerIndex(i) ? AnimalOrSpare().markers[i].valueTolerance : 20;
}
void ChannelEngine::SetMarkerValueTolerance(int i, int value)
{
    if (!MarkerIndex(i)) return;
    AnimalOrSpare().markers[i].valueTolerance = Byte(value);
    AnimalOrSpare().markers[i].UpdateValueRange();
}

void ChannelEngine::GetMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    if (!MarkerIndex(i)) return;
    r = AnimalOrSpare().markers[i].targetR;
    g = AnimalOrSpare().markers[i].targetG;
    b = AnimalOrSpare().markers[i].targetB;
}

void ChannelEngine::SetMarkerColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    if (!MarkerIndex(i)) return;
    HZN_Marker& m = AnimalOrSpare().markers[i];
    m.targetR = r;
    m.targetG = g;
    m.targetB = b;
    // The order matters: all three channels are stored before the model is rebuilt, or it would be
    // built from a mix of old and new colour. The table comes last and only for a selected marker;
    // for the others SetMarkerSelected does it later.
    m.RebuildColorModel();
    if (m.selected) UpdateMarkerColorTable(i);
}

void ChannelEngine::GetDefaultMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    switch (i) {
    case 0: r = 255, g = 0, b = 0; break;
    case 1: r = 0, g = 255, b = 0; break;
    case 2: r = 0, g = 0, b = 255; break;
    case 3: r = 255, g = 0, b = 255; break;
    case 4: r = 255, g = 255, b = 0; break;
    // Only markers 0-4 have a default colour, the first three matching the LEDs. Markers 5-11 end
    // here as well and leave r, g and b unchanged.
    default: break;
    }
}

void ChannelEngine::SetMarkerSendCoords(int i, bool on)
{
    if (MarkerIndex(i)) AnimalOrSpare().markers[i].sendCoordinates = on;
}

bool ChannelEngine::IsMarkerUsedForAveragedCentGrav(int i) const
{
    return MarkerIndex(i) && AnimalOrSpare().averagedCentre.markerUsed[static_cast<std::size_t>(i)];
}

void ChannelEngine::SetMarkerUsedForAveragedCentGrav(int i, bool on)
{
    if (MarkerIndex(i)) AnimalOrSpare().averagedCentre.markerUsed[static_cast<std::size_t>(i)] = on;
}

}  // namespace brennot
