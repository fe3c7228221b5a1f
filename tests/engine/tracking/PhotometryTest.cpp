#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "engine/tracking/PhotoFilters.h"

using namespace brennot;

namespace {

struct FilterCase {
    const char* name;
    int kind;  // 0 mean, 1 minimum, 2 weighted mean
    int n;
    std::vector<float> input;
    std::vector<double> output;
};

std::unique_ptr<CPhotoCalcBasic> MakeFilter(int kind)
{
    if (kind == 0) return std::make_unique<CPhotoAveraging>();
    if (kind == 1) return std::make_unique<CPhotoF0>();
    auto r = std::make_unique<CPhotoR>();
    r->Configure(0.1f, 0.1);  // one period older weighs exp(-1)
    return r;
}

class PhotoFilterTest : public ::testing::TestWithParam<FilterCase> {};

}  // namespace

TEST_P(PhotoFilterTest, OutputsFollowTheWindow)
{
    const FilterCase& c = GetParam();
    auto f = MakeFilter(c.kind);
    f->Init(c.n);
    for (std::size_t i = 0; i < c.input.size(); ++i) {
        f->Push(c.input[i]);
        EXPECT_NEAR(f->Output(), c.output[i], 1e-5) << i;
    }
}

const double e1 = std::exp(-1.0);
INSTANTIATE_TEST_SUITE_P(
    Tables, PhotoFilterTest,
    ::testing::Values(FilterCase{"MinimumOfTwo", 1, 2, {5, 3, 4}, {5, 3, 3}},
                      FilterCase{"MeanOfThree", 0, 3, {1, 2, 3, 4}, {1, 1.5, 2, 3}},
                      FilterCase{"ConstantMean", 0, 4, {7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7}},
                      FilterCase{"ConstantMinimum", 1, 3, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
                      FilterCase{"ConstantWeighted", 2, 3, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
                      // Step 0 -> 1: newest weighs 1, the one before exp(-1).
                      FilterCase{"WeightedStep", 2, 2, {0, 1, 1}, {0, 1.0 / (1.0 + e1), 1.0}},
                      // A window of one sample is two.
                      FilterCase{"WindowOfOneIsTwo", 0, 1, {2, 4, 6}, {2, 3, 5}},
                      FilterCase{"WeightedWindowOfZeroIsTwo", 2, 0, {0, 1, 1, 1}, {0, 1.0 / (1.0 + e1), 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhotoFilters, NothingBeforeInitAndTheFullFlagNeedsAWholeWindowMore)
{
    CPhotoAveraging mean;
    mean.Push(5.0f);
    EXPECT_EQ(mean.Output(), 0.0);
    mean.Init(3);
    for (int i = 0; i < 3; ++i) mean.Push(1.0f);
    EXPECT_FALSE(mean.IsFull());
    mean.Push(1.0f);
    EXPECT_TRUE(mean.IsFull());
    CPhotoR r;
    EXPECT_FALSE(r.Configure(0.0f, 1.0 / 30));  // no time constant
    EXPECT_FALSE(r.Configure(0.2f, 0.0));       // no frame rate
    EXPECT_FALSE(r.Configure(-1.0f, 1.0 / 30));
    EXPECT_FLOAT_EQ(r.Tau(), 0.2f);
    EXPECT_EQ(PhotoWindowSamples(0.2, 5.0), 2);  // one sample at 5 fps is two
    EXPECT_EQ(PhotoWindowSamples(0.0, 30.0), 0);
    EXPECT_EQ(PhotoWindowSamples(1.0, 0.0), 0);
}

TEST(PhotometryTracker, WindowsAt30FramesPerSecond)
{
    HZN_TrackingFunctionPhoto photo;
    photo.BuildChains(2, 30.0);
    const PhotometryChain& c = *photo.Chain(1);
    EXPECT_EQ(c.mean.WindowLength(), 23);
    EXPECT_EQ(c.baseline.WindowLength(), 90);
    EXPECT_EQ(c.response.WindowLength(), 31);  // 5 x 0.2f, slightly above 1 s
    // One rule: a frame-rate change keeps the five time constants.
    photo.ApplyFrameRate(30.0);
    EXPECT_EQ(photo.Chain(1)->response.WindowLength(), 31);
    photo.ApplyFrameRate(60.0);
    EXPECT_EQ(photo.Chain(1)->response.WindowLength(), 61);
    EXPECT_FALSE(photo.ApplyFrameRate(0.0));
    EXPECT_FALSE(photo.SetDenoiseTimeConstant(0.0f, 0, 30.0));
    EXPECT_EQ(photo.Chain(0)->response.WindowLength(), 61);
    // Chains follow the zones' positions.
    photo.SetAveragingWindow(2.0f, 1, 30.0);
    photo.AddChain(30.0, 1);
    EXPECT_EQ(photo.Chain(1)->mean.WindowLength(), 23);
    EXPECT_EQ(photo.Chain(2)->mean.WindowLength(), 60);
}

TEST(PhotometryTracker, FourFibresFollowTheirCurves)
{
    // Four fibre spots whose brightness follows a known curve, one with a
    // zone reaching past the frame border.
    constexpr int kW = 320, kH = 240;
    const std::vector<cv::Point> centres{{60, 60}, {250, 60}, {60, 180}, {310, 200}};
    std::vector<PhotometryFibreRegion> zones;
    cv::Mat mask = cv::Mat::zeros(kH, kW, CV_8UC1);
    for (const cv::Point& c : centres) {
        cv::circle(mask, c, 15, cv::Scalar(255), cv::FILLED);
        zones.push_back(PhotometryFibreRegion{cv::Rect(c.x - 16, c.y - 16, 33, 33)});
    }
    auto level = [](int fibre, int frame) {
        // A base level with a slow bump: the minimum of the running mean
        // follows the base, and (F - F0) / F0 the bump.
        const double base = 60.0 + 30.0 * fibre;
        const double bump = frame > 120 && frame < 180 ? 0.2 * std::sin((frame - 120) * 3.14159265 / 60.0) : 0.0;
        return base * (1.0 + bump);
    };
    HZN_TrackingFunctionPhoto photo;
    photo.BuildChains(4, 30.0);
    cv::Mat grey(kH, kW, CV_8UC1);
    double worst = 0.0;
    for (int f = 0; f < 240; ++f) {
        grey.setTo(10);
        for (int i = 0; i < 4; ++i)
            cv::circle(grey, centres[static_cast<std::size_t>(i)], 15, cv::Scalar(std::round(level(i, f))), cv::FILLED);
        ASSERT_TRUE(photo.ProcessFrame(zones, grey, mask));
        for (int i = 0; i < 4; ++i) {
            const double truth = std::round(level(i, f));
            EXPECT_NEAR(photo.GetRaw(i), truth, 1e-3) << f << " " << i;
            if (f >= 100 && f < 120) {
                // Flat stretch: F0 is the base and the response 0.
                EXPECT_NEAR(photo.GetBaseline(i), 60.0 + 30.0 * i, 0.5);
                worst = std::max(worst, static_cast<double>(std::fabs(photo.GetNormalised(i))));
            }
        }
        if (f == 150) {
            // Mid bump: the response leads to about the bump's size.
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(photo.GetNormalised(i), 0.2 * 0.8, 0.06) << i;
        }
    }
    EXPECT_LT(worst, 0.01);
    EXPECT_TRUE(photo.AllChainsComplete(zones));
    EXPECT_LT(photo.normMin, photo.normMax);
}

TEST(PhotometryTracker, ADarkFibreGivesAFlaggedZeroNotInfinity)
{
    HZN_TrackingFunctionPhoto photo;
    photo.BuildChains(1, 30.0);
    cv::Mat grey = cv::Mat::zeros(100, 100, CV_8UC1);
    cv::Mat mask = cv::Mat::zeros(100, 100, CV_8UC1);
    cv::rectangle(mask, cv::Rect(10, 10, 20, 20), cv::Scalar(255), cv::FILLED);
    const std::vector<PhotometryFibreRegion> zones{PhotometryFibreRegion{cv::Rect(10, 10, 20, 20)}};
    for (int f = 0; f < 100; ++f) {
        if (f == 50) grey(cv::Rect(10, 10, 20, 20)).setTo(80);  // light comes on
        photo.ProcessFrame(zones, grey, mask);
        ASSERT_TRUE(std::isfinite(photo.GetNormalised(0))) << f;
        EXPECT_EQ(photo.Chain(0)->lastSampleValid, false) << f;  // the baseline stays 0 over the window
    }
    EXPECT_TRUE(std::isfinite(photo.normMin) && std::isfinite(photo.normMax));
    // Zone and chain counts differ: no values.
    EXPECT_FALSE(photo.ProcessFrame({}, grey, mask));
}
