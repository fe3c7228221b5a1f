/*
 * Supplies four fixed unit corners to RebuildFrom, which turns them into the rotated outline. It
 * also serves as the base of the freehand polygon, which brings its own points.
 */
#include "engine/design/HZN_RectangleShape.h"

namespace brennot {

HZN_RectangleShape::HZN_RectangleShape(std::int32_t channel, float cx, float cy, float hw, float hh, float angle,
                                       std::int32_t op, std::int32_t label, std::int32_t lineWidth)
    : HZN_Shape(kShapeRectangle, channel, cx, cy, hw, hh, angle, op, label, lineWidth)
{
    pointCount = 4;
    outline.resize(4);
    // Inside a constructor this call resolves to this class's own Rebuild, which needs only the
    // corners initialised with the object.
    Rebuild();
}

// Leaves the outline empty and the half sizes 0; the derived class builds its outline once it has
// points.
HZN_RectangleShape::HZN_RectangleShape(std::int32_t kind, std::int32_t channel, float angle, std::int32_t op,
                                       std::int32_t label, std::int32_t lineWidth)
    : HZN_Shape(kind, channel, 0.0f, 0.0f, 0.0f, 0.0f, angle, op, label, lineWidth)
{
}

void HZN_RectangleShape::Rebuild()
{
    std::vector<std::array<float, 2>> unit(4);
    for (int i = 0; i < 4; ++i) unit[i] = {unitCorners[i].x, unitCorners[i].y};
    RebuildFrom(unit);
}

std::unique_ptr<HZN_Shape> HZN_RectangleShape::Clone() const
{
    auto c = std::make_unique<HZN_RectangleShape>(channel, centerX, centerY, halfWidth, halfHeight, angle,
                                                  combineOperation, labelNumber, lineWidth);
    // Brings over what the constructor does not take, such as the selection and handle size, and
    // replaces the outline it just built.
    c->CopyBaseFrom(*this);
    return c;
}

}  // namespace brennot
