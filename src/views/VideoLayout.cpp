/*
 * Geometry and text only, with no shared state. FitImage yields the displayed size and the two
 * scales, MapToFrame divides view positions by those scales, and InsideFrame decides whether the
 * result is a usable pixel. ShapeReadout stands apart and turns shape sizes into text.
 */
#include "views/VideoLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/CLocale.h"

namespace brennot::views {

FittedImage FitImage(int frameWidth, int frameHeight, int cx, int cy)
{
    if (frameWidth <= 0 || frameHeight <= 0) {
        frameWidth = 640;
        frameHeight = 480;
    }
    FittedImage f;
    cx = std::max(0, cx);
    cy = std::max(0, cy);
    if (frameWidth == frameHeight) {
        f.width = f.height = std::min(cx, cy);
    } else {
        // g is the height that the full width cx would need. 640 x 480 in 800 x 500 needs 600,
        // more than 500, so the height limits and the width becomes 666.
        const double g = static_cast<double>(frameHeight) / frameWidth * cx;
        if (cy > g) {
            f.width = cx;
            f.height = static_cast<int>(g);
        } else {
            f.width = static_cast<int>(static_cast<double>(frameWidth) / frameHeight * cy);
            f.height = cy;
        }
    }
    f.scaleX = static_cast<float>(f.width) / static_cast<float>(frameWidth);
    f.scaleY = static_cast<float>(f.height) / static_cast<float>(frameHeight);
    return f;
}

FramePoint MapToFrame(int x, int y, const FittedImage& image)
{
    // An empty view gives a scale of 0. Returning (-1, -1) avoids the division, and InsideFrame
    // rejects that point.
    if (image.scaleX <= 0.0f || image.scaleY <= 0.0f) return {-1, -1};
    return {static_cast<int>(x / image.scaleX), static_cast<int>(y / image.scaleY)};
}

bool InsideFrame(const FramePoint& p, int frameWidth, int frameHeight)
{
    return p.x >= 0 && p.y >= 0 && p.x < frameWidth && p.y < frameHeight;
}

std::string ShapeReadout(int kind, bool zoneCircle, double width, double height, const Calibration& c)
{
    const char* unit = c.inches ? "in" : "cm";
    if (kind == 0) {
        if (!c.on) return platform::formatC("D = %.0f pixel", width);
        const double factor = zoneCircle ? c.unitsPerPixelX : (c.unitsPerPixelX + c.unitsPerPixelY) / 2.0;
        return platform::formatC("D = %.1f %s", width * factor, unit);
    }
    if (!c.on) {
        // The cast cuts the fraction off where %.0f rounds: 10.7 reads 10 here and 11 for the
        // other shapes.
        if (kind == 3) return platform::formatC("%d x %d pixel", static_cast<int>(width), static_cast<int>(height));
        return platform::formatC("%.0f x %.0f pixel", width, height);
    }
    return platform::formatC(c.inches ? "%.1f x %.1f in." : "%.1f x %.1f cm", width * c.unitsPerPixelX,
                             height * c.unitsPerPixelY);
}

}  // namespace brennot::views
