// Zones: regions combined through the clipper (crescent, exclusive-or ring,
// disjoint union, intersection, nested islands) with the integer zone test
// at the half-open edges, handles, labels and frame bounds, and dynamic zones.

#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/design/HZN_RectangleShape.h"
#include "engine/design/RegionClipper.h"

#include <gtest/gtest.h>

#include <limits>

namespace brennot {
namespace {

// A rectangle from its corners (left, top) - (right, bottom).
std::unique_ptr<HZN_Shape> box(float l, float t, float r, float b, int op = design::kClipUnion)
{
    // Converts corners to centre and half sizes: 10..50 becomes centre 30 and half size 20. The
    // operation says how the shape joins the ones before it, so it has no effect on the first
    // shape of a zone.
    return std::make_unique<HZN_RectangleShape>(0, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2, 0.0f, op, 0, 2);
}

// Takes over the shapes, which belong to the zone afterwards. The region is rebuilt after all
// shapes are in, and their order in the vector is the order in which they are combined.
std::unique_ptr<HZN_BasicZOI> zoneOf(std::vector<std::unique_ptr<HZN_Shape>> shapes)
{
    auto z = std::make_unique<HZN_BasicZOI>(0);
    for (auto& s : shapes) z->AddShape(std::move(s));
    z->RebuildRegion();
    return z;
}

// Builds the vector by moving each pointer in. A braced list would not compile, since the elements
// of an initializer list are const and a unique_ptr cannot be copied. The comma fold runs left to
// right, so the shapes keep the order of the arguments.
template <typename... S>
std::vector<std::unique_ptr<HZN_Shape>> list(S&&... s)
{
    std::vector<std::unique_ptr<HZN_Shape>> v;
    (v.push_back(std::forward<S>(s)), ...);
    return v;
}

struct PointCase {
    int x, y;
    bool inside;
    const char* what;
};

// Goes through the zone's combined region, unlike the shape tests, which ask one outline.
void expectZone(const HZN_BasicZOI& z, std::initializer_list<PointCase> cases)
{
    for (const PointCase& c : cases)
        EXPECT_EQ(z.ContainsPoint(c.x, c.y), c.inside) << c.what << " (" << c.x << ", " << c.y << ")";
}

TEST(ZoneRegion, CrescentFromTwoCircles)
{
    auto z = zoneOf(list(std::make_unique<HZN_CircleShape>(0, 100, 100, 40, 40, 0, 3, 0, 2),
                         std::make_unique<HZN_CircleShape>(0, 125, 100, 40, 40, 0, design::kClipDifference, 0, 2)));
    // The second circle starts at x = 85 and cuts through the border of the first at 60..140, so
    // one piece without a hole remains. ASSERT protects the index on the next line.
    ASSERT_EQ(z->region.contours.size(), 1u);
    EXPECT_FALSE(z->region.contours[0].hole);
    // On row 100 the crescent runs from about 60 to 85. The point (100, 100) is in both circles
    // and so is removed; (130, 100) is too.
    expectZone(*z, {{70, 100, true, "in the crescent"},
                    {62, 100, true, "near the left edge"},
                    {100, 100, false, "bitten out"},
                    {130, 100, false, "only in the second circle"},
                    {55, 100, false, "left of both"}});
}

TEST(ZoneRegion, DifferenceOfRectanglesHasHalfOpenEdges)
{
    // x 10..50 minus x 30..70 leaves x 10..30; the cut edge is a right edge.
    auto z = zoneOf(list(box(10, 10, 50, 50), box(30, 10, 70, 50, design::kClipDifference)));
    // The left edge of the second box has become the right edge of the remainder, so x = 30 is
    // outside although both boxes contain it.
    expectZone(*z, {{10, 10, true, "top-left corner"},
                    {29, 20, true, "left of the cut"},
                    {30, 20, false, "on the cut"},
                    {20, 49, true, "above the lower edge"},
                    {20, 50, false, "on the lower edge"}});
}

TEST(ZoneRegion, ExclusiveOrMakesARingWithAHole)
{
    auto z = zoneOf(list(box(10, 10, 90, 90), box(30, 30, 70, 70, design::kClipXor)));
    // The inner box touches no border of the outer one, so exclusive-or leaves its outline as a
    // separate hole contour.
    ASSERT_EQ(z->region.OuterCount(), 1);
    ASSERT_EQ(z->region.HoleCount(), 1);
    // The hole obeys the same half-open rule as a box: it owns columns and rows 30 to 69. Its left
    // and upper edges are therefore outside the zone, and 70 is back in the ring.
    expectZone(*z, {{50, 50, false, "in the hole"},
                    {30, 30, false, "hole's top-left corner belongs to the hole"},
                    {50, 30, false, "hole's upper edge"},
                    {50, 29, true, "just above the hole"},
                    {70, 50, true, "hole's right edge belongs to the ring"},
                    {50, 70, true, "hole's lower edge belongs to the ring"},
                    {29, 50, true, "left of the hole"},
                    {10, 10, true, "outer corner"},
                    {90, 50, false, "outer right edge"},
                    {50, 90, false, "outer lower edge"}});
    // One label per outer contour, handles from the outer box.
    EXPECT_EQ(z->labels.size(), 1u);
    // Zone handles sit right on the box, at 10 and 90, without the 4 pixel margin that the handles
    // of a single shape have.
    EXPECT_FLOAT_EQ(z->handles[0].x, 10);
    EXPECT_FLOAT_EQ(z->handles[4].y, 90);
}

TEST(ZoneRegion, DisjointUnionKeepsTwoOuterContours)
{
    auto z = zoneOf(list(box(10, 10, 30, 30), box(50, 10, 70, 40)));
    EXPECT_EQ(z->region.OuterCount(), 2);
    EXPECT_EQ(z->region.HoleCount(), 0);
    // One label for each outer contour, 4 pixels in from its left side. The check at the end of
    // this test adds both anchors, 14 + 54 = 68, so it holds whichever contour the clipper lists
    // first.
    EXPECT_EQ(z->labels.size(), 2u);
    expectZone(*z, {{10, 10, true, "first box corner"},
                    {30, 20, false, "first box right edge"},
                    {40, 20, false, "between the boxes"},
                    {50, 20, true, "second box left edge"},
                    {60, 40, false, "second box lower edge"}});
    EXPECT_FLOAT_EQ(z->handles[0].x, 10);
    EXPECT_FLOAT_EQ(z->handles[0].y, 10);
    EXPECT_FLOAT_EQ(z->handles[4].x, 70);
    EXPECT_FLOAT_EQ(z->handles[4].y, 40);
    // The centre is that of the common box, x 10..70 and y 10..40. It need not lie in the zone:
    // (40, 25) falls into the gap between the boxes.
    EXPECT_FLOAT_EQ(z->centerX, 40);
    EXPECT_FLOAT_EQ(z->centerY, 25);
    // The labels sit inside the left side of each contour.
    EXPECT_FLOAT_EQ(z->labels[0].anchor.x + z->labels[1].anchor.x, 10 + 4 + 50 + 4);
}

TEST(ZoneRegion, IntersectionOfOverlappingRectangles)
{
    auto z = zoneOf(list(box(10, 10, 50, 50), box(30, 30, 70, 70, design::kClipIntersection)));
    // What remains is 30..50 on both axes: its left and top come from the second box, its right
    // and bottom from the first.
    expectZone(*z, {{30, 30, true, "top-left corner"},
                    {49, 49, true, "inside the lower right corner"},
                    {50, 40, false, "right edge"},
                    {40, 50, false, "lower edge"},
                    {29, 40, false, "left of it"},
                    {20, 20, false, "only in the first"}});
}

// The first two shapes are combined as a pair, later ones with the result so far. That is why an
// invalid code has a different effect in second place than further on.
TEST(ZoneRegion, OperationsApplyInOrderAndInvalidCodesAreSkipped)
{
    // Union of two boxes, then a third box cut out of the union.
    auto cut = zoneOf(list(box(0, 0, 40, 40), box(40, 0, 80, 40), box(30, 10, 50, 30, design::kClipDifference)));
    // The cut, x 30..50 and y 10..30, spans the seam at x = 40, so both boxes must already be
    // united when it is applied.
    expectZone(*cut, {{10, 20, true, "left part"}, {40, 20, false, "cut out"}, {60, 20, true, "right part"}});
    // An invalid operation on the second shape empties the region before the third.
    auto skipped = zoneOf(list(box(0, 0, 40, 40), box(40, 0, 80, 40, 7), box(100, 0, 120, 20)));
    // The point (110, 10) shows that the emptied region does not stop the run: the third shape is
    // still united with it.
    expectZone(*skipped, {{10, 10, false, "first shape dropped"}, {110, 10, true, "third shape"}});
    // An invalid operation on a later shape skips only that shape.
    auto later = zoneOf(list(box(0, 0, 40, 40), box(40, 0, 80, 40), box(10, 10, 20, 20, -1)));
    expectZone(*later, {{15, 15, true, "skipped difference"}});
    // The first shape's own operation is never used.
    auto first = zoneOf(list(box(0, 0, 40, 40, design::kClipDifference)));
    // A difference on a lone shape could be read as nothing minus the shape, yet the full shape is
    // kept.
    expectZone(*first, {{10, 10, true, "single shape"}});
}

TEST(ZoneRegion, IslandInsideAHoleIsInTheZone)
{
    auto z = zoneOf(
        list(box(0, 0, 100, 100), box(20, 20, 80, 80, design::kClipXor), box(40, 40, 60, 60, design::kClipXor)));
    // The island is an outer contour of its own, although it lies inside the hole, so two outers
    // and one hole are counted.
    EXPECT_EQ(z->region.OuterCount(), 2);
    EXPECT_EQ(z->region.HoleCount(), 1);
    expectZone(*z, {{10, 10, true, "outer ring"}, {30, 30, false, "hole"}, {50, 50, true, "island"}});
    int first = 0, count = 0;
    // When grouped, HitTest goes by the combined region. The point (30.5, 30.5) is in the first
    // two boxes but in the hole of the region, so it misses.
    z->grouped = true;
    EXPECT_TRUE(z->HitTest(50.5f, 50.5f, first, count));
    EXPECT_FALSE(z->HitTest(30.5f, 30.5f, first, count));
}

TEST(ZoneRegion, EmptyZoneContainsNothingAndHasUnsetBounds)
{
    HZN_BasicZOI z(0);
    z.RebuildRegion();
    EXPECT_FALSE(z.ContainsPoint(0, 0));
    z.UpdateFrameBounds(640, 480);
    // Bounds of -1 mean that there are none; 0 would be a real column.
    EXPECT_EQ(z.boundsLeft, -1);
    EXPECT_EQ(z.boundsRight, -1);
    EXPECT_TRUE(z.labels.empty());
}

TEST(ZoneRegion, FrameBoundsClampToTheFrame)
{
    auto z = zoneOf(list(box(-5, 10.5f, 30, 700)));
    z->UpdateFrameBounds(640, 480);
    EXPECT_EQ(z->boundsLeft, 0);
    // 10.5 becomes 10, so a fractional bound loses its fraction, while 700 is limited to 479, the
    // last row.
    EXPECT_EQ(z->boundsTop, 10);
    EXPECT_EQ(z->boundsRight, 30);
    EXPECT_EQ(z->boundsBottom, 479);
    // All four bounds are set, but the left one is 0, and that is not positive.
    EXPECT_FALSE(z->HasPositiveBounds());
    auto outside = zoneOf(list(box(700, 10, 720, 30)));
    outside->UpdateFrameBounds(640, 480);
    // A box wholly to the right of the frame gets unset bounds and is not squeezed onto column
    // 639.
    EXPECT_EQ(outside->boundsLeft, -1);
    EXPECT_EQ(outside->boundsRight, -1);
    EXPECT_FALSE(outside->HasPositiveBounds());
    auto inner = zoneOf(list(box(5, 5, 30, 30)));
    inner->UpdateFrameBounds(640, 480);
    EXPECT_TRUE(inner->HasPositiveBounds());
}

TEST(ZoneEditing, HitTestAndShapeRemoval)
{
    auto z = zoneOf(list(box(0, 0, 40, 40), box(20, 0, 60, 40)));
    int first = -1, count = 0;
    EXPECT_TRUE(z->HitTest(30.7f, 10.2f, first, count));
    // The point is in both boxes: first is the lowest index and count tells how many shapes were
    // hit.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(z->HitTest(70, 10, first, count));
    // A miss overwrites the index left by the hit before it, so no old shape number survives.
    EXPECT_EQ(first, -1);
    // A shape's handles can be grabbed only while it is selected; shape 0 stays unselected for the
    // contrast below.
    z->shapes[1]->selected = true;
    EXPECT_EQ(z->FindShapeHandle(61, -4, 1), 2);   // handle 2 of the second box is at (64, -4)
    // The point is exactly on handle 2 of the first box, (40 + 4, 0 - 4), so the missing selection
    // is what makes it fail.
    EXPECT_EQ(z->FindShapeHandle(44, -4, 0), -1);  // shape 0 is not selected
    EXPECT_EQ(z->FindShapeHandle(0, 0, 5), -1);    // out of range
    EXPECT_EQ(z->FindPolygonVertex(0, 0, 0), -1);  // not a polygon
    z->selectedShape = 1;
    // Two shapes have the indices 0 and 1, so 2 is refused and nothing is removed.
    EXPECT_FALSE(z->RemoveShape(2));
    EXPECT_TRUE(z->RemoveShape(0));
    // Removing shape 0 moves the other shape from index 1 to 0. The old selection would point past
    // the end, so it is cleared.
    EXPECT_EQ(z->selectedShape, -1);
    // RemoveShape has also renewed the region, as no RebuildRegion is called in between: the part
    // x 0..20 is gone.
    EXPECT_FALSE(z->ContainsPoint(10, 10));
    EXPECT_TRUE(z->ContainsPoint(30, 10));
}

TEST(ZoneEditing, MovedBoundsMayOnlyMoveBackIntoTheFrame)
{
    auto z = zoneOf(list(box(10, 10, 50, 50)));
    z->UpdateFrameBounds(100, 100);
    // The shift is the first point minus the second, here 10 on both axes, which takes the box
    // from 10..50 to 20..60.
    EXPECT_TRUE(z->MovedBoundsFitFrame(60, 60, 50, 50, 100, 100));
    EXPECT_FALSE(z->MovedBoundsFitFrame(30, 50, 50, 50, 100, 100));   // 20 left: out on the left
    // A shift of 60 puts the right side at 110, beyond the width of 100.
    EXPECT_FALSE(z->MovedBoundsFitFrame(110, 50, 50, 50, 100, 100));  // out on the right
}

TEST(ZoneEditing, SegmentCrossesAPolygonRegionOnly)
{
    auto rect = zoneOf(list(box(10, 10, 50, 50)));
    // The segment does cross the left side at x = 10; the answer is false because of the kind of
    // the first shape.
    EXPECT_FALSE(rect->SegmentCrossesRegion(0, 30, 30, 30));  // first shape not a polygon
    auto poly = std::make_unique<HZN_FreehandShape>(0, 0.0f, 3, 0, 2);
    for (PointF p : {PointF{10, 10}, PointF{50, 10}, PointF{50, 50}, PointF{10, 50}}) poly->AddPoint(p.x, p.y);
    poly->NormalizePoints();
    std::vector<std::unique_ptr<HZN_Shape>> v;
    v.push_back(std::move(poly));
    auto z = zoneOf(std::move(v));
    // Starts outside and ends inside, so it passes the edge x = 10. In the next check both ends
    // are inside and no edge is met.
    EXPECT_TRUE(z->SegmentCrossesRegion(0, 30, 30, 30));
    EXPECT_FALSE(z->SegmentCrossesRegion(20, 30, 30, 30));
    // Every edge counts, whichever contour vertex the clipper starts from.
    EXPECT_TRUE(z->SegmentCrossesRegion(30, 0, 30, 20));
    EXPECT_TRUE(z->SegmentCrossesRegion(30, 40, 30, 60));
    // With the upper and lower edges above, this covers all four sides, including the one that
    // closes the contour from its last vertex to its first.
    EXPECT_TRUE(z->SegmentCrossesRegion(40, 30, 60, 30));
}

TEST(DynamicZone, OnlyTheFirstShapeCountsAndGroupedContainsNothing)
{
    HZN_DynamicZOI z(0);
    EXPECT_EQ(z.kind, kZoneDynamic);
    // A new zone is tied to no index yet; 0 could not express that, since it is itself a possible
    // index.
    EXPECT_EQ(z.ledIndex, -1);
    EXPECT_EQ(z.markerIndex, -1);
    EXPECT_FALSE(z.ContainsPoint(10, 10));
    z.AddShape(box(0, 0, 20, 20));
    z.AddShape(box(40, 0, 60, 20));
    z.RebuildRegion();
    EXPECT_TRUE(z.ContainsPoint(10, 10));
    // The second box does contain (50, 10), so the false answer shows that shapes after the first
    // are ignored.
    EXPECT_FALSE(z.ContainsPoint(50, 10));
    // Grouping switches containment off altogether, even at the point that was inside a moment
    // ago.
    z.grouped = true;
    EXPECT_FALSE(z.ContainsPoint(10, 10));
    z.grouped = false;
    // Moves the first shape's centre from (10, 10) to the given position. The box then covers
    // 90..110, and the checks below see this without another RebuildRegion.
    ASSERT_TRUE(z.FollowTo(100, 100));
    EXPECT_TRUE(z.ContainsPoint(100, 100));
    EXPECT_FALSE(z.ContainsPoint(10, 10));
    // Following changes the position but not the size.
    EXPECT_FLOAT_EQ(z.shapes[0]->halfWidth, 10);
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

TEST(ZoneDamagedInput, HugeOrNonFiniteGeometryNeverCrashesOrHangs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    HZN_BasicZOI z(0);
    // Comparisons with NaN are false, so a plain range check can let it through, and converting it
    // to int is undefined behaviour.
    z.AddShape(std::make_unique<HZN_RectangleShape>(0, nan, 10, 5, 5, 0, 3, 0, 2));
    // 3e9 is above the largest 32-bit int, 2147483647, so coordinates need limiting before any
    // conversion to whole pixels.
    z.AddShape(std::make_unique<HZN_RectangleShape>(0, 3e9f, -3e9f, 1e12f, inf, 0, 3, 0, 2));
    // A normal circle after the two damaged boxes makes the clipper combine good and bad outlines.
    z.AddShape(std::make_unique<HZN_CircleShape>(0, 50, 50, 10, 10, 0, 3, 0, 2));
    z.RebuildRegion();
    z.UpdateFrameBounds(64, 48);
    (void)z.ContainsPoint(50, 50);
    (void)z.ContainsPoint(0, 0);
    // The results are discarded, since no answer is defined for such shapes; the calls just have
    // to return.
    for (const auto& s : z.shapes) (void)s->ContainsPoint(1, 1);
    // Close to the int limit, so even doubling this width would overflow, and drawing one copy per
    // pixel of thickness would take far too long.
    z.lineWidth = 2000000000;
    z.fill = true;
    z.handlesShown = true;
    // Four times this handle size is 2^31, one more than an int can hold.
    z.handleSize = 1 << 29;
    IntMaskBuffer buf(64, 48);
    z.Draw(buf.Mask(), 64, 48, false, false, DrawPalette{});
    // Draws again because grouping and the last flag lead to other drawing choices than the first
    // call.
    z.grouped = true;
    z.Draw(buf.Mask(), 64, 48, false, true, DrawPalette{});
    // A damaged scene can give a zone any number; its label must still be placed.
    HZN_BasicZOI last(0);
    // Labels show the number plus one, and adding 1 to the largest int would overflow.
    last.number = std::numeric_limits<int>::max();
    last.AddShape(std::make_unique<HZN_CircleShape>(0, 50, 50, 10, 10, 0, 3, 0, 2));
    last.RebuildRegion();
    EXPECT_EQ(last.labels.size(), 1u);
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

TEST(ZoneRegion, ARunOfUnionsGivesTheRegionOfUnitingOneByOne)
{
    // Overlapping circles, a self-crossing outline (its even-odd inside is
    // what counts), a ring cut out and more unions after it, with a shape of
    // no operation among them.
    std::vector<std::unique_ptr<HZN_Shape>> shapes;
    // United with the first circle as the opening pair, the step that the reference below handles
    // separately too.
    shapes.push_back(box(0, 0, 30, 30));
    // Centres step 9 across and cycle 0, 7, 14 down. Neighbours are mostly sqrt(81 + 49) = 11.4
    // apart, less than two radii of 8, and overlap. From the third row back to the first it is
    // 16.6, so the chain also has gaps.
    for (int i = 0; i < 12; ++i)
        shapes.push_back(std::make_unique<HZN_CircleShape>(0, 20.0f + 9.0f * i, 40.0f + (i % 3) * 7.0f, 8, 8, 0,
                                                           design::kClipUnion, 0, 2));
    auto bow = std::make_unique<HZN_FreehandShape>(0, 0.0f, design::kClipUnion, 0, 2);
    // The edges (60, 0)-(100, 30) and (100, 0)-(60, 30) cross at (80, 15), which leaves one
    // triangle on the left and one on the right.
    for (auto [x, y] : {std::pair{60.0f, 0.0f}, {100.0f, 30.0f}, {100.0f, 0.0f}, {60.0f, 30.0f}}) bow->AddPoint(x, y);
    bow->NormalizePoints();
    shapes.push_back(std::move(bow));
    // Comes well after the opening pair, so its invalid code drops this box and not the region
    // built so far.
    shapes.push_back(box(10, 35, 70, 45, 7));
    // Ends the first run of unions. If the unions after it were gathered together with those
    // before, the cut would remove them as well.
    shapes.push_back(box(40, 30, 60, 50, design::kClipDifference));
    // Four narrow boxes that jointly cover x 45..50, y 38..42, all inside the area just cut out.
    for (int i = 0; i < 4; ++i) shapes.push_back(box(45.0f + i, 38, 47.0f + i, 42));

    // The reference: every shape after the first pair united on its own.
    ZoneRegion expected = design::ClipRegions(design::kClipUnion, design::SingleContour(shapes[0]->outline),
                                              design::SingleContour(shapes[1]->outline));
    // Starts at 2 because the first two outlines are already in expected.
    for (std::size_t i = 2; i < shapes.size(); ++i) {
        const int op = shapes[i]->combineOperation;
        if (!design::IsValidClipOperation(op)) continue;
        const ZoneRegion s = design::SingleContour(shapes[i]->outline);
        // A difference depends on the order of its operands: the region so far must come first and
        // the new shape is taken away from it. A union covers the same area either way round.
        expected = op == design::kClipDifference ? design::ClipRegions(op, expected, s)
                                                 : design::ClipRegions(op, s, expected);
    }
    HZN_BasicZOI reference(0);
    // The region is set directly and this zone has no shapes, so calling RebuildRegion on it would
    // lose the reference.
    reference.region = expected;

    // Moves the shapes away, so the reference must be finished before this line.
    auto zone = zoneOf(std::move(shapes));
    int inside = 0;
    for (int y = -2; y < 70; ++y)
        for (int x = -2; x < 140; ++x) {
            // Compares covered pixels rather than contours, which may differ in start vertex or
            // order for the same area. ASSERT stops at the first mismatch instead of reporting up
            // to 142 * 72 points.
            ASSERT_EQ(zone->ContainsPoint(x, y), reference.ContainsPoint(x, y)) << x << ", " << y;
            inside += reference.ContainsPoint(x, y);
        }
    // Two empty regions would agree everywhere, so this makes sure that the comparison had a real
    // area to work on.
    EXPECT_GT(inside, 1000);
    EXPECT_TRUE(zone->ContainsPoint(95, 15));   // inside one of the bow's triangles
    EXPECT_FALSE(zone->ContainsPoint(80, 4));   // between them
    // The circle around (47, 40) covered this point, about 6.7 from its centre, and the later
    // boxes begin at y = 38, so the cut stays visible here.
    EXPECT_FALSE(zone->ContainsPoint(50, 34));  // cut out
    EXPECT_TRUE(zone->ContainsPoint(46, 40));   // united again after the cut
}

}  // namespace
}  // namespace brennot
