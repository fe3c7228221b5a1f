/*
 * Turns pointer positions into a rotation by laying them on a virtual ball and turning from one
 * point to the next. BeginDrag stores the start point, each Drag multiplies a small turn into
 * current_ and moves that point on, and EndDrag derives the matrix and body axes from the result.
 * Drag calls made outside a drag select the constraint axis that the next drag keeps.
 */
#include "threed/Arcball.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brennot::threed {

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

// Returns the length from before the scaling; a zero vector stays as it is instead of being
// divided by 0.
float Vector3::Normalise()
{
    const float len = Length();
    if (len > 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

Vector3 Vector3::Normalised() const
{
    Vector3 copy = *this;
    copy.Normalise();
    return copy;
}

bool Vector3::IsZero() const { return std::fabs(x) < 1e-7f && std::fabs(y) < 1e-7f && std::fabs(z) < 1e-7f; }

void Vector3::ReplaceWhenZero(const Vector3& other)
{
    if (IsZero() && &other != this) *this = other;
}

Matrix16 IdentityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Quaternion Quaternion::operator*(const Quaternion& q) const
{
    Quaternion r;
    r.w = w * q.w - v.Dot(q.v);
    r.v = w * q.v + q.w * v + v.Cross(q.v);
    return r;
}

Quaternion& Quaternion::operator*=(const Quaternion& q)
{
    *this = *this * q;
    return *this;
}

float Quaternion::Length() const { return std::sqrt(w * w + v.Dot(v)); }

namespace {

Matrix16 RotationOf(const Quaternion& q, float s)
{
    const float x = q.v.x, y = q.v.y, z = q.v.z, w = q.w;
    Matrix16 m{};
    m[0] = 1 - s * (y * y + z * z);
    m[1] = s * (x * y - w * z);
    m[2] = s * (x * z + w * y);
    m[4] = s * (x * y + w * z);
    m[5] = 1 - s * (x * x + z * z);
    m[6] = s * (y * z - w * x);
    m[8] = s * (x * z - w * y);
    m[9] = s * (y * z + w * x);
    m[10] = 1 - s * (x * x + y * y);
    m[15] = 1;
    return m;
}

}  // namespace

Matrix16 Quaternion::ToMatrix() const
{
    const float n = w * w + v.Dot(v);
    // Dividing by the squared length makes a quaternion of any non-zero length give a pure
    // rotation. A zero quaternion gets factor 0 and so the identity matrix.
    return RotationOf(*this, n == 0.0f ? 0.0f : 2.0f / n);
}

UnitQuaternion::UnitQuaternion(float angle, const Vector3& axis)
{
    const float half = angle / 2.0f;
    // Half the angle is stored: a 90 degree turn gives w = 0.707 and a vector part of length
    // 0.707.
    w = static_cast<float>(std::cos(static_cast<double>(half)));
    v = static_cast<float>(std::sin(static_cast<double>(half))) * axis.Normalised();
}

UnitQuaternion::UnitQuaternion(const Quaternion& q) : Quaternion(q)
{
    const float len = Length();
    if (len > 0.0f) {
        w /= len;
        v = v * (1.0f / len);
    }
}

Matrix16 UnitQuaternion::ToMatrix() const { return RotationOf(*this, 2.0f); }

BallController::BallController()
    : body_(IdentityMatrix()),
      cameraAxes_{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}},
      bodyAxes_{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}
{
    constexpr float kPi = std::numbers::pi_v<float>;
    const Vector3 xAxis{1, 0, 0};
    const Vector3 yAxis{0, 1, 0};
    current_ = UnitQuaternion(UnitQuaternion(kPi / 2, xAxis) * UnitQuaternion(kPi / 4, yAxis) *
                              UnitQuaternion(-kPi / 6, xAxis));
}

Vector3 BallController::Normalised(float px, float py) const
{
    if (width_ <= 0 || height_ <= 0) return {};
    const float w = static_cast<float>(width_);
    const float h = static_cast<float>(height_);
    // Maps pixels to -1..1 with y pointing up: in a 200 x 100 area, pixel (150, 25) becomes (0.5,
    // 0.5).
    return {(2.0f * px - w) / w, (h - 2.0f * py) / h, 0.0f};
}

Vector3 BallController::ProjectOntoBall(float px, float py) const
{
    Vector3 p = Normalised(px, py);
    const float r2 = radius_ * radius_;
    const float d = p.x * p.x + p.y * p.y;
    // Near the centre the point lies on the sphere, further out on a hyperbola, so the root never
    // goes negative. Both meet at d = r2 / 2; with radius 1 each gives 0.707 there.
    p.z = d < r2 / 2.0f ? std::sqrt(r2 - d) : r2 / (2.0f * std::sqrt(d));
    return p;
}

Vector3 BallController::ConstrainToAxis(const Vector3& p, const Vector3& axis)
{
    // Removes the part of p along the axis, which must have unit length; the rest is scaled to
    // length 1 and flipped to the side facing the viewer.
    Vector3 onPlane = p - axis * axis.Dot(p);
    const float n = onPlane.Length();
    if (n > 0.0f) {
        if (onPlane.z < 0.0f) onPlane = -onPlane;
        return onPlane * (1.0f / n);
    }
    // Here p lies along the axis and has no direction in the plane, so a perpendicular one is
    // chosen: axis (1, 0, 0) gives (0, 1, 0).
    if (axis.z == 1.0f) return {1, 0, 0};
    return Vector3{-axis.y, axis.x, 0}.Normalised();
}

const std::array<Vector3, 3>& BallController::AxisSet() const
{
    return constraint_ == BallConstraint::kBodyAxes ? bodyAxes_ : cameraAxes_;
}

void BallController::BeginDrag(float px, float py)
{
    const Vector3 p = Normalised(px, py);
    lastX_ = p.x;
    lastY_ = p.y;
    atDown_ = current_;
    dragging_ = true;
}

void BallController::Drag(float px, float py)
{
    if (!dragging_) {
        if (constraint_ == BallConstraint::kNone) return;
        const Vector3 to = ProjectOntoBall(px, py);
        float best = -1.0f;
        for (int i = 0; i < 3; ++i) {
            // The axis whose arc passes closest to the pointer wins. For (0, 0.6, 0.8) and the
            // camera axes the products are 1, 0.8 and 0.6, so axis 0 is taken; a tie keeps the
            // lower index.
            const float dot = ConstrainToAxis(to, AxisSet()[static_cast<std::size_t>(i)]).Dot(to);
            if (dot > best) {
                best = dot;
                constraintAxis_ = i;
            }
        }
        return;
    }
    const float r2 = radius_ * radius_;
    // The stored point is already normalised, so it needs just the depth step of ProjectOntoBall.
    auto lift = [r2](Vector3 p) {
        const float d = p.x * p.x + p.y * p.y;
        p.z = d < r2 / 2.0f ? std::sqrt(r2 - d) : r2 / (2.0f * std::sqrt(d));
        return p;
    };
    Vector3 from = lift({lastX_, lastY_, 0.0f});
    Vector3 to = ProjectOntoBall(px, py);
    if (constraint_ != BallConstraint::kNone) {
        const Vector3& axis = AxisSet()[static_cast<std::size_t>(constraintAxis_)];
        from = ConstrainToAxis(from, axis);
        to = ConstrainToAxis(to, axis);
    }
    Vector3 axis = to.Cross(from);
    // Equal points have no cross product to turn about; the substitute axis is harmless because
    // the angle is then 0.
    axis.ReplaceWhenZero(Vector3{1, 0, 0});
    // A chord c spans the angle 2 * asin(c / 2r): radius 1 and chord 1 give 60 degrees. Points on
    // the hyperbola can lie more than 2r apart, and the clamp keeps asin defined.
    const float t = std::clamp((from - to).Length() / (2.0f * radius_), -1.0f, 1.0f);
    const UnitQuaternion rotation(2.0f * std::asin(t), axis);
    // Converting back to a unit quaternion removes the rounding drift of repeated products, since
    // the unit ToMatrix relies on length 1.
    current_ = UnitQuaternion(current_ * rotation);
    const Vector3 p = Normalised(px, py);
    lastX_ = p.x;
    lastY_ = p.y;
}

void BallController::EndDrag()
{
    dragging_ = false;
    lastX_ = lastY_ = 0.0f;
    body_ = current_.ToMatrix();
    // The rows of the matrix become the body axes, so a body-axis constraint follows the
    // orientation reached by the last finished drag.
    for (std::size_t i = 0; i < 3; ++i) bodyAxes_[i] = {body_[4 * i], body_[4 * i + 1], body_[4 * i + 2]};
}

}  // namespace brennot::threed
