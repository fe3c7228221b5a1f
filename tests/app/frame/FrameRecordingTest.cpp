// Recordings made through the program's recording start (the DVR commands,
// or the frame core's BeginRecording and the all-sources controller's stop)
// with the program's own engines: what each file of a recording holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/FrameRecordingControl.h"
#include "experiments/ExperimentFiles.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/MarkerTableWait.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/video/AviWriter.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/DynValuesHeader.h"
#include "engine/video/VideoFileReader.h"
#include "platform/FileOps.h"
#include "settings/StructSetSettingsBuilder.h"
#include "support/ProgramRecordingFile.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

// Size of the frames fed, of the recordings made from them and of the buffers they are decoded
// into; the y flips in the checks use the height too.
constexpr int kW = 640;
constexpr int kH = 480;

// Answers for an absent user: messages are only collected, a question gets no and a file choice
// gets an empty path.
class QuietPorts : public FramePorts {
public:
    std::vector<std::string> messages;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    void SetStatusText(int, const std::string&) override {}
    void ForgetEditSelections() override {}
    std::string ChooseFile(bool, const std::string&, const std::string&) override { return {}; }
    bool AskYesNo(const std::string&) override { return false; }
};

AppOptions OptionsIn(const test::TempDir& folder)
{
    AppOptions options;
    options.configFolder = folder.path();
    return options;
}

/// The program started and activated, with a roomy disk under its recordings.
struct ProgramRig {
    // Members are built in the order they are declared, not in the order written here: dir has to
    // exist before app takes its path, and app and ports before core refers to them. They are
    // destroyed the other way round, so the folder outlives the program that writes into it.
    ProgramRig() : app(OptionsIn(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        // These tests feed the file frames themselves.
        core.Playback().Shutdown();
    }
    // Runs before any member is destroyed, so the core shuts down while the app and ports it uses
    // still exist.
    ~ProgramRig() { core.Teardown(); }
    // Hands out the engine without locking it; callers take the lock themselves around the calls
    // that need it.
    ChannelEngine& Engine(int source) { return *app.channels.Slot(source)->Engine(); }
    /// Stops every recording as the program does; the stop takes effect at
    /// the next frame `next` feeds, after which the writer is waited for.
    template <typename Next>
    void StopAndWait(int source, Next next)
    {
        // This only leaves a request. Without the frame fed next, nothing would act on it and the
        // check at the end would find the recorder still writing.
        app.control.MarkStop();
        next();
        ChannelRecorder* rec = Engine(source).Recording().Recorder();
        ASSERT_NE(rec, nullptr);
        // Waits without holding the engine's lock, which is taken only afterwards to read the
        // state.
        ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
        std::lock_guard<ChannelEngine> guard(Engine(source));
        ASSERT_FALSE(Engine(source).Recording().IsRecorderWriting());
    }

    test::TempDir dir{"brennot-frame-recording"};
    test::RoomyRecordingVolume volume;
    AppContext app;
    QuietPorts ports;
    FrameCore core;
};

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    // A file that can't be opened gives no lines, so the callers' line count catches it.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The numbers of a coordinates row after its frame number and time.
std::vector<double> RowValues(const std::string& line)
{
    std::vector<double> values;
    // For "4,0.12,200,330" the first search finds the comma after 4 and the second the one after
    // 0.12, leaving 200 and 330. Each number ends at the next comma because stod stops there.
    std::size_t at = line.find(',');
    // The test for npos matters: npos + 1 wraps round to 0, and the search would start again at
    // the front of the line.
    at = at == std::string::npos ? at : line.find(',', at + 1);
    while (at != std::string::npos) {
        values.push_back(std::stod(line.substr(at + 1)));
        at = line.find(',', at + 1);
    }
    return values;
}

/// The frames ffprobe reads in a video.
int FramesReadByFfprobe(const std::filesystem::path& path)
{
    // With -count_frames ffprobe decodes the stream and counts what it gets, so the result does
    // not rest on the number in the file's header. Its error output is dropped to keep the test
    // log readable.
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames -of csv=p=0 '" +
        path.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    // -1 stands for no answer at all, and no expected count can equal it. Text that isn't a number
    // becomes 0.
    return read ? std::atoi(line) : -1;
}

// A camera source of each tracking type, recorded by the DVR Record and Stop
// commands as a session of the current experiment, records the positions of
// what its trackers follow (the body with its motion measure, the selected
// LEDs, the selected markers) in the video's data records, the data file and
// the coordinates file alike; the video holds every frame and the source's
// settings record set.
TEST(FrameRecording, EveryTrackingTypeRecordsItsPositionsInEveryFile)
{
    ProgramRig rig;
    ChannelEngine& engine = rig.Engine(0);
    rig.app.channels.Slot(0)->SetSourceKind(kInputCamera);
    rig.app.channels.SetVideoConfiguration(kVideoConfigCameras);
    rig.app.channels.SetCameraEnabled(0, true);
    rig.app.channels.CountEnabledSources();
    {
        // The folder is created from the experiment while the test still owns it; the move into
        // the list comes after. It has to be the current experiment before the first Record
        // command, as the recordings are to become its sessions.
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Tracks";
        e->number = 0;
        ASSERT_TRUE(CreateExperimentFolder(rig.dir / "data", *e, nullptr));
        rig.app.experiments.SetRoot(rig.dir / "data");
        rig.app.experiments.AddExperiment(std::move(e));
        ASSERT_TRUE(rig.app.experiments.SelectExperiment(0));
        rig.app.experiments.SetCurrentOverlay(0);
    }

    struct Object {
        int index;  // LED or marker number
        cv::Point at;
        // In OpenCV's order of blue, green, red: {0, 0, 255} is red.
        cv::Scalar bgr;
        int radius = 7;
    };
    struct Case {
        const char* name;
        TrackingType trackingType;
        std::vector<Object> objects;  // none: the synthetic animal
        // What the data file must name as recorded; its motion flag also decides whether one more
        // value follows the points in a row.
        RecordedObjects recorded;
        const char* header;
    };
    // Indices count from 0 but the column names from 1, so LED index 2 appears as LED3. The LED
    // left out between them shows that columns keep the LED's own number and are not simply
    // numbered on.
    const Case cases[] = {
        {"body", TrackingType::kBody, {}, RecordedObjects::Body(true), "Frame,Time,X,Y,MotionMeasure"},
        {"leds",
         TrackingType::kLed,
         {{0, {200, 150}, {255, 255, 255}, 8}, {2, {400, 300}, {255, 255, 255}, 5}},
         RecordedObjects::Leds({true, false, true}),
         "Frame,Time,LED1_X,LED1_Y,LED3_X,LED3_Y"},
        {"markers",
         TrackingType::kMarkers,
         {{0, {120, 100}, {0, 0, 255}}, {1, {300, 100}, {0, 255, 0}}, {2, {300, 300}, {255, 0, 0}}},
         RecordedObjects::Markers({true, true, true, false, false, false, false, false, false, false, false, false}),
         "Frame,Time,Mrk1_X,Mrk1_Y,Mrk2_X,Mrk2_Y,Mrk3_X,Mrk3_Y"},
    };
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool colour = c.trackingType == TrackingType::kMarkers;
        {
            // The settings go in under the lock, and this block ends before the wait for the
            // marker tables so that the lock is free by then.
            std::lock_guard<ChannelEngine> guard(engine);
            engine.Source().SetProcessingMode(ProcessingMode::kCamera);
            engine.Source().SetSourceRole(kRoleBehavior);
            engine.Source().SetCameraModel(colour ? kCameraFireflyMvColor : kCameraFireflyMvMono);
            engine.Source().SetCameraFrameSize(kW, kH);
            engine.Source().SetFirstFramePending();
            engine.Source().SetTrackingType(c.trackingType);
            for (const Object& o : c.objects) {
                // The scalar holds blue, green, red, while the setters take red first, hence the
                // reversed indices.
                const auto r = static_cast<std::uint8_t>(o.bgr[2]), g = static_cast<std::uint8_t>(o.bgr[1]),
                           b = static_cast<std::uint8_t>(o.bgr[0]);
                if (c.trackingType == TrackingType::kLed) {
                    engine.Tracking().LedSettings().SetLedSelected(o.index, true);
                    engine.Tracking().LedSettings().SetLedColor(o.index, r, g, b);
                } else {
                    engine.Tracking().MarkerSettings().SetMarkerSelected(o.index, true);
                    engine.Tracking().MarkerSettings().SetMarkerColor(o.index, r, g, b);
                }
            }
            // Placed after the loop so that it runs once, with the colours of both LEDs already
            // set.
            if (c.trackingType == TrackingType::kLed) engine.Tracking().UpdateLedColorVectors();
            engine.Recording().SetRecordTrackingCoords(true);
            engine.Recording().SetCoordsFileType(0);
        }
        // The marker tables are built off the frame thread.
        if (colour) {
            ASSERT_TRUE(test::WaitForMarkerColorTables(engine));
        }
        // A grey camera sees the animal, or white LEDs on black; a colour
        // camera its raw pattern (red on even rows and columns, blue on odd ones).
        auto feed = [&](std::uint32_t counter) {
            // The animal's place depends on the frame counter, so the expected positions below are
            // worked out from the same counter. LEDs and markers stay where they are.
            if (c.objects.empty()) {
                DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
            } else {
                cv::Mat scene = cv::Mat::zeros(kH, kW, CV_8UC3);
                for (const Object& o : c.objects) cv::circle(scene, o.at, o.radius, o.bgr, cv::FILLED);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        // Picks the channel of the BGR scene this pixel would see: (0, 0) takes
                        // red, (1, 1) blue, and the pixels with one odd and one even coordinate
                        // green. A red marker therefore lights only one pixel in four. For a grey
                        // camera any channel would do, since the LEDs are white.
                        const int ch = !colour                      ? 0
                                       : (y % 2 == 0 && x % 2 == 0) ? 2
                                       : (y % 2 == 1 && x % 2 == 1) ? 0
                                                                    : 1;
                        image[static_cast<std::size_t>(y) * kW + x] = scene.at<cv::Vec3b>(y, x)[ch];
                    }
            }
            // Locked just for the hand-over of the finished image, so the drawing doesn't hold the
            // engine up.
            std::lock_guard<ChannelEngine> guard(engine);
            engine.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
        };
        std::uint32_t counter = 1;
        // Three frames before the Record command, with counters 1 to 3. They must not turn up in
        // the files.
        for (int i = 0; i < 3; ++i) feed(counter++);
        ASSERT_TRUE(rig.core.Recording().HandleCommand(32813));  // Record
        // Asked for after Record, because the command settles the names; an empty video name would
        // mean that no recording began.
        const recording::RecordingFileNames names = rig.core.Recording().NamesOf(0);
        ASSERT_FALSE(names.video.empty());
        // Folder and name without extension: Session3.AVI gives Session3, to which the checks add
        // .AVI or .PVT.
        const std::filesystem::path base = names.folder / std::filesystem::path(names.video).stem();
        // The counter of the recording's first frame, 4 here: the eight recorded frames carry 4 to
        // 11.
        const std::uint32_t first = counter;
        constexpr int kRecorded = 8;
        for (int i = 0; i < kRecorded; ++i) feed(counter++);
        ASSERT_TRUE(rig.core.Recording().HandleCommand(32815));  // Stop
        // The frame at which the stop takes effect, counter 12. It is not part of the recording,
        // which the frame counts of 8 below confirm.
        feed(counter++);
        {
            ChannelRecorder* rec = engine.Recording().Recorder();
            ASSERT_NE(rec, nullptr);
            ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
            ASSERT_FALSE(engine.Recording().IsRecorderWriting());
        }
        // Queued messages are delivered before the files are examined and before the next case
        // starts its own session.
        rig.core.DeliverMessages();

        // Where each object of frame `n` of the recording is (y downward).
        auto expected = [&](int n, std::size_t k) {
            if (c.objects.empty()) {
                double x = 0, y = 0;
                // Frame n of the recording was fed with counter first + n, so frame 0 is the
                // animal at counter 4 and not at 1.
                SyntheticAnimalCentre(kW, kH, first + static_cast<std::uint32_t>(n), &x, &y);
                return cv::Point2d(x, y);
            }
            return cv::Point2d(c.objects[k].at.x, c.objects[k].at.y);
        };
        const std::size_t points = c.objects.empty() ? 1 : c.objects.size();

        const std::filesystem::path video = base.string() + ".AVI";
        EXPECT_EQ(FramesReadByFfprobe(video), kRecorded);
        video::VideoFileReader reader(video, 0);
        ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
        ASSERT_EQ(reader.GetFrameCount(), kRecorded);
        {
            // The set is built again from the current settings, so nothing may change them between
            // the recording and this check. The block in the file may be longer than the set, and
            // only its beginning is compared.
            const std::vector<std::uint8_t> set = settings::BuildRecordingSettingsSet(rig.core.Settings(), 0);
            const std::span<const std::uint8_t> carried = reader.GetSettingsBlock();
            ASSERT_GE(carried.size(), set.size());
            // Two empty ranges compare equal, so an empty set would let the comparison pass
            // without showing anything.
            ASSERT_FALSE(set.empty());
            EXPECT_TRUE(std::equal(set.begin(), set.end(), carried.begin()));
        }
        DynValuesHeader layout;
        // The order counts: the header is decoded first, then the buffers are made, and only then
        // is the layout asked for its record size and given records to load.
        ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
        layout.MakeBuffers4DynValues();
        ASSERT_EQ(layout.PointCount(), static_cast<int>(points));
        EXPECT_EQ(layout.MotionCount(), c.recorded.motionMeasure ? 1 : 0);
        // A decoded frame takes three bytes per pixel, also when the camera was grey.
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(kW) * kH * 3), record(layout.FrameRecordSize());
        std::vector<int> motion;
        for (int n = 0; n < kRecorded; ++n) {
            int length = 0;
            ASSERT_EQ(reader.DecodeFrameAt(frame, record, length, n), video::VideoReadStatus::kOk) << n;
            // Points and motion measure are read from the record loaded last, so this has to come
            // before the getters.
            layout.LoadFrameValues(record);
            for (std::size_t k = 0; k < points; ++k) {
                const auto p = layout.GetPoint(static_cast<int>(k));
                EXPECT_NEAR(p.x, expected(n, k).x, 1.0) << n << " " << k;
                // An LED drawn at row 150 is stored as 480 - 150 = 330. The margin of one pixel
                // allows for the tracker's centre not falling exactly on the drawn one.
                EXPECT_NEAR(p.y, kH - expected(n, k).y, 1.0) << n << " " << k;  // y upward in the record
            }
            // Kept from the video's records as the reference for the data and coordinates files,
            // which must repeat these numbers exactly.
            if (c.recorded.motionMeasure) motion.push_back(layout.GetMotionMeasure());
        }
        if (c.recorded.motionMeasure) {
            // Were the measure 0 throughout, the exact comparisons that follow would hold even if
            // nothing had been measured.
            EXPECT_GT(*std::max_element(motion.begin(), motion.end()), 0);
        }

        DataFileReader data;
        ASSERT_TRUE(data.Open(names.folder / names.data));
        EXPECT_EQ(data.Objects(), c.recorded);
        ASSERT_EQ(data.RecordCount(), static_cast<std::uint32_t>(kRecorded));
        for (int n = 0; n < kRecorded; ++n) {
            const auto row = data.Record(static_cast<std::uint32_t>(n));
            ASSERT_TRUE(row);
            // Two values per point, plus one for the motion measure: 3 for the body, 4 for the two
            // LEDs and 6 for the three markers.
            ASSERT_EQ(row->values.size(), 2 * points + (c.recorded.motionMeasure ? 1 : 0));
            for (std::size_t k = 0; k < points; ++k) {
                EXPECT_NEAR(row->values[2 * k], expected(n, k).x, 1.0) << n;
                EXPECT_NEAR(row->values[2 * k + 1], expected(n, k).y, 1.0) << n;  // y downward
            }
            if (c.recorded.motionMeasure) {
                // The motion measure comes after the points, so it is the row's last value. The
                // integer is turned into a float, the type the row holds, before the two are
                // compared for equality.
                EXPECT_EQ(row->values.back(), static_cast<float>(motion[n])) << n;
            }
        }

        const std::vector<std::string> coords = Lines(base.string() + ".PVT");
        // One line more than there are frames, for the header; row n is therefore line n + 1.
        ASSERT_EQ(coords.size(), static_cast<std::size_t>(kRecorded) + 1);
        EXPECT_EQ(coords[0], c.header);
        for (int n = 0; n < kRecorded; ++n) {
            const std::vector<double> v = RowValues(coords[static_cast<std::size_t>(n) + 1]);
            ASSERT_EQ(v.size(), 2 * points + (c.recorded.motionMeasure ? 1 : 0)) << coords[n + 1];
            for (std::size_t k = 0; k < points; ++k) {
                // The margin is one pixel as for the other two files, so the three agree with the
                // drawn scene and not merely with each other.
                EXPECT_NEAR(v[2 * k], expected(n, k).x, 1.0) << coords[n + 1];
                EXPECT_NEAR(v[2 * k + 1], kH - expected(n, k).y, 1.0) << coords[n + 1];  // y upward
            }
            if (c.recorded.motionMeasure) {
                EXPECT_EQ(v.back(), motion[n]) << coords[n + 1];
            }
        }
        {
            // The next case starts with no LED or marker chosen.
            std::lock_guard<ChannelEngine> guard(engine);
            for (const Object& o : c.objects) {
                if (c.trackingType == TrackingType::kLed)
                    engine.Tracking().LedSettings().SetLedSelected(o.index, false);
                else
                    engine.Tracking().MarkerSettings().SetMarkerSelected(o.index, false);
            }
        }
    }
    // One session of the experiment each, numbered on.
    const HZN_Experiment& e = *rig.app.experiments.CurrentExperiment();
    // One session per case, in the order of the table; the last one, the markers, is number 3.
    ASSERT_EQ(e.sessions.size(), 3u);
    EXPECT_EQ(e.sessions[2]->sessionNumber, 3);
    EXPECT_EQ(e.sessions[2]->videoFile, "Session3.AVI");
}

// A 25 fps recording opened in the program (whose settings name the
// program's 30 fps) is tracked at 25 fps, and a recording made of it runs at
// 25 fps too.
// A recording of `frames` grey frames at 25 fps with this program's settings
// of source 0, as a session file to play.
void WriteSession25(ProgramRig& rig, const std::filesystem::path& path, int frames)
{
    test::WriteProgramRecording(rig.core.Settings(), 0, path, frames, 25.0, kW, kH);
}

TEST(FrameRecording, AFileIsTrackedAndRecordedAtItsOwnRate)
{
    ProgramRig rig;
    ChannelEngine& engine = rig.Engine(0);
    const auto source = rig.dir / "Session25.AVI";
    constexpr int kFrames = 12;
    // A failed ASSERT inside the helper only leaves the helper. This wrapper ends the test as
    // well, so it doesn't go on without its file.
    ASSERT_NO_FATAL_FAILURE(WriteSession25(rig, source, kFrames));
    // The rate before the file is opened. It makes sure that the 25 found afterwards came from the
    // file and was not there already.
    ASSERT_EQ(engine.Source().GetFrameRate(), 30);
    rig.app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
    ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(0, source.string()));
    {
        std::lock_guard<ChannelEngine> guard(engine);
        ASSERT_TRUE(engine.Files().IsFileOpen());
        EXPECT_EQ(engine.Source().GetProcessingMode(), ProcessingMode::kStandard);
        EXPECT_EQ(engine.Source().GetFrameRate(), 25);
        EXPECT_EQ(engine.Source().GetCameraFrameRate(), 25);
        EXPECT_EQ(engine.Recording().GetRecordingRate(), 25);
        // Folder, names and play state are set before BeginRecording, and the folder itself is
        // created in between, so that the writer finds it.
        engine.Recording().SetRecordingFolder(rig.dir / "out");
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Again.AVI", "Again.bntk", ""));
        engine.Files().SetFilePlayState(kPlayRecordingFromFile);
    }
    std::filesystem::create_directories(rig.dir / "out");
    // Does by hand what playback would do: it names the wanted frame, counted from 0, and then
    // lets the engine handle it under the lock.
    auto play = [&](int n) {
        rig.app.engine.playback.targetFrame = n;
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnFileFrame();
    };
    rig.core.Recording().BeginRecording();
    constexpr int kRecorded = 8;
    for (int n = 0; n < kRecorded; ++n) play(n);
    // Frame 8 carries the stop and is not recorded, which leaves frames 0 to 7. The file has 12
    // frames, so this one still exists.
    rig.StopAndWait(0, [&] { play(kRecorded); });

    video::VideoFileReader reader(rig.dir / "out" / "Again.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    EXPECT_DOUBLE_EQ(reader.GetFrameRate(), 25.0);
    ASSERT_EQ(reader.GetFrameCount(), kRecorded);
    DynValuesHeader layout;
    ASSERT_TRUE(layout.DecodeDynHeader(reader.GetHeaderBlock()));
    layout.MakeBuffers4DynValues();
    std::vector<std::uint8_t> record(layout.FrameRecordSize());
    int length = 0;
    // Only the data record of the last frame is needed here, so the image isn't decoded.
    ASSERT_EQ(reader.ReadFrameData(record, length, kRecorded - 1), video::VideoReadStatus::kOk);
    layout.LoadFrameValues(record);
    // The last of eight frames lies at 7 / 25 = 0.28 s. Had the program's 30 fps been used, it
    // would be at 0.233 s, far outside the margin.
    EXPECT_NEAR(layout.GetTimestamp(), (kRecorded - 1) / 25.0, 1e-9);
}

TEST(FrameRecording, ClosingTheFileOfARecordingSourceEndsItsRecordingWithItsFilesClosed)
{
    ProgramRig rig;
    ChannelEngine& engine = rig.Engine(0);
    const auto source = rig.dir / "Session25.AVI";
    ASSERT_NO_FATAL_FAILURE(WriteSession25(rig, source, 12));
    rig.app.channels.Slot(0)->SetSourceRole(kRoleBehavior);
    ASSERT_TRUE(rig.core.Playback().OpenFileOnSource(0, source.string()));
    std::filesystem::create_directories(rig.dir / "out");
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Recording().SetRecordingFolder(rig.dir / "out");
        ASSERT_TRUE(engine.Recording().SetOutputFileNames("Closed.AVI", "Closed.bntk", ""));
        engine.Files().SetFilePlayState(kPlayRecordingFromFile);
    }
    rig.core.Recording().BeginRecording();
    constexpr int kRecorded = 5;
    // Plays frames 0 to 4 of the 12, so the close comes in the middle of the file and not at its
    // natural end.
    for (int n = 0; n < kRecorded; ++n) {
        rig.app.engine.playback.targetFrame = n;
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnFileFrame();
    }
    {
        std::lock_guard<ChannelEngine> guard(engine);
        // Shows that the recording is really under way. Otherwise the checks after the close would
        // also pass if it had never begun.
        ASSERT_TRUE(engine.Recording().IsRecorderWriting());
    }
    // No frame follows the close: the recording must end with it.
    ASSERT_TRUE(rig.core.Playback().CloseVideoFileOfSource(0));
    ChannelRecorder* rec = engine.Recording().Recorder();
    ASSERT_NE(rec, nullptr);
    // The wait comes before the video is opened for reading, so the writer has finished with the
    // file by then. The lock is not held meanwhile.
    ASSERT_TRUE(rec->WaitUntilWriterIdle(60000));
    {
        std::lock_guard<ChannelEngine> guard(engine);
        EXPECT_FALSE(engine.Recording().IsRecorderWriting());
        EXPECT_FALSE(engine.Recording().IsRecordingInProgress());
    }
    video::VideoFileReader reader(rig.dir / "out" / "Closed.AVI", 0);
    ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
    // The five frames fed before the close are kept, and the close adds none of its own.
    EXPECT_EQ(reader.GetFrameCount(), kRecorded);
}

}  // namespace
}  // namespace brennot::frame
