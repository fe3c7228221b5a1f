// The Event Statistics pane and the combination panes in the program as
// main() assembles it, with the simulated camera tracking its animal: a
// zone event's row colours and counts while the animal is in the zone, a
// double click shows the event in its editor, "Reset All Events" clears the
// counts, and the combination editors are read-only while recording.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/frame/FrameRecordingControl.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/sources/SourceChannel.h"
#include "properties/ui/PropPaneComb.h"
#include "properties/ui/PropPaneEventStat.h"
#include "properties/ui/PropPaneScene.h"
#include "support/AssembledProgram.h"
#include "support/FirstExperiment.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;
using properties::EventStatView;

fs::path PngFolder()
{
    const char* env = std::getenv("BRENNOT_PNG_DIR");
    const fs::path folder = env && *env ? fs::path(env) : fs::path(BRENNOT_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    return folder;
}

struct StatisticsRig {
    StatisticsRig()
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        test::MakeFirstExperiment(app, window, dir.path() / "data");
        EXPECT_TRUE(window.Core().Experiments().SelectExperiment(0));
        window.UpdateCommands();
    }
    ChannelEngine& Engine() { return *app.channels.Slot(0)->Engine(); }
    /// A zone over the right half of the frame (where the animal starts)
    /// and a zone event on it.
    void AddZoneEvent()
    {
        ChannelEngine& e = Engine();
        std::lock_guard<ChannelEngine> lock(e);
        const float w = static_cast<float>(e.GetFrameWidth());
        const float h = static_cast<float>(e.GetFrameHeight());
        {
            auto arena = e.Arena().CreateArena();
            arena->AddZone(std::make_unique<HZN_BasicZOI>(0))->name = "Right";
        }
        e.Arena().AddZoneRectangle(0, w * 0.775f, h * 0.5f, w * 0.225f, h * 0.5f, 0, 3);
        e.Arena().ArenaChanged();
        auto ev = e.Events().AddTrackEvent().Get();
        ev->target = kTargetZone;
        ev->zoneIndex = 0;
        ev->color = PackEventColor(220, 40, 40);
        ev->animate = true;
    }
    /// The windows show the sources again, as after a settings load.
    void Refresh() { window.RefreshTrackerWindows(); }
    int Occurrences()
    {
        std::lock_guard<ChannelEngine> lock(Engine());
        return Engine().Events().GetEvent(0)->computeBasic.occurrences;
    }

    test::TempDir dir{"brennot-event-statistics"};
    test::AssembledProgram program{test::UserOptions(dir.path())};
    AppContext& app = program.App();
    MainWindow& window = program.Window();
};

TEST(EventStatisticsPane, AZoneEventColoursAndCountsShowsItsEditorAndResets)
{
    StatisticsRig rig;
    rig.app.control.SetTrackingMode(TrackingType::kBody);
    rig.AddZoneEvent();
    rig.Refresh();
    ASSERT_TRUE(rig.window.RouteCommand(kPaneEventStatistics));  // View > Event Statistics
    auto* pane = qobject_cast<properties::PropPaneEventStat*>(rig.window.FindPane(kPaneEventStatistics));
    ASSERT_NE(pane, nullptr);
    pane->EnsureWindow();
    ASSERT_NE(pane->View(), nullptr);
    EventStatView& view = *pane->View();
    zorvui::GridTableModel& model = *pane->GridWidget()->TableModel();
    const auto cell = [&](int col, int row) { return model.IndexOf(col, row); };
    ASSERT_TRUE(test::WaitUntil([&] { return view.Rows().size() == 1; }, 20000));
    EXPECT_EQ(model.data(cell(properties::kStatCondition, 0), Qt::DisplayRole).toString(), "Present in \"Right\"");

    // The animal is tracked in the zone: the state cell takes the event's
    // colour and the count goes up.
    const QColor red(220, 40, 40);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return model.data(cell(properties::kStatCondition, 0), Qt::BackgroundRole).value<QColor>() == red &&
                   model.data(cell(properties::kStatCount, 0), Qt::DisplayRole).toString().toInt() >= 1;
        },
        30000))
        << "refreshes " << view.RefreshCount() << " count " << rig.Occurrences() << " value "
        << model.data(cell(properties::kStatValue, 0), Qt::DisplayRole).toString().toStdString();
    EXPECT_EQ(model.data(cell(properties::kStatValue, 0), Qt::DisplayRole).toString(), "Inside zone");

    // A double click on the row brings the events pane forward with the event selected.
    zorvui::GridView& grid = *pane->GridWidget();
    const QRect at = grid.visualRect(cell(properties::kStatTotalTime, 0));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at.center());
    ASSERT_TRUE(test::WaitUntil([&] {
        auto* events = qobject_cast<properties::PropPaneEvents*>(rig.window.FindPane(kTrackingEventPanes[0]));
        return events && events->Window() && events->Window()->SelectedEvent() == 0;
    }));

    // "Reset All Events", once the event's zone is gone, leaves every count at 0.
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        rig.Engine().Events().GetEvent(0)->zoneIndex = -1;
    }
    view.Grid().OnMenuStart(3, 0, 1);
    view.Grid().OnMenuCommand(3, 0, 1, properties::kMenuResetAll);
    ASSERT_TRUE(test::WaitUntil([&] { return rig.Occurrences() == 0; }));
    ASSERT_TRUE(test::WaitUntil(
        [&] { return model.data(cell(properties::kStatCount, 0), Qt::DisplayRole).toString() == "0"; }));
    EXPECT_EQ(model.data(cell(properties::kStatLastTime, 0), Qt::DisplayRole).toString(), "0.000");
}

TEST(EventStatisticsPane, CombinationPanesAddRowsAndAreReadOnlyWhileRecording)
{
    StatisticsRig rig;
    rig.app.control.SetTrackingMode(TrackingType::kBody);
    rig.AddZoneEvent();
    rig.Refresh();
    ASSERT_TRUE(rig.window.RouteCommand(kPaneEventStatistics));
    auto* stats = qobject_cast<properties::PropPaneEventStat*>(rig.window.FindPane(kPaneEventStatistics));
    ASSERT_NE(stats, nullptr);
    stats->EnsureWindow();
    ASSERT_TRUE(rig.window.RouteCommand(kCombinationEventPanes[0]));  // View > Source 1 > Combination Events
    auto* pane = qobject_cast<properties::PropPaneComb*>(rig.window.FindPane(kCombinationEventPanes[0]));
    ASSERT_NE(pane, nullptr);
    pane->EnsureWindow();
    ASSERT_NE(pane->Window(), nullptr);
    EXPECT_EQ(pane->GetPaneTitle(), "Combo 1");
    ASSERT_TRUE(pane->HandleCommand(properties::kCmdAddComb));
    properties::PropWndComb& comb = *pane->Window();
    comb.Grid().UserChooseEnum(properties::CombItem(0, properties::kCombOperation), 3);  // NOT
    comb.Grid().UserChooseEnum(properties::CombItem(0, properties::kCombEvent1), 2);
    std::string eventName;
    {
        std::lock_guard<ChannelEngine> lock(rig.Engine());
        eventName = rig.Engine().Events().GetEvent(0)->shortName;
    }
    EXPECT_EQ(comb.Grid().Find(properties::CombItem(0, properties::kCombFormula))->ValueText(), "!" + eventName);
    ASSERT_EQ(stats->View()->Rows().size(), 2u);
    EXPECT_EQ(stats->View()->Grid().Model().QuickGetText(properties::kStatType, 1), "Src 1 Comb");
    EXPECT_EQ(stats->View()->Grid().Model().QuickGetText(properties::kStatCondition, 1), "NOT");

    ASSERT_TRUE(rig.window.RouteCommand(kPaneGlobalCombo));  // View > Global Combo
    auto* global = qobject_cast<properties::PropPaneComb*>(rig.window.FindPane(kPaneGlobalCombo));
    ASSERT_NE(global, nullptr);
    global->EnsureWindow();
    EXPECT_EQ(global->GetPaneTitle(), "Global Combo");
    ASSERT_TRUE(global->HandleCommand(properties::kCmdAddGlobalComb));
    EXPECT_EQ(stats->View()->Rows().size(), 3u);

    // The statistics table's pick of the combination's row selects it.
    rig.window.SelectPaneItem(kCombinationEventPanes[0], 0);
    EXPECT_EQ(comb.SelectedCombination(), 0);

    const auto locked = [&] {
        return comb.Grid().Find(properties::CombItem(0, properties::kCombName))->IsReadOnly() &&
               global->Window()->Grid().Find(properties::CombItem(0, properties::kCombOperation))->IsReadOnly();
    };
    EXPECT_FALSE(locked());
    rig.window.Core().Recording().LockSettingsWindows();  // what a recording's start does
    EXPECT_TRUE(locked());
    EXPECT_FALSE(comb.StateOf(properties::kCmdAddComb).enabled);
    rig.window.Core().Recording().UnlockSettingsWindows();
    EXPECT_FALSE(locked());

    // Results of four sources at 100 frames a second (what the engines
    // post, 400 a second) give about 30 table refreshes a second.
    const int before = stats->View()->RefreshCount();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        for (int s = 0; s < 4; ++s) rig.app.messages.Post(engine_message::kResultsReady, 0, 0);
        QTest::qWait(10);  // the engines' pace of posting
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const int made = stats->View()->RefreshCount() - before;
    EXPECT_GT(made, 0);
    EXPECT_LE(made, static_cast<int>(seconds * 30.0) + 2) << made << " in " << seconds << " s";

    stats->GridWidget()->resize(1250, 130);  // every column in the picture
    EXPECT_TRUE(
        stats->GridWidget()->grab().save(QString::fromStdString((PngFolder() / "event-statistics-pane.png").string())));
    EXPECT_TRUE(pane->grab().save(QString::fromStdString((PngFolder() / "combination-pane.png").string())));
}

}  // namespace
}  // namespace brennot::frame
