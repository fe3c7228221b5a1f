/*
 * Checks the text that TrackFile produces and the rules for names of recording files. The static
 * Format functions are compared as plain strings first, so a wrong layout shows up without a disk.
 * One test then sends a header and rows through Open, the Write calls and Close, and reads the
 * file back. The last test covers the name check and the path built on it, which must accept and
 * refuse the same names.
 */
#include "engine/recorder/TrackFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/recorder/RecordingFiles.h"

using namespace brennot;

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path scratch(const char* name)
{
    auto dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "trackfile";
    std::filesystem::create_directories(dir);
    auto p = dir / name;
    std::error_code ec;
    // A read-only file left by an earlier run cannot be removed on some platforms, so write
    // permission is added first. Both calls take an error_code because on a first run the file
    // does not exist, and that must not throw.
    std::filesystem::permissions(p, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    std::filesystem::remove(p, ec);
    return p;
}

}  // namespace

TEST(TrackFile, RowFormats)
{
    const std::uint16_t words[] = {7, 0xFFFF, 1025};
    EXPECT_EQ(TrackFile::FormatTextRow(1, 0.5, words, false), "1, 0.500000,7,65535,1025\n");
    // With the flag set, the low ten bits of a word are kept: 65535 becomes 1023 and 1025 becomes
    // 1.
    EXPECT_EQ(TrackFile::FormatTextRow(12, 1.25, words, true), "12, 1.250000,7,1023,1\n");
    EXPECT_EQ(TrackFile::FormatTextRow(3, 2.0, {}, false), "3, 2.000000\n");
    const float coords[] = {10.0f, 20.125f, -1.0f, -3.0f, 0.0f};
    // Negative coordinates are written as -10000, -1 and -3 alike, while 0.0 is a real position
    // and stays 0.000.
    EXPECT_EQ(TrackFile::FormatCoordinatesRow(5, 0.0333333, coords), "5, 0.03333,10.000,20.125,-10000,-10000,0.000\n");
}

TEST(TrackFile, CoordinatesHeaders)
{
    EXPECT_EQ(TrackFile::FormatCoordinatesHeader(RecordedObjects::Body(true)), "Frame,Time,X,Y,MotionMeasure\n");
    EXPECT_EQ(TrackFile::FormatCoordinatesHeader(RecordedObjects::Body(false)), "Frame,Time,X,Y\n");
    EXPECT_EQ(TrackFile::FormatCoordinatesHeader(RecordedObjects::Leds({true, false, true})),
              "Frame,Time,LED1_X,LED1_Y,LED3_X,LED3_Y\n");
    std::array<bool, 12> m{};
    m[11] = true;
    EXPECT_EQ(TrackFile::FormatCoordinatesHeader(RecordedObjects::Markers(m)), "Frame,Time,Mrk12_X,Mrk12_Y\n");
    // With nothing tracked the header line still ends, so rows start on their own line.
    EXPECT_EQ(TrackFile::FormatCoordinatesHeader(RecordedObjects::None()), "Frame,Time\n");
}

TEST(TrackFile, WritesHeaderAndRowsToDisk)
{
    auto p = scratch("coords.PVT");
    TrackFile f;
    ASSERT_TRUE(f.Open(p));
    ASSERT_TRUE(f.WriteCoordinatesHeader(RecordedObjects::None()));
    ASSERT_TRUE(f.WriteCoordinatesRow(1, 0.0, {}));
    const float lost[] = {-1.0f, -1.0f};
    ASSERT_TRUE(f.WriteCoordinatesRow(2, 0.0333, lost));
    // The header is not counted: three lines are in the file, but two rows.
    EXPECT_EQ(f.RowsWritten(), 2u);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(readAll(p), "Frame,Time\n1, 0.00000\n2, 0.03330,-10000,-10000\n");
}

TEST(TrackFile, OpenFailsInMissingFolder)
{
    TrackFile f;
    std::string error;
    EXPECT_FALSE(f.Open(std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "no-such-folder" / "x.DVT", &error));
    EXPECT_FALSE(error.empty());
    // After a failed Open a write reports false, so a caller that missed the first error still
    // gets one.
    EXPECT_FALSE(f.WriteTextRow(1, 0.0, {}));
}

TEST(RecordingFiles, NamesAreCheckedBeforeJoining)
{
    struct Case {
        const char* name;
        bool ok;
    };
    for (Case c : {Case{"Session1.AVI", true}, Case{"a b-c_d.bntk", true}, Case{"", false}, Case{".", false},
                   Case{"..", false}, Case{"../x.avi", false}, Case{"x/../../y", false}, Case{"/etc/passwd", false},
                   Case{"sub/x.avi", false}, Case{"c:\\x.avi", false}, Case{"x..avi", false},
                   Case{"trial\n1.AVI", false}, Case{"x\x1b[2J.AVI", false}, Case{"del\x7f.AVI", false},
                   Case{"S\xc3\xa9"
                        "ance.AVI",
                        true}}) {
        EXPECT_EQ(isSafeRecordingName(c.name), c.ok) << c.name;
        EXPECT_EQ(recordingPath("/rec", c.name).has_value(), c.ok) << c.name;
    }
    // The length is passed explicitly, since a view made from the bare literal would end at the
    // zero byte and hold just "a".
    EXPECT_FALSE(isSafeRecordingName(std::string_view("a\0b", 3)));
    EXPECT_EQ(*recordingPath("/rec", "S1.AVI"), std::filesystem::path("/rec/S1.AVI"));
    EXPECT_EQ(coordinatesFileName("Session1.DVT"), "Session1.PVT");
    EXPECT_EQ(coordinatesFileName("ab"), "abPVT");
}
