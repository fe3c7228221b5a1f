/*
 * Gives a body contour its colours at construction and puts its settings back on reset; both paths
 * call ResetDefaultColors, so they cannot drift apart.
 */
#include "engine/tracking/HZN_WholeBody.h"

namespace brennot {

HZN_WholeBody::HZN_WholeBody() { ResetDefaultColors(); }

void HZN_WholeBody::ResetDefaultColors()
{
    cogColor.SetRaw(255, 0, 0);
    contourColor.SetRaw(255, 1, 1);
    windowColor.SetRaw(255, 0, 0);
    fillColor.SetRaw(255, 255, 1);
    trackColor.SetRaw(1, 255, 1);
    noseColor.SetRaw(255, 0, 0);
    tailColor.SetRaw(0, 0, 255);
}

void HZN_WholeBody::ResetToDefaults()
{
    ClearFrameState();
    threshold = 128;
    ResetDefaultColors();
    full.minSize = 5;
    // Integer division: this stores 1.
    half.minSize = 5 / 4;
    moveFilter = true;
    severalObjects = false;
}

}  // namespace brennot
