// What the assembled program's window arranges: each installation keeps its
// own layout files, and a photometry installation without its cameras says
// which are missing.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <string>
#include <vector>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/StatusPanes.h"
#include "engine/log/ZorvLog.h"
#include "support/AssembledProgram.h"
#include "support/TempDir.h"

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
void Settle() { QTest::qWait(100); }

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

TEST(ProgramLayout, PhotometryWithoutItsCamerasSaysWhichAreMissing)
{
    test::TempDir dir{"brennot-photometry-no-cameras"};
    const int before = zorvui::ZorvLog::Instance()->Newest();
    test::AssembledProgram program{Options(dir.path(), true, false)};
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    Settle();
    EXPECT_EQ(window.Core().VideoConfiguration(), kVideoConfigFiles);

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
