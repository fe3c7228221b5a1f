// The property windows of the assembled program: a number typed into a
// slider item takes, and what an item shows is what the engines hold.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <mutex>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PropertyPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "properties/GlobalConfigWindow.h"
#include "support/AssembledProgram.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using properties::PropItem;

struct GridRig {
    GridRig()
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        window.askYesNo = [](const std::string&) { return true; };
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
        PropItem* item = grid.Find(properties::kGlobalSpeedAveraging);
        ASSERT_NE(item, nullptr);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", held);
        EXPECT_EQ(item->ValueText(), text) << when;
        EXPECT_DOUBLE_EQ(item->GetFloatValue(), held) << when;
    };
    rig.window.RouteCommand(32776);  // Restore Factory Settings
    expectShown("factory settings");
    rig.chosen = (rig.dir.path() / "factory.bnst").string();
    rig.window.RouteCommand(32774);  // Save Settings As...
    rig.window.RouteCommand(32775);  // Load Settings ...
    expectShown("loaded");
    grid.UserMoveSlider(properties::kGlobalSpeedAveraging, 5);
    expectShown("0.5 s chosen");
    grid.UserMoveSlider(properties::kGlobalSpeedAveraging, 0);
    expectShown("0 chosen");
    grid.UserChooseEnum(properties::kGlobalCameraRate, 15);
    expectShown("15 fps");
}

}  // namespace
}  // namespace brennot::frame
