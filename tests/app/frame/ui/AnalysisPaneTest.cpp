// The analysis of the program as main() assembles it, offscreen: an
// experiment of four body-tracked sessions (fixture tracks written here,
// grouped by their "Dose", one left out in the Sessions pane) is analysed
// from the "Analysis Parameters" pane on the jobs' worker; the status bar
// shows the run's percentage, the table and the chart come forward with the
// groups' numbers, and Export Results writes them. PNGs of the chart and of
// the track views go to $BRENNOT_PNG_DIR, else to the test's output folder
// under the build.

#include <gtest/gtest.h>

#include <QTest>
#include <QToolBar>

#include <array>
#include <mutex>
#include <condition_variable>
#include <set>
#include <thread>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "app/frame/AppContext.h"
#include "app/frame/FrameAnalysis.h"
#include "app/frame/FrameJobs.h"
#include "engine/channel/ChannelEngine.h"
#include "app/frame/ui/FrameTrackerHost.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/AnalysisPanes.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/SessionsPane.h"
#include "app/frame/ui/StatusPanes.h"
#include "app/frame/ui/TrackViewPanes.h"
#include "engine/recorder/DataFile.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "settings/BinarySettingsWriter.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "zorvui/ui/GridView.h"

namespace brennot::frame {
namespace {

namespace fs = std::filesystem;

fs::path PngFolder()
{
    const char* env = std::getenv("BRENNOT_PNG_DIR");
    const fs::path folder = env && *env ? fs::path(env) : fs::path(BRENNOT_TEST_OUTPUT_DIR);
    fs::create_directories(folder);
    return folder;
}

// A body track of `steps` + 1 records 0.1 s apart, moving `step` pixels right a record.
void WriteTrack(const fs::path& path, int steps, float step)
{
    DataFile f;
    ASSERT_TRUE(f.OpenTrack(path, RecordedObjects::Body(false)));
    for (int i = 0; i <= steps; ++i) {
        const float v[2] = {100.0f + step * static_cast<float>(i), 240.0f};
        f.WriteRow(i, 0.1 * i, v);
    }
    ASSERT_TRUE(f.Close());
}

/// The experiment "Maze" (with the float variable "Dose" when asked), made
/// current with its master overlay holding the program's settings.
void MakeExperiment(test::AssembledProgram& program, const fs::path& root, bool dose)
{
    MainWindow& window = program.Window();
    HZN_ExperimentList& list = program.App().experiments;
    fs::create_directories(root);
    auto e = std::make_unique<HZN_Experiment>();
    e->name = "Maze";
    if (dose) {
        auto d = std::make_unique<HZN_FloatDescr>();
        d->SetName("Dose");
        e->templates.Add(std::move(d));
    }
    ASSERT_TRUE(CreateExperimentFolder(root, *e, nullptr));
    window.Core().ChangeRecordingFolder(root);
    ASSERT_EQ(list.ExperimentCount(), 1);
    ASSERT_TRUE(list.SelectExperiment(0));
    list.SetCurrentOverlay(0);
    const fs::path file = window.Core().SettingsFiles().ExperimentSettingsFile();
    ASSERT_TRUE(settings::WriteBinarySettingsFile(file, window.Core().Settings(), program.App().settingsIndex));
    ASSERT_TRUE(window.Core().Experiments().SelectExperiment(0));
    // The experiment's settings track object contours.
    ASSERT_TRUE(test::WaitUntil([&] {
        return list.Sources() && list.Sources()->TrackingType(0) == TrackingType::kBody;
    })) << program.Log();
}

void TriggerTool(zorvui::ZorvPane& pane, int id)
{
    ASSERT_NE(pane.Toolbar(), nullptr);
    pane.UpdateToolbarCommands();
    for (QAction* a : pane.Toolbar()->actions())
        if (a->data().toInt() == id) {
            ASSERT_TRUE(a->isEnabled()) << id;
            a->trigger();
            return;
        }
    FAIL() << "no tool " << id;
}

TEST(AnalysisPane, StartAnalysesTheSessionsOnAWorkerAndTheResultsReachTheTableTheChartAndTheExport)
{
    test::TempDir dir{"brennot-analysis"};
    test::AssembledProgram program(test::UserOptions(dir.path() / "config"));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    window.SetMessageBoxesShown(false);
    HZN_ExperimentList& list = program.App().experiments;

    const fs::path root = dir.path() / "data";
    MakeExperiment(program, root, true);
    // Four sessions: 1 s each, 10, 20, 40 and 80 px of track; doses 1, 1, 2 and 2.
    const float steps[4] = {1.0f, 2.0f, 4.0f, 8.0f};
    const float doses[4] = {1.0f, 1.0f, 2.0f, 2.0f};
    for (int n = 0; n < 4; ++n) {
        HZN_Trial s;
        s.identifier = n + 1;
        s.sessionNumber = n;
        s.SetDefaultFileNames(false);
        auto dose = std::make_unique<HZN_FloatDescr>();
        dose->SetName("Dose");
        dose->SetValue(doses[n]);
        s.variables.Add(std::move(dose));
        WriteTrack(list.ExperimentFolder(0) / s.trackFile, 10, steps[n]);
        std::string error;
        ASSERT_TRUE(list.AddRecordedSession(s, &error)) << error;
    }
    list.Experiment(0)->groupingVariable = 0;
    // The fourth left out of the analysis: its Analyze box in the Sessions pane unticked.
    program.Press(kPaneSessions);  // View > Sessions
    auto* sessions = dynamic_cast<SessionsPane*>(window.FindPane(kPaneSessions));
    ASSERT_NE(sessions, nullptr);
    sessions->EnsureWindow();
    ASSERT_NE(sessions->GridView(), nullptr);
    window.RefreshPane(kPaneSessions);  // as after a recording
    ASSERT_EQ(sessions->View()->Grid().Model().GetNumberRows(), 4);
    sessions->setFloating(true);
    sessions->resize(900, 200);
    QCoreApplication::processEvents();
    {
        zorvui::GridView& view = *sessions->GridView();
        const QModelIndex box = view.TableModel()->IndexOf(experviews::kColAnalyze, 3);
        view.scrollTo(box);
        QCoreApplication::processEvents();
        const QRect r = view.visualRect(box);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    sessions->setFloating(false);
    ASSERT_FALSE(list.Experiment(0)->sessions[3]->included);
    ASSERT_TRUE(list.Experiment(0)->sessions[2]->included);

    program.Press(kPaneAnalysisParameters);  // View > Analysis Parameters
    auto* pane = dynamic_cast<AnalysisParametersPane*>(window.FindPane(kPaneAnalysisParameters));
    ASSERT_NE(pane, nullptr);
    pane->EnsureWindow();
    ASSERT_NE(pane->Window(), nullptr);
    EXPECT_NE(pane->Window()->Grid().Find(zorvui::GroupCodeIndex(1, 102, 0)), nullptr);  // "     Session Duration"

    auto* progress = qobject_cast<RecordingProgressPane*>(window.StatusPane(50150));
    ASSERT_NE(progress, nullptr);
    std::vector<int> percents;
    TriggerTool(*pane, kCmdStartAnalysis);
    FrameAnalysis& analysis = window.Core().Analysis();
    EXPECT_TRUE(analysis.IsRunning());
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            if (progress->isVisibleTo(&window) && (percents.empty() || percents.back() != progress->GetPercent()))
                percents.push_back(progress->GetPercent());
            return !analysis.IsRunning();
        },
        60000))
        << program.Log();
    ASSERT_TRUE(analysis.HasResults()) << program.Log();
    EXPECT_FALSE(list.IsJobRunning(StoreJob::kGroupExport));
    EXPECT_FALSE(progress->isVisibleTo(&window));
    for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GE(percents[i], percents[i - 1]);

    // The table and the chart came forward with the groups "1.00" and "2.00".
    auto* report = dynamic_cast<ReportPane*>(window.FindPane(kPaneReport));
    auto* chart = dynamic_cast<AnalysisChartPane*>(window.FindPane(kPaneAnalysisChart));
    ASSERT_TRUE(report && report->View()) << program.Log();
    ASSERT_TRUE(chart && chart->View()) << program.Log();
    const zorvui::GridModel& table = report->View()->Grid().Model();
    const char* rows[][5] = {{"Duration (s)", "1.00", "1.000", "0.000", "2"},
                             {"Duration (s)", "2.00", "1.000", "0.000", "1"},
                             {"Total Track Length (pix) for CG", "1.00", "15.000", "7.071", "2"},
                             {"Total Track Length (pix) for CG", "2.00", "40.000", "0.000", "1"}};
    ASSERT_GE(table.GetNumberRows(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(table.QuickGetText(c, r), rows[r][c]) << r << " " << c;
    // After the run the session duration is charted.
    const ChartContent& content = chart->View()->Content();
    EXPECT_EQ(content.yTitle, "Duration (s)");
    EXPECT_EQ(content.xTitle, "Groups");
    ASSERT_EQ(content.bars.size(), 2u);
    EXPECT_TRUE(content.bars[1].filled);
    chart->View()->resize(500, 400);
    ASSERT_TRUE(test::WaitUntilShown(*chart->View()));
    EXPECT_TRUE(chart->View()->grab().save(QString::fromStdString((PngFolder() / "analysis_chart.png").string())));

    // The group view: a tile a group, black with the names at the top left,
    // then white with them at the bottom left; the options stay with the program.
    TriggerTool(*pane, kCmdViewGroups);
    zorvui::ZorvPane* groupPane = window.FindPane(kPaneGroupTrack);
    ASSERT_NE(groupPane, nullptr);
    groupPane->EnsureWindow();
    auto* groups = dynamic_cast<GroupTrackView*>(groupPane->HostedWidget());
    ASSERT_NE(groups, nullptr);
    for (const auto& [background, corner, file] : {std::tuple{33371, 33309, "group_track_black_top_left.png"},
                                                   {33372, 33311, "group_track_white_bottom_left.png"}}) {
        groups->RunCommand(background);
        groups->RunCommand(corner);
        groups->Refresh();
        EXPECT_EQ(groups->Text(), "") << file;
        EXPECT_EQ(groups->Grid().columns, 2) << file;
        EXPECT_EQ(groups->Grid().rows, 1) << file;
        EXPECT_TRUE(groups->Picture().save(QString::fromStdString((PngFolder() / file).string()))) << file;
    }
    EXPECT_TRUE(program.App().settingsRecords.groupBackgroundWhite);
    EXPECT_TRUE(program.App().settingsRecords.groupNameBottomLeft);
    // The single view of the third session.
    list.SetCurrentSession(2);
    window.BringPaneForward(kPaneSingleTrack);
    zorvui::ZorvPane* singlePane = window.FindPane(kPaneSingleTrack);
    ASSERT_NE(singlePane, nullptr);
    singlePane->EnsureWindow();
    auto* single = dynamic_cast<SingleTrackView*>(singlePane->HostedWidget());
    ASSERT_NE(single, nullptr);
    single->Refresh();
    EXPECT_EQ(single->Text(), "");
    EXPECT_TRUE(single->Picture().save(QString::fromStdString((PngFolder() / "single_track.png").string())));

    // Export Results into the experiment's Results folder, under the proposed name.
    fs::path asked;
    pane->saveFile = [&](const fs::path& folder, const std::string& proposed) {
        asked = folder / proposed;
        return std::optional<fs::path>(asked);
    };
    TriggerTool(*pane, kCmdExportResults);
    EXPECT_EQ(asked.parent_path().filename(), "Results");
    const std::string csv = test::readFileText(asked);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "Group,Session,Dose,Duration (s),Total Track Length (pix) for CG,Average Speed (pix/s) for CG");
    EXPECT_NE(csv.find("2.00,Session3_Cam1,2.000,1.000,40.000,40.000\r\n"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("Session4_Cam1"), std::string::npos) << csv;

    // The speed table of the analysed sessions is written on the exports'
    // worker: the command returns while the export holds the sessions.
    fs::path speeds;
    pane->saveFile = [&](const fs::path& folder, const std::string&) {
        speeds = folder / "speeds.csv";
        return std::optional<fs::path>(speeds);
    };
    ASSERT_TRUE(pane->HandleCommand(kCmdExportSpeedTable));
    EXPECT_TRUE(window.Core().Jobs().IsSessionExportRunning());
    EXPECT_TRUE(list.IsJobRunning(StoreJob::kSessionExport));
    ASSERT_TRUE(test::WaitUntil([&] { return !window.Core().Jobs().IsSessionExportRunning(); }, 60000));
    EXPECT_FALSE(list.IsJobRunning(StoreJob::kSessionExport));
    const std::string speedTable = test::readFileText(speeds);
    EXPECT_EQ(speedTable.substr(0, speedTable.find("\r\n")), "Frame,time,Session1_Cam1,Session2_Cam1,Session3_Cam1");
    EXPECT_NE(speedTable.find("\r\n1,0.10000,10.00000,20.00000,40.00000\r\n"), std::string::npos) << speedTable;
}

// Stop lowers the run's flag only: the job flags stay up until the worker's
// end report, and the results of a stopped run are not shown.
TEST(AnalysisPane, StopEndsTheRunAtTheWorkersEndReport)
{
    test::TempDir dir{"brennot-analysis-stop"};
    test::AssembledProgram program(test::UserOptions(dir.path() / "config"));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    window.SetMessageBoxesShown(false);
    HZN_ExperimentList& list = program.App().experiments;
    MakeExperiment(program, dir.path() / "data", false);
    for (int n = 0; n < 2; ++n) {
        HZN_Trial s;
        s.identifier = n + 1;
        s.sessionNumber = n;
        s.SetDefaultFileNames(false);
        WriteTrack(list.ExperimentFolder(0) / s.trackFile, 3000, 0.5f);
        ASSERT_TRUE(list.AddRecordedSession(s, nullptr));
    }
    FrameAnalysis& analysis = window.Core().Analysis();
    // The worker held at its start, so that the run is seen going.
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    window.Core().Jobs().Runner().SetThreadStarter([&](std::function<void()> work) {
        return std::thread([&, work = std::move(work)] {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return go; });
            lock.unlock();
            work();
        });
    });
    ASSERT_TRUE(analysis.Start());
    // Meanwhile the group view shows its background alone.
    ASSERT_TRUE(window.PresentTrackView(kPaneGroupTrack));
    QWidget* groups = window.FindPane(kPaneGroupTrack)->HostedWidget();
    ASSERT_NE(groups, nullptr);
    groups->resize(440, 400);
    auto colours = [&] {
        const QImage image = groups->grab().toImage();
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4) seen.insert(image.pixel(x, y));
        return seen.size();
    };
    EXPECT_EQ(colours(), 1u);
    analysis.Stop();
    // Until the end report is taken, the sessions still count as worked on.
    EXPECT_TRUE(list.IsJobRunning(StoreJob::kGroupExport));
    EXPECT_TRUE(analysis.IsRunning());
    {
        std::lock_guard<std::mutex> lock(m);
        go = true;
    }
    cv.notify_all();
    ASSERT_TRUE(test::WaitUntil([&] { return !analysis.IsRunning(); }, 60000));
    EXPECT_FALSE(list.IsJobRunning(StoreJob::kGroupExport));
    EXPECT_FALSE(analysis.HasResults());
    EXPECT_FALSE(window.Core().Jobs().IsJobRunning());
    // After the job the sessions' tiles are drawn.
    EXPECT_GT(colours(), 1u);
}

// The interval dialog's fields take two characters: a number over the
// field's limit shows the limit, a non-digit 0; the arrows keep the range.
TEST(AnalysisPane, IntervalFieldsTakeTwoCharactersUpToTheirLimit)
{
    const std::tuple<int, const char*, int> cases[] = {{59, "75", 59},  {59, "7", 7}, {99, "99", 99},
                                                       {99, "123", 12}, {59, "x", 0}, {59, "4x", 0}};
    for (const auto& [limit, typed, value] : cases) {
        IntervalField field(limit, 1, nullptr);
        field.show();
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(typed));
        EXPECT_EQ(field.text(), QString::number(value)) << typed;
        EXPECT_EQ(field.value(), value) << typed;
    }
    IntervalField hours(99, 99, nullptr);
    hours.stepUp();
    EXPECT_EQ(hours.value(), 99);
}

// "Available Objects" offers the LEDs source 0 tracks, and follows a change
// of them in the tracker window.
TEST(AnalysisPane, AvailableObjectsAreTheLedsSourceZeroTracks)
{
    test::TempDir dir{"brennot-analysis-objects"};
    test::AssembledProgram program(test::UserOptions(dir.path() / "config"));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    MainWindow& window = program.Window();
    window.SetMessageBoxesShown(false);
    AppContext& app = program.App();
    MakeExperiment(program, dir.path() / "data", false);
    app.control.SetTrackingMode(TrackingType::kLed);
    ASSERT_TRUE(test::WaitUntil([&] { return app.experiments.Sources()->TrackingType(0) == TrackingType::kLed; }));
    auto selectLeds = [&](std::array<bool, 3> on) {
        app.engine.WithEngine(0, [&](ChannelEngine* e) {
            ASSERT_NE(e, nullptr);
            std::lock_guard<ChannelEngine> guard(*e);
            for (int led = 0; led < 3; ++led)
                e->Tracking().LedSettings().SetLedSelected(led, on[static_cast<std::size_t>(led)]);
        });
    };
    selectLeds({true, false, true});
    program.Press(kPaneAnalysisParameters);
    auto* pane = dynamic_cast<AnalysisParametersPane*>(window.FindPane(kPaneAnalysisParameters));
    ASSERT_NE(pane, nullptr);
    pane->EnsureWindow();
    AnalysisParametersWindow* w = pane->Window();
    ASSERT_NE(w, nullptr);
    w->RebuildGrid();
    const zorvui::PropItemId id = zorvui::GroupCodeIndex(0, kCodeAvailableObjects, 0);  // the object group
    properties::PropItem* item = w->Grid().Find(id);
    ASSERT_NE(item, nullptr);
    using Options = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(item->Options(), (Options{{"N/A", 1}, {"LED 1", 2}, {"LED 3", 3}}));
    // "LED 3" is the third LED, whatever its place in the list.
    item->SetEnum(3);
    w->OnGridNotify(properties::kNotifyValueChanged, id);
    EXPECT_EQ(window.Core().Analysis().Elements().elements.front().led, 2);
    selectLeds({false, true, true});
    window.TrackerHost().RefillAnalysisObjectChoices();
    EXPECT_EQ(item->Options(), (Options{{"N/A", 1}, {"LED 2", 2}, {"LED 3", 3}}));
    EXPECT_EQ(item->GetEnum(), 3);
}

}  // namespace
}  // namespace brennot::frame
