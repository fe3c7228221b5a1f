#pragma once
// A circle: an ellipse whose aspect is fixed when it is constructed.
// Threading: see HZN_Shape.

#include "engine/design/HZN_EllipseShape.h"

namespace brennot {

class HZN_CircleShape : public HZN_EllipseShape {
public:
    HZN_CircleShape(std::int32_t channel, float centerX, float centerY, float halfWidth, float halfHeight, float angle,
                    std::int32_t combineOperation, std::int32_t labelNumber, std::int32_t lineWidth);

    /// As the ellipse's, but `aspect` keeps its constructed value.
    void Rebuild() override;
    std::unique_ptr<HZN_Shape> Clone() const override;
};

}  // namespace brennot
