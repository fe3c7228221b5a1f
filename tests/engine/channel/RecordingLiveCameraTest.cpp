// A live session in miniature: a simulated camera delivers frames in real
// time through the source set-up and its capture thread into the engine,
// which records them. Afterwards the video reader reads every frame and its
// data record back.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/VideoFileReader.h"
#include "platform/FileOps.h"
#include "platform/PostedMessages.h"
#include "engine/video/DynValuesHeader.h"
#include "support/CameraSources.h"
#include "support/RecordingVolume.h"
#include "support/StubVideoSink.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

/// A slow disk: the video's frames are written only while the test lets
/// them through.
class HeldVideoSink : public test::StubVideoSink {
public:
    explicit HeldVideoSink(std::shared_ptr<std::atomic<bool>> held) : held_(std::move(held)) {}
    video::AviWriteStatus WriteFrame(std::span<const std::uint8_t>, std::span<const std::uint8_t>) override
    {
        while (held_->load()) std::this_thread::sleep_for(1ms);
        return video::AviWriteStatus::kOk;
    }

private:
    std::shared_ptr<std::atomic<bool>> held_;
};

class RecordingLiveCamera : public ::testing::Test {
protected:
    test::TempDir dir{"brennot-live"};
    test::RoomyRecordingVolume volume;
    test::CameraSourceRig<SimulatedCameraBackend> rig;
};

TEST_F(RecordingLiveCamera, SimulatedCameraRecordingReadsBackFrameByFrame)
{
    rig.bus.AddCamera({std::string(kFireflyMvMono), 1, 30});
    SourceChannel* slot = rig.OpenCameraSourceZero();
    ASSERT_NE(slot, nullptr);
    ChannelEngine& engine = *slot->Engine();
    engine.Recording().SetRecordingFolder(dir.path());
    ASSERT_TRUE(engine.Recording().SetOutputFileNames("Session1.AVI", "Session1.bntk", ""));
    engine.Recording().SetSettingsRecordSet({10, 0, 0, 0});
    // Wait for frames rather than for time: a loaded machine may take the
    // frames late, but it takes them all or counts them as dropped.
    auto waitFor = [&engine](auto condition) {
        return test::WaitUntil(
            [&] {
                std::lock_guard<ChannelEngine> guard(engine);
                return condition();
            },
            20s);
    };
    // The camera runs before the recording.
    ASSERT_TRUE(waitFor([&engine] { return engine.FrameStats().cameraFramesProcessed >= 9; }));
    ASSERT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
    ChannelRecorder& rec = *engine.Recording().Recorder();
    ASSERT_TRUE(waitFor([&rec] { return rec.GetFramesRecorded() >= 60; }));  // two seconds at 30 fps
    engine.Recording().StopRecording();
    ASSERT_TRUE(waitFor([&rec] { return !rec.IsWriting(); }));  // the next frame carries the stop out
    rig.handOff.Shutdown();
    ASSERT_TRUE(rec.WaitUntilWriterIdle(20000));

    std::vector<std::uint64_t> codes;
    for (const auto& m : rig.messages.TakeAll())
        if (m.message == platform::kUserMessage + 1) codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<std::uint64_t>{1, 10, 0}));

    const auto avi = dir / "Session1.AVI";
    const auto data = dir / "Session1.bntk";
    EXPECT_TRUE(platform::isReadOnly(avi));
    EXPECT_TRUE(platform::isReadOnly(data));

    const std::uint32_t written = rec.GetVideoFramesWritten();
    EXPECT_GE(written, 30u);  // well over a second at 30 fps
    EXPECT_EQ(rec.GetRingDropCount(), 0u);

    video::VideoFileReader reader(avi, 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    ASSERT_EQ(reader.GetFrameCount(), static_cast<int>(written));
    DynValuesHeader layout;
    ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
    layout.MakeBuffers4DynValues();
    DataFileReader df;
    ASSERT_TRUE(df.Open(data));
    ASSERT_EQ(df.RecordCount(), written);

    std::vector<std::uint8_t> frame(640u * 480u * 3u), record(layout.FrameRecordSize());
    std::int32_t firstNumber = 0, previous = 0;
    for (int n = 0; n < reader.GetFrameCount(); ++n) {
        int length = 0;
        ASSERT_EQ(reader.DecodeFrameAt(frame, record, length, n), video::VideoReadStatus::kOk) << n;
        ASSERT_EQ(length, static_cast<int>(record.size()));
        layout.LoadFrameValues(record);
        const std::int32_t number = layout.GetFrameNumber();
        if (n == 0)
            firstNumber = number;
        else
            EXPECT_GT(number, previous);
        previous = number;
        // The data file's record of the same frame carries the same time.
        EXPECT_NEAR(df.Record(static_cast<std::uint32_t>(n))->seconds, layout.GetTimestamp(), 1e-9);
    }
    // Frames the hand-off skipped show as gaps in the frame numbers; the
    // recorder counts them as dropped camera frames.
    const auto span = static_cast<std::uint32_t>(previous - firstNumber + 1);
    EXPECT_EQ(span, written + rec.GetDroppedFrameCount());
}

TEST_F(RecordingLiveCamera, AFrameWaitingForTheWriterHoldsNoEngineLock)
{
    // A camera stepped frame by frame, and a writer held on its first frame:
    // 80 frames fill the recorder's ring, the next one waits for the writer.
    SimulatedCamera::Description d{std::string(kFireflyMvMono), 1, 30};
    d.stepped = true;
    const int cam = rig.bus.AddCamera(d);
    SourceChannel* slot = rig.OpenCameraSourceZero();
    ASSERT_NE(slot, nullptr);
    ChannelEngine& engine = *slot->Engine();
    const auto held = std::make_shared<std::atomic<bool>>(true);
    struct LetThrough {
        std::atomic<bool>& held;
        ~LetThrough() { held = false; }
    } letThrough{*held};
    engine.Recording().SetRecorderSinkForTesting(std::make_unique<HeldVideoSink>(held));
    engine.Recording().DestroyRecorder();
    engine.Recording().CreateRecorder();
    engine.Recording().SetRecordingFolder(dir.path());
    ASSERT_TRUE(engine.Recording().SetOutputFileNames("Session1.AVI", "Session1.bntk", ""));
    engine.Recording().SetSettingsRecordSet({10, 0, 0, 0});
    ChannelRecorder& rec = *engine.Recording().Recorder();
    rec.SetCommitWaitMicroseconds(60'000'000);  // as long as the test needs
    auto recorded = [&] {
        std::lock_guard<ChannelEngine> guard(engine);
        return rec.GetFramesRecorded();
    };
    std::uint64_t delivered = 0;
    auto step = [&] {
        const std::uint64_t processed = engine.FrameStats().cameraFramesProcessed;
        rig.bus.Camera(cam).ReleaseFrames(1);
        ASSERT_TRUE(rig.bus.Camera(cam).WaitForDelivered(++delivered, 20s));
        ASSERT_TRUE(test::WaitUntil([&] { return engine.FrameStats().cameraFramesProcessed > processed; }, 20s));
    };
    for (int i = 0; i < 3; ++i) step();
    ASSERT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
    for (int i = 0; i < RecorderFrameRing::kSlots; ++i) step();
    ASSERT_TRUE(test::WaitUntil([&] { return recorded() == 80u; }, 20s));
    ASSERT_EQ(rec.GetBacklog(), RecorderFrameRing::kSlots);

    rig.bus.Camera(cam).ReleaseFrames(1);
    ASSERT_TRUE(rig.bus.Camera(cam).WaitForDelivered(++delivered, 20s));
    // While that frame waits, the windows take the engine lock as often as
    // they like.
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until) {
        auto probe = std::async(std::launch::async, [&engine] { return engine.Recording().IsRecorderWriting(); });
        ASSERT_EQ(probe.wait_for(10s), std::future_status::ready) << "the engine lock is held across the wait";
        EXPECT_TRUE(probe.get());
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(recorded(), 80u);  // the frame waits before the engine takes it

    // The writer goes on: the frame is recorded, none is dropped.
    held->store(false);
    ASSERT_TRUE(test::WaitUntil([&] { return recorded() == 81u; }, 20s));
    engine.Recording().StopRecording();
    step();  // the next frame carries the stop out
    rig.handOff.Shutdown();
    ASSERT_TRUE(rec.WaitUntilWriterIdle(20000));
    EXPECT_EQ(rec.GetVideoFramesWritten(), 81u);
    EXPECT_EQ(rec.GetRingDropCount(), 0u);
    EXPECT_EQ(rec.GetDroppedFrameCount(), 0u);
}

}  // namespace
}  // namespace brennot
