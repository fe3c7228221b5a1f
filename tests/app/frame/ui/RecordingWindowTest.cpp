// Recordings made from the main window: two simulated cameras with the
// simulated box, real recorders, a data folder and a current experiment.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/PropertyPanes.h"
#include "app/frame/ui/RecordingDialogs.h"
#include "engine/channel/ChannelEngine.h"
#include "properties/PropWndEvents.h"
#include "settings/SettingRecord.h"
#include "properties/ui/PropPaneScene.h"
#include "engine/events/HZN_InputEvent.h"
#include "support/RecordingWindowRig.h"

namespace brennot::frame {
namespace {

using test::WaitFor;

/// The rig with an input event "Lever" on line 0.
struct RecordingWindow : test::RecordingWindowRig {
    RecordingWindow() : RecordingWindowRig("brennot-recording-window", 7300)
    {
        std::lock_guard<platform::RecursiveLock> guard(app.engine.events.Lock());
        auto input = std::make_unique<HZN_InputEvent>();
        input->name = "Lever";
        input->inputLine = 0;
        app.engine.events.inputEvents.push_back(std::move(input));
    }
    void SetInput(bool high) { app.simulatedBoard->SetInput(0, high); }
    RecordingStartStop& Conditions() { return app.engine.events.schedule; }
};

TEST(RecordingWindow, ArmedCamerasStartAtTheInputAndStopAfterTheirTime)
{
    RecordingWindow w;
    ASSERT_EQ(w.window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
    ASSERT_NE(w.app.simulatedBoard, nullptr);
    w.Conditions().startKind = RecordingStartStop::kAtInputEvent;
    w.Conditions().startInputEvent = 0;
    w.Conditions().stopKind = RecordingStartStop::kAfterTime;
    w.Conditions().stopHours = w.Conditions().stopMinutes = 0;
    w.Conditions().stopSeconds = 5;

    w.PressDvr(32812);
    ASSERT_TRUE(w.Controller().IsArmed());
    EXPECT_EQ(w.Count("C224", "Waiting to start recording"), 1);
    EXPECT_FALSE(w.Writing(0) || w.Writing(1));

    w.SetInput(true);
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    w.SetInput(false);
    EXPECT_EQ(w.Count("C134"), 1);
    EXPECT_EQ(w.Count("C141", "Recording \"Session1_1\" started"), 1);
    EXPECT_EQ(w.Count("C141", "Recording \"Session1_2\" started"), 1);
    ASSERT_NE(w.app.experiments.CurrentExperiment(), nullptr);
    EXPECT_EQ(w.app.experiments.CurrentExperiment()->sessions.size(), 2u);

    // After 00:00:05 of recording the stop; the recorders close, and the
    // next recording is prepared once for both.
    ASSERT_TRUE(WaitFor([&] { return w.Count("C142") == 2; }));
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && w.Count("C224") == 2; }));
    // A second preparation could only follow a later report of the
    // recorders: once they are idle and what they posted is handled, none
    // is to come.
    for (int s : {0, 1}) {
        ChannelRecorder* recorder = w.Engine(s).Recording().Recorder();
        ASSERT_NE(recorder, nullptr) << s;
        ASSERT_TRUE(recorder->WaitUntilWriterIdle(60000)) << s;
    }
    ASSERT_TRUE(WaitFor([&] { return w.app.messages.size() == 0; }));
    EXPECT_EQ(w.Count("C224"), 2);
    EXPECT_TRUE(w.Controller().IsArmed());
    for (const char* name : {"Session1_1.AVI", "Session1_1.bntk", "Session1_2.AVI", "Session1_2.bntk"})
        EXPECT_TRUE(std::filesystem::exists(w.Folder() / name)) << name;
    EXPECT_GT(std::filesystem::file_size(w.Folder() / "Session1_1.AVI"), 0u);

    // The prepared recording starts at the next input and stops after its
    // time as the first did.
    w.SetInput(true);
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    w.SetInput(false);
    EXPECT_EQ(w.Count("C141", "Recording \"Session2_1\" started"), 1);
    ASSERT_TRUE(WaitFor([&] { return w.Count("C142") == 4; }));
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && w.Count("C224") == 3; }));
    EXPECT_TRUE(w.Controller().IsArmed());
    EXPECT_TRUE(std::filesystem::exists(w.Folder() / "Session2_2.AVI"));

    // Disarm: the prepared next session goes with its files.
    w.PressDvr(32812);
    EXPECT_FALSE(w.Controller().IsArmed());
    EXPECT_EQ(w.Count("C136", "Remote control disabled"), 1);
    EXPECT_FALSE(std::filesystem::exists(w.Folder() / "Session3_1.AVI"));
}

// The values dialog of an experiment with session variables: Cancel arms
// nothing and holds no later input start back; OK arms.
TEST(RecordingWindow, AfterACancelledValuesDialogAnInputStartStillStarts)
{
    RecordingWindow w;
    {
        auto dose = std::make_unique<HZN_IntDescr>();
        dose->SetName("Dose");
        w.app.experiments.CurrentExperiment()->templates.Add(std::move(dose));
    }
    w.Conditions().startKind = RecordingStartStop::kAtInputEvent;
    w.Conditions().startInputEvent = 0;
    int dialogs = 0;
    w.window.runRecordingDialog = [&](QDialog& dialog) {
        ++dialogs;
        if (dialogs == 1) return false;  // Cancel
        auto* values = dynamic_cast<SessionValuesDialog*>(&dialog);
        EXPECT_NE(values, nullptr);
        if (!values) return false;
        if (dialogs <= 3) {
            EXPECT_EQ(values->windowTitle().toStdString(),
                      "Enter Variable Values for Session 1 from Camera " + std::to_string(dialogs - 1));
        }
        values->Grid()->item(0, 1)->setText(QStringLiteral("5"));
        values->accept();
        return values->result() == QDialog::Accepted;
    };
    w.PressDvr(32812);
    EXPECT_FALSE(w.Controller().IsArmed());
    EXPECT_FALSE(w.window.Core().Recording().Namer().NamingDialogOpen());
    w.PressDvr(32812);
    ASSERT_TRUE(w.Controller().IsArmed());
    EXPECT_EQ(dialogs, 3);  // the second camera's session too

    w.SetInput(true);
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    w.SetInput(false);
    const HZN_Experiment& e = *w.app.experiments.CurrentExperiment();
    ASSERT_EQ(e.sessions.size(), 2u);
    ASSERT_FALSE(e.sessions[0]->variables.values.empty());
    EXPECT_EQ(e.sessions[0]->variables.values[0]->GetIntValue(), 5);

    // Stop by hand while armed: the recorders close and the next is prepared once.
    w.PressDvr(32815);
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && w.Count("C142") >= 2; }));
}

// A stop input (event 8) stops every source; a source recorded on its own
// stops alone at its stop time (event 7).
TEST(RecordingWindow, StopInputStopsAllAndTheStopTimeTheSourceAlone)
{
    RecordingWindow w;
    {
        std::lock_guard<platform::RecursiveLock> guard(w.app.engine.events.Lock());
        auto stop = std::make_unique<HZN_InputEvent>();
        stop->name = "Door";
        stop->inputLine = 1;
        w.app.engine.events.inputEvents.push_back(std::move(stop));
    }
    w.Conditions().startKind = RecordingStartStop::kAtInputEvent;
    w.Conditions().startInputEvent = 0;
    w.Conditions().stopKind = RecordingStartStop::kAtInputEvent;
    w.Conditions().stopInputEvent = 1;
    w.PressDvr(32812);
    ASSERT_TRUE(w.Controller().IsArmed());
    w.SetInput(true);
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    w.SetInput(false);
    w.app.simulatedBoard->SetInput(1, true);
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1); }));
    w.app.simulatedBoard->SetInput(1, false);
    ASSERT_TRUE(WaitFor([&] { return w.Count("C142") == 2; }));
    w.PressDvr(32812);  // disarm
    ASSERT_FALSE(w.Controller().IsArmed());

    // Camera 2 alone, by its own Record command, for one second.
    w.Conditions().startKind = RecordingStartStop::kByHand;
    w.Conditions().stopKind = RecordingStartStop::kAfterTime;
    w.Conditions().stopHours = w.Conditions().stopMinutes = 0;
    w.Conditions().stopSeconds = 1;
    w.Conditions().UpdateSeconds();
    ASSERT_TRUE(WaitFor([&] { return w.Count("C224") >= 2; }));  // the next recording was prepared, then dropped
    QAction* record = w.window.FindCommand(33152);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        w.window.UpdateCommands();
        return record->isEnabled();
    }));
    record->trigger();
    ASSERT_TRUE(WaitFor([&] { return w.Writing(1); }));
    EXPECT_FALSE(w.Writing(0));
    EXPECT_EQ(w.Count("C141", "Recording \"Session2_2\" started"), 1);
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(1) && w.Count("C142") == 3; }));
    EXPECT_TRUE(std::filesystem::exists(w.Folder() / "Session2_2.AVI"));
    EXPECT_FALSE(std::filesystem::exists(w.Folder() / "Session2_1.AVI"));
}

// What a recording is made with cannot change while it runs: the Global
// Config window's recording items and the Source windows are read-only
// from the start (before the recorders report) to the recorders' close.
TEST(RecordingWindow, SettingsWindowsAreLockedFromTheStartToTheStop)
{
    RecordingWindow w;
    auto shown = [&w](int id) {
        w.window.BringPaneForward(id);
        zorvui::ZorvPane* pane = w.window.FindPane(id);
        if (pane) pane->EnsureWindow();
        return pane;
    };
    auto* global = dynamic_cast<GlobalConfigPane*>(shown(kPaneGlobalConfig));
    auto* source = dynamic_cast<SourcePane*>(shown(kSourcePanes[1]));
    ASSERT_TRUE(global && global->Window() && source && source->Window());
    // The tracking events of the source too.
    {
        ChannelEngine& engine = *w.app.channels.Slot(1)->Engine();
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Events().AddTrackEvent();
    }
    auto* events = qobject_cast<properties::PropPaneEvents*>(shown(kTrackingEventPanes[1]));
    ASSERT_TRUE(events && events->Window());
    events->Window()->RebuildGrid();
    auto eventLocked = [&] {
        const properties::PropItem* name = events->Window()->Grid().Find(properties::EventItem(0, properties::kEvName));
        return name && name->IsReadOnly();
    };
    auto locked = [&] {
        const properties::PropItem* folder = global->Window()->Grid().Find(properties::kGlobalRecFolder);
        const properties::PropItem* gain = source->Window()->Grid().Find(settings::setting::kCameraGain.item);
        return std::pair(folder && folder->IsReadOnly(), gain && gain->IsReadOnly());
    };
    EXPECT_EQ(locked(), std::pair(false, false));
    EXPECT_FALSE(eventLocked());

    w.PressDvr(w.kRecord);
    EXPECT_EQ(locked(), std::pair(true, true));
    EXPECT_TRUE(eventLocked());
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    EXPECT_EQ(locked(), std::pair(true, true));
    EXPECT_TRUE(eventLocked());

    w.PressDvr(w.kStop);
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && w.Count("C142") == 2; }));
    EXPECT_TRUE(WaitFor([&] { return locked() == std::pair(false, false); }));
    EXPECT_TRUE(WaitFor([&] { return !eventLocked(); }));
}

// Record and Stop of every camera restart and stop the box's frame counter
// (written 0 then 1 at the start, 0 at the stop).
TEST(RecordingWindow, RecordAndStopRestartAndStopTheBoxsFrameCounter)
{
    RecordingWindow w;
    auto counterWrites = [&w] {
        std::vector<std::uint32_t> values;
        for (const auto& write : w.app.simulatedBoard->RegisterWrites())
            if (write.address == 80) values.push_back(write.value);
        return values;
    };
    ASSERT_TRUE(counterWrites().empty());
    w.PressDvr(w.kRecord);
    ASSERT_TRUE(WaitFor([&] { return w.Writing(0) && w.Writing(1); }));
    EXPECT_EQ(counterWrites(), (std::vector<std::uint32_t>{0, 1}));
    w.PressDvr(w.kStop);
    ASSERT_TRUE(WaitFor([&] { return !w.Writing(0) && !w.Writing(1) && w.Count("C142") == 2; }));
    EXPECT_EQ(counterWrites(), (std::vector<std::uint32_t>{0, 1, 0}));
}

TEST(RecordingWindow, ConditionsAndEquipmentDialogsApplyOnOkOnly)
{
    RecordingWindow w;
    const RecordingStartStop before = w.Conditions();
    w.window.runRecordingDialog = [](QDialog&) { return false; };
    w.PressDvr(33278);
    EXPECT_EQ(w.Conditions().stopKind, before.stopKind);
    EXPECT_EQ(w.Conditions().stopTotalSeconds, before.stopTotalSeconds);

    w.window.runRecordingDialog = [](QDialog& dialog) {
        auto* conditions = dynamic_cast<StartStopDialog*>(&dialog);
        EXPECT_NE(conditions, nullptr);
        if (!conditions) return false;
        conditions->KindGroup(false)->button(2)->click();
        conditions->EventCombo(false)->setCurrentIndex(0);
        conditions->accept();
        return conditions->result() == QDialog::Accepted;
    };
    w.PressDvr(33278);
    EXPECT_EQ(w.Conditions().stopKind, RecordingStartStop::kAtInputEvent);
    EXPECT_EQ(w.Conditions().stopInputEvent, 0);
    // The engines test the stored conditions.
    EXPECT_EQ(w.app.engine.recording.stopKind.load(), RecordingStartStop::kAtInputEvent);

    w.window.runRecordingDialog = [](QDialog& dialog) {
        auto* equipment = dynamic_cast<EquipmentDialog*>(&dialog);
        EXPECT_NE(equipment, nullptr);
        if (!equipment) return false;
        equipment->Choices()->setCurrentIndex(1);
        return true;
    };
    QAction* command = w.window.FindCommand(32830);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        w.window.UpdateCommands();
        return command->isEnabled();
    }));
    command->trigger();
    EXPECT_EQ(w.window.Core().frameState.equipment, "External equipment controlled by Vorsk");
    EXPECT_EQ(w.Count("C106", "External equipment now configured as \"External equipment controlled by Vorsk\""), 1);
}

// The dialog's conditions are the ones a saved settings file keeps, and a
// load of that file gives them back to the program and to the engines.
TEST(RecordingWindow, TheConditionsDialogsChoiceIsSavedAndALoadBringsItBack)
{
    RecordingWindow w;
    w.window.askYesNo = [](const std::string&) { return true; };
    w.window.runRecordingDialog = [](QDialog& dialog) {
        auto* conditions = dynamic_cast<StartStopDialog*>(&dialog);
        if (!conditions) return false;
        conditions->KindGroup(true)->button(1)->click();
        QTest::keyClicks(conditions->TimeEdit(true, 1), "2");  // 00:02:30
        conditions->KindGroup(false)->button(2)->click();
        conditions->EventCombo(false)->setCurrentIndex(0);
        conditions->accept();
        return conditions->result() == QDialog::Accepted;
    };
    w.PressDvr(33278);
    const std::filesystem::path file = w.dir.path() / "conditions.bnst";
    w.window.chooseSettingsFile = [&file](bool, const std::string&, const std::string&) { return file.string(); };
    w.window.RouteCommand(32774);  // Save Settings As
    ASSERT_TRUE(std::filesystem::exists(file));

    namespace setting = settings::setting;
    const settings::SettingsContext ctx = w.window.Core().Settings();
    settings::SetRecordingConditions(ctx, RecordingStartStop{});
    EXPECT_EQ(w.app.engine.recording.stopKind.load(), RecordingStartStop::kByHand);
    w.window.RouteCommand(32775);  // Load Settings
    EXPECT_EQ(w.Conditions().startKind, RecordingStartStop::kAfterTime);
    EXPECT_EQ(w.Conditions().startMinutes, 2);
    EXPECT_EQ(w.Conditions().startTotalSeconds, 150.0);
    EXPECT_EQ(w.Conditions().stopKind, RecordingStartStop::kAtInputEvent);
    EXPECT_EQ(w.Conditions().stopInputEvent, 0);
    EXPECT_EQ(GetSetting(setting::kStopInput, ctx), 0);
    // The engines test the loaded conditions.
    EXPECT_EQ(w.app.engine.recording.startKind.load(), RecordingStartStop::kAfterTime);
    EXPECT_EQ(w.app.engine.recording.stopKind.load(), RecordingStartStop::kAtInputEvent);
    EXPECT_EQ(w.app.engine.recording.stopInputIndex.load(), 0);
}

}  // namespace
}  // namespace brennot::frame
