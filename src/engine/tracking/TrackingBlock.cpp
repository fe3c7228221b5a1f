/*
 * Sets up and moves the search window of a tracked object inside its tracking area. SetArea and
 * MoveArea reset the block to a new area and clear its motion state; PredictSearchWindow then
 * narrows the window round the expected next position, or falls back on SelectWholeArea. The
 * window is stored twice, with the processing size beside it, and these copies are written
 * together. MoveNoiseThreshold stands apart and uses no block state.
 */
#include "engine/tracking/TrackingBlock.h"

#include <algorithm>
#include <cmath>

namespace brennot {

void TrackingBlock::MoveArea(const AreaRect& r, int windowSizePx)
{
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    winX = win2X = r.left;
    winY = win2Y = r.top;
    winW = win2W = procW = r.right - r.left;
    winH = win2H = procH = r.bottom - r.top;
    x = y = prevX = prevY = 0.0f;
    pos = prevPos = PackedPoint();
    pairX = pairY = pair2X = pair2Y = kUnknownValue;
    velX = velY = kUnknownValue;
    windowSize = windowSizePx;
    extent = 0;
    area = 0;
}

void TrackingBlock::SetArea(const AreaRect& r, int windowSizePx, int minSizePx, int maxSizePx)
{
    MoveArea(r, windowSizePx);
    minSize = minSizePx;
    maxSize = maxSizePx;
}

void TrackingBlock::SelectWholeArea()
{
    winX = left;
    winY = top;
    winW = right - left - 1;
    winH = bottom - top - 1;
    win2X = winX;
    win2Y = winY;
    win2W = procW = winW;
    win2H = procH = winH;
}

void TrackingBlock::PredictSearchWindow(PackedPoint position, PackedPoint previous, int size,
                                        const ArenaPointTest& arena)
{
    // Assumes the last step repeats: from 90 to 100 gives 110. With size 40 the window runs from
    // 90 to 130 and is 41 wide, if the area does not clip it.
    const auto px = static_cast<std::int16_t>(2 * position.x - previous.x);
    const auto py = static_cast<std::int16_t>(2 * position.y - previous.y);
    if (px <= left || px >= right || py <= top || py >= bottom || (arena && !arena(px, py))) {
        SelectWholeArea();
        return;
    }
    const int h = size / 2;
    const int x0 = std::max(px - h, left);
    const int y0 = std::max(py - h, top);
    winX = win2X = x0;
    winY = win2Y = y0;
    winW = win2W = procW = std::min(px + h, right - 1) - x0 + 1;
    winH = win2H = procH = std::min(py + h, bottom - 1) - y0 + 1;
}

double MoveNoiseThreshold(double area)
{
    // A negative area counts as 0; 64 pixels give a = 2.
    const double a = std::pow(std::max(area, 0.0) * 0.25, 0.25);
    return 3.0 *
           (((((((2.38185939636054e-8 * a - 2.08923581500737e-6) * a + 7.49108049372182e-5) * a - 0.00141277258649524) *
                   a +
               0.0150118545683949) *
                  a -
              0.0893238703708781) *
             a) +
            0.277108133232458);
}

}  // namespace brennot
