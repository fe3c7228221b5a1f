/*
 * Keeps the averaged centre's flags, colours and motion state, and ignores the rectangle both area
 * calls receive. Setting an area is a full reset, while moving one leaves the selection and
 * colours alone.
 */
#include "engine/tracking/HZN_AvCG.h"

namespace brennot {

HZN_AvCG::HZN_AvCG()
{
    markerUsed.fill(true);
    ledUsed.fill(true);
    ResetDefaultColors();
}

void HZN_AvCG::ResetDefaultColors()
{
    cogColor.SetRaw(255, 0, 0);
    contourColor.SetRaw(255, 1, 1);
    windowColor.SetRaw(255, 0, 0);
    fillColor.SetRaw(255, 255, 1);
    trackColor.SetRaw(1, 255, 1);
}

void HZN_AvCG::SetTrackingArea(const AreaRect&) { ResetToDefaults(); }

void HZN_AvCG::MoveTrackingArea(const AreaRect&)
{
    // ClearFrameState is not called, so framesLost and the ellipse values survive a move.
    ResetTrail();
    found = false;
    foundPrevious = false;
    halfResolution = false;
    ResetSpeed();
    moveFilter = true;
}

void HZN_AvCG::ResetToDefaults()
{
    ClearFrameState();
    show = false;
    markerUsed.fill(true);
    ledUsed.fill(true);
    ResetDefaultColors();
    sendCoordinates = false;
}

}  // namespace brennot
