/*
 * Makes a real recording from synthetic camera frames, reads the settings block out of the
 * finished video and applies it to a fresh set-up. The proof is a text comparison: the settings
 * file built just before recording must equal the one built from the restored set-up. The order
 * counts, since the settings are handed to the recorder before it starts and the video is opened
 * only when its writer is idle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "SettingsFixture.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/recorder/ChannelRecorder.h"
#include "engine/video/VideoFileReader.h"
#include "platform/Volume.h"
#include "settings/StructSetSections.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/StructSetSettingsReader.h"
#include "settings/TextSettingsWriter.h"
#include "support/TempDir.h"

namespace brennot::settings::test {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Replaces the volume query for the length of a test, so that recording sees a volume of 1ull <<
// 40 bytes (1 TiB) whatever disk the test runs on.
class RecordedSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
            return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
        });
    }
    // The hook is not part of the fixture object and would outlive it, so it is taken out again
    // after each test.
    void TearDown() override { platform::setVolumeQueryHookForTesting({}); }

    /// Records a few frames of source 0 as a camera source would and
    /// returns the record-set block its video carries; `atStart` gets the
    /// settings file of the moment the recording started.
    std::vector<std::uint8_t> Record(SettingsSetup& s, std::string& atStart)
    {
        ChannelEngine& e = s.engine(0);
        {
            // The lock ends with this block, before the settings are handed over and before feed
            // takes it again for every frame.
            std::lock_guard<ChannelEngine> lock(e);
            e.Source().SetProcessingMode(ProcessingMode::kCamera);
            e.Source().SetCameraFrameSize(kW, kH);
            e.Source().SetFirstFramePending();
            e.Recording().SetRecordingFolder(dir.path());
            EXPECT_TRUE(e.Recording().SetOutputFileNames("Session1.AVI", "Session1.bntk", "Session1.bndi"));
        }
        EXPECT_TRUE(HandSettingsSetToRecorder(s.ctx(), 0));
        atStart = BuildTextSettings(s.ctx());
        std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
        // The image is drawn outside the lock; only the hand-over of the frame to the engine needs
        // it.
        auto feed = [&](std::uint32_t counter) {
            DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
            std::lock_guard<ChannelEngine> lock(e);
            e.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
        };
        // Frame 1 arrives before the start, frames 2 to 7 while recording runs, and frame 8 after
        // the stop.
        feed(1);
        EXPECT_EQ(e.Recording().StartRecordingNow(), kPrepareReady);
        for (std::uint32_t c = 2; c < 8; ++c) feed(c);
        e.Recording().StopRecording();
        feed(8);
        ChannelRecorder* rec = e.Recording().Recorder();
        // The writer works on after the stop, so the file is read only once it is idle. A missing
        // recorder fails the check here instead of being dereferenced.
        EXPECT_TRUE(rec && rec->WaitUntilWriterIdle(20000));
        video::VideoFileReader reader(dir / "Session1.AVI", 0);
        EXPECT_TRUE(reader.IsOpened()) << reader.GetError();
        const std::span<const std::uint8_t> block = reader.GetSettingsBlock();
        // The span views memory of the reader, which ends with this function, so the bytes are
        // copied out.
        return {block.begin(), block.end()};
    }

    brennot::test::TempDir dir{"brennot-recset"};
};

// A recording made by the engine carries its source's settings: applied to
// a fresh set-up they give back the same settings file.
TEST_F(RecordedSettings, ARecordingReopensWithTheSettingsItWasMadeWith)
{
    SettingsSetup recorded{{kRoleBehavior}};
    FillBehaviourSource(recorded, 0);
    RecordingStartStop& conditions = recorded.context.events.schedule;
    conditions.startKind = RecordingStartStop::kAfterTime;
    conditions.startMinutes = 2;
    conditions.startSeconds = 0;
    conditions.startInputEvent = 0;
    recorded.context.events.settings.interruptDelay = 9.0;
    ApplyElementsToEngines(recorded.ctx());
    {
        ChannelEngine& e = recorded.engine(0);
        // Replaces the 1.25 set by FillBehaviourSource, after the elements were applied and before
        // the recording starts.
        e.Files().SetFileBrightness(1.2f);
    }
    std::string expected;
    const std::vector<std::uint8_t> block = Record(recorded, expected);
    ASSERT_GT(block.size(), 1000u);
    EXPECT_EQ(block.size() % 2, 0u);
    ResetSharedDrawingSettings();

    SettingsSetup fresh{{kRoleBehavior}};
    const RecordingSettingsResult r = ApplyRecordingSettings(fresh.ctx(), 0, block);
    ASSERT_EQ(r.result, StructSetApplyResult::kApplied) << r.message;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    const std::string restored = BuildTextSettings(fresh.ctx());
    // Compared line by line so that a failure names the lines that differ.
    EXPECT_EQ(SplitTextSections(restored).size(), SplitTextSections(expected).size());
    std::istringstream a(restored), b(expected);
    std::string la, lb;
    int line = 0;
    // The loop ends with the shorter text; the size check after it catches lines that one side has
    // in excess.
    while (std::getline(a, la) && std::getline(b, lb)) {
        ++line;
        EXPECT_EQ(la, lb) << "line " << line;
    }
    EXPECT_EQ(restored.size(), expected.size());
}

}  // namespace
}  // namespace brennot::settings::test
