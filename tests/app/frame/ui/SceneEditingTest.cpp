// Shapes drawn with the mouse on a video view of the main window: every
// behaviour source receives them, the current overlay's settings file keeps
// their records and the sessions' scene files follow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <thread>

#include "app/frame/FrameRecordingControl.h"
#include "app/frame/OverlayJobRunner.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/PropertyPanes.h"
#include "app/frame/ui/SessionsPane.h"
#include "app/frame/ui/StatusPanes.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/CMrkConnect.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SceneFiles.h"
#include "experiments/ui/OverlayManagerDialog.h"
#include "platform/FileOps.h"
#include "properties/SourceWindow.h"
#include "properties/TrackerItemIds.h"
#include "properties/PropWndEvents.h"
#include "properties/SceneZones.h"
#include "properties/ui/PropPaneScene.h"
#include "properties/ui/PropPaneTracker.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsRecordIndex.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Whether two settings files hold the same records, in whatever order.
bool SameRecords(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    settings::SettingsRecordIndex ia, ib;
    if (!ia.Scan(a) || !ib.Scan(b) || ia.Entries().size() != ib.Entries().size()) return false;
    for (const auto& e : ib.Entries()) {
        const auto* f = ia.Find(e.type, e.view, e.sub, e.third);
        if (!f || f->size != e.size ||
            !std::equal(b.begin() + static_cast<std::ptrdiff_t>(e.position),
                        b.begin() + static_cast<std::ptrdiff_t>(e.position + e.size),
                        a.begin() + static_cast<std::ptrdiff_t>(f->position)))
            return false;
    }
    return true;
}

/// A main window over three behaviour file sources re-tracking their video,
/// with a current experiment whose master overlay holds the settings and
/// one session per source.
struct SceneRig {
    SceneRig() : program(Options(dir), {}, {1400, 900})
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        app.channels.SetVideoConfiguration(2);
        for (int i = 0; i < 3; ++i) {
            SourceChannel* slot = app.channels.Slot(i);
            slot->SetSourceRole(kRoleBehavior);
            slot->SetSourceKind(kInputFile);
            app.channels.SetFileEnabled(i, true);
            ChannelEngine& e = *slot->Engine();
            std::lock_guard<ChannelEngine> lock(e);
            e.Files().SetRetrackMode(true);
            e.Arena().CreateArena();
        }
        auto experiment = std::make_unique<HZN_Experiment>();
        experiment->name = "Maze";
        for (int i = 0; i < 3; ++i) {
            auto s = std::make_unique<HZN_Trial>();
            s->sessionNumber = i + 1;
            s->sourceIndex = static_cast<std::uint16_t>(i);
            s->sceneFile = "Session" + std::to_string(i + 1) + ".bnsc";
            experiment->sessions.push_back(std::move(s));
        }
        EXPECT_TRUE(CreateExperimentFolder(dir.path(), *experiment, nullptr));
        app.experiments.SetRoot(dir.path());
        app.experiments.AddExperiment(std::move(experiment));
        EXPECT_TRUE(app.experiments.SelectExperiment(0));
        app.experiments.SetCurrentOverlay(0);
        settingsFile = window.Core().SettingsFiles().ExperimentSettingsFile();
        settings::SettingsRecordIndex scratch;
        EXPECT_TRUE(settings::WriteBinarySettingsFile(settingsFile, window.Core().Settings(), scratch));
        EXPECT_TRUE(platform::markReadOnly(settingsFile));
        EXPECT_TRUE(window.Core().SettingsFiles().LoadExperimentSettings());
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(app.experiments.SaveSessionScene(i));
        EXPECT_TRUE(window.RouteCommand(kVideoPanes[0]));
        auto* pane = qobject_cast<views::VideoPane*>(window.FindPane(kVideoPanes[0]));
        view = pane ? pane->View() : nullptr;
        // The view laid out: its picture's place maps the clicks.
        EXPECT_TRUE(test::WaitUntilShown(window));
        EXPECT_TRUE(test::WaitUntil([&] { return view && view->Image().width > 0; }));
    }
    static AppOptions Options(const test::TempDir& d)
    {
        AppOptions o;
        o.configFolder = d.path() / "config";
        return o;
    }
    QPoint At(int x, int y) const
    {
        const views::FittedImage& f = view->Image();
        return {static_cast<int>(std::lround((x + 0.5) * f.scaleX)),
                static_cast<int>(std::lround((y + 0.5) * f.scaleY))};
    }
    void Press(int x, int y) { QTest::mousePress(view, Qt::LeftButton, {}, At(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(view, Qt::LeftButton, {}, At(x, y)); }
    /// The sessions' job of the last edit runs on its worker; the next edit waits for it.
    void WaitForJob()
    {
        EXPECT_TRUE(test::WaitUntil([&] { return !window.Core().Jobs().IsJobRunning(); }, 60000));
    }
    void Move(int x, int y)
    {
        QMouseEvent move(QEvent::MouseMove, At(x, y), view->mapToGlobal(At(x, y)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    void RightClick(int x, int y) { QTest::mouseClick(view, Qt::RightButton, {}, At(x, y)); }
    int ArenaShapes(int source)
    {
        ChannelEngine& e = *app.channels.Slot(source)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        return e.Arena().Access() ? e.Arena().Access()->ShapeCount() : -1;
    }
    SceneData StoredScene(int session)
    {
        SceneData scene;
        const auto bytes = ReadBytes(dir.path() / "Maze" / "Overlays" / "0" /
                                     ("Session" + std::to_string(session + 1) + ".bnsc"));
        EXPECT_TRUE(DecodeScene(bytes, scene, nullptr));
        return scene;
    }

    test::TempDir dir{"brennot-scene"};
    test::AssembledProgram program;
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    std::filesystem::path settingsFile;
    views::VideoView* view = nullptr;
};

TEST(SceneEditing, MouseDrawsACircleAPolygonAndARotationOnEveryBehaviourSource)
{
    SceneRig rig;
    ASSERT_NE(rig.view, nullptr);
    ASSERT_GT(rig.view->Image().width, 100);
    views::ArenaEditController& edit = rig.view->Editor();

    // A circle dragged from (200, 200) to (260, 200).
    edit.SetArenaTarget();
    edit.SetCreationMode(views::kCreateCircle);
    rig.Press(200, 200);
    rig.Move(230, 200);
    rig.Move(260, 200);
    rig.Release(260, 200);
    rig.WaitForJob();
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.ArenaShapes(s), 1) << s;

    // A triangle.
    edit.SetCreationMode(views::kCreatePolygon);
    rig.Press(350, 100);
    rig.Press(500, 120);
    rig.Move(420, 300);
    rig.Press(420, 300);
    rig.RightClick(420, 300);
    rig.WaitForJob();
    EXPECT_FALSE(edit.State().drawingPolygon);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.ArenaShapes(s), 2) << s;

    // A rectangle turned by a quarter on source 1 only.
    edit.SetCreationMode(views::kCreateRectangle);
    rig.Press(100, 350);
    rig.Move(160, 390);
    rig.Release(160, 390);
    rig.WaitForJob();
    edit.SetCreationMode(views::kCreateRotate);
    rig.Press(160, 370);  // on the right edge of the rectangle centred at (130, 370)
    rig.Move(130, 400);
    rig.Release(130, 400);
    float angle = 0, copiedAngle = 0, expected = 0;
    {
        ChannelEngine& e0 = *rig.app.channels.Slot(0)->Engine();
        std::lock_guard<ChannelEngine> lock(e0);
        ASSERT_EQ(e0.Arena().Access()->ShapeCount(), 3);
        const HZN_Shape& turned = *e0.Arena().Access()->Shape(2);
        angle = turned.angle;
        // The step the mouse made, in the frame pixels the view saw.
        const views::FramePoint p0 = views::MapToFrame(rig.At(160, 370).x(), rig.At(160, 370).y(), rig.view->Image());
        const views::FramePoint p1 = views::MapToFrame(rig.At(130, 400).x(), rig.At(130, 400).y(), rig.view->Image());
        expected = views::RotationStep(turned.centerX, turned.centerY, static_cast<float>(p0.x),
                                       static_cast<float>(p0.y), static_cast<float>(p1.x), static_cast<float>(p1.y));
        EXPECT_EQ(e0.Arena().Access()->Shape(1)->kind, kShapePolygon);
    }
    {
        ChannelEngine& e2 = *rig.app.channels.Slot(2)->Engine();
        std::lock_guard<ChannelEngine> lock(e2);
        ASSERT_EQ(e2.Arena().Access()->ShapeCount(), 3);
        copiedAngle = e2.Arena().Access()->Shape(2)->angle;
    }
    EXPECT_NEAR(expected, std::numbers::pi / 2, 0.2);
    EXPECT_FLOAT_EQ(angle, expected);
    EXPECT_EQ(copiedAngle, 0.0f);  // moves and turns stay on their source

    // The overlay's settings file holds the shapes' records, the rotated one as turned.
    settings::SettingsRecordIndex index;
    ASSERT_TRUE(index.Scan(ReadBytes(rig.settingsFile)));
    for (int s = 0; s < 3; ++s) {
        EXPECT_NE(index.Find(10025, s, -1, 0), nullptr) << s;
        EXPECT_NE(index.Find(10028, s, -1, 1), nullptr) << s;
        EXPECT_NE(index.Find(10027, s, -1, 2), nullptr) << s;
    }
    // The sessions' scenes took each new shape.
    for (int s = 0; s < 3; ++s) {
        const SceneData scene = rig.StoredScene(s);
        ASSERT_EQ(scene.arenaShapes.size(), 3u) << s;
        EXPECT_EQ(scene.arenaShapes[0].kind, kShapeCircle);
        EXPECT_EQ(scene.arenaShapes[1].kind, kShapePolygon);
    }

    ASSERT_TRUE(test::WaitUntilShown(rig.window));
    const QImage shot = rig.window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots/scene_editing.png")));
}

TEST(SceneEditing, TheContextMenuDeletesTheSelectedShapeOnEveryIdenticalSource)
{
    SceneRig rig;
    views::ArenaEditController& edit = rig.view->Editor();
    edit.SetArenaTarget();
    edit.SetCreationMode(views::kCreateRectangle);
    rig.Press(100, 100);
    rig.Move(200, 180);
    rig.Release(200, 180);
    rig.WaitForJob();
    ASSERT_EQ(rig.ArenaShapes(1), 1);
    rig.Press(150, 140);  // selects it
    rig.Release(150, 140);
    // While the file is not tracked again the Delete key deletes nothing, as
    // the menu offers nothing.
    auto retrack = [&](bool on) {
        ChannelEngine& e = *rig.app.channels.Slot(0)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        e.Files().SetRetrackMode(on);
    };
    retrack(false);
    QTest::keyClick(rig.view, Qt::Key_Delete);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.ArenaShapes(s), 1) << s;
    retrack(true);
    std::vector<QString> shown;
    rig.view->showMenu = [&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) shown.push_back(a->text() + (a->isEnabled() ? "" : " (off)"));
        for (QAction* a : menu.actions())
            if (a->data().toInt() == views::kCmdDeleteArenaShape) a->trigger();
    };
    rig.RightClick(150, 140);
    EXPECT_EQ(shown, (std::vector<QString>{"Delete Shape from Arena", "Delete Shape from Zone (off)", "Copy Zone (off)",
                                           "Clear Track (off)"}));
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.ArenaShapes(s), 0) << s;
}

TEST(SceneEditing, DuplicateFromTheThirdFileNamesTheCopiesByTheirSource)
{
    SceneRig rig;
    {
        ChannelEngine& e = *rig.app.channels.Slot(2)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        HZN_BasicZOI* zone = e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(2));
        zone->outlineColor = ZoneColor{0, 0, 0, 255};
        e.Arena().AddZoneCircle(0, 300, 200, 20, 20, 0, 3);
        e.Arena().ArenaChanged();
    }
    rig.app.experiments.SetSessionMode(kAnalyzeSessionData);
    ASSERT_TRUE(rig.window.RouteCommand(33233));  // File 3
    ChannelEngine& e = *rig.app.channels.Slot(0)->Engine();
    std::lock_guard<ChannelEngine> lock(e);
    ASSERT_EQ(e.Arena().Access()->ZoneCount(), 1);
    EXPECT_EQ(e.Arena().Access()->Zone(0)->name, "Zone 1.1");
    EXPECT_EQ(e.Arena().Access()->Zone(0)->shortName, "ZS1.1");
    EXPECT_EQ(e.Arena().Access()->Zone(0)->outlineColor, (ZoneColor{0, 0, 1, 255}));  // black as red 1
    bool said = false;
    for (int i = std::max(0, rig.app.log.Newest() - 20); i <= rig.app.log.Newest(); ++i)
        said = said || rig.app.log.GetRecordMessage(i) ==
                           "Scene parameters for Source 3 have been applied to all available sources";
    EXPECT_TRUE(said);
}

// Duplicate All Settings from the third file: the first source's windows
// show what it took (its LED connection gone, the third source's outputs)
// and take input again.
TEST(SceneEditing, DuplicateRefillsTheOtherSourcesWindowsAndUnlocksThem)
{
    SceneRig rig;
    ASSERT_TRUE(rig.window.RouteCommand(32821));  // LED tracking
    {
        ChannelEngine& e = *rig.app.channels.Slot(0)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        e.Tracking().LedConnections()->AddConnection();
        e.Source().SetRecordDvtFile(false);
    }
    {
        ChannelEngine& e = *rig.app.channels.Slot(2)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        e.Source().SetRecordDvtFile(true);
    }
    rig.window.ClosePane(kTrackingPanes[0]);
    ASSERT_TRUE(rig.window.RouteCommand(kTrackingPanes[0]));
    auto* tracker = qobject_cast<properties::PropPaneTracker*>(rig.window.FindPane(kTrackingPanes[0]));
    ASSERT_TRUE(tracker && tracker->Window());
    properties::PropGridModel& trackerGrid = tracker->Window()->Grid();
    const zorvui::PropItemId connection = properties::TrackerId(properties::kTrkLedConnections, 0, 864);
    ASSERT_NE(trackerGrid.Find(connection), nullptr);
    rig.window.BringPaneForward(kSourcePanes[0]);
    auto* source = dynamic_cast<SourcePane*>(rig.window.FindPane(kSourcePanes[0]));
    ASSERT_NE(source, nullptr);
    source->EnsureWindow();
    ASSERT_NE(source->Window(), nullptr);
    properties::PropGridModel& sourceGrid = source->Window()->Grid();
    EXPECT_FALSE(sourceGrid.Find(settings::setting::kRecordDvtFile.item)->GetCheck());
    rig.window.Core().Recording().LockSettingsWindows();
    ASSERT_TRUE(sourceGrid.Find(settings::setting::kRecordDvtFile.item)->IsReadOnly());

    ASSERT_TRUE(rig.window.RouteCommand(33233));  // File 3
    EXPECT_EQ(trackerGrid.Find(connection), nullptr);
    EXPECT_TRUE(sourceGrid.Find(settings::setting::kRecordDvtFile.item)->GetCheck());
    EXPECT_FALSE(sourceGrid.Find(settings::setting::kRecordDvtFile.item)->IsReadOnly());
}

// A zone edited with the mouse: a moved shape is rewritten where its records
// lie; a new shape starts the job that rewrites every session's scene, with
// its progress in the status bar, and a change that would need a second job
// meanwhile is refused before it is made.
TEST(SceneEditing, AZoneEditIsSavedInPlaceAndItsJobRewritesEverySessionOneJobAtATime)
{
    SceneRig rig;
    for (int i = 0; i < 3; ++i) {
        ChannelEngine& e = *rig.app.channels.Slot(i)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(i));
        e.Arena().AddZoneCircle(0, 300, 200, 30, 30, 0, 3);
        e.Arena().ArenaChanged();
    }
    FrameCore& core = rig.window.Core();
    settings::SettingsRecordIndex scratch;
    ASSERT_TRUE(platform::markWritable(rig.settingsFile));
    ASSERT_TRUE(settings::WriteBinarySettingsFile(rig.settingsFile, core.Settings(), scratch));
    ASSERT_TRUE(core.SettingsFiles().LoadExperimentSettings());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.app.experiments.SaveSessionScene(i));
    auto zoneShapes = [&](int source) {
        ChannelEngine& e = *rig.app.channels.Slot(source)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        return e.Arena().Access()->Zone(0)->ShapeCount();
    };
    views::ArenaEditController& edit = rig.view->Editor();
    edit.SetZoneTarget(0);

    // Moved: the shape's and the zone's records rewritten in place.
    const std::vector<std::uint8_t> before = ReadBytes(rig.settingsFile);
    rig.Press(300, 200);
    rig.Move(320, 210);
    rig.Move(340, 220);
    rig.Release(340, 220);
    EXPECT_FALSE(core.Jobs().IsJobRunning());
    const std::vector<std::uint8_t> moved = ReadBytes(rig.settingsFile);
    EXPECT_EQ(moved.size(), before.size());
    EXPECT_NE(moved, before);
    EXPECT_EQ(moved, settings::BuildBinarySettings(core.Settings()));
    EXPECT_TRUE(platform::isReadOnly(rig.settingsFile));

    // A new shape of the zone: its job is held at its start.
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    core.Jobs().Runner().SetThreadStarter([&](std::function<void()> work) {
        return std::thread([&, work = std::move(work)] {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return go; });
            lock.unlock();
            work();
        });
    });
    auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(m);
            go = true;
        }
        cv.notify_all();
    };
    edit.SetCreationMode(views::kCreateCircle);
    rig.Press(150, 300);
    rig.Move(170, 300);
    rig.Release(180, 300);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(zoneShapes(s), 2) << s;
    EXPECT_TRUE(core.Jobs().IsJobRunning());
    auto* progress = qobject_cast<StatusTextPane*>(rig.window.StatusPane(50150));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->Text(), QStringLiteral("0 %"));
    EXPECT_FALSE(rig.window.Combo(33353)->isEnabled());
    // Its records appended, each as the set-up has it; the current
    // session's scene is left to the job.
    const std::vector<std::uint8_t> drawn = ReadBytes(rig.settingsFile);
    EXPECT_TRUE(SameRecords(drawn, settings::BuildBinarySettings(core.Settings())));
    EXPECT_EQ(rig.StoredScene(0).zones[0].shapes.size(), 1u);

    // The Delete key meanwhile: ignored as the menu's commands are, nothing
    // deleted nor written.
    const int logged = rig.app.log.Newest();
    QTest::keyClick(rig.view, Qt::Key_Delete);
    EXPECT_EQ(rig.app.log.Newest(), logged);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(zoneShapes(s), 2) << s;
    EXPECT_EQ(ReadBytes(rig.settingsFile), drawn);

    release();
    rig.WaitForJob();
    EXPECT_TRUE(test::WaitUntil([&] { return !progress->isVisible() && rig.window.Combo(33353)->isEnabled(); }));
    for (int s = 0; s < 3; ++s) {
        const SceneData scene = rig.StoredScene(s);
        ASSERT_EQ(scene.zones.size(), 1u) << s;
        EXPECT_EQ(scene.zones[0].shapes.size(), 2u) << s;
    }
}

// The first shape drawn on a source without an arena makes its arena: the
// overlay's settings file then says so, as the set-up does.
TEST(SceneEditing, TheFirstArenaShapeSavesTheArenaItMade)
{
    SceneRig rig;
    FrameCore& core = rig.window.Core();
    for (int i = 0; i < 3; ++i) {
        ChannelEngine& e = *rig.app.channels.Slot(i)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        e.Arena().DeleteArena();
    }
    settings::SettingsRecordIndex scratch;
    ASSERT_TRUE(platform::markWritable(rig.settingsFile));
    ASSERT_TRUE(settings::WriteBinarySettingsFile(rig.settingsFile, core.Settings(), scratch));
    ASSERT_TRUE(core.SettingsFiles().LoadExperimentSettings());
    views::ArenaEditController& edit = rig.view->Editor();
    edit.SetArenaTarget();
    edit.SetCreationMode(views::kCreateCircle);
    rig.Press(200, 200);
    rig.Move(230, 200);
    rig.Release(260, 200);
    rig.WaitForJob();
    // Sources without an arena take no shapes of others.
    EXPECT_EQ(rig.ArenaShapes(0), 1);
    EXPECT_EQ(rig.ArenaShapes(1), -1);
    EXPECT_TRUE(SameRecords(ReadBytes(rig.settingsFile), settings::BuildBinarySettings(core.Settings())));
}

TEST(SceneEditing, TheOverlayManagerOpensOnTheCurrentExperimentWhileSessionsAreAnalysed)
{
    SceneRig rig;
    int opened = 0;
    rig.window.overlayManagerOpened = [&](OverlayManagerDialog& dialog) {
        ++opened;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Overlays for Experiment \"Maze\""));
        EXPECT_EQ(dialog.ExistingGrid().Model().GetNumberRows(), 1);
        EXPECT_EQ(dialog.BrowsingGrid().Model().GetNumberRows(), 2);  // "Maze" and its master
    };
    rig.app.experiments.SetSessionMode(kViewSessionsAsRecorded);
    EXPECT_FALSE(UpdateCommand(33363, rig.window.Snapshot()).enabled);
    rig.app.experiments.SetSessionMode(kAnalyzeSessionData);
    EXPECT_TRUE(UpdateCommand(33363, rig.window.Snapshot()).enabled);
    ASSERT_TRUE(rig.window.RouteCommand(33363));
    EXPECT_EQ(opened, 1);
}

// The Scene pane of source 1 (View > Source 1 > Scene): a zone added with
// its toolbar reaches every behaviour source, the settings file and every
// session's scene; the pane's Circle tool draws the zone's boundary in the
// video, and Arm is refused while the tool is on. The Zone Sequences pane
// lists the zone for a step.
TEST(SceneEditing, TheScenePaneAddsAZoneAndItsToolDrawsItsCircle)
{
    SceneRig rig;
    ASSERT_NE(rig.view, nullptr);
    rig.app.experiments.SetSessionMode(kAddNewSessions);  // scenes are not edited while sessions are viewed
    ASSERT_TRUE(rig.window.RouteCommand(kScenePanes[0]));
    auto* pane = qobject_cast<properties::PropPaneScene*>(rig.window.FindPane(kScenePanes[0]));
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    EXPECT_EQ(pane->GetPaneTitle(), "Scenes 1");
    properties::PropWndScene& scene = *pane->Window();
    ASSERT_NE(scene.Grid().Find(properties::ArenaItem(properties::kSfSceneCategory)), nullptr);

    ASSERT_TRUE(scene.StateOf(properties::kCmdAddStaticZone).enabled);
    ASSERT_TRUE(pane->HandleCommand(properties::kCmdAddStaticZone));
    rig.WaitForJob();
    settings::SettingsRecordIndex index;
    ASSERT_TRUE(index.Scan(ReadBytes(rig.settingsFile)));
    for (int s = 0; s < 3; ++s) {
        EXPECT_NE(index.Find(10076, s, 0, -1), nullptr) << s;
        ChannelEngine& e = *rig.app.channels.Slot(s)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        EXPECT_EQ(e.Arena().Access()->ZoneCount(), 1) << s;
    }
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.StoredScene(s).zones.size(), 1u) << s;

    // The zone selected in the grid is the view's target; the Circle tool draws.
    rig.window.SetMessageBoxesShown(false);
    scene.Grid().Select(properties::ZoneItem(0, properties::kSfCategory));
    ASSERT_TRUE(pane->HandleCommand(properties::kCmdDrawCircle));
    EXPECT_EQ(rig.view->Editor().State().mode, views::kCreateCircle);
    const int logged = rig.app.log.Newest();
    rig.window.Core().Recording().HandleCommand(32812);  // Arm
    EXPECT_FALSE(rig.app.control.IsArmed());
    bool refused = false;
    for (int i = logged + 1; i <= rig.app.log.Newest(); ++i)
        refused = refused || rig.app.log.GetRecordMessage(i) ==
                                 "C905 Can not be armed for remote recording before arena definition is finished.";
    EXPECT_TRUE(refused);
    rig.Press(200, 200);
    rig.Move(230, 200);
    rig.Release(240, 200);
    rig.WaitForJob();
    for (int s = 0; s < 3; ++s) {
        ChannelEngine& e = *rig.app.channels.Slot(s)->Engine();
        std::lock_guard<ChannelEngine> lock(e);
        EXPECT_EQ(e.Arena().Access()->Zone(0)->ShapeCount(), 1) << s;
    }
    // The grid shows the new shape with its size.
    const properties::PropItem* shape = scene.Grid().Find(properties::ZoneItem(0, properties::kSfZoneShapes, 1));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Caption(), "1: Circle");
    EXPECT_EQ(shape->ValueText().rfind("D = ", 0), 0u);

    ASSERT_TRUE(rig.window.RouteCommand(kZoneSequencePanes[0]));
    auto* sequences = qobject_cast<properties::PropPaneZoneSeq*>(rig.window.FindPane(kZoneSequencePanes[0]));
    ASSERT_NE(sequences, nullptr);
    ASSERT_TRUE(sequences->HandleCommand(properties::kCmdAddSequence));
    ASSERT_TRUE(sequences->HandleCommand(properties::kCmdAddSequenceStep));
    const properties::PropItem* step = sequences->Window()->Grid().Find(
        properties::SequenceItem(0, properties::kSqStep, 1));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->Options().size(), 2u);  // "Please Select" and the zone
    // The sequence's records, the step's and the sources' view records (their sequence counts) are saved.
    settings::SettingsRecordIndex saved;
    ASSERT_TRUE(saved.Scan(ReadBytes(rig.settingsFile)));
    for (int s = 0; s < 3; ++s) {
        EXPECT_NE(saved.Find(10030, s, 0, -1), nullptr) << s;
        EXPECT_NE(saved.Find(10090, s, 0, 0), nullptr) << s;
    }
    for (int i = logged; i <= rig.app.log.Newest(); ++i) EXPECT_NE(rig.app.log.GetRecordCode(i), "C270") << i;

    // A dynamic zone beside the static one for the picture, the panes floated to a readable size.
    ASSERT_GE(properties::AddDynamicZoneTo(*rig.app.channels.Slot(0)->Engine(), 0), 0);
    scene.RebuildGrid();
    for (QDockWidget* shown : {static_cast<QDockWidget*>(pane), static_cast<QDockWidget*>(sequences)}) {
        shown->setFloating(true);
        shown->resize(380, 640);
        ASSERT_TRUE(test::WaitUntilShown(*shown));
    }
    ASSERT_TRUE(test::WaitUntilShown(rig.window));
    QDir().mkpath(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots"));
    EXPECT_TRUE(
        pane->grab().toImage().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots/scene_pane.png")));
    EXPECT_TRUE(sequences->grab().toImage().save(
        QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots/sequences_pane.png")));
}

// The tracker window's "Static Zone Color" is offered while the source has
// zones: a zone added in the Scene pane of source 1 shows it on every
// behaviour source, its check colours the track and is saved, and deleting
// the last zone hides it again.
TEST(SceneEditing, StaticZoneColorIsOfferedWhileTheSourceHasZones)
{
    SceneRig rig;
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    rig.window.SetMessageBoxesShown(false);
    ASSERT_TRUE(rig.window.RouteCommand(32821));  // LED tracking: the track's settings are shown
    std::array<properties::PropGridModel*, 2> trackers{};
    for (int s : {0, 1}) {
        ASSERT_TRUE(rig.window.RouteCommand(kTrackingPanes[static_cast<std::size_t>(s)]));
        auto* pane = qobject_cast<properties::PropPaneTracker*>(
            rig.window.FindPane(kTrackingPanes[static_cast<std::size_t>(s)]));
        ASSERT_TRUE(pane && pane->Window());
        trackers[static_cast<std::size_t>(s)] = &pane->Window()->Grid();
    }
    const zorvui::PropItemId item = properties::TrackerId(properties::kTrkVisualizations, 0, 1007);
    auto hidden = [&](int s) {
        const properties::PropItem* i = trackers[static_cast<std::size_t>(s)]->Find(item);
        return !i || i->IsHidden();
    };
    for (int s : {0, 1}) EXPECT_TRUE(hidden(s)) << s;

    ASSERT_TRUE(rig.window.RouteCommand(kScenePanes[0]));
    auto* scene = qobject_cast<properties::PropPaneScene*>(rig.window.FindPane(kScenePanes[0]));
    ASSERT_TRUE(scene && scene->Window());
    ASSERT_TRUE(scene->HandleCommand(properties::kCmdAddStaticZone));
    rig.WaitForJob();
    for (int s : {0, 1}) EXPECT_FALSE(hidden(s)) << s;
    EXPECT_EQ(trackers[0]->Find(item)->Caption(), "Static Zone Color");
    EXPECT_FALSE(rig.app.experiments.IsUpdatingProperties());

    trackers[0]->UserSpace(item);
    EXPECT_TRUE(rig.app.channels.Slot(0)->Engine()->Display().IsStaticZoneColor());
    EXPECT_FALSE(rig.app.channels.Slot(1)->Engine()->Display().IsStaticZoneColor());
    EXPECT_TRUE(SameRecords(ReadBytes(rig.settingsFile), settings::BuildBinarySettings(rig.window.Core().Settings())));

    scene->Window()->Grid().Select(properties::ZoneItem(0, properties::kSfCategory));
    ASSERT_TRUE(scene->HandleCommand(properties::kCmdDeleteScene));
    rig.WaitForJob();
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.app.channels.Slot(s)->Engine()->Arena().Access()->ZoneCount(), 0) << s;
    for (int s : {0, 1}) EXPECT_TRUE(hidden(s)) << s;
    EXPECT_FALSE(rig.app.experiments.IsUpdatingProperties());
}

// A dynamic zone's radius changed while the sessions' data are analysed:
// the played session's scene file takes it at once and the sessions view
// selects that session; the other sessions' files are left alone.
TEST(SceneEditing, ARadiusChangeWhileAnalysingSavesThePlayedSessionsScene)
{
    SceneRig rig;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(properties::AddDynamicZoneTo(*rig.app.channels.Slot(i)->Engine(), i), 0);
    FrameCore& core = rig.window.Core();
    settings::SettingsRecordIndex scratch;
    ASSERT_TRUE(platform::markWritable(rig.settingsFile));
    ASSERT_TRUE(settings::WriteBinarySettingsFile(rig.settingsFile, core.Settings(), scratch));
    ASSERT_TRUE(core.SettingsFiles().LoadExperimentSettings());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rig.app.experiments.SaveSessionScene(i));
    rig.app.experiments.SetSessionMode(kAnalyzeSessionData);
    rig.app.experiments.SetCurrentSession(1);
    ASSERT_TRUE(rig.window.RouteCommand(kPaneSessions));
    auto* sessions = dynamic_cast<SessionsPane*>(rig.window.FindPane(kPaneSessions));
    ASSERT_TRUE(sessions && sessions->View());
    sessions->Refresh();
    ASSERT_EQ(sessions->View()->Grid().Model().GetNumberRows(), 3);
    sessions->View()->Grid().Model().SetCurrentCell(0, 0);
    const float before = rig.StoredScene(1).zones.at(0).shapes.at(0).geometry[2];

    ASSERT_TRUE(rig.window.RouteCommand(kScenePanes[1]));
    auto* pane = qobject_cast<properties::PropPaneScene*>(rig.window.FindPane(kScenePanes[1]));
    ASSERT_TRUE(pane && pane->Window());
    const zorvui::PropItemId radius = properties::ZoneItem(0, properties::kSfRadius);
    ASSERT_NE(pane->Window()->Grid().Find(radius), nullptr);
    pane->Window()->Grid().UserMoveSlider(radius, 60);

    EXPECT_NE(before, 60.0f);
    EXPECT_EQ(rig.StoredScene(1).zones.at(0).shapes.at(0).geometry[2], 60.0f);
    EXPECT_EQ(rig.StoredScene(0).zones.at(0).shapes.at(0).geometry[2], before);
    experviews::UGTrialsGrid& grid = sessions->View()->Grid();
    EXPECT_EQ(grid.SessionOfRow(grid.Model().GetCurrentRow()), 1);
}

// A file source writing its recording locks its settings windows: its
// Scene pane turns read-only and adds nothing until the lock ends.
TEST(SceneEditing, TheScenePaneIsReadOnlyWhileItsSourcesSettingsAreLocked)
{
    SceneRig rig;
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    ASSERT_TRUE(rig.window.RouteCommand(kScenePanes[0]));
    auto* pane = qobject_cast<properties::PropPaneScene*>(rig.window.FindPane(kScenePanes[0]));
    ASSERT_TRUE(pane && pane->Window());
    properties::PropWndScene& scene = *pane->Window();
    auto name = [&] { return scene.Grid().Find(properties::ArenaItem(properties::kSfName)); };
    ASSERT_NE(name(), nullptr);
    EXPECT_FALSE(name()->IsReadOnly());

    rig.window.Core().Recording().LockSourceSettings(0);
    ASSERT_NE(name(), nullptr);
    EXPECT_TRUE(name()->IsReadOnly());
    EXPECT_FALSE(scene.StateOf(properties::kCmdAddStaticZone).enabled);

    rig.window.Core().Recording().UnlockSourceSettings(0);
    ASSERT_NE(name(), nullptr);
    EXPECT_FALSE(name()->IsReadOnly());
    EXPECT_TRUE(scene.StateOf(properties::kCmdAddStaticZone).enabled);
}

// A zone added in a short Scene pane: the grid scrolls so that the new
// zone's own rows show below it, not only the arena's.
TEST(SceneEditing, AZoneAddedInAShortScenePaneShowsItsRows)
{
    SceneRig rig;
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    ASSERT_TRUE(rig.window.RouteCommand(kScenePanes[0]));
    auto* pane = qobject_cast<properties::PropPaneScene*>(rig.window.FindPane(kScenePanes[0]));
    ASSERT_TRUE(pane && pane->Window() && pane->Widget());
    pane->setFloating(true);
    pane->resize(380, 240);
    ASSERT_TRUE(test::WaitUntilShown(*pane));
    ASSERT_TRUE(pane->HandleCommand(properties::kCmdAddStaticZone));
    rig.WaitForJob();
    const zorvui::PropItemId name = properties::ZoneItem(0, properties::kSfName);
    EXPECT_TRUE(test::WaitUntil([&] {
        const QRect shown = pane->Widget()->CaptionRect(name);
        return shown.isValid() && !shown.isEmpty() &&
               pane->Widget()->Tree()->viewport()->rect().contains(shown.center());
    }));
}

TEST(SceneEditing, TheEventsPaneAddsRenamesAndSelectsEventsOnEveryBehaviourSource)
{
    SceneRig rig;
    rig.app.experiments.SetSessionMode(kAddNewSessions);
    rig.app.control.SetTrackingMode(TrackingType::kBody);
    ASSERT_TRUE(rig.window.RouteCommand(kTrackingEventPanes[0]));  // View > Source 1 > Tracking Events
    auto* pane = qobject_cast<properties::PropPaneEvents*>(rig.window.FindPane(kTrackingEventPanes[0]));
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Window(), nullptr);
    EXPECT_EQ(pane->GetPaneTitle(), "Events 1");
    QAction* command = rig.window.FindCommand(kTrackingEventPanes[0]);
    ASSERT_NE(command, nullptr);
    rig.window.UpdateCommands();
    EXPECT_TRUE(command->isChecked());
    properties::PropWndEvents& events = *pane->Window();
    ASSERT_TRUE(events.StateOf(properties::kCmdAddEvent).enabled);
    ASSERT_TRUE(pane->HandleCommand(properties::kCmdAddEvent));
    ASSERT_TRUE(pane->HandleCommand(properties::kCmdAddEvent));
    for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.app.channels.Slot(s)->Engine()->Events().GetEventCount(), 2) << s;
    ASSERT_TRUE(events.Grid().UserCommitText(properties::EventItem(1, properties::kEvName), "Entered"));
    EXPECT_EQ(rig.app.channels.Slot(0)->Engine()->Events().Params().GetEventName(1), "Entered");
    settings::SettingsRecordIndex index;
    ASSERT_TRUE(index.Scan(ReadBytes(rig.settingsFile)));
    for (int s = 0; s < 3; ++s) {
        EXPECT_NE(index.Find(10107, s, 1, -1), nullptr) << s;
        EXPECT_NE(index.Find(10103, s, -1, -1), nullptr) << s;
    }
    ASSERT_TRUE(rig.window.Core().SettingsFiles().LoadExperimentSettings());
    EXPECT_EQ(rig.app.channels.Slot(0)->Engine()->Events().Params().GetEventName(1), "Entered");
    EXPECT_EQ(rig.app.channels.Slot(2)->Engine()->Events().GetEventCount(), 2);

    // The statistics table's pick selects the event's category.
    rig.window.SelectPaneItem(kTrackingEventPanes[0], 0);
    EXPECT_EQ(events.Grid().SelectedId(), properties::EventItem(0, properties::kEvCategory));
    EXPECT_EQ(events.SelectedEvent(), 0);

    // Three events watching a zone, a sequence and a speed, for the picture.
    rig.app.control.SetTrackingMode(TrackingType::kBody);  // the settings file held none
    ASSERT_TRUE(pane->HandleCommand(properties::kCmdAddEvent));
    events.Grid().UserChooseEnum(properties::EventItem(1, properties::kEvTarget), 2);
    events.Grid().UserChooseEnum(properties::EventItem(2, properties::kEvTarget), 3);
    for (int s = 0; s < 3; ++s) {
        const EngineEvents& ev = rig.app.channels.Slot(s)->Engine()->Events();
        EXPECT_EQ(ev.Params().GetEventTarget(0), kTargetZone) << s;
        EXPECT_EQ(ev.Params().GetEventTarget(1), kTargetSequence) << s;
        EXPECT_EQ(ev.Params().GetEventTarget(2), kTargetSpeed) << s;
    }
    EXPECT_TRUE(events.Grid().Find(properties::EventItem(2, properties::kEvZone))->IsHidden());
    EXPECT_FALSE(events.Grid().Find(properties::EventItem(2, properties::kEvSpeedValue))->IsHidden());
    for (const auto& category : events.Grid().TopItems()) category->SetExpanded(true);
    pane->setFloating(true);
    pane->resize(380, 900);
    ASSERT_TRUE(test::WaitUntilShown(*pane));
    ASSERT_TRUE(test::WaitUntilShown(rig.window));
    QDir().mkpath(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots"));
    EXPECT_TRUE(
        pane->grab().toImage().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/../../screenshots/events_pane.png")));

    // Tracking stopped: a connection-angle event (from LED tracking) watches a zone again, with none chosen.
    {
        ChannelEngine& engine = *rig.app.channels.Slot(0)->Engine();
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Events().Params().SetEventTarget(2, kTargetConnectionAngle);
        engine.Events().Params().SetEventZone(2, 0);
    }
    rig.window.Core().SourceModes().OnTrackingCommand(TrackingType::kBody);
    ASSERT_EQ(rig.app.control.GetTrackingMode(), TrackingType::kNone);
    EXPECT_EQ(rig.app.channels.Slot(0)->Engine()->Events().Params().GetEventTarget(2), kTargetZone);
    EXPECT_EQ(rig.app.channels.Slot(0)->Engine()->Events().Params().GetEventZone(2), -1);
    EXPECT_EQ(events.Grid().Find(properties::EventItem(2, properties::kEvTarget))->GetEnum(), 1);
}

}  // namespace
}  // namespace brennot::frame
