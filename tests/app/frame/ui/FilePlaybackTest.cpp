// Video files played as a lab user plays them: the program started in the
// file configuration with source 1 in use, an experiment in "Add New
// Sessions", tracking by the object's contour, a file opened with the
// Source window's "+" and played. What the video view shows is read from
// the picture it paints: a dark disc whose place tells the frame, and the
// red centre mark drawn on it.

#include <gtest/gtest.h>

#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PlayerPane.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "support/AssembledProgram.h"
#include "support/FirstExperiment.h"
#include "support/ProgramRecordingFile.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "support/TestVideos.h"
#include "views/LayerCompositor.h"

namespace brennot::frame {
namespace {

using Clock = std::chrono::steady_clock;

/// What one painted picture of source 1's view shows.
struct Shown {
    bool disc = false;
    int frame = -1;
    /// The red centre mark lies on the disc.
    bool centreOnDisc = false;
};

/// Program start in the file configuration with only source 1 in use, as
/// a lab's saved state has it.
frame::AppOptions FilesStart(const std::filesystem::path& folder)
{
    QSettings ini(QString::fromStdString((folder / "brennot_frame.ini").string()), QSettings::IniFormat);
    ini.setValue("Frame/VideoConfiguration", "Files");
    ini.setValue("Frame/FilesInUse", "10000000");
    ini.sync();
    frame::AppOptions o;
    o.configFolder = folder;
    o.simulatedTriggerBox = true;
    return o;
}

struct PlayRig {
    PlayRig()
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        EXPECT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles) << Dump();
    }
    /// The experiment the user picks in the Experiments pane, tracked by
    /// the object's contour.
    void MakeExperiment()
    {
        ASSERT_NO_FATAL_FAILURE(test::MakeFirstExperiment(app, window, dir.path() / "data"));
        ASSERT_NO_FATAL_FAILURE(Press(32820));
        // The trajectory and object layers opaque, kept so in the overlay:
        // the pictures show the marks in their own colours.
        app.settingsRecords.trackTransparency = app.settingsRecords.contourTransparency = 0.0f;
        ASSERT_TRUE(window.Core().SettingsFiles().SaveExperimentSettings());
        ASSERT_NE(app.compositor, nullptr);
        app.compositor->SetTrajectoryTransparency(0.0f);
        app.compositor->SetContourTransparency(0.0f);
    }
    void Press(int id) { program.Press(id); }
    properties::SourceWindow& SourceWindow()
    {
        window.BringPaneForward(kSourcePanes[0]);
        auto* source = dynamic_cast<SourcePane*>(window.FindPane(kSourcePanes[0]));
        EXPECT_NE(source, nullptr);
        source->EnsureWindow();
        return *source->Window();
    }
    /// Source 1's "+" with `file` chosen in the file dialog.
    void Open(const std::filesystem::path& file)
    {
        auto* source = dynamic_cast<SourcePane*>(window.FindPane(kSourcePanes[0]));
        SourceWindow();
        ASSERT_NE(source, nullptr);
        source->Ports().chooseFile = [file](const std::string&, const std::string&) { return file.string(); };
        source->Window()->Grid().UserClickButton(properties::kSrcFileName, 1);
        ASSERT_TRUE(Engine().Files().IsFileOpen()) << Dump();
    }
    views::PlayerWidget& Player()
    {
        if (!window.FindPane(kPaneVideoEdit)) Press(33253);
        auto* pane = dynamic_cast<PlayerPane*>(window.FindPane(kPaneVideoEdit));
        EXPECT_NE(pane, nullptr);
        pane->EnsureWindow();
        pane->Player()->UpdateControls();
        return *pane->Player();
    }
    /// The picture source 1's view paints now.
    Shown Look(const test::MovingDisc& scene)
    {
        Shown s;
        int w = 0, h = 0;
        if (!app.compositor || !app.compositor->CopyComposedCell(0, cell_, &w, &h) || w <= 0) return s;
        double dx = 0, dy = 0, rx = 0, ry = 0;
        int dark = 0, red = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = cell_.data() + (static_cast<std::size_t>(y) * w + x) * 4;  // B G R A
                if (p[0] < 90 && p[1] < 90 && p[2] < 90) dx += x, dy += y, ++dark;
                if (p[2] > 150 && p[1] < 90 && p[0] < 90) rx += x, ry += y, ++red;
            }
        if (dark == 0) return s;
        const double scale = static_cast<double>(w) / scene.width;
        const double cx = dx / dark, cy = dy / dark;
        s.disc = true;
        s.frame = scene.FrameAt((cx + 0.5) / scale);
        s.centreOnDisc = red > 0 && std::hypot(rx / red - cx, ry / red - cy) <= scene.radius * scale;
        return s;
    }
    std::string Dump() const { return program.Log(); }
    ChannelEngine& Engine() { return *app.channels.Slot(0)->Engine(); }

    test::TempDir dir{"brennot-file-playback"};
    test::AssembledProgram program{FilesStart(dir.path())};
    AppContext& app = program.App();
    MainWindow& window = program.Window();

private:
    std::vector<std::uint8_t> cell_;
};

struct Video {
    const char* name;
    int fps;
    /// Writes the file into the rig's folder; empty, or what failed.
    std::function<std::string(PlayRig&, const std::filesystem::path&, const test::MovingDisc&)> make;
    const char* file;
    /// The program's own recording: step and slider work while paused.
    bool recorded;
};

std::string Encoded(const std::filesystem::path& path, const test::MovingDisc& scene, AVPixelFormat pixels)
{
    return test::EncodeVideo(path, scene, "libx264", pixels);
}

const Video kVideos[] = {
    {"H264_444", 15,
     [](PlayRig&, const std::filesystem::path& p, const test::MovingDisc& s) {
         return Encoded(p, s, AV_PIX_FMT_YUV444P);
     },
     "disc-444.mp4", false},
    {"H264_420", 25,
     [](PlayRig&, const std::filesystem::path& p, const test::MovingDisc& s) {
         return Encoded(p, s, AV_PIX_FMT_YUV420P);
     },
     "disc-420.mp4", false},
    {"ProgramRecording", 20,
     [](PlayRig& rig, const std::filesystem::path& p, const test::MovingDisc& s) {
         // The recorder's writer with the source's settings, as a recording
         // made with this experiment carries them.
         test::WriteProgramRecording(rig.window.Core().Settings(), 0, p, s.frames, s.fps, s.width, s.height,
                                     [&s](int n, std::span<std::uint8_t> uyvy) { s.PaintUyvy(n, uyvy); });
         return std::string(::testing::Test::HasFatalFailure() ? "not written" : "");
     },
     "disc.avi", true},
};

void PrintTo(const Video& video, std::ostream* out) { *out << video.name; }

class FilePlayback : public ::testing::TestWithParam<Video> {};

TEST_P(FilePlayback, PicturesFollowTheFileAtItsRateWithTheCentreOnTheObject)
{
    const Video& video = GetParam();
    PlayRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.MakeExperiment());
    test::MovingDisc scene;
    scene.fps = video.fps;
    const std::filesystem::path file = rig.dir.path() / video.file;
    ASSERT_EQ(video.make(rig, file, scene), "");
    ASSERT_NO_FATAL_FAILURE(rig.Open(file));
    ASSERT_TRUE(test::WaitUntil([&] { return rig.Look(scene).frame == 0; })) << rig.Dump();

    // Played: the pictures step through the file's frames at its rate, the
    // centre on the disc in each.
    ASSERT_NO_FATAL_FAILURE(rig.Press(32939));
    struct Sample {
        double seconds;
        Shown shown;
    };
    std::vector<Sample> samples;
    const auto start = Clock::now();
    // Played for 1.2 s, short of the file's end at every rate in the table;
    // the pictures are sampled every 10 ms, the rate measured over them.
    while (Clock::now() - start < std::chrono::milliseconds(1200)) {
        QTest::qWait(10);  // the sampling period of the rate measured
        const Shown s = rig.Look(scene);
        if (s.disc) samples.push_back({std::chrono::duration<double>(Clock::now() - start).count(), s});
    }
    ASSERT_NO_FATAL_FAILURE(rig.Press(32940));
    ASSERT_GE(samples.size(), 10u) << rig.Dump();
    int distinct = 0, previous = -1, misplaced = 0;
    for (const Sample& s : samples) {
        EXPECT_GE(s.shown.frame, previous) << "the pictures went back at " << s.seconds << " s";
        if (s.shown.frame != previous) ++distinct;
        previous = std::max(previous, s.shown.frame);
        misplaced += !s.shown.centreOnDisc;
    }
    // The first and the last picture that came new, and when.
    const auto firstNew = std::find_if(samples.begin(), samples.end(),
                                       [&](const Sample& s) { return s.shown.frame > samples.front().shown.frame; });
    ASSERT_NE(firstNew, samples.end()) << "the picture stayed on frame " << samples.front().shown.frame;
    const auto lastNew = std::find_if(samples.begin(), samples.end(),
                                      [&](const Sample& s) { return s.shown.frame == samples.back().shown.frame; });
    ASSERT_GT(lastNew->seconds, firstNew->seconds + 0.5);
    const double rate = (lastNew->shown.frame - firstNew->shown.frame) / (lastNew->seconds - firstNew->seconds);
    EXPECT_GT(rate, 0.6 * video.fps);
    EXPECT_LT(rate, 1.3 * video.fps);
    // Every frame is drawn up to 20 a second, a frame every 50 ms above.
    const int played = samples.back().shown.frame - samples.front().shown.frame + 1;
    EXPECT_GE(distinct, played * std::min(video.fps, 20) / video.fps / 2) << played << " frames played";
    EXPECT_EQ(misplaced, 0) << "of " << samples.size() << " pictures";

    // Paused: step and slider move the picture on the program's own
    // recording, and are disabled on other files. The frame the clock
    // released before the pause is through once the file stands on the
    // clock's frame and (on the recording) the picture shows it.
    ASSERT_TRUE(test::WaitUntil([&] { return rig.Engine().Files().GetFilePlayState() == kPlayPaused; }));
    ASSERT_TRUE(test::WaitUntil([&] {
        const EngineFiles& files = rig.Engine().Files();
        const int position = files.GetFilePosition();
        const int target = rig.app.engine.playback.targetFrame.load();
        return position >= std::min(target + 1, files.GetFileFrameCount()) &&
               (!video.recorded || rig.Look(scene).frame == position - 1);
    }));
    const int paused = rig.Look(scene).frame;
    views::PlayerWidget& player = rig.Player();
    QToolButton* back = player.Button(0);
    QToolButton* forward = player.Button(1);
    EXPECT_TRUE(player.Button(2)->isEnabled());
    EXPECT_EQ(back->isEnabled(), video.recorded);
    EXPECT_EQ(forward->isEnabled(), video.recorded);
    EXPECT_EQ(player.Slider()->isEnabled(), video.recorded);
    if (!video.recorded) return;
    ASSERT_LT(paused, scene.frames - 2);
    forward->click();
    EXPECT_TRUE(test::WaitUntil([&] { return rig.Look(scene).frame == paused + 1; })) << rig.Look(scene).frame;
    back->click();
    back->click();
    EXPECT_TRUE(test::WaitUntil([&] { return rig.Look(scene).frame == paused - 1; })) << rig.Look(scene).frame;
    // Dragged to the 31st frame.
    QSlider* slider = player.Slider();
    slider->setSliderDown(true);
    slider->setSliderPosition(31);
    slider->setSliderDown(false);
    EXPECT_TRUE(test::WaitUntil([&] { return rig.Look(scene).frame == 30; })) << rig.Look(scene).frame;
}

INSTANTIATE_TEST_SUITE_P(Videos, FilePlayback, ::testing::ValuesIn(kVideos),
                         [](const ::testing::TestParamInfo<Video>& info) { return std::string(info.param.name); });

// Close Video Files leaves the Source window naming no file, and its "x"
// closes nothing a second time.
TEST(FilePlaybackClose, CloseVideoFilesEmptiesTheSourceWindow)
{
    PlayRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.MakeExperiment());
    test::MovingDisc scene;
    scene.frames = 5;
    const std::filesystem::path file = rig.dir.path() / "disc.mp4";
    ASSERT_EQ(Encoded(file, scene, AV_PIX_FMT_YUV420P), "");
    ASSERT_NO_FATAL_FAILURE(rig.Open(file));
    properties::PropItem* name = rig.SourceWindow().Grid().Find(properties::kSrcFileName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->ValueText(), file.string());
    EXPECT_TRUE(name->IsButtonEnabled(2));

    ASSERT_NO_FATAL_FAILURE(rig.Press(33016));
    EXPECT_FALSE(rig.Engine().Files().IsFileOpen());
    name = rig.SourceWindow().Grid().Find(properties::kSrcFileName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->ValueText(), "");
    EXPECT_FALSE(name->IsButtonEnabled(2));
    rig.SourceWindow().Grid().UserClickButton(properties::kSrcFileName, 2);
    EXPECT_EQ(rig.program.Logged("C109"), 1) << rig.Dump();
}

// A label changed in the Source window has the frame of a recording, which
// carries its labels as it was processed, processed again; another file's
// frame stays as it was.
TEST(FilePlaybackLabels, ALabelChangedInTheSourceWindowHasARecordingsFrameProcessedAgain)
{
    for (const Video& video : {kVideos[2], kVideos[1]}) {
        SCOPED_TRACE(video.name);
        PlayRig rig;
        ASSERT_NO_FATAL_FAILURE(rig.MakeExperiment());
        test::MovingDisc scene;
        scene.frames = 5;
        const std::filesystem::path file = rig.dir.path() / video.file;
        ASSERT_EQ(video.make(rig, file, scene), "");
        ASSERT_NO_FATAL_FAILURE(rig.Open(file));
        ASSERT_TRUE(test::WaitUntil([&] { return rig.Look(scene).frame == 0; })) << rig.Dump();
        ASSERT_TRUE(test::WaitUntil([&] {
            std::lock_guard<ChannelEngine> guard(rig.Engine());
            return rig.Engine().Files().LastFrame() == 0;
        }));
        rig.SourceWindow().Grid().UserChooseEnum(settings::setting::kTimecodeCorner.item, 3);
        std::lock_guard<ChannelEngine> guard(rig.Engine());
        EXPECT_EQ(rig.Engine().Display().GetTimecodeLocation(), 3);
        EXPECT_EQ(rig.Engine().Files().LastFrame(), video.recorded ? -1 : 0);
    }
}

}  // namespace
}  // namespace brennot::frame
