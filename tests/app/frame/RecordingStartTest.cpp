// Starts of a recording through the program's commands with its own engines
// and recorders, where the start cannot happen: what the experiment, its
// files and the user are left with; and what a start copies and a stop gives
// back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameRecordingControl.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SyntheticScene.h"
#include "experiments/ExperimentFiles.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kCmdRecord = 32813, kCmdStop = 32815, kCmdRecordSource0 = 33147;

class BoxPorts : public FramePorts {
public:
    struct Box {
        std::string text, caption;
    };
    std::vector<Box> boxes;
    bool arenaEdited = false;
    void ShowMessage(const std::string& t) override { boxes.push_back({t, {}}); }
    void ShowCaptionedMessage(const std::string& t, const std::string& caption) override
    {
        boxes.push_back({t, caption});
    }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    bool IsArenaBeingEdited(int) const override { return arenaEdited; }
};

AppOptions OptionsIn(const test::TempDir& folder)
{
    AppOptions options;
    options.configFolder = folder.path();
    return options;
}

/// The program with one camera in use and an experiment "Maze" without
/// sessions, its settings saved.
struct CameraRig {
    CameraRig() : app(OptionsIn(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        core.Playback().Shutdown();
        app.channels.Slot(0)->SetSourceKind(kInputCamera);
        app.channels.SetVideoConfiguration(kVideoConfigCameras);
        app.channels.SetCameraEnabled(0, true);
        app.channels.CountEnabledSources();
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(root(), *e, nullptr));
        app.experiments.SetRoot(root());
        app.experiments.AddExperiment(std::move(e));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
        // A start saves the settings into the experiment first: they are
        // there already, as after any start.
        EXPECT_TRUE(core.SettingsFiles().SaveExperimentSettings());
        ChannelEngine& e0 = Engine();
        std::lock_guard<ChannelEngine> guard(e0);
        e0.Source().SetProcessingMode(ProcessingMode::kCamera);
        e0.Source().SetSourceRole(kRoleBehavior);
        e0.Source().SetCameraFrameSize(kW, kH);
    }
    ~CameraRig() { core.Teardown(); }
    std::filesystem::path root() const { return dir / "data"; }
    std::filesystem::path folder() const { return root() / "Maze"; }
    ChannelEngine& Engine() { return *app.channels.Slot(0)->Engine(); }
    HZN_Experiment& Experiment() { return *app.experiments.CurrentExperiment(); }
    void Feed(int frames)
    {
        std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
        for (int i = 0; i < frames; ++i) {
            DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
            std::lock_guard<ChannelEngine> guard(Engine());
            Engine().OnCameraFrame(image.data(), counter++, CameraTimeStamp{}, 0);
        }
    }
    /// The codes logged since `from`.
    std::vector<std::string> CodesSince(int from) const
    {
        std::vector<std::string> codes;
        for (int i = from + 1; i <= app.log.Newest(); ++i) codes.push_back(app.log.GetRecordCode(i));
        return codes;
    }

    test::TempDir dir{"brennot-recording-start"};
    test::RoomyRecordingVolume volume;
    AppContext app;
    BoxPorts ports;
    FrameCore core;
    std::uint32_t counter = 1;
};

/// Every file and folder under `root` with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            files[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
    }
    return files;
}

bool Has(const std::vector<std::string>& codes, const std::string& code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A folder stands where the new session's video would go: whether all
// sources or the one source are started, at once or at the end of their
// countdown, nothing starts, the experiment and every file of it stay as
// they were byte for byte, the session number is not used up, nothing says
// the recording started, and a box says why.
TEST(RecordingStart, AStartWhoseFilesCannotBeCreatedLeavesTheExperimentAsItWasAndSaysWhy)
{
    struct Case {
        const char* name;
        int command;
        bool countdown;
    };
    const Case cases[] = {
        {"Record", kCmdRecord, false},
        {"end of the common countdown", kCmdRecord, true},
        {"source's Record", kCmdRecordSource0, false},
        {"end of the source's countdown", kCmdRecordSource0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraRig rig;
        RecordingStartStop& conditions = rig.app.engine.events.schedule;
        conditions.startKind = c.countdown ? RecordingStartStop::kAfterTime : RecordingStartStop::kByHand;
        conditions.startSeconds = 1;
        conditions.UpdateSeconds();
        // The settings in the experiment as a start saves them, with these conditions.
        EXPECT_TRUE(rig.core.SettingsFiles().SaveExperimentSettings());
        rig.Feed(2);
        std::filesystem::create_directories(rig.folder() / "Session1.AVI");
        const std::map<std::string, std::string> before = Snapshot(rig.root());
        const int lastIndex = rig.core.Recording().LastSessionIndex();
        const int from = rig.app.log.Newest();

        ASSERT_TRUE(rig.core.Recording().HandleCommand(c.command));
        if (c.countdown) {
            const int timer = c.command == kCmdRecord ? 105 : 106;
            rig.core.Recording().OnTimer(timer);
        }
        rig.Feed(2);
        rig.core.DeliverMessages();

        EXPECT_EQ(Snapshot(rig.root()), before);
        EXPECT_TRUE(rig.Experiment().sessions.empty());
        EXPECT_EQ(rig.core.Recording().LastSessionIndex(), lastIndex);
        const std::vector<std::string> codes = rig.CodesSince(from);
        EXPECT_FALSE(Has(codes, "C141"));
        EXPECT_FALSE(Has(codes, "C134"));
        ASSERT_EQ(rig.ports.boxes.size(), 1u);
        EXPECT_EQ(rig.ports.boxes[0].text.rfind("C156 Can not start recording \"Session1\" since its files could not "
                                                "be created in " +
                                                    rig.folder().string(),
                                                0),
                  0u)
            << rig.ports.boxes[0].text;
        {
            std::lock_guard<ChannelEngine> guard(rig.Engine());
            EXPECT_FALSE(rig.Engine().Recording().IsRecorderPreparedOrWriting());
        }
        EXPECT_FALSE(rig.core.Recording().SettingsWindowsLocked());

        // With the way clear the next start takes the same number.
        std::filesystem::remove(rig.folder() / "Session1.AVI");
        conditions.startKind = RecordingStartStop::kByHand;
        ASSERT_TRUE(rig.core.Recording().HandleCommand(kCmdRecord));
        rig.Feed(3);
        ASSERT_TRUE(rig.core.Recording().HandleCommand(kCmdStop));
        rig.Feed(1);
        ChannelRecorder* rec = rig.Engine().Recording().Recorder();
        ASSERT_NE(rec, nullptr);
        ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
        rig.core.DeliverMessages();
        ASSERT_EQ(rig.Experiment().sessions.size(), 1u);
        EXPECT_EQ(rig.Experiment().sessions[0]->sessionNumber, 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(rig.folder() / "Session1.AVI"));
    }
}

// The per-source refusals carry their own caption.
TEST(RecordingStart, ASourcesRefusalBoxHasItsCaption)
{
    CameraRig rig;
    rig.ports.arenaEdited = true;
    ASSERT_TRUE(rig.core.Recording().HandleCommand(kCmdRecordSource0));
    ASSERT_EQ(rig.ports.boxes.size(), 1u);
    EXPECT_EQ(rig.ports.boxes[0].text, "C905 Can not start recording before arena definition is finished");
    EXPECT_EQ(rig.ports.boxes[0].caption, "Wendrik Vorsk");
}

// A recording reports the fill-all drawing the source had as it started;
// its stop gives the drawing back what the locked windows took away.
TEST(RecordingStart, TheFillAllDrawingIsCopiedAtTheStartAndGivenBackAtTheStop)
{
    CameraRig rig;
    rig.Feed(2);
    {
        std::lock_guard<ChannelEngine> guard(rig.Engine());
        rig.Engine().Display().SetFillAllObjects(true);
    }
    ASSERT_TRUE(rig.core.Recording().HandleCommand(kCmdRecord));
    {
        std::lock_guard<ChannelEngine> guard(rig.Engine());
        EXPECT_TRUE(rig.Engine().Display().GetFillAllObjectsSetting());
        rig.Engine().Display().SetFillAllObjects(false);  // as the locked Tracking window draws
    }
    rig.Feed(3);
    ASSERT_TRUE(rig.core.Recording().HandleCommand(kCmdStop));
    rig.Feed(1);
    std::lock_guard<ChannelEngine> guard(rig.Engine());
    EXPECT_TRUE(rig.Engine().Display().IsFillAllContours());
}

// The recording server's time zero reaches every camera in use.
TEST(RecordingStart, TheTimeZeroBlockReachesTheEnginesOfTheCamerasInUse)
{
    CameraRig rig;
    rig.app.channels.Slot(1)->SetSourceKind(kInputCamera);
    rig.app.channels.SetCameraEnabled(1, true);
    rig.app.channels.CountEnabledSources();
    const std::uint8_t block[32] = {0, 0, 0, 0, 1};
    EXPECT_EQ(rig.core.Recording().OnServerBlock('=', block), 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ChannelEngine& e = *rig.app.channels.Slot(i)->Engine();
        std::lock_guard<ChannelEngine> guard(e);
        EXPECT_TRUE(e.Recording().TimeZeroReceived());
        EXPECT_EQ(e.Recording().TimeZero(), 4294967296ull);
    }
}

}  // namespace
}  // namespace brennot::frame
