/*
 * Approximates an ellipse by a polygon: the constructor tabulates points of the unit circle once,
 * and each rebuild passes that table to RebuildFrom, which scales, rotates and places it.
 */
#include "engine/design/HZN_EllipseShape.h"

#include <cmath>

namespace brennot {

HZN_EllipseShape::HZN_EllipseShape(std::int32_t channel, float cx, float cy, float hw, float hh, float angle,
                                   std::int32_t op, std::int32_t label, std::int32_t lineWidth)
    : HZN_EllipseShape(kShapeEllipse, channel, cx, cy, hw, hh, angle, op, label, lineWidth)
{
}

HZN_EllipseShape::HZN_EllipseShape(std::int32_t kind, std::int32_t channel, float cx, float cy, float hw, float hh,
                                   float angle, std::int32_t op, std::int32_t label, std::int32_t lineWidth)
    : HZN_Shape(kind, channel, cx, cy, hw, hh, angle, op, label, lineWidth)
{
    aspect = AspectOf(hw, hh);
    // The angle accumulates in float, as the stored outlines were made.
    const float step = static_cast<float>(2.0 * 3.14159265358979323846 / kOutlinePoints);
    float t = 0.0f;
    for (int i = 0; i < kOutlinePoints; ++i) {
        unitCircle[i] = HomPoint{static_cast<float>(std::cos(static_cast<double>(t))),
                                 static_cast<float>(std::sin(static_cast<double>(t))), 1.0f};
        t += step;
    }
    pointCount = kOutlinePoints;
    outline.resize(kOutlinePoints);
    // The table must be filled by now. The non-virtual helper is called because a virtual Rebuild
    // would not reach a derived override from this constructor.
    RebuildOutline();
}

void HZN_EllipseShape::RebuildOutline()
{
    std::vector<std::array<float, 2>> unit(kOutlinePoints);
    for (int i = 0; i < kOutlinePoints; ++i) unit[i] = {unitCircle[i].x, unitCircle[i].y};
    RebuildFrom(unit);
}

void HZN_EllipseShape::Rebuild()
{
    RebuildOutline();
    // Refreshed here and not in RebuildOutline, which the circle calls alone to keep its aspect.
    // Half sizes of 40 and 20 give 0.5.
    aspect = AspectOf(halfWidth, halfHeight);
}

std::unique_ptr<HZN_Shape> HZN_EllipseShape::Clone() const { return CloneAs<HZN_EllipseShape>(); }

}  // namespace brennot
