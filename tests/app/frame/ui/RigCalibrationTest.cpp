// The 3D calibration of a rig of two virtual board cameras through the
// program as it is assembled: View > 3D Properties, Start into a chosen
// file, the steps on timer 104 until 1044 ends them, and the file loading
// into a fresh rig; the pane's Start is off while a recording runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <filesystem>
#include <memory>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "properties/ui/PropPaneRig.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/ui/FrameTrackerHost.h"
#include "engine/channel/ChannelEngine.h"
#include "support/AssembledProgram.h"
#include "support/LoopbackReceiver.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "threed/RigFixture.h"

namespace brennot::frame {
namespace {

using properties::RigItemId;

TEST(RigCalibration, TwoVirtualBoardCamerasCalibrateFromThePaneAndTheFileReloads)
{
    test::TempDir dir;
    auto scene = std::make_shared<threed::BoardScene>(threed::BoardScene::VariedPoses());
    auto sounds = std::make_shared<threed::test::RecordedSounds>(scene);
    AppOptions options;
    options.configFolder = dir.path();
    options.simulatedCamera = true;
    options.simulatedTriggerBox = true;
    test::AssembledProgram program(options, [&](AppContext& a) {
        for (int c = 0; c < 2; ++c) {
            SimulatedCamera::Description d = SimulatedCamera::MonoCamera(640, 480,
                                                                         FrameCore::kSimulatedCameraSerial + c, 30);
            d.picture = std::make_shared<threed::VirtualBoardCamera>(scene, threed::test::Lens(c),
                                                                     threed::test::CameraBeside(120.0 * c, 0.2 * c));
            a.simulatedCameras.AddCamera(d);
        }
        a.calibrationSounds = sounds;
    });
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    AppContext& app = program.App();
    ASSERT_TRUE(test::WaitUntil([&] { return window.Core().Activated() && app.channels.IsCameraEnabled(0); }, 30000))
        << program.Log();
    // The second camera switched on, as its source's command does.
    if (!app.channels.IsCameraEnabled(1)) window.Core().SourceModes().ToggleCameraSource(1);
    ASSERT_TRUE(app.channels.IsCameraEnabled(1)) << program.Log();
    threed::CameraRig* rig = window.Core().Calibration().rig;
    ASSERT_NE(rig, nullptr);
    threed::RigOptions& o = rig->Model().options;
    o.snapshotsRequired = 3;
    o.referenceSnapshotDelay = 1;
    o.cameraSnapshotDelay = 1;

    program.Press(kPane3DProperties);
    ASSERT_TRUE(test::WaitUntil([&] { return window.RigWindow() != nullptr; }, 10000));
    properties::PropGridModel& grid = window.RigWindow()->Grid();
    const auto item = [&](std::uint32_t code) { return grid.Find(RigItemId(0, code)); };
    const auto press = [&](std::uint32_t code) {
        const properties::PropRect cell{0, 0, 200, 20};
        const properties::PropRect r = item(code)->SwatchRect(cell);
        grid.UserPress(RigItemId(0, code), r.left + 1, r.top + 1, cell);
    };
    // A recording makes Start read-only, its end editable again.
    window.LockTrackerWindows(-1, true);
    EXPECT_TRUE(item(properties::kRigStart)->IsReadOnly());
    EXPECT_FALSE(item(properties::kRigQualityPrompts)->IsReadOnly());
    window.LockTrackerWindows(-1, false);
    EXPECT_FALSE(item(properties::kRigStart)->IsReadOnly());

    const std::filesystem::path file = dir.path() / "rig.qcf";
    window.chooseSettingsFile = [&](bool, const std::string&, const std::string&) { return file.string(); };
    press(properties::kRigStart);
    EXPECT_EQ(item(properties::kRigStart)->SwatchText(), "Stop");
    EXPECT_TRUE(item(properties::kRigGrid)->IsReadOnly());
    EXPECT_FALSE(item(properties::kRigStart)->IsReadOnly());
    ASSERT_TRUE(test::WaitUntil([&] { return program.Logged("C203") == 1 || program.Logged("C218") > 0; }, 240000))
        << program.Log() << "status " << item(properties::kRigStatus)->ValueText();
    EXPECT_EQ(program.Logged("C202"), 1);
    ASSERT_EQ(program.Logged("C203"), 1) << program.Log();
    // The calibration is in force for the live solve.
    EXPECT_TRUE(window.Core().Reconstruction3D().IsCalibrated());
    // The next tick gives the sources back; the pane shows the calibration.
    ASSERT_TRUE(test::WaitUntil([&] { return !window.Core().Calibration().IsRigCalibrationRunning(); }, 10000));
    EXPECT_TRUE(rig->Model().calibrated);
    EXPECT_TRUE(rig->Model().pairwiseCalibrated);
    EXPECT_EQ(item(properties::kRigStatus)->ValueText(), "Calibrated");
    EXPECT_EQ(item(properties::kRigStart)->SwatchText(), "Start");
    EXPECT_EQ(item(properties::kRigLoad)->ValueText(), file.string());
    EXPECT_FALSE(item(properties::kRigGrid)->IsReadOnly());
    EXPECT_GT(sounds->Count(threed::CalibrationSound::kGoodFrame), 0);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(rig->Model().cameras[static_cast<std::size_t>(c)].cameraMatrix[0],
                    threed::test::Lens(c).cameraMatrix[0], 0.05 * threed::test::Lens(c).cameraMatrix[0]);

    // The file written at the end loads into a fresh rig as the rig is.
    threed::RigModel fresh;
    const threed::CalibrationLoad load = threed::LoadCalibrationFile(file, fresh,
                                                                     window.Core().Calibration().CamerasInUse());
    ASSERT_EQ(load.outcome, threed::LoadOutcome::kLoaded) << load.message;
    EXPECT_TRUE(fresh == rig->Model());

    auto* pane = dynamic_cast<properties::PropPaneRig*>(window.FindPane(kPane3DProperties));
    ASSERT_NE(pane, nullptr);
    pane->Widget()->resize(420, 640);
    const QPixmap shot = pane->Widget()->grab();
    EXPECT_TRUE(shot.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/rig_properties.png")));
}

// A calibration file loaded in the pane puts the rig's calibration in force
// for the live solve: the packets of two live cameras tracking an LED get
// their 3D block, which they lack before.
TEST(RigCalibration, AFileLoadedInThePaneGivesTheLivePacketsTheir3DBlock)
{
    test::TempDir dir;
    AppOptions options;
    options.configFolder = dir.path();
    options.simulatedCamera = true;
    options.simulatedTriggerBox = true;
    test::AssembledProgram program(options, [&](AppContext& a) {
        for (int c = 0; c < 2; ++c)
            a.simulatedCameras.AddCamera(
                SimulatedCamera::MonoCamera(640, 480, FrameCore::kSimulatedCameraSerial + c, 30));
    });
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    AppContext& app = program.App();
    ASSERT_TRUE(test::WaitUntil([&] { return window.Core().Activated() && app.channels.IsCameraEnabled(0); }, 30000))
        << program.Log();
    if (!app.channels.IsCameraEnabled(1)) window.Core().SourceModes().ToggleCameraSource(1);
    ASSERT_TRUE(app.channels.IsCameraEnabled(1)) << program.Log();

    // Two cameras 150 mm apart (the reference view, then the snapshots').
    threed::RigModel calibrated;
    const auto views = static_cast<std::size_t>(calibrated.options.snapshotsRequired + 1);
    for (int c = 0; c < 2; ++c) {
        threed::RigCameraResult& r = calibrated.cameras[static_cast<std::size_t>(c)];
        r.cameraMatrix = {800, 0, 320, 0, 800, 240, 0, 0, 1};
        r.viewPoses.assign(views, {0.0, 0.15 * c, 0.0, -150.0 * c, 0.0, 600.0});
        r.viewErrors.assign(views, 0.2);
        r.calibrationError = 0.2;
    }
    calibrated.calibrated = true;
    const std::filesystem::path file = dir.path() / "rig.qcf";
    std::string error;
    ASSERT_TRUE(threed::WriteCalibrationFile(
        file, threed::EncodeCalibrationFile(calibrated, window.Core().Calibration().CamerasInUse()), &error))
        << error;

    // LED 1 tracked on both cameras; the tracker window's LED check hands
    // each choice to the reconstruction.
    app.control.SetTrackingMode(TrackingType::kLed);
    FrameReconstruction& reconstruction = window.Core().Reconstruction3D();
    for (int c = 0; c < 2; ++c) {
        app.engine.WithEngine(c, [](ChannelEngine* e) {
            ASSERT_NE(e, nullptr);
            std::lock_guard<ChannelEngine> guard(*e);
            for (int led = 0; led < 3; ++led) e->Tracking().LedSettings().SetLedSelected(led, led == 0);
        });
        for (int led = 0; led < 3; ++led) window.TrackerHost().Set3DConnection(c, led, led == 0);
    }

    test::LoopbackReceiver receiver;
    ASSERT_EQ(app.realTime.Open("127.0.0.1", &error, receiver.Port()), recording::SenderOpen::kConnected) << error;
    window.Core().SourceModes().RearmSynchronisedData();
    const auto pointsInPackets = [&] {
        receiver.Receive(10);  // frames combined before the change
        EXPECT_EQ(receiver.Receive(5).size(), 5u);
        const recording::PacketLayout layout = app.realTime.Layout();
        EXPECT_EQ(layout.cameras.size(), 2u);
        return layout.points3D;
    };
    EXPECT_EQ(pointsInPackets(), 0);

    program.Press(kPane3DProperties);
    ASSERT_TRUE(test::WaitUntil([&] { return window.RigWindow() != nullptr; }, 10000));
    window.chooseSettingsFile = [&](bool, const std::string&, const std::string&) { return file.string(); };
    window.RigWindow()->Grid().UserClickButton(RigItemId(0, properties::kRigLoad), 1);
    ASSERT_EQ(window.RigWindow()->Grid().Find(RigItemId(0, properties::kRigStatus))->ValueText(), "Calibrated")
        << program.BoxMessages();
    EXPECT_TRUE(reconstruction.IsCalibrated());
    // The frames combined since the load carry the block; the datagrams the
    // socket queued before it may be read first on a busy machine.
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            receiver.Receive(1);
            return app.realTime.Layout().points3D == 1;
        },
        30000))
        << app.realTime.Layout().points3D;
    EXPECT_EQ(app.realTime.Layout().cameras.size(), 2u);
    app.realTime.Close();
}

}  // namespace
}  // namespace brennot::frame
