// What the assembled program's window arranges: the default layouts' panes
// get the heights their contents need, each installation keeps its own
// layout files, and a photometry installation without its cameras says
// which are missing.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QTest>
#include <QToolBar>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/StatusPanes.h"
#include "engine/log/ZorvLog.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "views/ui/PhotoGraphPane.h"

namespace brennot::frame {
namespace {

constexpr int kObjectContour = 32820;

frame::AppOptions Options(const std::filesystem::path& folder, bool photometry, bool cameras = true)
{
    frame::AppOptions o = test::UserOptions(folder);
    o.photometryMode = photometry;
    o.simulatedCamera = cameras;
    return o;
}

/// The dock layout settled, as the user first sees it.
void Settle(MainWindow& window) { ASSERT_TRUE(test::WaitUntilShown(window)); }

int HeightOf(MainWindow& window, int paneId)
{
    const zorvui::ZorvPane* pane = window.FindPane(paneId);
    return pane && pane->isVisible() ? pane->height() : 0;
}

/// Whether the command's button shows on a shown toolbar.
bool ButtonShown(MainWindow& window, int commandId)
{
    QAction* action = window.FindCommand(commandId);
    if (!action) return false;
    for (QToolBar* bar : window.findChildren<QToolBar*>()) {
        QWidget* button = bar->widgetForAction(action);
        if (button && bar->isVisible() && button->isVisible()) return true;
    }
    return false;
}

TEST(ProgramLayout, TheFilesLayoutGivesTheVideoMostOfItsColumn)
{
    test::TempDir dir{"brennot-files-layout"};
    test::AssembledProgram program{Options(dir.path(), false)};
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    // The user chooses Files in the "Video Source" combo, puts file 1 in
    // use and asks for the default layout of it.
    QComboBox* combo = window.Combo(kComboVideoSource);
    ASSERT_NE(combo, nullptr);
    window.comboSelected(kComboVideoSource, combo->findText(QStringLiteral("Files")));
    ASSERT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
    if (!program.App().channels.IsFileEnabled(0)) {
        ASSERT_TRUE(window.RouteCommand(33041));
    }
    ASSERT_TRUE(window.RouteCommand(zorvui::kCmdResetLayout));
    ASSERT_EQ(window.Core().SourceModes().SourcesInUse(), 1);
    Settle(window);

    const int video = HeightOf(window, kVideoPanes[0]);
    const int player = HeightOf(window, kPaneVideoEdit);
    const int definitions = HeightOf(window, kPaneBehaviourDefinitions);
    ASSERT_GT(player, 0);
    ASSERT_GT(definitions, 0);
    EXPECT_GT(video, (video + player + definitions) / 2) << video << " " << player << " " << definitions;
    EXPECT_GT(video, 2 * player);
    // The player still shows its slider, buttons and counter whole.
    QWidget* controls = window.FindPane(kPaneVideoEdit)->widget();
    ASSERT_NE(controls, nullptr);
    EXPECT_GE(controls->height(), controls->minimumSizeHint().height());
}

TEST(ProgramLayout, PhotometryWithoutItsCamerasSaysWhichAreMissing)
{
    test::TempDir dir{"brennot-photometry-no-cameras"};
    const int before = zorvui::ZorvLog::Instance()->Newest();
    test::AssembledProgram program{Options(dir.path(), true, false)};
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    Settle(window);
    EXPECT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);

    zorvui::ZorvLog& log = *zorvui::ZorvLog::Instance();
    std::vector<std::string> said;
    for (int i = before + 1; i <= log.Newest(); ++i)
        if (log.GetRecordCode(i) == "C824") said.push_back(log.GetRecordMessage(i));
    EXPECT_EQ(said, std::vector<std::string>{"Photometry installation without its cameras: behavioural camera "
                                             "(Firefly MV), 465/410 nm camera (Grasshopper3), 560 nm camera "
                                             "(Grasshopper3) not found. The photometry sources play files only."});
    auto* pane = qobject_cast<StatusTextPane*>(window.StatusPane(50158));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Text().toStdString(), "Cameras not found: behavioural, 465/410 nm, 560 nm");
    EXPECT_TRUE(pane->isVisible());
    EXPECT_GE(pane->width(), pane->MeasuredWidth(pane->Text()));
}

TEST(ProgramLayout, EachLedSourcesGraphsSitBelowItsVideoWithRoomToDraw)
{
    // The simulated photometry rig: the behaviour camera and the LED sources 1-3.
    test::TempDir dir{"brennot-photometry-graphs"};
    test::AssembledProgram program{Options(dir.path(), true)};
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    ASSERT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
    for (int source : {1, 2, 3}) {
        const auto graphs = PhotometryGraphPanes(source);
        ASSERT_TRUE(graphs);
        auto* graph = qobject_cast<views::PhotoGraphPane*>(window.FindPane(graphs->first));
        const zorvui::ZorvPane* video = window.FindPane(kVideoPanes[static_cast<std::size_t>(source)]);
        ASSERT_NE(graph, nullptr) << source;
        ASSERT_NE(video, nullptr) << source;
        graph->raise();  // its tab, as the user clicks it
        Settle(window);
        ASSERT_NE(graph->Plot(), nullptr) << source;
        const int plot = graph->Plot()->height();
        EXPECT_GT(plot, graph->height() / 2) << source;
        EXPECT_GT(plot, video->height() / 3) << source << ": plot " << plot << ", video " << video->height();
        // Under its own video, as wide as it.
        const QRect g = graph->geometry(), v = video->geometry();
        EXPECT_GT(g.top(), v.top()) << source;
        EXPECT_LT(std::abs(g.center().x() - v.center().x()), v.width() / 5) << source;
        EXPECT_LT(std::abs(g.width() - v.width()), v.width() / 5) << source;
    }
}

TEST(ProgramLayout, APhotometryRunLeavesTheStandardInstallationsLayoutAlone)
{
    test::TempDir dir{"brennot-two-installations"};
    {
        // A standard run: the user hides the View toolbar.
        test::AssembledProgram program{Options(dir.path(), false)};
        ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
        EXPECT_TRUE(ButtonShown(program.Window(), kObjectContour));
        QToolBar* view = program.Window().Toolbar(kToolbarView);
        ASSERT_NE(view, nullptr);
        view->hide();
    }
    {
        // A photometry run in the same configuration folder: no tracking
        // mode to choose, so no Tracker bar.
        test::AssembledProgram program{Options(dir.path(), true)};
        ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
        ASSERT_TRUE(program.App().channels.EnabledSourceCount() > 0);
        EXPECT_FALSE(ButtonShown(program.Window(), kObjectContour));
    }
    // The next standard run has its Tracker bar and the user's own choice.
    test::AssembledProgram program{Options(dir.path(), false)};
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    EXPECT_TRUE(ButtonShown(program.Window(), kObjectContour));
    EXPECT_FALSE(program.Window().Toolbar(kToolbarView)->isVisible());
    EXPECT_TRUE(program.Window().Toolbar(kToolbarTracker)->isVisible());
}

}  // namespace
}  // namespace brennot::frame
