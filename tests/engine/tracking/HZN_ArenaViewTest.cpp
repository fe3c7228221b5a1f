/*
 * Checks that HZN_ArenaView answers point and zone questions from a real arena, and that
 * TrackOverlay uses those answers to clip trails and colour the whole track. Regions are rebuilt
 * after shapes are added and before the view is asked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_RectangleShape.h"
#include "engine/tracking/HZN_ArenaView.h"
#include "engine/tracking/HZN_WholeBody.h"
#include "engine/tracking/TrackOverlay.h"

using namespace brennot;

namespace {

// Turns edges into a centre and half sizes: Box(50, 50, 250, 200) is centred at (150, 125) with
// half sizes 100 and 75.
std::unique_ptr<HZN_Shape> Box(float l, float t, float r, float b)
{
    return std::make_unique<HZN_RectangleShape>(0, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2, 0.0f, 0, 0, 2);
}

}  // namespace

TEST(HZN_ArenaView, ClipsTrailsToTheArenaAndColoursTheWholeTrackByZone)
{
    HZN_Arena arena(3, "Arena");
    arena.AddShape(Box(50, 50, 250, 200));
    arena.RebuildRegion();
    auto zone = std::make_unique<HZN_BasicZOI>(3);
    zone->AddShape(Box(60, 60, 120, 120));
    zone->RebuildRegion();
    zone->outlineColor = ZoneColor::FromRgb(200, 10, 20);
    // The move leaves zone empty, so its region and colour are set before.
    arena.AddZone(std::move(zone));
    const HZN_ArenaView view(&arena);
    ASSERT_TRUE(view.HasShapes());
    EXPECT_TRUE(view.ContainsPoint(100, 100));
    EXPECT_FALSE(view.ContainsPoint(20, 100));
    EXPECT_EQ(view.ZoneCount(), 1);
    EXPECT_EQ(view.ZoneKind(0), 4);
    // An index past the last zone gives -1.
    EXPECT_EQ(view.ZoneKind(7), -1);
    EXPECT_FALSE(HZN_ArenaView(nullptr).HasShapes());

    TrackOverlay overlay;
    overlay.channel = 3;
    overlay.Allocate(320, 240, 4);
    HZN_VisualizStruct& v = overlay.Vis();
    v.ResetVisualization();
    v.connectTrackPoints = true;
    v.wholeTrackShown = false;
    HZN_WholeBody body;
    // Differs from the zone's colour, so the pixel read below tells which was used.
    body.trackColor.SetRaw(1, 255, 1);
    overlay.AddTrailPoint(body, PackedPoint(100, 100), &view);
    overlay.AddTrailPoint(body, PackedPoint(20, 100), &view);  // leaves the arena: not drawn
    EXPECT_EQ(cv::countNonZero(overlay.PartialTrackImage().reshape(1)), 0);
    overlay.AddTrailPoint(body, PackedPoint(90, 90), &view);
    // Both ends of this step lie inside the arena, so it is drawn.
    overlay.AddTrailPoint(body, PackedPoint(110, 90), &view);
    EXPECT_GT(cv::countNonZero(overlay.PartialTrackImage().reshape(1)), 0);

    // Whole track inside the zone takes the zone's colour.
    v.wholeTrackShown = true;
    v.colorTrackByZone = true;
    body.found = true;
    overlay.DrawObjectTrackFrom(body, PackedPoint(70, 100), true, &view, true);
    body.full.pos = PackedPoint(100, 100);
    overlay.DrawObjectTrackFrom(body, PackedPoint(70, 100), true, &view, true);
    // Row 100, column 80 lies on the line from (70, 100) to (100, 100); bytes are in B, G, R
    // order.
    const cv::Vec4b px = overlay.WholeTrackImage().at<cv::Vec4b>(100, 80);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[1], 10);
    EXPECT_EQ(px[0], 20);
    v.ResetVisualization();
}
