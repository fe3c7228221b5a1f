/*
 * Checks the text forms of the two data files: dv3 lines of 3D points, written and parsed, and dvt
 * lines of 2D marker positions, parsed and scaled. Most cases work on strings in memory; the disk
 * is touched only for a missing dv3 file and for the dvt lookup. The in-3D flags tie the dv3 cases
 * together, since they choose the points a line holds and a load may change them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "threed/ThreeDDataFiles.h"

namespace brennot::threed {
namespace {

TEST(Dv3File, LineIsTheRecordedText)
{
    Frame3D f{120, 4.0, {{10, 20, 30, true}, {kNotSeen, kNotSeen, kNotSeen, false}}};
    f.points.resize(kMaxPoints3D);
    const std::array<bool, kMaxPoints3D> in3D{true, true};
    EXPECT_EQ(Dv3Line(f, in3D),
              "120,4.000000,10.000000,20.000000,30.000000,1,-10000.000000,-10000.000000,-10000.000000,0\n");
    // Points not in 3D are left out.
    EXPECT_EQ(Dv3Line(f, {false, true}), "120,4.000000,-10000.000000,-10000.000000,-10000.000000,0\n");
}

TEST(Dv3File, ReadsGroupsOntoTheIn3DPointsOrTakesTheFirstG)
{
    // After frame and time come groups of four: three coordinates and a valid flag. Both lines
    // hold three groups (G = 3), with different separators and line ends.
    const std::string text =
        "1,0.033000,1.0,2.0,3.0,1,4.0,5.0,6.0,1,-11000.0,-11000.0,-11000.0,0\r\n"
        "2\t0.066000;7.0;8.0;9.0;1;-5;0;2;1;0;0;0;0\n";
    {
        // U = G: points 0, 1 and 3 are in 3D.
        std::array<bool, kMaxPoints3D> in3D{true, true, false, true};
        const Dv3Load l = ParseDv3(text, in3D);
        ASSERT_TRUE(l.ok) << l.error;
        ASSERT_EQ(l.frames.size(), 2u);
        ASSERT_EQ(l.frames[0].points.size(), 12u);
        EXPECT_FLOAT_EQ(l.frames[0].points[1].b, 5.0f);
        EXPECT_FALSE(l.frames[0].points[2].valid);
        // The third group goes to point 3, the third flagged one, so point 2 gets no data and
        // keeps the not-seen mark.
        EXPECT_EQ(l.frames[0].points[2].a, kNotSeen);
        EXPECT_FALSE(l.frames[0].points[3].valid);
        EXPECT_EQ(l.frames[1].frame, 2);
        EXPECT_DOUBLE_EQ(l.frames[1].time, 0.066);
        EXPECT_FLOAT_EQ(l.frames[1].points[1].a, -5.0f);
        // Bounds over valid points only, each coordinate its own.
        EXPECT_FLOAT_EQ(l.bounds.min[0], -5.0f);
        // The valid first coordinates are 1, 4, 7 and -5, giving -5 to 7. Counting the invalid
        // group would pull the minimum down to -11000.
        EXPECT_FLOAT_EQ(l.bounds.max[0], 7.0f);
        EXPECT_FLOAT_EQ(l.bounds.max[2], 9.0f);
        EXPECT_FLOAT_EQ(l.bounds.min[1], 0.0f);
    }
    {
        // U != G: the first G points, flagged in 3D.
        std::array<bool, kMaxPoints3D> in3D{true, true};
        const Dv3Load l = ParseDv3(text, in3D);
        ASSERT_TRUE(l.ok) << l.error;
        EXPECT_EQ(l.frames[0].points.size(), 3u);
        EXPECT_FLOAT_EQ(l.frames[0].points[1].c, 6.0f);
        EXPECT_TRUE(in3D[2]);
        EXPECT_FALSE(in3D[3]);
    }
}

TEST(Dv3File, DamagedFilesAreRefusedWithTheirLine)
{
    // Every group is well formed, so only their number, one above the limit, can cause the
    // refusal.
    std::string thirteen = "1,0.0";
    for (int g = 0; g < 13; ++g) thirteen += ",1,2,3,1";
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"more than twelve groups", thirteen, "Line 1 "},
        {"a line with fewer groups", "1,0.0,1,2,3,1,4,5,6,1\n2,0.1,1,2,3,1\n", "Line 2 "},
        {"a cut group", "1,0.0,1,2,3,1\n\n3,0.1,1,2\n", "Line 3 "},
        {"text in place of a number", "1,0.0,1,x,3,1\n", "Line 1 "},
        {"a huge exponent", "1,0.0,1,1e999,3,1\n", "Line 1 "},
    };
    for (const Case& c : cases) {
        std::array<bool, kMaxPoints3D> in3D{true};
        const Dv3Load l = ParseDv3(c.text, in3D);
        EXPECT_FALSE(l.ok) << c.name;
        EXPECT_EQ(l.error.rfind(c.error, 0), 0u) << c.name << ": " << l.error;
        EXPECT_FALSE(in3D[1]) << c.name;
    }
    std::array<bool, kMaxPoints3D> in3D{};
    EXPECT_FALSE(LoadDv3("/nonexistent/file.dv3", in3D).ok);
}

TEST(DvtFile, ScalesByTheFrameWidthAndStopsAtTheFrameCount)
{
    // Each line carries one x,y pair per marker in use, here two pairs for markers 0 and 2; marker
    // 1 stays at zero. File numbers start at 1 and frames at 0. The third line lies past the frame
    // count of 2 and is not loaded.
    const std::string text = "1, 0.000000,512.0,256.0,100,200\r\n2, 0.033000,1024,0,1,1\n3, 0.066,5,5,5,5\n";
    const std::array<bool, kMaxPoints3D> inUse{true, false, true};
    // 1024-wide DVT coordinates on a 1280-pixel frame.
    const DvtLoad l = ParseDvt(text, 3, inUse, 2, DvtScale(1280));
    ASSERT_TRUE(l.ok) << l.error;
    ASSERT_EQ(l.frames.size(), 2u);
    EXPECT_EQ(l.frames[0].frame, 0);
    // The scale is 1280 / 1024 = 1.25, so 512 becomes 640, 256 becomes 320 and 200 becomes 250.
    EXPECT_FLOAT_EQ(l.frames[0].points[0][0], 640.0f);
    EXPECT_FLOAT_EQ(l.frames[0].points[0][1], 320.0f);
    EXPECT_FLOAT_EQ(l.frames[0].points[1][0], 0.0f);
    EXPECT_FLOAT_EQ(l.frames[0].points[2][1], 250.0f);
    EXPECT_DOUBLE_EQ(DvtScale(640), 0.625);
    // Two markers are in use, but the line stops after a single coordinate.
    const DvtLoad bad = ParseDvt("1, 0.0,5\n", 3, inUse, 5, 1.0);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error.rfind("Line 1 ", 0), 0u);
}

TEST(DvtFile, NameAndCaseInsensitiveLookup)
{
    EXPECT_EQ(MakeDvtFileName("/data/rec001.AVI"), "/data/rec001.dvt");
    EXPECT_EQ(MakeDvtFileName("/data/rec001"), "/data/rec001.dvt");
    // A two-letter ending is not taken for an extension, so the new one is appended.
    EXPECT_EQ(MakeDvtFileName("a.mp"), "a.mp.dvt");
    const auto dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "dvtcase";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // lookup, which must return the name as spelled on disk.
    std::ofstream((dir / "rec001.DVT").string()) << "1, 0.0\n";
    EXPECT_EQ(FindDvtFile((dir / "rec001.AVI").string()), dir / "rec001.DVT");
    EXPECT_TRUE(FindDvtFile((dir / "rec002.AVI").string()).empty());
}

}  // namespace
}  // namespace brennot::threed
