// File playback through the main frame: two recordings of this program
// opened on two file sources and played in step by the frame's clock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/FrameCore.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/AppContext.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/video/AviWriter.h"
#include "engine/video/DynValuesHeader.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/TextSettingsWriter.h"
#include "support/ProgramRecordingFile.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot::frame {
namespace {

constexpr int kW = 320;
constexpr int kH = 240;

class PlaybackPorts : public FramePorts {
public:
    MemoryFrameStateStore store;
    std::vector<std::string> messages;
    std::vector<int> positions;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    bool IsPaneOpen(int paneId) const override { return paneId == kPaneVideoEdit; }
    void PlaybackPosition(int frame) override { positions.push_back(frame); }
    FrameStateStore* StateStore() override { return &store; }
};

AppOptions OptionsIn(const test::TempDir& folder)
{
    AppOptions options;
    options.configFolder = folder.path();
    options.simulatedCamera = false;
    return options;
}

/// The program in the files configuration with files 1 and 2 in use.
struct FilesRig {
    FilesRig() : app(OptionsIn(dir)), core(app, ports)
    {
        ports.store.SetValue(frame_state_key::kVideoConfig, "Files");
        ports.store.SetValue(frame_state_key::kFilesInUse, "11000000");
        core.Construct();
        core.FirstActivation();
    }
    ~FilesRig() { core.Teardown(); }
    ChannelEngine& Engine(int source) { return *app.channels.Slot(source)->Engine(); }

    /// A 30 fps recording of this program's source `source`, grey frames.
    void WriteRecording(int source, const std::filesystem::path& path, int frames)
    {
        test::WriteProgramRecording(core.Settings(), source, path, frames, 30.0, kW, kH);
    }

    /// One tick of the frame's clock, then (bounded) until both files have
    /// shown what it released, then the posted messages.
    void TickAndSettle()
    {
        core.Playback().Clock().Tick();
        const int target = app.engine.playback.targetFrame.load();
        const bool settled = test::WaitUntil(
            [&] {
                for (int i = 0; i < 2; ++i)
                    if (Engine(i).Files().GetFilePosition() <
                        std::min(target + 1, Engine(i).Files().GetFileFrameCount()))
                        return false;
                return true;
            },
            std::chrono::seconds(60));
        if (!settled)
            ADD_FAILURE() << "target " << target << " pos " << Engine(0).Files().GetFilePosition() << "/"
                          << Engine(1).Files().GetFilePosition() << " shown " << app.handOff.FileFramesShown(0)
                          << " kinds " << app.channels.Slot(0)->GetInputKind() << " open "
                          << Engine(0).Files().IsFileOpen() << " part " << app.handOff.Barrier().Participants();
        core.DeliverMessages();
    }

    test::TempDir dir{"brennot-frame-playback"};
    AppContext app;
    PlaybackPorts ports;
    FrameCore core;
};

// The 3D frames stored from earlier files go when a file opens.
TEST(FramePlayback, AFileOpenedLeavesTheStored3DFrames)
{
    FilesRig rig;
    rig.core.Playback().Clock().StopAndWait();
    ASSERT_NO_FATAL_FAILURE(rig.WriteRecording(0, rig.dir / "A.AVI", 4));
    const std::filesystem::path dv3 = rig.dir / "earlier.dv3";
    std::ofstream(dv3) << "1,0.0,100.0,-20.0,5.0,1\n2,0.1,0,0,0,0\n";
    threed::CMetr3D& metr = rig.core.Reconstruction3D().Metr();
    std::string error;
    ASSERT_TRUE(metr.LoadDv3File(dv3.string(), &error)) << error;
    ASSERT_TRUE(metr.HasData());
    ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(0, (rig.dir / "A.AVI").string()));
    EXPECT_FALSE(metr.HasData());
    EXPECT_TRUE(metr.Frames().empty());
}

TEST(FramePlayback, TwoRecordingsPlayInStepAtTheirRateWithOnePositionATick)
{
    FilesRig rig;
    ASSERT_EQ(rig.core.SourceModes().VideoConfiguration(), kVideoConfigFiles);
    // The frame's own timer is replaced by the test's ticks.
    rig.core.Playback().Clock().StopAndWait();
    ASSERT_NO_FATAL_FAILURE(rig.WriteRecording(0, rig.dir / "A.AVI", 12));
    ASSERT_NO_FATAL_FAILURE(rig.WriteRecording(1, rig.dir / "B.AVI", 12));
    ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(0, (rig.dir / "A.AVI").string()));
    EXPECT_FALSE(rig.core.Playback().AllFilesOpen());
    rig.core.Playback().OnFilePlayback();  // refused: file 2 is missing
    EXPECT_EQ(rig.ports.messages.back(), "Cannot play until video files are loaded for all active sources.");
    ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(1, (rig.dir / "B.AVI").string()));
    ASSERT_TRUE(rig.core.Playback().AllFilesOpen());

    // Opened, both show their first frame at the next tick.
    rig.TickAndSettle();
    EXPECT_EQ(rig.Engine(0).FrameStats().lastFileFrame, 0);
    EXPECT_EQ(rig.Engine(1).FrameStats().lastFileFrame, 0);
    rig.ports.positions.clear();

    rig.core.Playback().OnFilePlayback();
    ASSERT_EQ(rig.core.Playback().State(), PlaybackClock::kPlaying);
    std::vector<int> shown;
    for (int tick = 0; tick < 4; ++tick) {
        rig.TickAndSettle();
        shown.push_back(rig.core.Playback().Clock().CurrentFrame());
        EXPECT_EQ(rig.Engine(0).Files().GetFilePosition(), rig.Engine(1).Files().GetFilePosition());
    }
    // The files' 30 frames a second at 20 ticks: 1.5 frames a tick.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(rig.ports.positions.size(), 4u);  // one position message a tick

    // Pause, then play to the end: playback stops there on its own.
    rig.core.Playback().OnFilePause();
    EXPECT_EQ(rig.core.Playback().State(), PlaybackClock::kPaused);
    rig.core.Playback().OnFilePlayback();
    for (int tick = 0; tick < 40 && rig.core.Playback().IsPlaying(); ++tick) rig.TickAndSettle();
    EXPECT_EQ(rig.core.Playback().State(), PlaybackClock::kStopped);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(rig.Engine(i).Files().GetFilePosition(), 12) << i;
    // A recording played to its end does not start again by itself.
    EXPECT_FALSE(rig.core.Playback().StartPlaying());
    EXPECT_EQ(rig.ports.messages.back(), "C161 End of File. Can not start playing");
    // A seek shows the chosen frame on both.
    rig.core.Playback().SeekPlaybackFrame(5);
    rig.TickAndSettle();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(rig.Engine(i).FrameStats().lastFileFrame, 5) << i;
    EXPECT_TRUE(rig.core.Playback().StartPlaying());

    // The timer starts once, however often it is asked.
    EXPECT_TRUE(rig.core.Playback().Clock().Start());
    EXPECT_TRUE(rig.core.Playback().Clock().Start());
    EXPECT_TRUE(rig.core.Playback().Clock().Running());
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

TEST(FramePlayback, FilesBelowTwentyOneFramesASecondTickAtTheirOwnPeriod)
{
    FilesRig rig;
    for (int i = 0; i < 2; ++i) {
        const auto path = rig.dir / ("Slow" + std::to_string(i) + ".AVI");
        ASSERT_NO_FATAL_FAILURE(test::WriteProgramRecording(rig.core.Settings(), i, path, 5, 10.0, kW, kH));
        ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(i, path.string()));
    }
    EXPECT_EQ(rig.core.Playback().Period(), std::chrono::milliseconds(50));
    rig.core.Playback().OnFilePlayback();
    // 10 frames a second: a frame every 100 ms, not one every 50 ms.
    EXPECT_EQ(rig.core.Playback().Period(), std::chrono::milliseconds(100));
    EXPECT_TRUE(rig.core.Playback().Clock().Running());
}

}  // namespace
}  // namespace brennot::frame

namespace brennot::frame {
namespace {

// Settings loaded while files are open leave the files' engines in the
// state of the frame's playback clock: a stopped file stays stopped, a
// playing one pauses together with the clock.
TEST(FramePlayback, SettingsLoadedKeepTheFilesAndTheClockInOnePlayState)
{
    FilesRig rig;
    rig.core.Playback().Clock().StopAndWait();
    for (int i = 0; i < 2; ++i) {
        const auto path = rig.dir / ("S" + std::to_string(i) + ".AVI");
        ASSERT_NO_FATAL_FAILURE(rig.WriteRecording(i, path, 12));
        ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(i, path.string()));
    }
    const auto settingsFile = rig.dir / "set-up.txt";
    std::ofstream(settingsFile) << settings::BuildTextSettings(rig.core.Settings());
    auto expectStates = [&](int state, const char* when) {
        EXPECT_EQ(rig.core.Playback().State(), state) << when;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(rig.Engine(i).Files().GetFilePlayState(), state) << when << " " << i;
    };
    // Opening a recording applies the settings it carries.
    expectStates(PlaybackClock::kStopped, "opened");
    ASSERT_TRUE(rig.core.SettingsFiles().LoadSettingsAndRefresh(settingsFile));
    expectStates(PlaybackClock::kStopped, "loaded while stopped");

    rig.core.Playback().OnFilePlayback();
    for (int tick = 0; tick < 4; ++tick) rig.TickAndSettle();
    expectStates(PlaybackClock::kPlaying, "playing");
    const int playedTo = rig.core.Playback().Clock().CurrentFrame();
    ASSERT_GT(playedTo, 0);
    ASSERT_TRUE(rig.core.SettingsFiles().LoadSettingsAndRefresh(settingsFile));
    expectStates(PlaybackClock::kPaused, "loaded while playing");
    // It shows the frame it paused on.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(rig.Engine(i).Files().GetFilePosition(), playedTo) << i;

    ASSERT_TRUE(rig.core.SettingsFiles().LoadSettingsAndRefresh(settingsFile));
    expectStates(PlaybackClock::kPaused, "loaded while paused");
    // Played on from where it paused.
    rig.core.Playback().OnFilePlayback();
    rig.TickAndSettle();
    expectStates(PlaybackClock::kPlaying, "played on");
    EXPECT_GT(rig.Engine(0).Files().GetFilePosition(), playedTo);
}

}  // namespace
}  // namespace brennot::frame
