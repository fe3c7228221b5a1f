#pragma once
// 3x3 float matrix applied to row vectors (x, y, w). Used by shapes, zone
// labels and the renderer. Plain value type; safe to copy between threads.

#include <array>

namespace brennot {

/// A homogeneous point (x, y, w) in floats.
struct HomPoint {
    float x = 0.0f;
    float y = 0.0f;
    float w = 1.0f;
};

/// A 3x3 matrix stored row by row, m[0]..m[8]. A row vector (x, y, w) maps to
/// (x m0 + y m3 + w m6, x m1 + y m4 + w m7, x m2 + y m5 + w m8), so in a
/// product A B a point is transformed by A first, then by B.
struct Transform2D {
    std::array<float, 9> m{};  // all zero unless built by one of the makers

    static Transform2D Identity();
    static Transform2D Zero() { return Transform2D{}; }
    /// m0 = sx, m4 = sy, m8 = 1, all others 0.
    static Transform2D MakeScale(float sx, float sy);
    /// Rotation by a radians; cos and sin are evaluated in double.
    static Transform2D MakeRotation(float a);
    /// Identity with m6 = tx, m7 = ty.
    static Transform2D MakeTranslation(float tx, float ty);
    /// The ordinary matrix product a b.
    static Transform2D Multiply(const Transform2D& a, const Transform2D& b);

    HomPoint TransformPoint(float x, float y, float w = 1.0f) const;
    HomPoint TransformPoint(const HomPoint& p) const { return TransformPoint(p.x, p.y, p.w); }

    bool operator==(const Transform2D&) const = default;
};

/// The scale of zone and shape number labels. The label transforms are plain
/// translations to the label anchor at this scale.
inline constexpr float kLabelScale = 1.0f;

/// Fills the transforms of a number label at `anchor`: the first digit at the
/// anchor, and, for numbers above 9, the second digit 5 pixels to the right.
/// `second` is set to the zero matrix when the number has one digit.
void PlaceNumberLabel(const HomPoint& anchor, float scale, int number, Transform2D& first, Transform2D& second);

}  // namespace brennot
