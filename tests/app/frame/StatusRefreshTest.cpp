// The once-a-second status refresh through the program's own engines, with
// the simulated camera paced by the simulated box and a current experiment
// to arm for: each source's caption and the frame timing, and the pauses
// and resumes the recording system makes, each logged once.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameRecordingControl.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/ChannelRecorder.h"
#include "engine/sources/SourceChannel.h"
#include "platform/Volume.h"
#include "recording/trigbox/HZN_TrigBox.h"
#include "experiments/ExperimentFiles.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot::frame {
namespace {

using namespace std::chrono_literals;

constexpr int kCmdArm = 32812;
constexpr int kCmdPauseFirstSource = 33148;
constexpr int kPaneState = 50149, kPaneTiming = 50151, kPaneEnabled = 50153, kPaneCaptions = 50154;
constexpr int kPaneMessage = 50158;

class TextPorts : public FramePorts {
public:
    std::map<int, std::string> texts;
    int recordingProgress = -1;
    void SetStatusText(int pane, const std::string& text) override { texts[pane] = text; }
    void SetRecordingProgress(int percent) override { recordingProgress = percent; }
    void ShowMessage(const std::string&) override {}
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    bool AskYesNo(const std::string&) override { return false; }
};

bool WaitUntil(const std::function<bool()>& done) { return test::WaitUntil(done, 60s); }

/// One simulated camera triggered by the simulated box, the experiment
/// "Maze" current, a roomy disk under the recordings.
struct ArmableProgram {
    explicit ArmableProgram(bool remote = false) : app(Options(dir, remote)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        core.StatusRefresh().now = [this] { return seconds; };
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(dir.path() / "data", *e, nullptr));
        app.experiments.SetRoot(dir.path() / "data");
        app.experiments.AddExperiment(std::move(e));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
    }
    ~ArmableProgram()
    {
        if (Recorder() && Recorder()->IsWriting()) {
            app.control.MarkStop();
            WaitUntil([&] { return !Engine().Recording().IsRecorderWriting(); });
            Recorder()->WaitUntilWriterIdle(60000);
        }
        core.Teardown();
    }
    /// `remote`: the recording system controls the recordings.
    static AppOptions Options(const test::TempDir& d, bool remote)
    {
        AppOptions o;
        o.configFolder = d.path();
        o.simulatedCamera = true;
        o.simulatedTriggerBox = true;
        if (remote) {
            o.remoteRecordingControl = true;
            o.recordingLinkSocket = d / "run" / "link.sock";
        }
        return o;
    }
    ChannelEngine& Engine() { return *app.channels.Slot(0)->Engine(); }
    ChannelRecorder* Recorder() { return Engine().Recording().Recorder(); }
    bool Writing() { return Engine().Recording().IsRecorderWriting(); }
    bool Paused() { return Engine().Recording().IsRecorderPaused(); }
    std::uint64_t Frames() { return Engine().FrameStats().cameraFramesProcessed; }
    bool TickAfterAFrame()
    {
        const std::uint64_t before = Frames();
        if (!WaitUntil([&] { return Frames() != before; })) return false;
        Tick();
        return true;
    }
    void Tick()
    {
        seconds += 1.0;
        core.StatusRefresh().Refresh();
    }
    void Arm()
    {
        ASSERT_NE(app.channels.Slot(0)->Camera(), nullptr);
        ASSERT_TRUE(core.Recording().HandleCommand(kCmdArm));
        ASSERT_TRUE(app.control.IsArmed());
        // Armed, the cameras wait for the recording system's pulses: the box
        // gives them here.
        std::lock_guard<platform::RecursiveLock> guard(app.triggerBox.Lock());
        for (bool b : {false, true})
            for (bool odd : {false, true}) app.triggerBox.SetSlotChannelOutput(0, b, odd, !b && !odd);
    }
    /// The recording system's pause or resume, carried out at the next frame.
    void SystemPause()
    {
        const bool before = Paused();
        Engine().Recording().RequestRemoteRecording(false, false, true);
        ASSERT_TRUE(WaitUntil([&] { return Paused() != before; }));
    }
    int Count(const std::string& code) const
    {
        int n = 0;
        for (int i = first + 1; i <= app.log.Newest(); ++i) n += app.log.GetRecordCode(i) == code;
        return n;
    }
    std::string LastText(const std::string& code) const
    {
        for (int i = app.log.Newest(); i > first; --i)
            if (app.log.GetRecordCode(i) == code) return app.log.GetRecordMessage(i);
        return {};
    }

    test::TempDir dir{"brennot-status-refresh"};
    test::RoomyRecordingVolume volume;
    int first = zorvui::ZorvLog::Instance()->Newest();
    AppContext app;
    TextPorts ports;
    FrameCore core;
    double seconds = 0.0;
};

TEST(StatusRefresh, EachStateOfTheRecordingShowsItsStateAndTheSourcesCaption)
{
    ArmableProgram p;
    ASSERT_TRUE(p.TickAfterAFrame());
    ASSERT_TRUE(p.TickAfterAFrame());
    // The frame timing of the first camera: measured and nominal frame times.
    ASSERT_EQ(p.ports.texts[kPaneTiming].rfind("FDM: ", 0), 0u);
    EXPECT_NE(p.ports.texts[kPaneTiming].find("/33.33"), std::string::npos) << p.ports.texts[kPaneTiming];
    EXPECT_EQ(p.ports.texts.count(kPaneCaptions), 0u);  // nothing armed, nothing recording

    ASSERT_NO_FATAL_FAILURE(p.Arm());
    const std::string name = p.core.Recording().RecordingName(0);
    ASSERT_NE(name, "Camera 1");  // the prepared recording's own name

    struct Row {
        const char* what;
        std::function<void()> step;
        std::string state, caption;
    };
    const std::vector<Row> rows = {
        {"armed", [] {}, "Ready to record...", "Ready to record " + name},
        {"recording",
         [&] {
             p.Engine().Recording().StartRecordingNow();
             ASSERT_TRUE(WaitUntil([&] { return p.Writing(); }));
         },
         "Recording...", "Recording " + name},
        {"paused", [&] { p.Engine().Recording().PauseRecording(); }, "Recording paused...", "Paused recording " + name},
        {"resumed", [&] { p.Engine().Recording().ResumeRecording(); }, "Recording...", "Recording " + name},
        {"stopped and disarmed",
         [&] {
             p.core.Recording().Controller().Disarm();
             p.app.control.MarkStop();
             ASSERT_TRUE(WaitUntil([&] { return !p.Writing(); }));
             p.Recorder()->WaitUntilWriterIdle(60000);
         },
         "Ready to record...", "   "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(row.step());
        p.Tick();
        EXPECT_EQ(p.ports.texts[kPaneState], row.state);
        EXPECT_EQ(p.ports.texts[kPaneCaptions], row.caption);
    }
}

TEST(StatusRefresh, TheRecordingEnabledPaneNamesTheCamerasOrTheOneWhoseObjectsAreTooLarge)
{
    ArmableProgram p;
    ASSERT_TRUE(p.TickAfterAFrame());
    EXPECT_EQ(p.ports.texts[kPaneEnabled], "Recording enabled, 1");

    // Every body the tracker finds is larger than one pixel: the engine holds
    // the recording back at once, and the pane says which source and why.
    p.Engine().Tracking().BodySettings().SetBodyMaxArea(1);
    ASSERT_TRUE(WaitUntil([&] { return p.Engine().GetRecordingAllowedState() == 0; }));
    p.Tick();
    EXPECT_EQ(p.ports.texts[kPaneEnabled],
              "Recording disabled: the objects detected by source 1 are unreasonably large, please adjust the "
              "threshold");

    // Back to a limit no body reaches: allowed again after a run of frames.
    p.Engine().Tracking().BodySettings().SetBodyMaxArea(1 << 30);
    ASSERT_TRUE(WaitUntil([&] { return p.Engine().GetRecordingAllowedState() == 1; }));
    p.Tick();
    EXPECT_EQ(p.ports.texts[kPaneEnabled], "Recording enabled, 1");
}

TEST(StatusRefresh, TheRecordingSystemsPausesAndResumesAreLoggedOnceEachByWhoStartedTheRecording)
{
    struct Row {
        const char* what;
        bool systemStarts;
        const char *pausedCode, *resumedCode, *pausedText;
    };
    const Row rows[] = {
        {"started by the recording system", true, "C191", "C192", "Standalone recording \"%s\" paused"},
        {"started by the program", false, "C138", "C139", "Recording \"%s\" paused by Vantor Selvo system"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ArmableProgram p(true);
        ASSERT_NO_FATAL_FAILURE(p.Arm());
        if (row.systemStarts)
            p.Engine().Recording().RequestRemoteRecording(true, false, false);
        else
            p.Engine().Recording().StartRecordingNow();
        ASSERT_TRUE(WaitUntil([&] { return p.Writing(); }));
        ASSERT_EQ(p.Engine().Recording().IsStandalone(), row.systemStarts);
        p.Tick();

        ASSERT_NO_FATAL_FAILURE(p.SystemPause());
        for (int i = 0; i < 3; ++i) p.Tick();
        EXPECT_EQ(p.Count(row.pausedCode), 1);
        char expected[256];
        std::snprintf(expected, sizeof expected, row.pausedText, p.core.Recording().RecordingName(0).c_str());
        EXPECT_EQ(p.LastText(row.pausedCode), expected);
        EXPECT_EQ(p.Count(row.resumedCode), 0);

        ASSERT_NO_FATAL_FAILURE(p.SystemPause());
        for (int i = 0; i < 3; ++i) p.Tick();
        EXPECT_EQ(p.Count(row.pausedCode), 1);
        EXPECT_EQ(p.Count(row.resumedCode), 1);

        // The program's own pause and resume are its own lines, not the system's.
        ASSERT_TRUE(p.core.Recording().HandleCommand(kCmdPauseFirstSource));
        ASSERT_TRUE(p.Paused());
        p.Tick();
        ASSERT_TRUE(p.core.Recording().HandleCommand(kCmdPauseFirstSource));
        p.Tick();
        EXPECT_EQ(p.Count(row.pausedCode), 1);
        EXPECT_EQ(p.Count(row.resumedCode), 1);
        EXPECT_EQ(p.Count("C143"), 1);
    }
}

// The message pane tells the room on the volume the next recording goes to
// (none, or a volume that cannot be read, disables recording), and while a
// recording runs what it recorded and what is left; the progress pane the
// share of its room the recording used.
TEST(StatusRefresh, TheMessagePaneAndTheProgressPaneTellTheRoomOnTheRecordingVolume)
{
    // What the recording volume reports (nothing: it cannot be read); set
    // before the program, so that it outlives the program's last query.
    std::optional<std::uint64_t> free = 1ull << 40;
    ArmableProgram p;
    platform::setVolumeQueryHookForTesting([&free](const std::filesystem::path&) {
        return free ? std::optional(platform::VolumeInfo{*free, false, "ext4"}) : std::nullopt;
    });
    const std::uint64_t reserve = p.Recorder()->GetSpaceSettings().reserveBytes;
    ASSERT_TRUE(p.TickAfterAFrame());
    EXPECT_EQ(p.ports.texts.count(kPaneMessage), 0u);  // room enough: the pane keeps what others write
    const struct {
        std::optional<std::uint64_t> free;
        const char* text;
    } idle[] = {{reserve, "No free space - Video recording disabled"},
                {std::nullopt, "No free space available - recording disabled"},
                {1ull << 40, "No files being recorded"}};
    for (const auto& row : idle) {
        free = row.free;
        p.Tick();
        EXPECT_EQ(p.ports.texts[kPaneMessage], row.text);
    }

    // A recording with 1 GB of room, of which a quarter is left.
    RecorderSpaceSettings space = p.Recorder()->GetSpaceSettings();
    space.checkEveryFrames = 2;
    p.Recorder()->SetSpaceSettings(space);
    free = reserve + 1'000'000'000ull;
    ASSERT_NO_FATAL_FAILURE(p.Arm());
    p.Engine().Recording().StartRecordingNow();
    ASSERT_TRUE(WaitUntil([&] { return p.Writing(); }));
    free = reserve + 250'000'000ull;
    ASSERT_TRUE(WaitUntil([&] { return p.Recorder()->GetRecordableBytesNow() == 250'000'000ull; }));
    p.Tick();
    EXPECT_EQ(p.ports.recordingProgress, 75);
    const std::string line = p.ports.texts[kPaneMessage];
    EXPECT_NE(line.find(") recorded - est. "), std::string::npos) << line;
    EXPECT_NE(line.find(" remaining"), std::string::npos) << line;
}

// A loss of the clock that an engine reports stops the recordings, and each
// recording says why.
TEST(StatusRefresh, ALossOfTheClockStopsTheRecordingAndEachSaysWhy)
{
    ArmableProgram p;
    ASSERT_NO_FATAL_FAILURE(p.Arm());
    p.Engine().Recording().StartRecordingNow();
    ASSERT_TRUE(WaitUntil([&] { return p.Writing(); }));
    const std::string name = p.core.Recording().RecordingName(0);
    p.app.messages.Post(kMsgTrackingState, 2, 0);
    p.core.DeliverMessages();
    EXPECT_EQ(p.Count("C900"), 1);
    EXPECT_EQ(p.Count("C902"), 1);
    EXPECT_EQ(p.LastText("C902"), "Recording \"" + name + "\" stopped due to loss of clock");
    EXPECT_TRUE(WaitUntil([&] {
        p.core.DeliverMessages();
        return !p.Writing();
    }));
}

}  // namespace
}  // namespace brennot::frame
