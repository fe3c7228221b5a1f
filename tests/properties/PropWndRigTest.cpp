/*
 * Plays the user on a PropWndRig whose host is a fake, then compares three things: what the grid
 * items show, what the rig and reconstruction models hold, and which calls the host recorded. The
 * fake owns real models, so an edit in the grid lands in the same objects the tests read. Items
 * are addressed by RigItemId, from a slot and a code; the slot is a camera, or a connection for
 * the connection items. A test that changes the host or a model directly has to call
 * ApplyVideoConfiguration, UpdateCalibrationItems or RebuildGrid before it reads the grid again.
 */
#include "properties/PropWndRig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "threed/CameraRig.h"
#include "threed/Reconstruction.h"

namespace brennot::properties {
namespace {

// Owns the rig, the reconstruction and the drawing settings and hands out pointers or references
// to them, never copies. Requests to the frame are only counted or listed, except that starting
// and stopping a calibration also reach the rig.
struct FakeRigHost : RigWindowHost {
    threed::CameraRig rig{threed::CameraRig::Services{}};
    bool cameras = true;
    threed::RigCamerasInUse inUse;
    std::string chosen;  ///< what the file dialogs give (empty: cancelled)
    std::vector<std::string> warnings, logs, started;
    int stops = 0;
    int calibrationChanges = 0;
    threed::CameraRig* Rig() override { return &rig; }
    bool CameraConfiguration() const override { return cameras; }
    threed::RigCamerasInUse CamerasInUse() const override { return inUse; }
    std::string ChooseCalibrationFile(bool) override { return chosen; }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    // Passes the start on to the rig with the cameras in use, besides noting the path, so that the
    // rig's own state follows the button as it would with a real frame.
    void Start3DCalibration(const std::string& path) override
    {
        started.push_back(path);
        rig.StartCalibration(inUse, path);
    }
    void Stop3DCalibration() override
    {
        ++stops;
        rig.StopCalibration();
    }
    void RigCalibrationChanged() override { ++calibrationChanges; }
    threed::CMetr3D metr;
    HZN_VisualizStruct3D drawing;
    int offlineStarts = 0, dv3Loads = 0, redraws = 0;
    std::vector<std::uint32_t> colours;  ///< what the colour dialog gives, in turn (none: cancelled)
    threed::CMetr3D* Reconstruction() override { return &metr; }
    HZN_VisualizStruct3D& Drawing3D() override { return drawing; }
    void StartOfflineReconstruction() override { ++offlineStarts; }
    void LoadReconstructionFile() override { ++dv3Loads; }
    void Redraw3DView(bool) override { ++redraws; }
    // Uses the colours up from front to back, one for each call. With none left it returns false
    // and leaves rgb as it was, which is the cancelled dialog.
    bool ChooseColour(std::uint32_t& rgb) override
    {
        if (colours.empty()) return false;
        rgb = colours.front();
        colours.erase(colours.begin());
        return true;
    }
    // Puts the code first and a space after it, so a test can compare the first four characters,
    // such as "C988", without knowing the rest of the text.
    void Log(const char* code, const std::string& text) override { logs.push_back(std::string(code) + " " + text); }
};

struct RigWindow {
    // Slots count from zero, so the default {0, 1} means cameras 1 and 2. They are marked before
    // Create() so that the window already finds its cameras when it is created.
    explicit RigWindow(std::initializer_list<int> slots = {0, 1})
    {
        for (int s : slots) host.inUse.inUse[static_cast<std::size_t>(s)] = true;
        window.Create();
    }
    // The item has to be in the grid. A test that expects an item to be missing asks Grid().Find
    // itself, as the connections test does after a removal.
    PropItem& At(std::uint32_t code, int slot = 0)
    {
        PropItem* i = window.Grid().Find(RigItemId(slot, code));
        EXPECT_NE(i, nullptr) << code;
        return *i;
    }
    // The value is the entry as GetEnum gives it, not a position counted from zero. The slot comes
    // last: Choose(kRigCameraSide, 2, 1) sets entry 2 for the second camera.
    void Choose(std::uint32_t code, int value, int slot = 0)
    {
        window.Grid().UserChooseEnum(RigItemId(slot, code), value);
    }
    // Asks the item where its swatch lies within a 200 x 20 cell and presses one pixel inside the
    // swatch's upper left corner, so the press hits the button and not the rest of the value.
    void Press(std::uint32_t code)
    {
        const PropRect cell{0, 0, 200, 20};
        const PropRect r = At(code).SwatchRect(cell);
        window.Grid().UserPress(RigItemId(0, code), r.left + 1, r.top + 1, cell);
    }
    void File(std::uint32_t code) { window.Grid().UserClickButton(RigItemId(0, code), 1); }
    // Walks the codes from kRigCategory to kRigSides for slot 0, so it relies on their numeric
    // order. A code without an item is passed over and does not count as hidden; a code outside
    // the range is not looked at.
    std::set<std::uint32_t> Hidden()
    {
        std::set<std::uint32_t> hidden;
        for (std::uint32_t code = kRigCategory; code <= kRigSides; ++code)
            if (PropItem* i = window.Grid().Find(RigItemId(0, code)); i && i->IsHidden()) hidden.insert(code);
        return hidden;
    }
    // Declared before the window, which takes a reference to it: members are built in this order
    // and destroyed in reverse, so the host outlives the window.
    FakeRigHost host;
    PropWndRig window{host};
};

TEST(PropWndRigTest, NewRigShowsItsDefaultsAndACameraItemForEachCameraInUse)
{
    RigWindow w{{0, 2, 5}};
    EXPECT_EQ(w.At(kRigType).GetEnum(), 1);
    EXPECT_EQ(w.At(kRigGrid).GetEnum(), 5);
    EXPECT_TRUE(w.At(kRigQualityPrompts).GetCheck());
    EXPECT_EQ(w.At(kRigLoad).ValueText(), "");
    EXPECT_EQ(w.At(kRigStart).SwatchText(), "Start");
    EXPECT_EQ(w.At(kRigStatus).ValueText(), "Uncalibrated");
    EXPECT_EQ(w.At(kRigStatus).ValueBackground(), 0xFF0000u);
    EXPECT_EQ(w.At(kRigReferenceDelay).GetFloatValue(), 3.0);
    EXPECT_EQ(w.At(kRigSnapshots).GetFloatValue(), 10.0);
    EXPECT_TRUE(w.At(kRigPairwise).GetCheck());
    EXPECT_EQ(w.At(kRigPairwiseSwitch).GetEnum(), 2);
    std::vector<std::string> cameras;
    // Looks at eight slots and not just the three in use, so an item made for an unused camera
    // would appear in the list and fail the comparison below.
    for (int slot = 0; slot < 8; ++slot)
        if (PropItem* i = w.window.Grid().Find(RigItemId(slot, kRigCameraSide))) {
            cameras.push_back(i->Caption());
            EXPECT_EQ(i->GetEnum(), 1);
        }
    EXPECT_EQ(cameras, (std::vector<std::string>{"Camera 1", "Camera 3", "Camera 6"}));
}

// Each case gives the exact set of hidden items, so an item hidden by mistake fails the test just
// as one shown by mistake does.
TEST(PropWndRigTest, ItemsShownByConfigurationTypeAndPairSwitches)
{
    struct Case {
        const char* what;
        bool cameras;
        bool multi;
        bool referenceByTrials;
        bool pairwiseByTrials;
        std::set<std::uint32_t> hidden;
    };
    // Under multi-reference, trials show the maximum and hide the Next item, and the user's choice
    // does the reverse. Single-reference hides the reference switch, maximum and Next together but
    // shows kRigSides, which multi-reference hides. With files the type becomes a label and Save
    // appears.
    const Case cases[] = {
        {"cameras, single-reference, by user",
         true,
         false,
         false,
         false,
         {kRigTypeLabel, kRigSave, kRigReferenceSwitch, kRigReferenceMaxTrials, kRigReferenceNext,
          kRigPairwiseMaxTrials}},
        {"cameras, multi-reference, by trials",
         true,
         true,
         true,
         true,
         {kRigTypeLabel, kRigSave, kRigReferenceNext, kRigPairwiseNext, kRigSides}},
        {"cameras, multi-reference, by user",
         true,
         true,
         false,
         false,
         {kRigTypeLabel, kRigSave, kRigReferenceMaxTrials, kRigPairwiseMaxTrials, kRigSides}},
        {"files",
         false,
         false,
         false,
         false,
         {kRigType, kRigGrid, kRigQualityPrompts, kRigStart, kRigReferenceDelay, kRigReferenceSwitch,
          kRigReferenceMaxTrials, kRigReferenceNext, kRigCameraDelay, kRigSnapshots, kRigPairwiseSwitch,
          kRigPairwiseMaxTrials, kRigPairwiseNext, kRigSides}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that no choice or hidden item is carried over from the
        // case before.
        RigWindow w;
        w.host.cameras = c.cameras;
        // The window was created while the host still reported cameras; this call makes it take up
        // the case's configuration.
        w.window.ApplyVideoConfiguration();
        w.Choose(kRigType, c.multi ? 2 : 1);
        w.Choose(kRigReferenceSwitch, c.referenceByTrials ? 1 : 2);
        w.Choose(kRigPairwiseSwitch, c.pairwiseByTrials ? 1 : 2);
        EXPECT_EQ(w.Hidden(), c.hidden);
        EXPECT_EQ(w.host.rig.Model().options.type == threed::CalibrationType::kMultiReference, c.multi);
        // The label is hidden in the camera cases, yet its text must follow the type there too, so
        // that it is right when the files configuration shows it.
        EXPECT_EQ(w.At(kRigTypeLabel).ValueText(), c.multi ? "Multi-Ref" : "Single-Ref");
    }
}

TEST(PropWndRigTest, GridChoiceSetsTheSquareAndShowsBackAndDiscardsACalibration)
{
    RigWindow w;
    threed::RigModel& m = w.host.rig.Model();
    struct Case {
        int entry;
        float square;
    };
    for (const Case& c : {Case{1, 5.0f}, Case{4, 19.99f}, Case{7, 101.63f}}) {
        w.Choose(kRigGrid, c.entry);
        EXPECT_FLOAT_EQ(m.options.squareSize, c.square);
        // Reads the entry back from the square size: 19.99 has to give entry 4 again, so the
        // choice and the display use the same pairs.
        w.window.UpdateCalibrationItems();
        EXPECT_EQ(w.At(kRigGrid).GetEnum(), c.entry);
    }
    // 100 is none of the sizes set above. The list stands at entry 7 from the loop's last case and
    // has to be there after the update as well.
    m.options.squareSize = 100.0f;
    w.window.UpdateCalibrationItems();
    EXPECT_EQ(w.At(kRigGrid).GetEnum(), 7);
    // Another grid than 7 x 4 corners leaves the list as it was.
    m.options.gridColumns = 8;
    // With seven columns a square of 5.0 is entry 1, as the loop showed. The list staying at 7
    // therefore shows that the column count matters as well as the square.
    m.options.squareSize = 5.0f;
    w.window.UpdateCalibrationItems();
    EXPECT_EQ(w.At(kRigGrid).GetEnum(), 7);
    // A calibrated rig loses its calibration with a new grid.
    m.calibrated = true;
    // Gives the first camera some views, so that finding the list empty after the new choice means
    // it was cleared.
    m.cameras[0].viewPoses.assign(3, {});
    w.host.rig.SetCalibrationFileName("/data/rig.qcf");
    w.window.UpdateCalibrationItems();
    EXPECT_EQ(w.At(kRigStatus).ValueText(), "Calibrated");
    EXPECT_EQ(w.At(kRigStatus).ValueBackground(), 0x00FF00u);
    w.Choose(kRigGrid, 2);
    EXPECT_FALSE(m.calibrated);
    // Four grid choices have been made by now and the count is 1: the three made while the rig was
    // uncalibrated reported nothing.
    EXPECT_EQ(w.host.calibrationChanges, 1);  // the frame hears of the discard
    EXPECT_TRUE(m.cameras[0].viewPoses.empty());
    EXPECT_EQ(w.At(kRigStatus).ValueText(), "Uncalibrated");
    EXPECT_EQ(w.At(kRigLoad).ValueText(), "");
}

TEST(PropWndRigTest, CalibrationAndRecordingLockTheirItems)
{
    RigWindow w;
    // Locked both while calibrating and while recording. Several of these are hidden in the
    // window's default state, and the lock has to reach them all the same.
    const std::set<std::uint32_t> always{kRigType,
                                         kRigGrid,
                                         kRigLoad,
                                         kRigSave,
                                         kRigReferenceDelay,
                                         kRigGridVertical,
                                         kRigCameraDelay,
                                         kRigSnapshots,
                                         kRigPairwise,
                                         kRigPairwiseSwitch,
                                         kRigPairwiseMaxTrials,
                                         kRigReferenceSwitch,
                                         kRigReferenceMaxTrials};
    // These stay usable during a calibration, because the Start item is also what stops it and the
    // Next items are commands. A recording locks them too.
    const std::set<std::uint32_t> commands{kRigStart, kRigReferenceNext, kRigPairwiseNext};
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "recording" : "calibrating");
        w.window.LockItems(all);
        for (std::uint32_t code : always) EXPECT_TRUE(w.At(code).IsReadOnly()) << code;
        for (std::uint32_t code : commands) EXPECT_EQ(w.At(code).IsReadOnly(), all) << code;
        EXPECT_FALSE(w.At(kRigQualityPrompts).IsReadOnly());
        EXPECT_TRUE(w.At(kRigCameraSide, 1).IsReadOnly());
        // Undoes the lock at the end of each pass, so the second pass does not find items already
        // locked by the first.
        w.window.EnableAllItems();
        for (std::uint32_t code : always) EXPECT_FALSE(w.At(code).IsReadOnly()) << code;
        for (std::uint32_t code : commands) EXPECT_FALSE(w.At(code).IsReadOnly()) << code;
    }
}

TEST(PropWndRigTest, StartLoadAndSave)
{
    test::TempDir dir;
    RigWindow w;
    threed::RigModel& m = w.host.rig.Model();
    // Start: a cancelled dialog does nothing; a chosen file starts into it.
    w.Press(kRigStart);
    EXPECT_TRUE(w.host.started.empty());
    w.host.chosen = (dir / "new.qcf").string();
    w.Press(kRigStart);
    EXPECT_EQ(w.host.started, (std::vector<std::string>{w.host.chosen}));
    EXPECT_EQ(w.At(kRigStart).SwatchText(), "Stop");
    w.Press(kRigStart);
    // The second press went to the stop and asked for no file, although the host would still have
    // given one: one item serves both commands, depending on the rig's state.
    EXPECT_EQ(w.host.stops, 1);
    EXPECT_EQ(w.At(kRigStart).SwatchText(), "Start");

    // Save without a calibration in force: the message, nothing written.
    w.host.cameras = false;
    // Save is hidden while the configuration has cameras, so the window is moved to the files
    // configuration before its button is used.
    w.window.ApplyVideoConfiguration();
    w.File(kRigSave);
    EXPECT_EQ(w.host.warnings, (std::vector<std::string>{"System is uncalibrated. No calibration data to save."}));
    // The host would still give new.qcf as the chosen file, so a save that went ahead would have
    // created it. Starting and stopping the calibration has not written it either.
    EXPECT_FALSE(std::filesystem::exists(dir / "new.qcf"));

    // A calibrated rig saved, a refused file loaded: the rig and the shown
    // file stay; the saved file loads back.
    m.calibrated = true;
    for (int c : {0, 1}) {
        // Eleven views for each of the two cameras in use, one more than the ten snapshots set
        // below. Poses and errors get the same count.
        m.cameras[static_cast<std::size_t>(c)].viewPoses.assign(11, {1, 2, 3, 4, 5, 6});
        m.cameras[static_cast<std::size_t>(c)].viewErrors.assign(11, 0.1);
    }
    m.options.snapshotsRequired = 10;
    m.sideB[1] = true;
    w.host.chosen = (dir / "saved.qcf").string();
    w.File(kRigSave);
    ASSERT_TRUE(std::filesystem::exists(dir / "saved.qcf"));
    // A full copy of the model, against which both the refused load and the successful one are
    // compared.
    const threed::RigModel saved = m;
    // The stream is a temporary and is closed at the end of this statement, so the text is on disk
    // before the load reads it.
    std::ofstream(dir / "bad.qcf") << "not a calibration";
    w.host.warnings.clear();
    w.host.rig.SetCalibrationFileName("previous.qcf");
    w.host.chosen = (dir / "bad.qcf").string();
    w.File(kRigLoad);
    EXPECT_EQ(w.host.warnings, (std::vector<std::string>{"Not a Vantor 3D calibration file"}));
    // The comparison covers the whole model, so a load that filled part of it before refusing the
    // file would fail here.
    EXPECT_TRUE(m == saved);
    EXPECT_EQ(w.host.rig.CalibrationFileName(), "previous.qcf");
    EXPECT_EQ(w.host.calibrationChanges, 0);  // a refused file changes nothing
    // Emptied first, so that a model equal to the saved one can only have come from the file.
    m = threed::RigModel{};
    w.host.chosen = (dir / "saved.qcf").string();
    w.File(kRigLoad);
    EXPECT_TRUE(m == saved);
    EXPECT_EQ(w.At(kRigLoad).ValueText(), w.host.chosen);
    EXPECT_EQ(w.At(kRigStatus).ValueText(), "Calibrated");
    // sideB[1] was set before saving; it comes back as entry 2 on the second camera's item, where
    // entry 1 is the default.
    EXPECT_EQ(w.At(kRigCameraSide, 1).GetEnum(), 2);
    EXPECT_EQ(w.host.calibrationChanges, 1);
    // With three cameras in use the same file is not in force: C988.
    w.host.inUse.inUse[2] = true;
    w.File(kRigLoad);
    EXPECT_FALSE(m.calibrated);
    EXPECT_EQ(w.host.calibrationChanges, 2);  // out of force in the frame too
    // One log line in the whole test: neither the refused file nor the good load wrote any.
    ASSERT_EQ(w.host.logs.size(), 1u);
    EXPECT_EQ(w.host.logs[0].substr(0, 4), "C988");
    EXPECT_EQ(w.At(kRigStatus).ValueText(), "Uncalibrated");
    EXPECT_EQ(w.At(kRigLoad).ValueText(), "");
}

// The "3D Settings" category as a new reconstruction and the initial
// drawing settings show it, and what the configuration shows of it.
TEST(PropWndRigTest, SettingsShowTheirDefaultsAndFollowTheConfiguration)
{
    RigWindow w;
    EXPECT_EQ(w.At(kRig3DSource).GetEnum(), 1);
    EXPECT_FALSE(w.At(kRig3DUsePairwise).GetCheck());
    EXPECT_TRUE(w.At(kRig3DUsePairwise).IsReadOnly());  // no pairwise results
    EXPECT_FALSE(w.At(kRig3DTolerance).IsHidden());
    EXPECT_DOUBLE_EQ(w.At(kRig3DTolerance).GetFloatValue(), 5.0);
    EXPECT_TRUE(w.At(kRig3DPairwiseTolerance).IsHidden());
    EXPECT_TRUE(w.At(kRig3DRecord).GetCheck());
    EXPECT_TRUE(w.At(kRig3DRecord).IsReadOnly());  // uncalibrated
    EXPECT_EQ(w.At(kRig3DStatus).ValueText(), "Not ready");
    EXPECT_TRUE(w.At(kRig3DTrajectory).GetCheck());
    // The item shows a size and not the slider's level: "18" is the text that level 13 gives in
    // SettingsCommandsAndDrawingItems.
    EXPECT_EQ(w.At(kRig3DPointRadius).ValueText(), "18");
    EXPECT_DOUBLE_EQ(w.At(kRig3DConnectionWidth).GetFloatValue(), 5.0);
    EXPECT_FALSE(w.At(kRig3DConnect).GetCheck());
    // Without connections the value is blank and not "0"; a count appears once there is one.
    EXPECT_EQ(w.At(kRig3DAddRemove).ValueText(), "");

    const std::uint32_t offline[] = {kRig3DSource, kRig3DStart, kRig3DLoad, kRig3DStatus};
    // The files configuration comes last on purpose: the lock checks after the loop use the
    // offline commands, which are shown only there.
    for (bool cameras : {true, false}) {
        w.host.cameras = cameras;
        w.window.ApplyVideoConfiguration();
        for (std::uint32_t code : offline) EXPECT_EQ(w.At(code).IsHidden(), cameras) << code << " " << cameras;
        EXPECT_EQ(w.At(kRig3DRecord).IsHidden(), !cameras);
        EXPECT_FALSE(w.At(kRig3DConnect).IsHidden());
    }
    // A recording locks the offline commands and the connections, not the source.
    w.window.LockItems(true);
    for (std::uint32_t code : {kRig3DStart, kRig3DLoad, kRig3DAddRemove, kRig3DTolerance})
        EXPECT_TRUE(w.At(code).IsReadOnly()) << code;
    EXPECT_FALSE(w.At(kRig3DSource).IsReadOnly());
    w.window.EnableAllItems();
    EXPECT_FALSE(w.At(kRig3DStart).IsReadOnly());
    EXPECT_TRUE(w.At(kRig3DRecord).IsReadOnly());  // still uncalibrated
}

TEST(PropWndRigTest, ToleranceRangeFollowsTheGridsSquare)
{
    // The square sets the largest tolerance allowed, and 60 is cut down to it: 101.63 allows 80
    // and keeps 60, while 50.63 allows 40 and gives 40. 100.0 lies between those two squares yet
    // allows only 15, so the range does not simply grow with the size.
    const struct {
        float square;
        int maximum;
        double tolerance;  // of 60 mm set before
    } cases[] = {{101.63f, 80, 60.0}, {50.63f, 40, 40.0}, {24.88f, 15, 15.0}, {100.0f, 15, 15.0}};
    for (const auto& c : cases) {
        // A new window for each case, because the limit is written back into the reconstruction
        // and a cut tolerance would spoil the next case.
        RigWindow w;
        w.host.metr.tolerance = 60.0;
        w.host.rig.Model().options.squareSize = c.square;
        w.window.RebuildGrid();
        // The stored tolerance is cut as well as the shown one, so the reconstruction does not go
        // on working with a value outside the item's range.
        EXPECT_DOUBLE_EQ(w.host.metr.tolerance, c.tolerance) << c.square;
        EXPECT_DOUBLE_EQ(w.At(kRig3DTolerance).ValueMaximum(), c.maximum) << c.square;
        EXPECT_DOUBLE_EQ(w.At(kRig3DTolerance).GetFloatValue(), c.tolerance) << c.square;
    }
}

// Pairwise results make the option editable; a camera on side B clears and
// locks it, and the plain tolerance comes back.
TEST(PropWndRigTest, PairwiseOptionSwitchesTheTolerancesAndSideBForcesItOff)
{
    RigWindow w;
    threed::RigModel& m = w.host.rig.Model();
    m.calibrated = m.pairwiseCalibrated = true;
    // The flags were set behind the window's back; the rebuild is what makes the option and the
    // record item editable.
    w.window.RebuildGrid();
    ASSERT_FALSE(w.At(kRig3DUsePairwise).IsReadOnly());
    EXPECT_FALSE(w.At(kRig3DRecord).IsReadOnly());
    w.window.Grid().UserSpace(RigItemId(0, kRig3DUsePairwise));
    EXPECT_TRUE(w.host.metr.pairwise);
    EXPECT_TRUE(w.At(kRig3DTolerance).IsHidden());
    EXPECT_FALSE(w.At(kRig3DPairwiseTolerance).IsHidden());
    // Entry 2 is side B, here for the second camera. One such camera is enough to clear the option
    // in the reconstruction, not just in the grid.
    w.Choose(kRigCameraSide, 2, 1);
    EXPECT_FALSE(w.host.metr.pairwise);
    EXPECT_FALSE(w.At(kRig3DUsePairwise).GetCheck());
    EXPECT_TRUE(w.At(kRig3DUsePairwise).IsReadOnly());
    EXPECT_FALSE(w.At(kRig3DTolerance).IsHidden());
    EXPECT_TRUE(w.At(kRig3DPairwiseTolerance).IsHidden());
}

// Start and Load go to the frame; the load's value never keeps a name; the
// drawing items write the drawing settings and redraw the view.
TEST(PropWndRigTest, SettingsCommandsAndDrawingItems)
{
    RigWindow w;
    w.host.cameras = false;
    w.window.ApplyVideoConfiguration();
    w.Press(kRig3DStart);
    EXPECT_EQ(w.host.offlineStarts, 1);
    w.File(kRig3DLoad);
    EXPECT_EQ(w.host.dv3Loads, 1);
    EXPECT_EQ(w.At(kRig3DLoad).ValueText(), "");
    w.window.Grid().UserChooseEnum(RigItemId(0, kRig3DSource), 2);
    EXPECT_TRUE(w.host.metr.fromDvt);
    // The slider's level and the text differ and the steps are uneven: level 13 of 20 shows 18,
    // level 20 shows 100. The drawing settings keep the level.
    const struct {
        int level;
        const char* text;
    } levels[] = {{1, "1"}, {20, "100"}, {13, "18"}};
    for (const auto& l : levels) {
        w.window.Grid().UserMoveSlider(RigItemId(0, kRig3DPointRadius), l.level);
        EXPECT_EQ(w.host.drawing.GetPointSizeLevel(), l.level);
        EXPECT_EQ(w.At(kRig3DPointRadius).ValueText(), l.text);
    }
    w.window.Grid().UserMoveSlider(RigItemId(0, kRig3DConnectionWidth), 2);
    EXPECT_FLOAT_EQ(w.host.drawing.connectionWidth, 2.0f);
    // Taken only now, since the sliders above may have redrawn the view already; the check below
    // counts the one redraw the trajectory item causes.
    const int redraws = w.host.redraws;
    w.window.Grid().UserSpace(RigItemId(0, kRig3DTrajectory));
    EXPECT_FALSE(w.host.drawing.trajectory);
    EXPECT_EQ(w.host.redraws, redraws + 1);
}

TEST(PropWndRigTest, ConnectionsAreAddedRemovedRenamedAndJoinMarkers)
{
    RigWindow w;
    const PropItemId addRemove = RigItemId(0, kRig3DAddRemove);
    // Button 1 adds and button 2 removes, both on the same item.
    for (int i = 0; i < 3; ++i) w.window.Grid().UserClickButton(addRemove, 1);
    // A reference to the live list, so the checks below see each later change without fetching it
    // again.
    const CMrkConnect& list = w.host.metr.Connections();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(w.At(kRig3DAddRemove).ValueText(), "3");
    EXPECT_EQ(w.At(kRig3DConnectionName, 2).Caption(), "3D Connection 3");
    EXPECT_EQ(list.GetName(2), "3D Connection 3");
    // Remove without a selection does nothing; with the first selected, the
    // others move down with their captions.
    w.window.Grid().UserClickButton(addRemove, 2);
    EXPECT_EQ(list.GetCount(), 3);
    // The selection decides which connection goes. Any later connection moves down one slot, which
    // is why slot 2 has no item afterwards.
    w.window.Grid().Select(RigItemId(0, kRig3DConnectionName));
    w.window.Grid().UserClickButton(addRemove, 2);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(w.At(kRig3DAddRemove).ValueText(), "2");
    EXPECT_EQ(w.At(kRig3DConnectionName, 0).Caption(), "3D Connection 2");
    EXPECT_EQ(w.At(kRig3DConnectionName, 1).Caption(), "3D Connection 3");
    EXPECT_EQ(w.window.Grid().Find(RigItemId(2, kRig3DConnectionName)), nullptr);
    w.window.Grid().UserClickButton(addRemove, 1);
    EXPECT_EQ(w.At(kRig3DConnectionName, 2).Caption(), "3D Connection 4");
    EXPECT_EQ(list.GetName(2), "3D Connection 3");

    // Each name is tried on the first connection, which is called "3D Connection 2" after the
    // removal. Its own name is accepted, so the check for duplicates leaves out the connection
    // being renamed; "3D Connection 3" belongs to the second one and is refused.
    const struct {
        const char* name;
        const char* refusal;  // "" accepted
    } names[] = {{"", "Connection name can not be blank."},
                 {"3D Connection 3", "Connection name must be unique."},
                 {"3D Connection 2", ""},
                 {"Head", ""}};
    for (const auto& n : names) {
        w.host.warnings.clear();
        w.window.Grid().UserCommitText(RigItemId(0, kRig3DConnectionName), n.name);
        if (*n.refusal) {
            EXPECT_EQ(w.host.warnings, std::vector<std::string>{n.refusal}) << n.name;
        } else {
            EXPECT_TRUE(w.host.warnings.empty()) << n.name;
            EXPECT_EQ(list.GetName(0), n.name);
        }
        // After a refusal the item has to show the stored name again and not the text that was
        // typed.
        EXPECT_EQ(w.At(kRig3DConnectionName, 0).ValueText(), list.GetName(0)) << n.name;
    }
    // The entry is the marker's index plus two: 13 gives marker 11, 2 gives marker 0, and entry 1
    // means no marker, stored as -1.
    w.Choose(kRig3DConnectionFirst, 13, 1);
    w.Choose(kRig3DConnectionSecond, 2, 1);
    EXPECT_EQ(list.GetFirstMarker(1), 11);
    EXPECT_EQ(list.GetSecondMarker(1), 0);
    w.Choose(kRig3DConnectionFirst, 1, 1);
    EXPECT_EQ(list.GetFirstMarker(1), -1);
    // A refreshed grid builds the connections' groups again as they are.
    w.window.RebuildGrid();
    // The reverse of that mapping: the stored marker 0 comes back as entry 2 when the grid is
    // built anew from the list.
    EXPECT_EQ(w.At(kRig3DConnectionSecond, 1).GetEnum(), 2);
    EXPECT_EQ(w.At(kRig3DConnectionName, 0).ValueText(), "Head");
}

}  // namespace
}  // namespace brennot::properties
