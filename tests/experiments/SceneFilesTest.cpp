/*
 * Checks the byte formats of scene files and of the list of excluded sessions. Scenes are encoded
 * from an HZN_Arena, compared with a golden file, decoded into SceneData and encoded again; a
 * second route copies them from reader to writer without decoding. Truncated input and oversized
 * counts must be refused on both the decoding and the copying route where they are tried. The
 * excluded list is written from an experiment list and read back as identifiers.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_FreehandShape.h"
#include "engine/design/HZN_RectangleShape.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SceneFiles.h"
#include "platform/FileOps.h"
#include "support/TempDir.h"
#include "experiments/StoreFixtures.h"

namespace brennot {
namespace {

namespace fs = std::filesystem;
using platform::ByteReader;
using platform::ByteWriter;

TEST(SceneFiles, SizesOfTheSmallestScenesAndOfAPolygon)
{
    // Without an arena the scene is a single zero integer. An empty arena takes four little-endian
    // integers: 1 for present, its number 4, then two zeros.
    EXPECT_EQ(EncodeSessionScene(nullptr), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    HZN_Arena empty(0, "Arena");
    empty.number = 4;
    EXPECT_EQ(EncodeSessionScene(&empty), (std::vector<std::uint8_t>{1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto triangle = test::Triangle(0);
    ByteWriter w;
    WriteShapeRecord(w, *triangle, false);
    EXPECT_EQ(w.size(), 4 + 4 + 4 + 4 + 48u);
}

TEST(SceneFiles, DynamicCircleIsWrittenWithoutItsCentreOnlyWhenAppended)
{
    auto arena = test::FixtureArena();
    const HZN_Shape& circle = *arena->zones[1]->shapes[0];
    // The same circle is written both ways. Centreless, its two centre values and the last value,
    // 0.25, become zero, but the fields stay in place, so the record keeps its layout and both
    // radii remain 15.
    for (bool centreless : {false, true}) {
        ByteWriter w;
        WriteShapeRecord(w, circle, centreless);
        ByteReader r(w.data());
        EXPECT_EQ(r.I32(), kShapeCircle);
        EXPECT_EQ(r.I32(), 3);
        EXPECT_EQ(r.F32(), centreless ? 0.0f : 120.0f);
        EXPECT_EQ(r.F32(), centreless ? 0.0f : 80.0f);
        EXPECT_EQ(r.F32(), 15.0f);
        EXPECT_EQ(r.F32(), 15.0f);
        EXPECT_EQ(r.F32(), centreless ? 0.0f : 0.25f);
    }
}

TEST(SceneFiles, SceneMatchesItsGoldenBytesReadsBackAndCopiesByteForByte)
{
    auto arena = test::FixtureArena();
    const auto bytes = EncodeSessionScene(arena.get());
    const fs::path golden = fs::path(BRENNOT_TEST_DATA_DIR) / "experiments" / "golden.bnsc";
    // With this variable set, the golden file is replaced by the current encoding before it is
    // read, so the comparison below passes in such a run whatever the format has become. The
    // temporary stream closes at the end of the statement, so the bytes are on file before
    // ReadWholeFile opens it.
    if (std::getenv("BRENNOT_WRITE_GOLDEN"))
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(ReadWholeFile(golden, expected, nullptr));
    EXPECT_EQ(bytes, expected);

    SceneData scene;
    ASSERT_TRUE(DecodeScene(bytes, scene));
    EXPECT_TRUE(scene.arenaPresent);
    EXPECT_EQ(scene.arenaNumber, 9);
    ASSERT_EQ(scene.zones.size(), 2u);
    EXPECT_EQ(scene.zones[0].shapes.size(), 2u);
    EXPECT_EQ(scene.zones[0].shapes[1].points, arena->zones[0]->shapes[1]->outline);
    EXPECT_EQ(scene.zones[1].kind, kZoneDynamic);
    EXPECT_EQ(scene.zones[1].firstFollowed, 1);
    EXPECT_EQ(scene.zones[1].secondFollowed, -1);
    // Encoding the decoded scene must give the same bytes, which shows that SceneData loses
    // nothing the format holds for this arena.
    EXPECT_EQ(EncodeScene(scene), bytes);

    ByteReader r(bytes);
    ByteWriter copy;
    // Both calls share one reader and writer and must run in this order, as the zone list begins
    // where the head ends. Nothing remaining afterwards means that the two together cover the
    // whole scene.
    ASSERT_TRUE(CopySceneHead(r, copy));
    ASSERT_TRUE(CopySceneZoneList(r, copy));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(copy.data(), bytes);
}

TEST(SceneFiles, DamagedScenesAreRefusedWithoutReadingPastTheirEnd)
{
    const auto bytes = EncodeSessionScene(test::FixtureArena().get());
    // Tries each proper prefix, from no bytes to one byte short. A longer prefix may hold a
    // complete head, so the copy is required to fail in one of its two steps, not necessarily in
    // the first.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SceneData scene;
        std::string error;
        EXPECT_FALSE(DecodeScene({bytes.data(), n}, scene, &error)) << n;
        ByteReader r(bytes.data(), n);
        ByteWriter w;
        EXPECT_FALSE(CopySceneHead(r, w) && CopySceneZoneList(r, w)) << n;
    }
    // A count far beyond the file.
    std::vector<std::uint8_t> huge = bytes;
    // Bytes 8 to 11 become FF FF FF 7F, little-endian for 2147483647, the largest positive 32-bit
    // count.
    huge[8] = huge[9] = huge[10] = 0xFF;
    huge[11] = 0x7F;
    SceneData scene;
    EXPECT_FALSE(DecodeScene(huge, scene));
}

TEST(SceneFiles, ExcludedSessionsListNamesTheExcludedIdentifiers)
{
    test::TempDir dir;
    HZN_ExperimentList list;
    auto e = test::TypicalExperiment("E", DatabaseVersion::Newest());
    for (int n = 1; n <= 3; ++n) e->sessions.push_back(test::TypicalSession(n, 0, n, "g"));
    HZN_Experiment* exp = list.AddExperiment(std::move(e));
    const fs::path path = dir / "E.bnes";

    ASSERT_TRUE(WriteExcludedSessions(path, list, 0, 0));
    // With nobody excluded the file is still written and holds just a zero count.
    EXPECT_EQ(test::readFileText(path), std::string(4, '\0'));
    EXPECT_TRUE(platform::isReadOnly(path));

    exp->sessions[0]->included = false;
    exp->sessions[2]->included = false;
    // The first write left the file read-only, so this one also shows that an existing read-only
    // list can be replaced.
    ASSERT_TRUE(WriteExcludedSessions(path, list, 0, 0));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes, nullptr));
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(DecodeExcludedSessions(bytes, ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{101, 103}));

    // No experiment: the old list stays as it was.
    EXPECT_FALSE(WriteExcludedSessions(path, list, 5, 0));
    EXPECT_FALSE(WriteExcludedSessions(path, list, 0, -1));
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(path, after, nullptr));
    EXPECT_EQ(after, bytes);

    // The count announces nine identifiers, which need 36 bytes, but two bytes follow.
    EXPECT_FALSE(DecodeExcludedSessions(std::vector<std::uint8_t>{9, 0, 0, 0, 1, 0}, ids));
}

}  // namespace
}  // namespace brennot
