#pragma once
// The small maths under the 3D view's mouse turning: a single-precision
// 3-vector, quaternions with their 4x4 rotation matrices, and the arcball
// controller that turns mouse drags into rotations (a sphere with a
// hyperbolic outer sheet), optionally held to one axis of the camera's or
// the scene's axes.
//
// Plain C++; the guides of a constraint are drawn by the view (GuideCircles
// gives what to draw). Threading: none of it is shared; the view owns its
// controller on the user-interface thread.

#include <array>

namespace brennot::threed {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    friend Vector3 operator*(float s, const Vector3& v) { return v * s; }
    float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 Cross(const Vector3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    float Length() const;
    /// Divides each component by the length (nothing for a zero vector);
    /// returns the length.
    float Normalise();
    Vector3 Normalised() const;
    /// When every component is below 1e-7 in size, takes `other`'s (unless
    /// `other` is this very vector).
    void ReplaceWhenZero(const Vector3& other);
    bool IsZero() const;
};

/// A 4x4 matrix as 16 floats in the order OpenGL's glMultMatrixf takes
/// them (m[1] is the first column's second element there).
using Matrix16 = std::array<float, 16>;
Matrix16 IdentityMatrix();

struct Quaternion {
    float w = 1.0f;
    Vector3 v;

    Quaternion operator*(const Quaternion& q) const;
    Quaternion& operator*=(const Quaternion& q);
    float Length() const;
    /// The rotation matrix of the quaternion as it is (scaled by 2 over
    /// its squared length; the identity for a zero quaternion).
    Matrix16 ToMatrix() const;
};

/// A quaternion kept at length 1.
struct UnitQuaternion : Quaternion {
    UnitQuaternion() = default;
    /// The rotation by `angle` (radians) about `axis` (normalised here).
    UnitQuaternion(float angle, const Vector3& axis);
    /// `q` divided by its length.
    explicit UnitQuaternion(const Quaternion& q);
    /// The unit form of the matrix (2 in place of 2 over the squared length).
    Matrix16 ToMatrix() const;
};

enum class BallConstraint : int { kNone = 0, kCameraAxes = 1, kBodyAxes = 2 };

class BallController {
public:
    BallController();

    /// Point in window pixels (y down).
    void BeginDrag(float px, float py);
    /// Turns the ball while dragging; while not dragging, with a
    /// constraint, picks the axis nearest the pointer.
    void Drag(float px, float py);
    void EndDrag();
    void SetWindowSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    void SetConstraint(BallConstraint c) { constraint_ = c; }
    BallConstraint Constraint() const { return constraint_; }
    int ConstraintAxis() const { return constraintAxis_; }
    bool Dragging() const { return dragging_; }
    float Radius() const { return radius_; }

    /// The rotation to apply before the scene.
    Matrix16 RotationMatrix() const { return current_.ToMatrix(); }
    const UnitQuaternion& Orientation() const { return current_; }
    /// The matrix of the orientation at the last release.
    const Matrix16& BodyMatrix() const { return body_; }
    const std::array<Vector3, 3>& BodyAxes() const { return bodyAxes_; }

    /// The ball point of window point (px, py): normalised to -1..1 and
    /// lifted onto the sphere (or its hyperbolic sheet outside it).
    Vector3 ProjectOntoBall(float px, float py) const;
    /// `p` held to the plane normal to `axis`, normalised.
    static Vector3 ConstrainToAxis(const Vector3& p, const Vector3& axis);

private:
    Vector3 Normalised(float px, float py) const;
    const std::array<Vector3, 3>& AxisSet() const;

    Matrix16 body_;
    UnitQuaternion current_;
    UnitQuaternion atDown_;
    float radius_ = 0.8f;
    int width_ = 0;
    int height_ = 0;
    float lastX_ = 0.0f;
    float lastY_ = 0.0f;
    bool dragging_ = false;
    BallConstraint constraint_ = BallConstraint::kNone;
    int constraintAxis_ = 0;
    std::array<Vector3, 3> cameraAxes_;
    std::array<Vector3, 3> bodyAxes_;
};

}  // namespace brennot::threed
