// The photometry graphs over a real engine: the notices of a live source,
// and a recording's data file followed during playback.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_BasicZOI.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/recorder/DataFile.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/PostedMessages.h"
#include "support/TempDir.h"
#include "views/PhotoGraph.h"

namespace brennot::views {
namespace {

/// The points a series shows, oldest first.
std::vector<PlotPoint> Points(const PlotSeries& s)
{
    std::vector<PlotPoint> out;
    for (int i = 0; i < s.ValidCount(); ++i) out.push_back(s.Valid(i));
    return out;
}

constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kFrames = 300;

/// A video of `frames` dark frames at 30 fps that says it carries recorded data.
class DarkFile : public FileFrameReader {
public:
    int Width() const override { return kW; }
    int Height() const override { return kH; }
    int FrameCount() const override { return kFrames; }
    double FrameRate() const override { return 30.0; }
    bool ReadFrame(int, std::uint8_t*, std::size_t) override { return true; }
    bool HasRecordedData() const override { return true; }
    std::optional<RecordedFrameValues> RecordedValues(int index) override
    {
        RecordedFrameValues v;
        v.frameTime = index / 30.0;
        v.frameNumber = index + 1;
        return v;
    }
};

class PhotoGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.SetMainWindow(&messages);
        engine = std::make_unique<ChannelEngine>(context);
        ASSERT_TRUE(engine->Init(1, kW, kH));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputFile);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine->Source().SetSourceRole(kRolePhotometry);
        ASSERT_TRUE(engine->Files().OpenVideoFile(std::make_unique<DarkFile>()));
        engine->Arena().CreateArena();
        for (int n = 0; n < 2; ++n) {
            engine->Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(1));
            engine->Arena().AddZoneCircle(n, 80.0f + 100 * n, 100.0f, 12.0f, 12.0f, 0.0f, 3);
            engine->Photometry().AddPhotometryFiber(n);
        }
        VisualizPhotoSettings(1).ResetPhotoVisualization();
    }

    /// Frame n stores F = 100 + n, F0 = 90 on fibre 0 and F = 200 - n,
    /// F0 = 180 on fibre 1; frames stop at `stored`.
    void WriteDataFile(int stored)
    {
        const auto path = dir / "Session1.bnpt";
        DataFile file;
        std::vector<DataFileFiber> fibres(2);
        fibres[1].zoneIndex = fibres[1].fiberNumber = 1;
        ASSERT_TRUE(file.OpenPhotometry(path, fibres));
        for (int n = 0; n < stored; ++n) {
            const float f = static_cast<float>(n);
            const std::vector<float> values{100 + f, 90, (10 + f) / 90, 200 - f, 180, (20 - f) / 180};
            ASSERT_TRUE(file.WriteRow(n, n / 30.0, values));
        }
        ASSERT_TRUE(file.Close());
        ASSERT_TRUE(engine->Photometry().OpenRecordedPhotometryData(path));
    }

    PhotoGraphLinks Links(int config)
    {
        PhotoGraphLinks links;
        links.engine = [this](int source) { return source == 1 ? engine.get() : nullptr; };
        links.context = &context;
        links.videoConfig = [config] { return config; };
        links.showMessage = [this](const std::string& text) { shown.push_back(text); };
        return links;
    }

    test::TempDir dir{"brennot-photo-graph"};
    EngineContext context;
    platform::MessageQueue messages;
    std::unique_ptr<ChannelEngine> engine;
    std::vector<std::string> shown;
};

TEST_F(PhotoGraphTest, PlaybackFillsTheAlignedWindowFromTheDataFileUnderTheEngineLock)
{
    WriteDataFile(kFrames);
    PhotoGraphTable table;
    PhotoGraph raw(0, 1, Links(kPlotVideoFiles)), normalised(1, 1, Links(kPlotVideoFiles));
    for (PhotoGraph* g : {&raw, &normalised}) {
        g->Plot().SetWindow(600, 300, false);
        table.Register(g);
        // The recording's values are written into the engine's fibres:
        // the engine lock is held while the plot is refilled.
        g->Plot().repaint = [this] { EXPECT_TRUE(engine->Lock().HeldByCurrentThread()); };
    }
    // The session plays at 5.3 s as the graphs open: the window [4000,
    // 8000] holds frames 121 to 241.
    engine->Source().SetElapsedTime(5.3);
    raw.CreateGraph();
    normalised.CreateGraph();
    ASSERT_EQ(raw.Plot().SignalCount(), 2);
    ASSERT_EQ(raw.Plot().BaselineCount(), 2);
    EXPECT_EQ(normalised.Plot().BaselineCount(), 0);

    table.Dispatch(*engine, 1, 2);
    EXPECT_EQ(raw.Plot().XAxis().minimum, 4000.0);
    EXPECT_EQ(raw.Plot().XAxis().maximum, 8000.0);
    auto inWindow = [](const PlotModel& plot, const PlotSeries* s) {
        std::vector<PlotPoint> out;
        for (const PlotPoint& p : Points(*s))
            if (p.x >= plot.XAxis().minimum) out.push_back(p);
        return out;
    };
    const std::vector<PlotPoint> fibre0 = inWindow(raw.Plot(), raw.Plot().Signal(0));
    ASSERT_EQ(fibre0.size(), 241u - 121u + 1u);
    EXPECT_NEAR(fibre0.front().x, 121 / 30.0 * 1000.0, 1e-6);
    EXPECT_FLOAT_EQ(static_cast<float>(fibre0.front().y), 221.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(inWindow(raw.Plot(), raw.Plot().Baseline(1)).front().y), 180.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(inWindow(normalised.Plot(), normalised.Plot().Signal(1)).front().y),
                    (20.0f - 121) / 180);
    // Auto-y fits the window's values; the cursor stands at the time.
    EXPECT_FLOAT_EQ(static_cast<float>(raw.Plot().YAxis().maximum), 341.0f);
    EXPECT_NEAR(raw.Plot().Cursor()->Valid(1).x, 5300.0, 1e-9);
    EXPECT_TRUE(raw.Plot().IsDataReady());

    // Within the same window nothing is loaded again.
    engine->Source().SetElapsedTime(6.0);
    const int before = raw.Plot().Signal(0)->ValidCount();
    table.Dispatch(*engine, 1, 2);
    EXPECT_EQ(raw.Plot().Signal(0)->ValidCount(), before);

    // Past the stored photometry the graphs follow its last frame (9.97 s).
    engine->Source().SetElapsedTime(20.0);
    table.Dispatch(*engine, 1, 2);
    EXPECT_EQ(raw.Plot().XAxis().minimum, 8000.0);
    EXPECT_NEAR(raw.Plot().Cursor()->Valid(1).x, 299 / 30.0 * 1000.0, 1e-6);
    EXPECT_NEAR(raw.Plot().Signal(0)->Valid(raw.Plot().Signal(0)->ValidCount() - 1).x, 299 / 30.0 * 1000.0, 1e-6);

    // Auto-y off: the preset limits of the source's settings at once.
    raw.OnAutoYCheck(false);
    EXPECT_FALSE(VisualizPhotoSettings(1).autoRawRange);
    EXPECT_EQ(raw.Plot().YAxis().minimum, 0.0);
    EXPECT_EQ(raw.Plot().YAxis().maximum, 1.0);
    raw.OnAutoYCheck(true);
    EXPECT_TRUE(VisualizPhotoSettings(1).autoRawRange);
    EXPECT_GT(raw.Plot().YAxis().maximum, 100.0);
}

// A fibre's trace hidden or removed while a session plays: with auto-y the
// range is fitted again to the traces left, not kept at the old one's values.
TEST_F(PhotoGraphTest, AFibreEditFitsTheYRangeToTheTracesLeft)
{
    WriteDataFile(kFrames);
    PhotoGraph raw(0, 1, Links(kPlotVideoFiles));
    raw.Plot().SetWindow(600, 300, false);
    engine->Source().SetElapsedTime(5.3);
    raw.CreateGraph();
    raw.FillFromRecording();
    ASSERT_FLOAT_EQ(static_cast<float>(raw.Plot().YAxis().maximum), 341.0f);  // fibre 0's 100 + 241

    raw.SetZoneVisible(0, false);
    raw.RefitAfterFibreEdit();
    EXPECT_LT(raw.Plot().YAxis().maximum, 221.0);  // fibre 0's least value in the window
    EXPECT_GE(raw.Plot().YAxis().maximum, 79.0);   // fibre 1's largest
    EXPECT_FALSE(raw.Plot().IsDataReady());

    raw.SetZoneVisible(0, true);
    raw.RefitAfterFibreEdit();
    EXPECT_FLOAT_EQ(static_cast<float>(raw.Plot().YAxis().maximum), 341.0f);

    // Without auto-y the preset limits stay.
    raw.OnAutoYCheck(false);
    raw.SetZoneVisible(0, false);
    raw.RefitAfterFibreEdit();
    EXPECT_EQ(raw.Plot().YAxis().maximum, 1.0);
}

TEST_F(PhotoGraphTest, PlaybackDrawsTheInputEventsAsTheSessionRecordedThem)
{
    WriteDataFile(kFrames);
    {
        std::lock_guard<platform::RecursiveLock> guard(context.events.Lock());
        context.events.AddInputEvent()->name = "Lever";
    }
    PhotoGraphLinks links = Links(kPlotVideoFiles);
    // Lever pressed on odd frames.
    links.recordedInputStates = [](int frame) { return std::vector<std::uint8_t>{std::uint8_t(frame % 2)}; };
    PhotoGraph raw(0, 1, links);
    raw.Plot().SetWindow(600, 300, false);
    engine->Source().SetElapsedTime(5.3);
    raw.CreateGraph();
    ASSERT_EQ(raw.Plot().InputCount(), 1);
    std::vector<PlotPoint> lever;
    for (const PlotPoint& p : Points(*raw.Plot().Input(0)))
        if (p.x >= raw.Plot().XAxis().minimum) lever.push_back(p);
    ASSERT_EQ(lever.size(), 241u - 121u + 1u);
    EXPECT_NEAR(lever.front().x, 121 / 30.0 * 1000.0, 1e-6);
    EXPECT_EQ(lever[0].y, 1.0);
    EXPECT_EQ(lever[1].y, 0.0);
}

TEST_F(PhotoGraphTest, ALoadedSessionGivesTheGraphsTheSourcesLimitsAndFreshSeries)
{
    PhotoGraph raw(0, 1, Links(kPlotVideoFiles)), normalised(1, 1, Links(kPlotVideoFiles));
    for (PhotoGraph* g : {&raw, &normalised}) {
        g->Plot().SetWindow(600, 300, false);
        g->CreateGraph();
    }
    engine->Source().SetElapsedTime(9.0);
    raw.AlignXWindow(9000.0);
    ASSERT_EQ(raw.Plot().InputCount(), 0);
    // The session brings an input event and other limits for the raw graph.
    {
        std::lock_guard<platform::RecursiveLock> guard(context.events.Lock());
        context.events.AddInputEvent()->name = "Lever";
    }
    HZN_VisualizPhotoStruct& v = VisualizPhotoSettings(1);
    v.autoRawRange = false;
    v.rawLow = 5;
    v.rawHigh = 50;
    v.autoNormalisedRange = true;
    raw.PrepareForSession(true);
    EXPECT_FALSE(raw.IsAutoYScale());
    EXPECT_EQ(raw.Plot().YAxis().minimum, 5.0);
    EXPECT_EQ(raw.Plot().YAxis().maximum, 50.0);
    EXPECT_EQ(raw.Plot().XAxis().minimum, 0.0);
    EXPECT_EQ(raw.Plot().InputCount(), 1);
    EXPECT_EQ(raw.Plot().SignalCount(), 2);
    EXPECT_TRUE(raw.Plot().ShowsZones());
    // Without rebuilding only the settings are taken.
    normalised.PrepareForSession(false);
    EXPECT_TRUE(normalised.IsAutoYScale());
    EXPECT_EQ(normalised.Plot().InputCount(), 0);
}

TEST_F(PhotoGraphTest, AMissingDataFileIsToldOnce)
{
    engine->Files().SetVideoFileName((dir / "Session2.avi").string());
    ASSERT_TRUE(engine->Files().OpenVideoFile(std::make_unique<DarkFile>()));
    ASSERT_FALSE(engine->Photometry().RecordedPhotometryDataError().empty());
    PhotoGraph raw(0, 1, Links(kPlotVideoFiles));
    raw.Plot().SetWindow(600, 300, false);
    raw.CreateGraph();
    raw.FillFromRecording();
    raw.FillFromRecording();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], engine->Photometry().RecordedPhotometryDataError());
    EXPECT_EQ(raw.Plot().Signal(0)->ValidCount(), 0);
}

TEST_F(PhotoGraphTest, XWindowIsAlignedToWholeWidths)
{
    PhotoGraph raw(0, 1, Links(kPlotVideoCameras));
    struct Case {
        double t, left;
    };
    for (const Case c : {Case{0.0, 0.0}, Case{3999.0, 0.0}, Case{4000.0, 4000.0}, Case{12345.0, 12000.0}}) {
        raw.AlignXWindow(c.t);
        EXPECT_EQ(raw.Plot().XAxis().minimum, c.left) << c.t;
        EXPECT_EQ(raw.Plot().XAxis().maximum, c.left + 4000.0) << c.t;
    }
    // Live: the restarted time base starts the window again at 0.
    PhotoGraphTable table;
    table.Register(&raw);
    table.Dispatch(*engine, 1, 3);
    EXPECT_EQ(raw.Plot().XAxis().minimum, 0.0);
}

}  // namespace
}  // namespace brennot::views
