// The Sessions pane of the program as main() assembles it, offscreen, as a
// new user meets it: three sessions recorded from the simulated camera into
// an experiment with two session variables appear in the open pane one by
// one; in the file configuration a click on a row plays the session's video
// as recorded on source 0, or on the source that recorded it with its scene
// for analysis, and loads nothing while adding sessions; a session left out
// of the analysis stays out after a restart. A PNG of the pane goes to
// $BRENNOT_PNG_DIR, else to the test's output folder under the build.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "app/frame/CommandBars.h"
#include "app/frame/PaneIds.h"
#include "app/frame/RecordingForms.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/RecordingDialogs.h"
#include "app/frame/ui/PropertyPanes.h"
#include "app/frame/ui/SessionsPane.h"
#include "experiments/ui/RecordingExportDialogs.h"
#include "properties/SourceWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/recorder/DataFile.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "platform/FileOps.h"
#include "settings/BinarySettingsWriter.h"
#include "support/AssembledProgram.h"
#include "support/ListDrags.h"
#include "support/QtWait.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"
#include "support/ToolbarPictures.h"
#include "zorvui/ui/GridView.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;
using experviews::kColAnalyze;

fs::path PngFolder()
{
    const char* env = std::getenv("BRENNOT_PNG_DIR");
    const fs::path folder = env && *env ? fs::path(env) : fs::path(BRENNOT_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    return folder;
}

bool WaitFor(const std::function<bool()>& done) { return test::WaitUntil(done, 60000); }

frame::AppOptions Options(const fs::path& dir, bool photometry)
{
    frame::AppOptions o = test::UserOptions(dir / "config");
    o.photometryMode = photometry;
    return o;
}

/// One run of the program on the configuration folder of `dir` (in
/// photometry mode where asked).
struct ProgramRun {
    explicit ProgramRun(const fs::path& dir, bool photometry = false) : program(Options(dir, photometry))
    {
        EXPECT_TRUE(program.Assembled()) << program.BoxMessages();
        window().SetMessageBoxesShown(false);
        // The values dialog before each recording: the rows typed, OK.
        window().runRecordingDialog = [this](QDialog& dialog) {
            if (auto* values = dynamic_cast<SessionValuesDialog*>(&dialog)) {
                ++recordings;
                values->Grid()->item(0, 1)->setText(QString::number(recordings));
                values->Grid()->item(1, 1)->setText(recordings == 2 ? QStringLiteral("saline")
                                                                    : QStringLiteral("drug"));
            }
            dialog.accept();
            return true;
        };
    }
    MainWindow& window() { return program.Window(); }
    AppContext& app() { return program.App(); }
    HZN_ExperimentList& list() { return app().experiments; }
    SessionsPane* OpenPane()
    {
        program.Press(kPaneSessions);  // View > Sessions
        auto* pane = dynamic_cast<SessionsPane*>(window().FindPane(kPaneSessions));
        EXPECT_NE(pane, nullptr);
        if (pane) pane->EnsureWindow();
        return pane;
    }
    ChannelEngine& Engine(int i) { return *app().channels.Slot(i)->Engine(); }
    void Click(SessionsPane& pane, int col, int row)
    {
        zorvui::GridView& view = *pane.GridView();
        const QRect r = view.visualRect(view.TableModel()->IndexOf(col, row));
        ASSERT_TRUE(r.isValid()) << col << " " << row;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    void ChooseCombo(int combo, const char* text)
    {
        QComboBox* c = window().Combo(combo);
        ASSERT_NE(c, nullptr);
        const int item = c->findText(QString::fromLatin1(text));
        ASSERT_GE(item, 0) << text;
        window().comboSelected(combo, item);
        window().UpdateCommands();
    }

    test::AssembledProgram program;
    int recordings = 0;
};

/// The experiment "Maze" with the session variables "Animal" and "Group",
/// made current with its master overlay holding the program's settings.
void MakeExperiment(ProgramRun& run, const fs::path& root)
{
    auto e = std::make_unique<HZN_Experiment>();
    e->name = "Maze";
    e->number = 0;
    auto animal = std::make_unique<HZN_IntDescr>();
    animal->SetName("Animal");
    e->templates.Add(std::move(animal));
    auto group = std::make_unique<HZN_StringDescr>();
    group->SetName("Group");
    e->templates.Add(std::move(group));
    auto comment = std::make_unique<HZN_CommentDescr>();
    comment->SetName("Comment 1");
    e->templates.Add(std::move(comment));
    ASSERT_TRUE(CreateExperimentFolder(root, *e, nullptr));
    run.window().Core().ChangeRecordingFolder(root);
    ASSERT_EQ(run.list().ExperimentCount(), 1);
    ASSERT_TRUE(run.list().SelectExperiment(0));
    run.list().SetCurrentOverlay(0);
    const fs::path file = run.window().Core().SettingsFiles().ExperimentSettingsFile();
    ASSERT_TRUE(settings::WriteBinarySettingsFile(file, run.window().Core().Settings(), run.app().settingsIndex));
    ASSERT_TRUE(platform::markReadOnly(file));
    ASSERT_TRUE(run.window().Core().Experiments().SelectExperiment(0));
    run.window().UpdateCommands();
}

void Record(ProgramRun& run, std::uint32_t frames = 20)
{
    run.program.Press(32813);
    ChannelEngine& e = run.Engine(0);
    ASSERT_TRUE(WaitFor([&] { return e.Recording().IsRecorderWriting(); })) << run.program.Log();
    ChannelRecorder* recorder = e.Recording().Recorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(WaitFor([&] { return recorder->GetVideoFramesWritten() >= frames; }));
    run.program.Press(32815);
    ASSERT_TRUE(WaitFor([&] { return !e.Recording().IsRecorderWriting(); })) << run.program.Log();
    ASSERT_TRUE(recorder->WaitUntilWriterIdle(60000));
}

TEST(SessionsPane, RecordedSessionsAppearAndPlayAsEachModeSaysAndAnExclusionIsKept)
{
    test::TempDir dir("brennot-sessions-pane");
    test::RoomyRecordingVolume volume;
    const fs::path root = dir.path() / "data";
    fs::create_directories(root);
    {
        ProgramRun run(dir.path());
        ASSERT_NO_FATAL_FAILURE(MakeExperiment(run, root));
        SessionsPane* pane = run.OpenPane();
        ASSERT_NE(pane, nullptr);
        zorvui::GridModel& grid = pane->View()->Grid().Model();
        EXPECT_EQ(grid.GetNumberRows(), 0);
        // Each recording's session appears in the open pane.
        for (int k = 1; k <= 3; ++k) {
            ASSERT_NO_FATAL_FAILURE(Record(run));
            ASSERT_TRUE(WaitFor([&] {
                return grid.GetNumberRows() == k && grid.QuickGetText(experviews::kColDuration, k - 1) != "N/A";
            })) << k
                << "\n"
                << run.program.Log();
        }
        EXPECT_EQ(grid.QuickGetText(0, -1), "Animal");
        EXPECT_EQ(grid.QuickGetText(1, -1), "Group");
        EXPECT_EQ(grid.QuickGetText(0, 1), "2");
        EXPECT_EQ(grid.QuickGetText(1, 1), "saline");
        EXPECT_NE(grid.QuickGetText(experviews::kColDuration, 2), "N/A");
        EXPECT_EQ(grid.Resolved(kColAnalyze, 0).Type(), zorvui::kCellCheckBox);
        // The pane floated at a size that shows the three rows.
        pane->setFloating(true);
        pane->resize(900, 200);
        QCoreApplication::processEvents();
        EXPECT_TRUE(pane->grab().save(QString::fromStdString((PngFolder() / "sessions_pane.png").string())));
        pane->setFloating(false);

        // The file configuration: a session shows its video as recorded on source 0.
        run.ChooseCombo(kComboVideoSource, "Files");
        ASSERT_EQ(run.window().Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
        // The experiment picked again in the Experiments pane; the layout of
        // the files has its own Sessions pane.
        ASSERT_TRUE(run.window().Core().Experiments().SelectExperiment(0)) << run.program.Log();
        run.window().UpdateCommands();
        pane = run.OpenPane();
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(pane->View()->Grid().Model().GetNumberRows(), 3);
        // Source 1 takes files (its button on the Video Sources bar).
        if (!run.app().channels.IsFileEnabled(0)) run.program.Press(33041);
        ASSERT_TRUE(run.app().channels.IsFileEnabled(0));
        run.ChooseCombo(kComboSessionMode, "View Sessions As Recorded");
        ASSERT_EQ(run.list().GetSessionMode(), kViewSessionsAsRecorded);
        const HZN_Experiment& e = *run.list().CurrentExperiment();
        for (int row : {1, 0}) {
            const int opened = run.program.Logged("C108");
            run.Click(*pane, 0, row);
            EXPECT_EQ(run.list().GetCurrentSession(), row);
            ASSERT_TRUE(run.Engine(0).Files().IsFileOpen()) << run.program.Log();
            EXPECT_EQ(fs::path(run.Engine(0).Files().GetVideoFileName()).filename(),
                      e.sessions[static_cast<std::size_t>(row)]->videoFile);
            EXPECT_EQ(run.Engine(0).Files().GetFileTrialIndex(), row);
            EXPECT_TRUE(run.Engine(0).Source().IsViewSessionsAsRecorded());
            EXPECT_EQ(run.program.Logged("C108"), opened + 1);
        }

        // Session 2 left out of the analysis: the overlay's excluded sessions.
        run.Click(*pane, kColAnalyze, 1);
        EXPECT_FALSE(e.sessions[1]->included);
        EXPECT_TRUE(fs::exists(root / "Maze" / "Overlays" / "0" / "Maze.bnes"));

        // For analysis the session goes onto the source that recorded it, its
        // scene read from the overlay.
        run.ChooseCombo(kComboSessionMode, "Analyze Session Data");
        ASSERT_EQ(run.list().GetSessionMode(), kAnalyzeSessionData);
        run.Click(*pane, 0, 2);
        EXPECT_EQ(run.list().GetCurrentSession(), 2);
        ASSERT_TRUE(run.Engine(0).Files().IsFileOpen()) << run.program.Log();
        EXPECT_EQ(run.Engine(0).Files().GetFileTrialIndex(), 2);
        EXPECT_FALSE(e.sessions[2]->sceneMissing);
        EXPECT_TRUE(run.Engine(0).Source().IsViewSessionsAsRecorded());

        // Adding sessions loads nothing.
        run.ChooseCombo(kComboSessionMode, "Add New Sessions");
        ASSERT_EQ(run.list().GetSessionMode(), kAddNewSessions);
        run.Click(*pane, 0, 0);
        EXPECT_FALSE(run.Engine(0).Files().IsFileOpen());
        EXPECT_FALSE(run.Engine(0).Source().IsViewSessionsAsRecorded());

        // The menu while nothing runs: both items there.
        std::unique_ptr<QMenu> menu(pane->MakeGridMenu(nullptr));
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_TRUE(menu->actions()[1]->isEnabled());
    }
    // After a restart the experiment keeps session 2 out of the analysis.
    ProgramRun again(dir.path());
    ASSERT_EQ(again.list().ExperimentCount(), 1) << again.program.Log();
    ASSERT_TRUE(again.window().Core().Experiments().SelectExperiment(0)) << again.program.Log();
    const HZN_Experiment& e = *again.list().CurrentExperiment();
    ASSERT_EQ(e.sessions.size(), 3u);
    EXPECT_TRUE(e.sessions[0]->included);
    EXPECT_FALSE(e.sessions[1]->included);
    SessionsPane* pane = again.OpenPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->View()->Grid().Model().QuickGetText(kColAnalyze, 1), "0");
}

// Play clicked at once after a file opened from the Source window (a user
// can click that fast) plays the file, and Pause is there to stop it.
TEST(SessionsPane, PlayClickedAtOnceAfterAFileOpenedPlaysIt)
{
    test::TempDir dir("brennot-play-at-once");
    test::RoomyRecordingVolume volume;
    const fs::path root = dir.path() / "data";
    fs::create_directories(root);
    ProgramRun run(dir.path());
    ASSERT_NO_FATAL_FAILURE(MakeExperiment(run, root));
    ASSERT_NO_FATAL_FAILURE(Record(run, 300));
    ASSERT_TRUE(WaitFor([&] { return run.list().CurrentExperiment()->sessions.size() == 1; }));
    const fs::path avi = root / "Maze" / run.list().CurrentExperiment()->sessions[0]->videoFile;
    run.ChooseCombo(kComboVideoSource, "Files");
    ASSERT_TRUE(run.window().Core().Experiments().SelectExperiment(0)) << run.program.Log();
    run.ChooseCombo(kComboSessionMode, "Add New Sessions");
    ASSERT_EQ(run.list().GetSessionMode(), kAddNewSessions);
    if (!run.app().channels.IsFileEnabled(0)) run.program.Press(33041);
    run.window().BringPaneForward(kSourcePanes[0]);
    auto* source = dynamic_cast<SourcePane*>(run.window().FindPane(kSourcePanes[0]));
    ASSERT_NE(source, nullptr);
    source->EnsureWindow();
    ASSERT_NE(source->Window(), nullptr);
    source->Ports().chooseFile = [&](const std::string&, const std::string&) { return avi.string(); };
    source->Window()->Grid().UserClickButton(properties::kSrcFileName, 1);
    ASSERT_TRUE(run.Engine(0).Files().IsFileOpen()) << run.program.Log();
    run.program.Press(32939);
    ChannelEngine& e = run.Engine(0);
    EXPECT_TRUE(WaitFor([&] { return e.Files().GetFilePosition() > 3; })) << run.program.Log();
    EXPECT_LT(e.Files().GetFilePosition(), e.Files().GetFileFrameCount() - 1);
    EXPECT_EQ(e.Files().GetFilePlayState(), kPlayPlaying) << run.program.Log();
    EXPECT_EQ(run.program.Logged("C141"), 1);  // the one recording, none from the file
    QAction* pause = run.window().FindCommand(32940);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        run.window().UpdateCommands();
        return pause->isEnabled();
    }));
}

/// The action of a command on the pane's toolbar.
QAction* ToolbarAction(SessionsPane& pane, const char* caption)
{
    if (!pane.Toolbar()) return nullptr;
    for (QAction* a : pane.Toolbar()->actions())
        if (a->text() == QString::fromLatin1(caption)) return a;
    return nullptr;
}

/// A zone over the right half of source 0's frame (where the simulated
/// animal starts) and a zone event on it, named with a comma.
void AddZoneEvent(ProgramRun& run)
{
    ChannelEngine& e = run.Engine(0);
    std::lock_guard<ChannelEngine> lock(e);
    const float w = static_cast<float>(e.GetFrameWidth());
    const float h = static_cast<float>(e.GetFrameHeight());
    {
        auto arena = e.Arena().CreateArena();
        arena->AddZone(std::make_unique<HZN_BasicZOI>(0))->name = "Right";
    }
    e.Arena().AddZoneRectangle(0, w * 0.75f, h * 0.5f, w * 0.5f, h, 0, 3);
    e.Arena().ArenaChanged();
    auto ev = e.Events().AddTrackEvent().Get();
    ev->target = kTargetZone;
    ev->zoneIndex = 0;
    ev->name = "Right, half";
}

// A session recorded with body tracking and a zone event, viewed as
// recorded: its coordinates go to the experiment's Results folder by the
// pane's Coordinates command, its recorded zone event per frame and as
// intervals through the Events dialog.
// The pane's bar shows a picture of its own for each command (the exports
// too, with no icon theme installed, as here), icon only, with the long name
// in the tooltip.
TEST(SessionsPane, EachToolbarCommandShowsAPictureOfItsOwn)
{
    test::TempDir dir("brennot-sessions-bar");
    ProgramRun run(dir.path());
    SessionsPane* pane = run.OpenPane();
    ASSERT_NE(pane, nullptr);
    QToolBar* bar = pane->Toolbar();
    ASSERT_NE(bar, nullptr);
    test::SeenPictures seen;
    for (QAction* a : bar->actions())
        if (!a->isSeparator()) test::ExpectAPictureOfItsOwn(*bar, *a, seen);
    EXPECT_EQ(seen.size(), 7u);
}

TEST(SessionsPane, ARecordedSessionsCoordinatesAndEventsAreExported)
{
    test::TempDir dir("brennot-session-exports");
    test::RoomyRecordingVolume volume;
    const fs::path root = dir.path() / "data";
    fs::create_directories(root);
    ProgramRun run(dir.path());
    // The factory settings track by the object's contour.
    ASSERT_EQ(run.app().control.GetTrackingMode(), TrackingType::kBody);
    ASSERT_NO_FATAL_FAILURE(MakeExperiment(run, root));
    AddZoneEvent(run);
    ASSERT_NO_FATAL_FAILURE(Record(run, 40));
    ASSERT_TRUE(WaitFor([&] { return run.list().CurrentExperiment()->sessions.size() == 1; }));
    run.ChooseCombo(kComboVideoSource, "Files");
    ASSERT_TRUE(run.window().Core().Experiments().SelectExperiment(0)) << run.program.Log();
    run.window().UpdateCommands();
    SessionsPane* pane = run.OpenPane();
    ASSERT_NE(pane, nullptr);
    if (!run.app().channels.IsFileEnabled(0)) run.program.Press(33041);

    // Not viewed as recorded: said, nothing written.
    run.ChooseCombo(kComboSessionMode, "Add New Sessions");
    run.Click(*pane, 0, 0);
    pane->chooseResultFile = [&](const std::string& folder, const std::string& name) {
        return (fs::path(folder) / (name + ".csv")).string();
    };
    run.window().SetMessageBoxesShown(false);
    QAction* coordinates = ToolbarAction(*pane, "Coordinates");
    ASSERT_NE(coordinates, nullptr);
    // The photometry exports are photometry mode's.
    run.window().UpdateCommands();
    EXPECT_TRUE(coordinates->isVisible());
    EXPECT_FALSE(ToolbarAction(*pane, "Photometry")->isVisible());
    EXPECT_FALSE(ToolbarAction(*pane, "Per Wavelength")->isVisible());
    const fs::path results = root / "Maze" / "Results";
    const int before = run.program.Logged("C272");
    coordinates->trigger();
    EXPECT_FALSE(fs::exists(results / "Session1_1_Coords.csv"));
    EXPECT_EQ(run.program.Logged("C272"), before);

    run.ChooseCombo(kComboSessionMode, "View Sessions As Recorded");
    run.Click(*pane, 0, 0);
    ASSERT_TRUE(run.Engine(0).Files().IsFileOpen()) << run.program.Log();
    run.window().UpdateCommands();
    coordinates->trigger();
    ASSERT_TRUE(WaitFor([&] { return !run.window().Core().Jobs().IsSessionExportRunning(); }));
    const std::string text = test::readFileText(results / "Session1_1_Coords.csv");
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Frame,Time,X,Y")

        << run.program.Log();
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 41);
    EXPECT_FALSE(run.list().IsJobRunning(StoreJob::kSessionExport));

    // The events dialog reads the session's recording open in source 1 and
    // writes the names its save dialogs propose.
    run.window().chooseSettingsFile = [](bool, const std::string&, const std::string& proposed) { return proposed; };
    bool opened = false;
    run.window().exportDialogOpened = [&](RecordingExportDialog& dialog) {
        opened = true;
        dialog.show();
        ASSERT_TRUE(test::WaitUntilShown(dialog));
        EXPECT_EQ(dialog.windowTitle(), "Export Recorded Events for Current Session");
        auto& events = dynamic_cast<EventExportDialog&>(dialog);
        zorvui::ListCtrlEx& available = *events.AvailableList();
        zorvui::ListCtrlEx& chosen = *events.ChosenList();
        int zone = -1;
        for (int r = 0; r < available.RowCount(); ++r)
            if (available.Rows().RowAt(r).cells.front() == "\"Right, half\"") zone = r;
        ASSERT_GE(zone, 0) << available.RowCount();
        test::DragRow(available, zone, chosen);
        ASSERT_EQ(chosen.RowCount(), 1);
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString((PngFolder() / "event_export.png").string())));
        QTest::mouseClick(events.ExportData(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !dialog.IsExporting(); })) << run.program.Log();
        QTest::mouseClick(events.ExportIntervals(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !dialog.IsExporting(); })) << run.program.Log();
    };
    QAction* events = ToolbarAction(*pane, "Events");
    ASSERT_NE(events, nullptr);
    // The toolbar's states follow the export's end at the next command update.
    ASSERT_TRUE(test::WaitUntil([&] { return events->isEnabled(); })) << run.program.Log();
    events->trigger();
    ASSERT_TRUE(opened) << run.program.Log();

    // Every recorded frame has its row with the zone event's state and
    // track length; the animal tracked into the zone starts the interval at
    // the first row that has the event active.
    const std::string data = test::readFileText(results / "Session1_1_EventData.csv");
    EXPECT_EQ(data.substr(0, data.find("\r\n")), "#,Timestamp,\"Right, half\",\"Track Length (pix) for Right, half\"")
        << run.program.Log();
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), std::count(text.begin(), text.end(), '\n'));
    std::string firstActive;
    std::istringstream rows(data);
    for (std::string row; std::getline(rows, row) && firstActive.empty();) {
        const std::size_t a = row.find(','), b = row.find(',', a + 1), c = row.find(',', b + 1);
        if (c != std::string::npos && row.substr(b + 1, c - b - 1) == "1") firstActive = row.substr(a + 1, b - a - 1);
    }
    ASSERT_FALSE(firstActive.empty()) << data.substr(0, 600);
    const std::string intervals = test::readFileText(results / "Session1_1_EventIntervals.csv");
    EXPECT_EQ(intervals.substr(0, intervals.find("\r\n") + 2), "Event,\"Start Time (s)\",\"End Time (s)\"\r\n");
    EXPECT_EQ(intervals.find("\r\n\"Right, half\"," + firstActive + ","), intervals.find("\r\n")) << intervals;
}

// In photometry mode, a session recorded with the three wavelengths on
// sources 1 to 3, viewed as recorded: the pane's Photometry command writes
// one file of every wavelength's fibre values by frame, Per Wavelength a
// file per wavelength after the user's Yes, both on the frame's worker.
TEST(SessionsPane, ASessionsPhotometryIsExportedToOneFileAndPerWavelength)
{
    test::TempDir dir("brennot-photometry-exports");
    const fs::path root = dir.path() / "data";
    fs::create_directories(root);
    ProgramRun run(dir.path(), true);
    ASSERT_NO_FATAL_FAILURE(MakeExperiment(run, root));
    run.ChooseCombo(kComboVideoSource, "Files");
    ASSERT_TRUE(run.window().Core().Experiments().SelectExperiment(0)) << run.program.Log();
    ASSERT_GE(run.list().SourceCount(), 4);

    // The 410 nm file holds a frame less than the others.
    HZN_Trial s;
    s.identifier = 0;
    s.sessionNumber = 1;
    s.photometrySources = {1, 2, 3};
    s.SetDefaultFileNames(false);
    const fs::path folder = root / "Maze";
    for (int w = 0; w < kWavelengthCount; ++w) {
        DataFileFiber fibre;
        fibre.name = "F";
        const DataFileFiber fibres[1] = {fibre};
        DataFile file;
        ASSERT_TRUE(file.OpenPhotometry(folder / s.photometryFiles[w][1], fibres));
        for (int n = 0; n < (w == k410nm ? 2 : 3); ++n) {
            const float v[3] = {100.0f * (w + 1) + n, 0.5f, 0.25f};
            ASSERT_TRUE(file.WriteRow(n, n / 30.0, v));
        }
        ASSERT_TRUE(file.Close());
    }
    std::string error;
    ASSERT_TRUE(run.list().AddRecordedSession(s, &error)) << error;
    SessionsPane* pane = run.OpenPane();
    ASSERT_NE(pane, nullptr);
    pane->Refresh();
    run.ChooseCombo(kComboSessionMode, "View Sessions As Recorded");
    run.Click(*pane, 0, 0);
    ASSERT_EQ(run.list().GetCurrentSession(), 0);
    pane->chooseResultFile = [&](const std::string& in, const std::string& name) {
        return (fs::path(in) / (name + ".csv")).string();
    };
    std::vector<std::string> asked;
    run.window().askYesNo = [&](const std::string& question) {
        asked.push_back(question);
        return true;
    };
    const fs::path results = folder / "Results";

    QAction* one = ToolbarAction(*pane, "Photometry");
    QAction* each = ToolbarAction(*pane, "Per Wavelength");
    ASSERT_TRUE(one && each);
    run.window().UpdateCommands();
    ASSERT_TRUE(one->isVisible() && one->isEnabled()) << run.program.Log();
    one->trigger();
    ASSERT_TRUE(WaitFor([&] { return !run.window().Core().Jobs().IsSessionExportRunning(); }));
    EXPECT_EQ(test::readFileText(results / "Session1_PhotoData.csv"),
              "Frame,timestamp,RawF_465_F1, F0_465_F1, R_465_F1,RawF_410_F1, F0_410_F1, R_410_F1,"
              "RawF_560_F1, F0_560_F1, R_560_F1\r\n"
              "1,0.00000,100.00000,0.50000,0.25000,200.00000,0.50000,0.25000,300.00000,0.50000,0.25000\r\n"
              "2,0.03333,101.00000,0.50000,0.25000,201.00000,0.50000,0.25000,301.00000,0.50000,0.25000\r\n"
              "3,0.06667,102.00000,0.50000,0.25000,,,,302.00000,0.50000,0.25000\r\n")
        << run.program.Log();

    ASSERT_TRUE(test::WaitUntil([&] { return each->isEnabled(); })) << run.program.Log();
    each->trigger();
    ASSERT_TRUE(WaitFor([&] { return !run.window().Core().Jobs().IsSessionExportRunning(); }));
    const std::string base = (results / "Session1").string();
    EXPECT_EQ(asked, (std::vector<std::string>{"Export photometry data per wavelength to files " + base +
                                               "_465nm.csv, " + base + "_410nm.csv and " + base + "_560nm.csv."}));
    const std::pair<const char*, const char*> files[] = {
        {"_465nm.csv", "3,0.06667,102.00000,0.50000,0.25000\r\n"},
        {"_410nm.csv", "2,0.03333,201.00000,0.50000,0.25000\r\n"},
        {"_560nm.csv", "3,0.06667,302.00000,0.50000,0.25000\r\n"},
    };
    for (const auto& [suffix, last] : files) {
        const std::string text = test::readFileText(base + suffix);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), "Frame,timestamp,RawF_F1, F0_F1, R_F1") << suffix;
        ASSERT_GE(text.size(), std::string(last).size()) << suffix;
        EXPECT_EQ(text.substr(text.size() - std::string(last).size()), last) << suffix;
    }
}

}  // namespace
}  // namespace brennot::frame
