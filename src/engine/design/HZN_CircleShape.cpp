/*
 * Reuses the ellipse's outline code for a circle, overriding only the rebuild, so that a later
 * change of the half sizes leaves the stored aspect alone.
 */
#include "engine/design/HZN_CircleShape.h"

namespace brennot {

HZN_CircleShape::HZN_CircleShape(std::int32_t channel, float cx, float cy, float hw, float hh, float angle,
                                 std::int32_t op, std::int32_t label, std::int32_t lineWidth)
    : HZN_EllipseShape(kShapeCircle, channel, cx, cy, hw, hh, angle, op, label, lineWidth)
{
}

void HZN_CircleShape::Rebuild() { RebuildOutline(); }

std::unique_ptr<HZN_Shape> HZN_CircleShape::Clone() const { return CloneAs<HZN_CircleShape>(); }

}  // namespace brennot
