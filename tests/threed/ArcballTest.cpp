#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "threed/Arcball.h"

namespace brennot::threed {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectMatrixNear(const Matrix16& a, const Matrix16& b, float tol = 1e-5f)
{
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

TEST(Quaternion, ProductAndMatrixTable)
{
    struct Case {
        const char* name;
        Quaternion q;
        Matrix16 m;
    };
    // A quarter turn about Z: the rotated X axis is Y; the 16 floats are
    // laid out as the formulas write them (m[1] = s(xy - wz)).
    const float c = std::sqrt(0.5f);
    const Case cases[] = {
        {"identity", Quaternion{1, {0, 0, 0}}, IdentityMatrix()},
        {"zero length gives the identity", Quaternion{0, {0, 0, 0}}, IdentityMatrix()},
        {"quarter turn about z", Quaternion{c, {0, 0, c}}, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"unnormalised half turn about x scales out",
         Quaternion{0, {2, 0, 0}},
         {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExpectMatrixNear(k.q.ToMatrix(), k.m);
    }
    // p*q: i*j = k, j*i = -k.
    const Quaternion i{0, {1, 0, 0}}, j{0, {0, 1, 0}};
    const Quaternion k = i * j, minusK = j * i;
    EXPECT_FLOAT_EQ(k.v.z, 1.0f);
    EXPECT_FLOAT_EQ(minusK.v.z, -1.0f);
    EXPECT_FLOAT_EQ(k.w, 0.0f);
    // Two quarter turns about Z are a half turn.
    const UnitQuaternion quarter(kPi / 2, Vector3{0, 0, 5});
    Quaternion half = quarter;
    half *= quarter;
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
    EXPECT_NEAR(half.v.z, 1.0f, 1e-6f);
    // The unit form uses s = 2 whatever the length.
    UnitQuaternion stretched;
    stretched.w = 2;
    EXPECT_FLOAT_EQ(stretched.ToMatrix()[0], 1.0f);
}

TEST(Vector3, CrossNormaliseAndReplaceWhenZero)
{
    const Vector3 a{1, 2, 3}, b{4, 5, 6};
    const Vector3 c = a.Cross(b);
    EXPECT_FLOAT_EQ(c.x, -3);
    EXPECT_FLOAT_EQ(c.y, 6);
    EXPECT_FLOAT_EQ(c.z, -3);
    Vector3 v{3, 0, 4};
    EXPECT_FLOAT_EQ(v.Normalise(), 5.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vector3 tiny{5e-8f, -5e-8f, 0};
    tiny.ReplaceWhenZero(Vector3{1, 0, 0});
    EXPECT_FLOAT_EQ(tiny.x, 1.0f);
    Vector3 self{0, 0, 0};
    self.ReplaceWhenZero(self);
    EXPECT_FLOAT_EQ(self.x, 0.0f);
}

class BallTest : public ::testing::Test {
protected:
    void SetUp() override { ball.SetWindowSize(400, 400); }
    BallController ball;
};

TEST_F(BallTest, StartsTiltedAndAClickWithoutMovementKeepsIt)
{
    const UnitQuaternion start = ball.Orientation();
    // The tilted start is no identity.
    EXPECT_LT(std::fabs(start.w), 0.999f);
    ball.BeginDrag(150, 120);
    ball.Drag(150, 120);
    ball.EndDrag();
    ExpectMatrixNear(ball.RotationMatrix(), start.ToMatrix());
    // The body axes are the rows of the orientation's matrix.
    const Matrix16 m = ball.BodyMatrix();
    EXPECT_FLOAT_EQ(ball.BodyAxes()[1].x, m[4]);
    EXPECT_FLOAT_EQ(ball.BodyAxes()[2].z, m[10]);
}

TEST_F(BallTest, DragTurnsByTheArcAndLongDragsStayFinite)
{
    // From the centre to a point on the sphere's rim direction: the angle
    // is 2 asin(|from - to| / 2r).
    const Quaternion before = ball.Orientation();
    ball.BeginDrag(200, 200);
    ball.Drag(240, 200);  // x = 0.2
    const Quaternion after = ball.Orientation();
    // The rotation applied is before^-1 * after; its angle from w.
    const Quaternion inverse{before.w, -before.v};
    const Quaternion step = inverse * after;
    const float r = 0.8f;
    const float fromZ = r, toZ = std::sqrt(r * r - 0.04f);
    const float chord = std::sqrt(0.04f + (fromZ - toZ) * (fromZ - toZ));
    EXPECT_NEAR(2 * std::acos(std::fabs(step.w)), 2 * std::asin(chord / (2 * r)), 1e-4f);
    // A drag far outside the ball (hyperbolic sheet, t clamped) stays a rotation.
    ball.Drag(-50000, 90000);
    ball.EndDrag();
    for (float e : ball.RotationMatrix()) EXPECT_TRUE(std::isfinite(e));
    EXPECT_NEAR(ball.Orientation().Length(), 1.0f, 1e-5f);
}

TEST_F(BallTest, ProjectionUsesTheHyperbolicSheetOutsideHalfTheRadiusSquared)
{
    struct Case {
        float px, py, z;
    };
    const float r2 = 0.64f;
    const Case cases[] = {
        {200, 200, 0.8f},                   // centre
        {240, 200, std::sqrt(r2 - 0.04f)},  // inside: d = 0.04 < 0.32
        {400, 200, r2 / 2.0f},              // d = 1: sheet, r^2 / (2 sqrt d)
        {200, 0, r2 / 2.0f},                // y up: top edge is +1
    };
    for (const Case& c : cases) EXPECT_NEAR(ball.ProjectOntoBall(c.px, c.py).z, c.z, 1e-6f) << c.px << "," << c.py;
    EXPECT_NEAR(ball.ProjectOntoBall(200, 0).y, 1.0f, 1e-6f);
}

TEST_F(BallTest, ConstraintsHoldTheRotationToTheirAxis)
{
    // On an axis the constrained form falls back to X or the XY perpendicular.
    const Vector3 onZ = BallController::ConstrainToAxis({0, 0, 1}, {0, 0, 1});
    EXPECT_FLOAT_EQ(onZ.x, 1.0f);
    const Vector3 onY = BallController::ConstrainToAxis({0, 2, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(onY.x, -1.0f);
    EXPECT_FLOAT_EQ(onY.y, 0.0f);
    // Hover picks the axis whose circle passes nearest the pointer (the
    // largest dot product, the first on a tie).
    ball.SetConstraint(BallConstraint::kCameraAxes);
    ball.Drag(200, 200);  // the centre (0, 0, 0.8) lies on the X and Y circles
    EXPECT_EQ(ball.ConstraintAxis(), 0);
    ball.Drag(399, 201);  // the right rim, lifted onto the sheet: Y's circle
    EXPECT_EQ(ball.ConstraintAxis(), 1);
    // A drag held to camera Y turns about Y only.
    ball.BeginDrag(300, 200);
    ball.Drag(200, 100);
    ball.EndDrag();
    BallController free;
    free.SetWindowSize(400, 400);
    const Quaternion start = free.Orientation();
    const Quaternion inverse{start.w, -start.v};
    const Quaternion step = inverse * ball.Orientation();
    EXPECT_NEAR(step.v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(step.v.z, 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(step.v.y), 0.1f);
}

}  // namespace
}  // namespace brennot::threed
