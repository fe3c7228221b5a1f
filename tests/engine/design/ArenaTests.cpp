// Arena: defaults and colours, zone list operations with checked indices,
// bounds rules, the rectangle boundary test, followed zones, and the working
// copy across a change of frame size.

#include "engine/design/ArenaEditing.h"
#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_RectangleShape.h"
#include "engine/design/RegionClipper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

namespace brennot {
namespace {

using design::AddShape;

HZN_BasicZOI* addZone(HZN_Arena& arena, bool dynamic = false)
{
    std::unique_ptr<HZN_BasicZOI> z;
    if (dynamic)
        z = std::make_unique<HZN_DynamicZOI>(arena.channel);
    else
        z = std::make_unique<HZN_BasicZOI>(arena.channel);
    z->number = arena.ZoneCount();
    return arena.AddZone(std::move(z));
}

TEST(ArenaColors, FillsAreTheLighterCompanions)
{
    EXPECT_EQ(design::LighterColor(255, 0, 0), ZoneColor::FromRgb(255, 128, 128));
    EXPECT_EQ(design::LighterColor(0, 255, 0), ZoneColor::FromRgb(128, 255, 128));
    EXPECT_EQ(design::LighterColor(230, 230, 230), ZoneColor::FromRgb(255, 255, 255));
}

TEST(ArenaColors, DefaultsOfArenaAndZone)
{
    HZN_Arena arena(2, "Arena");
    EXPECT_EQ(arena.kind, kZoneArena);
    EXPECT_EQ(arena.channel, 2);
    EXPECT_EQ(arena.name, "Arena");
    EXPECT_EQ(arena.lineWidth, 3);
    EXPECT_EQ(arena.outlineColor, ZoneColor::FromRgb(255, 0, 0));
    EXPECT_EQ(arena.fillColor, ZoneColor::FromRgb(255, 128, 128));
    EXPECT_EQ(arena.boundsLeft, -1);
    HZN_BasicZOI zone(2);
    EXPECT_EQ(zone.lineWidth, 2);
    EXPECT_EQ(zone.threshold, 10);
    EXPECT_EQ(zone.outlineColor, ZoneColor::FromRgb(0, 255, 0));
    EXPECT_EQ(zone.fillColor, ZoneColor::FromRgb(128, 255, 128));
}

TEST(ArenaColors, NewZoneColorsDifferFromOtherZonesAndBrightStaysAbove60)
{
    HZN_Arena arena(0, "Arena");
    for (int i = 0; i < 40; ++i) {
        addZone(arena);
        ASSERT_TRUE(arena.AssignNewZoneColors(arena.ZoneCount() - 1, true));
        const ZoneColor c = arena.zones.back()->outlineColor;
        EXPECT_GE(c.red, 60);
        EXPECT_GE(c.green, 60);
        EXPECT_GE(c.blue, 60);
        EXPECT_EQ(c.alpha, 255);
        for (int j = 0; j + 1 < arena.ZoneCount(); ++j) {
            const ZoneColor o = arena.zones[j]->outlineColor;
            EXPECT_FALSE(std::abs(o.red - c.red) <= 5 && std::abs(o.green - c.green) <= 5 &&
                         std::abs(o.blue - c.blue) <= 5);
        }
        EXPECT_EQ(arena.zones.back()->fillColor, design::LighterColor(c.red, c.green, c.blue));
    }
    EXPECT_FALSE(arena.AssignNewZoneColors(40, false));
    EXPECT_FALSE(arena.AssignNewZoneColors(-1, false));
}

TEST(ArenaZones, DeleteZoneClosesTheGapAndChecksIndices)
{
    HZN_Arena arena(0, "Arena");
    for (int i = 0; i < 3; ++i) addZone(arena)->name = "Z" + std::to_string(i);
    EXPECT_FALSE(arena.DeleteZone(3));
    EXPECT_FALSE(arena.DeleteZone(-1));
    EXPECT_EQ(arena.Zone(3), nullptr);
    ASSERT_TRUE(arena.DeleteZone(1));
    ASSERT_EQ(arena.ZoneCount(), 2);
    EXPECT_EQ(arena.Zone(1)->name, "Z2");
    EXPECT_FALSE(arena.AnyZoneHasShape());
    AddShape(arena, *arena.Zone(1), kShapeRectangle, 50, 50, 10, 10, 0, 3);
    EXPECT_TRUE(arena.AnyZoneHasShape());
    arena.DeleteAllZones();
    EXPECT_EQ(arena.ZoneCount(), 0);
}

TEST(ArenaZones, AddedShapesTakeTheTargetsNumberAndLineWidth)
{
    HZN_Arena arena(3, "Arena");
    HZN_BasicZOI* zone = addZone(arena);
    zone->number = 4;
    zone->lineWidth = 5;
    HZN_Shape* s = AddShape(arena, *zone, kShapeEllipse, 100, 100, 30, 20, 0, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->channel, 3);
    EXPECT_EQ(s->labelNumber, 4);
    EXPECT_EQ(s->lineWidth, 5);
    EXPECT_TRUE(zone->region.empty());  // the caller rebuilds
    EXPECT_EQ(AddShape(arena, *zone, 9, 0, 0, 1, 1, 0, 3), nullptr);
    auto* poly = static_cast<HZN_FreehandShape*>(AddShape(arena, arena, kShapePolygon, 0, 0, 0, 0, 0, 3));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->PointCount(), 0);
    EXPECT_EQ(poly->lineWidth, 3);
}

TEST(ArenaBounds, ValidBoundsAcceptTheFrameEdgePositiveBoundsDoNot)
{
    HZN_Arena arena(0, "Arena");
    AddShape(arena, arena, kShapeRectangle, 20, 20, 20, 20, 0, 3);  // 0..40
    arena.RebuildRegion();
    arena.UpdateFrameBounds(640, 480);
    EXPECT_EQ(arena.boundsLeft, 0);
    EXPECT_EQ(arena.boundsTop, 0);
    EXPECT_TRUE(arena.HasValidBounds());
    EXPECT_FALSE(arena.HasPositiveBounds());
    HZN_Arena none(0, "Arena");
    EXPECT_FALSE(none.HasValidBounds());
}

TEST(ArenaBounds, RectCrossesBoundary)
{
    HZN_Arena arena(0, "Arena");
    AddShape(arena, arena, kShapeRectangle, 100, 100, 50, 50, 0, 3);  // 50..150
    arena.RebuildRegion();
    EXPECT_FALSE(arena.RectCrossesBoundary(60, 60, 140, 140));    // inside
    EXPECT_TRUE(arena.RectCrossesBoundary(40, 60, 80, 140));      // over the left side
    EXPECT_TRUE(arena.RectCrossesBoundary(60, 140, 80, 160));     // over the lower side
    EXPECT_TRUE(arena.RectCrossesBoundary(120, 60, 160, 80));     // over the right side
    EXPECT_FALSE(arena.RectCrossesBoundary(200, 200, 220, 220));  // far outside
}

TEST(ArenaZones, ScaleLineWidthAndHandleSizeReachEveryZone)
{
    HZN_Arena arena(0, "Arena");
    AddShape(arena, arena, kShapeCircle, 200, 200, 100, 100, 0, 3);
    arena.RebuildRegion();
    HZN_BasicZOI* zone = addZone(arena);
    AddShape(arena, *zone, kShapeRectangle, 100, 100, 20, 10, 0, 3);
    zone->RebuildRegion();
    zone->shapes[0]->selected = true;
    arena.Scale(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(arena.shapes[0]->halfWidth, 50);
    EXPECT_FLOAT_EQ(zone->shapes[0]->centerX, 50);
    EXPECT_FALSE(zone->shapes[0]->selected);
    EXPECT_TRUE(zone->ContainsPoint(50, 50));
    arena.SetLineWidth(7);
    EXPECT_EQ(arena.lineWidth, 3);
    EXPECT_EQ(arena.shapes[0]->lineWidth, 7);
    EXPECT_EQ(zone->lineWidth, 7);
    EXPECT_EQ(zone->shapes[0]->lineWidth, 2);  // a zone's own width does not reach its shapes
    arena.SetHandleSize(6);
    EXPECT_EQ(arena.handleSize, 6);
    EXPECT_EQ(zone->shapes[0]->handleSize, 6);
}

TEST(ArenaZones, DynamicZonesFollowTheirObject)
{
    HZN_Arena arena(0, "Arena");
    auto* led = static_cast<HZN_DynamicZOI*>(addZone(arena, true));
    led->ledIndex = 1;
    AddShape(arena, *led, kShapeCircle, 10, 10, 5, 5, 0, 3);
    auto* marker = static_cast<HZN_DynamicZOI*>(addZone(arena, true));
    marker->markerIndex = 1;
    AddShape(arena, *marker, kShapeCircle, 10, 10, 5, 5, 0, 3);
    auto* empty = static_cast<HZN_DynamicZOI*>(addZone(arena, true));
    empty->ledIndex = 1;
    addZone(arena);  // a basic zone is never moved
    EXPECT_EQ(arena.MoveFollowingZones(FollowedObject::kLed, 1, 300, 200), 1);
    EXPECT_TRUE(led->ContainsPoint(300, 200));
    EXPECT_FALSE(marker->ContainsPoint(300, 200));
    EXPECT_EQ(arena.MoveFollowingZones(FollowedObject::kMarker, 2, 0, 0), 0);
}

// --- Working copy -----------------------------------------------------------

struct ShapeSnapshot {
    int kind;
    float cx, cy, hw, hh, angle;
    int op;
    std::vector<PointD> outline;
    bool operator==(const ShapeSnapshot&) const = default;
};

std::vector<ShapeSnapshot> snapshot(const HZN_BasicZOI& z)
{
    std::vector<ShapeSnapshot> v;
    for (const auto& s : z.shapes)
        v.push_back(
            {s->kind, s->centerX, s->centerY, s->halfWidth, s->halfHeight, s->angle, s->combineOperation, s->outline});
    return v;
}

std::unique_ptr<HZN_Arena> designedArena()
{
    auto arena = std::make_unique<HZN_Arena>(1, "Arena");
    AddShape(*arena, *arena, kShapeCircle, 320, 240, 200, 180, 0, 3);
    arena->RebuildRegion();
    arena->UpdateFrameBounds(640, 480);

    HZN_BasicZOI* crescent = addZone(*arena);
    crescent->name = "Crescent";
    crescent->outlineColor = ZoneColor::FromRgb(10, 20, 30);
    AddShape(*arena, *crescent, kShapeEllipse, 250, 200, 60, 50, 0.3f, 3);
    AddShape(*arena, *crescent, kShapeCircle, 280, 200, 50, 50, 0, design::kClipDifference);

    HZN_BasicZOI* turned = addZone(*arena);
    auto* poly = static_cast<HZN_FreehandShape*>(
        AddShape(*arena, *turned, kShapePolygon, 0, 0, 0, 0, std::numbers::pi_v<float> / 6, 3));
    for (PointF p : {PointF{380, 150}, PointF{460, 170}, PointF{440, 260}, PointF{400, 230}}) poly->AddPoint(p.x, p.y);
    poly->NormalizePoints();
    AddShape(*arena, *turned, kShapeRectangle, 420, 200, 15, 15, 0, design::kClipXor);

    auto* follow = static_cast<HZN_DynamicZOI*>(addZone(*arena, true));
    follow->ledIndex = 2;
    follow->markerIndex = 5;
    AddShape(*arena, *follow, kShapeCircle, 320, 380, 30, 30, 0, 3);

    for (auto& z : arena->zones) {
        z->RebuildRegion();
        z->UpdateFrameBounds(640, 480);
    }
    return arena;
}

TEST(ArenaWorkingCopy, CopiesGeometryAndFollowedObjectsWithDefaultLooks)
{
    auto arena = designedArena();
    auto work = design::BuildWorkingArena(*arena, 640, 480);
    ASSERT_EQ(work->ZoneCount(), 3);
    EXPECT_EQ(work->name, "Arena");
    EXPECT_EQ(snapshot(*work), snapshot(*arena));
    EXPECT_EQ(work->region, arena->region);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(snapshot(*work->Zone(i)), snapshot(*arena->Zone(i))) << i;
        EXPECT_EQ(work->Zone(i)->region, arena->Zone(i)->region) << i;
        EXPECT_EQ(work->Zone(i)->boundsRight, arena->Zone(i)->boundsRight) << i;
        EXPECT_EQ(work->Zone(i)->outlineColor, ZoneColor::FromRgb(0, 255, 0));
        EXPECT_EQ(work->Zone(i)->fillColor, ZoneColor::FromRgb(128, 255, 128));
        EXPECT_TRUE(work->Zone(i)->name.empty());
    }
    auto* follow = dynamic_cast<HZN_DynamicZOI*>(work->Zone(2));
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->ledIndex, 2);
    EXPECT_EQ(follow->markerIndex, 5);
    EXPECT_EQ(work->Zone(1)->shapes[0]->labelNumber, 0);
    EXPECT_EQ(work->Zone(1)->shapes[1]->labelNumber, 1);
}

TEST(ArenaWorkingCopy, SurvivesAFrameSizeChangeAndRestoresExactly)
{
    auto arena = designedArena();
    const auto arenaShapes = snapshot(*arena);
    std::vector<std::vector<ShapeSnapshot>> zoneShapes;
    std::vector<ZoneRegion> zoneRegions;
    for (auto& z : arena->zones) {
        zoneShapes.push_back(snapshot(*z));
        zoneRegions.push_back(z->region);
    }
    const ZoneRegion arenaRegion = arena->region;

    auto work = design::BuildWorkingArena(*arena, 640, 480);
    // The frame shrinks to a tenth: the arena is scaled (its floors lose
    // detail) and its bounds follow the new frame.
    arena->Scale(0.1f, 0.1f);
    arena->UpdateFrameBounds(64, 48);
    for (auto& z : arena->zones) z->UpdateFrameBounds(64, 48);
    ASSERT_NE(snapshot(*arena), arenaShapes);
    EXPECT_EQ(snapshot(*work), arenaShapes);  // the copy is untouched

    design::RestoreArenaFromWorkingCopy(*arena, *work, 640, 480);
    EXPECT_EQ(snapshot(*arena), arenaShapes);
    EXPECT_EQ(arena->region, arenaRegion);
    EXPECT_EQ(arena->boundsRight, 520);
    for (int i = 0; i < arena->ZoneCount(); ++i) {
        EXPECT_EQ(snapshot(*arena->Zone(i)), zoneShapes[i]) << i;
        EXPECT_EQ(arena->Zone(i)->region, zoneRegions[i]) << i;
    }
    // Names, colours and followed objects of the zones stay.
    EXPECT_EQ(arena->Zone(0)->name, "Crescent");
    EXPECT_EQ(arena->Zone(0)->outlineColor, ZoneColor::FromRgb(10, 20, 30));
    EXPECT_EQ(static_cast<HZN_DynamicZOI*>(arena->Zone(2))->ledIndex, 2);
    EXPECT_FALSE(arena->Zone(0)->ContainsPoint(280, 200));
    EXPECT_TRUE(arena->Zone(0)->ContainsPoint(205, 200));
}

TEST(ArenaWorkingCopy, RestoresOnlyTheZonesBothHold)
{
    auto arena = designedArena();
    auto work = design::BuildWorkingArena(*arena, 640, 480);
    const auto zone0 = snapshot(*arena->Zone(0));
    // The arena lost a zone since the copy was made; the copy also lacks one
    // the arena gained.
    arena->DeleteZone(2);
    arena->DeleteZone(1);
    addZone(*arena);
    AddShape(*arena, *arena->Zone(1), kShapeRectangle, 30, 30, 10, 10, 0, 3);
    arena->Zone(1)->RebuildRegion();
    design::RestoreArenaFromWorkingCopy(*arena, *work, 640, 480);
    ASSERT_EQ(arena->ZoneCount(), 2);
    EXPECT_EQ(snapshot(*arena->Zone(0)), zone0);
    EXPECT_EQ(snapshot(*arena->Zone(1)), snapshot(*work->Zone(1)));

    auto small = std::make_unique<HZN_Arena>(0, "Arena");
    addZone(*small);
    design::RestoreArenaFromWorkingCopy(*small, *work, 640, 480);  // 1 of 3 zones
    EXPECT_EQ(small->ZoneCount(), 1);
    EXPECT_EQ(snapshot(*small->Zone(0)), zone0);
}

}  // namespace
}  // namespace brennot
