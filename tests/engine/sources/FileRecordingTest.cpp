/*
 * Plays generated recordings through an engine that is recording, then reads the new video and
 * data file back and compares them with what was drawn. For each step the test sets
 * context.playback.targetFrame and calls OnFileFrame with the engine's lock held; the shared
 * target decides which frame is handled. To finish, the recording is stopped and a frame is
 * delivered once more so that the recorder can close. The output is complete only after
 * WaitUntilWriterIdle has returned, so files are read after that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/tracking/HZN_OneRat.h"
#include "support/RecordingVolume.h"
#include "support/FileSources.h"
#include "support/TempDir.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/sources/VideoFileFrameReader.h"
#include "engine/video/AviWriter.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/VideoFileReader.h"
#include "platform/PostedMessages.h"
#include "engine/video/DynValuesHeader.h"

namespace brennot {
namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr int kFrames = 40;
// Far from zero, so that a number taken from the file cannot be confused with an index counted
// from the start of playback.
constexpr int kFirstNumber = 500;

/// A recording of this program with the simulated animal: frame n carries
/// time n / 30 s and frame number kFirstNumber + n.
void WriteSourceRecording(const std::filesystem::path& path, int frames = kFrames)
{
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    const std::vector<std::uint8_t> zvdn = header.WriteHeader();
    const std::vector<std::uint8_t> zvst(33, 7);
    video::AviWriter writer;
    const auto settings = video::AviWriterSettings::ForRecording(kW, kH, 30.0, 4);
    ASSERT_EQ(writer.Open(path, settings, zvst, zvdn, static_cast<std::uint32_t>(header.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kW) * kH);
    std::vector<std::uint8_t> uyvy(grey.size() * 2);
    for (int n = 0; n < frames; ++n) {
        // The scene is drawn for step n + 1 while the time uses n. Checks on frame n therefore ask
        // SyntheticAnimalCentre for n + 1.
        DrawSyntheticGrayFrame(grey.data(), kW, kH, kW, static_cast<std::uint64_t>(n + 1));
        for (std::size_t i = 0; i < grey.size(); ++i) {
            uyvy[2 * i] = 128;
            // Full-range grey becomes limited-range luma with integer division: grey 100 gives 16
            // + 21900 / 255 = 16 + 85 = 101.
            uyvy[2 * i + 1] = static_cast<std::uint8_t>(16 + grey[i] * 219 / 255);
        }
        header.SetTime(n / 30.0);
        header.SetFrameNumber(kFirstNumber + n);
        std::vector<std::uint8_t> record(header.FrameRecordSize());
        // Copies the time and number set just above into this frame's record, so it has to follow
        // both setters.
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

class FileRecordingTest : public ::testing::Test {
protected:
    FileRecordingTest() { context.SetMainWindow(&messages); }

    // Source 0 as a file source of `role` playing `file`; null when it cannot be opened.
    static SourceChannel* OpenFileInSourceZero(SourceChannels& channels, const std::filesystem::path& file,
                                               int role = kRoleBehavior)
    {
        // The 640 by 480 given here differs from the file's 160 by 120; once the file is open, the
        // engine reports the file's own width.
        return test::OpenFileOnSource(channels, file, 0, 640, 480, role);
    }

    // Starts recording the played file into `out` as `name`.AVI and `name`.bntk,
    // tracking with `trackingType` when given; the caller holds the engine's lock.
    static void StartRecordingTheFile(ChannelEngine& engine, const std::filesystem::path& out, const std::string& name,
                                      std::optional<TrackingType> trackingType = std::nullopt)
    {
        engine.Arena().CreateArena();  // a photometry source without one does nothing
        if (trackingType) engine.Source().SetTrackingType(*trackingType);
        engine.Recording().SetRecordingFolder(out);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE(engine.Recording().SetOutputFileNames(name + ".AVI", name + ".bntk", ""));
        engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        engine.Files().SetFilePlayState(kPlayRecordingFromFile);
        // Folder, names, settings and play state are set before this call, since the recording is
        // expected to be ready at once.
        ASSERT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
    }

    // As the first member it is constructed before the others and destroyed after them.
    test::RoomyRecordingVolume volume;
    test::TempDir dir{"brennot-filerec"};
    EngineContext context;
    platform::MessageQueue messages;
};

TEST_F(FileRecordingTest, PlayingAFileWithRecordingOnWritesANewRecording)
{
    const auto source = dir / "Source.AVI";
    WriteSourceRecording(source);
    const auto out = dir / "out";
    std::filesystem::create_directories(out);

    SourceChannels channels(context);
    SourceChannel* slot = OpenFileInSourceZero(channels, source);
    ASSERT_NE(slot, nullptr);
    ChannelEngine& engine = *slot->Engine();
    {
        std::lock_guard<ChannelEngine> guard(engine);
        ASSERT_EQ(engine.Files().GetFileFrameCount(), kFrames);
        ASSERT_EQ(engine.GetFrameWidth(), kW);
        engine.Source().SetTrackingType(TrackingType::kBody);
        engine.Recording().SetRecordingFolder(out);
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Retracked.AVI", "Retracked.bntk", ""));
        engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        // One slot for the body's position; it comes back below as PointCount() == 1 and
        // GetPoint(0).
        engine.Recording().RecordingValues()->points.resize(1);
        engine.Files().SetFilePlayState(kPlayRecordingFromFile);
        ASSERT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
    }
    // The playback clock releases every frame in turn.
    for (int i = 0; i < kFrames; ++i) {
        // The target is set before OnFileFrame, which reads it to choose the frame. The check on
        // lastFileFrame then shows that no frame was skipped or repeated.
        context.playback.targetFrame = i;
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnFileFrame();
        ASSERT_EQ(engine.FrameStats().lastFileFrame, i);
        ASSERT_TRUE(engine.GetAnimal()->body.found) << i;
    }
    // At the end the recording is stopped and the last frame shown again,
    // which lets the recorder close.
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Recording().StopRecording();
        engine.Files().SetFilePlayState(kPlayStopped);
        // Frame 39 was already handled by the loop. Showing it again must not add a frame, which
        // the count of exactly 40 below confirms.
        context.playback.targetFrame = kFrames - 1;
        engine.OnFileFrame();
    }
    ChannelRecorder* rec = engine.Recording().Recorder();
    ASSERT_NE(rec, nullptr);
    // Encoding can lag behind the frames handed over, so the counts and files are examined only
    // once the writer is idle.
    ASSERT_TRUE(rec->WaitUntilWriterIdle(20000));
    EXPECT_FALSE(engine.Recording().IsRecorderWriting());
    EXPECT_EQ(rec->GetVideoFramesWritten(), static_cast<std::uint32_t>(kFrames));

    // The new video: every frame of the file with its data record.
    video::VideoFileReader reader(out / "Retracked.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    ASSERT_TRUE(reader.HasRecordedData());
    ASSERT_EQ(reader.GetFrameCount(), kFrames);
    DynValuesHeader layout;
    // The layout is rebuilt from the new file itself. Its buffers must exist before record sizes
    // are taken and values loaded from it.
    ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
    layout.MakeBuffers4DynValues();
    ASSERT_EQ(layout.PointCount(), 1);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3);
    std::vector<std::uint8_t> record(layout.FrameRecordSize());
    for (int n = 0; n < kFrames; ++n) {
        int length = 0;
        // Fills the picture, three bytes per pixel, and the data record of frame n in one call.
        ASSERT_EQ(reader.DecodeFrameAt(frame, record, length, n), video::VideoReadStatus::kOk) << n;
        layout.LoadFrameValues(record);
        // A copy made from a recording keeps the recording's own time and
        // frame numbers.
        EXPECT_NEAR(layout.GetTimestamp(), n / 30.0, 1e-6) << n;
        EXPECT_EQ(layout.GetFrameNumber(), kFirstNumber + n) << n;
        double x = 0, y = 0;
        SyntheticAnimalCentre(kW, kH, static_cast<std::uint64_t>(n + 1), &x, &y);
        const auto p = layout.GetPoint(0);
        EXPECT_NEAR(p.x, x, 0.75) << n;
        // The video's data record counts y from the bottom edge, while the data file further down
        // counts it from the top. An animal drawn at y = 50 is stored as 70 here and as 50 there.
        EXPECT_NEAR(p.y, kH - y, 0.75) << n;
        // The picture is the file's: the dark animal where it was drawn.
        const std::size_t at = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 3;
        EXPECT_LT(frame[at], 100) << n;
        // Pixel (2, 2) near the corner serves as bright background; its first byte is at (2 * 160
        // + 2) * 3 = 966.
        EXPECT_GT(frame[(static_cast<std::size_t>(2) * kW + 2) * 3], 150) << n;
    }

    // The binary data file: one record per frame and the count at byte 4.
    DataFileReader df;
    ASSERT_TRUE(df.Open(out / "Retracked.bntk"));
    EXPECT_EQ(df.StoredCount(), static_cast<std::uint32_t>(kFrames));
    ASSERT_EQ(df.RecordCount(), static_cast<std::uint32_t>(kFrames));
    for (std::uint32_t n = 0; n < df.RecordCount(); ++n) {
        const auto r = df.Record(n);
        ASSERT_TRUE(r);
        // The data file counts frames from 0, unlike the video's records, which keep the source's
        // numbers: frame 3 has index 3 here and number 503 there.
        EXPECT_EQ(r->frameIndex, static_cast<std::int32_t>(n));
        double x = 0, y = 0;
        SyntheticAnimalCentre(kW, kH, n + 1, &x, &y);
        EXPECT_NEAR(r->values[0], x, 0.75) << n;
        EXPECT_NEAR(r->values[1], y, 0.75) << n;
    }
}

/// A recording whose every frame is a horizontal grey ramp from black to
/// white, stored as the camera stores grey (limited-range luma).
void WriteGreyRampRecording(const std::filesystem::path& path, int frames)
{
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    video::AviWriter writer;
    const auto settings = video::AviWriterSettings::ForRecording(kW, kH, 30.0, 4);
    ASSERT_EQ(writer.Open(path, settings, std::vector<std::uint8_t>(33, 7), header.WriteHeader(),
                          static_cast<std::uint32_t>(header.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(kW) * kH * 2);
    // The picture is built once, since only time and number change between frames. Column 0 gets
    // luma 16, column 159 gets 235, and column 80 gets grey 128 and so luma 16 + 109 = 125.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
            uyvy[2 * i] = 128;
            uyvy[2 * i + 1] = static_cast<std::uint8_t>(16 + (x * 255 / (kW - 1)) * 219 / 255);
        }
    for (int n = 0; n < frames; ++n) {
        header.SetTime(n / 30.0);
        header.SetFrameNumber(n);
        std::vector<std::uint8_t> record(header.FrameRecordSize());
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

/// Column means of the blue bytes of frame `index` of a file.
std::vector<double> ColumnMeans(const std::filesystem::path& path, int index)
{
    video::VideoFileReader reader(path, 0);
    // EXPECT is used because ASSERT needs a function returning void, and this one returns the
    // means.
    EXPECT_TRUE(reader.IsOpened()) << reader.GetError();
    DynValuesHeader layout;
    EXPECT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
    layout.MakeBuffers4DynValues();
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3), record(layout.FrameRecordSize());
    int length = 0;
    EXPECT_EQ(reader.DecodeFrameAt(frame, record, length, index), video::VideoReadStatus::kOk);
    std::vector<double> means(kW, 0.0);
    // Takes the first of each pixel's three bytes. All rows are alike in the ramp, so averaging
    // over them evens out coding differences in single pixels.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) means[x] += frame[(static_cast<std::size_t>(y) * kW + x) * 3];
    for (double& m : means) m /= kH;
    return means;
}

TEST_F(FileRecordingTest, ARecordingOfAFileKeepsItsBrightness)
{
    constexpr int frames = 6;
    const auto source = dir / "Ramp.AVI";
    WriteGreyRampRecording(source, frames);
    const auto out = dir / "out";
    std::filesystem::create_directories(out);

    SourceChannels channels(context);
    SourceChannel* slot = OpenFileInSourceZero(channels, source);
    ASSERT_NE(slot, nullptr);
    ChannelEngine& engine = *slot->Engine();
    {
        std::lock_guard<ChannelEngine> guard(engine);
        // Without tracking, the run exercises only the path of the picture from file to file.
        engine.Source().SetTrackingType(TrackingType::kNone);
        engine.Recording().SetRecordingFolder(out);
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Copy.AVI", "Copy.bntk", ""));
        engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        engine.Files().SetFilePlayState(kPlayRecordingFromFile);
        ASSERT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
    }
    for (int i = 0; i < frames; ++i) {
        context.playback.targetFrame = i;
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnFileFrame();
    }
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Recording().StopRecording();
        engine.Files().SetFilePlayState(kPlayStopped);
        context.playback.targetFrame = frames - 1;
        engine.OnFileFrame();
    }
    ASSERT_TRUE(engine.Recording().Recorder()->WaitUntilWriterIdle(20000));

    // Compares frame 4 of both files, which was recorded during normal playback; frame 5 is the
    // one shown a second time after the stop.
    const std::vector<double> before = ColumnMeans(source, frames - 2);
    const std::vector<double> after = ColumnMeans(out / "Copy.AVI", frames - 2);
    int clippedBefore = 0, clippedAfter = 0;
    for (int x = 0; x < kW; ++x) {
        // Only middle greys are held to two levels: a column at 128 may come back between 126 and
        // 130. The dark and bright ends have no such limit, but white is covered by the clipping
        // count.
        if (before[x] >= 96 && before[x] <= 160) {
            EXPECT_NEAR(after[x], before[x], 2.0) << "column " << x;
        }
        // The comparison adds 0 or 1. A column counts as clipped when its mean would round to 255.
        clippedBefore += before[x] >= 254.5;
        clippedAfter += after[x] >= 254.5;
    }
    EXPECT_LE(clippedAfter, clippedBefore);  // nothing new clips at white
}

TEST_F(FileRecordingTest, TriggerGatedRecordingFromAFileStartsWhereArmedAndStops)
{
    const auto source = dir / "Source.AVI";
    WriteSourceRecording(source);
    const auto out = dir / "out";
    std::filesystem::create_directories(out);

    SourceChannels channels(context);
    SourceChannel* slot = OpenFileInSourceZero(channels, source);
    ASSERT_NE(slot, nullptr);
    ChannelEngine& engine = *slot->Engine();
    ChannelRecorder* rec = nullptr;
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Source().SetTrackingType(TrackingType::kBody);
        engine.Recording().SetRecordingFolder(out);
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Gated.AVI", "Gated.bntk", ""));
        engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        engine.Recording().RecordingValues()->points.resize(1);
        engine.Files().SetFilePlayState(kPlayRecordingFromFile);
        // Prepares the files without starting: the recorder exists from here on, but must not
        // write until the start is armed below.
        ASSERT_EQ(engine.Recording().PrepareRecordingFiles(), kPrepareReady);
        // Fetched under the lock and kept, because the checks between frames use the recorder
        // directly.
        rec = engine.Recording().Recorder();
        ASSERT_NE(rec, nullptr);
        rec->SetConditionalStop(true);
    }
    std::vector<std::uint32_t> labels;  // the " FN=" number of each frame
    // Plays one frame and notes its label under the same lock, so the label belongs to that frame.
    // The calls run through 0, 1, 2 and so on without gaps, which makes labels[i] the label of
    // file frame i.
    auto play = [&](int i) {
        context.playback.targetFrame = i;
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnFileFrame();
        labels.push_back(engine.GetLabelFrameNumber());
    };
    constexpr int kArmedAt = 10;
    constexpr int kStopAt = 30;
    for (int i = 0; i < kArmedAt; ++i) play(i);
    EXPECT_FALSE(rec->IsWriting());
    EXPECT_EQ(labels[3], static_cast<std::uint32_t>(kFirstNumber + 3));  // the file's own number
    // Armed between frames 9 and 10, so frame 10 is the first one recorded.
    engine.Recording().SetStartArmedOnTrigger(true);
    for (int i = kArmedAt; i < kStopAt; ++i) play(i);
    EXPECT_TRUE(rec->IsWriting());
    // A stop asked during playback takes effect at the next frame: a file has
    // no trigger line to wait for.
    engine.Recording().StopRecording();
    play(kStopAt);
    EXPECT_FALSE(rec->IsWriting());
    ASSERT_TRUE(rec->WaitUntilWriterIdle(20000));
    // Frames 10 to 29 are recorded, 20 in all. Frame 30 is played with the stop already pending
    // and is not written.
    const int recorded = kStopAt - kArmedAt;
    EXPECT_EQ(rec->GetVideoFramesWritten(), static_cast<std::uint32_t>(recorded));

    video::VideoFileReader reader(out / "Gated.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    ASSERT_EQ(reader.GetFrameCount(), recorded);
    DynValuesHeader layout;
    ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
    layout.MakeBuffers4DynValues();
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3);
    std::vector<std::uint8_t> record(layout.FrameRecordSize());
    for (int n = 0; n < recorded; ++n) {
        int length = 0;
        ASSERT_EQ(reader.DecodeFrameAt(frame, record, length, n), video::VideoReadStatus::kOk) << n;
        layout.LoadFrameValues(record);
        // Time counts from the armed start; the frame-number label shows the
        // recorded frame number.
        EXPECT_NEAR(layout.GetTimestamp(), n / 30.0, 1e-6) << n;
        // Recorded frame n was file frame 10 + n, so its label sits at that index. Before arming,
        // the label showed the file's number, such as 503 for frame 3; from the start on it
        // follows the recording's.
        EXPECT_EQ(labels[static_cast<std::size_t>(kArmedAt + n)], static_cast<std::uint32_t>(layout.GetFrameNumber()))
            << n;
        double x = 0, y = 0;
        // File frame 10 + n was drawn for step 11 + n, so the first recorded position belongs to
        // step 11.
        SyntheticAnimalCentre(kW, kH, static_cast<std::uint64_t>(kArmedAt + n + 1), &x, &y);
        EXPECT_NEAR(layout.GetPoint(0).x, x, 0.75) << n;
    }
    DataFileReader df;
    ASSERT_TRUE(df.Open(out / "Gated.bntk"));
    EXPECT_EQ(df.StoredCount(), static_cast<std::uint32_t>(recorded));
    EXPECT_EQ(df.RecordCount(), static_cast<std::uint32_t>(recorded));
}

TEST_F(FileRecordingTest, BothFilePathsKeepTheEndOfFileRecordingRules)
{
    constexpr int frames = 8;
    const auto source = dir / "Short.AVI";
    WriteSourceRecording(source, frames);
    // Both roles play the same source file. Each round has its own output folder, so the equally
    // named recordings do not meet.
    for (const int role : {kRoleBehavior, kRolePhotometry}) {
        SCOPED_TRACE(role);
        const auto out = dir / ("out" + std::to_string(role));
        std::filesystem::create_directories(out);
        // Built anew for each role, so no engine state carries over. The context is shared,
        // however, and its targetFrame keeps the previous round's value until the loop below sets
        // it to 0.
        SourceChannels channels(context);
        SourceChannel* slot = OpenFileInSourceZero(channels, source, role);
        ASSERT_NE(slot, nullptr);
        ChannelEngine& engine = *slot->Engine();
        {
            std::lock_guard<ChannelEngine> guard(engine);
            StartRecordingTheFile(engine, out, "End");
            engine.Recording().SetRecorderContinueFlag(true);  // the recording goes on past this file
        }
        for (int i = 0; i < frames; ++i) {
            context.playback.targetFrame = i;
            std::lock_guard<ChannelEngine> guard(engine);
            engine.OnFileFrame();
            // Must be true at the last frame only, which is i = 7 of 8, and not one frame early.
            EXPECT_EQ(engine.Files().IsEndOfFileRecording(), i == frames - 1) << i;
        }
        {
            // The last frame again: the flags are cleared, and since the
            // recording no longer goes on, the frame is tracked once more so
            // that the recorder can finish.
            std::lock_guard<ChannelEngine> guard(engine);
            const std::uint64_t steps = engine.FrameStats().trackingSteps;
            // The continue flag has kept the recorder open past the last frame of the file.
            ASSERT_TRUE(engine.Recording().IsRecorderWriting());
            engine.Files().SetFilePlayState(kPlayStopped);
            context.playback.targetFrame = frames - 1;
            // This call clears the end-of-file state and adds exactly one tracking step. The stop
            // is requested only afterwards, and the second OnFileFrame lets the recorder act on
            // it.
            engine.OnFileFrame();
            EXPECT_FALSE(engine.Files().IsEndOfFileRecording());
            EXPECT_EQ(engine.FrameStats().trackingSteps, steps + 1);
            engine.Recording().StopRecording();
            engine.OnFileFrame();
        }
        ASSERT_TRUE(engine.Recording().Recorder()->WaitUntilWriterIdle(20000));
    }
}

TEST_F(FileRecordingTest, AStopWhileTheFileIsHeldOnOneFrameClosesTheRecordingOnBothPaths)
{
    constexpr int frames = 8;
    const auto source = dir / "Held.AVI";
    WriteSourceRecording(source, frames);
    for (const int role : {kRoleBehavior, kRolePhotometry}) {
        SCOPED_TRACE(role);
        const auto out = dir / ("held" + std::to_string(role));
        std::filesystem::create_directories(out);
        SourceChannels channels(context);
        SourceChannel* slot = OpenFileInSourceZero(channels, source, role);
        ASSERT_NE(slot, nullptr);
        ChannelEngine& engine = *slot->Engine();
        {
            std::lock_guard<ChannelEngine> guard(engine);
            // Wrapping the value in std::optional gives both branches a common type. With nullopt
            // the helper leaves the tracking type as it is.
            StartRecordingTheFile(engine, out, "Held",
                                  role == kRoleBehavior ? std::optional(TrackingType::kBody) : std::nullopt);
        }
        // Plays frames 0 to 3, which gives the four records counted at the end.
        for (int i = 0; i < 4; ++i) {
            context.playback.targetFrame = i;
            std::lock_guard<ChannelEngine> guard(engine);
            engine.OnFileFrame();
        }
        // Held to the end of the round, also during WaitUntilWriterIdle, so the writer has to be
        // able to finish without needing this lock.
        std::lock_guard<ChannelEngine> guard(engine);
        // Held on frame 3: shown again, neither tracked nor recorded again.
        engine.Files().SetFilePlayState(kPlayStopped);
        context.playback.targetFrame = 3;
        engine.OnFileFrame();
        ASSERT_TRUE(engine.Recording().IsRecorderWriting());
        // Read after the frame has been shown again once. The same count after the next call
        // proves that this stop closes the recorder without another tracking step, unlike the
        // end-of-file case above.
        const std::uint64_t steps = engine.FrameStats().trackingSteps;
        engine.Recording().StopRecording();
        engine.OnFileFrame();
        EXPECT_EQ(engine.FrameStats().trackingSteps, steps);
        EXPECT_FALSE(engine.Recording().IsRecorderWriting()) << "the stop waits for a new frame";
        ASSERT_TRUE(engine.Recording().Recorder()->WaitUntilWriterIdle(20000));
        // Closed: the count at byte 4 is written.
        DataFileReader df;
        ASSERT_TRUE(df.Open(out / "Held.bntk"));
        // Frame 3 was shown three times in all but recorded once, so the count is 4 and not 6.
        EXPECT_EQ(df.StoredCount(), 4u);
        EXPECT_EQ(df.RecordCount(), 4u);
    }
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

/// The video reader as a file source that can only decode to colour
/// frames, which the engine then converts to its working layout.
class ColourOnlyReader final : public FileFrameReader {
public:
    // Takes over the inner reader, which must not be null because the methods forward to it
    // unchecked.
    explicit ColourOnlyReader(std::unique_ptr<FileFrameReader> inner) : inner_(std::move(inner)) {}
    int Width() const override { return inner_->Width(); }
    int Height() const override { return inner_->Height(); }
    int FrameCount() const override { return inner_->FrameCount(); }
    double FrameRate() const override { return inner_->FrameRate(); }
    bool ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes) override
    {
        // The one picture method overridden here. Anything else the base class offers for decoding
        // keeps the base's behaviour and does not reach the inner reader.
        return inner_->ReadFrame(index, bgr, rowBytes);
    }
    bool HasRecordedData() const override { return inner_->HasRecordedData(); }
    // Passed through so that both decoding paths see the same recorded times and numbers.
    std::optional<RecordedFrameValues> RecordedValues(int index) override { return inner_->RecordedValues(index); }

private:
    std::unique_ptr<FileFrameReader> inner_;
};

std::vector<std::uint8_t> BytesOf(const std::filesystem::path& p)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector;
    // the size check on the data file in the test below rules out a match between two empty
    // results.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(FileRecordingTest, DecodingStraightIntoTheWorkingFrameChangesNoResult)
{
    constexpr int kLong = 300;
    const auto source = dir / "Long.AVI";
    WriteSourceRecording(source, kLong);
    // Re-tracks and records the file once through each decoding path.
    using Run = std::tuple<std::vector<float>, std::vector<std::uint8_t>, std::vector<std::uint8_t>>;
    // Each run has its own context, queue, channels and output folder, so two runs differ only in
    // the arguments given. It returns the positions, the data file's bytes and the video's bytes,
    // in that order.
    auto retrack = [&](bool colourOnly, const std::string& name, float brightness, int frames) -> Run {
        EngineContext ctx;
        platform::MessageQueue queue;
        ctx.SetMainWindow(&queue);
        FileFrameReaderFactory plain = MakeVideoFileReaderFactory();
        if (colourOnly) {
            // The factory is captured by value, so the stored lambda does not depend on this local
            // variable.
            ctx.SetFileReaderFactory([plain](const std::string& path, int channel, std::string* error) {
                std::unique_ptr<FileFrameReader> r = plain(path, channel, error);
                // A null reader is passed on as null, with the error text left by the plain
                // factory, so the wrapper is not built around nothing.
                return r ? std::unique_ptr<FileFrameReader>(new ColourOnlyReader(std::move(r))) : nullptr;
            });
        }
        // Created after the factory has been replaced, so that the file below is opened through
        // the chosen one.
        SourceChannels channels(ctx);
        SourceChannel* slot = OpenFileInSourceZero(channels, source);
        EXPECT_NE(slot, nullptr);
        // The lambda returns a value, so ASSERT cannot be used; an empty result ends the run
        // instead.
        if (slot == nullptr) return Run{};
        ChannelEngine& engine = *slot->Engine();
        const auto out = dir / name;
        std::filesystem::create_directories(out);
        std::vector<float> positions;
        {
            std::lock_guard<ChannelEngine> guard(engine);
            engine.Source().SetTrackingType(TrackingType::kBody);
            engine.Files().SetFileBrightness(brightness);
            engine.Recording().SetRecordingFolder(out);
            EXPECT_TRUE(engine.Recording().SetOutputFileNames("Retracked.AVI", "Retracked.bntk", ""));
            engine.Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
            engine.Recording().RecordingValues()->points.resize(1);
            engine.Files().SetFilePlayState(kPlayRecordingFromFile);
            EXPECT_EQ(engine.Recording().StartRecordingNow(), kPrepareReady);
        }
        for (int i = 0; i < frames; ++i) {
            {
                ctx.playback.targetFrame = i;
                std::lock_guard<ChannelEngine> guard(engine);
                engine.OnFileFrame();
                // Read under the same lock as the frame it belongs to. Two floats per frame make
                // 600 values for 300 frames.
                positions.push_back(static_cast<float>(engine.GetAnimal()->body.full.x));
                positions.push_back(static_cast<float>(engine.GetAnimal()->body.full.y));
            }
            // Frames come faster than a loaded machine encodes them; the
            // recorder would drop frames rather than fall far behind.
            if (i % 32 == 31) {
                // Reached after frames 31, 63 and so on: nine times in 300 frames and once in 40.
                // The inner scope has already released the engine's lock by then. A dropped frame
                // would make the two runs differ for reasons unrelated to decoding.
                EXPECT_TRUE(engine.Recording().Recorder()->WaitUntilWriterIdle(20000));
            }
        }
        {
            std::lock_guard<ChannelEngine> guard(engine);
            engine.Recording().StopRecording();
            engine.Files().SetFilePlayState(kPlayStopped);
            // The last frame played, which in the run of 40 frames is 39 and not the end of the
            // 300-frame file.
            ctx.playback.targetFrame = frames - 1;
            engine.OnFileFrame();
        }
        EXPECT_TRUE(engine.Recording().Recorder()->WaitUntilWriterIdle(20000));
        return Run{positions, BytesOf(out / "Retracked.bntk"), BytesOf(out / "Retracked.AVI")};
    };
    // The whole file runs at brightness 1.0 and its first 40 frames at 1.4. The frame count is
    // also part of the folder names, so all four runs write to different places.
    const std::pair<float, int> runs[] = {{1.0f, kLong}, {1.4f, 40}};
    for (const auto& [brightness, frames] : runs) {
        SCOPED_TRACE(brightness);
        const auto before = retrack(true, "colour" + std::to_string(frames), brightness, frames);
        const auto after = retrack(false, "direct" + std::to_string(frames), brightness, frames);
        EXPECT_EQ(std::get<0>(before).size(), 2u * static_cast<std::size_t>(frames));
        // Compared for exact equality, with no tolerance: both decoding paths must give the
        // tracker the same working frame.
        EXPECT_EQ(std::get<0>(before), std::get<0>(after)) << "positions";
        // Per frame: index, time, the body's x and y, and its motion measure.
        EXPECT_EQ(std::get<1>(before).size(), 32u + 24u * static_cast<std::size_t>(frames));
        EXPECT_EQ(std::get<1>(before), std::get<1>(after)) << "data file";
        EXPECT_EQ(std::get<2>(before), std::get<2>(after)) << "recorded video with its data records";
    }
}

}  // namespace
}  // namespace brennot
