/*
 * Extends the shared tracking-area handling with the LED's colour measurements and distances,
 * which a move or a reset discards while the target colour stays.
 */
#include "engine/tracking/HZN_LED.h"

namespace brennot {

void HZN_LED::MoveTrackingArea(const AreaRect& rect)
{
    HZN_TrackObject::MoveTrackingArea(rect);
    colorVector.fill(-1.0f);
    measuredColor.fill(-1.0f);
    distances.fill(0.0f);
    largestDistance = 0.0f;
}

void HZN_LED::ResetToDefaults()
{
    ClearFrameState();
    colorVector.fill(-1.0f);
    measuredColor.fill(-1.0f);
    distances.fill(0.0f);
    largestDistance = 0.0f;
    resetFlag = true;
    threshold = 130;
    secondLevel = 230;
    selected = false;
    full.minSize = 5;
    // Gives 1: halving both sides quarters an area, and the division truncates.
    half.minSize = 5 / 4;
    moveFilter = true;
}

void HZN_LED::SetTargetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    targetR = r;
    targetG = g;
    targetB = b;
    colorVector.fill(-1.0f);
}

}  // namespace brennot
