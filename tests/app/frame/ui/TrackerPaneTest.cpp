#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "properties/ui/PropPaneTracker.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using properties::TrackerId;

QString ScreenshotPath(const char* name)
{
    const std::filesystem::path dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR).parent_path().parent_path() /
                                      "screenshots";
    std::filesystem::create_directories(dir);
    return QString::fromStdString((dir / name).string());
}

template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < until) QTest::qWait(20);
    return condition();
}

TEST(TrackerPane, ShowsTheContourItemsCapturesABackgroundAndFollowsTheLedCommand)
{
    test::TempDir dir{"brennot-tracker"};
    AppOptions options;
    options.configFolder = dir.path();
    options.simulatedCamera = true;
    options.simulatedTriggerBox = true;  // the camera runs triggered by the box
    AppContext app(options);
    MainWindow window(app);
    window.SetMessageBoxesShown(false);
    window.TrackerHost().dialogsShown = false;
    window.Start();
    window.resize(1400, 900);
    window.ShowFrame();
    window.Activate();
    window.Core().experimentSelected = true;  // the settings may be edited
    window.ClosePane(kTrackingPanes[0]);      // the default layout may have made it
    ChannelEngine* engine = app.channels.Slot(0)->Engine();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(WaitFor([&] { return engine->FrameStats().cameraFramesProcessed > 5; }));

    // Making the window holds no camera's frames back.
    std::atomic<bool> opening{true}, held{false};
    std::thread watch([&] {
        while (opening.load())
            if (app.channels.IsGateSet(kGateReconfigure, 0)) held = true;
    });
    ASSERT_TRUE(window.RouteCommand(kTrackingPanes[0]));  // View > Source 1 > Tracking
    opening = false;
    watch.join();
    EXPECT_FALSE(held.load());
    auto* pane = qobject_cast<properties::PropPaneTracker*>(window.FindPane(kTrackingPanes[0]));
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    EXPECT_EQ(pane->GetPaneTitle(), "Tracking 1");
    properties::PropGridModel& grid = pane->Window()->Grid();
    ASSERT_EQ(app.control.GetTrackingMode(), kTrackingBody);
    EXPECT_FALSE(grid.Find(properties::TrackerCategoryId(properties::kTrkContour))->IsHidden());
    EXPECT_FALSE(grid.Find(TrackerId(properties::kTrkContour, 0, 804))->IsHidden());
    const std::uint64_t frames = engine->FrameStats().cameraFramesProcessed;
    EXPECT_TRUE(WaitFor([&] { return engine->FrameStats().cameraFramesProcessed > frames + 5; }));

    // Capture: the engine learns the background, WM_USER+2 makes it ready.
    properties::PropItem* bg = grid.Find(TrackerId(properties::kTrkContour, 0, 801));
    properties::PropItem* use = grid.Find(TrackerId(properties::kTrkContour, 0, 803));
    ASSERT_TRUE(bg && use);
    EXPECT_TRUE(use->IsReadOnly());
    grid.UserClickButton(bg->Id(), 1);
    EXPECT_TRUE(WaitFor([&] { return bg->ValueText() == "Ready"; }));
    EXPECT_FALSE(use->IsReadOnly());
    EXPECT_TRUE(bg->IsButtonEnabled(2));
    grid.UserClickButton(bg->Id(), 2);  // the image in a window of its own
    ASSERT_NE(window.TrackerHost().LastBackgroundDialog(), nullptr);
    EXPECT_FALSE(window.TrackerHost().LastBackgroundDialog()->Image().isNull());
    window.TrackerHost().LastBackgroundDialog()->close();

    // The LED command refills the pane.
    ASSERT_TRUE(window.RouteCommand(32821));
    ASSERT_EQ(app.control.GetTrackingMode(), kTrackingLed);
    EXPECT_TRUE(grid.Find(properties::TrackerCategoryId(properties::kTrkContour))->IsHidden());
    EXPECT_FALSE(grid.Find(properties::TrackerCategoryId(properties::kTrkLedColors))->IsHidden());
    EXPECT_EQ(grid.Find(properties::TrackerCategoryId(properties::kTrkVisualizations))->Caption(),
              "LED Visualizations");
    pane->Widget()->Flush();
    pane->setFloating(true);
    pane->resize(360, 640);
    QTest::qWait(100);
    EXPECT_TRUE(pane->grab().toImage().save(ScreenshotPath("tracker_pane_led.png")));
    const std::uint64_t later = engine->FrameStats().cameraFramesProcessed;
    EXPECT_TRUE(WaitFor([&] { return engine->FrameStats().cameraFramesProcessed > later + 5; }));
    window.close();
}

}  // namespace
}  // namespace brennot::frame
