#include <gtest/gtest.h>

#include <tuple>

#include "app/frame/TrackViews.h"
#include "engine/design/HZN_RectangleShape.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/StoreFixtures.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

TEST(TrackViews, TileGridsForOneToNineGroups)
{
    const std::pair<int, TileGrid> cases[] = {{1, {1, 1}}, {2, {2, 1}}, {3, {2, 2}}, {4, {2, 2}}, {5, {3, 2}},
                                              {6, {3, 2}}, {7, {3, 3}}, {8, {3, 3}}, {9, {3, 3}}, {0, {0, 0}}};
    for (const auto& [n, grid] : cases) {
        const TileGrid g = TileGridOf(n);
        EXPECT_EQ(g.columns, grid.columns) << n;
        EXPECT_EQ(g.rows, grid.rows) << n;
    }
}

TEST(TrackViews, ThickLinesStayOffTheFirstRowAndColumnAndKeepTheFourthByte)
{
    TrackBitmap b;
    b.Reset(20, 10, 7);
    DrawThickLine(b, 0, 2, 10, 2, 3, 0x112233);
    for (int y : {2, 3, 4}) {
        EXPECT_EQ(b.At(5, y), 0x112233u) << y;
        EXPECT_EQ(b.pixels[(static_cast<std::size_t>(y) * 20 + 5) * 4 + 3], 7) << y;  // untouched
    }
    EXPECT_EQ(b.At(5, 5), 0x070707u);
    EXPECT_EQ(b.At(0, 2), 0x070707u);  // column 0 is never written
    // A steep line shifts to the left while it runs up.
    DrawThickLine(b, 15, 1, 15, 8, 2, 0xFF0000);
    EXPECT_EQ(b.At(15, 5), 0xFF0000u);
    EXPECT_EQ(b.At(14, 5), 0xFF0000u);
    EXPECT_EQ(b.At(16, 5), 0x070707u);
}

TEST(TrackViews, TracksAndZonesShareOneMappingAndOnlyRepeatedPointsAreSkipped)
{
    const TrackMapping m(0, 0, 106, 86, 100, 80);  // sx = sy = 1
    // One frame point lands on the same pixel as a zone vertex or a track point.
    HZN_Arena arena(0, "Arena");
    auto zone = std::make_unique<HZN_BasicZOI>(0);
    zone->AddShape(std::make_unique<HZN_RectangleShape>(0, 50, 40, 20, 20, 0, 3, 0, 2));
    zone->RebuildRegion();
    zone->outlineColor = ZoneColor{0, 0, 255, 255};
    arena.AddZone(std::move(zone));
    TrackBitmap b;
    b.Reset(106, 86);
    DrawArenaAndZones(b, arena, m);
    EXPECT_EQ(b.At(m.Column(30), m.Row(40)), 0xFF0000u);  // the zone's left edge at x = 30, y = 40
    EXPECT_EQ(m.Row(20), 80 - 20 + 3);                    // frame rows run down, the bitmap's up

    // Steps along one axis are drawn; a point repeated, or a missing one, draws nothing.
    auto record = [](float x, float y) { return DataFileRecord{0, 0.0, {x, y}, {}}; };
    const std::vector<DataFileRecord> records = {record(10, 10), record(20, 10), record(20, 10),
                                                 record(20, 30), record(-1, -1), record(60, 60)};
    TrackBitmap t;
    t.Reset(106, 86);
    DrawTracks(t, records, 1, {0x00FF00}, m);
    EXPECT_EQ(t.At(m.Column(15), m.Row(10)), 0x00FF00u);  // along x
    EXPECT_EQ(t.At(m.Column(20), m.Row(20)), 0x00FF00u);  // along y
    EXPECT_EQ(t.At(m.Column(40), m.Row(45)), 0u);         // to and from the missing point
}

// Three sessions grouped by "Dose" (1, 1, 2), each a horizontal body track
// at y = 240; the scenes of the first two hold a zone (x 220-420, y 140-340,
// its outline green as scene files keep no colours) that the live arena no
// longer has when the third is recorded.
struct GroupFixture {
    test::TempDir root{"brennot-track-groups"};
    test::FakeSources sources{1};
    HZN_ExperimentList list{&sources};

    GroupFixture()
    {
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Groups";
        e->templates.Add(test::Descr(kDescrFloat, "Dose", ""));
        EXPECT_TRUE(CreateExperimentFolder(root.path(), *e, nullptr));
        e->groupingVariable = 0;
        list.SetRoot(root.path());
        list.AddExperiment(std::move(e));
        list.SelectExperiment(0);
        auto arena = std::make_unique<HZN_Arena>(0, "Arena");
        auto zone = std::make_unique<HZN_BasicZOI>(0);
        zone->AddShape(std::make_unique<HZN_RectangleShape>(0, 320, 240, 100, 100, 0, 3, 0, 2));
        zone->RebuildRegion();
        arena->AddZone(std::move(zone));
        sources.arenas[0] = std::move(arena);
        const float doses[3] = {1, 1, 2};
        for (int n = 0; n < 3; ++n) {
            HZN_Trial s;
            s.identifier = n + 1;
            s.sessionNumber = n;
            s.SetDefaultFileNames(false);
            s.variables.Add(test::Descr(kDescrFloat, "Dose", "", doses[n]));
            DataFile f;
            EXPECT_TRUE(f.OpenTrack(list.ExperimentFolder(0) / s.trackFile, RecordedObjects::Body(false)));
            for (int i = 0; i <= 10; ++i) {
                const float v[2] = {100.0f + 40.0f * static_cast<float>(i), 240.0f};
                f.WriteRow(i, 0.1 * i, v);
            }
            EXPECT_TRUE(f.Close());
            EXPECT_TRUE(list.AddRecordedSession(s, nullptr));
            // A session's scene is written from the live arena as it is recorded.
            if (n == 1) sources.arenas[0] = std::make_unique<HZN_Arena>(0, "Live");
        }
    }
};

TEST(TrackViews, GroupTilesDrawTheirSessionsScenesAndTheGroupHoldingTheViewedSession)
{
    GroupFixture f;
    const std::vector<AnalysisGroup> groups = CurrentGroups(f.list);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[1].sessions, std::vector<int>{2});
    const TrackColourSource magenta = [](int, const RecordedObjects&) { return std::vector<std::uint32_t>{0xFF00FF}; };
    // Tiles of 640 x 480 over a 640 x 480 frame: sx = sy = 634 / 640, 474 / 480.
    const TrackMapping left(0, 0, 640, 480, 640, 480), right(640, 0, 640, 480, 640, 480);
    auto trackIn = [&](const GroupPicture& p, const TrackMapping& m) {
        return p.bitmap.At(m.Column(300), m.Row(240)) == 0xFF00FFu;
    };
    for (const auto& [only, leftTracks, rightTracks] :
         {std::tuple{-1, true, true}, {2, false, true}, {1, true, false}}) {
        const GroupPicture p = DrawGroups(f.list, groups, 640, 480, 640, 480, {}, magenta, only);
        ASSERT_EQ(p.bitmap.width, 1280) << only;
        EXPECT_TRUE(p.tracksFound) << only;
        EXPECT_EQ(trackIn(p, left), leftTracks) << only;
        EXPECT_EQ(trackIn(p, right), rightTracks) << only;
        // The first group's zone comes from its session's scene; the live arena stays as it is.
        EXPECT_EQ(p.bitmap.At(left.Column(220), left.Row(260)), 0x00FF00u) << only;
        EXPECT_EQ(p.bitmap.At(right.Column(220), right.Row(260)), 0u) << only;
    }
    EXPECT_EQ(f.sources.arenas[0]->ZoneCount(), 0);

    // White background: black frames and names, in the corner asked for.
    auto inkRows = [](const GroupPicture& p) {
        std::vector<int> rows;  // bottom-up rows of the left tile holding black ink past the frame
        for (int y = 3; y < 477; ++y)
            for (int x = 3; x < 200; ++x)
                if (p.bitmap.At(x, y) == 0) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const GroupPicture top = DrawGroups(f.list, groups, 640, 480, 640, 480, {false, true}, magenta);
    const GroupPicture bottom = DrawGroups(f.list, groups, 640, 480, 640, 480, {true, true}, magenta);
    EXPECT_EQ(top.bitmap.At(1, 1), 0u);
    EXPECT_EQ(top.bitmap.At(5, 5), 0xFFFFFFu);
    ASSERT_FALSE(inkRows(top).empty());
    ASSERT_FALSE(inkRows(bottom).empty());
    EXPECT_GT(inkRows(top).front(), 400);   // near the picture's top
    EXPECT_LT(inkRows(bottom).back(), 80);  // near its bottom
}

}  // namespace
}  // namespace brennot::frame
