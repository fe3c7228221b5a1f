/*
 * Drives the main window's switch between cameras and files against simulated cameras and trigger
 * boxes. ModesWindow adds the hardware while the program is assembled, then acts as the user
 * through the combo and the toolbar. Results are read from the source modes, the channels, the box
 * and the log, where only records made since the fixture began count. The last test sets file play
 * states directly and waits for the session mode combo to follow.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "app/frame/CommandBars.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "support/AssembledProgram.h"
#include "support/FirstExperiment.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

// None adds no box, Supported turns on the simulated box through the options, and RackMount puts a
// board into the library and opens it, which the window then refuses for cameras.
enum class Box { None, Supported, RackMount };

/// A context with `cameras` simulated colour cameras and the box asked for,
/// and its main window started, shown and activated without boxes.
struct ModesWindow {
    // Both helpers are static because they are used while the members are still being built. The
    // callback keeps its own copies of the arguments.
    ModesWindow(int cameras, Box box)
        : program(Options(dir, box), [cameras, box](AppContext& a) { AddHardware(a, cameras, box); })
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        // Brings buttons and combos up to date at once, so the tests need not wait for the timed
        // refresh.
        window.UpdateCommands();
        window.UpdateCombos();
    }
    static AppOptions Options(const test::TempDir& d, Box box)
    {
        AppOptions o;
        o.configFolder = d.path();
        o.simulatedTriggerBox = box == Box::Supported;
        return o;
    }
    static void AddHardware(AppContext& app, int cameras, Box box)
    {
        // Each camera gets a number of its own: two cameras are 7100 and 7101.
        for (int i = 0; i < cameras; ++i) app.simulatedCameras.AddCamera({std::string(kFireflyMvColor), 7100 + i, 30});
        if (box == Box::RackMount) {
            app.boardLibrary.AddBoard("RACK01",
                                      std::make_shared<recording::SimulatedFpgaBoard>("Vantor 07-12-A-20 0101"));
            // The board must be in the library before the box loads it, and the library must be
            // loaded before the box is opened.
            app.triggerBox.LoadLibrary(&app.boardLibrary);
            app.triggerBox.OpenBox();
        }
    }
    /// Whether a record since the start has this code (and, when given,
    /// begins with this text).
    bool Logged(const std::string& code, const std::string& text = {}) const
    {
        // Starts after the last record from before this window, because the log is shared by the
        // whole process and may hold those of earlier tests. Searching at position 0 only is a
        // test for a beginning, and the empty default text fits every message.
        for (int i = first + 1; i <= app.log.Newest(); ++i)
            if (app.log.GetRecordCode(i) == code && app.log.GetRecordMessage(i).rfind(text, 0) == 0) return true;
        return false;
    }
    /// A box's text (the window logs what it would show).
    bool Said(const std::string& text) const
    {
        // Looks at the message alone. A box's text carries its code in front, as in "C829 Cannot
        // switch", so a code followed by a space can be looked for here.
        for (int i = first + 1; i <= app.log.Newest(); ++i)
            if (app.log.GetRecordMessage(i).rfind(text, 0) == 0) return true;
        return false;
    }
    QStringList SourceItems()
    {
        QStringList items;
        for (int i = 0; i < window.Combo(kComboVideoSource)->count(); ++i)
            items << window.Combo(kComboVideoSource)->itemText(i);
        return items;
    }
    /// The user picks an item of the "Video Source" combo.
    void PickSource(const QString& item)
    {
        QComboBox* combo = window.Combo(kComboVideoSource);
        const int index = combo->findText(item);
        ASSERT_GE(index, 0);
        ASSERT_TRUE(combo->isEnabled());
        // The combo's own index is left alone, so the text a test reads afterwards is what the
        // window put there.
        window.comboSelected(kComboVideoSource, index);
    }
    /// The user presses a source button of the toolbar.
    void Press(int commandId)
    {
        // The button's state is refreshed first, since triggering a disabled action does nothing
        // in Qt and a stale state would hide that. A failed assertion leaves only this helper and
        // the test goes on.
        window.UpdateCommands();
        QAction* a = window.FindCommand(commandId);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << commandId;
        a->trigger();
    }
    test::TempDir dir{"brennot-modes-window"};
    // Must be read before the program is assembled, so it stands above it: the records of the
    // start itself are among those the tests look for.
    int first = zorvui::ZorvLog::Instance()->Newest();
    test::AssembledProgram program;
    AppContext& app = program.App();
    MainWindow& window = program.Window();
};

TEST(SourceModesWindow, WithoutACameraOnlyFilesAreOffered)
{
    // The box is usable here, so the missing camera is the only reason for falling back to files.
    ModesWindow w(0, Box::Supported);
    EXPECT_TRUE(w.Logged("C947", "No cameras found. Switching to File mode."));
    EXPECT_EQ(w.SourceItems(), QStringList{QStringLiteral("Files")});
    EXPECT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
}

TEST(SourceModesWindow, WithoutAUsableBoxTheCamerasAreRefused)
{
    struct Case {
        Box box;
        const char* startCode;
        const char* refusalCode;
        const char* refusal;
    };
    for (const Case& c :
         {Case{Box::None, "C816", "C829", "C829 Cannot switch to Camera mode, since Vantor Photometry Box"},
          Case{Box::RackMount, "C827", "C828", "C828 Cannot switch to Camera mode, since Rack Mount"}}) {
        ModesWindow w(1, c.box);
        EXPECT_TRUE(w.Logged(c.startCode)) << c.startCode;
        // The same code is looked for twice: above as the record's code, here as the beginning of
        // a box's text.
        EXPECT_TRUE(w.Said(std::string(c.startCode) + " ")) << c.startCode;
        EXPECT_EQ(w.SourceItems(), (QStringList{QStringLiteral("Cameras"), QStringLiteral("Files")}));
        EXPECT_EQ(w.window.Combo(kComboVideoSource)->currentText(), QStringLiteral("Files"));
        // Cameras stay on offer because one is present, and the refusal comes when they are
        // picked. Configuration and combo must then both still say files.
        w.PickSource(QStringLiteral("Cameras"));
        EXPECT_TRUE(w.Logged(c.refusalCode)) << c.refusalCode;
        EXPECT_TRUE(w.Said(c.refusal)) << c.refusal;
        EXPECT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
        EXPECT_EQ(w.window.Combo(kComboVideoSource)->currentText(), QStringLiteral("Files"));
    }
}

TEST(SourceModesWindow, TwoCamerasWithTheBoxAreSwitchedFromTheToolbar)
{
    ModesWindow w(2, Box::Supported);
    AppContext& app = w.app;
    EXPECT_TRUE(w.Logged("C130"));
    EXPECT_TRUE(w.Logged("C255"));
    ASSERT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
    ASSERT_TRUE(app.channels.IsCameraEnabled(0) && app.channels.IsCameraEnabled(1));
    // A camera counts as triggered only when two outputs are on, its own and the one four further:
    // for slot 1 these are channels 1 and 5. They are read under the box's lock.
    auto triggered = [&app](int slot) {
        std::lock_guard<platform::RecursiveLock> guard(app.triggerBox.Lock());
        return app.triggerBox.Channel(slot).enabled && app.triggerBox.Channel(slot + 4).enabled;
    };
    EXPECT_TRUE(triggered(1));

    // Cam 2 off: stopped, its trigger off.
    w.Press(33034);
    EXPECT_TRUE(w.Logged("C197", "Camera 2 stopped"));
    EXPECT_FALSE(app.channels.IsCameraEnabled(1));
    EXPECT_EQ(app.channels.Slot(1)->GetInputKind(), kInputNone);
    EXPECT_FALSE(triggered(1));
    EXPECT_FALSE(w.window.FindCommand(33034)->isChecked());

    // The first camera at another rate: Cam 2 on again takes it, and its trigger.
    app.channels.Slot(0)->SetChannelFrameRate(15, true);
    w.Press(33034);
    EXPECT_TRUE(w.Logged("C196", "Camera 2 started"));
    EXPECT_EQ(app.channels.Slot(1)->GetInputKind(), kInputCamera);
    {
        ChannelEngine& e = *app.channels.Slot(1)->Engine();
        EXPECT_EQ(e.Source().GetFrameRate(), 15);
    }
    EXPECT_EQ(app.channels.Slot(1)->GetFrameWidth(), app.channels.Slot(0)->GetFrameWidth());
    EXPECT_EQ(app.channels.Slot(1)->GetFrameHeight(), app.channels.Slot(0)->GetFrameHeight());
    EXPECT_TRUE(triggered(1));

    // The only camera in use stays.
    w.Press(33034);
    w.Press(33033);
    EXPECT_TRUE(w.Said("The only active Camera source cannot be deactivated."));
    EXPECT_TRUE(app.channels.IsCameraEnabled(0));
    EXPECT_EQ(app.channels.Slot(0)->GetInputKind(), kInputCamera);

    // Files: every camera released, the box's outputs off.
    w.PickSource(QStringLiteral("Files"));
    EXPECT_TRUE(w.Logged("C198", "Switched to File mode"));
    EXPECT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
    EXPECT_EQ(w.window.Combo(kComboVideoSource)->currentText(), QStringLiteral("Files"));
    for (int i = 0; i < FrameCore::kSourceCount; ++i) EXPECT_NE(app.channels.Slot(i)->GetInputKind(), kInputCamera);
    ASSERT_TRUE(test::WaitUntilShown(w.window));
    const QImage shot = w.window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/main_window_after_files_switch.png")));
}

// Choosing a session mode closes every file: the combo is live only while
// no file plays or records from its file, for a current experiment with
// sessions.
TEST(SourceModesWindow, TheSessionModeComboIsOffWhileFilesPlayOrRecord)
{
    ModesWindow w(0, Box::None);
    ASSERT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
    // A fatal failure inside the helper would otherwise return from the helper alone and leave no
    // current experiment to read on the next line.
    ASSERT_NO_FATAL_FAILURE(test::MakeFirstExperiment(w.app, w.window, w.dir.path() / "data"));
    // An empty session is enough: the combo's rule asks for sessions to exist.
    w.app.experiments.CurrentExperiment()->sessions.push_back(std::make_unique<HZN_Trial>());
    QComboBox* combo = w.window.Combo(kComboSessionMode);
    ASSERT_NE(combo, nullptr);
    ChannelEngine& engine = *w.app.channels.Slot(3)->Engine();  // any file source
    // Paused counts as not playing, so the combo is live again. The last row also shows that it
    // comes back after having been off.
    const struct {
        int playState;
        bool enabled;
    } rows[] = {{kPlayStopped, true}, {kPlayPlaying, false}, {kPlayRecordingFromFile, false}, {kPlayPaused, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.playState);
        // The state is set on the engine directly, with no file opened, so only the play state can
        // move the combo.
        engine.Files().SetFilePlayState(row.playState);
        // The combos follow their rules every 250 ms.
        EXPECT_TRUE(test::WaitUntil([&] { return combo->isEnabled() == row.enabled; }));
    }
}

}  // namespace
}  // namespace brennot::frame
