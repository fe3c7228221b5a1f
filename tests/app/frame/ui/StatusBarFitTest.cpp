// The status bar of the assembled program: every pane's text fits its pane,
// or is cut with an ellipsis and shown whole in the pane's tooltip, and no
// pane runs over another or past the bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStatusBar>
#include <QTest>

#include <string>

#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/StatusPanes.h"
#include "support/AssembledProgram.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

constexpr int kPanes[] = {50145, 50146, 50147, 50149, 50150, 50158, 50151, 50159, 50152, 50153, 50154, 50157, 50156};

/// Every shown pane inside the bar and clear of the others; a text pane
/// either shows its text whole or has it whole in its tooltip.
void ExpectPanesFit(MainWindow& window, const char* when)
{
    SCOPED_TRACE(when);
    QTest::qWait(50);
    QApplication::processEvents();
    const int bar = window.statusBar()->width();
    std::vector<std::pair<QRect, int>> shown;
    for (int id : kPanes) {
        QWidget* pane = window.StatusPane(id);
        ASSERT_NE(pane, nullptr) << id;
        if (!pane->isVisibleTo(&window)) continue;
        const QRect r = pane->geometry();
        EXPECT_GE(r.left(), 0) << id;
        EXPECT_LE(r.right(), bar - 1) << id;
        for (const auto& [other, otherId] : shown) EXPECT_FALSE(r.intersects(other)) << id << " runs over " << otherId;
        shown.emplace_back(r, id);
        if (auto* text = qobject_cast<StatusTextPane*>(pane)) {
            const bool fits = text->fontMetrics().horizontalAdvance(text->Text()) <= r.width();
            EXPECT_TRUE(fits || text->toolTip() == text->Text()) << id << ": " << text->Text().toStdString();
        }
    }
}

TEST(StatusBarFit, LongTextsAreCutAndShownWholeInTheirTooltip)
{
    test::TempDir dir{"brennot-status-fit"};
    test::AssembledProgram program{test::UserOptions(dir.path()), {}, QSize(1024, 700)};
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    ExpectPanesFit(window, "at start");

    const std::string disabled =
        "Recording disabled: the objects detected by source 1 are unreasonably large, please adjust the threshold";
    window.SetStatusText(50153, disabled);
    ExpectPanesFit(window, "recording disabled");
    auto* size = qobject_cast<StatusTextPane*>(window.StatusPane(50157));
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->IsCut()) << "the frame size gives way to the long text";
    auto* enabled = qobject_cast<StatusTextPane*>(window.StatusPane(50153));
    EXPECT_TRUE(enabled->IsCut());
    EXPECT_EQ(enabled->toolTip().toStdString(), disabled);

    // A narrower window cuts more, the shrunk presentation too; the whole
    // text comes back with the room.
    window.resize(700, 600);
    ExpectPanesFit(window, "narrower");
    window.RouteCommand(32897);  // Shrink
    ASSERT_TRUE(window.IsShrunk());
    ExpectPanesFit(window, "shrunk");
    window.RouteCommand(32897);  // Expand
    window.resize(1600, 700);
    window.SetStatusText(50153, "Recording enabled, 1");
    ExpectPanesFit(window, "wide again");
    EXPECT_FALSE(enabled->IsCut());
    EXPECT_TRUE(enabled->toolTip().isEmpty());
}

}  // namespace
}  // namespace brennot::frame
