#pragma once
// A tracked object of a channel's animal (LED, colour marker, whole body or
// averaged centre of gravity). Each keeps its per-frame state at full and at
// half resolution, plus an analysis block for recorded sessions, two speed
// rings and a 300-point trail.
//
// Threading: owned by the channel engine's HZN_OneRat and used under the
// engine lock only.

#include <array>
#include <cstdint>

#include "engine/tracking/ObjectColor.h"
#include "engine/tracking/PackedPoint.h"
#include "engine/tracking/SpeedRing.h"
#include "engine/tracking/TrackingBlock.h"

namespace brennot {

class HZN_TrackObject {
public:
    static constexpr int kTrailCapacity = 300;
    static constexpr int kFullWindowSize = 20;
    static constexpr int kHalfWindowSize = 10;

    virtual ~HZN_TrackObject() = default;

    /// SetArea and SetAreaHalf with the object's default size limits, then
    /// ResetToDefaults.
    virtual void SetTrackingArea(const AreaRect& rect);
    /// MoveArea and MoveAreaHalf (the size limits stay), then clears the
    /// per-frame state.
    virtual void MoveTrackingArea(const AreaRect& rect);
    /// Per-frame state and factory settings.
    virtual void ResetToDefaults() = 0;

    void SetArea(const AreaRect& rect, int minSize, int maxSize);
    void SetAreaHalf(const AreaRect& rect, int minSize, int maxSize);
    void MoveArea(const AreaRect& rect);
    void MoveAreaHalf(const AreaRect& rect);

    void UpdateSpeed();
    void UpdateAnalysisSpeed();
    double GetSpeed() const { return trackingRing.Speed(); }
    /// False while the speed is stale (fewer than N found frames since a loss).
    bool HasSpeed() const { return trackingRing.Valid(); }
    double GetAnalysisSpeed() const { return analysisRing.Speed(); }
    void ResetSpeed();
    void ResetAnalysisSpeed();
    /// Trail head and tail 0, restart flag set, no contour.
    void ResetTrail();
    /// Frees and reallocates both rings for n points, then clears both.
    void SetSpeedWindow(int n);
    void SetFramePeriod(double seconds);
    void SetWindowColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { windowColor.SetNonBlack(r, g, b); }
    void SetMoveFilter(bool on) { moveFilter = on; }
    bool HasEllipse() const { return ellipseMajor > 0.0 && ellipseMinor > 0.0 && ellipseValid; }

    /// Half-resolution choice with hysteresis from the full-resolution window:
    /// true above enterWidth or enterHeight, false below both leave limits,
    /// otherwise the current flag.
    bool UseHalfResolution(int enterWidth, int enterHeight, int leaveWidth, int leaveHeight) const;

    TrackingBlock& Working() { return halfResolution ? half : full; }
    const TrackingBlock& Working() const { return halfResolution ? half : full; }

    /// Default smallest and largest object size (pixels of area) at full
    /// resolution.
    virtual int DefaultMinSize() const { return 5; }
    virtual int DefaultMaxSize() const { return 10000; }

    TrackingBlock full;
    TrackingBlock half;
    TrackingBlock analysis;
    bool halfResolution = false;
    bool foundPrevious = false;
    bool found = false;
    int framesLost = 0;
    bool analysisValid = false;

    ObjectColor cogColor;
    ObjectColor contourColor;
    ObjectColor fillColor;
    ObjectColor windowColor;
    ObjectColor trackColor;

    int contourList = -1;    ///< contour-set slot of the overlay, -1 none
    int contourIndex = -1;   ///< the object's own contour in that set, -1 none
    int contourOffsetX = 0;  ///< added to the contour's points
    int contourOffsetY = 0;

    double ellipseMajor = 0.0;
    double ellipseMinor = 0.0;
    double ellipseAngle = 0.0;
    bool ellipseValid = false;
    bool ellipseComputed = false;
    bool drawEllipse = false;     ///< draw the fitted ellipse in place of the contour
    bool severalObjects = false;  ///< the object's contour set holds several objects

    std::array<PackedPoint, kTrailCapacity> trail{};
    int trailHead = 0;
    int trailTail = 0;
    bool trailRestart = true;
    unsigned trailGeneration = 0;  ///< the overlay's partial-track generation the ring was drawn in

    bool sendCoordinates = false;
    bool moveFilter = true;

    int speedWindow = 0;
    double framePeriod = 1.0 / 30.0;
    double ringSpan = 0.0;
    SpeedRing trackingRing;
    SpeedRing analysisRing;

protected:
    /// Found and half flags, lost counter, trail, contour, ellipse and speed.
    void ClearFrameState();
};

}  // namespace brennot
