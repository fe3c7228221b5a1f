// The property windows in the running main window: a change reaches every
// source and is saved into the current overlay's settings file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <cmath>
#include <mutex>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PlayerPane.h"
#include "app/frame/ui/PropertyPanes.h"
#include <QLineEdit>
#include <QSlider>
#include "views/ui/VideoView.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "platform/FileOps.h"
#include "recording/trigbox/HZN_TrigBox.h"
#include "recording/trigbox/SimulatedFpgaBoard.h"
#include "settings/BinarySettingsReader.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsRecordIndex.h"
#include "settings/SettingRecord.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/TextSettingsWriter.h"
#include "engine/video/AviWriter.h"
#include "engine/video/DynValuesHeader.h"
#include "support/AssembledProgram.h"
#include "support/CameraSources.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "views/PlotModel.h"
#include "views/ui/PhotoGraphPane.h"
#include "experiments/SessionCalibration.h"

namespace brennot::frame {
namespace {

using properties::PropItem;
using namespace properties;

QString Screenshot(const char* name)
{
    const QString dir = QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots");
    QDir().mkpath(dir);
    return dir + "/" + name;
}

/// A started main window with a simulated camera and a current experiment
/// whose master overlay holds the settings as a binary file.
struct ExperimentRig {
    /// `colourCamera`: the simulated camera is the colour model; without
    /// `experiment` the camera configuration stays.
    explicit ExperimentRig(bool colourCamera = false, bool experiment = true, bool camera = true,
                           const char* moreCameras = nullptr, int count = 0)
        : program(
              Options(dir, camera),
              [=](AppContext& a) {
                  if (colourCamera || moreCameras)
                      a.simulatedCameras.AddCamera({colourCamera ? "Firefly MV FMVU-03MTC" : "Firefly MV FMVU-03MTM",
                                                    FrameCore::kSimulatedCameraSerial, 30});
                  for (int i = 0; i < count; ++i)
                      a.simulatedCameras.AddCamera({moreCameras, FrameCore::kSimulatedCameraSerial + 1 + i, 30});
              },
              {1200, 800})
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        if (!experiment) return;
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(dir.path() / "data", *e, nullptr));
        app.experiments.SetRoot(dir.path() / "data");
        app.experiments.AddExperiment(std::move(e));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
        file = window.Core().SettingsFiles().ExperimentSettingsFile();
        EXPECT_TRUE(settings::WriteBinarySettingsFile(file, window.Core().Settings(), app.settingsIndex));
        EXPECT_TRUE(platform::markReadOnly(file));
    }
    static AppOptions Options(const test::TempDir& d, bool camera)
    {
        AppOptions o;
        o.configFolder = d.path();
        o.simulatedCamera = camera;
        o.simulatedTriggerBox = camera;  // a camera runs triggered by the box
        return o;
    }
    GlobalConfigPane* Global()
    {
        window.BringPaneForward(kPaneGlobalConfig);
        auto* pane = dynamic_cast<GlobalConfigPane*>(window.FindPane(kPaneGlobalConfig));
        if (pane) pane->EnsureWindow();
        return pane;
    }
    SourcePane* Source(int source)
    {
        window.BringPaneForward(kSourcePanes[static_cast<std::size_t>(source)]);
        auto* pane = dynamic_cast<SourcePane*>(window.FindPane(kSourcePanes[static_cast<std::size_t>(source)]));
        if (pane) pane->EnsureWindow();
        return pane;
    }
    template <typename F>
    void ForEveryEngine(F&& f)
    {
        for (int s = 0; s < FrameCore::kSourceCount; ++s)
            if (ChannelEngine* e = window.Core().Settings().Engine(s)) f(*e);
    }

    test::TempDir dir{"brennot-propwnd"};
    test::AssembledProgram program;
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    std::filesystem::path file;
};

TEST(GlobalConfig, QualityReachesEverySourceAndItsRecordInTheOverlay)
{
    ExperimentRig rig;
    GlobalConfigPane* pane = rig.Global();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    properties::PropGridModel& grid = pane->Window()->Grid();
    int sources = 0;
    rig.ForEveryEngine([&](ChannelEngine&) { ++sources; });
    ASSERT_GE(sources, 1);

    grid.UserMoveSlider(settings::setting::kMpeg4Quality.item, 7);
    rig.ForEveryEngine([](ChannelEngine& e) { EXPECT_EQ(e.Recording().GetRecordingBitRate(), 7 * 500000); });
    // The record was rewritten: a reload brings 7 back.
    rig.ForEveryEngine([](ChannelEngine& e) { e.Recording().SetMpeg4Quality(2); });
    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadExperimentSettings());
    rig.ForEveryEngine([](ChannelEngine& e) { EXPECT_EQ(e.Recording().GetMpeg4Quality(), 7); });

    // A refill shows the engines' value and applies nothing again.
    rig.ForEveryEngine([](ChannelEngine& e) { e.Recording().SetMpeg4Quality(3); });
    const auto before = platform::isReadOnly(rig.file);
    rig.window.RefreshPane(kPaneGlobalConfig);
    EXPECT_EQ(grid.Find(settings::setting::kMpeg4Quality.item)->ValueText(), "3");
    rig.ForEveryEngine([](ChannelEngine& e) { EXPECT_EQ(e.Recording().GetMpeg4Quality(), 3); });
    EXPECT_EQ(platform::isReadOnly(rig.file), before);
    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadExperimentSettings());
    rig.ForEveryEngine([](ChannelEngine& e) { EXPECT_EQ(e.Recording().GetMpeg4Quality(), 7); });
}

// The trajectory and object layers' transparencies come back from a reload
// into the grid and into the drawn layers, which a video view attached again
// then shows.
TEST(GlobalConfig, LayerTransparenciesComeBackIntoTheDrawnLayers)
{
    ExperimentRig rig;
    ASSERT_TRUE(rig.window.RouteCommand(kVideoPanes[0]));
    GlobalConfigPane* pane = rig.Global();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    properties::PropGridModel& grid = pane->Window()->Grid();
    grid.UserMoveSlider(settings::setting::kTrajectoryTransparency.item, 3);
    grid.UserMoveSlider(settings::setting::kObjectTransparency.item, 7);
    views::LayerCompositor* c = rig.app.compositor.get();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->TrajectoryTransparency(), 0.3f);
    c->SetTrajectoryTransparency(1.0f);
    c->SetContourTransparency(1.0f);
    rig.app.settingsRecords.trackTransparency = rig.app.settingsRecords.contourTransparency = 1.0f;

    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadExperimentSettings());
    EXPECT_NEAR(grid.Find(settings::setting::kTrajectoryTransparency.item)->GetFloatValue(), 0.3, 1e-6);
    EXPECT_NEAR(grid.Find(settings::setting::kObjectTransparency.item)->GetFloatValue(), 0.7, 1e-6);
    c = rig.app.compositor.get();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->TrajectoryTransparency(), 0.3f);
    EXPECT_FLOAT_EQ(c->ContourTransparency(), 0.7f);
}

/// The period in microseconds of the box's pulses that trigger camera 1.
std::uint32_t CameraPulsePeriod(AppContext& app)
{
    return app.simulatedBoard->Register(6 * recording::HZN_TrigBox::RecordChannel(0));
}

TEST(GlobalConfig, CameraRateReachesTheCameraTheBoxAndItsSourceWindow)
{
    ExperimentRig rig;
    ASSERT_NE(rig.app.simulatedBoard, nullptr);
    EXPECT_EQ(CameraPulsePeriod(rig.app), 33334u);
    SourcePane* source = rig.Source(0);
    GlobalConfigPane* pane = rig.Global();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(source, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    PropItem* rate = grid.Find(settings::setting::kCameraFrameRate.item);
    ASSERT_NE(rate, nullptr);
    bool offered = false;
    for (const auto& [text, value] : rate->Options()) offered = offered || value == 15;
    ASSERT_TRUE(offered);
    grid.UserChooseEnum(settings::setting::kCameraFrameRate.item, 15);
    EXPECT_EQ(rig.app.channels.Slot(0)->Camera()->GetFrameRate(), 15);
    EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C162");
    EXPECT_EQ(rig.app.log.GetRecordMessage(rig.app.log.Newest()), "Camera framerate changed to 15 fps");
    // The box's pulses, which trigger the camera, come at the new rate.
    EXPECT_EQ(CameraPulsePeriod(rig.app), 66667u);
    // The source window read its camera's limits again.
    EXPECT_NE(
        source->Window()->Grid().Find(settings::setting::kCameraShutter.item)->Description().find("milliseconds."),
        std::string::npos);

    // The overlay keeps the rate in its common record too, which a load
    // gives the box first: loaded again (as at the next start), the camera
    // and the box come back at 15.
    settings::BinaryLoadOptions check;
    check.checkOnly = true;
    EXPECT_EQ(settings::LoadBinarySettingsFile(rig.file, rig.window.Core().Settings(), nullptr, check).frameRate, 15);
    rig.app.channels.Slot(0)->SetChannelFrameRate(30, false);
    EXPECT_EQ(CameraPulsePeriod(rig.app), 33334u);
    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadExperimentSettings());
    EXPECT_EQ(rig.app.channels.Slot(0)->Camera()->GetFrameRate(), 15);
    EXPECT_EQ(CameraPulsePeriod(rig.app), 66667u);
}

// The row's rate goes to the camera as a load gives it: above 30 fps a
// Firefly MV's shutter is set to the model's limit, which keeps the
// exposure within the frame period.
TEST(GlobalConfig, AFrameRateAboveThirtySetsAFireflysShutterAsALoadDoes)
{
    ExperimentRig rig;
    GlobalConfigPane* pane = rig.Global();
    ASSERT_NE(pane, nullptr);
    CameraDevice* camera = rig.app.channels.Slot(0)->Camera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->IsFireflyMv());
    camera->SetShutter(5.0f);
    pane->Window()->Grid().UserChooseEnum(settings::setting::kCameraFrameRate.item, 60);
    EXPECT_EQ(camera->GetFrameRate(), 60);
    EXPECT_FLOAT_EQ(camera->GetShutter(), camera->GetShutterLimit());
}

// The recording rate row shows the rate the first source records at, after
// a frame rate change, its own choice and a load.
TEST(GlobalConfig, RecordingRateShowsTheRateInForce)
{
    ExperimentRig rig;
    GlobalConfigPane* pane = rig.Global();
    ASSERT_NE(pane, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    ChannelEngine& first = *rig.app.channels.Slot(0)->Engine();
    auto shown = [&] { return grid.Find(kGlobalRecordingRate)->ValueText(); };
    struct Step {
        PropItemId row;
        int value;
        int inForce;
    };
    // Frame rates give the recording theirs; a recording rate of its own is
    // kept to at most the frame rate.
    for (const Step& step :
         {Step{settings::setting::kCameraFrameRate.item, 15, 15}, Step{kGlobalRecordingRate, 1, 15},
          Step{settings::setting::kCameraFrameRate.item, 30, 30}, Step{kGlobalRecordingRate, 3, 10},
          Step{settings::setting::kCameraFrameRate.item, 25, 25},
          Step{settings::setting::kCameraFrameRate.item, 60, 60},
          Step{kGlobalRecordingRate, kRecordingRateOfSource, 60}, Step{kGlobalRecordingRate, 2, 15}}) {
        SCOPED_TRACE(testing::Message() << step.row << " " << step.value);
        grid.UserChooseEnum(step.row, step.value);
        EXPECT_EQ(first.Recording().GetRecordingRate(), step.inForce);
        EXPECT_EQ(shown(), std::to_string(step.inForce));
    }
    // A load gives the recording the loaded frame rate, and the row shows it.
    grid.UserChooseEnum(settings::setting::kCameraFrameRate.item, 15);
    grid.UserChooseEnum(kGlobalRecordingRate, 6);
    EXPECT_EQ(shown(), "1");
    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadExperimentSettings());
    EXPECT_EQ(first.Recording().GetRecordingRate(), 15);
    EXPECT_EQ(shown(), "15");
}

// The thread count of the image loops is read once, as the program starts:
// the row keeps it for the next start and says so; the engines keep theirs.
TEST(GlobalConfig, ProcessingThreadsAreKeptForTheNextStart)
{
    ExperimentRig rig(false, false);
    GlobalConfigPane* pane = rig.Global();
    ASSERT_NE(pane, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    PropItem* threads = grid.Find(kGlobalRestartOption);
    ASSERT_NE(threads, nullptr);
    FrameCore& core = rig.window.Core();
    const int running = rig.app.engine.imageKernelThreadCount.load();
    EXPECT_EQ(threads->GetEnum(), core.frameState.imageThreads);
    const int other = core.frameState.imageThreads == 1 ? 2 : 1;
    bool offered = false;
    for (const auto& [text, value] : threads->Options()) offered = offered || value == other;
    if (!offered) GTEST_SKIP() << "a single processor offers one count";
    const int before = rig.app.log.Newest();
    grid.UserChooseEnum(kGlobalRestartOption, other);
    EXPECT_EQ(core.frameState.imageThreads, other);
    EXPECT_EQ(rig.app.engine.imageKernelThreadCount.load(), running);
    ASSERT_GT(rig.app.log.Newest(), before);
    EXPECT_EQ(rig.app.log.GetRecordMessage(rig.app.log.Newest()),
              "This change will only take effect after Dorvena is restarted.");
    // What the next start reads.
    MemoryFrameStateStore store;
    ASSERT_TRUE(SaveFrameState(core.frameState, store));
    EXPECT_EQ(store.Value(frame_state_key::kImageThreads), std::to_string(other));
    // Choosing the kept count again changes nothing and says nothing.
    const int said = rig.app.log.Newest();
    grid.UserChooseEnum(kGlobalRestartOption, other);
    EXPECT_EQ(rig.app.log.Newest(), said);
    // A refill shows the kept count.
    rig.window.RefreshPane(kPaneGlobalConfig);
    EXPECT_EQ(grid.Find(kGlobalRestartOption)->GetEnum(), other);
}

TEST(GlobalConfig, NetBiosNameIsCutWithABeepAndPleaseSelectHidesIt)
{
    ExperimentRig rig;
    GlobalConfigPane* pane = rig.Global();
    ASSERT_NE(pane, nullptr);
    int beeps = 0;
    pane->Ports().beep = [&] { ++beeps; };
    std::vector<std::string> nodes;
    pane->Ports().connectSender = [&](const std::string& node) {
        nodes.push_back(node);
        return 0;
    };
    properties::PropGridModel& grid = pane->Window()->Grid();
    PropItem* name = grid.Find(properties::kGlobalNetBiosName);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->IsHidden());

    grid.UserChooseEnum(properties::kGlobalEquipment, 2);
    EXPECT_FALSE(grid.Find(properties::kGlobalNetBiosName)->IsHidden());
    grid.UserTypeText(properties::kGlobalNetBiosName, "ABCDEFGHIJKLMNOP");  // 16 characters
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(grid.Find(properties::kGlobalNetBiosName)->EditText(), "ABCDEFGHIJKLMNO");
    ASSERT_TRUE(grid.UserCommitText(properties::kGlobalNetBiosName, "RIG-2"));
    EXPECT_EQ(nodes, std::vector<std::string>{"RIG-2"});
    EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C214");
    EXPECT_EQ(rig.app.settingsRecords.sender.peer, "RIG-2");

    grid.UserChooseEnum(properties::kGlobalEquipment, 1);  // "Please Select"
    EXPECT_TRUE(grid.Find(properties::kGlobalNetBiosName)->IsHidden());
    EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C213");
    EXPECT_FALSE(pane->Ports().SenderConnected());

    // Failed connections are reported by their codes.
    const std::pair<int, const char*> failures[] = {{1, "C985"}, {2, "C986"}, {3, "C987"}};
    for (auto [status, code] : failures) {
        pane->Ports().connectSender = [status = status](const std::string&) { return status; };
        grid.UserChooseEnum(properties::kGlobalEquipment, 2);
        EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), code);
        grid.UserChooseEnum(properties::kGlobalEquipment, 1);
    }

    // The window as the user sees it.
    grid.UserChooseEnum(properties::kGlobalEquipment, 2);
    pane->Window()->UpdateItemsForTrackingMode(2);
    pane->setFloating(true);
    pane->resize(380, 640);
    QApplication::processEvents();
    EXPECT_TRUE(pane->Widget()->grab().save(Screenshot("global-config.png")));
}

TEST(SourceWindow, CameraRowsFollowTheCameraModelAndItsLimits)
{
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "monochrome");
        ExperimentRig rig(colour, false);
        SourcePane* pane = rig.Source(0);
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(pane->Window(), nullptr);
        PropGridModel& grid = pane->Window()->Grid();
        CameraDevice* cam = rig.app.channels.Slot(0)->Camera();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(grid.Find(kSrcCamera)->Caption(),
                  cam->GetModelName() + " (SN " + std::to_string(cam->GetSerialNumber()) + ")");
        EXPECT_EQ(grid.Find(settings::setting::kCameraWhiteRed.item)->IsHidden(), !colour);
        EXPECT_EQ(grid.Find(settings::setting::kCameraWhiteBlue.item)->IsHidden(), !colour);
        if (colour) {
            EXPECT_EQ(grid.Find(settings::setting::kCameraWhiteRed.item)->Description(),
                      "Adjusts camera white balance red value from " + std::to_string(cam->GetWhiteBalanceMin()) +
                          " up to " + std::to_string(cam->GetWhiteBalanceMax()) + ".");
        }
        EXPECT_FALSE(grid.Find(kSrcFile)->IsHidden() && grid.Find(kSrcCamera)->IsHidden());
        EXPECT_TRUE(grid.Find(kSrcFile)->IsHidden());

        // Automatic brightness hides the brightness and is sent to the camera.
        grid.Find(settings::setting::kCameraAutoBrightness.item)->SetCheck(true);
        EXPECT_TRUE(cam->IsAutoBrightness());
        EXPECT_TRUE(grid.Find(settings::setting::kCameraBrightness.item)->IsHidden());
        const int brightness = cam->GetBrightness();
        grid.Find(settings::setting::kCameraBrightness.item)->SetFloatValue(brightness == 100 ? 101 : 100);
        EXPECT_EQ(cam->GetBrightness(), brightness);  // not sent in automatic mode
        grid.Find(settings::setting::kCameraAutoBrightness.item)->SetCheck(false);
        EXPECT_FALSE(grid.Find(settings::setting::kCameraBrightness.item)->IsHidden());

        // A gain change goes to the camera.
        grid.UserMoveSlider(settings::setting::kCameraGain.item, 5);
        EXPECT_EQ(cam->GetGain(), 5);
    }
}

TEST(SourceWindow, AShorterFramePeriodClampsTheShutter)
{
    ExperimentRig rig(false, false);
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    CameraDevice* cam = rig.app.channels.Slot(0)->Camera();
    cam->SetShutter(15.0f);
    pane->Window()->UpdateShutterLimits();
    EXPECT_EQ(grid.Find(settings::setting::kCameraShutter.item)->ValueText(), "15");
    cam->SetFrameRate(100);  // a 10 ms period leaves 9.5 ms
    pane->Window()->UpdateShutterLimits();
    EXPECT_NEAR(cam->GetShutter(), 9.5, 0.01);
    EXPECT_EQ(grid.Find(settings::setting::kCameraShutter.item)->ValueText(), "10");
    EXPECT_NE(grid.Find(settings::setting::kCameraShutter.item)->Description().find("up to 10 milliseconds."),
              std::string::npos)
        << grid.Find(settings::setting::kCameraShutter.item)->Description();
    cam->SetFrameRate(30);

    // Copy Settings to All Sources is not offered with one camera.
    EXPECT_FALSE(pane->Window()->OffersCopySettingsToAllSources());
}

// Copy Settings to All Sources gives the other cameras this one's gain and
// shutter, and does not run while the cameras are armed.
TEST(SourceWindow, CopySettingsToAllSourcesWaitsWhileTheCamerasAreArmed)
{
    ExperimentRig rig(false, false, true, "Firefly MV FMVU-03MTM", 1);
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    CameraDevice* mine = rig.app.channels.Slot(0)->Camera();
    CameraDevice* other = rig.app.channels.Slot(1) ? rig.app.channels.Slot(1)->Camera() : nullptr;
    ASSERT_TRUE(mine && other);
    ASSERT_TRUE(pane->Window()->OffersCopySettingsToAllSources());
    mine->SetGain(5);
    other->SetGain(1);
    rig.app.control.SetArmedFlagOnly(true);
    EXPECT_FALSE(pane->Window()->CanCopySettingsToAllSources());
    const int newest = rig.app.log.Newest();
    pane->Window()->CopySettingsToAllSources();
    EXPECT_EQ(other->GetGain(), 1);
    EXPECT_EQ(rig.app.log.Newest(), newest);
    rig.app.control.SetArmedFlagOnly(false);
    ASSERT_TRUE(pane->Window()->CanCopySettingsToAllSources());
    pane->Window()->CopySettingsToAllSources();
    EXPECT_EQ(other->GetGain(), 5);
    EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C199");
}

// "Pulse every Nth Frame" drives the box: 0 switches the sync pulses off,
// N switches them on with the second pulse every N camera periods.
TEST(SourceWindow, PulseEveryNthFrameDrivesTheBoxSyncOutput)
{
    ExperimentRig rig(false, false);
    ASSERT_NE(rig.app.simulatedBoard, nullptr);
    ASSERT_TRUE(rig.app.triggerBox.IsOpen());
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    recording::SimulatedFpgaBoard& board = *rig.app.simulatedBoard;
    const int channelB = recording::HZN_TrigBox::RecordChannel(4);  // slot 0's second channel
    const std::uint32_t syncBit = 1u << (2 * channelB + 1);
    const std::uint32_t period = board.Register(6 * channelB);
    ASSERT_GT(period, 0u);

    grid.UserMoveSlider(settings::setting::kSyncPulseInterval.item, 3);
    EXPECT_EQ(rig.app.channels.Slot(0)->GetSyncPulseInterval(), 3);
    EXPECT_NE(board.ChannelOutputs() & syncBit, 0u);
    EXPECT_EQ(board.Register(6 * channelB + 3), 3 * period);
    grid.UserMoveSlider(settings::setting::kSyncPulseInterval.item, 0);
    EXPECT_EQ(board.ChannelOutputs() & syncBit, 0u);
    grid.UserMoveSlider(settings::setting::kSyncPulseInterval.item, 5);
    EXPECT_NE(board.ChannelOutputs() & syncBit, 0u);
    EXPECT_EQ(board.Register(6 * channelB + 3), 5 * period);
}

TEST(SourceWindow, OneAndTwoBarCalibrationFactors)
{
    ExperimentRig rig(false, false);
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    ChannelEngine& e = *rig.app.channels.Slot(0)->Engine();
    e.Calibration().SetCalibBar(100, 100, 400, 500);    // 500 pixels
    e.Calibration().SetCalibHorzBar(100, 50, 300, 50);  // 200 pixels
    e.Calibration().SetCalibVertBar(20, 40, 20, 440);   // 400 pixels
    ASSERT_TRUE(grid.UserCommitText(settings::setting::kCalibBarLength.item, "50"));
    EXPECT_EQ(grid.Find(kSrcGlobalFactor)->ValueText(), "0.10000 cm/pixel");
    EXPECT_TRUE(grid.Find(kSrcHorzFactor)->IsHidden());
    grid.UserChooseEnum(settings::setting::kCalibType.item, 1);
    EXPECT_TRUE(grid.Find(kSrcGlobalFactor)->IsHidden());
    EXPECT_FALSE(grid.Find(kSrcVertFactor)->IsHidden());
    ASSERT_TRUE(grid.UserCommitText(settings::setting::kCalibHorzBarLength.item, "20"));
    ASSERT_TRUE(grid.UserCommitText(settings::setting::kCalibVertBarLength.item, "10"));
    EXPECT_EQ(grid.Find(kSrcHorzFactor)->ValueText(), "0.10000 cm/pixel");
    EXPECT_EQ(grid.Find(kSrcVertFactor)->ValueText(), "0.02500 cm/pixel");
    grid.UserChooseEnum(settings::setting::kCalibUnits.item, 1);
    EXPECT_EQ(grid.Find(settings::setting::kCalibHorzBarLength.item)->Caption(), "Actual (in.)");
    grid.UserChooseEnum(settings::setting::kCalibType.item, 0);
    EXPECT_FALSE(grid.Find(kSrcGlobalFactor)->IsHidden());
    EXPECT_TRUE(grid.Find(kSrcHorzFactor)->IsHidden());

    pane->setFloating(true);
    pane->resize(380, 760);
    QApplication::processEvents();
    EXPECT_TRUE(pane->Widget()->grab().save(Screenshot("source-window.png")));
}

/// A recording of this program: `frames` grey frames of w x h at `fps` with
/// the settings of source 0.
void WriteRecording(MainWindow& window, const std::filesystem::path& path, int w, int h, double fps, int frames)
{
    const std::vector<std::uint8_t> block = settings::BuildRecordingSettingsSet(window.Core().Settings(), 0);
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    video::AviWriter writer;
    ASSERT_EQ(writer.Open(path, video::AviWriterSettings::ForRecording(w, h, fps, 4), block, header.WriteHeader(),
                          static_cast<std::uint32_t>(header.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(w) * h * 2, 128), record(header.FrameRecordSize());
    for (int n = 0; n < frames; ++n) {
        header.SetTime(n / fps);
        header.SetFrameNumber(n + 1);
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

int CountCode(zorvui::ZorvLog& log, const char* code)
{
    int n = 0;
    for (int i = std::max(0, log.Newest() - 999); i <= log.Newest(); ++i)
        if (log.GetRecordCode(i) == code) ++n;
    return n;
}

// A recording opened on a source brings its scene transparency to the
// program, not only to the engines: Global Config's row shows it and the
// next save writes it.
TEST(GlobalConfig, AnOpenedRecordingsSceneTransparencyIsTheRowsAndTheSavedOne)
{
    ExperimentRig rig(false, true, false);
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    for (int i = 1; i < FrameCore::kSourceCount; ++i) rig.app.channels.SetFileEnabled(i, false);
    GlobalConfigPane* global = rig.Global();
    ASSERT_NE(global, nullptr);
    ASSERT_NE(global->Window(), nullptr);
    PropGridModel& layers = global->Window()->Grid();
    const PropItemId scenes = settings::setting::kSceneTransparency.item;
    layers.UserMoveSlider(scenes, 2);
    const std::filesystem::path recorded = rig.dir.path() / "scenes.avi";
    WriteRecording(rig.window, recorded, 640, 480, 30.0, 3);
    layers.UserMoveSlider(scenes, 8);

    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    pane->Ports().chooseFile = [&](const std::string&, const std::string&) { return recorded.string(); };
    pane->Window()->Grid().UserClickButton(kSrcFileName, 1);
    ASSERT_TRUE(rig.app.channels.Slot(0)->Engine()->Files().IsFileOpen());
    EXPECT_NEAR(layers.Find(scenes)->GetFloatValue(), 0.2, 1e-6);
    EXPECT_NE(settings::BuildTextSettings(rig.window.Core().Settings()).find("0.20\t//Arena transpar"),
              std::string::npos);
}

TEST(SourceWindow, OpensARecordingOfThisProgramAndChecksItAgainstTheExperiment)
{
    ExperimentRig rig(false, true, false);
    ASSERT_EQ(rig.window.Core().SourceModes().VideoConfiguration(), 2);
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    // One file source in use: the player steps once its file is open.
    for (int i = 1; i < FrameCore::kSourceCount; ++i) rig.app.channels.SetFileEnabled(i, false);
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    std::string chosen;
    pane->Ports().chooseFile = [&](const std::string& filter, const std::string&) {
        EXPECT_NE(filter.find("*.AVI"), std::string::npos);
        return chosen;
    };
    const std::filesystem::path good = rig.dir.path() / "rec30.avi";
    WriteRecording(rig.window, good, 640, 480, 30.0, 5);
    chosen = good.string();
    rig.window.BringPaneForward(kPaneVideoEdit);
    auto* player = dynamic_cast<PlayerPane*>(rig.window.FindPane(kPaneVideoEdit));
    ASSERT_NE(player, nullptr);
    player->EnsureWindow();
    ASSERT_NE(player->Player(), nullptr);
    EXPECT_EQ(player->Player()->CountEdit()->text(), "No Video Loaded");
    PropGridModel& grid = pane->Window()->Grid();
    EXPECT_EQ(CountCode(rig.app.log, "C108"), 0);
    grid.UserClickButton(kSrcFileName, 1);
    EXPECT_EQ(CountCode(rig.app.log, "C108"), 1);
    EXPECT_EQ(grid.Find(kSrcFileName)->ValueText(), chosen);
    EXPECT_TRUE(grid.Find(kSrcFileName)->IsButtonEnabled(2));
    EXPECT_EQ(rig.app.channels.Slot(0)->Engine()->Files().GetFilePosition(), 0);
    // The player shows the first of the file's frames.
    EXPECT_EQ(player->Player()->FrameEdit()->text(), "1");
    EXPECT_EQ(player->Player()->CountEdit()->text(), "5");
    EXPECT_EQ(player->Player()->Slider()->maximum(), 5);
    player->Player()->StepForward();
    EXPECT_EQ(player->Player()->FrameEdit()->text(), "2");
    EXPECT_EQ(rig.app.channels.Slot(0)->Engine()->Files().GetFilePosition(), 1);
    // The playback clock's next tick has the file show the frame, and the
    // position it reports leaves the player on it.
    ChannelEngine& engine = *rig.app.channels.Slot(0)->Engine();
    const auto shownTime = [&engine] {
        std::lock_guard<ChannelEngine> guard(engine);
        return engine.GetCurrentFrameTime();
    };
    ASSERT_TRUE(test::WaitUntil([&] { return std::abs(shownTime() - 1 / 30.0) < 1e-3; }, 5000));
    // The tick that showed the frame posts its position report before it
    // lets go of the clock's lock; once the report is handled, the player
    // must still be where it was.
    const auto reportHandled = [&] {
        (void)rig.window.Core().Playback().Clock().NextFrame();  // waits for the tick's end
        return test::WaitUntil([&] { return rig.app.messages.size() == 0; }, 5000);
    };
    ASSERT_TRUE(reportHandled());
    EXPECT_EQ(player->Player()->FrameEdit()->text(), "2");
    // The slider goes the same way.
    player->Player()->Slider()->triggerAction(QAbstractSlider::SliderToMaximum);
    ASSERT_TRUE(test::WaitUntil([&] { return std::abs(shownTime() - 4 / 30.0) < 1e-3; }, 5000));
    ASSERT_TRUE(reportHandled());
    EXPECT_EQ(player->Player()->FrameEdit()->text(), "5");
    player->Player()->StepBackward();
    ASSERT_TRUE(test::WaitUntil([&] { return std::abs(shownTime() - 3 / 30.0) < 1e-3; }, 5000));
    EXPECT_EQ(player->Player()->FrameEdit()->text(), "4");
    player->setFloating(true);
    player->resize(300, 200);
    QApplication::processEvents();
    EXPECT_TRUE(player->Player()->grab().save(Screenshot("player.png")));
    grid.UserClickButton(kSrcFileName, 2);
    EXPECT_EQ(grid.Find(kSrcFileName)->ValueText(), "");

    // With sessions in the experiment the file must have its frame size and rate.
    rig.app.experiments.CurrentExperiment()->sessions.push_back(std::make_unique<HZN_Trial>());
    const std::filesystem::path small = rig.dir.path() / "small.avi";
    WriteRecording(rig.window, small, 320, 240, 30.0, 3);
    chosen = small.string();
    grid.UserClickButton(kSrcFileName, 1);
    EXPECT_EQ(CountCode(rig.app.log, "C802"), 1);
    EXPECT_EQ(grid.Find(kSrcFileName)->ValueText(), "");
    const std::filesystem::path slow = rig.dir.path() / "rec25.avi";
    WriteRecording(rig.window, slow, 640, 480, 25.0, 3);
    chosen = slow.string();
    grid.UserClickButton(kSrcFileName, 1);
    ASSERT_EQ(CountCode(rig.app.log, "C803"), 1);
    EXPECT_NE(rig.app.log.GetRecordMessage(rig.app.log.Newest()).find("frame rate (25 fps)"), std::string::npos);
    EXPECT_NE(rig.app.log.GetRecordMessage(rig.app.log.Newest()).find("(30 fps)"), std::string::npos);
    EXPECT_FALSE(rig.app.channels.Slot(0)->Engine()->Files().IsFileOpen());
    EXPECT_FALSE(grid.Find(kSrcFileName)->IsButtonEnabled(2));
}

// An experiment without sessions whose master overlay tracks the contour on
// a background takes only files of the background's size.
TEST(SourceWindow, AFileMustFitTheBackgroundOfAnExperimentWithoutSessions)
{
    ExperimentRig rig(false, true, false);
    ASSERT_EQ(rig.window.Core().SourceModes().VideoConfiguration(), 2);
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    rig.window.Core().SourceModes().OnTrackingCommand(TrackingType::kBody);
    ASSERT_EQ(rig.app.control.GetTrackingMode(), TrackingType::kBody);
    ChannelEngine& engine = *rig.app.channels.Slot(0)->Engine();
    {
        std::lock_guard<ChannelEngine> guard(engine);
        ASSERT_EQ(engine.GetFrameWidth(), 640);
        engine.Tracking().BodySettings().SetUseBackground(true);
    }
    engine.Background().SetBackgroundReady(true);
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    std::string chosen;
    pane->Ports().chooseFile = [&](const std::string&, const std::string&) { return chosen; };
    const std::filesystem::path small = rig.dir.path() / "small.avi";
    WriteRecording(rig.window, small, 320, 240, 30.0, 3);
    chosen = small.string();
    PropGridModel& grid = pane->Window()->Grid();
    grid.UserClickButton(kSrcFileName, 1);
    EXPECT_EQ(rig.app.log.GetRecordMessage(rig.app.log.Newest() - 1),
              "Cannot load this video file. The Master overlay of this experiment has background image defined, and "
              "its frame parameters don't match frame size for this video file.");
    EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C109");
    EXPECT_FALSE(engine.Files().IsFileOpen());
    EXPECT_EQ(grid.Find(kSrcFileName)->ValueText(), "");
    EXPECT_FALSE(grid.Find(kSrcFileName)->IsButtonEnabled(2));
}

// A photometry source's device: its LED current goes to its own LED of the
// box (source 2 drives the 560 nm LED 2) and Stimulation switches that LED.
TEST(SourceWindow, PhotometryDeviceDrivesItsLed)
{
    ExperimentRig rig(false, false, true, "Grasshopper3 GS3-U3-23S6M", 2);
    SourceChannel* slot = rig.app.channels.Slot(2);
    ASSERT_NE(slot, nullptr);
    rig.window.Core().photometryMode = true;
    slot->SetSourceRole(kRolePhotometry);
    if (!slot->Camera() || !slot->Engine()) GTEST_SKIP() << "no camera object on source 3";
    SourcePane* pane = rig.Source(2);
    ASSERT_NE(pane, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    // The window was made with the layout, before the role: built again.
    pane->Window()->BuildCategories();
    pane->Window()->UpdateSourceProperties();
    ASSERT_NE(grid.Find(settings::setting::kPhotoLedCurrent.item), nullptr);
    EXPECT_EQ(grid.Find(kSrcCamera)->Caption(), "Vantor 560nm Device");
    ASSERT_NE(grid.Find(settings::setting::kDeviceShutter.item), nullptr);
    EXPECT_EQ(grid.Find(settings::setting::kDeviceShutter.item)->SliderMax(), 172);
    grid.UserClickButton(kSrcStimulation, 1);
    EXPECT_TRUE(rig.app.triggerBox.LedRecord(2).on);
    EXPECT_EQ(grid.Find(kSrcStimulation)->ValueText(), "Started");
    EXPECT_EQ(grid.Find(kSrcStimulation)->ButtonText(1), "Stop");
    // Switched off again with the source's raw graph open: the graph waits
    // for new data, its fibre traces shown only for fibres with a shape.
    rig.window.RouteCommand(33488);  // View, 560 nm, Raw and Baseline Graph
    auto* graph = qobject_cast<views::PhotoGraphPane*>(rig.window.FindPane(1044));
    ASSERT_NE(graph, nullptr);
    graph->EnsureWindow();
    ASSERT_EQ(rig.window.PhotoGraphs().RawOf(2), &graph->Graph());
    graph->Graph().Plot().SetDataReady(true);
    graph->Graph().Plot().SetShowZones(true);
    grid.UserClickButton(kSrcStimulation, 1);
    EXPECT_FALSE(rig.app.triggerBox.LedRecord(2).on);
    EXPECT_FALSE(graph->Graph().Plot().IsDataReady());
    EXPECT_FALSE(graph->Graph().Plot().ShowsZones());
    // The current goes to LED 2's record (the box's lock taken for the box).
    ASSERT_TRUE(grid.UserCommitText(settings::setting::kPhotoLedCurrent.item, "0"));
    EXPECT_DOUBLE_EQ(rig.app.triggerBox.LedRecord(2).current,
                     grid.Find(settings::setting::kPhotoLedCurrent.item)->GetDouble());
}

// The photometry rig as a user starts it: the box's LEDs (as its pages give
// them, at most 100 mA each) are what a settings file keeps, a loaded current
// below that maximum drives the LED, and the Source window's LED row shows
// the box's range and current.
TEST(SourceWindow, PhotometryLedsAreTheBoxsInTheSettingsFilesAndTheirRow)
{
    test::TempDir dir{"brennot-photo-leds"};
    AppOptions o = test::UserOptions(dir.path());
    o.photometryMode = true;
    test::AssembledProgram program(o, [](AppContext& app) { test::AddPhotometryRigCameras(app.simulatedCameras); });
    ASSERT_TRUE(program.Assembled());
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    ASSERT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
    ASSERT_TRUE(app.channels.IsPhotometrySourceAt(1));
    const std::string saved = settings::BuildTextSettings(window.Core().Settings());
    EXPECT_NE(saved.find("Blue 465nm\t//LED 1 name\n50.0\t//LED 1 current\n100.0\t//LED 1 Max current"),
              std::string::npos)
        << saved.substr(saved.find("//Photo LED info"), 200);
    EXPECT_NE(saved.find("Lime 560nm\t//LED 3 name"), std::string::npos);

    // 30 mA for LED 1 (below its maximum) drives it; 100 mA for LED 3 (at it) does not.
    std::string edited = saved;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"50.0\t//LED 1 current", "30.0\t//LED 1 current"},
          {"50.0\t//LED 3 current", "100.0\t//LED 3 current"}}) {
        const std::size_t at = edited.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        edited.replace(at, from.size(), to);
    }
    const std::filesystem::path file = dir.path() / "leds.bnst";
    test::writeFileText(file, edited);
    ASSERT_TRUE(window.Core().SettingsFiles().LoadSettingsAndRefresh(file));
    std::uint32_t driven = 0;
    {
        std::lock_guard<platform::RecursiveLock> guard(app.triggerBox.Lock());
        EXPECT_DOUBLE_EQ(app.triggerBox.LedRecord(0).current, 30.0);
        EXPECT_DOUBLE_EQ(app.triggerBox.LedRecord(2).current, 50.0);
        driven = recording::HZN_TrigBox::LedDriveCode(app.triggerBox.LedRecord(0), 30.0) & 0xFFFC;
    }
    EXPECT_EQ(app.simulatedBoard->Register(60 + app.triggerBox.LedRecord(0).channelCode) & 0xFFFF, driven);

    // Source 1 drives the 465 nm LED: its row has the box's range and current.
    auto* pane = dynamic_cast<SourcePane*>(window.FindPane(kSourcePanes[1]));
    ASSERT_NE(pane, nullptr);
    pane->EnsureWindow();
    pane->Window()->UpdateSourceProperties();
    PropItem* row = pane->Window()->Grid().Find(settings::setting::kPhotoLedCurrent.item);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Description(), "Amplitude of current for 465nm LED (range: 0 - 100 mA)");
    EXPECT_DOUBLE_EQ(row->GetDouble(), 30.0);
    // A current typed below the maximum drives the LED; the maximum, as in a
    // load, and beyond it (the field's top) do not: the row shows the LED's.
    PropGridModel& grid = pane->Window()->Grid();
    ASSERT_TRUE(grid.UserCommitText(settings::setting::kPhotoLedCurrent.item, "99.9"));
    for (const char* typed : {"100", "150"}) {
        ASSERT_TRUE(grid.UserCommitText(settings::setting::kPhotoLedCurrent.item, typed));
        EXPECT_DOUBLE_EQ(row->GetDouble(), 99.9) << typed;
    }
    std::lock_guard<platform::RecursiveLock> guard(app.triggerBox.Lock());
    EXPECT_DOUBLE_EQ(app.triggerBox.LedRecord(0).current, 99.9);
    driven = recording::HZN_TrigBox::LedDriveCode(app.triggerBox.LedRecord(0), 99.9) & 0xFFFC;
    EXPECT_EQ(app.simulatedBoard->Register(60 + app.triggerBox.LedRecord(0).channelCode) & 0xFFFF, driven);
}

// The photometry rig with recorded files (the user chooses Files): the 465 nm
// file source's LED row keeps a typed current in the box's table without
// driving the LED, and saves it in the LED's record of the experiment's
// settings file; a current at the LED's maximum is not taken.
TEST(SourceWindow, APhotometryFileSourcesLedRowKeepsItsCurrentInTheBoxAndTheFile)
{
    test::TempDir dir{"brennot-photo-file-led"};
    AppOptions o = test::UserOptions(dir.path());
    o.photometryMode = true;
    test::AssembledProgram program(o, [](AppContext& app) { test::AddPhotometryRigCameras(app.simulatedCameras); });
    ASSERT_TRUE(program.Assembled());
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    QComboBox* combo = window.Combo(kComboVideoSource);
    ASSERT_NE(combo, nullptr);
    window.comboSelected(kComboVideoSource, combo->findText(QStringLiteral("Files")));
    ASSERT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
    ASSERT_TRUE(app.channels.IsPhotometrySourceAt(1));
    auto experiment = std::make_unique<HZN_Experiment>();
    experiment->name = "Fibres";
    ASSERT_TRUE(CreateExperimentFolder(dir.path() / "data", *experiment, nullptr));
    app.experiments.SetRoot(dir.path() / "data");
    app.experiments.AddExperiment(std::move(experiment));
    ASSERT_TRUE(app.experiments.SelectExperiment(0));
    app.experiments.SetCurrentOverlay(0);
    const std::filesystem::path file = window.Core().SettingsFiles().ExperimentSettingsFile();
    ASSERT_TRUE(settings::WriteBinarySettingsFile(file, window.Core().Settings(), app.settingsIndex));
    ASSERT_TRUE(platform::markReadOnly(file));

    window.BringPaneForward(kSourcePanes[1]);
    auto* pane = dynamic_cast<SourcePane*>(window.FindPane(kSourcePanes[1]));
    ASSERT_NE(pane, nullptr);
    pane->EnsureWindow();
    pane->Window()->BuildCategories();
    pane->Window()->UpdateSourceProperties();
    PropGridModel& grid = pane->Window()->Grid();
    const PropItemId id = settings::setting::kPhotoLedCurrent.fileItem;
    ASSERT_NE(grid.Find(id), nullptr);
    EXPECT_EQ(grid.Find(id)->Caption(), "Value for 465 nm LED, mA");
    EXPECT_EQ(grid.Find(id)->Description(), "Amplitude of current for 465nm LED (range: 0 - 100 mA)");
    const int channel = app.triggerBox.LedRecord(0).channelCode;
    const std::uint32_t before = app.simulatedBoard->Register(60 + channel);
    ASSERT_TRUE(grid.UserCommitText(id, "42.5"));
    ASSERT_TRUE(grid.UserCommitText(id, "100"));
    EXPECT_DOUBLE_EQ(grid.Find(id)->GetDouble(), 42.5);
    {
        std::lock_guard<platform::RecursiveLock> guard(app.triggerBox.Lock());
        EXPECT_DOUBLE_EQ(app.triggerBox.LedRecord(0).current, 42.5);
    }
    EXPECT_EQ(app.simulatedBoard->Register(60 + channel), before) << "a kept current drives nothing";

    const std::string text = test::readFileText(file);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    settings::SettingsRecordIndex index;
    ASSERT_TRUE(index.Scan(bytes));
    const settings::SettingsRecordIndexEntry* led = index.Find(10106, -1, 0, -1);
    ASSERT_NE(led, nullptr);
    double saved = 0.0;
    std::memcpy(&saved, bytes.data() + led->position + settings::setting::kPhotoLedCurrent.binaryOffset, sizeof saved);
    EXPECT_DOUBLE_EQ(saved, 42.5);

    // A full save keeps what the row saved in place.
    const std::vector<std::uint8_t> full = settings::BuildBinarySettings(window.Core().Settings());
    settings::SettingsRecordIndex fullIndex;
    ASSERT_TRUE(fullIndex.Scan(full));
    led = fullIndex.Find(10106, -1, 0, -1);
    ASSERT_NE(led, nullptr) << "a full save in files configuration drops the LEDs";
    std::memcpy(&saved, full.data() + led->position + settings::setting::kPhotoLedCurrent.binaryOffset, sizeof saved);
    EXPECT_DOUBLE_EQ(saved, 42.5);
}

// The Adjust button puts the video view in the bar's mode: a drag moves the
// bar's end, the right button ends the mode; no nested loop runs meanwhile.
TEST(SourceWindow, TheBarIsDraggedOnTheVideoView)
{
    ExperimentRig rig(false, false);
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    views::VideoView* view = rig.window.Views().View(0);
    ASSERT_NE(view, nullptr);
    rig.window.resize(1400, 900);
    QApplication::processEvents();
    ChannelEngine& e = *rig.app.channels.Slot(0)->Engine();
    e.Calibration().SetCalibBar(100, 100, 300, 100);
    PropGridModel& grid = pane->Window()->Grid();
    grid.Find(kSrcBarPixels)->MarkButtonCreated();
    grid.UserClickSendButton(kSrcBarPixels);
    ASSERT_NE(view->MouseMode(), nullptr);

    QTest::mousePress(view, Qt::LeftButton, {}, view->ViewPointOf(300, 100));
    QTest::mouseMove(view, view->ViewPointOf(400, 100));
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->ViewPointOf(400, 100));
    const auto ends = e.Calibration().GetCalibBarEnds();
    EXPECT_NEAR(ends[2], 400, 2);
    EXPECT_EQ(ends[0], 100);
    EXPECT_EQ(grid.Find(kSrcBarPixels)->ValueText(), std::to_string(ends[2] - 100));
    // Dragged onto the other end: refused, the bar keeps its length.
    QTest::mousePress(view, Qt::LeftButton, {}, view->ViewPointOf(ends[2], 100));
    QTest::mouseMove(view, view->ViewPointOf(100, 100));
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->ViewPointOf(100, 100));
    EXPECT_GE(e.Calibration().GetCalibBarPixelLength(), 1.0f);
    EXPECT_NE(grid.Find(kSrcBarPixels)->ValueText(), "0");

    QTest::mouseClick(view, Qt::RightButton, {}, view->ViewPointOf(200, 200));
    EXPECT_EQ(view->MouseMode(), nullptr);
    EXPECT_FALSE(grid.Find(kSrcBarPixels)->IsButtonPushed());
    QApplication::processEvents();
    EXPECT_EQ(pane->BarAdjustment(), nullptr);
}

/// The calibration file of a session as stored (defaults when it cannot be read).
SessionCalibration StoredCalibration(const std::filesystem::path& file)
{
    SessionCalibration c;
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(file, bytes, nullptr)) SessionCalibration::Decode(bytes, c);
    return c;
}

// "Use Calibration" has every session's calibration file written again, a
// change of units their heads; a bar length reaches the session loaded for
// analysis, and never a session only viewed or recorded before.
TEST(SourceWindow, CalibrationChangesReachTheSessionsCalibrationFiles)
{
    ExperimentRig rig(false, true, false);
    HZN_ExperimentList& list = rig.app.experiments;
    const std::filesystem::path folder = list.SessionFileFolder();
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    auto session = std::make_unique<HZN_Trial>();
    session->sourceIndex = 0;
    session->sessionNumber = 1;
    session->calibrationFile = "Session1.bncb";
    list.CurrentExperiment()->sessions.push_back(std::move(session));
    const std::filesystem::path file = folder / "Session1.bncb";
    SourcePane* pane = rig.Source(0);
    ASSERT_NE(pane, nullptr);
    PropGridModel& grid = pane->Window()->Grid();
    FrameCore& core = rig.window.Core();

    grid.UserSpace(settings::setting::kUseCalibration.item);
    ASSERT_TRUE(test::WaitUntil([&] { return !core.Jobs().IsJobRunning() && std::filesystem::exists(file); }, 5000));
    EXPECT_TRUE(StoredCalibration(file).useCalibration);
    grid.UserChooseEnum(settings::setting::kCalibUnits.item, 1);  // inches
    ASSERT_TRUE(
        test::WaitUntil([&] { return !core.Jobs().IsJobRunning() && StoredCalibration(file).units == 1; }, 5000));

    list.SetSessionMode(kAnalyzeSessionData);
    list.SetCurrentSession(0);
    ASSERT_TRUE(grid.UserCommitText(settings::setting::kCalibBarLength.item, "50"));
    EXPECT_DOUBLE_EQ(StoredCalibration(file).singleLength, 50.0);
    list.SetSessionMode(kViewSessionsAsRecorded);
    ASSERT_TRUE(grid.UserCommitText(settings::setting::kCalibBarLength.item, "60"));
    EXPECT_DOUBLE_EQ(StoredCalibration(file).singleLength, 50.0);
}

// A file chosen for a photometry source: the source's graphs start afresh
// before the file is checked, and one not of 640 x 480 is refused (C814).
TEST(SourceWindow, APhotometryFileResetsItsSourcesGraphsAndMustBe640x480)
{
    ExperimentRig rig(false, true, false);
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    rig.window.Core().photometryMode = true;
    SourceChannel* slot = rig.app.channels.Slot(1);
    ASSERT_NE(slot, nullptr);
    slot->SetSourceRole(kRolePhotometry);
    SourcePane* pane = rig.Source(1);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetPaneTitle(), "465nm Source");
    pane->Window()->BuildCategories();
    pane->Window()->UpdateSourceProperties();
    rig.window.RouteCommand(33468);  // View, 465 nm, Raw and Baseline Graph
    auto* graph = qobject_cast<views::PhotoGraphPane*>(rig.window.FindPane(1040));
    ASSERT_NE(graph, nullptr);
    graph->EnsureWindow();
    views::PlotModel& plot = graph->Graph().Plot();
    plot.SetXRange(8000, 12000, false);
    plot.SetShowZones(true);
    plot.SetDataReady(true);

    const std::filesystem::path small = rig.dir.path() / "small.avi";
    WriteRecording(rig.window, small, 320, 240, 30.0, 3);
    pane->Ports().chooseFile = [&](const std::string&, const std::string&) { return small.string(); };
    pane->Window()->Grid().UserClickButton(kSrcFileName, 1);
    EXPECT_FALSE(plot.ShowsZones());
    EXPECT_FALSE(plot.IsDataReady());
    EXPECT_EQ(plot.XAxis().minimum, 0.0);
    EXPECT_EQ(plot.XAxis().maximum, 4000.0);
    bool refused = false;
    for (int i = std::max(0, rig.app.log.Newest() - 5); i <= rig.app.log.Newest(); ++i)
        refused = refused || rig.app.log.GetRecordMessage(i).rfind("C814 Only resolution 640x480", 0) == 0;
    EXPECT_TRUE(refused);
    EXPECT_FALSE(slot->Engine()->Files().IsFileOpen());
    EXPECT_EQ(pane->Window()->Grid().Find(kSrcFileName)->ValueText(), "");
}

}  // namespace
}  // namespace brennot::frame
