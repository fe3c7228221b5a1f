/*
 * Keeps a tracked object's full- and half-resolution areas in step, along with its trail and speed
 * rings. Setting an area ends in the derived class's defaults, while moving one clears the
 * per-frame state. Full-resolution data must be updated first, because the half set copies its
 * position from there.
 */
#include "engine/tracking/HZN_TrackObject.h"

namespace brennot {

namespace {

AreaRect Halved(const AreaRect& r) { return AreaRect{r.left / 2, r.top / 2, r.right / 2, r.bottom / 2}; }

}  // namespace

void HZN_TrackObject::SetArea(const AreaRect& rect, int minSize, int maxSize)
{
    full.SetArea(rect, kFullWindowSize, minSize, maxSize);
}

void HZN_TrackObject::SetAreaHalf(const AreaRect& rect, int minSize, int maxSize)
{
    // Sizes are areas, so halving both sides quarters them; a minimum of 5 becomes 1.
    half.SetArea(Halved(rect), kHalfWindowSize, minSize / 4, maxSize / 4);
    // Positions are copied unhalved, so the half set also holds them in full-resolution pixels.
    half.x = full.x;
    half.y = full.y;
    half.prevX = full.prevX;
    half.prevY = full.prevY;
}

void HZN_TrackObject::MoveArea(const AreaRect& rect) { full.MoveArea(rect, kFullWindowSize); }

void HZN_TrackObject::MoveAreaHalf(const AreaRect& rect)
{
    half.MoveArea(Halved(rect), kHalfWindowSize);
    half.x = full.x;
    half.y = full.y;
    half.prevX = full.prevX;
    half.prevY = full.prevY;
}

void HZN_TrackObject::SetTrackingArea(const AreaRect& rect)
{
    SetArea(rect, DefaultMinSize(), DefaultMaxSize());
    SetAreaHalf(rect, DefaultMinSize(), DefaultMaxSize());
    // Runs last because it is virtual: LEDs and markers replace the minimum size set above with
    // their own.
    ResetToDefaults();
}

void HZN_TrackObject::MoveTrackingArea(const AreaRect& rect)
{
    MoveArea(rect);
    MoveAreaHalf(rect);
    ClearFrameState();
}

void HZN_TrackObject::ClearFrameState()
{
    halfResolution = false;
    foundPrevious = false;
    found = false;
    framesLost = 0;
    ResetTrail();
    ellipseMajor = ellipseMinor = ellipseAngle = 0.0;
    ellipseValid = false;
    ellipseComputed = false;
    ResetSpeed();
}

// Frames without a find are pushed too, with found telling the ring whether the position counts.
void HZN_TrackObject::UpdateSpeed() { trackingRing.Push(full.x, full.y, found, ringSpan); }

void HZN_TrackObject::UpdateAnalysisSpeed() { analysisRing.Push(analysis.x, analysis.y, analysisValid, ringSpan); }

void HZN_TrackObject::ResetSpeed()
{
    trackingRing.Reset();
    // n samples enclose n - 1 intervals: 25 samples at 0.04 s span 0.96 s.
    ringSpan = (speedWindow - 1) * framePeriod;
}

void HZN_TrackObject::ResetAnalysisSpeed() { analysisRing.Reset(); }

void HZN_TrackObject::ResetTrail()
{
    trailHead = 0;
    trailTail = 0;
    trailRestart = true;
    contourList = -1;
    contourIndex = -1;
}

void HZN_TrackObject::SetSpeedWindow(int n)
{
    // Negative counts become 0. The rings take the new size before the resets below, which also
    // recompute the span.
    speedWindow = n > 0 ? n : 0;
    trackingRing.Allocate(speedWindow);
    analysisRing.Allocate(speedWindow);
    ResetSpeed();
    ResetAnalysisSpeed();
}

void HZN_TrackObject::SetFramePeriod(double seconds)
{
    framePeriod = seconds;
    // Only the span changes; samples already in the rings stay.
    ringSpan = (speedWindow - 1) * framePeriod;
}

// Hysteresis keeps a window near one limit from switching resolution each frame. With enter limits
// 320 x 240 and leave limits 160 x 120, a 200 x 100 window keeps the current mode, since its width
// is not below 160.
bool HZN_TrackObject::UseHalfResolution(int enterWidth, int enterHeight, int leaveWidth, int leaveHeight) const
{
    if (full.winW > enterWidth || full.winH > enterHeight) return true;
    if (full.winW < leaveWidth && full.winH < leaveHeight) return false;
    return halfResolution;
}

}  // namespace brennot
