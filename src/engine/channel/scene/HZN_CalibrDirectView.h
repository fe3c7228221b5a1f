#pragma once
// Direct-view calibration of a channel: one reference bar (or a horizontal
// and a vertical bar) with its real length turns pixels into length units.
//
// Threading: the engine keeps two (the live calibration and an editing copy)
// and uses them under its lock only.

#include <array>
#include <cstdint>

namespace brennot {

struct CalibrationBar {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class HZN_CalibrDirectView {
public:
    enum Units { kCentimetres = 0, kInches = 1 };
    enum Type { kOneBar = 0, kTwoBars = 1 };

    /// The defaults for a frame of width x height; `initialised` stays.
    void Reset(int width, int height);
    /// Reset when not initialised, else Recompute.
    void Prepare(int width, int height);
    /// Units per pixel from the bars. A bar shorter than one pixel would give
    /// an infinite factor: its factor keeps its old value and false is
    /// returned.
    bool Recompute();
    /// A change of resolution by sx, sy.
    void Scale(float sx, float sy);

    /// Bar setters for the calibration settings: a bar shorter than one pixel
    /// (the single bar's truncated length, the horizontal bar's width, the
    /// vertical bar's height) is refused and the old bar and factors stay.
    bool SetSingleBar(const CalibrationBar& bar);
    bool SetHorizontalBar(const CalibrationBar& bar);
    bool SetVerticalBar(const CalibrationBar& bar);

    /// Length of the single bar as the factors use it: single precision,
    /// truncated.
    static int SingleBarLength(const CalibrationBar& bar);
    // Distance between two coordinates along one axis, saturated at INT_MAX:
    // bar ends come from settings files and may be anywhere in the int range.
    static int AxisSpan(int a, int b);

    bool useCalibration = false;
    double unitsPerPixelX = 1.0;
    double unitsPerPixelY = 1.0;
    double lengthHorizontal = 100.0;
    double lengthVertical = 100.0;
    double lengthSingle = 100.0;
    int units = kCentimetres;
    int type = kOneBar;
    bool initialised = false;
    int reserved = 2;
    CalibrationBar horizontalBar;
    CalibrationBar verticalBar;
    CalibrationBar singleBar;
    std::array<std::uint8_t, 3> barColourBgr{0, 255, 0};
};

}  // namespace brennot
