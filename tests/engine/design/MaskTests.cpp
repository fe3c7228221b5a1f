// Masks: the trackers' arena and zone masks with their exact pixel bounds,
// and an arena with three zones drawn into an integer mask and compared
// with a small committed golden image.

#include "engine/design/ArenaEditing.h"
#include "engine/design/ArenaMasks.h"
#include "engine/design/RegionClipper.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace brennot {
namespace {

using design::AddShape;

// Arena (10, 10)-(100, 80) with a hole (40, 30)-(60, 50) cut out by exclusive or.
std::unique_ptr<HZN_Arena> arenaWithHole()
{
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    AddShape(*arena, *arena, kShapeRectangle, 55, 45, 45, 35, 0, 3);
    AddShape(*arena, *arena, kShapeRectangle, 50, 40, 10, 10, 0, design::kClipXor);
    arena->RebuildRegion();
    arena->UpdateFrameBounds(128, 96);
    return arena;
}

TEST(ArenaMasks, RectangleWithHoleHasExactBounds)
{
    auto arena = arenaWithHole();
    cv::Mat m8(96, 128, CV_8UC1, cv::Scalar(7));
    cv::Mat m32(96, 128, CV_32SC1, cv::Scalar(7));
    EXPECT_TRUE(design::BuildArenaMask(arena.get(), m8, &m32));
    // Coverage rows 11..80 are written one row up: mask rows 10..79; columns 10..100.
    int count = 0;
    for (int y = 0; y < m8.rows; ++y) {
        for (int x = 0; x < m8.cols; ++x) {
            const bool inArena = x >= 10 && x <= 100 && y >= 10 && y <= 79;
            const bool inHole = x >= 40 && x <= 60 && y >= 30 && y <= 49;
            const bool expected = inArena && !inHole;
            ASSERT_EQ(m8.at<std::uint8_t>(y, x), expected ? 0xFF : 0x00) << x << "," << y;
            ASSERT_EQ(m32.at<std::int32_t>(y, x), expected ? -1 : 0) << x << "," << y;
            count += expected;
        }
    }
    EXPECT_EQ(count, 91 * 70 - 21 * 20);

    cv::Mat half;
    EXPECT_TRUE(design::RebuildArenaMasks(arena.get(), m8, &m32, half));
    ASSERT_EQ(half.size(), cv::Size(64, 48));
    EXPECT_EQ(half.at<std::uint8_t>(5, 5), 0xFF);    // (10, 10)
    EXPECT_EQ(half.at<std::uint8_t>(20, 25), 0x00);  // (50, 40), the hole
    EXPECT_EQ(half.at<std::uint8_t>(4, 5), 0x00);    // (10, 8)
}

TEST(ArenaMasks, EdgesOfTheMaskAreNeverSet)
{
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    AddShape(*arena, *arena, kShapeRectangle, 32, 24, 100, 100, 0, 3);  // covers everything
    arena->RebuildRegion();
    arena->UpdateFrameBounds(64, 48);
    cv::Mat m8(48, 64, CV_8UC1);
    design::BuildArenaMask(arena.get(), m8, nullptr);
    for (int y = 0; y < 48; ++y) EXPECT_EQ(m8.at<std::uint8_t>(y, 0), 0) << y;
    for (int x = 0; x < 64; ++x) EXPECT_EQ(m8.at<std::uint8_t>(47, x), 0) << x;
    EXPECT_EQ(cv::countNonZero(m8), 63 * 47);
}

TEST(ArenaMasks, EmptyArenaClearsTheMasksAndIsNotValid)
{
    HZN_Arena arena(0, "Arena");
    cv::Mat m8(20, 20, CV_8UC1, cv::Scalar(9));
    cv::Mat m32(20, 20, CV_32SC1, cv::Scalar(9));
    EXPECT_FALSE(design::BuildArenaMask(&arena, m8, &m32));
    EXPECT_EQ(cv::countNonZero(m8), 0);
    EXPECT_EQ(cv::countNonZero(m32), 0);
    EXPECT_FALSE(design::BuildArenaMask(nullptr, m8, &m32));
    cv::Mat wrong(20, 20, CV_16UC1);
    EXPECT_FALSE(design::BuildArenaMask(&arena, wrong, nullptr));
}

TEST(ArenaMasks, LaterZonesOverwriteEarlierOnes)
{
    HZN_Arena arena(0, "Arena");
    for (int i = 0; i < 2; ++i) arena.AddZone(std::make_unique<HZN_BasicZOI>(0));
    AddShape(arena, *arena.Zone(0), kShapeRectangle, 30, 30, 20, 20, 0, 3);               // 10..50
    AddShape(arena, *arena.Zone(1), kShapeRectangle, 60, 30, 20, 20, 0, 3);               // 40..80
    AddShape(arena, *arena.Zone(1), kShapeRectangle, 45, 30, 3, 3, 0, design::kClipXor);  // hole 42..48
    for (auto& z : arena.zones) z->RebuildRegion();
    cv::Mat zm(64, 96, CV_8UC1);
    design::BuildZoneMask(&arena, zm);
    EXPECT_EQ(zm.at<std::uint8_t>(30, 20), 0xFF);  // zone 0 only
    EXPECT_EQ(zm.at<std::uint8_t>(30, 70), 0xFF);  // zone 1 only
    EXPECT_EQ(zm.at<std::uint8_t>(20, 45), 0xFF);  // overlap
    EXPECT_EQ(zm.at<std::uint8_t>(29, 45), 0x00);  // zone 1's hole clears zone 0
    EXPECT_EQ(zm.at<std::uint8_t>(29, 90), 0x00);
}

// --- Drawing an arena with three zones --------------------------------------

constexpr int kW = 160, kH = 120;

std::unique_ptr<HZN_Arena> threeZoneArena()
{
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    arena->lineWidth = 2;
    AddShape(*arena, *arena, kShapeEllipse, 80, 60, 70, 52, 0, 3);
    arena->RebuildRegion();
    arena->fill = false;

    auto addZone = [&](ZoneColor outline, ZoneColor fill) {
        HZN_BasicZOI* z = arena->AddZone(std::make_unique<HZN_BasicZOI>(0));
        z->number = arena->ZoneCount() - 1;
        z->outlineColor = outline;
        z->fillColor = fill;
        return z;
    };
    // A crescent, filled and outlined shape by shape.
    HZN_BasicZOI* crescent = addZone(ZoneColor::FromRgb(0, 160, 0), design::LighterColor(0, 160, 0));
    AddShape(*arena, *crescent, kShapeCircle, 45, 55, 22, 22, 0, 3);
    AddShape(*arena, *crescent, kShapeCircle, 57, 50, 18, 18, 0, design::kClipDifference);
    crescent->fill = true;
    // A ring from exclusive or, grouped: filled, region outline and handles.
    HZN_BasicZOI* ring = addZone(ZoneColor::FromRgb(0, 0, 200), design::LighterColor(0, 0, 200));
    AddShape(*arena, *ring, kShapeRectangle, 110, 45, 22, 18, 0, 3);
    AddShape(*arena, *ring, kShapeRectangle, 110, 45, 10, 7, 0.4f, design::kClipXor);
    ring->grouped = true;
    ring->fill = true;
    ring->handlesShown = true;
    ring->handleSize = 3;
    // A turned polygon, outline only, selected with its handles.
    HZN_BasicZOI* poly = addZone(ZoneColor::FromRgb(200, 120, 0), design::LighterColor(200, 120, 0));
    auto* p = static_cast<HZN_FreehandShape*>(AddShape(*arena, *poly, kShapePolygon, 0, 0, 0, 0, 0.2f, 3));
    for (PointF q : {PointF{70, 80}, PointF{100, 78}, PointF{112, 100}, PointF{88, 92}, PointF{72, 102}})
        p->AddPoint(q.x, q.y);
    p->NormalizePoints();
    p->selected = true;
    p->handleSize = 2;
    for (auto& z : arena->zones) {
        z->RebuildRegion();
        z->UpdateFrameBounds(kW, kH);
    }
    return arena;
}

// Draws the arena view: shading outside the arena, its outline, then the zones.
IntMaskBuffer renderArena(const HZN_Arena& arena)
{
    IntMaskBuffer buf(kW, kH, 0xFF202020u);
    DrawPalette palette;
    palette.zoneBackground = 0xFF000000u;
    IntMask mask = buf.Mask();
    HZN_Arena& a = const_cast<HZN_Arena&>(arena);
    const ZoneColor saved = a.fillColor;
    a.fillColor = ZoneColor::FromRgb(60, 40, 40);
    a.FillOutside(mask, kW, kH, false, palette);
    a.fillColor = saved;
    a.Draw(mask, kW, kH, false, false, palette);
    for (const auto& z : arena.zones) z->Draw(mask, kW, kH, false, false, palette);
    return buf;
}

cv::Mat asImage(const IntMaskBuffer& buf)
{
    cv::Mat view(buf.Height(), buf.Width(), CV_8UC4, const_cast<std::uint32_t*>(buf.data().data()));
    return view.clone();
}

TEST(ArenaDrawing, ThreeZonesMatchTheGoldenImage)
{
    auto arena = threeZoneArena();
    const IntMaskBuffer buf = renderArena(*arena);

    // Spot checks that do not depend on the golden image.
    const HZN_BasicZOI& crescent = *arena->Zone(0);
    const HZN_BasicZOI& ring = *arena->Zone(1);
    EXPECT_EQ(buf.At(32, 55), crescent.fillColor.Packed());            // in the crescent
    EXPECT_EQ(buf.At(57, 50), 0xFF000000u);                            // bitten out: the arena inside, unshaded
    EXPECT_EQ(buf.At(95, 45), ring.fillColor.Packed());                // in the ring
    EXPECT_EQ(buf.At(110, 45), 0xFF000000u);                           // the ring's hole
    EXPECT_EQ(buf.At(2, 2), ZoneColor::FromRgb(60, 40, 40).Packed());  // shaded outside the arena
    EXPECT_EQ(buf.At(0, 0), 0xFF202020u);                              // row 0 is never filled

    const cv::Mat image = asImage(buf);
    const std::string outPath = std::string(BRENNOT_TEST_OUTPUT_DIR) + "/arena_three_zones.png";
    ASSERT_TRUE(cv::imwrite(outPath, image));

    const std::string goldenPath = std::string(BRENNOT_TEST_DATA_DIR) + "/engine/design/arena_three_zones.png";
    if (const char* update = std::getenv("BRENNOT_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        ASSERT_TRUE(cv::imwrite(goldenPath, image));
    }
    const cv::Mat golden = cv::imread(goldenPath, cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(golden.empty()) << "missing golden image " << goldenPath
                                 << " (run with BRENNOT_UPDATE_GOLDEN=1 and check " << outPath << ")";
    ASSERT_EQ(golden.type(), image.type());
    ASSERT_EQ(golden.size(), image.size());
    cv::Mat diff;
    cv::absdiff(golden, image, diff);
    EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0) << "the drawing differs from " << goldenPath << "; see " << outPath;
}

TEST(ArenaDrawing, HalfSizeDrawingStaysInsideTheHalfMask)
{
    auto arena = threeZoneArena();
    IntMaskBuffer buf(kW / 2, kH / 2);
    DrawPalette palette;
    for (const auto& z : arena->zones) z->Draw(buf.Mask(), kW / 2, kH / 2, false, true, palette);
    EXPECT_EQ(buf.At(16, 27), arena->Zone(0)->fillColor.Packed());  // (32, 55) halved
    EXPECT_EQ(buf.At(55, 22), 0u);                                  // the ring's hole
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

TEST(ArenaDrawing, PolygonBeingDrawnIsJoinedAndItsLastPointMarked)
{
    HZN_Arena arena(0, "Arena");
    HZN_BasicZOI* zone = arena.AddZone(std::make_unique<HZN_BasicZOI>(0));
    zone->lineWidth = 1;
    design::AddShape(arena, *zone, kShapeRectangle, 10, 10, 5, 5, 0, 3);
    zone->RebuildRegion();
    auto* drawing = static_cast<HZN_FreehandShape*>(design::AddShape(arena, *zone, kShapePolygon, 0, 0, 0, 0, 0, 3));
    drawing->AddPoint(30.7f, 20.2f);
    drawing->AddPoint(50.9f, 20.9f);
    IntMaskBuffer buf(64, 48);
    DrawPalette palette;
    zone->DrawEditing(buf.Mask(), 64, 48, false, true, false, palette);
    const std::uint32_t line = zone->outlineColor.Packed();
    EXPECT_EQ(buf.At(40, 20), line);                         // the joining line, points floored
    EXPECT_EQ(buf.At(5, 10), line);                          // the finished rectangle's outline
    EXPECT_EQ(buf.At(50, 20), palette.handleFill.Packed());  // inside the mark of the last point
    EXPECT_EQ(buf.At(53, 21), line);                         // the mark's ring
    buf.Fill(0);
    zone->DrawVertexHandle(buf.Mask(), 64, 48, 0, 2, false, palette);  // corner (5, 5)
    EXPECT_EQ(buf.At(5, 5), palette.handleFill.Packed());
    buf.Fill(0);
    zone->DrawVertexHandle(buf.Mask(), 64, 48, -1, 0, false, palette);
    zone->DrawVertexHandle(buf.Mask(), 64, 48, 0, 99, false, palette);
    EXPECT_EQ(std::count(buf.data().begin(), buf.data().end(), 0u), 64 * 48);
}

}  // namespace
}  // namespace brennot
