// A lab user's first session through the main window: live tracking with a
// changed threshold, a short recording into the experiment, the recording
// played back in the file configuration, and the settings saved and loaded.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PlayerPane.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/VideoFileReader.h"
#include "properties/GlobalConfigWindow.h"
#include "recording/trigbox/SimulatedFpgaBoard.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "platform/FileOps.h"
#include "properties/ui/PropPaneTracker.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "support/AssembledProgram.h"
#include "support/FirstExperiment.h"
#include "support/QtWait.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"
#include "views/ui/VideoView.h"

namespace brennot::frame {
namespace {

using properties::TrackerId;

bool WaitFor(const std::function<bool()>& done) { return test::WaitUntil(done, 60000); }

struct UserRig {
    UserRig() { EXPECT_TRUE(program.Assembled()) << program.BoxMessages(); }
    /// The experiment the user would pick in the Experiments pane.
    void MakeExperiment() { test::MakeFirstExperiment(app, window, dir.path() / "data"); }
    /// As the Experiments pane picks it.
    void Pick()
    {
        ASSERT_TRUE(window.Core().Experiments().SelectExperiment(0)) << Dump();
        window.UpdateCommands();
    }
    /// The user's click, as soon as the window shows the command.
    void Press(int id) { program.Press(id); }
    int Count(const std::string& code) const
    {
        int n = 0;
        for (int i = first + 1; i <= app.log.Newest(); ++i) n += app.log.GetRecordCode(i) == code;
        return n;
    }
    std::string Dump() const
    {
        std::string all;
        for (int i = first + 1; i <= app.log.Newest(); ++i)
            all += app.log.GetRecordCode(i) + " " + app.log.GetRecordMessage(i) + "\n";
        return all;
    }
    ChannelEngine& Engine() { return *app.channels.Slot(0)->Engine(); }

    test::TempDir dir{"brennot-user-path"};
    test::RoomyRecordingVolume volume;
    int first = zorvui::ZorvLog::Instance()->Newest();
    test::AssembledProgram program{test::UserOptions(dir.path())};
    AppContext& app = program.App();
    MainWindow& window = program.Window();
};

TEST(UserPath, ThresholdRecordPlaybackAndSettings)
{
    UserRig u;
    u.MakeExperiment();
    // The tracker window takes a new threshold and the engine tracks with it.
    u.window.BringPaneForward(kTrackingPanes[0]);
    auto* tracker = qobject_cast<properties::PropPaneTracker*>(u.window.FindPane(kTrackingPanes[0]));
    ASSERT_NE(tracker, nullptr);
    tracker->EnsureWindow();
    ASSERT_NE(tracker->Window(), nullptr);
    properties::PropGridModel& grid = tracker->Window()->Grid();
    properties::PropItem* threshold = grid.Find(TrackerId(properties::kTrkContour, 0, 804));
    ASSERT_NE(threshold, nullptr);
    EXPECT_FALSE(threshold->IsReadOnly());
    grid.UserMoveSlider(threshold->Id(), 90);
    {
        std::lock_guard<ChannelEngine> guard(u.Engine());
        EXPECT_EQ(u.Engine().Tracking().BodySettings().GetBodyThreshold(), 90);
    }

    // A few seconds recorded with Record and Stop.
    u.Press(32813);
    ASSERT_TRUE(WaitFor([&] { return u.Engine().Recording().IsRecorderWriting(); })) << u.Dump();
    ChannelRecorder* recorder = u.Engine().Recording().Recorder();
    ASSERT_NE(recorder, nullptr);
    const std::uint32_t frames = static_cast<std::uint32_t>(u.Engine().Source().GetCameraFrameRate()) * 5 / 2;
    ASSERT_TRUE(WaitFor([&] { return recorder->GetVideoFramesWritten() >= frames; })) << u.Dump();
    u.Press(32815);
    ASSERT_TRUE(WaitFor([&] { return !u.Engine().Recording().IsRecorderWriting(); })) << u.Dump();
    ASSERT_TRUE(recorder->WaitUntilWriterIdle(60000));
    std::filesystem::path avi;
    const auto recorded = [&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(u.dir.path() / "data"))
            if (entry.path().extension() == ".avi" || entry.path().extension() == ".AVI") avi = entry.path();
        const auto* current = u.app.experiments.CurrentExperiment();
        return !avi.empty() && current && !current->sessions.empty();
    };
    EXPECT_TRUE(WaitFor(recorded)) << u.Dump();
    ASSERT_FALSE(avi.empty()) << u.Dump();
    ASSERT_NE(u.app.experiments.CurrentExperiment(), nullptr);
    EXPECT_EQ(u.app.experiments.CurrentExperiment()->sessions.size(), 1u) << u.Dump();

    // The file configuration: source 1 opens the recording from its Source window.
    QComboBox* combo = u.window.Combo(kComboVideoSource);
    ASSERT_NE(combo, nullptr);
    const int files = combo->findText(QStringLiteral("Files"));
    ASSERT_GE(files, 0);
    u.window.comboSelected(kComboVideoSource, files);
    ASSERT_EQ(u.window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
    u.Pick();
    u.app.experiments.SetSessionMode(kAddNewSessions);
    u.window.UpdateCommands();
    if (!u.app.channels.Slot(0)->Engine() || u.app.channels.Slot(0)->GetInputKind() != kInputFile) u.Press(33041);
    ASSERT_EQ(u.app.channels.Slot(0)->GetInputKind(), kInputFile) << u.Dump();
    u.window.BringPaneForward(kSourcePanes[0]);
    auto* source = dynamic_cast<SourcePane*>(u.window.FindPane(kSourcePanes[0]));
    ASSERT_NE(source, nullptr);
    source->EnsureWindow();
    ASSERT_NE(source->Window(), nullptr);
    source->Ports().chooseFile = [&](const std::string&, const std::string&) { return avi.string(); };
    source->Window()->Grid().UserClickButton(properties::kSrcFileName, 1);
    ASSERT_TRUE(u.Engine().Files().IsFileOpen()) << u.Dump();

    // Playback moves through the file; Pause and Stop hold it where it is.
    u.Press(32939);
    ASSERT_TRUE(WaitFor([&] { return u.Engine().Files().GetFilePosition() > 5; })) << u.Dump();
    for (int halt : {32940, 32941}) {
        u.Press(halt);
        const int state = halt == 32940 ? kPlayPaused : kPlayStopped;
        ASSERT_TRUE(WaitFor([&] { return u.Engine().Files().GetFilePlayState() == state; })) << halt;
        // The frame the clock released before the halt is through once the
        // file stands on the clock's frame.
        ASSERT_TRUE(WaitFor([&] {
            const auto& files = u.Engine().Files();
            const int target = u.app.engine.playback.targetFrame.load();
            return files.GetFilePosition() >= std::min(target + 1, files.GetFileFrameCount());
        })) << halt;
        const auto held = u.Engine().Files().GetFilePosition();
        // Half a second in which the position must not move: the stretch
        // itself is what is tested.
        QTest::qWait(500);
        EXPECT_EQ(u.Engine().Files().GetFilePosition(), held) << halt;
        if (halt == 32940) {
            u.Press(32939);
            ASSERT_TRUE(WaitFor([&] { return u.Engine().Files().GetFilePosition() > held + 3; })) << u.Dump();
        }
    }

    // The player pane shows the open file.
    u.Press(33253);
    auto* player = dynamic_cast<PlayerPane*>(u.window.FindPane(kPaneVideoEdit));
    ASSERT_NE(player, nullptr);
    player->EnsureWindow();
    ASSERT_NE(player->Player(), nullptr);
    EXPECT_NE(player->Player()->CountEdit()->text(), "No Video Loaded");
}

// A camera runs at the rate chosen in Global Config: the box's pulses pace
// it, and a recording at that rate keeps the wall clock in its declared
// rate, its frame count and the times of its data rows.
TEST(UserPath, RecordingsAtTheChosenFrameRateKeepTheClock)
{
    using Clock = std::chrono::steady_clock;
    UserRig u;
    u.MakeExperiment();
    u.window.BringPaneForward(kPaneGlobalConfig);
    auto* pane = dynamic_cast<GlobalConfigPane*>(u.window.FindPane(kPaneGlobalConfig));
    ASSERT_NE(pane, nullptr);
    pane->EnsureWindow();
    ASSERT_NE(pane->Window(), nullptr);
    properties::PropGridModel& grid = pane->Window()->Grid();
    auto recordings = [&] {
        std::set<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(u.dir.path() / "data"))
            if (entry.path().extension() == ".AVI") found.insert(entry.path());
        return found;
    };
    for (const int fps : {15, 25, 60}) {
        SCOPED_TRACE(fps);
        // An experiment's sessions keep the rate they were recorded at: each
        // rate records into an experiment of its own.
        if (fps != 15) test::MakeFirstExperiment(u.app, u.window, u.dir.path() / "data", "Rate" + std::to_string(fps));
        // The window gives the settings back once the last recording is through.
        ASSERT_TRUE(WaitFor([&] { return !grid.Find(settings::setting::kCameraFrameRate.item)->IsReadOnly(); }))
            << u.Dump();
        grid.UserChooseEnum(settings::setting::kCameraFrameRate.item, fps);
        ASSERT_EQ(u.Engine().Source().GetCameraFrameRate(), fps) << u.Dump();
        // A second at the new rate before the recording.
        const std::uint64_t processed = u.Engine().FrameStats().cameraFramesProcessed;
        ASSERT_TRUE(WaitFor([&] { return u.Engine().FrameStats().cameraFramesProcessed >= processed + fps; }));
        const std::set<std::filesystem::path> before = recordings();
        u.Press(32813);
        ASSERT_TRUE(WaitFor([&] { return u.Engine().Recording().IsRecorderWriting(); })) << u.Dump();
        const auto started = Clock::now();
        ChannelRecorder* recorder = u.Engine().Recording().Recorder();
        ASSERT_NE(recorder, nullptr);
        // Ten seconds of frames, those the machine could not take counted.
        const auto taken = [&] { return recorder->GetVideoFramesWritten() + recorder->GetDroppedFrameCount(); };
        ASSERT_TRUE(WaitFor([&] { return taken() >= 10u * fps; })) << u.Dump();
        u.Press(32815);
        ASSERT_TRUE(WaitFor([&] { return !u.Engine().Recording().IsRecorderWriting(); })) << u.Dump();
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        ASSERT_TRUE(recorder->WaitUntilWriterIdle(60000));
        std::filesystem::path avi;
        EXPECT_TRUE(WaitFor([&] {
            for (const auto& p : recordings())
                if (!before.count(p)) avi = p;
            return !avi.empty();
        }));
        ASSERT_FALSE(avi.empty()) << u.Dump();

        video::VideoFileReader video(avi, 0);
        ASSERT_TRUE(video.IsOpened()) << video.GetError();
        EXPECT_DOUBLE_EQ(video.GetFrameRate(), fps);
        DataFileReader rows;
        std::filesystem::path data = avi;
        ASSERT_TRUE(rows.Open(data.replace_extension(".bntk")));
        ASSERT_EQ(rows.RecordCount(), static_cast<std::uint32_t>(video.GetFrameCount()));
        ASSERT_GT(rows.RecordCount(), 1u);
        // Frames a loaded machine could not take are counted as dropped;
        // with them the recording spans the time it was running.
        const double frames = video.GetFrameCount() + static_cast<double>(recorder->GetDroppedFrameCount());
        EXPECT_NEAR(frames / fps, wall, 0.05 * wall + 0.2) << frames << " frames";
        const double first = rows.Record(0)->seconds;
        const double last = rows.Record(rows.RecordCount() - 1)->seconds;
        EXPECT_NEAR(last - first, wall, 0.05 * wall + 0.2);
        EXPECT_NEAR(rows.Record(1)->seconds - first, 1.0 / fps, 0.5 / fps);
    }
}

// The right button on the video is the video's own: the pane's docking menu
// must not take the context-menu event of the press, or the release that
// opens the video's menu (with Delete Shape, Copy Zone, Clear Track) is lost.
TEST(UserPath, RightClickOnTheVideoOpensTheVideosMenu)
{
    UserRig u;
    auto* pane = qobject_cast<views::VideoPane*>(u.window.FindPane(kVideoPanes[0]));
    ASSERT_NE(pane, nullptr);
    views::VideoView* view = pane->View();
    ASSERT_NE(view, nullptr);
    QSignalSpy docking(pane, &QWidget::customContextMenuRequested);
    // A menu that opens in place of the video's own is closed again.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    closer.start(50);
    const QPoint at(view->width() / 2, view->height() / 2);
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &press);
    EXPECT_EQ(docking.count(), 0);
    QStringList items;
    view->showMenu = [&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) items << a->text().remove('&');
    };
    QTest::mouseClick(view, Qt::RightButton, {}, at);
    EXPECT_TRUE(items.contains(QStringLiteral("Clear Track"))) << items.join(", ").toStdString();
    EXPECT_EQ(docking.count(), 0);
}

}  // namespace
}  // namespace brennot::frame
