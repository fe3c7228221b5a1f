/*
 * Runs whole recordings through a ChannelEngine without hardware and reads the resulting files
 * back. The fixture's Feed draws a synthetic frame, sets a simulated input and hands the frame to
 * the engine, which tracks the animal and passes the picture to the recorder, whose writer stores
 * it in the background. A stop takes effect with a later frame, so the tests feed on after it and
 * wait for an idle writer before they open a file. Progress codes reach the tests through the
 * message queue. The last test checks parameter rules and records nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_OneRat.h"
#include "support/StubVideoSink.h"
#include "support/TempDir.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/MarkerTableWait.h"
#include "engine/channel/outputs/SimulatedTriggerBox.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/VideoFileReader.h"
#include "platform/FileOps.h"
#include "platform/PostedMessages.h"
#include "platform/Volume.h"
#include "engine/video/DynValuesHeader.h"

#include <opencv2/imgproc.hpp>

namespace brennot {
namespace {

constexpr int kW = 160;
constexpr int kH = 120;
constexpr std::uint32_t kRecorderMessage = platform::kUserMessage + 1;

/// A video writer that keeps the frames the recorder's writer makes.
class FrameKeepingSink : public test::StubVideoSink {
public:
    // Shared by the sink and the test, because the sink itself is handed over to the engine. The
    // writer appends while the test may read, so both sides take m before touching frames.
    struct Frames {
        std::mutex m;
        std::vector<std::vector<std::uint8_t>> frames;
    };
    explicit FrameKeepingSink(std::shared_ptr<Frames> frames) : frames_(std::move(frames)) {}
    // The span does not own its bytes, so the frame is copied before the call returns. The second
    // span is ignored, and reporting kOk lets the writer carry on as if the frame were stored.
    video::AviWriteStatus WriteFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t>) override
    {
        std::lock_guard<std::mutex> l(frames_->m);
        frames_->frames.emplace_back(frame.begin(), frame.end());
        return video::AviWriteStatus::kOk;
    }

private:
    std::shared_ptr<Frames> frames_;
};

class RecordingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reports a volume of 1ull << 40 bytes, so that space checks do not depend on the
        // machine's disk. The reserve test relies on this figure: a reserve of 2ull << 40 is
        // refused and one of 1ull << 30 fits. The hook is not tied to the fixture, so TearDown has
        // to clear it.
        platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
            return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
        });
        context.SetMainWindow(&messages);
        context.SetTriggerBox(&box);
        context.firstEnabledCameraSourceIndex = 0;
        box.SetInputLines({0});
        {
            std::lock_guard guard(context.events.Lock());
            context.events.AddGlobalComboEvent();
        }
        engine = std::make_unique<ChannelEngine>(context);
        ASSERT_TRUE(engine->Init(0, kW, kH));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(ProcessingMode::kCamera);
        engine->Source().SetSourceRole(kRoleBehavior);
        engine->Source().SetCameraModel(kCameraFireflyMvMono);
        engine->Source().SetCameraFrameSize(kW, kH);
        engine->Source().SetFirstFramePending();
        engine->Source().SetTrackingType(TrackingType::kBody);
        engine->Recording().SetRecordingFolder(dir.path());
        // Three names are given, for the video, the data file and the input events. The
        // coordinates and text track files get no name here; the tests find them under the same
        // stem, as Session1.PVT and Session1.DVT.
        ASSERT_TRUE(engine->Recording().SetOutputFileNames("Session1.AVI", "Session1.bntk", "Session1.bndi"));
        engine->Recording().SetRecordTrackingCoords(true);
        engine->Recording().SetCoordsFileType(0);
        engine->Recording().SetSettingsRecordSet({10, 0, 0, 0, 30, 0, 0, 0});
        engine->Recording().SetRecordingInputEvents({{0, 1, "Input 1", 0, {0, 0, 255}}});
        // A zone event without a zone (never active) and a head-direction
        // event whose last angle is a quarter turn (no points in body tracking).
        engine->Events().AddTrackEvent();
        engine->Events().AddTrackEvent()->target = kTargetHeadDirection;
        engine->Events().GetEvent(1)->currentValue = 1.5707964;
    }
    void TearDown() override
    {
        // The engine goes first, while the volume hook still answers, and before the context,
        // queue and trigger box it works with are destroyed.
        engine.reset();
        platform::setVolumeQueryHookForTesting({});
    }

    /// One frame of the simulated camera, tracked by the body tracker; the
    /// animal is hidden in every 7th frame, and the digital input is high on odd frames.
    void Feed(std::uint32_t counter)
    {
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
        // A frame filled with one grey value has no dark animal to find. The rule hides frames 3,
        // 10, 17 and so on, and the tests repeat the same condition on the counter to know where a
        // lost position is due.
        if (counter % 7 == 3) std::fill(image.begin(), image.end(), std::uint8_t{200});
        // The level has to be set before the frame is handed over, because the frame is recorded
        // with the input's state at that moment. Frame 7 is recorded high, frame 8 low.
        box.SetInput(0, counter % 2 == 1);
        engine->Recording().WaitForRecorderRoom();  // as the hand-off does
        // Taken after the wait for room, so the engine is not held while the writer catches up.
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
    }

    // Empties the queue and keeps the wParam of the recorder's messages, dropping others. A second
    // call therefore gives the codes posted since the first, which the trigger test uses to check
    // the refusal and the later recording separately.
    std::vector<std::uint64_t> RecorderCodes()
    {
        std::vector<std::uint64_t> out;
        for (const auto& m : messages.TakeAll())
            if (m.message == kRecorderMessage) {
                EXPECT_EQ(m.lParam, 0);
                out.push_back(m.wParam);
            }
        return out;
    }

    test::TempDir dir{"brennot-e2e"};
    SimulatedTriggerBox box;
    EngineContext context;
    platform::MessageQueue messages;
    std::unique_ptr<ChannelEngine> engine;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH);
};

TEST_F(RecordingEndToEnd, SimulatedCameraRecordsVideoDataAndTextFiles)
{
    // Frames 1 to 5 go by unrecorded, so first is 6 and the recording holds frames 6 to 95. Frame
    // 96 brings the stop and is not written.
    std::uint32_t counter = 1;
    for (int i = 0; i < 5; ++i) Feed(counter++);  // the camera runs before the recording
    ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
    // The frames come faster than a camera gives them and outnumber the
    // writer's ring: they wait for a slot rather than being dropped when the
    // machine holds the writer back.
    ASSERT_NE(engine->Recording().Recorder(), nullptr);
    engine->Recording().Recorder()->SetCommitWaitMicroseconds(60'000'000);
    const std::uint32_t first = counter;
    const int recorded = 90;  // three seconds at 30 frames per second
    for (int i = 0; i < recorded; ++i) Feed(counter++);
    engine->Recording().StopRecording();
    Feed(counter++);  // the stop takes effect at the next frame
    ChannelRecorder* rec = engine->Recording().Recorder();
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(rec->WaitUntilWriterIdle(20000));

    EXPECT_EQ(RecorderCodes(), (std::vector<std::uint64_t>{1, 10, 0}));
    EXPECT_EQ(rec->GetVideoFramesWritten(), static_cast<std::uint32_t>(recorded));
    EXPECT_EQ(rec->GetRingDropCount(), 0u);

    const auto avi = dir / "Session1.AVI";
    const auto data = dir / "Session1.bntk";
    const auto pvt = dir / "Session1.PVT";
    const auto inputs = dir / "Session1.bndi";
    for (const auto& p : {avi, data, pvt, inputs}) {
        ASSERT_TRUE(std::filesystem::exists(p)) << p;
        EXPECT_TRUE(platform::isReadOnly(p)) << p;
    }

    // The video: every frame and its data record read back.
    video::VideoFileReader reader(avi, 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    ASSERT_TRUE(reader.HasRecordedData());
    ASSERT_EQ(reader.GetFrameCount(), recorded);
    DynValuesHeader layout;
    // The order matters: the header block states how many points, motions and events a record has,
    // the buffers are made from those counts, and LoadFrameValues can then unpack a record into
    // them.
    ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
    layout.MakeBuffers4DynValues();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        EXPECT_EQ(layout.FrameRecordSize(), engine->Recording().GetDataRecordLayout()->FrameRecordSize());
    }
    EXPECT_EQ(layout.PointCount(), 1);
    EXPECT_EQ(layout.MotionCount(), 1);  // the camera mode measures the body's motion
    EXPECT_EQ(layout.EventCount(dynid::kEventZone), 1);
    EXPECT_EQ(layout.EventCount(dynid::kEventAngle), 1);
    EXPECT_EQ(layout.EventCount(dynid::kGlobalCombination), 1);
    EXPECT_EQ(layout.EventCount(dynid::kInputEvent), 1);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3);
    std::vector<std::uint8_t> record(layout.FrameRecordSize());
    std::vector<int> motion;  // per frame, as the video's records hold it
    for (int n = 0; n < recorded; ++n) {
        int length = 0;
        ASSERT_EQ(reader.DecodeFrameAt(frame, record, length, n), video::VideoReadStatus::kOk) << n;
        ASSERT_EQ(length, static_cast<int>(record.size()));
        layout.LoadFrameValues(record);
        motion.push_back(layout.GetMotionMeasure());
        // Frame n of the video carries the camera's own counter, not its position in the file: n =
        // 4 is camera frame 10, which Feed hid, at 9 / 30 = 0.3 seconds.
        const std::uint32_t c = first + static_cast<std::uint32_t>(n);
        EXPECT_EQ(layout.GetFrameNumber(), static_cast<std::int32_t>(c)) << n;
        EXPECT_NEAR(layout.GetTimestamp(), (c - 1) / 30.0, 1e-9);
        double x = 0, y = 0;
        SyntheticAnimalCentre(kW, kH, c, &x, &y);
        const auto p = layout.GetPoint(0);
        if (c % 7 != 3) {
            EXPECT_NEAR(p.x, x, 0.5);
            EXPECT_NEAR(p.y, kH - y, 0.5);  // y upward in the record
        } else {
            // A lost animal is written differently in the three files that hold positions: 0, 0 in
            // the video's record, -1 in the binary data file and -10000 in the coordinates file.
            EXPECT_EQ(p.x, 0.0f);
            EXPECT_EQ(p.y, 0.0f);
        }
        EXPECT_EQ(layout.GetEventItem(dynid::kEventZone, 0)->state, 0);
        // The event's value was set in radians, and the record holds degrees: 1.5707964 becomes
        // 90.
        EXPECT_NEAR(layout.GetEventItem(dynid::kEventAngle, 0)->first, 90.0f, 1e-3);
        EXPECT_EQ(layout.GetEventItem(dynid::kInputEvent, 0)->state, c % 2);
        // The picture is the camera's: the dark animal lies where it was drawn.
        if (n == recorded / 2 && c % 7 != 3) {
            // Looks at frame n = 45, camera frame 51, where 51 % 7 is 2 and the animal is visible.
            // The first of the pixel's three bytes must be dark at the animal's centre and bright
            // near the corner at (2, 2). Rows run downward here, so y is used unflipped.
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            const std::size_t at = (static_cast<std::size_t>(py) * kW + px) * 3;
            EXPECT_LT(frame[at], 100);
            EXPECT_GT(frame[(static_cast<std::size_t>(2) * kW + 2) * 3], 150);
        }
    }

    // The binary data file: one record per frame, positions y downward.
    DataFileReader df;
    ASSERT_TRUE(df.Open(data));
    EXPECT_EQ(df.StoredCount(), static_cast<std::uint32_t>(recorded));
    ASSERT_EQ(df.RecordCount(), static_cast<std::uint32_t>(recorded));
    EXPECT_EQ(df.Objects(), RecordedObjects::Body(true));
    // Without some movement the comparisons of motion values below would pass on zeros alone.
    EXPECT_GT(*std::max_element(motion.begin(), motion.end()), 0);
    for (std::uint32_t n = 0; n < df.RecordCount(); ++n) {
        const auto r = df.Record(n);
        ASSERT_TRUE(r);
        // The data file numbers its records from 0, unlike the video's records, which carry the
        // camera counter. The three values are x, y and the motion measure.
        EXPECT_EQ(r->frameIndex, static_cast<std::int32_t>(n));
        ASSERT_EQ(r->values.size(), 3u);
        EXPECT_EQ(r->values[2], static_cast<float>(motion[n])) << n;
        const std::uint32_t c = first + n;
        double x = 0, y = 0;
        SyntheticAnimalCentre(kW, kH, c, &x, &y);
        if (c % 7 != 3) {
            EXPECT_NEAR(r->values[1], y, 0.5);
        } else {
            EXPECT_EQ(r->values[0], -1.0f);
        }
    }

    // The coordinates file: a header and one row per frame, y upward as in
    // the data record.
    std::ifstream in(pvt);
    std::string line;
    int rows = 0;
    std::getline(in, line);
    EXPECT_EQ(line, "Frame,Time,X,Y,MotionMeasure");
    while (std::getline(in, line)) {
        long long number = 0;
        double seconds = 0, px = 0, py = 0, pm = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld, %lf,%lf,%lf,%lf", &number, &seconds, &px, &py, &pm), 5) << line;
        ASSERT_LT(rows, recorded);
        EXPECT_EQ(pm, motion[static_cast<std::size_t>(rows)]) << line;
        const std::uint32_t c = first + static_cast<std::uint32_t>(rows);
        double x = 0, y = 0;
        SyntheticAnimalCentre(kW, kH, c, &x, &y);
        if (c % 7 != 3) {
            EXPECT_NEAR(px, x, 0.5) << line;
            EXPECT_NEAR(py, kH - y, 0.5) << line;
        } else {
            EXPECT_EQ(px, -10000.0) << line;
        }
        ++rows;
    }
    EXPECT_EQ(rows, recorded);

    // The input-event file: one row per frame here.
    DataFileReader ie;
    ASSERT_TRUE(ie.OpenInputEvents(inputs));
    EXPECT_EQ(ie.RecordCount(), static_cast<std::uint32_t>(recorded));
    EXPECT_EQ(ie.Record(1)->states[0], (first + 1) % 2);

    // Ready for the next recording once re-armed (after the close).
    EXPECT_EQ(engine->Recording().SetOutputFileNames("Session2.AVI", "Session2.bntk", ""), true);
    EXPECT_EQ(engine->Recording().RearmRecording(), kPrepareReady);
    EXPECT_TRUE(engine->Recording().IsRecorderPrepared());
}

TEST_F(RecordingEndToEnd, FramesMissingAtTheSourcesOwnRateAreCountedAsDropped)
{
    // The program gives the recording the source's own rate; frames the
    // camera skipped between recorded frames count at that rate.
    struct Case {
        int fps;
        std::vector<std::uint32_t> missing;
    };
    const Case cases[] = {{25, {5}}, {60, {4, 7}}, {30, {3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetFrameRate(c.fps);
            engine->Recording().SetRecordingRate(c.fps);
            EXPECT_EQ(engine->Recording().GetRecordingRate(), c.fps);
        }
        ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
        // Leaves out the missing numbers, so gaps in the counter are what shows the loss; Feed
        // passes the same empty time stamp with each frame. For 60 frames per second with 4 and 7
        // missing, eight frames arrive and two count as dropped.
        for (std::uint32_t counter = 1; counter <= 10; ++counter)
            if (std::find(c.missing.begin(), c.missing.end(), counter) == c.missing.end()) Feed(counter);
        ChannelRecorder* rec = engine->Recording().Recorder();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->GetDroppedFrameCount(), c.missing.size());
        engine->Recording().StopRecording();
        Feed(11);
        ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
        // The closed files are read-only and are made writable before they are removed. The next
        // case records under the same names.
        for (const char* name : {"Session1.AVI", "Session1.bntk", "Session1.PVT", "Session1.bndi"}) {
            platform::markWritable(dir / name);
            std::filesystem::remove(dir / name);
        }
    }
}

TEST_F(RecordingEndToEnd, ARecordingRateBelowTheSourcesKeepsOneFrameInEachPeriodInEveryFile)
{
    // One frame of every source rate / recording rate is written, counted
    // by the frames' numbers from the start frame, in the video, the data,
    // coordinates and input-event files alike; the video's header gives the
    // rate they were kept at. A kept frame the camera lost is one dropped.
    struct Case {
        int fps, rate, every;
        std::vector<std::uint32_t> missing;
    };
    const Case cases[] = {{30, 10, 3, {}}, {30, 30, 1, {}}, {25, 5, 5, {}}, {60, 15, 4, {}}, {30, 10, 3, {3, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps at " << c.rate << ", missing " << c.missing.size());
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetFrameRate(c.fps);
            engine->Recording().SetRecordingRate(c.rate);
        }
        ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
        engine->Recording().Recorder()->SetCommitWaitMicroseconds(60'000'000);
        std::vector<std::uint32_t> kept;  // the frames' numbers from the start frame
        for (std::uint32_t counter = 1; counter <= 30; ++counter) {
            if (std::find(c.missing.begin(), c.missing.end(), counter) != c.missing.end()) continue;
            Feed(counter);
            // Worked from the start frame, counter 1: with every = 3 the frames 1, 4, 7 up to 28
            // are kept, ten in all; with every = 4 they are 1, 5 up to 29, eight in all.
            if ((counter - 1) % static_cast<std::uint32_t>(c.every) == 0) kept.push_back(counter);
        }
        ChannelRecorder* rec = engine->Recording().Recorder();
        ASSERT_NE(rec, nullptr);
        // A missing frame counts as dropped if it was due to be written. At 30 frames per second
        // kept at 10, frame 7 was due, since 6 % 3 is 0, but frame 3 was not, since 2 % 3 is 2:
        // one drop, and nine frames kept instead of ten.
        const std::size_t lostKept = std::count_if(c.missing.begin(), c.missing.end(), [&](std::uint32_t m) {
            return (m - 1) % static_cast<std::uint32_t>(c.every) == 0;
        });
        EXPECT_EQ(rec->GetDroppedFrameCount(), lostKept);
        engine->Recording().StopRecording();
        // Carries the stop. With every = 3 frame 31 would fall on a period, as 30 % 3 is 0, yet it
        // is not written.
        Feed(31);
        ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
        EXPECT_EQ(rec->GetVideoFramesWritten(), kept.size());

        video::VideoFileReader reader(dir / "Session1.AVI", 0);
        ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
        ASSERT_EQ(reader.GetFrameCount(), static_cast<int>(kept.size()));
        EXPECT_NEAR(reader.GetFrameRate(), static_cast<double>(c.fps) / c.every, 1e-3);
        DynValuesHeader layout;
        ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
        layout.MakeBuffers4DynValues();
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3);
        std::vector<std::uint8_t> record(layout.FrameRecordSize());
        double firstTime = 0.0;
        for (std::size_t n = 0; n < kept.size(); ++n) {
            int length = 0;
            ASSERT_EQ(reader.DecodeFrameAt(frame, record, length, static_cast<int>(n)), video::VideoReadStatus::kOk);
            layout.LoadFrameValues(record);
            EXPECT_EQ(layout.GetFrameNumber(), static_cast<std::int32_t>(kept[n])) << n;
            if (n == 0) firstTime = layout.GetTimestamp();
            // Time follows the camera's frames and not the count of records: frame 4 lies 3 / 30 =
            // 0.1 seconds after frame 1, and a lost frame 7 leaves 0.2 seconds between the records
            // of frames 4 and 10.
            EXPECT_NEAR(layout.GetTimestamp() - firstTime, (kept[n] - 1) / static_cast<double>(c.fps), 1e-9) << n;
            EXPECT_EQ(layout.GetEventItem(dynid::kInputEvent, 0)->state, kept[n] % 2) << n;
        }
        DataFileReader data;
        ASSERT_TRUE(data.Open(dir / "Session1.bntk"));
        EXPECT_EQ(data.RecordCount(), kept.size());
        DataFileReader inputs;
        ASSERT_TRUE(inputs.OpenInputEvents(dir / "Session1.bndi"));
        EXPECT_EQ(inputs.RecordCount(), kept.size());
        std::ifstream pvt(dir / "Session1.PVT");
        std::string line;
        std::size_t rows = 0;
        std::getline(pvt, line);
        while (std::getline(pvt, line)) ++rows;
        EXPECT_EQ(rows, kept.size());
        pvt.close();
        for (const char* name : {"Session1.AVI", "Session1.bntk", "Session1.PVT", "Session1.bndi"}) {
            platform::markWritable(dir / name);
            std::filesystem::remove(dir / name);
        }
        messages.TakeAll();
    }
}

TEST_F(RecordingEndToEnd, TriggerArmedStartAndReserveRefusal)
{
    std::uint32_t counter = 1;
    Feed(counter++);
    // A reserve above the free space refuses the recording with message 5.
    engine->Recording().SetRecorderSpaceSettings({2ull << 40, 4'000'000'000ull, 101});
    // The reserve asked for is twice the volume the hook reports. The refusal leaves no video file
    // behind, and reading the codes here empties the queue for the check at the end of the test.
    EXPECT_EQ(engine->Recording().StartRecordingNow(), kPrepareNoSpace);
    EXPECT_EQ(RecorderCodes(), (std::vector<std::uint64_t>{5}));
    EXPECT_FALSE(std::filesystem::exists(dir / "Session1.AVI"));

    // Armed on the trigger: nothing until the trigger bit of a frame.
    engine->Recording().SetRecorderSpaceSettings({1ull << 30, 4'000'000'000ull, 101});
    engine->Recording().SetStartArmedOnTrigger(true);
    // Frames 2 to 4 arrive without the trigger bit and start nothing. StartRecordingNow is not
    // called again; the armed start alone begins the recording.
    for (int i = 0; i < 3; ++i) Feed(counter++);
    EXPECT_FALSE(engine->Recording().IsRecorderWriting());
    DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        // Handed over directly because Feed passes 0 for the trigger bits. This frame starts the
        // recording, is itself written and uses up the arming, so the total is 1 + 10 = 11 frames.
        engine->OnCameraFrame(image.data(), counter++, CameraTimeStamp{}, kGpioTriggerBit);
    }
    EXPECT_TRUE(engine->Recording().IsRecorderWriting());
    EXPECT_FALSE(engine->Recording().IsStartArmedOnTrigger());
    for (int i = 0; i < 10; ++i) Feed(counter++);
    engine->Recording().StopRecording();
    Feed(counter++);
    ASSERT_TRUE(engine->Recording().Recorder()->WaitUntilWriterIdle(20000));
    EXPECT_EQ(RecorderCodes(), (std::vector<std::uint64_t>{1, 10, 0}));
    EXPECT_EQ(engine->Recording().Recorder()->GetVideoFramesWritten(), 11u);
}

TEST_F(RecordingEndToEnd, RemoteRequestsStartAndStopTheBasicMode)
{
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetProcessingMode(ProcessingMode::kBasic);
        engine->Source().SetTrackingType(TrackingType::kNone);
        engine->Source().SetRecordDvtFile(true);
        engine->Recording().SetRecordTrackingCoords(false);
        engine->Recording().SetRecordingInputEvents({});
    }
    std::uint32_t counter = 1;
    Feed(counter++);
    ASSERT_EQ(engine->Recording().PrepareRecordingFiles(), kPrepareReady);
    // A remote start goes to the main window (1028, wParam 0) and to the recorder.
    engine->Recording().RequestRemoteRecording(true, false, false);
    engine->Recording().ForwardRemoteRequests();
    // Exactly one message is expected, so nothing up to here, the preparation included, may have
    // posted another. Taking it now leaves the stop's message, with wParam 2, alone in the later
    // list.
    auto all = messages.TakeAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, platform::kUserMessage + 4);
    EXPECT_EQ(all[0].wParam, 0u);
    Feed(counter++);  // the start request is taken at this frame
    EXPECT_TRUE(engine->Recording().IsRecorderWriting());
    for (int i = 0; i < 5; ++i) Feed(counter++);
    engine->Recording().RequestRemoteRecording(false, true, false);
    engine->Recording().ForwardRemoteRequests();
    // Frame 8 brings the stop. Frames 2 to 7 were written, the start frame included, which gives
    // the 6 expected below.
    Feed(counter++);
    EXPECT_FALSE(engine->Recording().IsRecorderWriting());
    ASSERT_TRUE(engine->Recording().Recorder()->WaitUntilWriterIdle(20000));
    std::vector<std::uint64_t> remote, recorder;
    for (const auto& m : messages.TakeAll()) {
        if (m.message == platform::kUserMessage + 4) remote.push_back(m.wParam);
        if (m.message == kRecorderMessage) recorder.push_back(m.wParam);
    }
    EXPECT_EQ(remote, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(recorder, (std::vector<std::uint64_t>{1, 0}));  // modes 0-4 post no 10
    EXPECT_EQ(engine->Recording().Recorder()->GetVideoFramesWritten(), 6u);
    // The text track file: one row per recorded frame.
    std::ifstream in(dir / "Session1.DVT");
    int rows = 0;
    // Lines are counted from the first, as this file has no header row, unlike the coordinates
    // file.
    for (std::string line; std::getline(in, line);) ++rows;
    EXPECT_EQ(rows, 6);
    EXPECT_TRUE(platform::isReadOnly(dir / "Session1.DVT"));
}

TEST_F(RecordingEndToEnd, TriggerGatedPauseResumeAndStop)
{
    std::uint32_t counter = 1;
    Feed(counter++);
    ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
    ChannelRecorder& rec = *engine->Recording().Recorder();
    rec.SetConditionalStop(true);
    // Used in place of Feed to choose the trigger bits of each frame. It leaves the digital input
    // alone and does not hide the animal.
    auto feedWith = [&](std::uint32_t gpio) {
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), counter++, CameraTimeStamp{}, gpio);
    };
    for (int i = 0; i < 3; ++i) feedWith(0);  // 3 frames
    engine->Recording().PauseRecording();
    for (int i = 0; i < 3; ++i) feedWith(0);  // paused: the pause is seen
    EXPECT_TRUE(rec.IsTriggerWait());
    engine->Recording().ResumeRecording();
    feedWith(0);  // the resume is seen and this frame is recorded again
    feedWith(0);
    EXPECT_FALSE(rec.IsTriggerWait());
    engine->Recording().StopRecording();
    feedWith(0);  // a gated stop waits for the trigger
    EXPECT_TRUE(rec.IsWriting());
    feedWith(kGpioTriggerBit);
    EXPECT_FALSE(rec.IsWriting());
    ASSERT_TRUE(rec.WaitUntilWriterIdle(20000));
    // Three frames before the pause and two from the resume on. The three paused frames, the one
    // that waits for the trigger after the stop and the one that carries it add nothing.
    EXPECT_EQ(rec.GetVideoFramesWritten(), 5u);
    EXPECT_EQ(RecorderCodes(), (std::vector<std::uint64_t>{1, 10, 0}));
}

TEST_F(RecordingEndToEnd, BasicModeGatedStopEndsAndStoresSecondsFromTheCameraClock)
{
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetProcessingMode(ProcessingMode::kBasic);
        engine->Source().SetTrackingType(TrackingType::kNone);
        engine->Recording().SetRecordTrackingCoords(false);
        engine->Recording().SetRecordingInputEvents({});
        engine->Recording().RecordingValues()->inputStates.clear();
    }
    // A 25 fps camera whose counter and clock do not start at 0.
    std::uint32_t counter = 500;
    auto feed = [&] {
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
        // One frame every 40 ms from 7 seconds on. Frame 510 gives 7'400'000 microseconds, split
        // into 7 seconds and 400'000 microseconds.
        const std::uint64_t micros = 7'000'000ull + (counter - 500) * 40'000ull;
        CameraTimeStamp stamp;
        stamp.seconds = static_cast<std::int64_t>(micros / 1'000'000);
        stamp.microSeconds = static_cast<std::uint32_t>(micros % 1'000'000);
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), counter++, stamp, 0);
    };
    feed();
    ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
    ChannelRecorder& rec = *engine->Recording().Recorder();
    rec.SetConditionalStop(true);
    for (int i = 0; i < 8; ++i) feed();
    engine->Recording().StopRecording();
    feed();
    feed();
    EXPECT_FALSE(rec.IsWriting());  // the gated stop is armed without a trigger line
    ASSERT_TRUE(rec.WaitUntilWriterIdle(20000));
    const auto codes = RecorderCodes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 0u);  // the video was closed

    video::VideoFileReader reader(dir / "Session1.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    // The eight frames fed before the stop must be there; the frames fed after it may add to them,
    // so no exact count is asked for.
    ASSERT_GE(reader.GetFrameCount(), 8);
    DynValuesHeader layout;
    ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
    layout.MakeBuffers4DynValues();
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3), record(layout.FrameRecordSize());
    for (int n = 0; n < reader.GetFrameCount(); ++n) {
        int length = 0;
        ASSERT_EQ(reader.DecodeFrameAt(frame, record, length, n), video::VideoReadStatus::kOk) << n;
        layout.LoadFrameValues(record);
        // The frame number counts camera frames, the time is the camera's, in seconds.
        EXPECT_NEAR(layout.GetTimestamp(), layout.GetFrameNumber() * 0.04, 1e-6) << n;
    }
    EXPECT_EQ(rec.GetDroppedFrameCount(), 0u);
}

TEST_F(RecordingEndToEnd, StoppingReopensTheStartLatchAndEachPreparationDeclaresItsOwnLayout)
{
    auto pointsDeclared = [&] {
        std::lock_guard<ChannelEngine> guard(*engine);
        return engine->Recording().GetDataRecordLayout()->PointCount();
    };
    std::uint32_t counter = 1;
    Feed(counter++);
    ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
    EXPECT_EQ(pointsDeclared(), 1);  // the body
    for (int i = 0; i < 3; ++i) Feed(counter++);
    context.recording.startLatch = true;  // a digital-input start was noticed
    engine->Recording().StopRecording();
    // The latch is open as soon as the stop is requested, before the frame that ends the writing.
    EXPECT_FALSE(context.recording.startLatch.load());
    Feed(counter++);
    ASSERT_TRUE(engine->Recording().Recorder()->WaitUntilWriterIdle(20000));

    // The next recording tracks nothing: its layout declares no point.
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetTrackingType(TrackingType::kNone);
        ASSERT_TRUE(engine->Recording().SetOutputFileNames("Session2.AVI", "Session2.bntk", "Session2.bndi"));
    }
    // Re-arming works out the layout anew from the current tracking type, so the change made above
    // takes the point count from 1 to 0. It follows the wait for the writer, which has finished
    // the first recording by then.
    ASSERT_EQ(engine->Recording().RearmRecording(), kPrepareReady);
    EXPECT_EQ(pointsDeclared(), 0);
}

TEST_F(RecordingEndToEnd, DiscardWhileWritingRemovesOnlyThisRecordingsFiles)
{
    std::ofstream(dir / "Notes.txt") << "keep";
    std::uint32_t counter = 1;
    ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
    for (int i = 0; i < 20; ++i) Feed(counter++);
    ChannelRecorder* rec = engine->Recording().Recorder();
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(rec->IsWriting());
    // The folder setting already names the next session's folder, which
    // holds files of the same names.
    const auto next = dir / "next";
    std::filesystem::create_directories(next);
    for (const char* name : {"Session1.AVI", "Session1.bntk", "Session1.PVT", "Session1.bndi"})
        std::ofstream(next / name) << "keep";
    // The recording keeps the folder it was started in. If the discard built its paths from the
    // current setting, it would delete the four files in next instead.
    engine->Recording().SetRecordingFolder(next);

    // Called in mid-recording with no stop and no further frame, so it has to end the writing
    // itself. It returns the files it deleted.
    const auto deleted = engine->Recording().DiscardRecording();
    EXPECT_EQ(deleted.size(), 4u);
    EXPECT_FALSE(engine->Recording().IsRecorderPreparedOrWriting());
    for (const char* name : {"Session1.AVI", "Session1.bntk", "Session1.PVT", "Session1.bndi"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
        EXPECT_EQ(std::filesystem::file_size(next / name), 4u) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "Notes.txt"));

    // Frames after the discard record nothing; the next recording starts
    // afresh.
    Feed(counter++);
    // The recorder object outlives the discard; the same pointer is used again for the next
    // recording.
    EXPECT_FALSE(rec->IsWriting());
    engine->Recording().SetRecordingFolder(dir.path());
    ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
    for (int i = 0; i < 3; ++i) Feed(counter++);
    EXPECT_TRUE(rec->IsWriting());
    EXPECT_TRUE(std::filesystem::exists(dir / "Session1.AVI"));
}

TEST_F(RecordingEndToEnd, ShownMarkerConnectionsAreRecordedInEveryFrame)
{
    // Red, green and blue markers seen by a colour camera (RGGB pattern),
    // joined 0-1 in red and 1-2 in blue, lines 3 pixels wide.
    const cv::Point at[3] = {{20, 40}, {100, 40}, {100, 100}};
    const cv::Scalar colours[3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};  // blue, green, red
    // What the recorder's writer makes of each frame.
    const auto written = std::make_shared<FrameKeepingSink::Frames>();
    // The sink is set first and the recorder then destroyed and created again, so that the new one
    // writes to it. The test keeps its own share of written, since the sink passes to the engine.
    engine->Recording().SetRecorderSinkForTesting(std::make_unique<FrameKeepingSink>(written));
    engine->Recording().DestroyRecorder();
    engine->Recording().CreateRecorder();
    // These settings live outside the fixture, so the test puts them back at its end.
    HZN_VisualizStruct& vis = VisualizSettings(0);
    vis.connectionLineWidth = 3;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetCameraModel(kCameraFireflyMvColor);
        engine->Source().SetTrackingType(TrackingType::kMarkers);
        for (int i = 0; i < 3; ++i) {
            engine->Tracking().MarkerSettings().SetMarkerSelected(i, true);
            // Colours are held in OpenCV's blue, green, red order, while SetMarkerColor takes red
            // first, hence the indices 2, 1, 0.
            engine->Tracking().MarkerSettings().SetMarkerColor(i, static_cast<std::uint8_t>(colours[i][2]),
                                                               static_cast<std::uint8_t>(colours[i][1]),
                                                               static_cast<std::uint8_t>(colours[i][0]));
        }
        auto cAccess = engine->Tracking().MarkerConnections();
        CMrkConnect& c = *cAccess;
        c.AddConnection();
        c.SetFirstMarker(0, 0);
        c.SetSecondMarker(0, 1);
        c.SetColor(0, 255, 0, 0);
        c.AddConnection();
        c.SetFirstMarker(1, 1);
        c.SetSecondMarker(1, 2);
        c.SetColor(1, 0, 0, 255);
    }
    // The colour tables have to be finished before the markers can be told apart in a frame. The
    // wait comes after the block, so this test does not hold the engine's lock meanwhile.
    ASSERT_TRUE(test::WaitForMarkerColorTables(*engine));
    auto feed = [&](std::uint32_t counter, bool third) {
        cv::Mat scene = cv::Mat::zeros(kH, kW, CV_8UC3);
        for (int i = 0; i < (third ? 3 : 2); ++i) cv::circle(scene, at[i], 6, colours[i], cv::FILLED);
        // The camera's raw pattern: red on even rows and columns, blue on odd ones.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The indices follow blue, green, red: an even row and column takes red, an odd
                // row and column blue, and the rest green. A red marker therefore gives 255 at
                // (20, 40) and 0 at (21, 40).
                const int channel = (y % 2 == 0 && x % 2 == 0) ? 2 : (y % 2 == 1 && x % 2 == 1) ? 0 : 1;
                image[static_cast<std::size_t>(y) * kW + x] = scene.at<cv::Vec3b>(y, x)[channel];
            }
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
    };
    // The pair U Y0 V Y1 holding pixel (x, y) in the last frame the writer
    // made (at a pixel whose pair of rows is one colour), and a pixel's luma.
    auto lastFrame = [&] {
        // Waiting until the writer is idle makes sure that the frame just fed has reached the
        // sink. With nothing written, a zeroed frame of the right size keeps the index arithmetic
        // in range.
        EXPECT_TRUE(engine->Recording().Recorder()->WaitUntilWriterIdle(20000));
        std::lock_guard<std::mutex> l(written->m);
        return written->frames.empty() ? std::vector<std::uint8_t>(kW * kH * 3 / 2) : written->frames.back();
    };
    auto pairAt = [&](int x, int y) {
        const std::vector<std::uint8_t> f = lastFrame();
        // The frame is planar: 19200 luma bytes, then two chroma planes of 80 x 60. For (60, 40)
        // the chroma index is 20 * 80 + 30 = 1630, found at 19200 + 1630 for U and 24000 + 1630
        // for V, and the luma pair starts at 40 * 160 + 60 = 6460.
        const std::size_t chroma = static_cast<std::size_t>(y / 2) * (kW / 2) + static_cast<std::size_t>(x / 2);
        const std::size_t luma = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x & ~1);
        return std::vector<int>{f[kW * kH + chroma], f[luma], f[kW * kH * 5 / 4 + chroma], f[luma + 1]};
    };
    auto lumaAt = [&](int x, int y) { return static_cast<int>(lastFrame()[static_cast<std::size_t>(y) * kW + x]); };
    // Pure red, blue and black in limited-range BT.601, in the order U, Y, V, Y. Black has luma
    // 16, so a zeroed frame does not pass for it.
    const std::vector<int> red{90, 82, 240, 82}, blue{240, 41, 110, 41}, black{128, 16, 128, 16};

    std::uint32_t counter = 1;
    for (int i = 0; i < 3; ++i) feed(counter++, true);
    ASSERT_EQ(engine->Recording().StartRecordingNow(), kPrepareReady);
    struct Step {
        bool shown, third;
        std::vector<int> upper, right;  // mid-points of the two connections
    };
    const Step steps[] = {
        {true, true, red, blue},
        {true, false, red, black},  // a lost marker takes its lines with it
        {false, true, black, black},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "shown " << s.shown << " third " << s.third);
        vis.connectionFlag = s.shown;
        // Every recorded frame, whether the display draws it or not.
        for (int i = 0; i < 4; ++i) {
            feed(counter++, s.third);
            // The green marker ends both connections. If it were lost, black at the sample points
            // would prove nothing about the flag or the third marker.
            ASSERT_TRUE(engine->GetAnimal()->markers[1].found);
            // (60, 40) is half-way along the upper line. A width of 3 covers rows 39 to 41, so
            // rows 40 and 41 share pure chroma, whereas row 39 shares its chroma with the bare row
            // 38 and has its luma checked alone. The last two points lie off both lines.
            EXPECT_EQ(pairAt(60, 40), s.upper);
            EXPECT_EQ(lumaAt(60, 39), s.upper[1]);
            EXPECT_EQ(pairAt(100, 70), s.right);
            EXPECT_EQ(pairAt(60, 60), black);
            EXPECT_EQ(pairAt(60, 45), black);
        }
    }
    engine->Recording().StopRecording();
    feed(counter++, true);
    ASSERT_TRUE(engine->Recording().Recorder()->WaitUntilWriterIdle(20000));
    vis.ResetVisualization();
}

TEST(RecordingParams, AccessorRules)
{
    EngineContext context;
    ChannelEngine engine(context);
    ASSERT_TRUE(engine.Init(0, 640, 480));
    std::lock_guard<ChannelEngine> guard(engine);
    // Bit rate by quality, capped.
    engine.Recording().SetMpeg4Quality(3);
    EXPECT_EQ(engine.Recording().GetRecordingBitRate(), 1'500'000);
    // The quality is capped at 10. The expected rates fit 500'000 per step: 3 gives 1'500'000 and
    // 10 gives 5'000'000. SetHighBitRate goes beyond that range.
    engine.Recording().SetMpeg4Quality(12);
    EXPECT_EQ(engine.Recording().GetMpeg4Quality(), 10);
    EXPECT_EQ(engine.Recording().GetRecordingBitRate(), 5'000'000);
    engine.Recording().ResetCompressionDefaults();
    EXPECT_EQ(engine.Recording().GetRecordingBitRate(), 2'000'000);
    engine.Recording().SetHighBitRate();
    EXPECT_EQ(engine.Recording().GetRecordingBitRate(), 8'000'000);
    // Recording rates and the frames skipped between recorded frames.
    engine.Recording().SetRecordingRate(10);
    // The skip is the source rate over the recording rate, less one: 30 / 10 - 1 = 2. A rate of 0
    // would leave nothing to divide by and is raised to 1, which gives 30 / 1 - 1 = 29.
    EXPECT_EQ(engine.Recording().GetFramesSkippedBetweenRecorded(), 2);
    engine.Recording().SetRecordingRate(30);
    EXPECT_EQ(engine.Recording().GetFramesSkippedBetweenRecorded(), 0);
    engine.Recording().SetRecordingRate(0);
    EXPECT_EQ(engine.Recording().GetRecordingRate(), 1);
    EXPECT_EQ(engine.Recording().GetFramesSkippedBetweenRecorded(), 29);
    // Calibration: the default bar spans half the width; units switch the lengths.
    EXPECT_EQ(engine.Calibration().GetCalibBarEnds(), (std::array<int, 4>{160, 240, 480, 240}));
    EXPECT_DOUBLE_EQ(engine.Calibration().GetCalibUnitsPerPixel(), 100.0 / 320.0);
    engine.Calibration().SetCalibUnits(1);
    // Unit 1 is the inch: 100 cm is 100 / 2.54, about 39.37. Switching back must restore 100 and
    // not convert a second time.
    EXPECT_NEAR(engine.Calibration().GetCalibNumUnits(), 100.0 / 2.54, 1e-9);
    engine.Calibration().SetCalibUnits(0);
    EXPECT_NEAR(engine.Calibration().GetCalibNumUnits(), 100.0, 1e-9);
    // A bar of zero length keeps the last factors.
    engine.Calibration().SetCalibBar(10, 10, 10, 10);
    EXPECT_DOUBLE_EQ(engine.Calibration().GetCalibUnitsPerPixel(), 100.0 / 320.0);
    engine.Calibration().SetCalibType(1);
    engine.Calibration().SetCalibHorzBar(0, 0, 200, 0);
    engine.Calibration().SetCalibVertBar(0, 0, 0, 50);
    // Type 1 scales the axes separately from two bars of 100 units: 100 / 200 = 0.5 across and 100
    // / 50 = 2.0 down.
    EXPECT_DOUBLE_EQ(engine.Calibration().GetCalibUnitsPerPixelX(), 0.5);
    EXPECT_DOUBLE_EQ(engine.Calibration().GetCalibUnitsPerPixelY(), 2.0);
    EXPECT_EQ(engine.Calibration().GetCalibHorizBarPixelLength(), 200);
    // Names with a path are refused.
    EXPECT_FALSE(engine.Recording().SetOutputFileNames("../x.AVI", "a.bntk", ""));
    EXPECT_FALSE(engine.Recording().SetTrackFileName("/etc/x.DVT"));
}

}  // namespace
}  // namespace brennot
