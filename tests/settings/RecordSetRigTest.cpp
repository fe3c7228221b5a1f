/*
 * Takes the camera rig of a recording through its binary records and back, and checks what is kept
 * when they do not fit. One fully filled rig serves as the sample: it goes through the complete
 * building and applying of recording settings, and then through the rig records alone with
 * calibration data missing or sources lacking. Hand-built records with the older ids show where
 * those layouts put their flags. The last test looks at the layout of the trigger box record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "engine/video/StructSet.h"
#include "settings/SettingsSections.h"
#include "settings/StructSetRigRecords.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/StructSetSettingsReader.h"

namespace brennot::settings::test {
namespace {

// Fills the rig with values that mostly differ from one another, so that a field which is lost or
// swapped on the way shows up in the comparison of whole rigs.
CameraRigRecord CalibratedRig()
{
    CameraRigRecord rig;
    rig.boardWidth = 7;
    rig.boardHeight = 5;
    rig.squareSize = 2.5f;
    rig.calibFrameCount = 12;
    rig.cameraSnapshotDelay = 3;
    rig.referenceSnapshotDelay = 4;
    rig.measureSnapshotQuality = true;
    rig.verticalReference = true;
    rig.pairwiseCalibration = true;
    rig.useAllTrialsForPairwise = true;
    rig.pairwiseTrialCount = 6;
    rig.showCameras = true;
    rig.showFloor = true;
    rig.referenceCamera = 1;
    rig.viewDistance = 250;
    // Three of the eight places are filled; -1 marks the rest.
    rig.sourceCamera = {0, 1, 2, -1, -1, -1, -1, -1};
    rig.sourceState = {1, 1, 0, 0, 0, 0, 0, 0};
    rig.sourceValue = {3, 4, 5, 0, 0, 0, 0, 0};
    rig.calibrated = true;
    rig.calibrationTime = 1'798'000'000;
    for (int c : {0, 1}) {
        CameraRigCamera cam;
        cam.camera = c;
        cam.width = 640;
        cam.height = 480;
        cam.reprojectionError = 0.25 + c;
        // Each matrix element gets its own value from camera and index: for camera 1 and k = 2 the
        // intrinsic one is 102 and the extrinsic one -2. These numbers are exact in binary
        // floating point, so comparing with == is sound after the round trip.
        for (std::size_t k = 0; k < cam.intrinsic.size(); ++k) cam.intrinsic[k] = 100.0 * c + k;
        for (std::size_t k = 0; k < cam.extrinsic.size(); ++k) cam.extrinsic[k] = -1.5 * k + c;
        rig.cameras.push_back(cam);
    }
    rig.pairwiseCalibrated = true;
    rig.pairwiseTrialsUsed = 5;
    rig.pairwiseError = 0.125;
    return rig;
}

// A recording made with a calibrated rig gives a fresh program the same rig.
TEST(RecordSetRig, TheRigOfARecordingComesBackWhole)
{
    SettingsSetup recorded{{0, 0, 0}};
    recorded.records.threeD.rigExists = true;
    recorded.records.threeD.rig = CalibratedRig();
    const std::vector<std::uint8_t> block = BuildRecordingSettingsSet(recorded.ctx(), 0);

    SettingsSetup fresh{{0, 0, 0}};
    // The applying program must have a rig itself; the last part of the test leaves this out and
    // gets an untouched record.
    fresh.records.threeD.rigExists = true;
    const RecordingSettingsResult r = ApplyRecordingSettings(fresh.ctx(), 0, block);
    ASSERT_EQ(r.result, StructSetApplyResult::kApplied);
    EXPECT_TRUE(r.coded.empty());
    EXPECT_TRUE(fresh.records.threeD.rig == recorded.records.threeD.rig);

    // Without a rig in the program nothing of it is taken over.
    SettingsSetup noRig{{0, 0, 0}};
    ASSERT_EQ(ApplyRecordingSettings(noRig.ctx(), 0, block).result, StructSetApplyResult::kApplied);
    EXPECT_TRUE(noRig.records.threeD.rig == CameraRigRecord{});
}

// A calibration the sources cannot take is passed over with its line; the
// settings beside it still apply.
TEST(RecordSetRig, ACalibrationThatDoesNotFitIsPassedOverAndLogged)
{
    struct Case {
        const char* name;
        int sources;        // sources of the program applying it
        bool withMatrices;  // the 1057/1058 records
        const char* code;   // "" applied
    } cases[] = {
        {"fits", 3, true, ""},
        {"a camera of a source the program lacks", 1, true, "C221"},
        {"no matrices", 3, false, "C222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraRigRecord rig = CalibratedRig();
        StructSetWriter w;
        AddRigCalibrationSettings(rig, w);
        if (c.withMatrices) {
            // The calibration is written for three sources in both cases that come here. With one
            // source in the applying program, camera 1 has no source to go to, which gives C221.
            AddRigCalibration(rig, 3, w);
        } else {
            // A camera record with its frame size but no matrices beside it, which leads to C222.
            StructSetRecordBuilder camera(1056);
            camera.I32(4, 0).I32(8, 640).I32(12, 480);
            w.Add(camera);
        }
        const std::vector<std::uint8_t> block = w.Block();
        StructSet set;
        set.ReadAll(block);
        CameraRigRecord applied;
        const std::vector<CodedNote> lines = ApplyRigRecords(set, c.sources, applied);
        EXPECT_EQ(applied.boardWidth, 7);
        EXPECT_EQ(applied.pairwiseTrialCount, 6);
        // An empty code ends at its first character, so this is false for the case that fits.
        if (*c.code) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].code, c.code);
            EXPECT_FALSE(applied.calibrated);
            EXPECT_TRUE(applied.cameras.empty());
        } else {
            EXPECT_TRUE(lines.empty());
            EXPECT_TRUE(applied.calibrated);
            EXPECT_EQ(applied.cameras, rig.cameras);
            EXPECT_TRUE(applied.pairwiseCalibrated);
        }
    }
}

// The older calibration settings keep their flags at their own places; the
// oldest one's 3D view value is taken only by a calibrated rig.
TEST(RecordSetRig, OlderCalibrationSettingsKeepTheirFlags)
{
    // Writes the same bytes under the given id and applies them to an empty rig. The four flag
    // bytes at 28 to 31 are all 1, so any difference between the results comes from how the id is
    // read: 1042 sets programFlag3D but not pairwiseCalibration, and 1044 does the reverse.
    auto apply = [](std::int32_t id, bool calibrated) {
        StructSetRecordBuilder b(id);
        b.I32(4, 8).I32(8, 6).F32(12, 3.0f).I32(16, 10).I32(20, 2).I32(24, 7);
        b.U8(28, 1).U8(29, 1).U8(30, 1).U8(31, 1);
        StructSetWriter w;
        w.Add(b);
        if (id != 1070) {
            // A newer one beside it is passed over.
            StructSetRecordBuilder newer(1070);
            // Were this record taken, the board width would be 99; the 8 expected below shows that
            // the older one decides.
            newer.I32(4, 99);
            w.Add(newer);
        }
        const std::vector<std::uint8_t> block = w.Block();
        StructSet set;
        set.ReadAll(block);
        CameraRigRecord rig;
        // Set before the records are applied, since it decides whether the 3D view value of 1042
        // is accepted.
        rig.calibrated = calibrated;
        ApplyRigRecords(set, 3, rig);
        return rig;
    };
    const CameraRigRecord oldest = apply(1042, false);
    EXPECT_EQ(oldest.boardWidth, 8);
    EXPECT_EQ(oldest.referenceSnapshotDelay, 7);
    EXPECT_TRUE(oldest.verticalReference);
    EXPECT_FALSE(oldest.pairwiseCalibration);
    EXPECT_FALSE(oldest.view3DValue);
    EXPECT_TRUE(oldest.programFlag3D);
    EXPECT_TRUE(apply(1042, true).view3DValue);
    const CameraRigRecord old = apply(1044, false);
    EXPECT_EQ(old.boardWidth, 8);
    EXPECT_TRUE(old.pairwiseCalibration);
    EXPECT_TRUE(old.verticalReference);
    EXPECT_FALSE(old.useAllTrialsForPairwise);
    EXPECT_FALSE(old.programFlag3D);
}

// A photometry recording made with cameras and an open trigger box names the
// box before its three LEDs.
TEST(RecordSetRig, APhotometryRecordingWithTheBoxCarriesItsRecord)
{
    StructSetWriter w;
    AddTriggerBoxRecord(w);
    const std::vector<std::uint8_t> block = w.Block();
    StructSet set;
    set.ReadAll(block);
    ASSERT_EQ(set.GetRecordCount(1105), 1);
    const StructSetRecord& r = *set.GetRecord(1105, 0);
    EXPECT_EQ(static_cast<int>(r.Bytes().size()), StructSet::RecordSize(1105));
    // The name takes 36 bytes from offset 4, which puts the 64-bit value at 40 and the next field
    // at 48. Its wording is left open and only has to be there.
    EXPECT_FALSE(r.Text(4, 36).empty());
    EXPECT_EQ(r.I64(40), 0);
    EXPECT_EQ(r.I32(48), 3);
}

}  // namespace
}  // namespace brennot::settings::test
