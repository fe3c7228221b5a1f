#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/frame/Equipment.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameState.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/DataFile.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "recording/udp/RealTimeSender.h"
#include "support/LoopbackReceiver.h"
#include "support/TempDir.h"
#include "support/TestVideos.h"

namespace brennot::frame {
namespace {

struct ModePorts : FramePorts {
    std::vector<std::string> messages;
    int layoutRebuilds = 0;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    void RebuildDefaultLayout() override { ++layoutRebuilds; }
};

struct CountingTimer : PlaybackTimerPort {
    int stops = 0, starts = 0;
    void StopPlaybackTimer() override { ++stops; }
    void StartPlaybackTimer() override { ++starts; }
};

enum class Box { None, Supported, RackMount, NoLibrary };

/// A frame core over a context with the given cameras and box, constructed
/// (identification run) with `stored` as the stored configuration.
struct ModeRig {
    ModeRig(std::vector<std::string> models, Box box, int stored, bool photometry = false)
        : app(Options(dir, box == Box::Supported, photometry)), core(app, ports)
    {
        int serial = 100;
        for (const std::string& m : models) app.simulatedCameras.AddCamera({m, ++serial, 30});
        if (box == Box::RackMount) {
            app.boardLibrary.AddBoard("RACK01",
                                      std::make_shared<recording::SimulatedFpgaBoard>("Vantor 07-12-A-20 0101"));
            app.triggerBox.LoadLibrary(&app.boardLibrary);
            app.triggerBox.OpenBox();
        }
        if (box == Box::NoLibrary) {
            app.boardLibrary.SetMissing(true);
            app.triggerBox.LoadLibrary(&app.boardLibrary);
        }
        if (stored) store.SetValue(frame_state_key::kVideoConfig, VideoConfigName(stored));
        ports.store = &store;
        core.Construct();
    }
    static AppOptions Options(const test::TempDir& d, bool box, bool photometry)
    {
        AppOptions o;
        o.configFolder = d.path();
        o.simulatedTriggerBox = box;
        o.photometryMode = photometry;
        return o;
    }
    struct StorePorts : ModePorts {
        FrameStateStore* store = nullptr;
        FrameStateStore* StateStore() override { return store; }
    };
    std::vector<std::string> Codes(int from) const
    {
        std::vector<std::string> codes;
        for (int i = from + 1; i <= app.log.Newest(); ++i) codes.push_back(app.log.GetRecordCode(i));
        return codes;
    }
    bool Logged(const std::string& code) const
    {
        for (const std::string& c : Codes(first))
            if (c == code) return true;
        return false;
    }
    test::TempDir dir{"brennot-modes"};
    int first = zorvui::ZorvLog::Instance()->Newest();
    MemoryFrameStateStore store;
    AppContext app;
    StorePorts ports;
    FrameCore core;
};

const std::string kMono(kFireflyMvMono);
const std::string kColour(kFireflyMvColor);
const std::string kGrass(kGrasshopper3);

TEST(Equipment, SevenChoicesGiveTheEnginesTheirFlagsAndAnUnknownOneIsTheDefault)
{
    for (std::size_t i = 0; i < kEquipmentChoices.size(); ++i) {
        EXPECT_EQ(EquipmentFlagsOf(kEquipmentChoices[i]), i < 3 ? 0u : 3u) << kEquipmentChoices[i];
        EXPECT_EQ(EquipmentAllowsArm(EquipmentFlagsOf(kEquipmentChoices[i])), i < 3);
    }
    ModeRig rig({kMono}, Box::Supported, 0);
    rig.core.FirstActivation();
    rig.core.SourceModes().ApplyExternalEquipment("Vantor Recorder 2.2 or earlier");
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        EXPECT_EQ(rig.app.channels.Slot(i)->Engine()->Recording().EquipmentFlags(), 3u);
    rig.core.SourceModes().ApplyExternalEquipment("Pelmar 9");
    EXPECT_EQ(rig.core.frameState.equipment, "Vantor Ruvo");
    EXPECT_EQ(rig.core.SourceModes().EquipmentFlags(), 0u);
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        EXPECT_EQ(rig.app.channels.Slot(i)->Engine()->Recording().EquipmentFlags(), 0u);
}

TEST(SourceModes, IdentificationDecidesWhatCanRunAndWhatTheProgramStartsIn)
{
    struct Case {
        const char* name;
        std::vector<std::string> models;
        Box box;
        int stored;
        std::vector<std::string> logged;  // of the identification, in order
        std::vector<int> available;
        int config;
        bool refused;
        std::string message;  // the start of the one box shown, or empty
    };
    const Case cases[] = {
        {"no camera", {}, Box::Supported, 0, {"C947", "C132"}, {2}, 2, true, ""},
        {"no camera, cameras stored", {}, Box::Supported, 1, {"C947", "C125"}, {2}, 2, true, ""},
        {"cameras and the box", {kMono, kMono}, Box::Supported, 0, {"C255", "C130"}, {1, 2}, 1, false, ""},
        {"stored files with the box", {kMono}, Box::Supported, 2, {"C255"}, {1, 2}, 2, false, ""},
        {"no box", {kMono}, Box::None, 1, {"C816"}, {1, 2}, 2, true, "C816 Vantor Trigger Box not detected."},
        {"no box, first start", {kMono}, Box::None, 0, {"C816"}, {1, 2}, 2, true, "C816 "},
        {"no box, files stored", {kMono}, Box::None, 2, {}, {1, 2}, 2, true, ""},
        {"rack-mount box", {kMono}, Box::RackMount, 1, {"C827"}, {1, 2}, 2, true, "C827 Rack Mount Trigger Box"},
        {"no board library", {kMono}, Box::NoLibrary, 1, {"C125"}, {2}, 2, true, "C820 Cannot load "},
    };
    for (const Case& c : cases) {
        ModeRig rig(c.models, c.box, c.stored);
        std::vector<std::string> codes;
        bool after = false;
        for (const std::string& code : rig.Codes(rig.first)) {
            if (code == "C101") break;
            if (after && code != "C819") codes.push_back(code);
            after = after || code == "C194";
        }
        EXPECT_EQ(codes, c.logged) << c.name;
        const FrameSourceModes& m = rig.core.SourceModes();
        EXPECT_EQ(m.AvailableConfigurations(), c.available) << c.name;
        EXPECT_EQ(rig.core.SourceModes().VideoConfiguration(), c.config) << c.name;
        EXPECT_EQ(m.ConfigurationIndex(), c.config == 1 ? 0 : static_cast<int>(c.available.size()) - 1) << c.name;
        EXPECT_EQ(m.CameraModeRefused(), c.refused) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(rig.ports.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(rig.ports.messages.size(), 1u) << c.name;
            EXPECT_EQ(rig.ports.messages[0].rfind(c.message, 0), 0u) << c.name << ": " << rig.ports.messages[0];
        }
    }
}

TEST(SourceModes, StartUpChoiceSetsTheSourcesInUse)
{
    {
        ModeRig rig({kMono, kMono, kMono}, Box::Supported, 0);
        for (int i = 0; i < FrameCore::kSourceCount; ++i) EXPECT_EQ(rig.app.channels.IsCameraEnabled(i), i < 3) << i;
    }
    {
        ModeRig rig({}, Box::Supported, 0);
        for (int i = 0; i < FrameCore::kSourceCount; ++i) EXPECT_TRUE(rig.app.channels.IsFileEnabled(i)) << i;
    }
}

TEST(SourceModes, ChoosingCamerasWithoutAUsableBoxIsRefused)
{
    {
        ModeRig rig({kMono}, Box::None, 1);
        rig.core.FirstActivation();
        rig.ports.messages.clear();
        EXPECT_FALSE(rig.core.SourceModes().ChooseVideoConfiguration(0));
        EXPECT_EQ(rig.core.SourceModes().VideoConfiguration(), kVideoConfigFiles);
        EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C829");
        ASSERT_EQ(rig.ports.messages.size(), 1u);
        EXPECT_EQ(rig.ports.messages[0],
                  "C829 Cannot switch to Camera mode, since Vantor Photometry Box (part number starting from "
                  "\"Vantor 07-12-A-00\") is not detected.");
    }
    {
        ModeRig rig({kMono}, Box::RackMount, 1);
        rig.core.FirstActivation();
        rig.ports.messages.clear();
        EXPECT_FALSE(rig.core.SourceModes().ChooseVideoConfiguration(0));
        EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C828");
        ASSERT_EQ(rig.ports.messages.size(), 1u);
        EXPECT_EQ(rig.ports.messages[0].rfind("C828 Cannot switch to Camera mode, since Rack Mount Trigger Box (", 0),
                  0u);
    }
}

TEST(SourceModes, PhotometryModeNeedsTwoPhotometryCamerasAndTheBoxsPhotometrySystem)
{
    {
        // One Grasshopper3 is not enough: files, at start and on the choice.
        ModeRig rig({kMono, kGrass}, Box::Supported, 1, true);
        EXPECT_TRUE(rig.Logged("C821"));
        EXPECT_EQ(rig.core.SourceModes().VideoConfiguration(), kVideoConfigFiles);
        EXPECT_EQ(rig.core.SourceModes().AvailableConfigurations(), std::vector<int>{2});
        EXPECT_FALSE(InstallationCamerasFound(rig.app.cameras, true));
        EXPECT_TRUE(InstallationCamerasFound(rig.app.cameras, false));
    }
    {
        ModeRig rig({kMono, kGrass, kGrass}, Box::Supported, 1, true);
        EXPECT_TRUE(rig.Logged("C255"));
        EXPECT_TRUE(rig.Logged("C256"));
        EXPECT_FALSE(rig.Logged("C821"));
        EXPECT_EQ(rig.core.SourceModes().VideoConfiguration(), kVideoConfigCameras);
        EXPECT_EQ(rig.app.triggerBox.Variant(), recording::HZN_TrigBox::kPhotometryVariant);
    }
}

TEST(SourceModes, PhotometryModeNamesTheCamerasItLacksWhateverTheConfigurationWasToBe)
{
    struct Case {
        std::vector<std::string> models;
        int stored;
        const char* notice;  // empty: all there, nothing said
    };
    const Case cases[] = {
        {{}, 0, "Cameras not found: behavioural, 465/410 nm, 560 nm"},
        {{kMono}, 2, "Cameras not found: 465/410 nm, 560 nm"},
        {{kColour, kGrass}, 1, "Cameras not found: 560 nm"},
        {{kGrass, kGrass}, 2, "Cameras not found: behavioural"},
        {{kMono, kGrass, kGrass}, 2, ""},
    };
    for (const Case& c : cases) {
        ModeRig rig(c.models, Box::Supported, c.stored, true);
        EXPECT_EQ(rig.core.SourceModes().MissingCamerasNotice(), c.notice) << c.notice;
        EXPECT_EQ(rig.Logged("C824"), *c.notice != '\0') << c.notice;
    }
    // The log names each missing camera with its model.
    ModeRig rig({kMono, kGrass}, Box::Supported, 2, true);
    std::vector<std::string> texts;
    for (int i = rig.first + 1; i <= rig.app.log.Newest(); ++i)
        if (rig.app.log.GetRecordCode(i) == "C824") texts.push_back(rig.app.log.GetRecordMessage(i));
    EXPECT_EQ(texts, std::vector<std::string>{"Photometry installation without its cameras: 560 nm camera "
                                              "(Grasshopper3) not found. The photometry sources play files only."});
    // The standard installation needs none of them.
    ModeRig standard({kMono}, Box::Supported, 2, false);
    EXPECT_TRUE(standard.core.SourceModes().MissingCamerasNotice().empty());
    EXPECT_FALSE(standard.Logged("C824"));
}

TEST(SourceModes, TheSimulatedPhotometryRigRunsInPhotometryMode)
{
    test::TempDir dir{"brennot-photometry-rig"};
    AppOptions o;
    o.configFolder = dir.path();
    o.simulatedCamera = true;
    o.simulatedTriggerBox = true;
    o.photometryMode = true;
    AppContext app(o);
    ModePorts ports;
    FrameCore core(app, ports);
    core.Construct();
    EXPECT_EQ(app.cameras.GetFourthMember(), 2);
    EXPECT_EQ(core.SourceModes().VideoConfiguration(), kVideoConfigCameras);
    EXPECT_TRUE(ports.messages.empty());
    core.FirstActivation();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(app.channels.Slot(i)->GetInputKind(), kInputCamera) << i;
    EXPECT_TRUE(app.channels.IsPhotometrySourceAt(1));
}

TEST(SourceModes, TheSwitchHoldsEverySourceAndPlaybackAndLetsGoOfThemAfter)
{
    ModeRig rig({kColour, kColour}, Box::Supported, 0);
    rig.core.FirstActivation();
    CountingTimer timer;
    FrameSourceModes& modes = rig.core.SourceModes();
    modes.playbackTimer = &timer;
    ASSERT_EQ(modes.AvailableConfigurations(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(modes.ChooseVideoConfiguration(1));
    EXPECT_TRUE(rig.Logged("C198"));
    EXPECT_EQ(timer.stops, 1);
    EXPECT_EQ(timer.starts, 1);
    EXPECT_EQ(rig.ports.layoutRebuilds, 1);
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        EXPECT_FALSE(rig.app.channels.IsGateSet(kGateModeSwitch, i)) << i;
        EXPECT_EQ(rig.app.channels.Slot(i)->GetInputKind(),
                  rig.app.channels.IsFileEnabled(i) ? kInputFile : kInputNone);
    }
    // A refused toggle raises nothing.
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (!rig.app.channels.IsFileEnabled(i)) {
            EXPECT_TRUE(modes.ToggleFileSource(i));
        }
    EXPECT_EQ(modes.SourcesInUse(), FrameCore::kSourceCount);
    for (int i = 1; i < FrameCore::kSourceCount; ++i) EXPECT_TRUE(modes.ToggleFileSource(i));
    EXPECT_EQ(rig.app.log.GetRecordMessage(rig.app.log.Newest()), "File 8 closed");
    EXPECT_FALSE(modes.ToggleFileSource(0));
    EXPECT_EQ(rig.ports.messages.back(), "The only active File source cannot be deactivated.");
    {
        // Opening a source inside a refill leaves the refill's flag raised.
        const HZN_ExperimentList::PropertiesUpdate refill(rig.app.experiments);
        EXPECT_TRUE(modes.ToggleFileSource(1));
        EXPECT_TRUE(rig.app.experiments.IsUpdatingProperties());
        EXPECT_TRUE(modes.ToggleFileSource(1));
        EXPECT_TRUE(rig.app.experiments.IsUpdatingProperties());
    }
    EXPECT_FALSE(rig.app.experiments.IsUpdatingProperties());
    for (int i = 0; i < FrameCore::kSourceCount; ++i) EXPECT_FALSE(rig.app.channels.IsGateSet(kGateModeSwitch, i)) << i;
    EXPECT_EQ(timer.stops, timer.starts);
}

// The current source, whose frames draw every view, is a source in use; in
// the file configuration one that plays a file while any does.
TEST(SourceModes, TheCurrentSourceFollowsTheSourcesInUseAndTheirFiles)
{
    {
        ModeRig rig({kMono, kMono}, Box::Supported, 0);
        rig.core.FirstActivation();
        EXPECT_EQ(rig.app.engine.CurrentSource(), 0);
        ASSERT_TRUE(rig.core.SourceModes().ToggleCameraSource(0));
        EXPECT_EQ(rig.app.engine.CurrentSource(), 1);
    }
    ModeRig rig({}, Box::Supported, 0);
    rig.core.FirstActivation();
    EXPECT_EQ(rig.app.engine.CurrentSource(), 0);
    test::MovingDisc scene;
    scene.frames = 3;
    const std::filesystem::path file = rig.dir.path() / "disc.mp4";
    ASSERT_EQ(test::EncodeVideo(file, scene, "libx264", AV_PIX_FMT_YUV420P), "");
    for (int source : {2, 5}) ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(source, file.string())) << source;
    EXPECT_EQ(rig.app.engine.CurrentSource(), 2);
    ASSERT_TRUE(rig.core.Playback().CloseVideoFileOfSource(2));
    EXPECT_EQ(rig.app.engine.CurrentSource(), 5);
    // Closed already: nothing is closed or logged again.
    const int newest = rig.app.log.Newest();
    EXPECT_FALSE(rig.core.Playback().CloseVideoFileOfSource(2));
    EXPECT_EQ(rig.app.log.Newest(), newest);
    ASSERT_TRUE(rig.core.SourceModes().ToggleFileSource(5));
    EXPECT_EQ(rig.app.engine.CurrentSource(), 0);
}

TEST(SourceModes, AddingSessionsFromAnalysisNeedsTheMasterOverlay)
{
    ModeRig rig({}, Box::Supported, 0);
    rig.core.FirstActivation();
    HZN_ExperimentList& list = rig.app.experiments;
    FrameSourceModes& modes = rig.core.SourceModes();
    list.SetSessionMode(kAnalyzeSessionData);
    list.SetCurrentOverlay(1);
    EXPECT_FALSE(modes.ChooseSessionMode(kAddNewSessions));
    EXPECT_EQ(list.GetSessionMode(), kAnalyzeSessionData);
    EXPECT_EQ(rig.ports.messages.back(),
              "Adding new sessions is possible only with Master Overlay. Please apply Master Overlay first.");
    EXPECT_FALSE(modes.ChooseSessionMode(kAnalyzeSessionData));  // no change
    list.SetSessionMode(kViewSessionsAsRecorded);
    EXPECT_TRUE(modes.ChooseSessionMode(kAddNewSessions));
    EXPECT_EQ(list.GetSessionMode(), kAddNewSessions);
    EXPECT_EQ(rig.app.log.GetRecordCode(rig.app.log.Newest()), "C240");
}

TEST(SourceModes, EachSessionModeTellsEveryEngineWhetherItsFileShowsWhatWasRecorded)
{
    ModeRig rig({}, Box::Supported, 0);
    rig.core.FirstActivation();
    HZN_ExperimentList& list = rig.app.experiments;
    FrameSourceModes& modes = rig.core.SourceModes();
    list.SetSessionMode(kAddNewSessions);
    const struct {
        int mode;
        bool asRecorded;
    } cases[] = {{kViewSessionsAsRecorded, true},
                 {kAddNewSessions, false},
                 {kAnalyzeSessionData, true},
                 {kViewSessionsAsRecorded, true},
                 {kAddNewSessions, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(modes.ChooseSessionMode(c.mode)) << c.mode;
        int engines = 0;
        for (int i = 0; i < FrameCore::kSourceCount; ++i)
            if (SourceChannel* slot = rig.app.channels.Slot(i); slot && slot->Engine()) {
                ++engines;
                EXPECT_EQ(slot->Engine()->Source().IsViewSessionsAsRecorded(), c.asRecorded)
                    << "mode " << c.mode << " source " << i;
            }
        EXPECT_GT(engines, 0);
    }
}

TEST(SourceModes, ThePhotometryDevicesAndTheBehaviourSourceStay)
{
    ModeRig rig({}, Box::Supported, 0, true);
    rig.core.FirstActivation();
    ASSERT_EQ(rig.core.SourceModes().VideoConfiguration(), kVideoConfigFiles);
    FrameSourceModes& modes = rig.core.SourceModes();
    const struct {
        int command;
        const char* refusal;
    } cases[] = {
        {33460, "Behavioral video file source cannot be deactivated."},
        {33403, "465nm Photometry device cannot be deactivated in this version of Vantor Photometry system."},
        {33406, "560nm Photometry device cannot be deactivated in this version of Vantor Photometry system."},
        {33456, "410nm Photometry device cannot be deactivated in this version of Vantor Photometry system."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(modes.OnSourceCommand(c.command));
        EXPECT_EQ(rig.ports.messages.back(), c.refusal) << c.command;
    }
    EXPECT_TRUE(rig.app.channels.IsFileEnabled(0));
    // Without an experiment the photometry files toggle.
    EXPECT_TRUE(modes.OnSourceCommand(33457));
    EXPECT_FALSE(rig.app.channels.IsFileEnabled(1));
    EXPECT_EQ(rig.app.log.GetRecordMessage(rig.app.log.Newest()), "File 2 closed");
}

TEST(SourceModes, AGateGoesDownWhateverEndsItsScope)
{
    ModeRig rig({kMono, kMono}, Box::Supported, 0);
    rig.core.FirstActivation();
    SourceChannels& ch = rig.app.channels;
    try {
        ScopedCaptureGate gate(ch, kGateModeSwitch, 1);
        EXPECT_TRUE(ch.IsGateSet(kGateModeSwitch, 1));
        EXPECT_FALSE(ch.IsGateSet(kGateModeSwitch, 0));
        throw std::runtime_error("a step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(ch.IsGateSet(kGateModeSwitch, 1));
}

// The real-time output sends every camera in use, whatever was in use when
// it was connected: a camera switched off leaves the others' packets going,
// and one switched on again is in the next packets.
TEST(SourceModes, TheRealTimeOutputFollowsTheCamerasInUse)
{
    ModeRig rig({kMono, kMono}, Box::Supported, 0);
    rig.core.FirstActivation();
    ASSERT_EQ(rig.core.SourceModes().VideoConfiguration(), kVideoConfigCameras);
    ASSERT_TRUE(rig.app.channels.IsCameraEnabled(0) && rig.app.channels.IsCameraEnabled(1));
    test::LoopbackReceiver receiver;
    std::string error;
    ASSERT_EQ(rig.app.realTime.Open("127.0.0.1", &error, receiver.Port()), recording::SenderOpen::kConnected) << error;
    FrameSourceModes& modes = rig.core.SourceModes();
    modes.RearmSynchronisedData();  // as the connection does
    // The sources of the packets that come next (the first few may be of
    // frames combined before the toggle).
    auto sentCameras = [&] {
        receiver.Receive(10);
        const std::uint64_t before = rig.app.realTime.PacketsSent();
        EXPECT_EQ(receiver.Receive(5).size(), 5u);
        EXPECT_GT(rig.app.realTime.PacketsSent(), before);
        std::vector<int> sources;
        for (const recording::PacketCamera& c : rig.app.realTime.Layout().cameras) sources.push_back(c.source);
        return sources;
    };
    EXPECT_EQ(sentCameras(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(modes.ToggleCameraSource(0));
    EXPECT_EQ(sentCameras(), (std::vector<int>{1}));
    ASSERT_TRUE(modes.ToggleCameraSource(0));
    EXPECT_EQ(sentCameras(), (std::vector<int>{0, 1}));
    rig.app.realTime.Close();
}

// A new session mode closes every file: it is refused while a file plays or
// records from its file. Taken, it resets every event, and the two review
// modes put the current session's video back onto its source.
TEST(SourceModes, ASessionModeResetsTheEventsAndLoadsTheCurrentSessionButNotUnderAPlayingFile)
{
    ModeRig rig({}, Box::Supported, 0);
    rig.core.FirstActivation();
    HZN_ExperimentList& list = rig.app.experiments;
    auto e = std::make_unique<HZN_Experiment>();
    e->name = "Maze";
    e->number = 0;
    ASSERT_TRUE(CreateExperimentFolder(rig.dir.path() / "data", *e, nullptr));
    test::MovingDisc scene;  // long enough for its rate to read as the experiment's
    scene.frames = 100;
    scene.fps = 30;
    scene.stepX = 4;
    const std::filesystem::path video = rig.dir.path() / "data" / "Maze" / "Session1.mp4";
    ASSERT_EQ(test::EncodeVideo(video, scene, "libx264", AV_PIX_FMT_YUV420P), "");
    auto session = std::make_unique<HZN_Trial>();
    session->sourceIndex = 1;
    session->videoFile = "Session1.mp4";
    e->sessions.push_back(std::move(session));
    list.SetRoot(rig.dir.path() / "data");
    list.AddExperiment(std::move(e));
    ASSERT_TRUE(list.SelectExperiment(0));
    list.SetCurrentSession(0);
    list.SetSessionMode(kAddNewSessions);
    ChannelEngine& engine = *rig.app.channels.Slot(1)->Engine();
    HZN_EventComb* event = nullptr;
    {
        std::lock_guard<ChannelEngine> guard(engine);
        event = engine.Events().Combinations().AddComboEvent().Get();
    }
    event->computeBasic.occurrences = 3;
    FrameSourceModes& modes = rig.core.SourceModes();

    for (const int playing : {kPlayPlaying, kPlayRecordingFromFile}) {
        SCOPED_TRACE(playing);
        engine.Files().SetFilePlayState(playing);
        EXPECT_FALSE(modes.ChooseSessionMode(kViewSessionsAsRecorded));
        EXPECT_EQ(list.GetSessionMode(), kAddNewSessions);
        EXPECT_EQ(event->computeBasic.occurrences, 3);
    }
    engine.Files().SetFilePlayState(kPlayStopped);
    ASSERT_TRUE(modes.ChooseSessionMode(kViewSessionsAsRecorded));
    EXPECT_EQ(event->computeBasic.occurrences, 0);
    // As recorded, the behaviour video plays on source 0.
    ChannelEngine& first = *rig.app.channels.Slot(0)->Engine();
    EXPECT_TRUE(first.Files().IsFileOpen());
    EXPECT_EQ(first.Files().GetVideoFileName(), video.string());
    EXPECT_EQ(first.Files().GetFileTrialIndex(), 0);
    EXPECT_FALSE(engine.Files().IsFileOpen());
}

TEST(SessionLoading, AVideoJustOpenedAgainstTheOthersAndTheExperimentsFrameSize)
{
    const OpenedVideo recorded{"465nm Source", "/d/Session1_2.avi", true, 30, 640, 480};
    struct Case {
        const char* name;
        OpenedVideo video;
        std::vector<OpenedVideo> others;
        bool review;
        std::string box;  // empty: kept
        bool logged;
    };
    OpenedVideo plain = recorded, rate25 = recorded, rate0 = recorded, small = recorded;
    plain.sourceName = "Behavioral Source";
    plain.file = "/d/plain.avi";
    plain.recordedData = false;
    rate25.rate = 25;
    rate0.rate = 0;
    small.width = 320;
    small.height = 240;
    OpenedVideo rate0Small = small;
    rate0Small.rate = 0;
    const Case cases[] = {
        {"kept", recorded, {recorded}, true, "", false},
        {"plain beside recorded, review",
         recorded,
         {plain},
         true,
         "C815 Cannot load video file for Behavioral Source. File \"/d/plain.avi\" seems to be corrupted.",
         true},
        {"plain itself, review",
         plain,
         {recorded},
         true,
         "C815 Cannot load video file for Behavioral Source. File \"/d/plain.avi\" seems to be corrupted.",
         true},
        {"plain beside recorded, adding",
         recorded,
         {plain},
         false,
         "C815 Cannot open Brennot-generated video file together with non-Brennot video.",
         true},
        {"rates differ",
         recorded,
         {rate25},
         true,
         "C956 Video files opened have different frame rate. Record, Play, Pause and Stop will be disabled.",
         true},
        {"rate 0 is not compared", recorded, {rate0}, true, "", false},
        {"rate 0 beside another size",
         recorded,
         {rate0Small},
         true,
         "C974 Video files opened have different frame resolution. Record, Play, Pause and Stop will be disabled.",
         true},
        {"alone at another size than the experiment's", small, {}, true, kSessionResolutionText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<VideoRefusal> r = CompareOpenedVideo(c.video, c.others, c.review, 640, 480);
        EXPECT_EQ(r ? r->box : std::string(), c.box);
        if (r) {
            EXPECT_EQ(r->logged, c.logged);
        }
    }
}

/// An experiment "Maze" in the rig's data folder with one session recorded
/// by source 1 (a 100-frame video at 30 fps), current in `mode`.
struct SessionRig {
    explicit SessionRig(int mode)
    {
        rig.core.FirstActivation();
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(rig.dir.path() / "data", *e, nullptr));
        test::MovingDisc scene;
        scene.frames = 100;
        scene.fps = 30;
        // Stored in another case than the session names it, as recorded elsewhere.
        video = rig.dir.path() / "data" / "Maze" / "SESSION1.MP4";
        EXPECT_EQ(test::EncodeVideo(video, scene, "libx264", AV_PIX_FMT_YUV420P), "");
        auto session = std::make_unique<HZN_Trial>();
        session->sourceIndex = 1;
        session->videoFile = "Session1.mp4";
        session->displayFile = "Session1.bndi";
        e->sessions.push_back(std::move(session));
        list.SetRoot(rig.dir.path() / "data");
        list.AddExperiment(std::move(e));
        EXPECT_TRUE(list.SelectExperiment(0));
        list.SetCurrentSession(0);
        list.SetSessionMode(mode);
    }
    ChannelEngine& Engine(int i) { return *rig.app.channels.Slot(i)->Engine(); }
    ModeRig rig{{}, Box::Supported, 0};
    HZN_ExperimentList& list = rig.app.experiments;
    std::filesystem::path video;
};

TEST(SessionLoading, EachModePutsTheSessionWhereItSaysAndADamagedEventFileLeavesTheVideo)
{
    {
        SessionRig s(kAnalyzeSessionData);
        // The input events of a damaged file are not taken; the video loads.
        std::ofstream(s.video.parent_path() / "Session1.bndi", std::ios::binary) << "not an input-event file";
        {
            std::lock_guard<platform::RecursiveLock> guard(s.rig.app.engine.events.Lock());
            s.rig.app.engine.events.AddInputEvent()->name = "Lever";
        }
        const std::size_t before = s.rig.ports.messages.size();
        s.rig.core.Sessions().LoadSession(0);
        EXPECT_TRUE(s.Engine(1).Files().IsFileOpen());
        EXPECT_EQ(s.Engine(1).Files().GetVideoFileName(), s.video.string());
        EXPECT_EQ(s.Engine(1).Files().GetFileTrialIndex(), 0);
        EXPECT_TRUE(s.Engine(1).Source().IsViewSessionsAsRecorded());
        EXPECT_FALSE(s.Engine(0).Files().IsFileOpen());
        ASSERT_EQ(s.rig.ports.messages.size(), before + 1);
        EXPECT_NE(s.rig.ports.messages.back().find("input events"), std::string::npos);
        std::lock_guard<platform::RecursiveLock> guard(s.rig.app.engine.events.Lock());
        ASSERT_EQ(s.rig.app.engine.events.InputEventCount(), 1);
        EXPECT_EQ(s.rig.app.engine.events.InputEvent(0)->name, "Lever");
    }
    {
        // A good file: its events become the program's, and each frame's
        // recorded states are read back for the graphs.
        SessionRig s(kAnalyzeSessionData);
        const InputEventInfo events[] = {{0, 1, "Lever", 2, {255, 0, 0}}, {1, 2, "Door", 5, {0, 0, 255}}};
        InputEventDataFile file;
        ASSERT_TRUE(file.Open(s.video.parent_path() / "Session1.bndi", events));
        const std::uint8_t f0[] = {1, 0}, f1[] = {0, 1};
        ASSERT_TRUE(file.WriteRow(0, 0.0, f0));
        ASSERT_TRUE(file.WriteRow(1, 1 / 30.0, f1));
        ASSERT_TRUE(file.Close());
        FrameSessions& sessions = s.rig.core.Sessions();
        EXPECT_TRUE(sessions.ReadInputEventStates(0).empty());  // nothing loaded yet
        sessions.LoadSession(0);
        {
            std::lock_guard<platform::RecursiveLock> guard(s.rig.app.engine.events.Lock());
            ASSERT_EQ(s.rig.app.engine.events.InputEventCount(), 2);
            EXPECT_EQ(s.rig.app.engine.events.InputEvent(1)->shortName, "IE6");
        }
        EXPECT_EQ(sessions.ReadInputEventStates(0), (std::vector<std::uint8_t>{1, 0}));
        EXPECT_EQ(sessions.ReadInputEventStates(1), (std::vector<std::uint8_t>{0, 1}));
        EXPECT_TRUE(sessions.ReadInputEventStates(2).empty());
        EXPECT_TRUE(sessions.ReadInputEventStates(-1).empty());
        // A third event the file lacks reads 0.
        {
            std::lock_guard<platform::RecursiveLock> guard(s.rig.app.engine.events.Lock());
            s.rig.app.engine.events.AddInputEvent();
        }
        EXPECT_EQ(sessions.ReadInputEventStates(1), (std::vector<std::uint8_t>{0, 1, 0}));
        sessions.CloseInputEventFile();
        EXPECT_TRUE(sessions.ReadInputEventStates(0).empty());
    }
    {
        SessionRig s(kViewSessionsAsRecorded);
        s.rig.core.Sessions().LoadSession(0);
        EXPECT_TRUE(s.Engine(0).Files().IsFileOpen());
        EXPECT_FALSE(s.Engine(1).Files().IsFileOpen());
        EXPECT_EQ(s.Engine(0).Files().GetFileTrialIndex(), 0);
    }
    {
        SessionRig s(kAddNewSessions);
        s.rig.core.Sessions().LoadSession(0);
        EXPECT_FALSE(s.Engine(0).Files().IsFileOpen());
        EXPECT_FALSE(s.Engine(1).Files().IsFileOpen());
    }
    {
        // A session without its video says so and changes nothing.
        SessionRig s(kAnalyzeSessionData);
        s.list.CurrentExperiment()->sessions[0]->videoFile.clear();
        s.rig.core.Sessions().LoadSession(0);
        EXPECT_FALSE(s.Engine(1).Files().IsFileOpen());
        ASSERT_FALSE(s.rig.ports.messages.empty());
        EXPECT_EQ(s.rig.ports.messages.back(), kNoSessionVideoText);
    }
}

}  // namespace
}  // namespace brennot::frame
