#pragma once
// The geometry of a source's video view: how the picture is fitted into the
// view, how mouse positions become frame positions, and the size read-outs
// of shapes.

#include <string>

namespace brennot::views {

struct FittedImage {
    int width = 0;
    int height = 0;
    float scaleX = 1.0f;  // displayed width / frame width
    float scaleY = 1.0f;
};

/// Fits a frame of frameWidth x frameHeight at (0, 0) into cx x cy keeping
/// its aspect ratio (a square frame takes min(cx, cy) for both sides). A
/// missing frame size counts as 640 x 480.
FittedImage FitImage(int frameWidth, int frameHeight, int cx, int cy);

struct FramePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const FramePoint&, const FramePoint&) = default;
};
/// A client position to frame pixels: (trunc(x / scale x), trunc(y / scale y)).
FramePoint MapToFrame(int x, int y, const FittedImage& image);
/// Whether a frame position lies inside the frame (editing ignores others).
bool InsideFrame(const FramePoint& p, int frameWidth, int frameHeight);

/// The size read-out of a shape in the arena editor. kind: 0 circle, 1
/// ellipse, 2 rectangle, 3 polygon (its bounding box); zoneCircle selects the
/// horizontal factor for a zone's circle (the arena's circle takes the mean).
struct Calibration {
    bool on = false;
    bool inches = false;
    double unitsPerPixelX = 1.0;
    double unitsPerPixelY = 1.0;
};
std::string ShapeReadout(int kind, bool zoneCircle, double width, double height, const Calibration& calibration);

}  // namespace brennot::views
