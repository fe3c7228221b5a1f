/*
 * Turns bars drawn on the image and their real lengths into units-per-pixel factors for x and y.
 * Recompute is the centre: changes to bars, lengths or type take effect on the factors only
 * through it. Prepare chooses between defaults and the kept bars by `initialised`, which no method
 * here sets.
 */
#include "engine/channel/scene/HZN_CalibrDirectView.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace brennot {

void HZN_CalibrDirectView::Reset(int width, int height)
{
    // For 640 x 480 the horizontal and single bars run from x 160 to 480 at y 240, giving 100 /
    // 320 = 0.3125 units per pixel.
    const int w2 = width / 2, h2 = height / 2, w4 = w2 / 2, h4 = h2 / 2;
    useCalibration = false;
    lengthHorizontal = lengthVertical = lengthSingle = 100.0;
    units = kCentimetres;
    type = kOneBar;
    reserved = 2;
    horizontalBar = {w4, h2, w4 + w2, h2};
    verticalBar = {w2, h4, w2, h4 + h2};
    singleBar = {w4, h2, w4 + w2, h2};
    barColourBgr = {0, 255, 0};
    Recompute();
}

void HZN_CalibrDirectView::Prepare(int width, int height)
{
    if (!initialised)
        Reset(width, height);
    else
        Recompute();
}

int HZN_CalibrDirectView::SingleBarLength(const CalibrationBar& b)
{
    const float dx = static_cast<float>(static_cast<double>(b.x1) - b.x2);
    const float dy = static_cast<float>(static_cast<double>(b.y1) - b.y2);
    const float length = std::sqrt(dx * dx + dy * dy);
    // Capped because converting a float beyond the int range is undefined.
    return length >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

int HZN_CalibrDirectView::AxisSpan(int a, int b)
{
    const long long span = std::llabs(static_cast<long long>(a) - b);
    return span > INT_MAX ? INT_MAX : static_cast<int>(span);
}

bool HZN_CalibrDirectView::Recompute()
{
    if (type != kOneBar) {
        const int dx = AxisSpan(horizontalBar.x1, horizontalBar.x2);
        const int dy = AxisSpan(verticalBar.y1, verticalBar.y2);
        // The axes are independent: a valid one is updated even when the other is too short and
        // the result is false.
        if (dx >= 1) unitsPerPixelX = lengthHorizontal / dx;
        if (dy >= 1) unitsPerPixelY = lengthVertical / dy;
        return dx >= 1 && dy >= 1;
    }
    const int d = SingleBarLength(singleBar);
    if (d < 1) return false;
    unitsPerPixelX = unitsPerPixelY = lengthSingle / d;
    return true;
}

void HZN_CalibrDirectView::Scale(float sx, float sy)
{
    lengthSingle = lengthSingle * std::sqrt(sx * sx + sy * sy);
    lengthHorizontal *= sx;
    lengthVertical *= sy;
    for (CalibrationBar* b : {&horizontalBar, &verticalBar, &singleBar}) {
        b->x1 = static_cast<int>(b->x1 * sx);
        b->x2 = static_cast<int>(b->x2 * sx);
        b->y1 = static_cast<int>(b->y1 * sy);
        b->y2 = static_cast<int>(b->y2 * sy);
    }
    Recompute();
}

bool HZN_CalibrDirectView::SetSingleBar(const CalibrationBar& bar)
{
    // Uses the same measure as Recompute, so a refused bar leaves the old one in place.
    if (SingleBarLength(bar) < 1) return false;
    singleBar = bar;
    Recompute();
    return true;
}

bool HZN_CalibrDirectView::SetHorizontalBar(const CalibrationBar& bar)
{
    if (AxisSpan(bar.x1, bar.x2) < 1) return false;
    horizontalBar = bar;
    Recompute();
    return true;
}

bool HZN_CalibrDirectView::SetVerticalBar(const CalibrationBar& bar)
{
    if (AxisSpan(bar.y1, bar.y2) < 1) return false;
    verticalBar = bar;
    Recompute();
    return true;
}

}  // namespace brennot
