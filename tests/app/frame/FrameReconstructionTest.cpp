/*
 * Runs the offline 3D reconstruction through the frame core, once with no file open and once with
 * two calibrated cameras whose recordings are made up by the test. The second case projects known
 * LED positions through the poses the calibration holds and stores the image points twice: as
 * values from a fake file reader and as DVT text on disk. A run from either source must give the
 * same result file. Calibration, tracking mode, source files and selections are set in that order
 * before a run starts, and the stub ports supply the output path and collect messages and shown
 * frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <opencv2/calib3d.hpp>
#include <string>
#include <vector>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameReconstruction.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SyntheticFileReader.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

struct Ports : FramePorts {
    std::vector<std::string> messages;
    int chooses = 0;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    void Show3DFrame(int index) override { shown3D.push_back(index); }
    // Frame indices in the order they were shown, counted from 0, so the second frame appears here
    // as 1.
    std::vector<int> shown3D;
    std::string ChooseFile(bool, const std::string&, const std::string&) override
    {
        ++chooses;
        return chosen;
    }
    // The path handed back as the user's choice; a test sets it before each run that is to write a
    // file.
    std::string chosen;
};

TEST(FrameReconstruction, OfflineStartTellsTheFirstMissingThingAndWritesNothing)
{
    test::TempDir dir("brennot-3d");
    AppOptions options;
    options.configFolder = dir.path();
    AppContext app(options);
    Ports ports;
    FrameCore core(app, ports);
    FrameReconstruction& rec = core.Reconstruction3D();
    // No file is open: the first check refuses, calibrated or not, and no
    // file is asked for.
    for (bool calibrated : {false, true}) {
        rec.SetCalibrated(calibrated);
        EXPECT_EQ(rec.StartOffline(ports),
                  "Not all active video sources have files opened. Cannot start reconstruction.");
    }
    EXPECT_FALSE(rec.CanReconstructOffline());
    // One message for each pass of the loop: a refused start both returns its text and shows it.
    EXPECT_EQ(ports.messages.size(), 2u);
    EXPECT_EQ(ports.chooses, 0);
    EXPECT_FALSE(rec.Metr().HasData());
}

/// A recording of this program: each frame's recorded LED positions.
class RecordedLeds : public SyntheticFileReader {
public:
    // The base class is built before frames_, so the frame count is read while the vector is still
    // full; the move comes after it.
    explicit RecordedLeds(std::vector<RecordedFrameValues> frames)
        : SyntheticFileReader(Options{640, 480, static_cast<int>(frames.size()), 30.0, true}),
          frames_(std::move(frames))
    {
    }
    std::optional<RecordedFrameValues> RecordedValues(int index) override
    {
        // The index counts from 0 while the recorded frame numbers start at 1, so the two must not
        // be mixed. An index outside the recording gives no values.
        if (index < 0 || index >= static_cast<int>(frames_.size())) return std::nullopt;
        return frames_[static_cast<std::size_t>(index)];
    }

private:
    std::vector<RecordedFrameValues> frames_;
};

std::string ReadText(const std::filesystem::path& p)
{
    // A file that can't be opened reads as an empty string. Two such results would compare equal,
    // which is why the test below also counts the rows.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two calibrated cameras 150 mm apart see LEDs 1 and 3 (LED 2 not tracked);
// the recordings keep the two tracked LEDs' points, their DVT files the same
// points on their 1024-wide scale. Both 2D sources give the same 3D data
// file: a point not found (frame 2, LED 3 on the second camera) and a frame
// whose numbers differ between the cameras (frame 3) included.
TEST(FrameReconstruction, OfflineFromTheRecordingsOwnDataMatchesTheirDvtFiles)
{
    test::TempDir dir("brennot-3d-offline");
    AppOptions options;
    options.configFolder = dir.path();
    AppContext app(options);
    Ports ports;
    FrameCore core(app, ports);
    FrameReconstruction& rec = core.Reconstruction3D();

    threed::RigModel rig;
    const auto views = static_cast<std::size_t>(rig.options.snapshotsRequired + 1);
    for (int c = 0; c < 2; ++c) {
        threed::RigCameraResult& r = rig.cameras[static_cast<std::size_t>(c)];
        // Row by row: focal length 800 pixels and principal point (320, 240), the centre of a
        // 640x480 image.
        r.cameraMatrix = {800, 0, 320, 0, 800, 240, 0, 0, 1};
        // Rotation vector first, then translation. The second camera is turned 0.15 rad about y
        // and shifted by -150 in x. The projection below uses the same numbers; if only one place
        // changed, the points would no longer fit the calibration.
        r.viewPoses.assign(views, {0.0, 0.15 * c, 0.0, -150.0 * c, 0.0, 600.0});
    }
    rig.calibrated = true;
    rec.ApplyCalibration(rig, {true, true});

    const cv::Point3d leds[2][3] = {{{40, 30, 0}, {-20, 60, -10}, {15, -25, 30}},
                                    {{10, 10, 5}, {0, 80, 0}, {-30, 20, 10}}};
    app.control.SetTrackingMode(TrackingType::kLed);
    app.channels.SetVideoConfiguration(kVideoConfigFiles);
    for (int c = 0; c < 2; ++c) {
        std::vector<RecordedFrameValues> frames;
        std::string dvt;
        for (int f = 0; f < 3; ++f) {
            RecordedFrameValues v;
            // On the third frame the first camera says 3 and the second says 9, so the pair
            // doesn't belong together.
            v.frameNumber = f == 2 && c == 1 ? 9 : f + 1;
            v.frameTime = 0.5 * f;
            char line[64];
            std::snprintf(line, sizeof line, "%d, %f", v.frameNumber, v.frameTime);
            dvt += line;
            for (int led : {0, 2}) {
                std::vector<cv::Point2d> px;
                cv::projectPoints(std::vector<cv::Point3d>{leds[f % 2][led]}, cv::Vec3d(0, 0.15 * c, 0),
                                  cv::Vec3d(-150.0 * c, 0, 600), cv::Matx33d(800, 0, 320, 0, 800, 240, 0, 0, 1),
                                  cv::noArray(), px);
                // On the DVT scale's steps, so that both files say the same.
                RecordedFrameValues::Point p{static_cast<float>(std::round(px[0].x / 0.625) * 0.625),
                                             static_cast<float>(std::round(px[0].y / 0.625) * 0.625)};
                // Replaced after the rounding, so that the marker value itself is kept exactly.
                // The DVT line then gets 0,0 for this point, its own way of saying not found.
                if (f == 1 && c == 1 && led == 2) p = {RecordedFrameValues::kUnknown, RecordedFrameValues::kUnknown};
                v.points.push_back(p);
                const bool found = p.x != RecordedFrameValues::kUnknown;
                // The factor is 1024/640, the inverse of the 0.625 step. LED 1 of frame 1 on the
                // first camera projects to x = 800 * 40 / 600 + 320 = 373.33, is rounded to
                // 373.125 and is written as 597.
                std::snprintf(line, sizeof line, ",%f,%f", found ? p.x * 1.6 : 0.0, found ? p.y * 1.6 : 0.0);
                dvt += line;
            }
            dvt += "\n";
            frames.push_back(v);
        }
        const std::filesystem::path video = dir.path() / ("cam" + std::to_string(c) + ".avi");
        // The DVT file shares the video's name up to the extension. The temporary stream closes at
        // the end of this statement, so the text is on disk before a run reads it.
        std::ofstream(dir.path() / ("cam" + std::to_string(c) + ".DVT"), std::ios::binary) << dvt;
        SourceChannel* slot = app.channels.CreateSource(c, 640, 480);
        ASSERT_NE(slot, nullptr);
        slot->SetSourceKind(kInputFile);
        app.channels.SetFileEnabled(c, true);
        ChannelEngine& e = *slot->Engine();
        e.Files().SetVideoFileName(video.string());
        ASSERT_TRUE(e.Files().OpenVideoFile(std::make_unique<RecordedLeds>(frames)));
        {
            std::lock_guard<ChannelEngine> guard(e);
            e.Source().SetTrackingType(TrackingType::kLed);
            for (int led = 0; led < 3; ++led) e.Tracking().LedSettings().SetLedSelected(led, led != 1);
        }
    }
    app.channels.SetSourceCount(2);
    app.channels.CountEnabledFileSources();
    rec.RefreshSelections();
    // The files were shown at their second frame.
    app.channels.SetPlaybackFrameNumber(2);

    std::string files[2];
    for (bool fromDvt : {true, false}) {
        // The DVT run goes first and fills files[0]; the run on the recorded values fills
        // files[1].
        rec.Metr().fromDvt = fromDvt;
        ports.chosen = (dir.path() / (fromDvt ? "dvt.dv3" : "avi.dv3")).string();
        EXPECT_EQ(core.StartOfflineReconstruction(), "") << fromDvt;
        files[fromDvt ? 0 : 1] = ReadText(ports.chosen);
    }
    EXPECT_EQ(files[1], files[0]);
    // Frames 1 and 2 written, frame 3 skipped; LED 3 of frame 2 seen by one
    // camera only.
    EXPECT_EQ(std::count(files[1].begin(), files[1].end(), '\n'), 2) << files[1];
    // The row must end with the unknown position. As the first "-10000" in the file is also the
    // start of this match, one character after its comma, no other point was lost.
    const std::size_t unseen = files[1].rfind(",-10000.000000,-10000.000000,-10000.000000,0\n");
    EXPECT_TRUE(unseen != std::string::npos && files[1].find("-10000") == unseen + 1) << files[1];
    EXPECT_EQ(files[1].find("-11000"), std::string::npos) << files[1];
    EXPECT_TRUE(ports.messages.empty());
    // After each run the files and the 3D view went back to that frame.
    EXPECT_EQ(ports.shown3D, (std::vector<int>{1, 1}));
    for (int c = 0; c < 2; ++c) EXPECT_EQ(app.channels.Slot(c)->Engine()->Files().GetFilePosition(), 1);
}

}  // namespace
}  // namespace brennot::frame
