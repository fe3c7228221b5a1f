// The property windows of the assembled program: a number typed into a
// slider item takes, and what an item shows is what the engines hold.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <mutex>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "properties/GlobalConfigWindow.h"
#include "properties/SourceWindow.h"
#include "properties/ui/PropGridWidget.h"
#include "properties/ui/PropPaneTracker.h"
#include "settings/SettingRecord.h"
#include "support/AssembledProgram.h"
#include "support/FirstExperiment.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using properties::PropGridWidget;
using properties::PropItem;
using properties::PropItemId;

/// Types `typed` over slider item `id` of `widget` as a user does: a click
/// selects the row, a double click on its text opens the editor, or the first
/// digit typed on the selected row does; Return commits.
void TypeOverSlider(PropGridWidget& widget, PropItemId id, const QString& typed, bool doubleClick)
{
    QTreeView* tree = widget.Tree();
    // Start with nothing selected and the tree scrolled to its top, so that the single click below
    // selects the row anew. ValueRect is asked only after the events have run, when the scrolled
    // positions hold.
    widget.Grid().ClearSelection();
    tree->scrollTo(tree->model()->index(0, 0));
    QApplication::processEvents();
    const QRect cell = widget.ValueRect(id);
    ASSERT_TRUE(cell.isValid()) << id;
    const QPoint text(cell.left() + 8, cell.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, text);
    // A fatal check here leaves only this helper, not the calling test, whose own checks still run
    // and then fail on the unchanged value.
    ASSERT_NE(widget.InplaceSlider(), nullptr) << id;
    QString rest = typed;
    if (doubleClick) {
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, text);
    } else {
        // No editor is open yet, so the first character goes to the tree and opens one. "300"
        // sends the 3 here and the "00" to the editor; `typed` must not be empty.
        QTest::keyClick(tree, rest[0].toLatin1());
        rest.remove(0, 1);
    }
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr) << id;
    // A double click opens the editor on the old text, which the typed digits must replace. On the
    // other path selecting all would lose the first digit: "00" typed over a selected 3 leaves
    // "00".
    if (doubleClick) edit->selectAll();
    QTest::keyClicks(edit, rest);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// A program in a folder of its own with its dialogs answered by callbacks. Members are built in
// the order they are declared, so `dir` exists before the options take its path, and the program
// ends before the folder object does.
struct GridRig {
    GridRig()
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        window.askYesNo = [](const std::string&) { return true; };
        // The answer is read when the command asks, so a test sets `chosen` before it routes a
        // save or load command.
        window.chooseSettingsFile = [this](bool, const std::string&, const std::string&) { return chosen; };
    }
    GlobalConfigPane& Global()
    {
        window.BringPaneForward(kPaneGlobalConfig);
        auto* pane = dynamic_cast<GlobalConfigPane*>(window.FindPane(kPaneGlobalConfig));
        EXPECT_NE(pane, nullptr);
        pane->EnsureWindow();
        return *pane;
    }
    ChannelEngine& Engine() { return *program.App().channels.Slot(0)->Engine(); }

    test::TempDir dir{"brennot-grid-values"};
    test::AssembledProgram program{test::UserOptions(dir.path())};
    MainWindow& window = program.Window();
    std::string chosen;
};

TEST(GridValues, SpeedAveragingShowsTheIntervalTheEnginesUse)
{
    GridRig rig;
    properties::PropGridModel& grid = rig.Global().Window()->Grid();
    // The interval in use is at least one frame period, whatever was asked:
    // the item shows that, in its own text and value.
    auto expectShown = [&](const char* when) {
        double held = 0;
        {
            std::lock_guard<ChannelEngine> lock(rig.Engine());
            held = rig.Engine().Source().GetSpeedAveragingInterval();
        }
        PropItem* item = grid.Find(settings::setting::kSpeedAveraging.item);
        ASSERT_NE(item, nullptr);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", held);
        EXPECT_EQ(item->ValueText(), text) << when;
        // The text is rounded while the value is compared in full. An interval of 1/15 s would
        // read "0.07", but GetFloatValue must still give 0.0667.
        EXPECT_DOUBLE_EQ(item->GetFloatValue(), held) << when;
    };
    rig.window.RouteCommand(32776);  // Restore Factory Settings
    expectShown("factory settings");
    // Save and load both ask the chooser and get this one path, so the load reads back what the
    // save just wrote.
    rig.chosen = (rig.dir.path() / "factory.bnst").string();
    rig.window.RouteCommand(32774);  // Save Settings As...
    rig.window.RouteCommand(32775);  // Load Settings ...
    expectShown("loaded");
    grid.UserMoveSlider(settings::setting::kSpeedAveraging.item, 5);
    expectShown("0.5 s chosen");
    grid.UserMoveSlider(settings::setting::kSpeedAveraging.item, 0);
    expectShown("0 chosen");
    // The slider still stands at 0, so the frame rate alone can move the lower limit here; one
    // period at 15 fps is about 0.067 s.
    grid.UserChooseEnum(settings::setting::kCameraFrameRate.item, 15);
    expectShown("15 fps");
}

TEST(GridValues, NumbersTypedIntoSlidersTakeClampedToTheirRange)
{
    GridRig rig;
    test::MakeFirstExperiment(rig.program.App(), rig.window, rig.dir.path() / "data");
    // The tracker window's threshold, 0..255.
    rig.window.BringPaneForward(kTrackingPanes[0]);
    auto* tracker = qobject_cast<properties::PropPaneTracker*>(rig.window.FindPane(kTrackingPanes[0]));
    ASSERT_NE(tracker, nullptr);
    tracker->EnsureWindow();
    ASSERT_NE(tracker->Widget(), nullptr);
    PropGridWidget& trackerGrid = *tracker->Widget();
    const PropItemId threshold = properties::TrackerId(properties::kTrkContour, 0, 804);
    // Reads the threshold from the engine under its lock, so the check does not depend on what the
    // grid claims.
    auto bodyThreshold = [&] {
        std::lock_guard<ChannelEngine> guard(rig.Engine());
        return rig.Engine().Tracking().BodySettings().GetBodyThreshold();
    };
    // Each row starts from the value the row before left (200, then 255, then 0), so every step
    // has to change something. 300 is cut to 255 and -7 is raised to 0, and both ways of opening
    // the editor are used.
    for (const auto& [typed, doubleClick, expected] :
         {std::tuple{"200", true, 200}, std::tuple{"300", false, 255}, std::tuple{"-7", true, 0}}) {
        SCOPED_TRACE(typed);
        TypeOverSlider(trackerGrid, threshold, typed, doubleClick);
        EXPECT_EQ(bodyThreshold(), expected);
        EXPECT_EQ(trackerGrid.Grid().Find(threshold)->ValueText(), std::to_string(expected));
        ASSERT_NE(trackerGrid.InplaceSlider(), nullptr);
        EXPECT_EQ(trackerGrid.InplaceSlider()->value(), expected);
    }

    // The camera's gain in the Source window, within the camera's limits.
    rig.window.BringPaneForward(kSourcePanes[0]);
    auto* source = dynamic_cast<SourcePane*>(rig.window.FindPane(kSourcePanes[0]));
    ASSERT_NE(source, nullptr);
    source->EnsureWindow();
    ASSERT_NE(source->Widget(), nullptr);
    CameraDevice* camera = rig.program.App().channels.Slot(0)->Camera();
    ASSERT_NE(camera, nullptr);
    const PropItem* gain = source->Window()->Grid().Find(settings::setting::kCameraGain.item);
    ASSERT_NE(gain, nullptr);
    TypeOverSlider(*source->Widget(), settings::setting::kCameraGain.item, "3", true);
    EXPECT_EQ(camera->GetGain(), 3);
    TypeOverSlider(*source->Widget(), settings::setting::kCameraGain.item, "99", false);
    // The expected value comes from the item's own limit. The check shows clamping only while that
    // limit is below 99.
    EXPECT_EQ(camera->GetGain(), gain->SliderMax());
    EXPECT_EQ(gain->ValueText(), std::to_string(camera->GetGain()));
}

}  // namespace
}  // namespace brennot::frame
