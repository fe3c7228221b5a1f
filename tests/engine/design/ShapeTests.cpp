// Shapes: point-in-shape at the half-open edges of every kind, geometry
// rules (scale floors, aspect, labels), polygon normalisation and the
// editing queries of the video view.

#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_EllipseShape.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/design/HZN_RectangleShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace brennot {
namespace {

// Builds a polygon from frame coordinates. Normalising comes after the last point, because it
// needs the box around all of them. Its result is dropped here, so a test that checks for
// degenerate input has to call NormalizePoints itself.
std::unique_ptr<HZN_FreehandShape> makePolygon(std::initializer_list<PointF> pts, float angle = 0.0f)
{
    auto p = std::make_unique<HZN_FreehandShape>(0, angle, 3, 0, 2);
    for (const PointF& q : pts) p->AddPoint(q.x, q.y);
    p->NormalizePoints();
    return p;
}

// One point with its expected answer; the text in what is printed when the answer differs.
struct ContainsCase {
    const char* what;
    int x, y;
    bool inside;
};

// Takes the base class, so each kind of shape is asked through the same interface. EXPECT lets the
// remaining cases run after a mismatch.
void expectCases(const HZN_Shape& shape, std::initializer_list<ContainsCase> cases)
{
    for (const ContainsCase& c : cases)
        EXPECT_EQ(shape.ContainsPoint(c.x, c.y), c.inside) << c.what << " (" << c.x << ", " << c.y << ")";
}

TEST(ShapeContainsPoint, RectangleIsHalfOpen)
{
    // Box x 10..30, y 15..25.
    HZN_RectangleShape r(0, 20, 20, 10, 5, 0, 3, 0, 2);
    // The box holds columns 10 to 29 and rows 15 to 24. A corner is inside only if both its edges
    // are, so top-left counts while bottom-left fails on its row. Two boxes that share an edge
    // therefore do not both contain the pixels on it.
    expectCases(r, {
                       {"top-left corner", 10, 15, true},
                       {"upper edge", 20, 15, true},
                       {"left edge", 10, 20, true},
                       {"inside next to the lower right corner", 29, 24, true},
                       {"lower edge", 20, 25, false},
                       {"right edge", 30, 20, false},
                       {"just above", 20, 14, false},
                       {"just left", 9, 20, false},
                       {"bottom-left corner", 10, 25, false},
                   });
}

TEST(ShapeContainsPoint, CircleTopAndLeftAreInsideBottomAndRightOutside)
{
    HZN_CircleShape c(0, 50, 50, 20, 20, 0, 3, 0, 2);
    // The point (65, 65) is 15 * sqrt(2) = 21.2 from the centre, beyond even the true circle of
    // radius 20. At (63, 63) the distance is 18.4, within the 32-gon, whose sides come no closer
    // to the centre than about 19.9.
    expectCases(c, {
                       {"centre", 50, 50, true},
                       {"top vertex", 50, 30, true},
                       {"bottom vertex", 50, 70, false},
                       {"left vertex", 30, 50, true},
                       {"right vertex", 70, 50, false},
                       {"above the top", 50, 29, false},
                       {"just inside the bottom", 50, 69, true},
                       {"diagonal outside the 32-gon", 65, 65, false},
                       {"diagonal inside", 63, 63, true},
                   });
}

TEST(ShapeContainsPoint, RotatedEllipseAndRectangle)
{
    // A 40 x 10 ellipse turned a quarter turn stands upright: y 60..140, x 90..110.
    HZN_EllipseShape e(0, 100, 100, 40, 10, std::numbers::pi_v<float> / 2, 3, 0, 2);
    // The quarter turn swaps the half sizes 40 and 10. The turned vertices are rounded floats and
    // may miss whole pixels slightly, so these points stay at least one pixel off the outline.
    expectCases(e, {
                       {"near the top", 100, 61, true},
                       {"above the top", 100, 59, false},
                       {"near the bottom", 100, 139, true},
                       {"below the bottom", 100, 141, false},
                       {"beside, outside the narrow side", 112, 100, false},
                       {"inside the narrow side", 108, 100, true},
                   });
    // A square turned by 45 degrees is a diamond of half diagonal 28.28.
    HZN_RectangleShape d(0, 100, 100, 20, 20, std::numbers::pi_v<float> / 4, 3, 0, 2);
    // A point is inside while |dx| + |dy| is below 28.28. At (86, 86) the sum is 28, at (85, 85)
    // it is 30. The top tip is at y = 71.7, between the tested rows 73 and 70.
    expectCases(d, {
                       {"centre", 100, 100, true},
                       {"near the top tip", 100, 73, true},
                       {"past the top tip", 100, 70, false},
                       {"inside a slanted side", 86, 86, true},
                       {"outside a slanted side", 85, 85, false},
                   });
}

TEST(ShapeContainsPoint, PolygonTriangle)
{
    // Right triangle (10, 10), (50, 10), (10, 50): the hypotenuse is a right-hand edge.
    auto t = makePolygon({{10, 10}, {50, 10}, {10, 50}});
    ASSERT_EQ(t->OutlineSize(), 3);
    // The hypotenuse is x + y = 60. As a right-hand edge it is excluded, so (30, 30) is out and
    // (29, 30) is in. In row 49 it stands at x = 11, which leaves x = 10 as the single pixel
    // inside.
    expectCases(*t, {
                        {"top-left vertex", 10, 10, true},
                        {"top edge near its right end", 49, 10, true},
                        {"top-right vertex", 50, 10, false},
                        {"on the hypotenuse", 30, 30, false},
                        {"left of the hypotenuse", 29, 30, true},
                        {"bottom vertex", 10, 50, false},
                        {"left edge just above the bottom vertex", 10, 49, true},
                    });
}

TEST(ShapeContainsPoint, FewerThanTwoVerticesContainNothing)
{
    // Neither points nor a call to NormalizePoints: the query has to cope with an empty outline.
    auto empty = std::make_unique<HZN_FreehandShape>(0, 0.0f, 3, 0, 2);
    EXPECT_FALSE(empty->ContainsPoint(0, 0));
    auto one = makePolygon({{5, 5}});
    // Asks for the vertex itself, the one place where a single point could be taken for a hit.
    EXPECT_FALSE(one->ContainsPoint(5, 5));
}

TEST(ShapeGeometry, ScaleRaisesCentreAndHalfSizesToOne)
{
    HZN_RectangleShape r(0, 5, 5, 5, 5, 0, 3, 0, 2);
    // 5 * 0.1 is 0.5 for the centre and for the half sizes, and each is raised to 1 on its own.
    r.Scale(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(r.centerX, 1.0f);
    EXPECT_FLOAT_EQ(r.centerY, 1.0f);
    EXPECT_FLOAT_EQ(r.halfWidth, 1.0f);
    EXPECT_FLOAT_EQ(r.halfHeight, 1.0f);
    float x = 0, y = 0;
    // Outline point 0 is the lower right corner, centre plus half size: 1 + 1 = 2. This shows that
    // Scale has also refreshed the outline, since Rebuild is not called here.
    ASSERT_TRUE(r.GetOutlinePoint(0, x, y));
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
}

TEST(ShapeGeometry, ZeroRadiusCircleIsAVerticalLineUntilScaled)
{
    HZN_CircleShape c(0, 40, 40, 0, 10, 0, 3, 0, 2);
    // The ratio of half height to half width would be 10 / 0; a zero width gives 1 instead.
    EXPECT_FLOAT_EQ(c.aspect, 1.0f);
    for (const PointD& p : c.outline) EXPECT_DOUBLE_EQ(p.x, 40.0);
    // Left and right edges coincide at x = 40, and the right one is excluded, so not even the
    // centre is inside.
    EXPECT_FALSE(c.ContainsPoint(40, 40));
    // A factor of 1 changes no size by itself, but the floor of 1 still applies and gives the line
    // a width.
    c.Scale(1.0f, 1.0f);
    EXPECT_GE(c.halfWidth, 1.0f);
    EXPECT_GE(c.halfHeight, 1.0f);
}

TEST(ShapeGeometry, EllipseAspectFollowsRebuildButCircleKeepsIts)
{
    HZN_EllipseShape e(0, 50, 50, 20, 10, 0, 3, 0, 2);
    HZN_CircleShape c(0, 50, 50, 20, 10, 0, 3, 0, 2);
    EXPECT_FLOAT_EQ(e.aspect, 0.5f);
    EXPECT_FLOAT_EQ(c.aspect, 0.5f);
    // The sizes are plain fields; writing them updates nothing else until Rebuild runs.
    e.halfHeight = c.halfHeight = 40;
    e.Rebuild();
    c.Rebuild();
    // The ellipse takes 40 / 20 = 2 from its new sizes, while the circle holds on to the 10 / 20
    // it was constructed with.
    EXPECT_FLOAT_EQ(e.aspect, 2.0f);
    EXPECT_FLOAT_EQ(c.aspect, 0.5f);
}

TEST(ShapeGeometry, ClonesKeepTheirKindAspectAndOutline)
{
    HZN_EllipseShape e(1, 50, 40, 20, 10, 0.5f, 2, 3, 4);
    HZN_CircleShape c(1, 50, 40, 20, 10, 0.5f, 2, 3, 4);
    // A circle is also an ellipse by inheritance, so one loop over base pointers covers both
    // kinds.
    for (HZN_EllipseShape* original : {&e, static_cast<HZN_EllipseShape*>(&c)}) {
        // The sizes would give 10 / 20 = 0.5, so a clone that recomputed the ratio instead of
        // copying it would fail below.
        original->aspect = 0.25f;  // a stored aspect the geometry does not give
        original->selected = true;
        const std::unique_ptr<HZN_Shape> copy = original->Clone();
        // The raw pointer borrows from copy, which keeps ownership, so it is valid until the end
        // of this loop pass.
        auto* clone = dynamic_cast<HZN_EllipseShape*>(copy.get());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->kind, original->kind);
        // The cast to a circle has to succeed for the copy of c and fail for the copy of e. A
        // Clone that fell back to the base version would turn a circle into a plain ellipse.
        EXPECT_EQ(dynamic_cast<HZN_CircleShape*>(copy.get()) != nullptr, original == &c);
        EXPECT_FLOAT_EQ(clone->aspect, 0.25f);
        EXPECT_TRUE(clone->selected);
        EXPECT_EQ(clone->combineOperation, 2);
        EXPECT_EQ(clone->labelNumber, 3);
        // ASSERT, because the loop below indexes both outlines with the clone's size.
        ASSERT_EQ(clone->outline.size(), original->outline.size());
        for (std::size_t i = 0; i < clone->outline.size(); ++i) {
            EXPECT_DOUBLE_EQ(clone->outline[i].x, original->outline[i].x);
            EXPECT_DOUBLE_EQ(clone->outline[i].y, original->outline[i].y);
        }
    }
}

TEST(ShapeGeometry, HandlesSurroundTheBoxAndLabelSitsInsideTheLeftSide)
{
    HZN_RectangleShape r(0, 100, 50, 20, 10, 0, 3, 8, 3);
    // handleSize 4: corners at +-24, +-14.
    EXPECT_FLOAT_EQ(r.handles[0].x, 76);
    // Handle 0 is the top-left one: 50 - 10 - 4 = 36. Handle 3 is the middle of the right side and
    // handle 4 the lower right corner, so the numbers run clockwise on screen.
    EXPECT_FLOAT_EQ(r.handles[0].y, 36);
    EXPECT_FLOAT_EQ(r.handles[4].x, 124);
    EXPECT_FLOAT_EQ(r.handles[4].y, 64);
    EXPECT_FLOAT_EQ(r.handles[3].x, 124);
    EXPECT_FLOAT_EQ(r.handles[3].y, 50);
    // The anchor is 6 pixels in from the left side at x = 80, at the height of the centre.
    EXPECT_FLOAT_EQ(r.labelAnchor.x, 100 + 6 - 20);
    EXPECT_FLOAT_EQ(r.labelAnchor.y, 50);
    // Label number 8 is drawn as 9: one digit.
    EXPECT_EQ(r.labelTransform2, Transform2D::Zero());
    // Elements 6 and 7 of the matrix hold the x and y translation.
    EXPECT_FLOAT_EQ(r.labelTransform1.m[6], r.labelAnchor.x);
    r.labelNumber = 9;  // drawn as 10: two digits
    // The label transforms are derived from labelNumber in Rebuild, so the assignment alone would
    // leave the second digit at zero.
    r.Rebuild();
    // The second digit stands 5 pixels right of the anchor on the same height.
    EXPECT_FLOAT_EQ(r.labelTransform2.m[6], r.labelAnchor.x + 5);
    EXPECT_FLOAT_EQ(r.labelTransform2.m[7], r.labelAnchor.y);
}

TEST(ShapeGeometry, TypeNames)
{
    EXPECT_EQ(HZN_Shape::GetTypeName(0), "Circle");
    EXPECT_EQ(HZN_Shape::GetTypeName(1), "Ellipse");
    EXPECT_EQ(HZN_Shape::GetTypeName(2), "Rectangle");
    EXPECT_EQ(HZN_Shape::GetTypeName(3), "Polygon");
    // Codes on both sides of the range 0 to 3 get a fallback name, so a bad kind does not index
    // past a table.
    EXPECT_EQ(HZN_Shape::GetTypeName(7), "N/A");
    EXPECT_EQ(HZN_Shape::GetTypeName(-1), "N/A");
}

TEST(ShapeGeometry, TransformsComposeLeftToRight)
{
    // Scaling comes first: (1, 1) becomes (2, 3) and then (12, 23). In the opposite order the
    // result would be (22, 63).
    const Transform2D f = Transform2D::Multiply(Transform2D::MakeScale(2, 3), Transform2D::MakeTranslation(10, 20));
    const HomPoint p = f.TransformPoint(1, 1);
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    const HomPoint q = Transform2D::MakeRotation(std::numbers::pi_v<float> / 2).TransformPoint(1, 0);
    // The float value of pi / 2 is rounded, so its cosine is tiny but not exactly 0; hence NEAR.
    // With y pointing down, a positive angle turns clockwise on screen.
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);
}

TEST(PolygonNormalisation, BoxBecomesUnitSquareAndOutlineReturnsToThePoints)
{
    auto p = makePolygon({{10, 20}, {50, 20}, {50, 60}, {30, 40}});
    // The box is x 10..50, y 20..60, so its centre is (30, 40) and both half sizes are 20. It is
    // the middle of the box, not the mean of the vertices.
    EXPECT_FLOAT_EQ(p->centerX, 30);
    EXPECT_FLOAT_EQ(p->centerY, 40);
    EXPECT_FLOAT_EQ(p->halfWidth, 20);
    EXPECT_FLOAT_EQ(p->halfHeight, 20);
    // Stored points are relative to the box: (10 - 30) / 20 = -1 and (20 - 40) / 20 = -1. Vertex 3
    // sits on the centre and becomes (0, 0).
    EXPECT_EQ(p->points[0], (PointF{-1, -1}));
    EXPECT_EQ(p->points[3], (PointF{0, 0}));
    // The way back is 1 * 20 + 30 = 50 and 1 * 20 + 40 = 60, exact in floating point, so plain
    // equality works.
    EXPECT_EQ(p->outline[2], (PointD{50, 60}));
    EXPECT_EQ(p->minX, 10);
    // Beside each extreme value the polygon remembers which vertex holds it: the largest y, 60,
    // belongs to vertex 2.
    EXPECT_EQ(p->maxYIndex, 2);
}

TEST(PolygonNormalisation, PointsOnOneLineStayFiniteAndAreReported)
{
    // The first set has no width and the second no height. Dividing by such a half size would give
    // infinity or NaN, which would then spread into the outline.
    for (auto pts : {std::initializer_list<PointF>{{10, 5}, {10, 20}, {10, 40}},
                     std::initializer_list<PointF>{{5, 7}, {25, 7}, {40, 7}}}) {
        auto p = std::make_unique<HZN_FreehandShape>(0, 0.0f, 3, 0, 2);
        for (const PointF& q : pts) p->AddPoint(q.x, q.y);
        // False reports the flat box, but the points are still normalised, as the checks below
        // rely on them.
        EXPECT_FALSE(p->NormalizePoints());
        for (const PointF& q : p->points) {
            EXPECT_TRUE(std::isfinite(q.x));
            EXPECT_TRUE(std::isfinite(q.y));
        }
        const auto first = *pts.begin();
        EXPECT_NEAR(p->outline[0].x, first.x, 1e-4);
        EXPECT_NEAR(p->outline[0].y, first.y, 1e-4);
        // A line has no interior, so even its own first vertex is outside.
        EXPECT_FALSE(p->ContainsPoint(static_cast<int>(first.x), static_cast<int>(first.y)));
    }
    auto ok = makePolygon({{0, 0}, {10, 0}, {0, 10}});
    auto again = std::make_unique<HZN_FreehandShape>(0, 0.0f, 3, 0, 2);
    again->AddPoint(0, 0);
    again->AddPoint(10, 0);
    again->AddPoint(0, 10);
    // The counterpart of the flat sets: three points that span an area are reported with true.
    EXPECT_TRUE(again->NormalizePoints());
}

TEST(PolygonNormalisation, MovingAVertexRenormalisesFromTheIntegerBox)
{
    auto p = makePolygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    // Vertex 1 moves from x = 50 to 71, which stretches the box to 10..71.
    ASSERT_TRUE(p->MoveOutlineVertex(71, 10, 1));
    EXPECT_EQ(p->maxX, 71);
    EXPECT_EQ(p->maxXIndex, 1);
    EXPECT_FLOAT_EQ(p->centerX, 40);  // 10 + 61 / 2 in integers
    // 61 / 2 is 30 in integers, so the moved vertex normalises to (71 - 40) / 30 = 1.03. Stored
    // points may thus lie slightly beyond 1, and cutting them off there would shift the vertex to
    // 70.
    EXPECT_FLOAT_EQ(p->halfWidth, 30);
    EXPECT_NEAR(p->outline[1].x, 71, 1e-4);
    // A vertex that did not move has to be normalised again too. With its old value 1 it would
    // come back at 40 + 30 = 70 instead of 50.
    EXPECT_NEAR(p->outline[2].x, 50, 1e-4);
    // Four vertices have the indices 0 to 3; one past the end and a negative index are both
    // refused.
    EXPECT_FALSE(p->MoveOutlineVertex(0, 0, 4));
    EXPECT_FALSE(p->MoveOutlineVertex(0, 0, -1));
    // Collapsing the box to one pixel wide keeps the outline finite.
    auto q = makePolygon({{10, 10}, {11, 10}, {11, 30}});
    // The x values are now 10, 11 and 10, and half of 11 - 10 is 0 in integers, so dividing by it
    // directly would not stay finite.
    ASSERT_TRUE(q->MoveOutlineVertex(10, 30, 2));
    for (const PointD& v : q->outline) EXPECT_TRUE(std::isfinite(v.x));
}

TEST(ShapeEditing, QueriesUseTheirTolerances)
{
    HZN_RectangleShape r(0, 100, 100, 20, 10, 0, 3, 0, 2);  // x 80..120, y 90..110
    // The point is 2.5 and 1 pixels off. Outline vertex 0 is the lower right corner, whereas
    // handle 0 is the top-left one, so the two numberings must not be mixed.
    EXPECT_EQ(r.FindOutlineVertex(122.5f, 111.0f), 0);      // corner (120, 110)
    EXPECT_EQ(r.FindOutlineVertex(124.0f, 110.0f), -1);     // 4 away is too far
    EXPECT_EQ(r.FindHandle(76, 86), 0);                     // handle 0 at (76, 86)
    // The point is a corner of the shape itself, 4 pixels from the handle on both axes. The
    // horizontal and vertical limits differ: 5 is excluded across, 4 is included down.
    EXPECT_EQ(r.FindHandle(80, 90), 0);                     // |dy| 4 <= 4, |dx| 4 < 5
    EXPECT_EQ(r.FindHandle(81, 86), -1);                    // |dx| 5 is not < 5
    // An offset of 1.5 on one axis counts as different; 1 on both axes, as in the next check, does
    // not.
    EXPECT_TRUE(r.VertexDiffers(121.5f, 110.0f, 0));
    EXPECT_FALSE(r.VertexDiffers(121.0f, 109.0f, 0));
    // An index beyond the four corners answers false instead of reading past the outline.
    EXPECT_FALSE(r.VertexDiffers(0, 0, 9));
    // Open polyline: (120,110) -> (80,110) -> (80,90) -> (120,90); closing edge untested.
    EXPECT_TRUE(r.IsNearOutline(100, 113));
    // Row 113 is 3 pixels below the edge y = 110 and counts as near; 4 pixels is too far.
    EXPECT_FALSE(r.IsNearOutline(100, 114));
    EXPECT_TRUE(r.IsNearOutline(77, 100));
    EXPECT_FALSE(r.IsNearOutline(123, 100));  // the closing edge
    EXPECT_FALSE(r.IsNearOutline(80, 110));   // a vertex is not strictly between
}

TEST(ShapeEditing, FitsInFrameAllowsMovesBackInside)
{
    HZN_RectangleShape r(0, 100, 100, 20, 10, 0, 3, 0, 2);  // handle box 48 x 28
    EXPECT_TRUE(r.FitsInFrame(100, 100, 640, 480));
    // The handle box would begin at 10 - 24 = -14, and the move from 100 to 10 goes further
    // towards that border.
    EXPECT_FALSE(r.FitsInFrame(10, 100, 640, 480));  // leaves on the left, moving left
    r.centerX = 5;
    // From 5 to 10 the left side goes from -19 to -14. It is still outside, but a shape that is
    // already out must be able to return.
    EXPECT_TRUE(r.FitsInFrame(10, 100, 640, 480));  // still out, but moving right
    // 630 + 24 = 654 is beyond the width of 640, and the move goes right.
    EXPECT_FALSE(r.FitsInFrame(630, 100, 640, 480));
}

TEST(ShapeEditing, CrossingTests)
{
    // A bow tie: edges 0-1 and 2-3 cross.
    auto bow = makePolygon({{0, 0}, {40, 40}, {40, 0}, {0, 40}});
    // Vertex 1 owns the edges 0-1 and 1-2; the first meets 2-3 at (20, 20).
    EXPECT_TRUE(bow->VertexEdgesCross(1));
    auto square = makePolygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    // Neighbouring edges share a vertex, and that contact must not be taken for a crossing.
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(square->VertexEdgesCross(n)) << n;

    HZN_FreehandShape drawing(0, 0.0f, 3, 0, 2);
    drawing.AddPoint(0, 0);
    drawing.AddPoint(40, 0);
    EXPECT_FALSE(drawing.NewSegmentCrosses(20, -20));  // fewer than 3 points
    drawing.AddPoint(40, 40);
    // The new segment starts at the last point, (40, 40), and passes y = 0 at x = 24, between the
    // ends 0 and 40 of the first segment.
    EXPECT_TRUE(drawing.NewSegmentCrosses(20, -10));  // back across the first segment
    // This segment runs along y = 40, away from the first segment, and touches the second one just
    // at their common point.
    EXPECT_FALSE(drawing.NewSegmentCrosses(0, 40));

    HZN_FreehandShape closing(0, 0.0f, 3, 0, 2);
    // The points stay in frame coordinates, because these crossing tests work on an outline that
    // is still being drawn and not yet normalised.
    for (PointF q : {PointF{0, 0}, PointF{10, -20}, PointF{20, -10}, PointF{20, 10}}) closing.AddPoint(q.x, q.y);
    EXPECT_FALSE(closing.ClosingSegmentCrosses());  // fewer than 5 points
    closing.AddPoint(10, 20);
    // The closing edge (10, 20) to (0, 0) passes left of the other edges and meets them at its two
    // ends only.
    EXPECT_FALSE(closing.ClosingSegmentCrosses());
    // The closing edge now runs from (40, 0) to (0, 0) and meets the edge x = 20, y -10..10 at
    // (20, 0).
    closing.SetPoint(4, 40, 0);  // closing edge along y = 0 cuts 2-3
    EXPECT_TRUE(closing.ClosingSegmentCrosses());
}

}  // namespace
}  // namespace brennot
