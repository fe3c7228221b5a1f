/*
 * Holds the default colours of the animal's objects and passes area, timing and speed settings on
 * to them. Setting an area resets a group and, for LEDs and markers, restores the default colours;
 * moving one keeps colours and thresholds. Timing settings go through Object, which maps one
 * running index onto the separately stored groups.
 */
#include "engine/tracking/HZN_OneRat.h"

#include <cstdint>

namespace brennot {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};
// One row of the tables below. The target is the colour to look for; the other three are drawing
// colours.
struct DefaultColors {
    Rgb target, centre, fill, track;
};

// Rows follow the index in leds, so reordering them changes which LED gets which target.
constexpr DefaultColors kLedDefaults[3] = {
    {{255, 0, 0}, {255, 0, 0}, {255, 128, 128}, {255, 1, 1}},
    {{0, 255, 0}, {0, 255, 0}, {128, 255, 128}, {1, 255, 1}},
    {{0, 0, 255}, {0, 0, 255}, {128, 128, 255}, {1, 1, 255}},
};

constexpr DefaultColors kMarkerDefaults[12] = {
    {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 1, 1}},
    {{0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {1, 255, 1}},
    {{0, 0, 255}, {0, 0, 255}, {0, 0, 255}, {1, 1, 255}},
    {{255, 0, 255}, {255, 0, 255}, {255, 128, 255}, {255, 1, 255}},
    {{255, 255, 0}, {255, 255, 0}, {255, 255, 128}, {255, 255, 1}},
    {{0, 255, 255}, {0, 255, 255}, {128, 255, 255}, {1, 255, 255}},
    {{128, 0, 128}, {128, 0, 128}, {128, 64, 128}, {128, 1, 128}},
    {{0, 128, 128}, {0, 128, 128}, {64, 128, 128}, {1, 128, 128}},
    {{128, 255, 128}, {128, 255, 128}, {64, 255, 128}, {128, 255, 128}},
    {{255, 128, 128}, {255, 128, 128}, {255, 64, 128}, {255, 128, 128}},
    {{128, 128, 0}, {128, 128, 0}, {128, 128, 64}, {128, 128, 1}},
    {{128, 128, 255}, {128, 128, 255}, {128, 64, 255}, {128, 128, 255}},
};

// The centre colour also serves the contour and the window; the target colour is left to the
// caller.
void ApplyColors(HZN_TrackObject& o, const DefaultColors& c)
{
    o.cogColor.SetRaw(c.centre.r, c.centre.g, c.centre.b);
    o.contourColor.SetRaw(c.centre.r, c.centre.g, c.centre.b);
    o.windowColor.SetRaw(c.centre.r, c.centre.g, c.centre.b);
    o.fillColor.SetRaw(c.fill.r, c.fill.g, c.fill.b);
    o.trackColor.SetRaw(c.track.r, c.track.g, c.track.b);
}

}  // namespace

HZN_OneRat::HZN_OneRat()
{
    for (HZN_LED& l : leds) l.ResetToDefaults();
    for (HZN_Marker& m : markers) m.ResetToDefaults();
    body.ResetToDefaults();
    averagedCentre.ResetToDefaults();
    // The resets above leave the LED and marker colours untouched, so both tables are applied
    // separately.
    ResetLedColors();
    ResetMarkerColors();
}

void HZN_OneRat::ResetLedColors()
{
    for (int i = 0; i < kLedCount; ++i) {
        const DefaultColors& c = kLedDefaults[i];
        // Goes through the setter because it also marks the colour vector unknown.
        leds[i].SetTargetColor(c.target.r, c.target.g, c.target.b);
        ApplyColors(leds[i], c);
    }
}

void HZN_OneRat::ResetMarkerColors()
{
    for (int i = 0; i < kMarkerCount; ++i) {
        const DefaultColors& c = kMarkerDefaults[i];
        // Writes the target bytes alone. Hue, saturation, value and their bounds keep their old
        // values until RebuildColorModel runs for the marker.
        markers[i].targetR = c.target.r;
        markers[i].targetG = c.target.g;
        markers[i].targetB = c.target.b;
        ApplyColors(markers[i], c);
    }
}

void HZN_OneRat::SetTrackingAreaLeds(const AreaRect& rect)
{
    // The base method ends in the virtual ResetToDefaults, so threshold, selection and sizes
    // return to the LED defaults here too.
    for (HZN_LED& l : leds) l.SetTrackingArea(rect);
    ResetLedColors();
}

void HZN_OneRat::SetTrackingAreaMarkers(const AreaRect& rect)
{
    for (HZN_Marker& m : markers) m.SetTrackingArea(rect);
    ResetMarkerColors();
}

void HZN_OneRat::SetTrackingAreaBody(const AreaRect& rect) { body.SetTrackingArea(rect); }

void HZN_OneRat::MoveTrackingAreaLeds(const AreaRect& rect)
{
    // No colour reset follows, so a target chosen by the user survives the move.
    for (HZN_LED& l : leds) l.MoveTrackingArea(rect);
}

void HZN_OneRat::MoveTrackingAreaMarkers(const AreaRect& rect)
{
    for (HZN_Marker& m : markers) m.MoveTrackingArea(rect);
}

void HZN_OneRat::MoveTrackingAreaBody(const AreaRect& rect) { body.MoveTrackingArea(rect); }

void HZN_OneRat::SetFramePeriod(double seconds)
{
    for (int i = 0; i < kObjectCount; ++i) Object(i).SetFramePeriod(seconds);
}

void HZN_OneRat::SetSpeedWindow(int n)
{
    // Each object reallocates its speed rings and so loses its speed history, unlike a change of
    // frame period.
    for (int i = 0; i < kObjectCount; ++i) Object(i).SetSpeedWindow(n);
}

bool HZN_OneRat::AnyLedInAverage() const
{
    for (bool used : averagedCentre.ledUsed)
        if (used) return true;
    return false;
}

bool HZN_OneRat::AnyMarkerInAverage() const
{
    for (bool used : averagedCentre.markerUsed)
        if (used) return true;
    return false;
}

// Index 14 passes the first test and becomes markers[11]; 15 is the body, and anything above gives
// the averaged centre. A negative index must not be passed, as the cast would turn it into a huge
// one.
HZN_TrackObject& HZN_OneRat::Object(int i)
{
    if (i < kLedCount) return leds[static_cast<std::size_t>(i)];
    if (i < kLedCount + kMarkerCount) return markers[static_cast<std::size_t>(i - kLedCount)];
    if (i == kLedCount + kMarkerCount) return body;
    return averagedCentre;
}

// The cast selects the other overload, which picks a reference and changes nothing, so the index
// mapping exists once.
const HZN_TrackObject& HZN_OneRat::Object(int i) const { return const_cast<HZN_OneRat*>(this)->Object(i); }

}  // namespace brennot
