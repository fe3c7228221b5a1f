#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/tracking/TrackOverlay.h"

using namespace brennot;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Scale(float v, float lo, float hi)
{
    std::uint8_t r = 1, g = 2, b = 3;
    EXPECT_TRUE(TrackOverlay::ScaleColor(v, lo, hi, r, g, b));
    return {r, g, b};
}

// A pixel of a 4-byte layer as (R, G, B).
Rgb At(const cv::Mat& layer, int x, int y)
{
    const cv::Vec4b p = layer.at<cv::Vec4b>(y, x);
    return {p[2], p[1], p[0]};
}

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

struct DisplayFixture : ::testing::Test {
    static constexpr int kChannel = 6;
    TrackOverlay overlay;
    FibreSpot spot{160.0f, 120.0f, 20.0f, "F1"};
    int th = 0;
    void SetUp() override
    {
        overlay.channel = kChannel;
        VisualizPhotoSettings(kChannel).ResetPhotoVisualization();
        overlay.Allocate(320, 240, 4);
        int baseline = 0;
        th = cv::getTextSize("F1", overlay.fontFace, 1.0, 1, &baseline).height;
    }
    void TearDown() override { VisualizPhotoSettings(kChannel).ResetPhotoVisualization(); }
    cv::Mat& Layer() { return overlay.ContourLayer(); }
    int Drawn() { return cv::countNonZero(Layer().reshape(1)); }
    // Meter lines of a column, counted from the meter's foot upwards.
    int MeterLines(int x, int foot)
    {
        int n = 0;
        while (n < 120 && foot - n >= 0 && !Same(At(Layer(), x, foot - n), {0, 0, 0}) &&
               !Same(At(Layer(), x, foot - n), {128, 128, 128}))
            ++n;
        return n;
    }
};

}  // namespace

TEST(PhotometryScale, ColourStopsAndClamp)
{
    struct Case {
        float v;
        Rgb want;
    } cases[] = {
        {0.0f, {0, 0, 255}},  {0.33f, {128, 255, 0}}, {0.66f, {255, 255, 0}},   {1.0f, {255, 0, 0}},
        {-5.0f, {0, 0, 255}}, {7.0f, {255, 0, 0}},    {0.165f, {64, 127, 127}},
    };
    for (const Case& c : cases) {
        const Rgb got = Scale(c.v, 0.0f, 1.0f);
        EXPECT_TRUE(Same(got, c.want)) << c.v << " gave " << got.r << "," << got.g << "," << got.b;
    }
    // The same positions on a shifted, negative range.
    EXPECT_TRUE(Same(Scale(-0.02f, -0.02f, 0.01f), {0, 0, 255}));
    EXPECT_TRUE(Same(Scale(0.01f, -0.02f, 0.01f), {255, 0, 0}));
}

TEST(PhotometryScale, NoRangeOrNoValueLeavesTheColourAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float v, lo, hi;
    } cases[] = {
        {nan, 0, 1}, {0.5f, 1, 1}, {0.5f, 1, 0}, {0.5f, 10000.0f, -10000.0f}, {0.5f, 0, inf}, {0.5f, nan, 1},
    };
    for (const Case& c : cases) {
        std::uint8_t r = 1, g = 2, b = 3;
        EXPECT_FALSE(TrackOverlay::ScaleColor(c.v, c.lo, c.hi, r, g, b)) << c.v << " " << c.lo << " " << c.hi;
        EXPECT_EQ(r, 1);
        EXPECT_EQ(g, 2);
        EXPECT_EQ(b, 3);
    }
    // An infinite value is only clamped.
    EXPECT_TRUE(Same(Scale(inf, 0, 1), {255, 0, 0}));
}

TEST_F(DisplayFixture, SpotColourAndMeterFollowTheValue)
{
    // The minimum: a blue spot, no meter line, only the grey box frames.
    overlay.DrawPhotometryScale(0, spot, 0.0f, 0.0f, 1.0f, Layer());
    EXPECT_TRUE(Same(At(Layer(), 160, 110), {0, 0, 255}));
    EXPECT_TRUE(Same(At(Layer(), 60, 10), {128, 128, 128}));
    EXPECT_TRUE(Same(At(Layer(), 10, 0), {128, 128, 128}));
    EXPECT_EQ(MeterLines(10, 2 * th + 100), 0);

    // The maximum: a red spot and 100 lines, the last in the colour of 99 steps.
    overlay.ClearContourLayer();
    overlay.DrawPhotometryScale(0, spot, 1.0f, 0.0f, 1.0f, Layer());
    EXPECT_TRUE(Same(At(Layer(), 160, 110), {255, 0, 0}));
    const int foot = 2 * th + 100;
    EXPECT_EQ(MeterLines(10, foot), 100);
    EXPECT_TRUE(Same(At(Layer(), 10, foot), {0, 0, 255}));
    EXPECT_TRUE(Same(At(Layer(), 10, foot - 99), Scale(0.99f, 0.0f, 1.0f)));
    EXPECT_EQ(MeterLines(45, foot), 0) << "fibre 0 stays in the left half of the box";

    // Half way for fibre 3: 50 lines in the right half of the bottom box.
    overlay.ClearContourLayer();
    overlay.DrawPhotometryScale(3, spot, 0.5f, 0.0f, 1.0f, Layer());
    EXPECT_EQ(MeterLines(45, 239), 50);
    EXPECT_EQ(MeterLines(10, 239), 0);
}

TEST_F(DisplayFixture, NothingWithoutARangeOrWithTheDisplayOff)
{
    overlay.DrawPhotometryScale(0, spot, 0.5f, 1.0f, 1.0f, Layer());
    overlay.DrawPhotometryScale(1, spot, 0.5f, 1.0f, 0.0f, Layer());
    overlay.DrawPhotometryScale(2, spot, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, Layer());
    EXPECT_EQ(Drawn(), 0);
    VisualizPhotoSettings(kChannel).flag1 = false;
    overlay.DrawPhotometryScale(0, spot, 0.5f, 0.0f, 1.0f, Layer());
    EXPECT_EQ(Drawn(), 0);
    VisualizPhotoSettings(kChannel).flag1 = true;
    overlay.drawingEnabled = false;
    overlay.DrawPhotometryScale(0, spot, 0.5f, 0.0f, 1.0f, Layer());
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(DisplayFixture, TrackerDrawsRawFibresWithAFixedRangeInEitherOrder)
{
    HZN_TrackingFunctionPhoto tracker;
    tracker.BuildChains(1, 30.0);
    std::vector<PhotometryFibreRegion> zones(1);
    zones[0].bounds = cv::Rect(150, 110, 20, 20);
    zones[0].spot = spot;
    cv::Mat grey(240, 320, CV_8UC1, cv::Scalar(255));
    cv::Mat mask(240, 320, CV_8UC1, cv::Scalar(255));
    ASSERT_TRUE(tracker.ProcessFrame(zones, grey, mask));

    HZN_VisualizPhotoStruct& vis = VisualizPhotoSettings(kChannel);
    vis.displayKind = 0;
    vis.autoRawRange = false;
    vis.rawLow = 0.0f;
    vis.rawHigh = 255.0f;
    tracker.DrawFibres(overlay, zones, vis);
    const Rgb ordered = At(Layer(), 160, 110);
    EXPECT_TRUE(Same(ordered, {255, 0, 0}));
    EXPECT_GT(Drawn(), 0) << "the waiting notice and the spot";

    // A fixed range typed the wrong way round shows the same picture.
    const cv::Mat before = Layer().clone();
    vis.rawLow = 255.0f;
    vis.rawHigh = 0.0f;
    tracker.DrawFibres(overlay, zones, vis);
    EXPECT_EQ(cv::norm(before, Layer(), cv::NORM_INF), 0.0);

    // The normalised trace waits for complete chains: only the notice shows.
    vis.displayKind = 1;
    tracker.DrawFibres(overlay, zones, vis);
    EXPECT_TRUE(Same(At(Layer(), 160, 110), {0, 0, 0}));
    EXPECT_GT(Drawn(), 0);
}

TEST_F(DisplayFixture, FourFibresOverlayImage)
{
    const FibreSpot spots[4] = {{260.0f, 180.0f, 30.0f, "F1"},
                                {420.0f, 180.0f, 30.0f, "F2"},
                                {260.0f, 320.0f, 30.0f, "F3"},
                                {420.0f, 320.0f, 30.0f, "F4"}};
    const float values[4] = {-0.01f, 0.0f, 0.005f, 0.01f};
    // A camera-sized frame: the two meter boxes need more than 240 rows.
    overlay.Allocate(640, 480, 4);
    for (int i = 0; i < 4; ++i) overlay.DrawPhotometryScale(i, spots[i], values[i], -0.01f, 0.01f, Layer());
    EXPECT_TRUE(Same(At(Layer(), 260, 165), {0, 0, 255}));
    EXPECT_TRUE(Same(At(Layer(), 420, 305), {255, 0, 0}));
    // Each fibre redraws the box frames, so later frame lines cross earlier
    // meters at y = 2 th + 100 and y = H - 2: count above them.
    EXPECT_EQ(MeterLines(45, 2 * th + 99), 49);
    EXPECT_EQ(MeterLines(10, 477), 73);
    EXPECT_EQ(MeterLines(45, 477), 98);

    // The layer over a dark fibre-camera frame with four bright fibres.
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(20, 20, 20));
    for (const FibreSpot& s : spots)
        cv::circle(frame, cv::Point(static_cast<int>(s.x), static_cast<int>(s.y)), 40, cv::Scalar(90, 90, 90),
                   cv::FILLED);
    cv::Mat layer3, grey, drawn;
    cv::cvtColor(Layer(), layer3, cv::COLOR_BGRA2BGR);
    cv::cvtColor(layer3, grey, cv::COLOR_BGR2GRAY);
    layer3.copyTo(frame, grey > 0);
    const std::filesystem::path dir = BRENNOT_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(cv::imwrite((dir / "photometry_levels.png").string(), frame));
}
