#pragma once
// An ellipse of radii halfWidth and halfHeight, rotated by `angle`, outlined
// by 32 points. Threading: see HZN_Shape.

#include "engine/design/HZN_Shape.h"

namespace brennot {

class HZN_EllipseShape : public HZN_Shape {
public:
    static constexpr int kOutlinePoints = 32;

    HZN_EllipseShape(std::int32_t channel, float centerX, float centerY, float halfWidth, float halfHeight, float angle,
                     std::int32_t combineOperation, std::int32_t labelNumber, std::int32_t lineWidth);

    void Rebuild() override;
    std::unique_ptr<HZN_Shape> Clone() const override;

    float aspect = 1.0f;  // halfHeight / halfWidth, 1 when halfWidth <= 0
    std::array<HomPoint, kOutlinePoints> unitCircle{};

protected:
    HZN_EllipseShape(std::int32_t kind, std::int32_t channel, float centerX, float centerY, float halfWidth,
                     float halfHeight, float angle, std::int32_t combineOperation, std::int32_t labelNumber,
                     std::int32_t lineWidth);
    void RebuildOutline();
    /// A copy as a `Shape` (the ellipse or the circle): made from the
    /// geometry, then the base fields, the aspect and the unit circle taken over.
    template <class Shape>
    std::unique_ptr<HZN_Shape> CloneAs() const
    {
        auto c = std::make_unique<Shape>(channel, centerX, centerY, halfWidth, halfHeight, angle, combineOperation,
                                         labelNumber, lineWidth);
        c->CopyBaseFrom(*this);
        c->aspect = aspect;
        c->unitCircle = unitCircle;
        return c;
    }
    static float AspectOf(float halfWidth, float halfHeight)
    {
        return halfWidth > 0.0f ? halfHeight / halfWidth : 1.0f;
    }
};

}  // namespace brennot
