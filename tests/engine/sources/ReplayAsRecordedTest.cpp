#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/sources/VideoFileFrameReader.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/recorder/ChannelRecorder.h"
#include "platform/PostedMessages.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr int kRecorded = 40;

/// What one frame showed: the body and the zone event.
struct FrameResult {
    bool found = false;
    float x = 0.0f, y = 0.0f;
    bool eventActive = false;
    bool operator==(const FrameResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FrameResult& r)
{
    return os << (r.found ? "found " : "lost ") << r.x << "," << r.y << (r.eventActive ? " active" : " inactive");
}

class ReplayAsRecorded : public ::testing::Test {
protected:
    ReplayAsRecorded() { context.SetMainWindow(&messages); }

    /// Body tracking in an arena over the frame, with a zone over its right
    /// side and an event while the body is in that zone. Caller holds the lock.
    static void Configure(ChannelEngine& e)
    {
        e.Source().SetSourceRole(kRoleBehavior);
        e.Source().SetTrackingType(TrackingType::kBody);
        e.Arena().CreateArena();
        e.Arena().AddArenaRectangle(kW / 2.0f, kH / 2.0f, kW / 2.0f - 3, kH / 2.0f - 3, 0, 3);  // union
        e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(e.GetChannelIndex()));
        e.Arena().AddZoneRectangle(0, 125, kH / 2.0f, 15, kH / 2.0f - 10, 0, 3);  // union
        e.Arena().ArenaChanged();
        auto ev = e.Events().AddTrackEvent();
        ev->target = kTargetZone;
        ev->zoneIndex = 0;
        ev->timeThreshold = 2;
        e.Arena().ArenaChanged();
    }
    static FrameResult ResultOf(ChannelEngine& e)
    {
        const HZN_WholeBody& b = e.GetAnimal()->body;
        FrameResult r;
        r.found = b.found;
        if (b.found) r.x = b.full.x, r.y = b.full.y;
        r.eventActive = e.Events().GetEvent(0)->computeBasic.active;
        return r;
    }

    /// Tracks the synthetic camera live and records it; the results of the
    /// recorded frames.
    std::vector<FrameResult> RecordLive()
    {
        ChannelEngine live(context);
        EXPECT_TRUE(live.Init(0, kW, kH));
        {
            std::lock_guard<ChannelEngine> guard(live);
            live.Source().SetSourceKind(kInputCamera);
            live.Source().SetProcessingMode(ProcessingMode::kCamera);
            live.Source().SetCameraFrameSize(kW, kH);
            live.Source().SetFirstFramePending();
            Configure(live);
            live.Recording().SetRecordingFolder(dir.path());
            EXPECT_TRUE(live.Recording().SetOutputFileNames("Live.AVI", "Live.bntk", ""));
            live.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        }
        std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
        std::vector<FrameResult> results;
        auto feed = [&](std::uint32_t counter, bool keep) {
            DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter * 3);
            // The animal is out of sight now and then.
            if (counter % 9 == 4) std::fill(image.begin(), image.end(), std::uint8_t{200});
            std::lock_guard<ChannelEngine> guard(live);
            live.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
            if (keep) results.push_back(ResultOf(live));
        };
        std::uint32_t counter = 1;
        for (int i = 0; i < 3; ++i) feed(counter++, false);
        EXPECT_EQ(live.Recording().StartRecordingNow(), kPrepareReady);
        for (int i = 0; i < kRecorded; ++i) feed(counter++, true);
        live.Recording().StopRecording();
        feed(counter++, false);
        EXPECT_TRUE(live.Recording().Recorder() && live.Recording().Recorder()->WaitUntilWriterIdle(20000));
        return results;
    }

    test::RoomyRecordingVolume volume;
    test::TempDir dir{"brennot-replay"};
    EngineContext context;
    platform::MessageQueue messages;
};

// Playing a recording "as recorded" gives the positions and event states of
// the live session frame by frame, in the basic mode and when viewing
// sessions as recorded.
TEST_F(ReplayAsRecorded, PositionsAndEventStatesAreThoseOfTheLiveSession)
{
    const std::vector<FrameResult> live = RecordLive();
    ASSERT_EQ(live.size(), static_cast<std::size_t>(kRecorded));
    int found = 0, active = 0;
    for (const FrameResult& r : live) found += r.found, active += r.eventActive;
    // The session is worth comparing: the body is seen and lost, the event
    // starts and ends.
    ASSERT_GT(found, 10);
    ASSERT_LT(found, kRecorded);
    ASSERT_GT(active, 0);
    ASSERT_LT(active, kRecorded);

    for (ProcessingMode mode : {ProcessingMode::kBasic, ProcessingMode::kStandard}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ChannelEngine replay(context);
        ASSERT_TRUE(replay.Init(1, kW, kH));
        std::string error;
        std::unique_ptr<FileFrameReader> reader = VideoFileFrameReader::Open((dir / "Live.AVI").string(), 1, &error);
        ASSERT_NE(reader, nullptr) << error;
        std::lock_guard<ChannelEngine> guard(replay);
        replay.Source().SetSourceKind(kInputFile);
        replay.Source().SetProcessingMode(mode);
        replay.Source().SetViewSessionsAsRecorded(mode != ProcessingMode::kBasic);
        Configure(replay);
        ASSERT_TRUE(replay.Files().OpenVideoFile(std::move(reader)));
        ASSERT_TRUE(replay.Files().IsReplayingAsRecorded());
        ASSERT_EQ(replay.Files().GetFileFrameCount(), kRecorded);
        for (int i = 0; i < kRecorded; ++i) {
            replay.ProcessFileFrame(i, true);
            EXPECT_EQ(ResultOf(replay), live[static_cast<std::size_t>(i)]) << "frame " << i;
        }
    }
}

}  // namespace
}  // namespace brennot
