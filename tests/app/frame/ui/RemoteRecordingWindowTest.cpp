// Recording under the recording system's control, from the main window:
// two simulated cameras with the simulated box, real recorders, and the
// simulated recording system over the program's socket.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameRemoteControl.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "recording/remote/RecordingSystemSimulator.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

constexpr int kDvrToolbar = 337;

bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(10);
    }
    return true;
}

struct RemoteWindow {
    RemoteWindow() : app(Options(dir)), window((AddCameras(app), app))
    {
        window.SetMessageBoxesShown(false);
        window.Start();
        window.resize(1400, 900);
        window.ShowFrame();
        window.Activate();
        // The Arm button's rule wants an experiment, though remote arming
        // itself checks none.
        auto e = std::make_unique<HZN_Experiment>();
        e->name = "Maze";
        e->number = 0;
        EXPECT_TRUE(CreateExperimentFolder(dir.path() / "data", *e, nullptr));
        app.experiments.SetRoot(dir.path() / "data");
        app.experiments.AddExperiment(std::move(e));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
        window.UpdateCommands();
    }
    ~RemoteWindow() { window.close(); }
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path();
        o.simulatedTriggerBox = true;
        o.remoteRecordingControl = true;
        o.recordingLinkSocket = d / "run" / "link.sock";
        return o;
    }
    static void AddCameras(AppContext& app)
    {
        for (int i = 0; i < 2; ++i) app.simulatedCameras.AddCamera({std::string(kFireflyMvMono), 7400 + i, 30});
    }
    int Count(const std::string& code, const std::string& text = {}) const
    {
        int n = 0;
        for (int i = first + 1; i <= app.log.Newest(); ++i)
            n += app.log.GetRecordCode(i) == code && app.log.GetRecordMessage(i).rfind(text, 0) == 0;
        return n;
    }
    bool Logged(const std::string& start) const
    {
        for (int i = first + 1; i <= app.log.Newest(); ++i)
            if (app.log.GetRecordMessage(i).rfind(start, 0) == 0) return true;
        return false;
    }
    void PressArm()
    {
        QTest::qWait(60);
        window.UpdateCommands();
        QToolBar* bar = window.Toolbar(kDvrToolbar);
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (a->data().toInt() == 32812) {
                ASSERT_TRUE(a->isVisible() && a->isEnabled());
                a->trigger();
                return;
            }
        FAIL() << "no Arm button";
    }
    bool Writing(int s) { return app.channels.Slot(s)->Engine()->Recording().IsRecorderWriting(); }
    bool Prepared(int s) { return app.channels.Slot(s)->Engine()->Recording().IsRecorderPrepared(); }
    recording::RemoteRecordingControl& Remote() { return window.Core().RemoteControl()->Control(); }
    std::filesystem::path Folder() { return window.Core().Recording().DataFolder(); }

    test::TempDir dir{"brennot-remote-window"};
    test::RoomyRecordingVolume volume;
    int first = zorvui::ZorvLog::Instance()->Newest();
    AppContext app;
    MainWindow window;
};

TEST(RemoteRecordingWindow, TheRecordingSystemStartsStopsAndNamesTheRecordingOfTwoCameras)
{
    RemoteWindow w;
    ASSERT_EQ(w.window.Core().VideoConfiguration(), kVideoConfigCameras);
    ASSERT_NE(w.window.Core().RemoteControl(), nullptr);
    recording::RecordingSystemSimulator sim;
    ASSERT_TRUE(sim.Connect(w.app.options.recordingLinkSocket));
    ASSERT_TRUE(WaitFor([&] { return w.Count("C511") == 1; }));

    w.PressArm();
    ASSERT_TRUE(w.Remote().IsArmed());
    EXPECT_EQ(w.Count("C135", "Armed for remote control - DVR control by Vantor Selvo system is now enabled"), 1);
    ASSERT_TRUE(w.Prepared(0) && w.Prepared(1));

    sim.SendTimeZero(4294967296ull);
    ASSERT_TRUE(WaitFor([&] { return w.Count("C185", "Recording time zero 4294967296 received") == 1; }));
    sim.SendFileName("rat12.avi");
    ASSERT_TRUE(WaitFor([&] { return w.Count("C186", "File name rat12.avi received") == 1; }));

    const int startsBefore = w.Count("C137");
    sim.Start();
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    ASSERT_TRUE(WaitFor([&] { return w.Count("C137") >= startsBefore + 2; }));
    QTest::qWait(300);  // a few frames

    sim.Stop();
    // (C183 is also the start-up's power-management line.)
    ASSERT_TRUE(WaitFor([&] { return w.Count("C183", "Temporary DVT file") == 2; }));
    EXPECT_EQ(w.Count("C140"), 2);
    EXPECT_EQ(w.Count("C181", "Temporary AVI file"), 2);
    for (const char* name : {"rat12_1.AVI", "rat12_1.bntk", "rat12_2.AVI", "rat12_2.bntk"})
        EXPECT_TRUE(std::filesystem::exists(w.Folder() / name)) << name;
    // The next recording is ready under new numbered names, armed still.
    ASSERT_TRUE(WaitFor([&] { return w.Prepared(0) && w.Prepared(1); }));
    EXPECT_TRUE(w.Remote().IsArmed());

    w.PressArm();  // every camera prepared: disarm
    EXPECT_FALSE(w.Remote().IsArmed());
    EXPECT_EQ(w.Count("C136", "Remote control disabled - DVR control by Vantor Selvo system is now disabled"), 1);

    sim.Start();  // not armed: discarded, with its box
    ASSERT_TRUE(WaitFor([&] { return w.Count("C127", "Remote start received and discarded") == 1; }));
    EXPECT_TRUE(w.Logged("C127 Unexpected remote start command received and discarded."));
    EXPECT_FALSE(w.Writing(0) || w.Writing(1));
}

}  // namespace
}  // namespace brennot::frame
