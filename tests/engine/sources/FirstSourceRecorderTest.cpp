// The recording-volume questions asked of the first enabled source.

#include <gtest/gtest.h>

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/tracking/HZN_OneRat.h"
#include "platform/Volume.h"

namespace brennot {
namespace {

// Checks what SourceChannels answers for its first enabled source: recording volume state,
// recordable space and the coordinate word count. A volume query hook replaces the real disk and
// reads the fixture's fields on every query, so a test can change the volume after its sources are
// set up. Sources are enabled and then counted before a question is asked.
class FirstSourceRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any folder other than "/rec/a" yields an empty optional, which stands for a volume that
        // cannot be queried.
        platform::setVolumeQueryHookForTesting([this](const std::filesystem::path& folder) {
            std::optional<platform::VolumeInfo> info;
            if (folder == "/rec/a") {
                info.emplace();
                info->freeBytes = free;
                info->fourGigabyteFileLimit = small;
            }
            return info;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the fixture goes away, and only
        // after the engines are destroyed.
        channels.DestroyAll();
        platform::setVolumeQueryHookForTesting({});
    }
    ChannelEngine& Add(int slot, const char* folder)
    {
        ChannelEngine& e = *channels.CreateSource(slot, 32, 24)->Engine();
        channels.SetFileEnabled(slot, true);
        channels.CountEnabledSources();
        // The engine is its own lock, held here while its recorder is set up and released on
        // return.
        std::lock_guard<ChannelEngine> lock(e);
        e.Recording().SetRecordingFolder(folder);
        RecorderSpaceSettings space;
        space.reserveBytes = 1000;
        space.smallVolumeCap = 5000;
        e.Recording().SetRecorderSpaceSettings(space);
        return e;
    }

    // Declared before channels, which is built from it and therefore destroyed first.
    EngineContext context;
    SourceChannels channels{context};
    std::uint64_t free = 0;
    bool small = false;
};

TEST_F(FirstSourceRecorderTest, AskTheFirstEnabledSourcesRecorder)
{
    channels.SetVideoConfiguration(kVideoConfigFiles);
    EXPECT_FALSE(channels.FirstSourceCheckRecordingVolume());  // no source
    EXPECT_EQ(channels.FirstSourceRecordableSpace(), 0u);

    Add(2, "/rec/a");
    Add(5, "/rec/unreadable");
    free = 100000;
    EXPECT_TRUE(channels.FirstSourceCheckRecordingVolume());
    EXPECT_EQ(channels.FirstSourceRecordableSpace(), 99000u);  // above the reserve
    // 99000 bytes remain above the reserve, so the 5000 cap decides.
    small = true;
    EXPECT_EQ(channels.FirstSourceRecordableSpace(), 5000u);  // a 4 GB volume's cap
    // Less than the 1000 reserve: the answer must be 0, not a wrapped unsigned difference.
    free = 500;
    EXPECT_EQ(channels.FirstSourceRecordableSpace(), 0u);

    // Slot 2 no longer enabled: slot 5, whose volume cannot be queried.
    channels.SetFileEnabled(2, false);
    channels.CountEnabledSources();
    EXPECT_FALSE(channels.FirstSourceCheckRecordingVolume());
    EXPECT_EQ(channels.FirstSourceRecordableSpace(), 0u);
}

TEST_F(FirstSourceRecorderTest, SentCoordinatesAreCountedByTheFirstBehaviourCamera)
{
    // No real count is negative, so a remaining -1 shows that the update wrote nothing.
    context.outputs.coordinateWordsPerFrame = -1;
    SourceChannel* s = channels.CreateSource(0, 32, 24);
    s->SetSourceRole(kRoleBehavior);
    {
        ChannelEngine& e = *s->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        e.Source().SetTrackingType(TrackingType::kBody);
        e.GetAnimal()->body.sendCoordinates = true;
    }
    channels.SetCameraEnabled(0, true);
    channels.CountEnabledSources();
    channels.SetVideoConfiguration(kVideoConfigFiles);
    channels.UpdateSentCoordinateCount();  // not a camera configuration
    EXPECT_EQ(context.outputs.coordinateWordsPerFrame.load(), -1);
    channels.SetVideoConfiguration(kVideoConfigCameras);
    channels.CountEnabledSources();
    // The only source is now no behaviour camera, so the update still leaves -1.
    s->SetSourceRole(kRolePhotometry);
    channels.UpdateSentCoordinateCount();
    EXPECT_EQ(context.outputs.coordinateWordsPerFrame.load(), -1);
    s->SetSourceRole(kRoleBehavior);
    channels.UpdateSentCoordinateCount();
    EXPECT_EQ(context.outputs.coordinateWordsPerFrame.load(), 2);
}

}  // namespace
}  // namespace brennot
