#pragma once
// The program for recordings, assembled as main() does, offscreen: two simulated monochrome
// cameras with the simulated box, real recorders on a roomy volume, a
// temporary data folder with the current experiment "Maze" (overlay 0),
// and the log records the test made. Under the recording system's control
// the window also listens on its own link socket. Header-only.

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
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"

namespace brennot::test {

/// Waits (events delivered) until `done` holds; false after 60 s.
inline bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done, 60000); }

struct RecordingWindowRig {
    static constexpr int kDvrToolbar = 337;
    static constexpr int kArm = 32812, kRecord = 32813, kStop = 32815;

    /// `firstSerial`: the first camera's serial number (the second's is the next).
    RecordingWindowRig(const std::string& tag, int firstSerial, bool remote = false)
        : dir(tag), program(Options(dir, remote), [firstSerial](frame::AppContext& a) { AddCameras(a, firstSerial); })
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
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
    RecordingWindowRig(const RecordingWindowRig&) = delete;
    RecordingWindowRig& operator=(const RecordingWindowRig&) = delete;

    static frame::AppOptions Options(const TempDir& d, bool remote)
    {
        frame::AppOptions o;
        o.configFolder = d.path();
        o.simulatedTriggerBox = true;
        if (remote) {
            o.remoteRecordingControl = true;
            o.recordingLinkSocket = d / "run" / "link.sock";
        }
        return o;
    }
    static void AddCameras(frame::AppContext& app, int firstSerial)
    {
        for (int i = 0; i < 2; ++i) app.simulatedCameras.AddCamera({std::string(kFireflyMvMono), firstSerial + i, 30});
    }

    /// The experiment's folder, where local recordings go.
    std::filesystem::path Folder() const { return dir.path() / "data" / "Maze"; }
    /// Log records of this test whose code is `code` (any code when empty)
    /// and whose text starts with `text`.
    int Count(const std::string& code, const std::string& text = {}) const
    {
        int n = 0;
        for (int i = first + 1; i <= app.log.Newest(); ++i)
            n += (code.empty() || app.log.GetRecordCode(i) == code) && app.log.GetRecordMessage(i).rfind(text, 0) == 0;
        return n;
    }
    /// The user presses a button of the DVR toolbar.
    void PressDvr(int id)
    {
        QToolBar* bar = window.Toolbar(kDvrToolbar);
        ASSERT_NE(bar, nullptr);
        QAction* button = nullptr;
        // The rules read the state at most every 50 ms: the button once it shows.
        const bool shown = WaitUntil([&] {
            window.UpdateCommands();
            for (QAction* a : bar->actions())
                if (a->data().toInt() == id) button = a;
            return button && button->isVisible() && button->isEnabled();
        });
        ASSERT_NE(button, nullptr) << "no button " << id;
        ASSERT_TRUE(shown) << id;
        button->trigger();
    }
    ChannelEngine& Engine(int source) { return *app.channels.Slot(source)->Engine(); }
    bool Writing(int source) { return Engine(source).Recording().IsRecorderWriting(); }
    bool Prepared(int source) { return Engine(source).Recording().IsRecorderPrepared(); }
    recording::RecordingController& Controller() { return window.Core().Recording().Controller(); }

    TempDir dir;
    RoomyRecordingVolume volume;
    int first = zorvui::ZorvLog::Instance()->Newest();
    AssembledProgram program;
    frame::AppContext& app = program.App();
    frame::MainWindow& window = program.Window();
};

}  // namespace brennot::test
