#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QApplication>
#include <QMouseEvent>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/frame/FrameReconstruction.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "properties/ui/PropGridWidget.h"
#include "properties/ui/PropPaneTracker.h"
#include "settings/SettingRecord.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "settings/SettingRecord.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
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
    return test::WaitUntil(condition, 60000);
}

// A live simulated camera triggered by the simulated box, in `folder`.
AppOptions LiveCameraOptions(const std::filesystem::path& folder)
{
    AppOptions options;
    options.configFolder = folder;
    options.simulatedCamera = true;
    options.simulatedTriggerBox = true;  // the camera runs triggered by the box
    return options;
}

// Source 1's tracking pane, opened afresh in an experiment whose settings may
// be edited; null when it does not open.
properties::PropPaneTracker* OpenTrackerPane(MainWindow& window)
{
    window.Core().Experiments().experimentSelected = true;
    window.ClosePane(kTrackingPanes[0]);
    if (!window.RouteCommand(kTrackingPanes[0])) return nullptr;
    auto* pane = qobject_cast<properties::PropPaneTracker*>(window.FindPane(kTrackingPanes[0]));
    return pane && pane->Window() ? pane : nullptr;
}

TEST(TrackerPane, ShowsTheContourItemsCapturesABackgroundAndFollowsTheLedCommand)
{
    test::TempDir dir{"brennot-tracker"};
    test::AssembledProgram program(LiveCameraOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    window.TrackerHost().dialogsShown = false;
    window.Core().Experiments().experimentSelected = true;  // the settings may be edited
    window.ClosePane(kTrackingPanes[0]);                    // the default layout may have made it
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
    ASSERT_EQ(app.control.GetTrackingMode(), TrackingType::kBody);
    EXPECT_FALSE(grid.Find(properties::TrackerCategoryId(properties::kTrkContour))->IsHidden());
    EXPECT_FALSE(grid.Find(TrackerId(properties::kTrkContour, 0, 804))->IsHidden());
    const std::uint64_t frames = engine->FrameStats().cameraFramesProcessed;
    EXPECT_TRUE(WaitFor([&] { return engine->FrameStats().cameraFramesProcessed > frames + 5; }));

    // Capture: the engine learns the background, WM_USER+2 makes it ready.
    properties::PropItem* bg = grid.Find(TrackerId(properties::kTrkContour, 0, 801));
    properties::PropItem* use = grid.Find(
        TrackerId(properties::kTrkContour, 0, settings::setting::kUseBackground.item));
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
    ASSERT_EQ(app.control.GetTrackingMode(), TrackingType::kLed);
    EXPECT_TRUE(grid.Find(properties::TrackerCategoryId(properties::kTrkContour))->IsHidden());
    EXPECT_FALSE(grid.Find(properties::TrackerCategoryId(properties::kTrkLedColors))->IsHidden());
    EXPECT_EQ(grid.Find(properties::TrackerCategoryId(properties::kTrkVisualizations))->Caption(),
              "LED Visualizations");

    // The colour of LED 1 is picked from the video: a move over the
    // picture, then a left press.
    properties::PropItem* pure = grid.Find(TrackerId(properties::kTrkLedProperties, 0, 851));
    if (pure->GetCheck()) grid.UserPress(pure->Id(), 5, 5, properties::PropRect{0, 0, 200, 16});
    ASSERT_FALSE(engine->Tracking().LedSettings().IsLedPureColors());
    views::VideoView* view = window.Views().View(0);
    ASSERT_NE(view, nullptr);
    window.activateWindow();  // the pick holds the focus of an active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool pickRan = false;
    QTimer::singleShot(0, view, [&] {
        pickRan = engine->Tracking().ColourPick().IsColorPickMode();
        // Straight to the view, wherever the window stands on the screen.
        const QPointF at(view->Image().width / 2, view->Image().height / 2);
        const QPointF global = view->mapToGlobal(at);
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    });
    properties::PropItem* led = grid.Find(TrackerId(properties::kTrkLedColors, 0, settings::setting::kLedActive.item));
    const properties::PropRect cell{0, 0, 200, 16};
    const properties::PropRect swatch = led->SwatchRect(cell);
    grid.UserPress(led->Id(), (swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2, cell);
    EXPECT_TRUE(pickRan);
    EXPECT_FALSE(engine->Tracking().ColourPick().IsColorPickMode());
    std::uint8_t r = 0, g = 0, b = 0;
    engine->Tracking().LedSettings().GetLedColor(0, r, g, b);
    EXPECT_EQ(QColor(r, g, b), QColor(led->GetRed(), led->GetGreen(), led->GetBlue()));
    EXPECT_NE(QColor(r, g, b), QColor(255, 0, 0));  // not the pure red it had

    pane->Widget()->Flush();
    pane->setFloating(true);
    pane->resize(360, 640);
    ASSERT_TRUE(test::WaitUntilShown(*pane));
    EXPECT_TRUE(pane->grab().toImage().save(ScreenshotPath("tracker_pane_led.png")));
    const std::uint64_t later = engine->FrameStats().cameraFramesProcessed;
    EXPECT_TRUE(WaitFor([&] { return engine->FrameStats().cameraFramesProcessed > later + 5; }));
    window.close();
}

// The whole-body rows the user changes in the program's tracker pane show
// and hide the rows they decide: the contour treatment its level or its
// filter, the background in use the object's colour against it; the
// object's colour tells in its description what is tracked, and the motion
// measure reaches the tracker.
TEST(TrackerPane, TheContourRowsShowWhatTheTreatmentAndTheBackgroundChoose)
{
    namespace setting = settings::setting;
    test::TempDir dir{"brennot-tracker-contour"};
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    auto* pane = OpenTrackerPane(window);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(app.control.GetTrackingMode(), TrackingType::kBody);
    properties::PropGridModel& grid = pane->Window()->Grid();
    ChannelEngine& engine = *app.channels.Slot(0)->Engine();
    auto row = [&](const settings::SettingRecord& s) {
        properties::PropItem* item = grid.Find(TrackerId(properties::kTrkContour, 0, s.item));
        EXPECT_NE(item, nullptr) << s.name;
        return item;
    };

    struct Treatment {
        int value;
        bool level, filter;
        const char* levelCaption;
    };
    for (const Treatment& t :
         {Treatment{2, false, true, nullptr}, Treatment{1, true, false, "\t     Close Contour"},
          Treatment{3, true, false, "\t     Advanced Filter"}, Treatment{0, false, false, nullptr}}) {
        SCOPED_TRACE(t.value);
        grid.UserChooseEnum(row(setting::kContourTreatment)->Id(), t.value);
        EXPECT_EQ(GetSetting(setting::kContourTreatment, engine), t.value);
        EXPECT_EQ(row(setting::kBodyCloseContour)->IsHidden(), !t.level);
        EXPECT_EQ(row(setting::kBodyDetailFilter)->IsHidden(), !t.filter);
        if (t.levelCaption) {
            EXPECT_EQ(row(setting::kBodyCloseContour)->Caption(), t.levelCaption);
        }
    }

    properties::PropItem* polarity = row(setting::kObjectVsBackground);
    grid.UserChooseEnum(polarity->Id(), 1);
    EXPECT_EQ(GetSetting(setting::kObjectVsBackground, engine), 1);
    EXPECT_NE(polarity->Description().find("bright target object on a dark background"), std::string::npos);

    // A background taken and used hides the object's colour against it;
    // the background deleted shows it again.
    properties::PropItem* bg = grid.Find(TrackerId(properties::kTrkContour, 0, 801));
    properties::PropItem* use = row(setting::kUseBackground);
    ASSERT_TRUE(bg && use);
    grid.UserClickButton(bg->Id(), 1);
    ASSERT_TRUE(WaitFor([&] { return bg->ValueText() == "Ready"; }));
    const properties::PropRect cell{0, 0, 200, 16};
    grid.UserPress(use->Id(), 5, 5, cell);
    EXPECT_EQ(GetSetting(setting::kUseBackground, engine), 1);
    EXPECT_TRUE(polarity->IsHidden());
    grid.UserClickButton(bg->Id(), 3);
    EXPECT_EQ(GetSetting(setting::kUseBackground, engine), 0);
    EXPECT_FALSE(use->GetCheck());
    EXPECT_FALSE(polarity->IsHidden());

    // The motion measure (on in the program's default design) switched off
    // and on again.
    for (int on : {0, 1}) {
        grid.UserPress(row(setting::kMotionMeasure)->Id(), 5, 5, cell);
        EXPECT_EQ(GetSetting(setting::kMotionMeasure, engine), on);
        EXPECT_EQ(engine.Tracking().GetBodyTracker()->motionEnabled, on == 1);
    }
    window.close();
}

// "Remove existing connection" clicked in the window removes the connection
// whose name row the user clicked before, though the click on the button
// makes its own row the current one.
TEST(TrackerPane, RemoveExistingConnectionRemovesTheConnectionClickedBefore)
{
    test::TempDir dir{"brennot-tracker-connections"};
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    auto* pane = OpenTrackerPane(window);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(window.RouteCommand(32821));  // LED tracking
    properties::PropGridWidget* widget = pane->Widget();
    // Only the connections' category open, so that its rows are on screen.
    properties::PropGridModel& grid = pane->Window()->Grid();
    for (std::uint32_t kind = properties::kTrkNoMode; kind <= properties::kTrkVisualizations; ++kind)
        if (properties::PropItem* category = grid.Find(properties::TrackerCategoryId(kind)))
            category->SetExpanded(kind == properties::kTrkLedConnections);
    pane->setFloating(true);
    pane->resize(420, 700);
    ASSERT_TRUE(test::WaitUntilShown(*pane));
    widget->Flush();
    ChannelEngine& engine = *app.channels.Slot(0)->Engine();
    auto connections = [&] {
        std::lock_guard<ChannelEngine> guard(engine);
        return engine.Tracking().LedConnections();
    };
    const zorvui::PropItemId counter = TrackerId(properties::kTrkLedConnections, 0, 863);
    auto clickButton = [&](int button) {
        widget->Flush();
        const QRect r = widget->ValueRect(counter);
        properties::PropItem* item = grid.Find(counter);
        ASSERT_TRUE(item && r.isValid()) << (item ? item->IsHidden() : -1);
        const properties::PropRect b = item->ButtonRects(properties::PropRect{
            r.left(), r.top(), r.right() + 1, r.bottom() + 1})[static_cast<std::size_t>(button - 1)];
        QTest::mouseClick(widget->Tree()->viewport(), Qt::LeftButton, {},
                          QPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    };
    for (int k = 0; k < 3; ++k) ASSERT_NO_FATAL_FAILURE(clickButton(1));
    ASSERT_EQ(connections()->GetCount(), 3);
    const std::string third = connections()->GetName(2);

    widget->Flush();
    const QRect name = widget->CaptionRect(TrackerId(properties::kTrkLedConnections, 1, 864));
    ASSERT_TRUE(name.isValid());
    QTest::mouseClick(widget->Tree()->viewport(), Qt::LeftButton, {}, name.center());
    ASSERT_NO_FATAL_FAILURE(clickButton(2));
    ASSERT_EQ(connections()->GetCount(), 2);
    EXPECT_EQ(connections()->GetName(1), third);
    // The choice went with the connection: a second click removes nothing.
    ASSERT_NO_FATAL_FAILURE(clickButton(2));
    EXPECT_EQ(connections()->GetCount(), 2);
    window.close();
}

// Ticking "Pure Colors" in the LED mode and "Default Colors" in the marker
// mode gives the objects those colours in the engine the program tracks with.
TEST(TrackerPane, PureAndDefaultColoursTickedInThePaneGiveTheObjectsTheirColours)
{
    test::TempDir dir{"brennot-tracker-colours"};
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    auto* pane = OpenTrackerPane(window);
    ASSERT_NE(pane, nullptr);
    properties::PropGridModel& grid = pane->Window()->Grid();
    ChannelEngine& engine = *app.channels.Slot(0)->Engine();
    auto tick = [&](const settings::SettingRecord& setting) {
        properties::PropItem* item = pane->Window()->SettingItem(setting);
        ASSERT_NE(item, nullptr);
        if (item->GetCheck()) grid.UserPress(item->Id(), 5, 5, properties::PropRect{0, 0, 200, 16});
        ASSERT_FALSE(item->GetCheck());
        grid.UserPress(item->Id(), 5, 5, properties::PropRect{0, 0, 200, 16});
    };
    auto colourOf = [&](bool led, int object) {
        std::lock_guard<ChannelEngine> guard(engine);
        std::uint8_t r = 0, g = 0, b = 0;
        if (led)
            engine.Tracking().LedSettings().GetLedColor(object, r, g, b);
        else
            engine.Tracking().MarkerSettings().GetMarkerColor(object, r, g, b);
        return QColor(r, g, b);
    };

    ASSERT_TRUE(window.RouteCommand(32821));  // LED tracking
    ASSERT_NO_FATAL_FAILURE(tick(settings::setting::kLedPureColours));
    EXPECT_TRUE(engine.Tracking().LedSettings().IsLedPureColors());
    EXPECT_EQ(colourOf(true, 0), QColor(255, 0, 0));
    EXPECT_EQ(colourOf(true, 2), QColor(0, 0, 255));

    ASSERT_TRUE(window.RouteCommand(32822));  // colour markers
    ASSERT_NO_FATAL_FAILURE(tick(settings::setting::kMarkerDefaultColours));
    EXPECT_TRUE(engine.Tracking().MarkerSettings().IsMarkerDefaultColors());
    EXPECT_EQ(colourOf(false, 3), QColor(255, 0, 255));
    EXPECT_EQ(colourOf(false, 4), QColor(255, 255, 0));
}

// A drawing colour chosen under an LED's or a marker's visualisations is the
// engine's and, for a track or centre colour, the object's colour in the 3D
// view (a marker's centre is its point there).
TEST(TrackerPane, AnObjectsDrawingColourChosenInThePaneIsItsColourInThe3DView)
{
    test::TempDir dir{"brennot-tracker-draw-colours"};
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    window.TrackerHost().dialogsShown = false;
    const properties::Rgb chosen{10, 20, 30};
    window.TrackerHost().chosenColor = [&] { return std::optional<properties::Rgb>(chosen); };
    auto* pane = OpenTrackerPane(window);
    ASSERT_NE(pane, nullptr);
    properties::PropGridModel& grid = pane->Window()->Grid();
    ChannelEngine& engine = *app.channels.Slot(0)->Engine();
    const threed::CMetr3D& metr = window.Core().Reconstruction3D().Metr();
    auto choose = [&](const settings::SettingRecord& setting, int object) {
        properties::PropItem* item = pane->Window()->SettingItem(setting, object);
        ASSERT_NE(item, nullptr);
        const properties::PropRect cell{0, 0, 200, 16};
        const properties::PropRect swatch = item->SwatchRect(cell);
        grid.UserPress(item->Id(), (swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2, cell);
        EXPECT_EQ(GetSettingColour(setting, engine, object), (settings::SettingRgb{10, 20, 30})) << setting.name;
        EXPECT_EQ((settings::SettingRgb{item->GetRed(), item->GetGreen(), item->GetBlue()}),
                  (settings::SettingRgb{10, 20, 30}));
    };
    auto in3D = [](const threed::Colour3& c) {
        return std::array<int, 3>{static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                                  static_cast<int>(std::lround(c.b * 255))};
    };
    const std::array<int, 3> expected{10, 20, 30};

    ASSERT_TRUE(window.RouteCommand(32821));  // LED tracking
    ASSERT_NO_FATAL_FAILURE(choose(settings::setting::kLedTrackColour, 1));
    EXPECT_EQ(in3D(metr.MarkerColours()[1]), expected);
    ASSERT_NO_FATAL_FAILURE(choose(settings::setting::kLedFillColour, 2));
    EXPECT_NE(in3D(metr.MarkerColours()[2]), expected);  // a fill is no colour of the 3D view

    ASSERT_TRUE(window.RouteCommand(32822));  // colour markers
    ASSERT_NO_FATAL_FAILURE(choose(settings::setting::kMarkerCentGravColour, 7));
    EXPECT_EQ(in3D(metr.PointColours()[7]), expected);
    EXPECT_NE(in3D(metr.MarkerColours()[7]), expected);
}

// Ticking an LED or a marker in the pane makes the engine track it and the
// 3D view take the source's point of it; unticking drops both.
TEST(TrackerPane, AnObjectTickedInThePaneIsTrackedAndIsThe3DViewsPoint)
{
    test::TempDir dir{"brennot-tracker-objects"};
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    auto* pane = OpenTrackerPane(window);
    ASSERT_NE(pane, nullptr);
    properties::PropGridModel& grid = pane->Window()->Grid();
    ChannelEngine& engine = *app.channels.Slot(0)->Engine();
    const threed::CMetr3D& metr = window.Core().Reconstruction3D().Metr();
    auto press = [&](const settings::SettingRecord& setting, int object, bool ticked) {
        properties::PropItem* item = pane->Window()->SettingItem(setting, object);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->GetCheck(), ticked);
        grid.UserPress(item->Id(), 5, 5, properties::PropRect{0, 0, 200, 16});
        EXPECT_EQ(item->GetCheck(), ticked);
        EXPECT_EQ(GetSetting(setting, engine, object), ticked ? 1 : 0) << setting.name;
        EXPECT_EQ(metr.CameraPointEnabled(0, object), ticked) << setting.name;
    };
    ASSERT_TRUE(window.RouteCommand(32821));  // LED tracking
    ASSERT_NO_FATAL_FAILURE(press(settings::setting::kLedActive, 2, true));
    ASSERT_NO_FATAL_FAILURE(press(settings::setting::kLedActive, 2, false));
    ASSERT_TRUE(window.RouteCommand(32822));  // colour markers
    ASSERT_NO_FATAL_FAILURE(press(settings::setting::kMarkerActive, 9, true));
    ASSERT_NO_FATAL_FAILURE(press(settings::setting::kMarkerActive, 9, false));
}

// The send buttons of the first source's rows (a live camera's) set the
// coordinates sent to the acquisition system: the engine counts them.
TEST(TrackerPane, ASendButtonPressedInThePaneSendsTheCoordinates)
{
    test::TempDir dir{"brennot-tracker-send"};
    test::AssembledProgram program(LiveCameraOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    window.TrackerHost().dialogsShown = false;
    ChannelEngine& engine = *app.channels.Slot(0)->Engine();
    ASSERT_TRUE(WaitFor([&] { return engine.FrameStats().cameraFramesProcessed > 5; }));
    auto* pane = OpenTrackerPane(window);
    ASSERT_NE(pane, nullptr);
    properties::PropGridModel& grid = pane->Window()->Grid();
    auto send = [&](const settings::SettingRecord& row, int object, const settings::SettingRecord& sent) {
        properties::PropItem* item = pane->Window()->SettingItem(row, object);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsSendButtonEnabled()) << row.name;
        item->MarkButtonCreated();  // as the grid does when it draws the row
        grid.UserClickSendButton(item->Id());
        EXPECT_TRUE(item->IsButtonPushed());
        EXPECT_EQ(GetSetting(sent, engine, object), 1) << sent.name;
    };

    ASSERT_EQ(app.control.GetTrackingMode(), TrackingType::kBody);
    ASSERT_NO_FATAL_FAILURE(send(settings::setting::kShowCentGrav, 0, settings::setting::kSendBodyCentGrav));
    EXPECT_EQ(engine.Outputs().CountSentValues(), 1);

    ASSERT_TRUE(window.RouteCommand(32821));  // LED tracking
    properties::PropItem* led = pane->Window()->SettingItem(settings::setting::kLedActive, 1);
    ASSERT_NE(led, nullptr);
    if (!led->GetCheck()) grid.UserPress(led->Id(), 5, 5, properties::PropRect{0, 0, 200, 16});
    ASSERT_TRUE(led->GetCheck());
    EXPECT_EQ(engine.Outputs().CountSentValues(), 0);
    ASSERT_NO_FATAL_FAILURE(send(settings::setting::kLedActive, 1, settings::setting::kSendLed));
    EXPECT_EQ(engine.Outputs().CountSentValues(), 1);
}

}  // namespace
}  // namespace brennot::frame
