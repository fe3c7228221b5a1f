/*
 * Exercises the overlay drawing through its results: settings defaults, marks and contours,
 * ellipse and centroid measurement, track recolouring and arena clipping. The drawing tests set
 * options through Vis(), call one drawing method and then inspect the bytes of the contour layer,
 * so the layer has to be cleared between two cases that are compared. The fixture gives each test
 * a small 160 x 120 overlay and a body at its centre. The display reduction factor is set by a
 * free function and outlives the overlay, which is why it is put back to 1 both before and after a
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/tracking/ParallelImageOps.h"
#include "engine/tracking/HZN_WholeBody.h"
#include "engine/tracking/TrackOverlay.h"

using namespace brennot;

namespace {

struct OverlayFixture : ::testing::Test {
    TrackOverlay overlay;
    HZN_WholeBody body;
    void SetUp() override
    {
        // The channel is chosen first, so the reset here, the tests' own settings and the reset in
        // TearDown all go through Vis() under the same channel.
        overlay.channel = 7;
        overlay.Vis().ResetVisualization();
        overlay.Allocate(160, 120, 4);
        SetDisplayReductionFactor(1);
        body.full.pos = PackedPoint(80, 60);
    }
    void TearDown() override
    {
        overlay.Vis().ResetVisualization();
        SetDisplayReductionFactor(1);
    }
    // Counts non-zero bytes, not pixels: reshape(1) splits the four channels, as countNonZero
    // takes single-channel input. A pixel with three colour bytes set and a zero fourth byte
    // counts 3.
    int Drawn() { return cv::countNonZero(overlay.ContourLayer().reshape(1)); }
};

}  // namespace

TEST(HZN_VisualizStruct, DefaultsAndColourForms)
{
    HZN_VisualizStruct v;
    EXPECT_TRUE(v.trackingWindowShown);
    EXPECT_EQ(v.trailLength, 60);
    EXPECT_EQ(v.pointsToShow, 60);
    EXPECT_TRUE(v.wholeTrackShown);
    EXPECT_EQ(v.centreMarkSize, 10);
    EXPECT_EQ(v.trackingWindowColor.scalar, cv::Scalar(0, 255, 255, 0));
    EXPECT_EQ(v.mask32Inside, -1);
    EXPECT_NEAR(v.circleTemplate[4].y, 1.0f, 1e-6);
    // Black is read back as 1, 1, 1, so a fill colour never equals the zero bytes of an empty
    // layer.
    v.SetFillAllContoursColor(0, 0, 0);
    std::uint8_t r, g, b;
    v.GetFillAllContoursColor(r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(b, 1);
    HZN_VisualizPhotoStruct p;
    EXPECT_EQ(p.displayKind, 1);
    EXPECT_FLOAT_EQ(p.normalisedLow, -0.01f);
}

TEST(HZN_VisualizStruct, PointSizeLevelInSinglePrecision)
{
    HZN_VisualizStruct3D s;
    // The initial drawing record: 0.02 is level 13, whose size reads 18
    // thousandths.
    EXPECT_EQ(s.GetPointSizeLevel(), 13);
    EXPECT_FALSE(s.connectMarkers);
    EXPECT_TRUE(s.trajectory);
    EXPECT_FLOAT_EQ(s.connectionWidth, 5.0f);
    // Level to size is not the inverse of the initial size: the levels run geometrically from
    // 0.001 to 0.1 in 19 steps, so level 13 is 0.001 * 100^(12/19) = 0.0183, not 0.02.
    s.SetPointSizeLevel(13);
    EXPECT_EQ(std::lround(s.pointSize * 1000), 18);
    // 0.01 lies at 1 + 19 * 0.5 = 10.5, between two levels, and must read 10. The last two sizes
    // lie outside the scale and clamp to its ends.
    const std::pair<float, int> cases[] = {{0.01f, 10}, {0.001f, 1}, {0.1f, 20}, {0.0001f, 1}, {0.5f, 20}};
    for (auto [size, level] : cases) {
        s.pointSize = size;
        EXPECT_EQ(s.GetPointSizeLevel(), level) << size;
    }
    s.SetPointSizeLevel(1);
    EXPECT_NEAR(s.pointSize, 0.001f, 1e-7);
    s.SetPointSizeLevel(20);
    EXPECT_NEAR(s.pointSize, 0.1f, 1e-6);
    // The second of three steps from 1 to 100 is the geometric middle, 10.
    EXPECT_NEAR(LogScaleValue(1, 100, 3, 2), 10.0, 1e-9);
    EXPECT_EQ(LogScaleValue(1, 100, 1, 2), 1.0);  // one step: no division by zero
}

TEST_F(OverlayFixture, CentreMarkShapesAndScaledWidths)
{
    for (int shape = 0; shape <= 5; ++shape) {
        overlay.ClearContourLayer();
        overlay.Vis().centreMarkShape = shape;
        overlay.DrawCentroidMark(body);
        if (shape == 5)
            EXPECT_EQ(Drawn(), 0);
        else
            EXPECT_GT(Drawn(), 0) << shape;
    }
    overlay.Vis().centreMarkShape = 0;
    overlay.ClearContourLayer();
    overlay.DrawCentroidMark(body);
    const int thin = Drawn();
    SetDisplayReductionFactor(2);
    overlay.ClearContourLayer();
    overlay.DrawCentroidMark(body);
    EXPECT_GT(Drawn(), thin * 3 / 2);
    // DrawTrackingWindow keeps the unscaled width.
    body.full.winX = 10;
    // The reduction factor is still 2 here, which is what makes the check of the unscaled width
    // meaningful: row 10 is lit and row 11 is not. The far corner is inclusive, 10 + 41 - 1 = 50
    // and 10 + 31 - 1 = 40.
    body.full.winY = 10;
    body.full.winW = 41;
    body.full.winH = 31;
    overlay.ClearContourLayer();
    overlay.DrawTrackingWindow(body);
    const cv::Mat layer = overlay.ContourLayer();
    EXPECT_NE(layer.at<cv::Vec4b>(10, 20)[2], 0);
    EXPECT_EQ(layer.at<cv::Vec4b>(11, 20)[2], 0);
    EXPECT_NE(layer.at<cv::Vec4b>(40, 50)[2], 0);
}

TEST_F(OverlayFixture, ContoursDrawnOnlyWithAnIndexAndFillAllStopsAtFifty)
{
    ContourSet& set = overlay.contourSets[0];
    for (int i = 0; i < 60; ++i) {
        // Ten squares a row, each 9 x 9 pixels with its corners included. The spacing of 15 and 18
        // keeps them apart, and the last one ends at (145, 100), inside the layer.
        const int x = 2 + (i % 10) * 15, y = 2 + (i / 10) * 18;
        set.contours.push_back({{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}});
    }
    body.contourList = 0;
    // A valid list alone is not enough; index -1 means no contour is selected.
    body.contourIndex = -1;
    overlay.Vis().showContour = true;
    overlay.Vis().fillContour = true;
    overlay.DrawObjectContour(body);
    EXPECT_EQ(Drawn(), 0);
    body.contourIndex = 3;
    overlay.DrawObjectContour(body);
    // 81 pixels with three colour bytes each; the outline adds nothing outside the square.
    EXPECT_EQ(Drawn(), 81 * 3);
    overlay.ClearContourLayer();
    overlay.Vis().fillAllContours = true;
    overlay.FillAllContours(body);
    const cv::Mat layer = overlay.ContourLayer();
    // Mat::at takes the row first. Contour 49 is row 4, column 9, with its centre at x = 141, y =
    // 78; contour 50 starts the next row, with its centre at x = 6, y = 96.
    EXPECT_NE(layer.at<cv::Vec4b>(2 + 4 * 18 + 4, 2 + 9 * 15 + 4)[1], 0);  // contour 49
    EXPECT_EQ(layer.at<cv::Vec4b>(2 + 5 * 18 + 4, 2 + 4)[1], 0);           // contour 50
}

TEST_F(OverlayFixture, EllipseFitOfCircleTiltAndLine)
{
    cv::Mat img(120, 160, CV_8UC1, cv::Scalar(0));
    body.full.winX = body.full.winY = 0;
    auto fit = [&](const cv::Mat& blob) {
        std::vector<std::vector<cv::Point>> cs;
        cv::findContours(blob.clone(), cs, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        EXPECT_EQ(cs.size(), 1u);
        // at(0) throws on an empty list, so a blob without a contour is reported as a failure here
        // instead of reading past the end.
        EXPECT_NO_THROW(overlay.FitEllipse(blob, body, cs.at(0)));
    };
    cv::circle(img, {80, 60}, 20, cv::Scalar(255), cv::FILLED);
    fit(img);
    ASSERT_TRUE(body.HasEllipse());
    // The fitted axes are half lengths: a circle of radius 20 gives 20, not 40.
    EXPECT_NEAR(body.ellipseMajor, 20, 0.6);
    EXPECT_NEAR(body.ellipseMinor, 20, 0.6);

    for (double tilt : {30.0, 120.0, 0.0, 90.0, 45.0}) {
        img.setTo(0);
        cv::ellipse(img, {80, 60}, {40, 15}, tilt, 0, 360, cv::Scalar(255), cv::FILLED);
        fit(img);
        ASSERT_TRUE(body.HasEllipse()) << tilt;
        EXPECT_NEAR(body.ellipseMajor, 40, 1.0) << tilt;
        EXPECT_NEAR(body.ellipseMinor, 15, 1.0) << tilt;
        EXPECT_GE(body.ellipseAngle, 0.0);
        EXPECT_LE(body.ellipseAngle, 180.0);
        // Drawn back with the fitted angle, the ellipse covers the blob.
        cv::Mat back(120, 160, CV_8UC1, cv::Scalar(0));
        // Comparing pictures avoids comparing angles, since 0 and 180 degrees describe the same
        // ellipse. The casts truncate, so 39.8 is drawn as 39; the limit of one eighth of the area
        // leaves room for that.
        cv::ellipse(back, {80, 60}, {static_cast<int>(body.ellipseMajor), static_cast<int>(body.ellipseMinor)},
                    body.ellipseAngle, 0, 360, cv::Scalar(255), cv::FILLED);
        cv::Mat diff;
        cv::bitwise_xor(back, img, diff);
        EXPECT_LT(cv::countNonZero(diff), cv::countNonZero(img) / 8) << tilt << " fitted " << body.ellipseAngle;
    }

    img.setTo(0);
    // The body still holds the ellipse of the last tilt, so this also checks that a failed fit
    // clears the earlier result.
    cv::line(img, {20, 60}, {140, 60}, cv::Scalar(255), 1);
    fit(img);
    EXPECT_FALSE(body.HasEllipse());
    img.setTo(0);
    cv::line(img, {20, 20}, {100, 100}, cv::Scalar(255), 1);
    fit(img);
    EXPECT_FALSE(body.HasEllipse());
    img.setTo(0);
    img.at<std::uint8_t>(50, 50) = 255;
    fit(img);
    EXPECT_FALSE(body.HasEllipse());
}

TEST_F(OverlayFixture, ContourCentroidHalvesWithRoundingHalfToEven)
{
    HZN_TrackImages& images = overlay.trackImages;
    cv::Mat object(120, 160, CV_8UC1, cv::Scalar(0));
    // Two pixels inside the contour: (threshold 101 -> value 100) 103 gives
    // 1.5 -> 2, 105 gives 2.5 -> 2; a third pixel 101 gives 0.5 -> 0.
    object.at<std::uint8_t>(20, 20) = 103;
    object.at<std::uint8_t>(20, 30) = 105;
    object.at<std::uint8_t>(25, 40) = 101;
    const cv::Mat before = object.clone();
    overlay.contourSets[2].contours = {{{5, 5}, {45, 5}, {45, 25}, {5, 25}}};
    float c[2];
    overlay.ContourCentroid(images, object, cv::Rect(10, 10, 60, 40), 2, 0, 0, 0, 60, 40, 101, c);
    // Rounding half up would turn 2.5 into 3 and move x to (20 * 2 + 30 * 3) / 5 = 26. The third
    // pixel has weight 0; otherwise it would pull both coordinates towards (40, 25).
    EXPECT_FLOAT_EQ(c[0], 25.0f);  // equal weights 2 and 2
    EXPECT_FLOAT_EQ(c[1], 20.0f);
    EXPECT_EQ(cv::norm(object, before, cv::NORM_INF), 0);
    object.at<std::uint8_t>(20, 30) = 107;  // 3.5 -> 4
    overlay.ContourCentroid(images, object, cv::Rect(10, 10, 60, 40), 2, 0, 0, 0, 60, 40, 101, c);
    EXPECT_NEAR(c[0], (20 * 2 + 30 * 4) / 6.0f, 1e-5);
}

TEST_F(OverlayFixture, RecolorTrackReachesEveryPixel)
{
    TrackOverlay big;
    big.channel = 7;
    big.Allocate(640, 480, 4);
    const int old = ParallelImageOps::ThreadCount();
    // The thread count is shared by all overlays, so the old value is restored before the checks.
    ParallelImageOps::SetThreadCount(6);
    for (cv::Mat* m : {&big.WholeTrackImage(), &big.PartialTrackImage()}) m->setTo(cv::Scalar(1, 255, 1, 0));
    big.RecolorTrack(1, 255, 1, 200, 100, 50);
    ParallelImageOps::SetThreadCount(old);
    for (cv::Mat* m : {&big.WholeTrackImage(), &big.PartialTrackImage()}) {
        cv::Mat match;
        // Equal bounds demand an exact match. The new colour is passed as R, G, B but stored as B,
        // G, R, and the fourth byte stays 0. A band missed by one of the threads would lower the
        // count.
        cv::inRange(*m, cv::Scalar(50, 100, 200, 0), cv::Scalar(50, 100, 200, 0), match);
        EXPECT_EQ(cv::countNonZero(match), 640 * 480);
    }
}

TEST_F(OverlayFixture, ClipToArenaAndComputingNotice)
{
    // This arena accepts every point and reports no crossing, so what is clipped below is decided
    // by the mask.
    struct Arena : ArenaView {
        bool HasShapes() const override { return true; }
        bool ContainsPoint(int, int) const override { return true; }
        bool SegmentCrossesRegion(int, int, int, int) const override { return false; }
    } arena;
    overlay.ContourLayer().setTo(cv::Scalar::all(200));
    // -1 sets all 32 bits, which keeps a whole four-byte pixel. The rectangle covers columns 0 to
    // 79, so column 80 is the first to be cleared.
    overlay.trackImages.arenaMask32(cv::Rect(0, 0, 80, 120)).setTo(-1);
    overlay.Vis().fillContour = true;
    overlay.ClipContourLayerToArena(&arena);
    EXPECT_EQ(overlay.ContourLayer().at<cv::Vec4b>(50, 79), cv::Vec4b(200, 200, 200, 200));
    EXPECT_EQ(overlay.ContourLayer().at<cv::Vec4b>(50, 80), cv::Vec4b(0, 0, 0, 0));
    overlay.ClearContourLayer();
    overlay.DrawComputingNotice();
    EXPECT_GT(Drawn(), 0);
    overlay.drawingEnabled = false;
    overlay.ClearContourLayer();
    overlay.DrawComputingNotice();
    EXPECT_EQ(Drawn(), 0);
}
