/*
 * Turns a marker's target colour into hue, saturation and value bounds. RebuildColorModel derives
 * degrees and percent from the RGB target, and the range updates widen these by their tolerances
 * and scale them to 0..255. After a change of tolerance alone, the matching range update is
 * enough.
 */
#include "engine/tracking/HZN_Marker.h"

#include <algorithm>

#include "engine/tracking/ParallelImageOps.h"

namespace brennot {

void HZN_Marker::MoveTrackingArea(const AreaRect& rect)
{
    HZN_TrackObject::MoveTrackingArea(rect);
    workFloats.fill(-1.0f);
    distances.fill(0.0f);
    largestDistance = 0.0f;
}

// The RGB target is left alone while hue, saturation and value go to 0; RebuildColorModel derives
// them from it again.
void HZN_Marker::ResetToDefaults()
{
    ClearFrameState();
    workFloats.fill(-1.0f);
    threshold = 230;
    sensitivity = 255;
    hue = 0;
    hueTolerance = 20;
    saturation = 0;
    saturationTolerance = 20;
    value = 0;
    valueTolerance = 20;
    hueLow = hueHigh = 0;
    saturationLow = saturationHigh = 0;
    valueLow = valueHigh = 0;
    selected = false;
    colorTable.reset();
    distances.fill(0.0f);
    largestDistance = 0.0f;
    full.minSize = 5;
    half.minSize = 5 / 4;
    moveFilter = true;
}

void HZN_Marker::UpdateHueRange()
{
    // Without this case, hue 90 with tolerance 180 would put both bounds on 270 degrees.
    if (hueTolerance >= 180) {
        hueLow = 0;
        hueHigh = 255;
        return;
    }
    int low = static_cast<int>(hue) - hueTolerance;
    if (low < 0) low += 360;
    int high = static_cast<int>(hue) + hueTolerance;
    // Exactly 360 stays and maps to 255, not 0. Hue 350 with tolerance 20 gives 330 and 10
    // degrees, stored as 234 and 7.
    if (high > 360) high -= 360;
    const double k = 0.7083333333333334;
    hueLow = static_cast<std::uint16_t>(RoundToInt(low * k));
    hueHigh = static_cast<std::uint16_t>(RoundToInt(high * k));
}

void HZN_Marker::UpdateSaturationRange()
{
    // Clamping before scaling keeps the result within a byte: 95 percent with tolerance 20 gives
    // 75 and 100, stored as 191 and 255.
    const int low = std::max(0, static_cast<int>(saturation) - saturationTolerance);
    const int high = std::min(100, static_cast<int>(saturation) + saturationTolerance);
    saturationLow = static_cast<std::uint8_t>(RoundToInt(low * 2.55));
    saturationHigh = static_cast<std::uint8_t>(RoundToInt(high * 2.55));
}

void HZN_Marker::UpdateValueRange()
{
    const int low = std::max(0, static_cast<int>(value) - valueTolerance);
    const int high = std::min(100, static_cast<int>(value) + valueTolerance);
    valueLow = static_cast<std::uint8_t>(RoundToInt(low * 2.55));
    valueHigh = static_cast<std::uint8_t>(RoundToInt(high * 2.55));
}

void HZN_Marker::RebuildColorModel()
{
    const std::uint8_t pixel[4] = {targetB, targetG, targetR, 0};
    std::uint8_t hsv[4] = {};
    ParallelImageOps::ColorToHsv(pixel, 4, hsv, 4, 1, 1);
    // Whole-number division rounds down: a hue byte of 128 becomes 180 degrees. The range updates
    // read these three fields, so they follow.
    hue = static_cast<std::uint16_t>(hsv[0] * 360 / 255);
    saturation = static_cast<std::uint8_t>(hsv[1] * 100 / 255);
    value = static_cast<std::uint8_t>(hsv[2] * 100 / 255);
    UpdateHueRange();
    UpdateSaturationRange();
    UpdateValueRange();
}

}  // namespace brennot
