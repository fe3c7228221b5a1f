/*
 * Builds and combines 3 x 3 transforms for row vectors: a point is multiplied from the left and
 * the translation sits in m[6] and m[7]. PlaceNumberLabel chains these pieces to position a number
 * label.
 */
#include "engine/design/Transform2D.h"

#include <cmath>

namespace brennot {

Transform2D Transform2D::Identity()
{
    Transform2D t;
    t.m[0] = t.m[4] = t.m[8] = 1.0f;
    return t;
}

Transform2D Transform2D::MakeScale(float sx, float sy)
{
    Transform2D t;
    t.m[0] = sx;
    t.m[4] = sy;
    t.m[8] = 1.0f;
    return t;
}

Transform2D Transform2D::MakeRotation(float a)
{
    // Only some entries are assigned, so the others must be zero after default construction.
    Transform2D t;
    const double c = std::cos(static_cast<double>(a));
    const double s = std::sin(static_cast<double>(a));
    // A positive angle turns +x towards +y, which is clockwise on screen when y points down.
    t.m[0] = static_cast<float>(c);
    t.m[1] = static_cast<float>(s);
    t.m[3] = static_cast<float>(-s);
    t.m[4] = static_cast<float>(c);
    t.m[8] = 1.0f;
    return t;
}

Transform2D Transform2D::MakeTranslation(float tx, float ty)
{
    Transform2D t = Identity();
    t.m[6] = tx;
    t.m[7] = ty;
    return t;
}

Transform2D Transform2D::Multiply(const Transform2D& a, const Transform2D& b)
{
    Transform2D r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The product applies a first and b second; swapping them changes the result.
            r.m[i * 3 + j] = a.m[i * 3 + 0] * b.m[0 * 3 + j] + a.m[i * 3 + 1] * b.m[1 * 3 + j] +
                             a.m[i * 3 + 2] * b.m[2 * 3 + j];
        }
    }
    return r;
}

HomPoint Transform2D::TransformPoint(float x, float y, float w) const
{
    // With w = 0 the translation drops out; the result is not divided by its w.
    return HomPoint{x * m[0] + y * m[3] + w * m[6], x * m[1] + y * m[4] + w * m[7], x * m[2] + y * m[5] + w * m[8]};
}

void PlaceNumberLabel(const HomPoint& anchor, float scale, int number, Transform2D& first, Transform2D& second)
{
    const Transform2D s = Transform2D::MakeScale(scale, scale);
    first = Transform2D::Multiply(s, Transform2D::MakeTranslation(anchor.x, anchor.y));
    if (number > 9) {
        // Translation comes after scaling, so the shift of 5 is not scaled.
        second = Transform2D::Multiply(s, Transform2D::MakeTranslation(anchor.x + 5.0f, anchor.y));
    } else {
        second = Transform2D::Zero();
    }
}

}  // namespace brennot
