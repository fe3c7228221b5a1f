// The colour-marker tracker's settings: the markers' own with their clamps
// and the tracker's. Each takes the engine lock.

#include "engine/channel/tracking/EngineMarkerSettings.h"

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/tracking/SpareAnimal.h"
#include "engine/tracking/HZN_Marker.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"

namespace brennot {

namespace {

// Reads and writes colour-marker settings: per-marker values in the animal that AnimalOrSpare
// returns, tracker-wide ones through MarkerTracker. Methods that touch either take Guard first,
// and those given a marker index check it with MarkerIndex before indexing an array. Several
// setters also refresh what depends on the stored value: a size updates its half limit, a hue,
// saturation or value setting updates its range, and a target colour rebuilds the marker's colour
// model. Colour tables are requested only for selected markers, either on selection or when a
// selected marker's colour changes.
bool MarkerIndex(int i) { return i >= 0 && i < HZN_OneRat::kMarkerCount; }
// Quarters a full limit for the half set but passes values below 4 through, so that a small
// positive limit does not turn into 0: 20 gives 5, 4 gives 1, 3 stays 3.
int MarkerHalfLimit(int value) { return value >= 4 ? value / 4 : value; }
// Clamps before the cast so that out-of-range input sticks at the nearest end instead of wrapping:
// 300 gives 255, -5 gives 0.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

EngineMarkerSettings::EngineMarkerSettings(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

// Relies on the caller holding the engine lock. The access object is returned by value and, used
// as a temporary, ends with the caller's statement.
platform::ScopedAccess<HZN_TrackingFunctionMarkers> EngineMarkerSettings::MarkerTracker() const
{
    return engine_.Tracking().MarkerTracker();
}

bool EngineMarkerSettings::IsMarkerSelected(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) && AnimalOrSpare(engine_).markers[i].selected;
}

void EngineMarkerSettings::SetMarkerSelected(int i, bool on)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].selected = on;
    // Selecting requests the colour table, even if the marker was already selected. This catches
    // up on colours set while the marker was unselected, for which SetMarkerColor makes no
    // request. Deselecting requests nothing.
    if (on) engine_.Tracking().MarkerTables().UpdateMarkerColorTable(i);
}

int EngineMarkerSettings::GetMarkerThreshold(int i) const
{
    auto guard = Guard();
    // A bad index returns a fixed fallback without touching the array; the other indexed number
    // getters follow the same pattern with their own fallbacks.
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].threshold : 230;
}

void EngineMarkerSettings::SetMarkerThreshold(int i, int value)
{
    auto guard = Guard();
    // Set through the declared setting, whose set path keeps it a byte.
    if (MarkerIndex(i)) AnimalOrSpare(engine_).markers[i].threshold = value;
}

int EngineMarkerSettings::GetMarkerSensitivity(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].sensitivity : 255;
}

void EngineMarkerSettings::SetMarkerSensitivity(int i, int value)
{
    auto guard = Guard();
    if (MarkerIndex(i)) AnimalOrSpare(engine_).markers[i].sensitivity = Byte(value);
}

int EngineMarkerSettings::GetMarkerMinObjectSize(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].full.minSize : 5;
}

void EngineMarkerSettings::SetMarkerMinObjectSize(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].full.minSize = value;
    // Full and half limits must change together, or the half set would keep a limit derived from
    // an older value.
    AnimalOrSpare(engine_).markers[i].half.minSize = MarkerHalfLimit(value);
}

int EngineMarkerSettings::GetMarkersMinObjectSize() const
{
    auto guard = Guard();
    // Reports marker 0 only. Markers can be given different limits one by one, so this speaks for
    // all of them only after SetAllMarkersMinObjectSize with no single change since.
    return AnimalOrSpare(engine_).markers[0].full.minSize;
}

void EngineMarkerSettings::SetAllMarkersMinObjectSize(int value)
{
    auto guard = Guard();
    // Each call takes the engine lock again while this method holds it, which works because the
    // lock is recursive. The outer guard keeps other users of the lock from seeing some markers
    // changed and others not.
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) SetMarkerMinObjectSize(i, value);
}

int EngineMarkerSettings::GetMarkerMaxObjectSize(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].full.maxSize : 10000;
}

void EngineMarkerSettings::SetMarkerMaxObjectSize(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].full.maxSize = value;
    // Uses the same rule as the minimum: 10000 gives a half limit of 2500.
    AnimalOrSpare(engine_).markers[i].half.maxSize = MarkerHalfLimit(value);
}

int EngineMarkerSettings::GetMarkersMaxObjectSize() const
{
    auto guard = Guard();
    // As with the minimum, this is marker 0's limit and may differ from that of markers set
    // singly.
    return AnimalOrSpare(engine_).markers[0].full.maxSize;
}

void EngineMarkerSettings::SetAllMarkersMaxObjectSize(int value)
{
    auto guard = Guard();
    // Goes through the single-marker setter so that every half limit is derived too, under one
    // outer hold of the recursive lock.
    for (int i = 0; i < HZN_OneRat::kMarkerCount; ++i) SetMarkerMaxObjectSize(i, value);
}

int EngineMarkerSettings::GetMarkerHue(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].hue : 0;
}

void EngineMarkerSettings::SetMarkerHue(int i, int degrees)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    // Both ends are kept as given: 360 is stored as 360, not folded to 0, and 400 also becomes
    // 360. The clamp comes before the cast, so a negative angle cannot wrap to a large unsigned
    // one.
    AnimalOrSpare(engine_).markers[i].hue = static_cast<std::uint16_t>(std::clamp(degrees, 0, 360));
    // Must follow the store, so that the range is updated from the new hue.
    AnimalOrSpare(engine_).markers[i].UpdateHueRange();
}

int EngineMarkerSettings::GetMarkerHueTolerance(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].hueTolerance : 20;
}

void EngineMarkerSettings::SetMarkerHueTolerance(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].hueTolerance = Byte(value);
    // The tolerance shapes the same range as the hue, so changing either one needs this update.
    AnimalOrSpare(engine_).markers[i].UpdateHueRange();
}

int EngineMarkerSettings::GetMarkerSaturation(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].saturation : 0;
}

void EngineMarkerSettings::SetMarkerSaturation(int i, int percent)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].saturation = Byte(percent);
    // Run after either the saturation or its tolerance is stored, to keep the range in step with
    // both.
    AnimalOrSpare(engine_).markers[i].UpdateSaturationRange();
}

int EngineMarkerSettings::GetMarkerSaturationTolerance(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].saturationTolerance : 20;
}

void EngineMarkerSettings::SetMarkerSaturationTolerance(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].saturationTolerance = Byte(value);
    AnimalOrSpare(engine_).markers[i].UpdateSaturationRange();
}

int EngineMarkerSettings::GetMarkerValue(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].value : 0;
}

void EngineMarkerSettings::SetMarkerValue(int i, int percent)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].value = Byte(percent);
    // The value range follows the same rule: store first, then update, here and in the tolerance
    // setter.
    AnimalOrSpare(engine_).markers[i].UpdateValueRange();
}

int EngineMarkerSettings::GetMarkerValueTolerance(int i) const
{
    auto guard = Guard();
    return MarkerIndex(i) ? AnimalOrSpare(engine_).markers[i].valueTolerance : 20;
}

void EngineMarkerSettings::SetMarkerValueTolerance(int i, int value)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    AnimalOrSpare(engine_).markers[i].valueTolerance = Byte(value);
    AnimalOrSpare(engine_).markers[i].UpdateValueRange();
}

void EngineMarkerSettings::GetMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    auto guard = Guard();
    // Returns with r, g and b untouched for a bad index, so callers need to give them a starting
    // value.
    if (!MarkerIndex(i)) return;
    r = AnimalOrSpare(engine_).markers[i].targetR;
    g = AnimalOrSpare(engine_).markers[i].targetG;
    b = AnimalOrSpare(engine_).markers[i].targetB;
}

void EngineMarkerSettings::SetMarkerColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto guard = Guard();
    if (!MarkerIndex(i)) return;
    HZN_Marker& m = AnimalOrSpare(engine_).markers[i];
    m.targetR = r;
    m.targetG = g;
    m.targetB = b;
    // Rebuild only once all three channels are stored; an earlier call would mix old and new
    // channels. It also comes before the table request below, so that the request finds the new
    // model.
    m.RebuildColorModel();
    // An unselected marker skips the request, and SetMarkerSelected makes it when the marker is
    // turned on.
    if (m.selected) engine_.Tracking().MarkerTables().UpdateMarkerColorTable(i);
}

void EngineMarkerSettings::GetDefaultMarkerColor(int i, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    // Only markers 0 to 4 have a default here. For any other index the outputs keep the caller's
    // values, so preset them. No lock is needed, as no engine state is read.
    switch (i) {
    case 0: r = 255, g = 0, b = 0; break;
    case 1: r = 0, g = 255, b = 0; break;
    case 2: r = 0, g = 0, b = 255; break;
    case 3: r = 255, g = 0, b = 255; break;
    case 4: r = 255, g = 255, b = 0; break;
    default: break;
    }
}

void EngineMarkerSettings::SetMarkerSendCoords(int i, bool on)
{
    auto guard = Guard();
    if (MarkerIndex(i)) AnimalOrSpare(engine_).markers[i].sendCoordinates = on;
}

bool EngineMarkerSettings::IsMarkerUsedForAveragedCentGrav(int i) const
{
    auto guard = Guard();
    // The check comes first, so the cast to an unsigned index only ever sees a non-negative
    // number.
    return MarkerIndex(i) && AnimalOrSpare(engine_).averagedCentre.markerUsed[static_cast<std::size_t>(i)];
}

void EngineMarkerSettings::SetMarkerUsedForAveragedCentGrav(int i, bool on)
{
    auto guard = Guard();
    if (MarkerIndex(i)) AnimalOrSpare(engine_).averagedCentre.markerUsed[static_cast<std::size_t>(i)] = on;
}

int EngineMarkerSettings::GetMarkersDetailFilter() const
{
    auto guard = Guard();
    // Returns the stored number itself, unlike the LED counterpart, which reduces it to on or off.
    return MarkerTracker()->filterDetails;
}

void EngineMarkerSettings::SetMarkerFilterDetails(int passes)
{
    auto guard = Guard();
    MarkerTracker()->filterDetails = passes;  // the declared setting's range (0-30) is kept by its set path
}

bool EngineMarkerSettings::IsMarkerDefaultColors() const
{
    auto guard = Guard();
    return MarkerTracker()->defaultColors;
}

void EngineMarkerSettings::SetMarkerDefaultColors(bool on)
{
    auto guard = Guard();
    MarkerTracker()->defaultColors = on;
}

bool EngineMarkerSettings::IsMarkerSingleAnimal() const
{
    auto guard = Guard();
    return MarkerTracker()->singleAnimal;
}

void EngineMarkerSettings::SetMarkerSingleAnimal(bool on)
{
    auto guard = Guard();
    MarkerTracker()->singleAnimal = on;
}

int EngineMarkerSettings::GetSelectedMarkerCount() const
{
    auto guard = Guard();
    // Reads the count the tracker holds; it does not count the markers' selected flags.
    return MarkerTracker()->selectedCount;
}

void EngineMarkerSettings::SetExtendedMarkerMode(bool on)
{
    auto guard = Guard();
    // Goes through the tracker's own method rather than setting a field, so the tracker decides
    // what the switch involves.
    MarkerTracker()->SetExtendedMode(on);
}

}  // namespace brennot
