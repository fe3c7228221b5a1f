#pragma once
// Per-resolution tracking state of one tracked object: its search window, the
// tracking area, positions, sizes and velocity. Every object keeps three:
// full resolution, half resolution and the session analysis block.

#include <functional>

#include "engine/tracking/PackedPoint.h"

namespace brennot {

/// A tracking area as left, top, right, bottom.
struct AreaRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// Optional point test of the channel's arena: false rejects the point.
using ArenaPointTest = std::function<bool(int x, int y)>;

/// Marks an unknown position or velocity.
inline constexpr float kUnknownValue = -100000.0f;

struct TrackingBlock {
    int winX = 0, winY = 0, winW = 0, winH = 0;      ///< search window
    int procW = 0, procH = 0;                        ///< processing size (the window's)
    int win2X = 0, win2Y = 0, win2W = 0, win2H = 0;  ///< second window copy
    int left = 0, top = 0, right = 0, bottom = 0;    ///< tracking area
    float x = 0.0f, y = 0.0f;                        ///< centre of gravity
    float prevX = 0.0f, prevY = 0.0f;
    float pairX = 0.0f, pairY = 0.0f;  ///< kept by the LED and marker trackers
    PackedPoint pos;
    PackedPoint prevPos;
    int windowSize = 0;
    int minSize = 0;
    int maxSize = 0;
    int extent = 0;
    int area = 0;
    float velX = 0.0f, velY = 0.0f;
    float pair2X = 0.0f, pair2Y = 0.0f;  ///< kept by the marker tracker

    /// Sets area, window (the whole area), positions 0, pairs and velocity
    /// unknown, extent and area 0, window size and size limits as passed.
    void SetArea(const AreaRect& r, int windowSizePx, int minSizePx, int maxSizePx);
    /// The same without touching the size limits.
    void MoveArea(const AreaRect& r, int windowSizePx);

    /// Predicts the next search window from the packed position and previous
    /// position: the window of `size` centred on 2 x position - previous,
    /// clipped to the area; the whole area when the point lies on or outside
    /// the area or the arena test rejects it.
    void PredictSearchWindow(PackedPoint position, PackedPoint previous, int size, const ArenaPointTest& arena = {});
    /// The window of the whole tracking area.
    void SelectWholeArea();
    bool HasVelocity() const { return velX > kUnknownValue && velY > kUnknownValue; }
};

/// Movement noise threshold (pixels) for an object of `area` pixels: a
/// tracker keeps the old position unless the new centre lies farther away.
double MoveNoiseThreshold(double area);

}  // namespace brennot
