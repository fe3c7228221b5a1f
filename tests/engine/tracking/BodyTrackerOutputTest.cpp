// The body tracker's complete per-frame output (position, areas, extent,
// window, velocity, motion measure, ellipse, every contour point and the
// contour layer) over noisy frames in every configuration, reduced to one
// digest per run and compared with digests taken from the tracker before its
// speed work. Any changed byte of any frame changes the digest. (The
// whole-frame background run's digest was taken again after one mend: the
// smoothing at the window's edge had read grey left by earlier frames instead
// of its constant border. The runs that lose the animal were taken again when
// a lost body stopped drawing its centre mark and window into the contour
// layer; every other output of theirs stayed the same.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "support/Digest.h"
#include "support/SyntheticAnimal.h"

using namespace brennot;
using brennot::testsupport::SyntheticAnimal;

namespace {

using brennot::test::Digest;

struct Config {
    const char* name;
    int width, height;
    bool background;
    int polarity;
    int threshold;
    int treatment;
    int level;
    bool mask;
    bool ellipse;
    bool smallArea;  ///< tracking area below half the frame
    bool bigAnimal;  ///< keeps the window above half the frame: half resolution
    bool contours;   ///< draw and fill the contours into the contour layer
    bool luma;       ///< grey weights summing to 1, so that white reaches grey 255
    std::uint64_t expected;
};

void PrintTo(const Config& c, std::ostream* os) { *os << c.name; }

/// Frame k: the moving animal (missing on frames 40-46, so the window widens
/// and resets), salt noise including pure white and black specks, and a grey
/// ramp that crosses every threshold.
cv::Mat NoisyFrame(const SyntheticAnimal& animal, int k, cv::RNG& rng)
{
    cv::Mat f = animal.Background();
    if (k < 40 || k > 46) animal.Draw(f, animal.Centre(k * 3), animal.Heading(k * 3));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < f.cols; ++x) {
            const auto v = static_cast<std::uint8_t>(x * 255 / std::max(f.cols - 1, 1));
            f.at<cv::Vec4b>(f.rows / 3 + y, x) = cv::Vec4b(v, v, v, 0);
        }
    const int specks = f.cols * f.rows / 200;
    for (int i = 0; i < specks; ++i) {
        const int x = rng.uniform(0, f.cols);
        const int y = rng.uniform(0, f.rows);
        const int kind = rng.uniform(0, 4);
        const std::uint8_t v = kind == 0 ? 255 : kind == 1 ? 0 : static_cast<std::uint8_t>(rng.uniform(0, 256));
        const int size = rng.uniform(1, 4);
        cv::rectangle(f, cv::Rect(x, y, size, size), cv::Scalar(v, v, v, 0), cv::FILLED);
    }
    return f;
}

std::uint64_t RunConfig(const Config& c)
{
    SyntheticAnimal animal;
    animal.width = c.width;
    animal.height = c.height;
    if (c.bigAnimal) {
        animal.semiMajor = c.width * 0.14;
        animal.semiMinor = c.height * 0.1;
    }
    if (c.background) {
        animal.gradedBackground = true;
        animal.backgroundColour = cv::Scalar(230, 230, 230, 0);
        animal.animalColour = cv::Scalar(20, 20, 20, 0);
    }
    if (c.polarity == HZN_TrackingFunctionBody::kBrightOnDark) {
        animal.backgroundColour = cv::Scalar(30, 30, 30, 0);
        animal.animalColour = cv::Scalar(220, 220, 220, 0);
    }
    TrackOverlay overlay;
    overlay.channel = 2;
    overlay.Vis().ResetVisualization();
    overlay.Allocate(c.width, c.height, 4);
    HZN_TrackingFunctionBody tracker;
    tracker.AttachOverlay(&overlay);
    HZN_Frame frame(c.width, c.height), halfFrame(c.width / 2, c.height / 2);
    tracker.SetFrames(&frame, &halfFrame);
    tracker.polarity = c.polarity;
    tracker.contourTreatment = c.treatment;
    tracker.closeLevel = c.level;
    tracker.detailFilterLevel = c.level;
    tracker.motionEnabled = true;
    HZN_OneRat rat;
    rat.SetSpeedWindow(2);
    rat.SetFramePeriod(1.0 / 30.0);
    rat.SetTrackingAreaBody(c.smallArea ? AreaRect{0, 0, c.width * 2 / 5, c.height * 2 / 5}
                                        : AreaRect{0, 0, c.width, c.height});
    rat.body.threshold = c.threshold;
    if (c.luma) {
        const float luma[4] = {0.114f, 0.587f, 0.299f, 0.0f};
        std::copy(luma, luma + 4, tracker.greyWeights);
    }
    rat.body.drawEllipse = c.ellipse;
    HZN_VisualizStruct& v = overlay.Vis();
    v.showContour = c.contours;
    v.fillAllContours = c.contours;
    v.maskActive = c.mask;
    if (c.mask) {
        for (HZN_TrackImages* t : {&overlay.trackImages, &overlay.trackImagesHalf}) {
            t->arenaMask.setTo(0);
            cv::circle(t->arenaMask, {t->Width() / 2, t->Height() / 2}, t->Height() * 4 / 9, cv::Scalar(255),
                       cv::FILLED);
        }
    }
    cv::Mat full = cv::Mat::zeros(c.height, c.width, CV_8UC4);
    cv::Mat half = cv::Mat::zeros(c.height / 2, c.width / 2, CV_8UC4);
    overlay.trackImages.AttachColorFrame(full.data);
    overlay.trackImagesHalf.AttachColorFrame(half.data);
    if (c.background) {
        const cv::Mat bg = animal.Background();
        overlay.trackImages.StoreBackground(bg.data);
        cv::Mat h;
        testsupport::HalfSize(bg, h);
        overlay.trackImagesHalf.StoreBackground(h.data);
        tracker.useBackground = tracker.backgroundAvailable = true;
    }

    cv::RNG rng(1234);
    Digest d;
    for (int k = 0; k < 70; ++k) {
        NoisyFrame(animal, k, rng).copyTo(full);
        if (tracker.UseHalfResolutionForBody(rat)) testsupport::HalfSize(full, half);
        tracker.TrackBody(rat);
        const HZN_WholeBody& b = rat.body;
        d.AddValue(b.found);
        d.AddValue(b.halfResolution);
        d.AddValue(b.framesLost);
        for (const TrackingBlock* w : {&b.full, &b.half}) {
            d.AddValue(w->x);
            d.AddValue(w->y);
            d.AddValue(w->pos.x);
            d.AddValue(w->pos.y);
            d.AddValue(w->area);
            d.AddValue(w->extent);
            d.AddValue(w->windowSize);
            d.AddValue(w->velX);
            d.AddValue(w->velY);
            for (int q : {w->winX, w->winY, w->winW, w->winH}) d.AddValue(q);
        }
        d.AddValue(b.contourIndex);
        d.AddValue(b.ellipseMajor);
        d.AddValue(b.ellipseMinor);
        d.AddValue(b.ellipseAngle);
        d.AddValue(tracker.motionMeasure);
        d.AddValue(tracker.motionRatio);
        const ContourSet& set = overlay.contourSets[0];
        d.AddValue(set.contours.size());
        for (const auto& contour : set.contours) {
            d.AddValue(contour.size());
            d.Add(contour.data(), contour.size() * sizeof(cv::Point));
        }
        const cv::Mat& layer = overlay.ContourLayer();
        for (int y = 0; y < layer.rows; ++y) d.Add(layer.ptr(y), layer.cols * layer.elemSize());
    }
    overlay.Vis().ResetVisualization();
    return d.Value();
}

class BodyTrackerOutput : public ::testing::TestWithParam<Config> {};

}  // namespace

TEST_P(BodyTrackerOutput, IsUnchangedFrameByFrame)
{
    const Config& c = GetParam();
    const std::uint64_t got = RunConfig(c);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(got));
    EXPECT_EQ(got, c.expected) << c.name << " gives " << hex;
}

namespace {
using T = HZN_TrackingFunctionBody;
// name, width, height, background, polarity, threshold, treatment, level, mask, ellipse, small area, big animal,
// contours, luma weights, digest
const Config kConfigs[] = {
    {"PlainDark", 640, 480, false, T::kDarkOnBright, 128, T::kTreatmentNone, 0, false, false, false, false, false,
     false, 0xab9f73161ba0b011ull},
    {"PlainDarkSmallArea", 640, 480, false, T::kDarkOnBright, 128, T::kTreatmentNone, 0, false, true, true, false, true,
     false, 0xb0253ae6877058beull},
    {"PlainBright", 640, 480, false, T::kBrightOnDark, 100, T::kTreatmentNone, 0, false, false, false, false, false,
     false, 0xbfe8614b5bba9237ull},
    {"PlainBrightEdge", 640, 480, false, T::kBrightOnDark, 255, T::kTreatmentNone, 0, false, false, false, false, false,
     true, 0x9df09e094664d46aull},
    {"PlainDarkZero", 640, 480, false, T::kDarkOnBright, 0, T::kTreatmentNone, 0, false, false, false, false, false,
     true, 0x874dca877f115374ull},
    {"UnknownPolarity", 640, 480, false, 2, 128, T::kTreatmentNone, 0, false, false, false, false, false, false,
     0x9c53f8af671ba1d6ull},
    {"PlainHalf", 640, 480, false, T::kDarkOnBright, 128, T::kTreatmentNone, 0, false, false, false, true, true, false,
     0xa0956145b058e9d1ull},
    {"Close", 640, 480, false, T::kDarkOnBright, 128, T::kTreatmentClose, 2, false, false, false, false, false, false,
     0x08810af313c2545dull},
    {"DetailFilter", 640, 480, false, T::kDarkOnBright, 128, T::kTreatmentDetailFilter, 1, false, false, true, false,
     false, false, 0x302d329114118a0aull},
    {"CloseOpen", 640, 480, false, T::kDarkOnBright, 128, T::kTreatmentCloseOpen, 2, false, true, false, false, true,
     true, 0xf50a79d271f96cdeull},
    {"Mask", 640, 480, false, T::kDarkOnBright, 128, T::kTreatmentNone, 0, true, false, false, false, false, true,
     0x28ca3d55d021b277ull},
    {"Background", 640, 480, true, T::kDarkOnBright, 60, T::kTreatmentNone, 0, false, false, false, false, true, true,
     0xae488eef4e633ee0ull},
    {"BackgroundSmallArea", 640, 480, true, T::kDarkOnBright, 60, T::kTreatmentClose, 1, true, true, true, false, false,
     false, 0x0bfd66e68ba37e53ull},
    {"BackgroundHalf", 640, 480, true, T::kDarkOnBright, 60, T::kTreatmentNone, 0, false, false, false, true, true,
     false, 0x0556fef87cfe3ec6ull},
    {"OddSizePlain", 333, 211, false, T::kDarkOnBright, 128, T::kTreatmentNone, 0, false, true, false, false, true,
     true, 0x7131c2f50babb3a4ull},
    {"OddSizeBackground", 333, 211, true, T::kDarkOnBright, 60, T::kTreatmentCloseOpen, 1, true, false, true, true,
     false, true, 0x4c126cbb09e9db21ull},
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(Configurations, BodyTrackerOutput, ::testing::ValuesIn(kConfigs),
                         [](const auto& info) { return std::string(info.param.name); });
