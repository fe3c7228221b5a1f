// The LED tracker's settings: the LEDs' own and the tracker's. Each takes
// the engine lock.

#include "engine/channel/tracking/EngineLedSettings.h"

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/tracking/SpareAnimal.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionLED.h"

namespace brennot {

namespace {

// Reads and writes LED settings held in two places: per-LED values sit in the animal that
// AnimalOrSpare returns, while the detail filter, pure colours, single-animal choice and selected
// count sit in the tracker reached through LedTracker. Methods that touch either place take Guard
// first and keep it until they return. Those given an LED index test it with LedIndex before
// indexing an array, so a bad index never reaches memory. Size limits are written to all LEDs
// together and read back from the first.
bool LedIndex(int i) { return i >= 0 && i < HZN_OneRat::kLedCount; }
// Clamps before narrowing, because a bare cast would wrap: 300 becomes 255 here rather than 44,
// and -1 becomes 0 rather than 255.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

EngineLedSettings::EngineLedSettings(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

// Takes no guard itself; the callers here already hold the engine lock. The returned access object
// is a temporary that lives to the end of the caller's statement, so don't keep a pointer taken
// from it.
platform::ScopedAccess<HZN_TrackingFunctionLED> EngineLedSettings::LedTracker() const
{
    return engine_.Tracking().LedTracker();
}

bool EngineLedSettings::IsLedSelected(int i) const
{
    auto guard = Guard();
    // The index test must stay on the left: && stops there for a bad index, which reads as not
    // selected.
    return LedIndex(i) && AnimalOrSpare(engine_).leds[i].selected;
}

void EngineLedSettings::SetLedSelected(int i, bool on)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare(engine_).leds[i].selected = on;
}

int EngineLedSettings::GetLedThreshold(int i) const
{
    auto guard = Guard();
    return LedIndex(i) ? AnimalOrSpare(engine_).leds[i].threshold : 130;
}

void EngineLedSettings::SetLedThreshold(int i, int value)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare(engine_).leds[i].threshold = Byte(value);
}

void EngineLedSettings::SetAllLedThresholds(int value)
{
    auto guard = Guard();
    // Set through the declared setting, whose set path keeps it a byte.
    for (HZN_LED& l : AnimalOrSpare(engine_).leds) l.threshold = value;
}

int EngineLedSettings::GetLedMinObjectSize() const
{
    auto guard = Guard();
    // LED 0 stands for all of them, since the setter gives each LED the same limit.
    return AnimalOrSpare(engine_).leds[0].full.minSize;
}

void EngineLedSettings::SetLedMinObjectSize(int value)
{
    auto guard = Guard();
    for (HZN_LED& l : AnimalOrSpare(engine_).leds) {
        l.full.minSize = value;
        // The half limits are a quarter of the full ones, as halving both width and height
        // quarters an area. Integer division drops the remainder: 20 gives 5, 10 gives 2.
        l.half.minSize = value / 4;
    }
}

int EngineLedSettings::GetLedMaxObjectSize() const
{
    auto guard = Guard();
    return AnimalOrSpare(engine_).leds[0].full.maxSize;
}

void EngineLedSettings::SetLedMaxObjectSize(int value)
{
    auto guard = Guard();
    for (HZN_LED& l : AnimalOrSpare(engine_).leds) {
        l.full.maxSize = value;
        l.half.maxSize = value / 4;
    }
}

void EngineLedSettings::GetLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    auto guard = Guard();
    // A bad index leaves r, g and b as the caller passed them, so set them beforehand.
    if (!LedIndex(i)) return;
    r = AnimalOrSpare(engine_).leds[i].targetR;
    g = AnimalOrSpare(engine_).leds[i].targetG;
    b = AnimalOrSpare(engine_).leds[i].targetB;
}

void EngineLedSettings::SetLedColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare(engine_).leds[i].SetTargetColor(r, g, b);
}

void EngineLedSettings::GetDefaultLedColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    // Touches no engine state and so needs no lock. Other indices leave the outputs unchanged.
    switch (i) {
    case 0: r = 255, g = 0, b = 0; break;
    case 1: r = 0, g = 255, b = 0; break;
    case 2: r = 0, g = 0, b = 255; break;
    default: break;
    }
}

void EngineLedSettings::SetLedSendCoords(int i, bool on)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare(engine_).leds[i].sendCoordinates = on;
}

bool EngineLedSettings::IsLedUsedForAveragedCentGrav(int i) const
{
    auto guard = Guard();
    return LedIndex(i) && AnimalOrSpare(engine_).averagedCentre.ledUsed[static_cast<std::size_t>(i)];
}

void EngineLedSettings::SetLedUsedForAveragedCentGrav(int i, bool on)
{
    auto guard = Guard();
    if (LedIndex(i)) AnimalOrSpare(engine_).averagedCentre.ledUsed[static_cast<std::size_t>(i)] = on;
}

bool EngineLedSettings::GetLedFilterDetails() const
{
    auto guard = Guard();
    return LedTracker()->filterDetails != 0;
}

void EngineLedSettings::SetLedFilterDetails(bool on)
{
    auto guard = Guard();
    // Stores only 1 or 0, while the getter reads any nonzero value as on.
    LedTracker()->filterDetails = on ? 1 : 0;
}

bool EngineLedSettings::IsLedPureColors() const
{
    auto guard = Guard();
    return LedTracker()->pureColors;
}

void EngineLedSettings::SetLedPureColors(bool on)
{
    auto guard = Guard();
    LedTracker()->pureColors = on;
}

bool EngineLedSettings::IsLedSingleAnimal() const
{
    auto guard = Guard();
    return LedTracker()->singleAnimal;
}

void EngineLedSettings::SetLedSingleAnimal(bool on)
{
    auto guard = Guard();
    LedTracker()->singleAnimal = on;
}

int EngineLedSettings::GetSelectedLedCount() const
{
    auto guard = Guard();
    return LedTracker()->selectedCount;
}

}  // namespace brennot
