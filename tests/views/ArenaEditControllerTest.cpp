// The mouse editor of arena, zone and fibre shapes, driven without a view.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/design/ArenaEditing.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_FreehandShape.h"
#include "views/ArenaEditController.h"

namespace brennot::views {
namespace {

struct FakeEditor : ArenaEditorLink {
    std::vector<std::string> calls;
    void ShapeAdded(int s, int z, int n) override { calls.push_back(Text("added", s, z, n)); }
    void ItemSelected(int s, int z, int n) override { calls.push_back(Text("selected", s, z, n)); }
    void ShapeRemoved(int s, int z, int n) override { calls.push_back(Text("removed", s, z, n)); }
    void ZoneAdded(int s, int z) override { calls.push_back(Text("zone", s, z, 0)); }
    void Rebuild(int s) override { calls.push_back(Text("rebuild", s, 0, 0)); }
    void Readout(int, const std::string&) override {}
    static std::string Text(const char* what, int s, int z, int n)
    {
        return std::string(what) + " " + std::to_string(s) + " " + std::to_string(z) + " " + std::to_string(n);
    }
};

struct Rig {
    Rig()
    {
        arena.AddZone(std::make_unique<HZN_BasicZOI>(0));
        context.source = 2;
    }
    EditEffects Press(int x, int y) { return edit.Press({x, y}, &arena, context); }
    EditEffects Move(int x, int y) { return edit.Move({x, y}, &arena, context); }
    EditEffects Release(int x, int y) { return edit.Release({x, y}, &arena, context); }
    EditEffects Right(int x, int y) { return edit.RightRelease({x, y}, &arena, context); }
    /// A finished shape of the arena (or zone), selected as the edit target's.
    HZN_Shape& Add(int kind, float cx, float cy, float hw, float hh, int zone = -1)
    {
        HZN_BasicZOI& owner = zone < 0 ? static_cast<HZN_BasicZOI&>(arena) : *arena.Zone(zone);
        HZN_Shape* s = design::AddShape(arena, owner, kind, cx, cy, hw, hh, 0.0f, 3);
        owner.RebuildRegion();
        owner.UpdateFrameBounds(640, 480);
        return *s;
    }
    void SelectArenaShape(int n)
    {
        edit.SetArenaTarget();
        edit.SetSelectedArenaShape(n);
        arena.Shape(n)->selected = true;
    }
    FakeEditor editor;
    ArenaEditController edit{&editor};
    HZN_Arena arena{0, "Arena"};
    EditContext context;
};

TEST(ArenaEditController, EachModeCreatesItsKindAtHalfSizeFourAndTheDragSizesIt)
{
    struct Case {
        int mode, kind;
        float hw, hh;  // after dragging from (100, 100) to (120, 110)
    };
    for (const Case c : {Case{kCreateCircle, kShapeCircle, 10, 10}, Case{kCreateRectangle, kShapeRectangle, 10, 5},
                         Case{kCreateEllipse, kShapeEllipse, 10, 5}}) {
        Rig r;
        r.edit.SetArenaTarget();
        r.edit.SetCreationMode(c.mode);
        EditEffects fx = r.Press(100, 100);
        ASSERT_EQ(r.arena.ShapeCount(), 1) << c.mode;
        const HZN_Shape& s = *r.arena.Shape(0);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.halfWidth, 4.0f);
        EXPECT_EQ(s.halfHeight, 4.0f);
        EXPECT_EQ(s.angle, 0.0f);
        EXPECT_EQ(fx.logs, (std::vector<EditLogLine>{{"C172", "New shape added to arena"}}));
        EXPECT_EQ(r.editor.calls.back(), "added 2 -1 0");
        EXPECT_EQ(r.edit.State().arenaShape, 0);

        r.Move(110, 105);
        r.Move(120, 110);
        EXPECT_FLOAT_EQ(s.centerX, 110.0f) << c.mode;
        EXPECT_FLOAT_EQ(s.centerY, 105.0f);
        EXPECT_FLOAT_EQ(s.halfWidth, c.hw);
        EXPECT_FLOAT_EQ(s.halfHeight, c.hh);

        fx = r.Release(120, 110);
        EXPECT_EQ(fx.records, (std::vector<ShapeRecord>{{static_cast<std::uint16_t>(10025 + c.kind), 2, -1, 0}}));
        ASSERT_TRUE(fx.propagate);
        EXPECT_EQ(*fx.propagate, (NewShapeChange{-1, 0}));
        EXPECT_EQ(fx.sceneJob, 1);
        EXPECT_TRUE(fx.applyToTrackers);
        EXPECT_EQ(r.edit.State().mode, kCreateNone);
    }
}

TEST(ArenaEditController, ZoneShapesLogTheZoneAndTheHundredAndFirstShapeIsRefused)
{
    Rig r;
    r.edit.SetZoneTarget(0);
    r.edit.SetCreationMode(kCreateRectangle);
    EditEffects fx = r.Press(50, 60);
    EXPECT_EQ(fx.logs.at(0), (EditLogLine{"C173", "New shape added to Zone #1"}));
    fx = r.Release(50, 60);
    EXPECT_EQ(fx.sceneJob, 3);
    EXPECT_EQ(fx.records.at(0), (ShapeRecord{10027, 2, 0, 0}));

    for (int i = 1; i < kMaxShapesPerOwner; ++i) r.Add(kShapeCircle, 300, 200, 5, 5, 0);
    ASSERT_EQ(r.arena.Zone(0)->ShapeCount(), 100);
    r.edit.SetCreationMode(kCreateCircle);
    fx = r.Press(400, 300);
    EXPECT_EQ(r.arena.Zone(0)->ShapeCount(), 100);
    EXPECT_TRUE(fx.logs.empty());
}

TEST(ArenaEditController, GuardsIgnoreTheButtons)
{
    for (int guard = 0; guard < 4; ++guard) {
        Rig r;
        r.edit.SetArenaTarget();
        r.edit.SetCreationMode(kCreateCircle);
        r.context.blocked = guard == 0;
        r.context.analysisRunning = guard == 1;
        r.context.fileWithoutRetrack = guard == 2;
        if (guard == 3) {
            r.context.zonesLocked = true;
            r.edit.SetZoneTarget(0);
        }
        EXPECT_TRUE(r.Press(100, 100).ignored) << guard;
        EXPECT_EQ(r.arena.ShapeCount() + r.arena.Zone(0)->ShapeCount(), 0) << guard;
    }
}

TEST(ArenaEditController, PickOrderVertexOutlineHandleInsideZoneNothing)
{
    Rig r;
    // A polygon with a vertex at (100, 100), a rectangle 200..260 x 100..140, a zone square.
    auto* poly = static_cast<HZN_FreehandShape*>(design::AddShape(r.arena, r.arena, kShapePolygon, 0, 0, 0, 0, 0, 3));
    for (auto [x, y] : {std::pair{100.f, 100.f}, {160.f, 100.f}, {130.f, 160.f}}) poly->AddPoint(x, y);
    poly->NormalizePoints();
    r.Add(kShapeRectangle, 230, 120, 30, 20);
    r.Add(kShapeRectangle, 450, 300, 40, 40, 0);

    r.SelectArenaShape(0);
    r.Press(101, 99);  // (a) the selected polygon's vertex
    EXPECT_TRUE(r.edit.State().vertexEdit);
    r.Release(101, 99);

    EditEffects fx = r.Press(231, 101);  // (b) the rectangle's top edge
    EXPECT_TRUE(r.edit.State().moving);
    EXPECT_EQ(r.edit.State().arenaShape, 1);
    EXPECT_EQ(fx.cursor, EditCursor::kSizeAll);
    r.Release(231, 101);

    // (c) a handle of the selected rectangle: its bottom-right corner lies
    // on the outline too, so the middle of the right edge is taken outside.
    r.SelectArenaShape(1);
    const HomPoint h = r.arena.Shape(1)->handles[3];
    fx = r.Press(static_cast<int>(h.x) + 4, static_cast<int>(h.y));
    EXPECT_TRUE(r.edit.State().resizing);
    EXPECT_EQ(r.edit.State().handle, 3);
    EXPECT_EQ(fx.cursor, EditCursor::kSizeWE);
    r.Release(static_cast<int>(h.x) + 4, static_cast<int>(h.y));

    r.Press(230, 120);  // (d) inside the rectangle
    EXPECT_TRUE(r.edit.State().moving);
    EXPECT_EQ(r.edit.State().arenaShape, 1);
    r.Release(230, 120);

    fx = r.Press(450, 300);  // (e) inside the zone
    EXPECT_TRUE(r.edit.State().zoneTarget);
    EXPECT_EQ(r.edit.State().zone, 0);
    EXPECT_EQ(fx.selectedZone, 0);
    r.Release(450, 300);

    r.Press(20, 400);  // (f) nothing
    EXPECT_FALSE(r.edit.State().zoneTarget);
    EXPECT_FALSE(r.edit.State().arenaTarget);
    EXPECT_EQ(r.edit.State().arenaShape, -1);
}

TEST(ArenaEditController, ResizesKeepTheFarSideAndTheMinimumAndDropAStepLeavingTheFrame)
{
    struct Case {
        int handle, dx, dy;
        float cx, cy, hw, hh;  // a rectangle at (200, 200) of 40 x 20 half sizes
    };
    const Case cases[] = {
        {3, 10, 7, 205, 200, 45, 20},         // right edge: the left side stays at 160
        {7, 10, 0, 205, 200, 35, 20},         // left edge inwards: the right side stays at 240
        {1, 0, -6, 200, 197, 40, 23},         // top edge up: the bottom stays at 220
        {5, 0, -100, 200, 184, 40, 4},        // bottom edge far up: half height 4, the top stays at 180
        {4, 20, 99, 210, 205, 50, 25},        // bottom-right corner: dx only, aspect kept, top-left stays
        {0, 20, 0, 210, 205, 30, 15},         // top-left corner inwards: bottom-right stays at (240, 220)
        {2, -100, 0, 124, 218, 4, 2 * 1.0f},  // top-right corner to the minimum
    };
    for (const Case& c : cases) {
        Rig r;
        HZN_Shape& s = r.Add(kShapeRectangle, 200, 200, 40, 20);
        r.SelectArenaShape(0);
        r.edit.State().drag = r.edit.State().resizing = true;
        r.edit.State().handle = c.handle;
        r.edit.State().last = {300, 300};
        r.Move(300 + c.dx, 300 + c.dy);
        if (c.handle == 2) {
            // The aspect gives half height 2, raised to the minimum of 4.
            EXPECT_FLOAT_EQ(s.halfWidth, 4.0f);
            EXPECT_FLOAT_EQ(s.halfHeight, 4.0f);
            EXPECT_FLOAT_EQ(s.centerX - s.halfWidth, 160.0f);   // the left side stays
            EXPECT_FLOAT_EQ(s.centerY + s.halfHeight, 220.0f);  // the bottom stays
            continue;
        }
        EXPECT_FLOAT_EQ(s.centerX, c.cx) << c.handle;
        EXPECT_FLOAT_EQ(s.centerY, c.cy) << c.handle;
        EXPECT_FLOAT_EQ(s.halfWidth, c.hw) << c.handle;
        EXPECT_FLOAT_EQ(s.halfHeight, c.hh) << c.handle;
    }
    // A circle stays a circle; a step that would leave the frame changes nothing.
    Rig r;
    HZN_Shape& circle = r.Add(kShapeCircle, 600, 200, 20, 20);
    r.SelectArenaShape(0);
    r.edit.State().drag = r.edit.State().resizing = true;
    r.edit.State().handle = 3;
    r.edit.State().last = {620, 200};
    r.Move(630, 200);
    EXPECT_FLOAT_EQ(circle.halfWidth, 25.0f);
    EXPECT_FLOAT_EQ(circle.halfHeight, 25.0f);
    r.Move(660, 200);  // would reach x = 640
    EXPECT_FLOAT_EQ(circle.centerX, 605.0f);
    EXPECT_FLOAT_EQ(circle.halfWidth, 25.0f);
}

TEST(ArenaEditController, MovesStayInTheFrameAndFibresOutOfTheCornerBands)
{
    Rig r;
    HZN_Shape& s = r.Add(kShapeCircle, 100, 100, 20, 20, 0);
    r.edit.SetZoneTarget(0);
    r.Press(100, 100);
    ASSERT_TRUE(r.edit.State().moving);
    r.Move(110, 95);
    EXPECT_FLOAT_EQ(s.centerX, 110.0f);
    EXPECT_FLOAT_EQ(s.centerY, 95.0f);
    EditEffects fx = r.Move(10, 95);  // the circle would leave the frame
    EXPECT_FLOAT_EQ(s.centerX, 110.0f);
    EXPECT_EQ(fx.cursor, EditCursor::kForbidden);
    fx = r.Release(10, 95);
    EXPECT_EQ(fx.records, (std::vector<ShapeRecord>{{10025, 2, 0, 0}}));
    EXPECT_FALSE(fx.propagate);

    // A fibre of the 465 nm source: the top-left corner band (60 x 30) is
    // refused, the move is mirrored to the 410 nm source.
    Rig p;
    HZN_Shape& fibre = p.Add(kShapeCircle, 150, 150, 20, 20, 0);
    p.context.photometry = p.context.photometryMode = true;
    p.context.bandHeight = 30;
    p.context.source = 1;
    p.edit.SetZoneTarget(0);
    p.Press(150, 150);
    fx = p.Move(140, 150);  // left edge at 120: clear of the side band
    ASSERT_TRUE(fx.mirror);
    EXPECT_EQ(fx.mirror->source, 3);
    EXPECT_FLOAT_EQ(fx.mirror->centerX, 140.0f);
    p.Move(60, 150);  // into the left band, below the top band: allowed
    EXPECT_FLOAT_EQ(fibre.centerX, 60.0f);
    p.Move(60, 40);  // into the top-left corner
    EXPECT_FLOAT_EQ(fibre.centerY, 150.0f);
    fx = p.Release(60, 40);
    EXPECT_EQ(fx.fibreChanged, 0);
}

TEST(ArenaEditController, RotationTakesTheSignedAngleAndNeverNaN)
{
    // More than 90 degrees in one step, and points on one ray (the rounding case).
    EXPECT_NEAR(RotationStep(0, 0, 10, 0, -10, 1), std::numbers::pi - std::atan(0.1), 1e-6);
    EXPECT_EQ(RotationStep(0, 0, 1e-3f, 1e-3f, 3e4f, 3e4f), 0.0f);
    EXPECT_FALSE(std::isnan(RotationStep(0, 0, 0.1f, 0.3f, 1000.3f, 3000.9f)));
    EXPECT_EQ(RotationStep(5, 5, 5, 5, 9, 9), 0.0f);

    Rig r;
    HZN_Shape& s = r.Add(kShapeRectangle, 200, 200, 40, 20);
    r.SelectArenaShape(0);
    r.edit.SetCreationMode(kCreateRotate);
    r.Press(230, 200);
    ASSERT_TRUE(r.edit.State().rotating);
    r.Move(200, 230);  // a quarter turn clockwise on the screen
    EXPECT_NEAR(s.angle, std::numbers::pi / 2, 1e-5);
    r.Move(170, 200);
    EXPECT_NEAR(s.angle, std::numbers::pi, 1e-5);
    const EditEffects fx = r.Release(170, 200);
    EXPECT_EQ(fx.records, (std::vector<ShapeRecord>{{10027, 2, -1, 0}}));
}

TEST(ArenaEditController, PolygonFinishNeedsThreePointsAndNoCrossing)
{
    Rig r;
    r.edit.SetArenaTarget();
    r.edit.SetCreationMode(kCreatePolygon);
    r.Press(100, 100);
    r.Press(200, 100);
    EditEffects fx = r.Right(200, 100);
    EXPECT_EQ(fx.messages, (std::vector<std::string>{"C909 Polygon can not have less than 3 points."}));
    EXPECT_TRUE(r.edit.State().drawingPolygon);

    // A press whose segment crosses an earlier one is refused.
    r.Press(100, 200);
    fx = r.Press(200, 200);
    EXPECT_TRUE(fx.messages.empty());
    fx = r.Press(150, 50);  // (200, 200) to (150, 50) crosses (100, 100)-(200, 100)
    EXPECT_EQ(fx.messages, (std::vector<std::string>{"C910 Can not create self-intersecting polygons"}));
    EXPECT_EQ(static_cast<HZN_FreehandShape*>(r.arena.Shape(0))->PointCount(), 5);  // 4 fixed + the band

    // A bow tie: the closing segment (200, 200)-(100, 100) crosses (200, 100)-(100, 200).
    fx = r.Right(150, 50);
    EXPECT_EQ(fx.messages, (std::vector<std::string>{"C910 Can not create self-intersecting polygons."}));
    EXPECT_TRUE(r.edit.State().drawingPolygon);
    EXPECT_EQ(static_cast<HZN_FreehandShape*>(r.arena.Shape(0))->PointCount(), 5);

    Rig ok;
    ok.edit.SetZoneTarget(0);
    ok.edit.SetCreationMode(kCreatePolygon);
    for (auto [x, y] : {std::pair{100, 100}, {200, 100}, {200, 200}}) ok.Press(x, y);
    fx = ok.Right(200, 200);
    EXPECT_TRUE(fx.messages.empty());
    EXPECT_EQ(fx.records, (std::vector<ShapeRecord>{{10028, 2, 0, 0}}));
    EXPECT_EQ(fx.sceneJob, 3);
    EXPECT_TRUE(ok.edit.State().suppressMenu);
    EXPECT_EQ(ok.edit.State().mode, kCreateNone);
    const auto& poly = static_cast<const HZN_FreehandShape&>(*ok.arena.Zone(0)->Shape(0));
    EXPECT_EQ(poly.PointCount(), 3);
    EXPECT_FLOAT_EQ(poly.centerX, 150.0f);
    EXPECT_TRUE(ok.arena.Zone(0)->ContainsPoint(180, 150));
}

TEST(ArenaEditController, FibresTakeTheLowestFreeNumberAndTheirQuadrant)
{
    struct Case {
        std::vector<int> numbers;
        int number, position;
    };
    for (const Case& c : {Case{{}, 0, 0}, Case{{1, 2}, 0, 0}, Case{{0, 2, 3}, 1, 1}, Case{{0, 1, 2}, 3, 3}}) {
        const FibreSlot s = LowestFreeFibre(c.numbers);
        EXPECT_EQ(s.number, c.number);
        EXPECT_EQ(s.position, c.position);
    }
    float x = 0, y = 0;
    CopiedFibreCentre(3, 20, 20, 640, 480, 30, x, y);  // the fourth fibre: bottom right
    EXPECT_FLOAT_EQ(x, 350.0f + 24.0f);
    EXPECT_FLOAT_EQ(y, 240.0f + 24.0f);
    CopiedFibreCentre(0, 20, 20, 640, 480, 30, x, y);
    EXPECT_FLOAT_EQ(x, 350.0f - 24.0f);
    EXPECT_FLOAT_EQ(y, 240.0f - 24.0f);
}

}  // namespace
}  // namespace brennot::views
