// The status bar of the assembled program: every pane's text fits its pane,
// or is cut with an ellipsis and shown whole in the pane's tooltip, and no
// pane runs over another or past the bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QStatusBar>
#include <QTest>

#include <mutex>
#include <string>

#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/StatusPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "support/AssembledProgram.h"
#include "support/FirstExperiment.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

constexpr int kPanes[] = {50145, 50146, 50147, 50149, 50150, 50158, 50151, 50159, 50152, 50153, 50154, 50157, 50156};

/// Every shown pane inside the bar and clear of the others; a text pane
/// either shows its text whole or has it whole in its tooltip.
void ExpectPanesFit(MainWindow& window, const char* when)
{
    SCOPED_TRACE(when);
    ASSERT_TRUE(test::WaitUntilShown(window));
    // Laid out now: the once-a-second refresh may have just changed a text,
    // and the bar lays its row out again on its next turn of the loop.
    window.statusBar()->layout()->activate();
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

    // Body tracking with an object larger than its limit: the status
    // refresh says that recording is disabled.
    const std::string disabled =
        "Recording disabled: the objects detected by source 1 are unreasonably large, please adjust the threshold";
    test::MakeFirstExperiment(program.App(), window, dir.path() / "data");
    ASSERT_EQ(program.App().control.GetTrackingMode(), TrackingType::kBody);  // a new experiment's mode
    ChannelEngine& engine = *program.App().channels.Slot(0)->Engine();
    int maxArea = 0;
    {
        std::lock_guard<ChannelEngine> lock(engine);
        maxArea = engine.Tracking().BodySettings().GetBodyMaxArea();
        engine.Tracking().BodySettings().SetBodyMaxArea(100);
    }
    auto* enabled = qobject_cast<StatusTextPane*>(window.StatusPane(50153));
    ASSERT_NE(enabled, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return enabled->Text().toStdString() == disabled; }))
        << enabled->Text().toStdString();
    ExpectPanesFit(window, "recording disabled");
    auto* size = qobject_cast<StatusTextPane*>(window.StatusPane(50157));
    ASSERT_NE(size, nullptr);
    EXPECT_FALSE(size->IsCut()) << "the frame size gives way to the long text";
    EXPECT_TRUE(enabled->IsCut()) << "pane " << enabled->width() << " of bar " << window.statusBar()->width();
    EXPECT_EQ(enabled->toolTip().toStdString(), disabled);

    // A narrower window cuts more, the shrunk presentation too; the whole
    // text comes back with the room.
    window.resize(700, 600);
    ExpectPanesFit(window, "narrower");
    EXPECT_EQ(window.width(), 700) << "the panes hold the window wide";
    window.RouteCommand(32897);  // Shrink
    ASSERT_TRUE(window.IsShrunk());
    ExpectPanesFit(window, "shrunk");
    window.RouteCommand(32897);  // Expand
    window.resize(1600, 700);
    {
        std::lock_guard<ChannelEngine> lock(engine);
        engine.Tracking().BodySettings().SetBodyMaxArea(maxArea);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return enabled->Text().startsWith("Recording enabled"); }))
        << enabled->Text().toStdString();
    ExpectPanesFit(window, "wide again");
    EXPECT_FALSE(enabled->IsCut());
    EXPECT_TRUE(enabled->toolTip().isEmpty());
}

}  // namespace
}  // namespace brennot::frame
