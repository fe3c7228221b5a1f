#include "engine/design/HZN_CircleShape.h"

namespace brennot {

HZN_CircleShape::HZN_CircleShape(std::int32_t channel, float cx, float cy, float hw, float hh, float angle,
                                 std::int32_t op, std::int32_t label, std::int32_t lineWidth)
    : HZN_EllipseShape(kShapeCircle, channel, cx, cy, hw, hh, angle, op, label, lineWidth)
{
}

void HZN_CircleShape::Rebuild() { RebuildOutline(); }

std::unique_ptr<HZN_Shape> HZN_CircleShape::Clone() const
{
    auto c = std::make_unique<HZN_CircleShape>(channel, centerX, centerY, halfWidth, halfHeight, angle,
                                               combineOperation, labelNumber, lineWidth);
    c->CopyBaseFrom(*this);
    c->aspect = aspect;
    c->unitCircle = unitCircle;
    return c;
}

}  // namespace brennot
