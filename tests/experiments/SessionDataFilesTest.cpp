/*
 * Checks how photometry data files carry the fibre layout of a recording and how that layout turns
 * into an arena of zones. Fibres are written to a file, read back and given to BuildFiberLayout,
 * whose zone names depend on whether the source acts as photometry or behaviour. Further tests
 * load a session's files through an experiment list, with a fake source set recording what it is
 * given, and pick out the files that count as photometry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/design/HZN_FreehandShape.h"
#include "experiments/SessionDataFiles.h"
#include "support/TempDir.h"
#include "experiments/StoreFixtures.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;

// Two fibres of channel 1, one with a circle and one with a polygon, so that both kinds of shape
// pass through the file. The second leaves its fill colour, flags and windows at their defaults.
std::vector<DataFileFiber> TwoFibers()
{
    DataFileFiber a;
    a.channel = 1;
    a.zoneIndex = 0;
    a.fiberNumber = 0;
    a.name = "Left NAc";
    a.lineRgb = {0, 0, 0};  // stored black: shown as blue 1
    a.fillRgb = {10, 20, 30};
    a.flags = {1, 1, 0, 0};
    a.windows = {10.0, 30.0, 0.5};
    DataFileShape circle;
    circle.type = DataFileShape::kCircle;
    circle.geometry = {100, 120, 12, 12, 0};
    a.shapes.push_back(circle);

    DataFileFiber b;
    b.channel = 1;
    b.zoneIndex = 1;
    b.fiberNumber = 1;
    b.name = "Right NAc";
    b.lineRgb = {200, 0, 0};
    DataFileShape poly;
    poly.type = DataFileShape::kPolygon;
    poly.points = {{300, 200}, {340, 210}, {320, 260}};
    b.shapes.push_back(poly);
    return {a, b};
}

TEST(SessionDataFiles, PhotometryLayoutBecomesTheFibreZonesOfItsSource)
{
    test::TempDir dir;
    const auto fibers = TwoFibers();
    const fs::path path = dir / "Session1_465nm.bnpt";
    {
        DataFile f;
        ASSERT_TRUE(f.OpenPhotometry(path, fibers));
        for (int i = 0; i < 3; ++i) {
            const float v[6] = {1, 2, 3, 4, 5, 6};
            // Six floats are passed per row. With a 4-byte index and an 8-byte time this makes 4 +
            // 8 + 24 = 36 bytes, the record size expected below.
            f.WriteRow(i, i / 20.0, v);
        }
        ASSERT_TRUE(f.Close());
    }
    DataFileReader reader;
    std::string error;
    ASSERT_TRUE(OpenSessionDataFile(path, reader, &error)) << error;
    EXPECT_EQ(reader.RecordSize(), 36u);
    EXPECT_EQ(reader.RecordCount(), 3u);

    const FiberLayout layout = BuildFiberLayout(1, true, reader.Fibers(), 640, 480);
    ASSERT_EQ(layout.arena->ZoneCount(), 2);
    const HZN_BasicZOI& left = *layout.arena->Zone(0);
    // Fibre numbers are stored from 0 and shown from 1, so number 0 is named F1.
    EXPECT_EQ(left.shortName, "F1");
    EXPECT_EQ(left.name, "Left NAc");
    EXPECT_EQ(left.outlineColor, ZoneColor::FromRgb(0, 0, 1));
    EXPECT_EQ(left.fillColor, ZoneColor::FromRgb(10, 20, 30));
    EXPECT_TRUE(left.fill);
    EXPECT_EQ(layout.windows[0], (FiberWindows{10.0, 30.0, 0.5}));
    ASSERT_EQ(left.ShapeCount(), 1);
    // The circle's centre x of 100 minus its radius of 12.
    EXPECT_EQ(left.boundsLeft, 88);

    // The cast relies on a kPolygon shape having become an HZN_FreehandShape. The limits follow
    // from its points: x runs from 300 to 340 and y from 200 to 260.
    const auto& poly = static_cast<const HZN_FreehandShape&>(*layout.arena->Zone(1)->shapes.at(0));
    EXPECT_EQ(poly.PointCount(), 3);
    EXPECT_EQ(poly.minX, 300);
    EXPECT_EQ(poly.maxX, 340);
    EXPECT_EQ(poly.minY, 200);
    EXPECT_EQ(poly.maxY, 260);

    // As a behaviour source the same fibres are zones.
    const FiberLayout asZones = BuildFiberLayout(1, false, reader.Fibers(), 640, 480);
    // Source index 1 and zone index 1 are both shown from 1, which gives ZS2.2.
    EXPECT_EQ(asZones.arena->Zone(1)->shortName, "ZS2.2");
}

TEST(SessionDataFiles, TheLargestStoredFibreNumberIsNamedWithoutOverflow)
{
    std::vector<DataFileFiber> fibers = TwoFibers();
    fibers[0].fiberNumber = std::numeric_limits<std::int32_t>::max();
    // The name shows the number plus one, and 2147483647 + 1 does not fit into 32 signed bits; the
    // addition has to be done in a wider type.
    EXPECT_EQ(BuildFiberLayout(0, true, fibers, 640, 480).arena->Zone(0)->shortName, "F2147483648");
    EXPECT_EQ(BuildFiberLayout(0, false, fibers, 640, 480).arena->Zone(0)->shortName, "ZS1.2147483648");
}

TEST(SessionDataFiles, SessionPhotometryLayoutGoesToTheSourceThatRecordedIt)
{
    struct Sources : test::FakeSources {
        Sources() : FakeSources(4) {}
        // Records the source, the number of zones and the number of windows per call; -1 zones
        // would mean that no arena was passed.
        void ApplyFiberLayout(int source, std::unique_ptr<HZN_Arena> arena,
                              const std::vector<std::array<double, 3>>& windows) override
        {
            applied.push_back({source, arena ? arena->ZoneCount() : -1, static_cast<int>(windows.size())});
        }
        bool IsPhotometryRole(int) const override { return true; }
        std::vector<std::array<int, 3>> applied;
    } sources;
    test::TempDir root;
    HZN_ExperimentList list(&sources);
    auto e = test::TypicalExperiment("Photo", DatabaseVersion::Newest());
    auto s = test::TypicalSession(1, 0, 1, "g");
    // Slot 0 belongs to source 2 and slot 2 to source 3, while slot 1 has none. The file of slot 2
    // is plain text, so only slot 0 can yield a layout.
    s->photometrySources = {2, -1, 3};
    s->SetDefaultFileNames(false);
    fs::create_directories(root / "Photo");
    DataFile f;
    // The file gets no rows, since the layout is stored at opening. File names are taken from s
    // here because it is moved into the experiment further down.
    ASSERT_TRUE(f.OpenPhotometry(root / "Photo" / s->photometryFiles[0][1], TwoFibers()));
    ASSERT_TRUE(f.Close());
    test::writeFileText(root / "Photo" / s->photometryFiles[2][1], "not a data file");
    e->sessions.push_back(std::move(s));
    list.SetRoot(root.path());
    list.AddExperiment(std::move(e));
    list.SelectExperiment(0);
    // The result counts the layouts applied: one, for source 2, with two zones and two windows.
    // The unreadable file of source 3 does not prevent it.
    EXPECT_EQ(list.LoadSessionPhotometryLayout(0), 1);
    EXPECT_EQ(sources.applied, (std::vector<std::array<int, 3>>{{2, 2, 2}}));
}

TEST(SessionDataFiles, OnlyExistingBnptFilesAreTheSessionsPhotometry)
{
    test::TempDir dir;
    HZN_Trial s;
    s.photometryFiles[0][1] = "Session1_465nm.bnpt";
    s.photometryFiles[1][1] = "Session1_410nm.txt";
    s.photometryFiles[2][1] = "Session1_560nm.bnpt";  // not on disk
    test::writeFileText(dir / "Session1_465nm.bnpt", "x");
    test::writeFileText(dir / "Session1_410nm.txt", "x");
    // A file needs both the extension and to exist: the first has both, the second exists as .txt,
    // and the third has the right name but is absent. Refused slots come back as empty paths, so
    // the positions still match the session's slots.
    const auto files = SessionPhotometryFiles(dir.path(), s);
    EXPECT_EQ(files[0], dir / "Session1_465nm.bnpt");
    EXPECT_TRUE(files[1].empty());
    EXPECT_TRUE(files[2].empty());
}

}  // namespace
}  // namespace brennot
