// The photometry graph panes in the main window: a photometry source's
// frames reach its raw and computed graphs through the engine's notices.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <mutex>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/recorder/DataFile.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "settings/SettingRecord.h"
#include "support/CameraSources.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "app/frame/ui/PhotoVisualPane.h"
#include "views/ui/PhotoGraphPane.h"
#include "properties/ui/PropGridWidget.h"

#include <filesystem>

namespace brennot::frame {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
const cv::Point kFibres[4] = {{120, 120}, {480, 120}, {120, 360}, {480, 360}};

QString ScreenshotPath(const char* name);

struct PhotometryWindowRig {
    explicit PhotometryWindowRig(bool cameras = true) : cameras_(cameras), app(Options()), window(app)
    {
        window.SetMessageBoxesShown(false);
        window.Start();
        window.resize(1400, 900);
        window.ShowFrame();
        window.Activate();
        FrameCore& core = window.Core();
        core.photometryMode = true;
        core.Experiments().experimentSelected = true;
        core.Experiments().overlaySelected = true;
    }
    ~PhotometryWindowRig() { window.close(); }
    AppOptions Options()
    {
        AppOptions o;
        o.configFolder = dir.path();
        o.simulatedCamera = cameras_;
        return o;
    }
    /// Source 1 as the 465 nm photometry camera with four fibres.
    ChannelEngine& SetUpPhotometrySource()
    {
        ChannelEngine& e = *app.channels.Slot(1)->Engine();
        std::lock_guard<ChannelEngine> guard(e);
        e.Source().SetSourceKind(kInputCamera);
        e.Source().SetProcessingMode(ProcessingMode::kStandard);
        e.Source().SetSourceRole(kRolePhotometry);
        e.Source().SetCameraModel(kCameraFireflyMvMono);
        e.Source().SetCameraFrameSize(kW, kH);
        e.Source().SetFirstFramePending();
        e.Arena().CreateArena();
        for (int n = 0; n < 4; ++n) {
            e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(1));
            e.Arena().AddZoneCircle(n, kFibres[n].x, kFibres[n].y, 20.0f, 20.0f, 0.0f, 3);
            e.Photometry().AddPhotometryFiber(n);
        }
        e.Arena().ArenaChanged();
        return e;
    }
    /// One camera frame with the fibres at their brightness of frame n.
    void Feed(ChannelEngine& e, std::uint32_t n)
    {
        cv::Mat image(kH, kW, CV_8UC1, cv::Scalar(5));
        for (int k = 0; k < 4; ++k)
            cv::circle(image, kFibres[k], 24, cv::Scalar(80 + 20 * k + 10 * std::sin(n * 0.2 + k)), cv::FILLED);
        buffer.assign(image.data, image.data + image.total());
        {
            std::lock_guard<ChannelEngine> guard(e);
            e.OnCameraFrame(buffer.data(), 2 * n, CameraTimeStamp{}, 0);
        }
        window.Core().DeliverMessages();
    }
    views::PhotoGraphPane* Pane(int id) { return qobject_cast<views::PhotoGraphPane*>(window.FindPane(id)); }

    bool cameras_;
    test::TempDir dir{"brennot-photo-window"};
    AppContext app;
    MainWindow window;
    std::vector<std::uint8_t> buffer;
};

TEST(PhotoGraphWindow, LiveFramesOfSourceOneFillItsRawAndComputedGraphs)
{
    PhotometryWindowRig rig;
    ChannelEngine& engine = rig.SetUpPhotometrySource();
    VisualizPhotoSettings(1).ResetPhotoVisualization();
    // The View commands of the 465 nm source present its two graphs.
    rig.window.RouteCommand(33468);
    rig.window.RouteCommand(33469);
    views::PhotoGraphPane* raw = rig.Pane(1040);
    views::PhotoGraphPane* computed = rig.Pane(1041);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(computed, nullptr);
    EXPECT_EQ(raw->GetPaneTitle(), "Raw and Baseline 465nm");
    // The toolbar's commands show pictures of their own, their names the tooltips.
    std::vector<QImage> pictures;
    for (QAction* a : raw->Toolbar()->actions()) {
        if (a->data().toInt() == 0) continue;  // the check box and its label
        ASSERT_FALSE(a->icon().isNull()) << a->text().toStdString();
        EXPECT_EQ(a->toolTip(), a->text());
        pictures.push_back(a->icon().pixmap(24, 24).toImage());
    }
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[2]);
    EXPECT_TRUE(raw->Toolbar()->grab().save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/graph_toolbar.png")));
    EXPECT_EQ(computed->GetPaneTitle(), "(F - F0)/F0 465nm");
    const views::PlotModel& rawPlot = raw->Graph().Plot();
    const views::PlotModel& computedPlot = computed->Graph().Plot();
    ASSERT_EQ(rawPlot.SignalCount(), 4);
    ASSERT_EQ(rawPlot.BaselineCount(), 4);
    ASSERT_EQ(computedPlot.SignalCount(), 4);
    EXPECT_FALSE(rawPlot.IsDataReady());

    // Five seconds of frames at 30 fps: raw values from the first frame,
    // baselines and (F - F0)/F0 once the chains are full.
    for (std::uint32_t n = 1; n <= 150; ++n) rig.Feed(engine, n);
    EXPECT_GE(rawPlot.Signal(0)->Count(), 140);
    EXPECT_GT(rawPlot.Baseline(3)->Count(), 0);
    EXPECT_GT(computedPlot.Signal(2)->Count(), 0);
    EXPECT_LT(computedPlot.Signal(2)->Count(), rawPlot.Signal(2)->Count());
    EXPECT_TRUE(rawPlot.IsDataReady());
    EXPECT_EQ(rawPlot.Title(), "Raw Data and Baseline");
    EXPECT_EQ(computedPlot.Title(), "(F - F0)/F0");
    // The window paged past 4 s; the raw range spans the fibres' levels.
    EXPECT_EQ(rawPlot.XAxis().minimum, 4000.0);
    EXPECT_GT(rawPlot.YAxis().maximum, 120.0);
    EXPECT_LT(rawPlot.YAxis().minimum, 100.0);

    // The check box, the setting and the graph stay in step.
    QCheckBox* check = raw->AutoYCheck();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());
    check->click();
    EXPECT_FALSE(VisualizPhotoSettings(1).autoRawRange);
    EXPECT_FALSE(rawPlot.IsAutoY());
    EXPECT_EQ(rawPlot.YAxis().minimum, VisualizPhotoSettings(1).rawLow);
    EXPECT_EQ(rawPlot.YAxis().maximum, VisualizPhotoSettings(1).rawHigh);
    raw->RefreshToolbar();
    EXPECT_TRUE(VisualizPhotoSettings(1).autoNormalisedRange);
    check->click();
    EXPECT_TRUE(VisualizPhotoSettings(1).autoRawRange);
    // Reset Y Range turns auto-y on from the toolbar too.
    check->click();
    ASSERT_TRUE(raw->HandleCommand(views::kCmdResetYRange));
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(rawPlot.IsAutoY());

    for (std::uint32_t n = 151; n <= 160; ++n) rig.Feed(engine, n);
    ASSERT_TRUE(test::WaitUntilShown(*raw));
    const QImage shot = raw->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

/// Waits (at most 60 s) until `done` holds, serving the window meanwhile.
template <class Done>
bool WaitFor(Done done)
{
    return test::WaitUntil(done, 60000);
}

TEST(PhotoGraphWindow, TheSimulatedPhotometryRigFillsSourceOnesGraphsLive)
{
    // The photometry installation with its simulated cameras: the behaviour
    // camera, the 465/410 nm camera shared by sources 1 and 3, the 560 nm one.
    test::TempDir dir{"brennot-photo-rig"};
    AppOptions o;
    o.configFolder = dir.path();
    o.simulatedCamera = true;
    o.simulatedTriggerBox = true;
    o.photometryMode = true;
    AppContext app(o);
    test::AddPhotometryRigCameras(app.simulatedCameras);
    MainWindow window(app);
    window.SetMessageBoxesShown(false);
    window.Start();
    window.resize(1400, 900);
    window.ShowFrame();
    window.Activate();
    window.Core().Experiments().experimentSelected = true;
    window.Core().Experiments().overlaySelected = true;
    ASSERT_EQ(window.Core().SourceModes().VideoConfiguration(), kVideoConfigCameras);
    ASSERT_TRUE(app.channels.IsPhotometrySourceAt(1));
    // The photometry layout shows the source's two graphs.
    auto* raw = qobject_cast<views::PhotoGraphPane*>(window.FindPane(1040));
    auto* computed = qobject_cast<views::PhotoGraphPane*>(window.FindPane(1041));
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(computed, nullptr);
    // Two fibres drawn on source 1, as the fibre editor adds them.
    ChannelEngine& e = *app.channels.Slot(1)->Engine();
    {
        std::lock_guard<ChannelEngine> guard(e);
        if (!e.Arena().Access()) e.Arena().CreateArena();
        for (int n = 0; n < 2; ++n) {
            e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(1));
            e.Arena().AddZoneCircle(n, kFibres[n].x, kFibres[n].y, 30.0f, 30.0f, 0.0f, 3);
            e.Photometry().AddPhotometryFiber(n);
        }
        e.Arena().ArenaChanged();
    }
    for (views::PhotoGraphPane* pane : {raw, computed})
        for (int n = 0; n < 2; ++n) pane->Graph().AddZoneSeriesAt(n);
    const views::PlotModel& rawPlot = raw->Graph().Plot();
    const views::PlotModel& computedPlot = computed->Graph().Plot();
    ASSERT_EQ(rawPlot.SignalCount(), 2);
    EXPECT_TRUE(WaitFor([&] { return rawPlot.Signal(1)->Count() >= 30; }));
    EXPECT_TRUE(WaitFor([&] { return computedPlot.Signal(0)->Count() > 0 && rawPlot.Baseline(0)->Count() > 0; }));
    EXPECT_TRUE(WaitFor([&] { return rawPlot.IsDataReady(); }));  // set by a repaint notice after the samples
    ASSERT_TRUE(test::WaitUntilShown(*raw));
    EXPECT_TRUE(raw->grab().toImage().save(ScreenshotPath("graph_raw_live.png")));
    window.close();
}

/// A recorded photometry video: dark frames at 30 fps with this program's data.
class RecordedVideo : public FileFrameReader {
public:
    explicit RecordedVideo(int frames) : frames_(frames) {}
    int Width() const override { return kW; }
    int Height() const override { return kH; }
    int FrameCount() const override { return frames_; }
    double FrameRate() const override { return 30.0; }
    bool ReadFrame(int, std::uint8_t* bgr, std::size_t rowBytes) override
    {
        for (int y = 0; y < kH; ++y) std::fill_n(bgr + y * rowBytes, kW * 3, std::uint8_t{5});
        return true;
    }
    bool HasRecordedData() const override { return true; }
    std::optional<RecordedFrameValues> RecordedValues(int index) override
    {
        RecordedFrameValues v;
        v.frameTime = index / 30.0;
        v.frameNumber = index + 1;
        return v;
    }

private:
    int frames_;
};

TEST(PhotoGraphWindow, APlayedBackSessionFillsTheGraphsFromItsDataFile)
{
    PhotometryWindowRig rig(false);
    ASSERT_EQ(rig.window.Core().SourceModes().VideoConfiguration(), kVideoConfigFiles);
    VisualizPhotoSettings(1).ResetPhotoVisualization();
    // The session's data file: frame n stores F = 100 + n + 10 k on fibre k.
    const int frames = 200;
    const auto data = rig.dir / "Session1.bnpt";
    {
        DataFile file;
        std::vector<DataFileFiber> fibres(4);
        for (int k = 0; k < 4; ++k) fibres[k].zoneIndex = fibres[k].fiberNumber = k;
        ASSERT_TRUE(file.OpenPhotometry(data, fibres));
        for (int n = 0; n < frames; ++n) {
            std::vector<float> values;
            for (int k = 0; k < 4; ++k) {
                const float f = 100.0f + n + 10.0f * k;
                values.insert(values.end(), {f, 90.0f, (f - 90.0f) / 90.0f});
            }
            ASSERT_TRUE(file.WriteRow(n, n / 30.0, values));
        }
        ASSERT_TRUE(file.Close());
    }
    ChannelEngine& e = *rig.app.channels.Slot(1)->Engine();
    {
        std::lock_guard<ChannelEngine> guard(e);
        e.Source().SetSourceKind(kInputFile);
        e.Source().SetProcessingMode(ProcessingMode::kStandard);
        e.Source().SetSourceRole(kRolePhotometry);
        ASSERT_TRUE(e.Files().OpenVideoFile(std::make_unique<RecordedVideo>(frames)));
        e.Arena().CreateArena();
        for (int n = 0; n < 4; ++n) {
            e.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(1));
            e.Arena().AddZoneCircle(n, kFibres[n].x, kFibres[n].y, 20.0f, 20.0f, 0.0f, 3);
            e.Photometry().AddPhotometryFiber(n);
        }
        e.Arena().ArenaChanged();
        e.Source().SetViewSessionsAsRecorded(true);
    }
    ASSERT_TRUE(e.Photometry().OpenRecordedPhotometryData(data));
    rig.window.RouteCommand(33468);
    rig.window.RouteCommand(33469);
    views::PhotoGraphPane* raw = rig.Pane(1040);
    views::PhotoGraphPane* computed = rig.Pane(1041);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(computed, nullptr);
    // The x-range commands are the cameras' only.
    EXPECT_FALSE(raw->Graph().IsXRangeCommandShown());

    // Playback to frame 150 (5 s): the graphs follow, each frame's notice
    // reaching them through the frame's message handler.
    for (int f = 0; f <= 150; f += 3) {
        rig.app.engine.playback.targetFrame = f;
        {
            std::lock_guard<ChannelEngine> guard(e);
            e.OnFileFrame();
        }
        rig.window.Core().DeliverMessages();
    }
    const views::PlotModel& plot = raw->Graph().Plot();
    EXPECT_EQ(plot.XAxis().minimum, 4000.0);  // floor(5000 / 4000) x 4000
    EXPECT_EQ(plot.XAxis().maximum, 8000.0);
    // The window holds the stored frames 121 to 199 (the recording's end).
    std::vector<double> xs;
    for (int i = 0; i < plot.Signal(3)->ValidCount(); ++i)
        if (plot.Signal(3)->Valid(i).x >= 4000.0) xs.push_back(plot.Signal(3)->Valid(i).x);
    ASSERT_FALSE(xs.empty());
    EXPECT_NEAR(xs.back(), 199 / 30.0 * 1000.0, 1e-6);
    EXPECT_FLOAT_EQ(static_cast<float>(plot.YAxis().maximum), 100.0f + 199 + 30);
    EXPECT_NEAR(plot.Cursor()->Valid(1).x, 5000.0, 1e-6);
    EXPECT_GT(computed->Graph().Plot().Signal(0)->ValidCount(), 70);
    EXPECT_TRUE(plot.IsDataReady());
    EXPECT_EQ(plot.Title(), "Raw Data and Baseline");
}

QString ScreenshotPath(const char* name)
{
    const std::filesystem::path dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR).parent_path().parent_path() /
                                      "screenshots";
    std::filesystem::create_directories(dir);
    return QString::fromStdString((dir / name).string());
}

TEST(PhotoGraphWindow, CheckBoxVisualisationItemAndSettingStayInStep)
{
    PhotometryWindowRig rig;
    rig.SetUpPhotometrySource();
    VisualizPhotoSettings(1).ResetPhotoVisualization();
    rig.window.RouteCommand(33468);  // raw graph
    rig.window.RouteCommand(33467);  // Photometry Visualizations of the 465 nm source
    views::PhotoGraphPane* raw = rig.Pane(1040);
    auto* visual = dynamic_cast<PhotoVisualPane*>(rig.window.FindPane(1051));
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->GetPaneTitle(), "Visualizations 465nm");
    visual->EnsureWindow();
    properties::PhotoVisualWindow* window = visual->Window();
    ASSERT_NE(window, nullptr);
    properties::PropItem* autoY = window->Grid().Find(properties::kVisualRawAutoY);
    ASSERT_NE(autoY, nullptr);
    EXPECT_TRUE(autoY->GetCheck());

    // The graph's check box: the setting and the window's item follow.
    raw->AutoYCheck()->click();
    EXPECT_FALSE(VisualizPhotoSettings(1).autoRawRange);
    EXPECT_FALSE(autoY->GetCheck());
    EXPECT_FALSE(window->Grid().Find(properties::kVisualRawMin)->IsReadOnly());
    // The window's item: the setting, the graph and its check box follow.
    autoY->SetCheck(true);
    EXPECT_TRUE(VisualizPhotoSettings(1).autoRawRange);
    EXPECT_TRUE(raw->Graph().IsAutoYScale());
    EXPECT_TRUE(raw->AutoYCheck()->isChecked());
    autoY->SetCheck(false);
    EXPECT_FALSE(raw->AutoYCheck()->isChecked());

    // A preset limit reaches the open graph; one out of order is refused.
    ASSERT_TRUE(window->Grid().UserCommitText(properties::kVisualRawMax, "250"));
    EXPECT_FLOAT_EQ(VisualizPhotoSettings(1).rawHigh, 250.0f);
    EXPECT_EQ(raw->Graph().Plot().YAxis().maximum, 250.0);
    window->Grid().UserCommitText(properties::kVisualRawMin, "300");
    EXPECT_EQ(window->Grid().Find(properties::kVisualRawMin)->ValueText(), "0.00");
    EXPECT_FLOAT_EQ(VisualizPhotoSettings(1).rawLow, 0.0f);

    visual->setFloating(true);
    visual->resize(380, 560);
    visual->show();
    ASSERT_TRUE(test::WaitUntilShown(*visual));
    EXPECT_TRUE(visual->Widget()->grab().toImage().save(ScreenshotPath("visualisation_window.png")));
}

// The visualisation window's rows go through their records to the engine,
// and their side effects follow: the heat maps' data chosen starts its
// automatic range again, hidden baselines leave the open raw graph, and the
// heat maps shown or hidden make the data row editable or not.
TEST(PhotoGraphWindow, TheVisualisationRowsReachTheEngineAndTheOpenGraph)
{
    PhotometryWindowRig rig;
    ChannelEngine& engine = rig.SetUpPhotometrySource();
    VisualizPhotoSettings(1).ResetPhotoVisualization();
    rig.window.RouteCommand(33468);  // raw graph
    rig.window.RouteCommand(33467);  // Photometry Visualizations of the 465 nm source
    views::PhotoGraphPane* raw = rig.Pane(1040);
    auto* visual = dynamic_cast<PhotoVisualPane*>(rig.window.FindPane(1051));
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(visual, nullptr);
    visual->EnsureWindow();
    properties::PropGridModel& grid = visual->Window()->Grid();
    for (std::uint32_t n = 1; n <= 40; ++n) rig.Feed(engine, n);
    const auto rawRange = [&engine] {
        const auto tracker = engine.Photometry().GetPhotometryTracker();
        return std::pair{tracker->rawMin, tracker->rawMax};
    };
    ASSERT_GT(rawRange().second, 80.0f);  // the fibres' raw levels

    grid.UserChooseEnum(properties::kVisualDataSource, 0);  // "Raw Data"
    EXPECT_EQ(GetSetting(settings::setting::kPhotoHeatMapSource, engine), 0);
    EXPECT_EQ(rawRange(), (std::pair{0.0f, 1.0f}));

    const views::PlotModel& plot = raw->Graph().Plot();
    ASSERT_EQ(plot.BaselineCount(), 4);
    const properties::PropRect cell{0, 0, 200, 16};
    grid.UserPress(properties::kVisualShowBaselines, 5, 5, cell);
    EXPECT_EQ(GetSetting(settings::setting::kPhotoShowBaselines, engine), 0);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(plot.Baseline(i)->visible) << i;

    grid.UserPress(properties::kVisualShowHeatMaps, 5, 5, cell);
    EXPECT_EQ(GetSetting(settings::setting::kPhotoShowHeatMaps, engine), 0);
    EXPECT_TRUE(grid.Find(properties::kVisualDataSource)->IsReadOnly());
}

}  // namespace
}  // namespace brennot::frame
