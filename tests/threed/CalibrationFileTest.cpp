/*
 * Writes calibrated rigs with EncodeCalibrationFile, reads them back with ParseCalibrationFile or,
 * from disk, with LoadCalibrationFile, and compares both the rigs and the bytes. Two builders
 * supply the rigs: a single-reference pair, and a three-camera chain derived from it. Damaged
 * input is made by overwriting one 32-bit field of a good file or cutting its end, and the text
 * form is typed out by hand. The outcome decides what happens to the caller's rig: a refused file
 * leaves it as it was, while one with too few cameras still changes it. The last test checks
 * defaults, grid types and pair numbers without a file.
 */
#include "threed/CalibrationFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/BinaryIO.h"
#include "support/TempDir.h"

namespace brennot::threed {
namespace {

RigCamerasInUse Cameras(std::initializer_list<int> slots)
{
    // Slots count from 0 and index the array directly, so a slot must lie inside it. An empty list
    // gives a rig with no camera in use.
    RigCamerasInUse c;
    for (int s : slots) c.inUse[static_cast<std::size_t>(s)] = true;
    return c;
}

/// A rig calibrated as a single-reference calibration of cameras 0 and 1
/// with 10 snapshots leaves it, with pair (0,1) computed and camera 1 on side B.
RigModel CalibratedPair()
{
    RigModel rig;
    for (int c = 0; c < 2; ++c) {
        RigCameraResult& r = rig.cameras[static_cast<std::size_t>(c)];
        // The focal length differs by camera (800 and 801), so a record stored under the wrong
        // camera breaks the comparison.
        r.cameraMatrix = {800.0 + c, 0, 320, 0, 805.0, 240, 0, 0, 1};
        r.distortion = {-0.1, 0.01, 0.001, -0.002};
        // Eleven views are the one reference view plus the 10 snapshots.
        r.viewPoses.assign(11, {});
        // Pose values vary with view and camera, so a shifted or swapped row shows up. View 3 of
        // camera 1, for example, is {0.3, -0.2, 0.3, 30, 21, 500}.
        for (std::size_t v = 0; v < 11; ++v) r.viewPoses[v] = {0.1 * v, -0.2, 0.3, 10.0 * v, 20.0 + c, 500.0};
        r.viewErrors.assign(11, 0.25 + c);
        r.calibrationError = 0.3;
    }
    // Pair 0 is cameras (0,1) in the pair table's order.
    rig.pairs[0].computed = true;
    rig.pairs[0].fundamental = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rig.pairwiseCalibrated = true;
    rig.calibrated = true;
    rig.sideB[1] = true;
    return rig;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CalibrationFileTest, TwoCameraFileHoldsItsRecordsAndRoundTripsByteForByte)
{
    const RigModel rig = CalibratedPair();
    const std::vector<std::uint8_t> file = EncodeCalibrationFile(rig, Cameras({0, 1}));
    // Header, 1070 (31), 1067 (4), 1068 (5), per camera 1056 (108), 1057
    // (4 + 11 x 48), 1058 (4 + 11 x 8 + 8), one 1059 (76), 1064 (4 + 8).
    const std::size_t perCamera = 4 + 108 + 4 + 4 + 11 * 48 + 4 + 4 + 11 * 8 + 8;
    // Each record is a 4-byte tag followed by its payload. One camera takes 112 + 536 + 104 = 752
    // bytes, so the whole file is 26 + 35 + 8 + 9 + 1504 + 80 + 16 = 1678.
    EXPECT_EQ(file.size(), 26u + 4 + 31 + 4 + 4 + 4 + 5 + 2 * perCamera + 4 + 76 + 4 + 4 + 8);
    // The header has no terminator or length: its 26 characters are followed directly by the first
    // tag.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 26), "Vantor calibration file 3D");

    // Parsing starts from a default rig, so whatever differs from the defaults in the result must
    // have come from the file.
    const CalibrationLoad load = ParseCalibrationFile(file, RigModel{}, Cameras({0, 1}));
    ASSERT_EQ(load.outcome, LoadOutcome::kLoaded) << load.message;
    EXPECT_TRUE(load.rig == rig);
    // Encoding the parsed rig again also checks the bytes that a comparison of rigs cannot see,
    // such as record order.
    EXPECT_EQ(EncodeCalibrationFile(load.rig, Cameras({0, 1})), file);

    // Three cameras in use: read, but not in force.
    const CalibrationLoad three = ParseCalibrationFile(file, RigModel{}, Cameras({0, 1, 2}));
    // Camera 2 is in use but has no record. The flags are therefore off, while the matrices that
    // were read stay available in the returned rig.
    EXPECT_EQ(three.outcome, LoadOutcome::kTooFewCameras);
    EXPECT_FALSE(three.rig.calibrated);
    EXPECT_FALSE(three.rig.pairwiseCalibrated);
    EXPECT_EQ(three.rig.cameras[1].cameraMatrix, rig.cameras[1].cameraMatrix);
}

/// A chain A - B - C: camera B sits inside it and has two reference views.
RigModel CalibratedChain()
{
    RigModel rig = CalibratedPair();
    rig.options.type = CalibrationType::kMultiReference;
    rig.options.snapshotsRequired = 3;
    // The two lists are inverse to each other: order gives a camera's position, cameraAtOrder the
    // camera at a position. Here both are the identity, and -1 marks the unused entries.
    rig.chain.order = {0, 1, 2, -1, -1, -1, -1, -1};
    rig.chain.cameraAtOrder = {0, 1, 2, -1, -1, -1, -1, -1};
    rig.cameras[2] = rig.cameras[0];
    for (int c = 0; c < 3; ++c) {
        RigCameraResult& r = rig.cameras[static_cast<std::size_t>(c)];
        // An end camera has one reference view and 3 snapshots, 4 in all. The middle one shares a
        // reference with each neighbour, so it has 2 + 3 = 5.
        const std::size_t views = c == 1 ? 5 : 4;
        r.viewPoses.assign(views, {1, 2, 3, 4, 5, static_cast<double>(c)});
        r.viewErrors.assign(views, 0.1);
    }
    rig.sideB.fill(false);
    return rig;
}

TEST(CalibrationFileTest, ChainWrittenBeforeTheCamerasGivesAMiddleCameraItsExtraView)
{
    const RigModel rig = CalibratedChain();
    const std::vector<std::uint8_t> file = EncodeCalibrationFile(rig, Cameras({0, 1, 2}));
    const CalibrationLoad load = ParseCalibrationFile(file, RigModel{}, Cameras({0, 1, 2}));
    ASSERT_EQ(load.outcome, LoadOutcome::kLoaded) << load.message;
    // A 1058 record starts with the camera number and carries no view count. The reader has to
    // work the count out from the type, the snapshot setting and the chain.
    EXPECT_EQ(load.rig.cameras[1].viewPoses.size(), 5u);
    EXPECT_TRUE(load.rig == rig);
    EXPECT_EQ(EncodeCalibrationFile(load.rig, Cameras({0, 1, 2})), file);

    // A file with the chain after the camera records (as older programs
    // saved it) still reads each camera's views.
    RigModel noChain = rig;
    noChain.options.type = CalibrationType::kSingleReference;
    std::vector<std::uint8_t> older = EncodeCalibrationFile(noChain, Cameras({0, 1, 2}));
    // The offset is 26 + 4 + 31 + 4 = 65, the first payload byte of 1067. Only this low byte is
    // changed, which is enough because the value is stored low byte first.
    older[26 + 4 + 31 + 4] = 1;  // 1067 right after 1070: multi-reference
    platform::ByteWriter chain;
    // The record is its tag, the list length 8, then both lists of eight values: 72 bytes in all.
    chain.I32(1069);
    chain.I32(8);
    for (int v : rig.chain.order) chain.I32(v);
    for (int v : rig.chain.cameraAtOrder) chain.I32(v);
    older.insert(older.end(), chain.data().begin(), chain.data().end());
    const std::vector<std::uint8_t>& typeFirst = older;
    // The camera records come before the chain here, so a reader that settled the view counts on
    // meeting them would give camera 1 four views instead of five.
    const CalibrationLoad late = ParseCalibrationFile(typeFirst, RigModel{}, Cameras({0, 1, 2}));
    ASSERT_EQ(late.outcome, LoadOutcome::kLoaded) << late.message;
    EXPECT_EQ(late.rig.cameras[0].viewPoses.size(), 4u);
    EXPECT_EQ(late.rig.cameras[1].viewPoses.size(), 5u);
    EXPECT_EQ(late.rig.cameras[2].viewPoses.size(), 4u);
    EXPECT_EQ(late.rig.chain.cameraAtOrder, rig.chain.cameraAtOrder);
}

/// Bytes of a valid file with `patch` applied to the record at the tag.
std::vector<std::uint8_t> Patched(std::int32_t tag, std::size_t offset, std::int32_t value)
{
    // The chain rig is used because its file has a 1069 record to patch as well as camera and pair
    // records.
    std::vector<std::uint8_t> file = EncodeCalibrationFile(CalibratedChain(), Cameras({0, 1, 2}));
    // The search starts after the 26-byte header, moves one byte at a time and stops at the first
    // match. For tags repeated per camera, the first such record is the one patched. The loop
    // bound keeps the 4-byte read inside the buffer.
    for (std::size_t i = 26; i + 4 <= file.size(); ++i) {
        platform::ByteReader r(file.data() + i, 4);
        if (r.I32() != tag) continue;
        // The offset counts from the payload, hence the 4 added for the tag. Bytes go in low
        // first: 1000000 becomes 40 42 0F 00 in hexadecimal, and -1 becomes four FF bytes.
        for (int b = 0; b < 4; ++b)
            file[i + 4 + offset + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
        return file;
    }
    // This marks the test as failed but does not stop it, so the unpatched file is still returned.
    ADD_FAILURE() << "no record " << tag;
    return file;
}

TEST(CalibrationFileTest, DamagedFilesAreRefusedWithAMessage)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> cut = EncodeCalibrationFile(CalibratedChain(), Cameras({0, 1, 2}));
    // The 1059 and 1064 records take 80 and 16 bytes, so losing 300 bytes cannot be confined to
    // those two.
    cut.erase(cut.end() - 300, cut.end());
    // Camera 8 and pair 28 are one past the last valid numbers, 7 and 27. In 1069, offset 0 is the
    // list length and offset 4 the first entry of order. Writing 2 at offset 8 sets order[1] to 2
    // while cameraAtOrder[1] stays 1, so the lists contradict each other.
    const Case cases[] = {
        {"empty", {}},
        {"another file", Bytes("RIFF....AVI LIST")},
        {"negative camera", Patched(1056, 0, -1)},
        {"camera 8", Patched(1058, 0, 8)},
        {"negative pair", Patched(1059, 0, -3)},
        {"pair 28", Patched(1059, 0, 28)},
        {"chain of 9", Patched(1069, 0, 9)},
        {"chain position 9", Patched(1069, 4, 9)},
        {"chain disagrees", Patched(1069, 4 + 4, 2)},
        {"no snapshots", Patched(1070, 12, 0)},
        {"a million snapshots", Patched(1070, 12, 1000000)},
        {"grid of 1 square", Patched(1070, 0, 1)},
        {"cut short", cut},
    };
    RigModel base;
    base.options.snapshotsRequired = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalibrationLoad load = ParseCalibrationFile(c.bytes, base, Cameras({0, 1, 2}));
        EXPECT_EQ(load.outcome, LoadOutcome::kRefused);
        EXPECT_FALSE(load.message.empty());
    }
}

TEST(CalibrationFileTest, RefusedFileLeavesTheRigAndConvertedTextFileIsReplacedWhole)
{
    test::TempDir dir;
    RigModel rig = CalibratedPair();
    const RigModel before = rig;
    WriteAll(dir / "bad.qcf", Bytes("Vantor calibration file 3D"));  // header only: valid, but no cameras
    WriteAll(dir / "empty.qcf", {});
    EXPECT_EQ(LoadCalibrationFile(dir / "empty.qcf", rig, Cameras({0, 1})).outcome, LoadOutcome::kRefused);
    EXPECT_EQ(LoadCalibrationFile(dir / "missing.qcf", rig, Cameras({0, 1})).outcome, LoadOutcome::kRefused);
    // This comparison has to come before the header-only file is loaded, because that load does
    // change the rig.
    EXPECT_TRUE(rig == before);
    EXPECT_EQ(LoadCalibrationFile(dir / "bad.qcf", rig, Cameras({0, 1})).outcome, LoadOutcome::kTooFewCameras);
    EXPECT_FALSE(rig.calibrated);

    // The text form: two cameras with one snapshot, a pair and the sides.
    std::string text = "Vantor calibration file 3D\n9x6\n19.99\n1\n4\n5\n1\n0\n";
    // The text numbers cameras from 1, while the rig's slots count from 0.
    for (int c = 1; c <= 2; ++c) {
        text += std::to_string(c) + " Camera calib param\n";
        text += "700\t0\t320\t0\t700\t240\t0\t0\t1\n-0.1\t0.01\t0\t0\n";
        // One snapshot plus the reference makes two views, so there are two pose rows of six
        // values, two view errors and then the calibration error.
        text += "0.1\t0.2\t0.3\t1\t2\t300\t0.1\t0.2\t0.3\t1\t2\t310\n0.2\t0.3\n0.25\n";
    }
    // The pair entry numbered 1 lands in pairs[0]. The side entry gives a count of 3 and then one
    // flag per camera from slot 0.
    text += "1 HZN_1059\n1\t2\t3\t4\t5\t6\t7\t8\t9\nHZN_1064\n3\n0\t1\t1\n";
    WriteAll(dir / "old.qcf", Bytes(text));
    RigModel fresh;
    const CalibrationLoad load = LoadCalibrationFile(dir / "old.qcf", fresh, Cameras({0, 1}));
    ASSERT_EQ(load.outcome, LoadOutcome::kLoaded) << load.message;
    EXPECT_TRUE(load.text);
    // The text gives the grid in squares and the rig keeps inner corners, one fewer each way: 9x6
    // becomes 8 by 5.
    EXPECT_EQ(fresh.options.gridColumns, 8);
    EXPECT_EQ(fresh.options.gridRows, 5);
    EXPECT_FLOAT_EQ(fresh.options.squareSize, 19.99f);
    EXPECT_EQ(fresh.options.referenceSnapshotDelay, 4);
    EXPECT_EQ(fresh.options.cameraSnapshotDelay, 5);
    EXPECT_EQ(fresh.cameras[1].viewPoses.size(), 2u);
    EXPECT_EQ(fresh.cameras[1].viewPoses[1][5], 310.0);
    EXPECT_TRUE(fresh.pairs[0].computed);
    EXPECT_EQ((std::array<bool, 3>{fresh.sideB[0], fresh.sideB[1], fresh.sideB[2]}),
              (std::array<bool, 3>{false, true, true}));
    // Rewritten in the binary form, which loads to the same rig.
    const std::vector<std::uint8_t> converted = ReadAll(dir / "old.qcf");
    // The file on disk is compared with an encoding that has every slot in use, not just the two
    // cameras passed to the load.
    RigCamerasInUse all = Cameras({0, 1});
    all.inUse.fill(true);
    EXPECT_EQ(converted, EncodeCalibrationFile(fresh, all));
    RigModel again;
    // This second load of the same path now reads the binary form that the first load left there.
    EXPECT_EQ(LoadCalibrationFile(dir / "old.qcf", again, Cameras({0, 1})).outcome, LoadOutcome::kLoaded);
    EXPECT_TRUE(again == fresh);
}

TEST(CalibrationFileTest, TextFormReadsItsOptionsOnlyFromAGridLineAndChecksItsCounts)
{
    const std::string head = "Vantor calibration file 3D\n";
    const std::string options = "\n24.88\n3\n3\n3\n1\n0\nCamera calib param\n";
    RigModel base;
    // Seven differs from the 3 snapshots in the text, so any option taken from it would break the
    // comparison below.
    base.options.snapshotsRequired = 7;
    // "0x6": nothing of the options is read.
    const CalibrationLoad zero = ParseCalibrationFile(Bytes(head + "0x6" + options), base, Cameras({}));
    // With no camera in use, either remaining outcome will do. Only a refusal would be wrong.
    ASSERT_NE(zero.outcome, LoadOutcome::kRefused) << zero.message;
    EXPECT_TRUE(zero.rig.options == base.options);
    // A snapshot count that would size huge matrices, and a camera block
    // with fewer values than its count asks for, are refused.
    EXPECT_EQ(
        ParseCalibrationFile(Bytes(head + "9x6\n24.88\n100000\n3\n3\n1\n0\n1 Camera calib param\n"), base, Cameras({}))
            .outcome,
        LoadOutcome::kRefused);
    const std::string shortBlock = head + "9x6" + options +
                                   "1 Camera\n1\t0\t0\t0\t1\t0\t0\t0\t1\n0\t0\t0\t0\n1\t2\t3\n1\n1\n";
    // Three snapshots and a reference view call for 4 x 6 = 24 pose values, 4 view errors and a
    // calibration error. After the matrix and distortion, the block offers only five numbers.
    const CalibrationLoad incomplete = ParseCalibrationFile(Bytes(shortBlock), base, Cameras({0}));
    EXPECT_EQ(incomplete.outcome, LoadOutcome::kRefused);
    // The message names cameras by letter, so the block numbered 1, slot 0, is camera A.
    EXPECT_NE(incomplete.message.find("camera A"), std::string::npos);
}

TEST(RigModelTest, NewRigDefaultsGridTypesAndPairNumbers)
{
    RigModel rig;
    EXPECT_FALSE(rig.calibrated);
    EXPECT_EQ(rig.options.type, CalibrationType::kSingleReference);
    // One number pins both settings: 7 columns and 4 rows give 7 x 10 + 4 = 74.
    EXPECT_EQ(rig.options.gridColumns * 10 + rig.options.gridRows, 74);
    EXPECT_FLOAT_EQ(rig.options.squareSize, 24.88f);
    EXPECT_EQ(GridTypeText(GridTypeForSquareSize(rig.options.squareSize)), std::string("8 x 5 (24.88 mm)"));
    EXPECT_TRUE(rig.SetGridType(3));
    EXPECT_FLOAT_EQ(rig.options.squareSize, 19.99f);
    EXPECT_EQ(GridTypeText(GridTypeForSquareSize(rig.options.squareSize)), std::string("8 x 5 (19.9 mm)"));
    // A rejected type must leave the earlier choice alone, which the next line checks through the
    // square size.
    EXPECT_FALSE(rig.SetGridType(7));
    EXPECT_FLOAT_EQ(rig.options.squareSize, 19.99f);
    EXPECT_EQ(GridTypeForSquareSize(100.0), 6);
    EXPECT_EQ(GridTypeForSquareSize(5.0), 0);
    // The pair table's order, both ways.
    int k = 0;
    // The counter k follows the loops: (0,1) to (0,7) are 0 to 6, (1,2) is 7 and (6,7) is 27.
    for (int a = 0; a < kRigCameras; ++a)
        for (int b = a + 1; b < kRigCameras; ++b, ++k) {
            EXPECT_EQ(PairIndex(a, b), k);
            EXPECT_EQ(PairIndex(b, a), k);
            EXPECT_EQ(PairCameras(k), std::make_pair(a, b));
        }
    EXPECT_EQ(k, kRigPairs);
    // A camera paired with itself has no index, and a number past the table yields -1 for the
    // camera.
    EXPECT_EQ(PairIndex(3, 3), -1);
    EXPECT_EQ(PairCameras(28).first, -1);
}

}  // namespace
}  // namespace brennot::threed
