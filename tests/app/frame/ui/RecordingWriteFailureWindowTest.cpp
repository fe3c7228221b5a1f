// A recording from the main window whose first camera's video can no longer
// be written (a full or removed drive): the window says so and nothing goes
// on looking as if it recorded.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/frame/FrameRemoteControl.h"
#include "engine/recorder/ChannelRecorderVideoSink.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "recording/remote/RecordingSystemSimulator.h"
#include "support/RecordingWindowRig.h"

namespace brennot::frame {
namespace {

constexpr int kFramesBeforeFailure = 10;
using test::WaitFor;

/// The program's writer that reports a failed write from its tenth frame
/// on, as when the drive fills up or goes away.
class DriveGoneSink : public RecorderVideoSink {
public:
    video::AviWriteStatus Open(const std::filesystem::path& path, const video::AviWriterSettings& settings,
                               std::span<const std::uint8_t> settingsBlock, std::span<const std::uint8_t> headerBlock,
                               std::uint32_t dataRecordSize) override
    {
        return inner_->Open(path, settings, settingsBlock, headerBlock, dataRecordSize);
    }
    video::AviWriteStatus WriteFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> record) override
    {
        if (frames_ >= kFramesBeforeFailure) return video::AviWriteStatus::kWriteError;
        const video::AviWriteStatus s = inner_->WriteFrame(frame, record);
        if (s == video::AviWriteStatus::kOk) ++frames_;
        return s;
    }
    video::AviWriteStatus Close() override { return inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    std::uint64_t MovieDataSize() const override { return inner_->MovieDataSize(); }
    std::string LastError() const override { return "write failed"; }

private:
    std::unique_ptr<RecorderVideoSink> inner_ = makeAviWriterSink();
    int frames_ = 0;
};

/// The first camera's recorder gets the failing writer, for the fixture's life.
struct FailingFirstCamera {
    FailingFirstCamera()
    {
        setRecorderSinkHookForTesting([](int channel) -> std::unique_ptr<RecorderVideoSink> {
            if (channel == 0) return std::make_unique<DriveGoneSink>();
            return nullptr;
        });
    }
    ~FailingFirstCamera() { setRecorderSinkHookForTesting({}); }
};

/// The rig whose first camera's writer fails (the hook is set before the
/// window makes its recorders and reset after they are gone).
struct FailingRecordingWindow : FailingFirstCamera, test::RecordingWindowRig {
    explicit FailingRecordingWindow(bool remote = false)
        : RecordingWindowRig("brennot-write-failure-window", 7400, remote)
    {
    }
};

TEST(RecordingWriteFailureWindow, AFailedWriteStopsTheRecordingTellsTheUserAndKeepsTheSession)
{
    FailingRecordingWindow w;
    ASSERT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
    w.PressDvr(32813);  // Record
    ASSERT_TRUE(WaitFor([&] { return w.Count("C141") == 2; }));

    // Camera 1's writer fails: the user reads what happened, to which
    // recording, and what to do; both cameras stop and nothing records.
    ASSERT_TRUE(WaitFor([&] { return w.Count("C153") == 1; }));
    EXPECT_EQ(w.Count("C153", "Recording \"Session1_1\" stopped since its video file could not be written"), 1);
    EXPECT_EQ(w.Count("", "C153 Recording \"Session1_1\" stopped"), 1);
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && !w.app.control.IsAnyRecordingActive(); }));
    recording::RecordingController& controller = w.window.Core().Recording().Controller();
    EXPECT_FALSE(controller.IsRecordingAll());
    EXPECT_FALSE(controller.IsArmed());

    // The frames written before stay, in closed files, with their session.
    for (const char* name : {"Session1_1.AVI", "Session1_2.AVI"})
        EXPECT_TRUE(std::filesystem::exists(w.Folder() / name)) << name;
    EXPECT_GT(std::filesystem::file_size(w.Folder() / "Session1_1.AVI"), 0u);
    ASSERT_NE(w.app.experiments.CurrentExperiment(), nullptr);
    EXPECT_EQ(w.app.experiments.CurrentExperiment()->sessions.size(), 2u);

    // Record is offered again at once; the drive still fails, and the
    // user is told again.
    w.PressDvr(32813);
    EXPECT_TRUE(WaitFor([&] { return w.Count("C141") == 4; }));
    EXPECT_TRUE(WaitFor([&] { return w.Count("C153") == 2; }));
    EXPECT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && !w.app.control.IsAnyRecordingActive(); }));
}

// The second camera brings no frame between the Record and the failure that
// stops both: its start, asked but never taken, goes whole. Nothing stays
// prepared to start once its frames come back, and its empty files go.
TEST(RecordingWriteFailureWindow, ACameraStoppedBeforeItsFirstFrameKeepsNothingAndNeverStartsLater)
{
    FailingRecordingWindow w;
    SimulatedCamera& second = w.app.simulatedCameras.Camera(1);
    second.SetSilent(true);
    w.PressDvr(w.kRecord);
    ASSERT_TRUE(WaitFor([&] { return w.Count("C153") == 1; }));
    EXPECT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && !w.app.control.IsAnyRecordingActive(); }));
    EXPECT_FALSE(w.Prepared(1));
    EXPECT_FALSE(std::filesystem::exists(w.Folder() / "Session1_2.AVI"));
    EXPECT_TRUE(std::filesystem::exists(w.Folder() / "Session1_1.AVI"));

    second.SetSilent(false);
    // Ten frames through the engine: a start left prepared would have begun with the first.
    const std::uint64_t processed = w.Engine(1).FrameStats().cameraFramesProcessed;
    ASSERT_TRUE(WaitFor([&] { return w.Engine(1).FrameStats().cameraFramesProcessed >= processed + 10; }));
    EXPECT_FALSE(w.Writing(1));
    EXPECT_FALSE(w.app.control.IsAnyRecordingActive());
}

// The same failure in a recording the recording system started: it stops
// as a whole, the program is no longer armed for the recording system, so
// that its next start records nothing on that drive, and every camera says
// it stopped.
TEST(RecordingWriteFailureWindow, UnderTheRecordingSystemAFailedWriteEndsTheArmedState)
{
    FailingRecordingWindow w(true);
    ASSERT_NE(w.window.Core().RemoteControl(), nullptr);
    recording::RemoteRecordingControl& remote = w.window.Core().RemoteControl()->Control();
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(w.app.options.recordingLinkSocket));
    ASSERT_TRUE(WaitFor([&] { return w.Count("C511") == 1; }));
    w.PressDvr(w.kArm);
    ASSERT_TRUE(remote.IsArmed());

    sim.Start();
    ASSERT_TRUE(WaitFor([&] { return w.Count("C153") == 1; }));
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && !w.app.control.IsAnyRecordingActive(); }));
    EXPECT_FALSE(remote.IsArmed());
    EXPECT_FALSE(w.Engine(0).Outputs().IsArmed() || w.Engine(1).Outputs().IsArmed());
    EXPECT_EQ(w.Count("C140", "Recording \""), 2);
    EXPECT_EQ(w.Count("", "C153 Recording \""), 1);

    sim.Start();  // not armed: discarded
    ASSERT_TRUE(WaitFor([&] { return w.Count("C127", "Remote start received and discarded") == 1; }));
    // Five frames of each camera after it: a start taken would have begun with the first.
    const std::uint64_t processed[] = {w.Engine(0).FrameStats().cameraFramesProcessed,
                                       w.Engine(1).FrameStats().cameraFramesProcessed};
    ASSERT_TRUE(WaitFor([&] {
        return w.Engine(0).FrameStats().cameraFramesProcessed >= processed[0] + 5 &&
               w.Engine(1).FrameStats().cameraFramesProcessed >= processed[1] + 5;
    }));
    EXPECT_FALSE(w.Writing(0) || w.Writing(1));
    EXPECT_EQ(w.Count("C153"), 1);
}

}  // namespace
}  // namespace brennot::frame
