// A live session in miniature: a simulated camera delivers frames in real
// time through the source set-up and its capture thread into the engine,
// which records them. Afterwards the video reader reads every frame and its
// data record back.

#include <gtest/gtest.h>

#include <chrono>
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
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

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

}  // namespace
}  // namespace brennot
