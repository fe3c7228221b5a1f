#pragma once
// A rectangle of half sizes halfWidth and halfHeight rotated by `angle`,
// outlined by its four corners. Threading: see HZN_Shape.

#include "engine/design/HZN_Shape.h"

namespace brennot {

class HZN_RectangleShape : public HZN_Shape {
public:
    HZN_RectangleShape(std::int32_t channel, float centerX, float centerY, float halfWidth, float halfHeight,
                       float angle, std::int32_t combineOperation, std::int32_t labelNumber, std::int32_t lineWidth);

    void Rebuild() override;
    std::unique_ptr<HZN_Shape> Clone() const override;

    /// Unit corners in outline order: (1, 1), (-1, 1), (-1, -1), (1, -1).
    std::array<HomPoint, 4> unitCorners{{{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}};

protected:
    HZN_RectangleShape(std::int32_t kind, std::int32_t channel, float angle, std::int32_t combineOperation,
                       std::int32_t labelNumber, std::int32_t lineWidth);
};

}  // namespace brennot
