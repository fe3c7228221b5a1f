#include "threed/CircleFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brennot::threed {
namespace {

TEST(CircleFitTest, PointsOnACircleGiveItsCentreRadiusAndNoResidual)
{
    std::vector<double> x, y;
    std::vector<Corner> corners;
    for (int i = 0; i < 12; ++i) {
        const double a = 0.3 + i * 0.4;
        x.push_back(10.0 + 5.0 * std::cos(a));
        y.push_back(20.0 + 5.0 * std::sin(a));
        corners.push_back({static_cast<float>(x.back()), static_cast<float>(y.back())});
    }
    const Circle c = CircleFitNewtonTaubin(12, x.data(), y.data());
    EXPECT_NEAR(c.x, 10.0, 1e-9);
    EXPECT_NEAR(c.y, 20.0, 1e-9);
    EXPECT_NEAR(c.radius, 5.0, 1e-9);
    EXPECT_NEAR(LineFitError(12, 0, 1, corners), 0.0, 1e-5);
}

/// A 7 x 4 grid of 30-pixel squares with a slight barrel distortion about
/// the image centre, one corner of the second row moved `offset` pixels off
/// its row.
std::vector<Corner> BarrelGrid(double offset)
{
    std::vector<Corner> corners;
    const double cx = 320.0, cy = 240.0, k = -2e-7;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) {
            const double x = 230.0 + 30.0 * c - cx, y = 195.0 + 30.0 * r - cy;
            const double s = 1.0 + k * (x * x + y * y);
            corners.push_back({static_cast<float>(cx + x * s), static_cast<float>(cy + y * s)});
        }
    corners[7 + 3].y += static_cast<float>(offset);
    return corners;
}

TEST(CircleFitTest, GridStraightnessJudgesAMovedCorner)
{
    struct Case {
        double offset;
        double expected;
        bool accepted;
    };
    for (const Case& c : {Case{0.0, 0.0, true}, Case{3.0, 0.28, true}, Case{6.0, 0.56, false}}) {
        SCOPED_TRACE(c.offset);
        const double e = GridLineFitError(7, 4, BarrelGrid(c.offset));
        EXPECT_NEAR(e, c.expected, 0.03);
        EXPECT_EQ(e < kGridStraightnessLimit, c.accepted);
    }
}

TEST(CircleFitTest, ExactlyStraightLinesCountAsStraightNotAsNotANumber)
{
    // An undistorted view: every row and column lies on a straight line.
    std::vector<Corner> grid;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) grid.push_back({100.0f + 30.0f * c, 50.0f + 30.0f * r});
    EXPECT_EQ(GridLineFitError(7, 4, grid), 0.0);
    // A straight but slanted line with one point off it: the distance from the line.
    std::vector<Corner> line;
    for (int i = 0; i < 7; ++i) line.push_back({10.0f * i, 5.0f * i});
    EXPECT_EQ(LineFitError(7, 0, 1, line), 0.0);
    line[3].y += 1.0f;
    const double e = LineFitError(7, 0, 1, line);
    EXPECT_TRUE(std::isfinite(e));
    EXPECT_GT(e, 0.1);
    EXPECT_LT(e, 1.0);
}

}  // namespace
}  // namespace brennot::threed
