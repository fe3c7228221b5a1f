#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ColourBlobSearch.h"
#include "engine/tracking/HZN_TrackingFunctionLED.h"
#include "support/ColourBlobs.h"
#include "support/SyntheticAnimal.h"

using namespace brennot;
using testsupport::Blob;

namespace {

constexpr std::uint8_t kHi = 250, kLo = 30;
Blob Red(float x, float y) { return Blob{x, y, 5.0f, kHi, kLo, kLo}; }
Blob Green(float x, float y) { return Blob{x, y, 5.0f, kLo, kHi, kLo}; }
Blob Blue(float x, float y) { return Blob{x, y, 5.0f, kLo, kLo, kHi}; }

// One channel's LED tracking as the engine wires it.
struct LedRig {
    static constexpr int kChannel = 5;
    TrackOverlay overlay;
    HZN_OneRat rat;
    HZN_TrackingFunctionLED tracker;
    CMrkConnect connections;
    HZN_Frame frame;
    HZN_Frame halfFrame;
    cv::Mat full;
    cv::Mat half;

    explicit LedRig(int w = 640, int h = 480) : frame(w, h), halfFrame(w / 2, h / 2)
    {
        overlay.channel = kChannel;
        overlay.Vis().ResetVisualization();
        overlay.Allocate(w, h, 4);
        tracker.SetOverlay(&overlay, &connections);
        tracker.SetFrames(&frame, &halfFrame);
        rat.SetSpeedWindow(2);
        rat.SetFramePeriod(1.0 / 30.0);
        rat.SetTrackingAreaLeds(AreaRect{0, 0, w, h});
        for (HZN_LED& l : rat.leds) l.threshold = 50;
        tracker.UpdateColorVectors(rat);
        full = cv::Mat::zeros(h, w, CV_8UC4);
        half = cv::Mat::zeros(h / 2, w / 2, CV_8UC4);
        overlay.trackImages.AttachColorFrame(full.data);
        overlay.trackImagesHalf.AttachColorFrame(half.data);
    }
    ~LedRig() { overlay.Vis().ResetVisualization(); }

    void Select(std::initializer_list<int> leds)
    {
        for (int i : leds) rat.leds[static_cast<std::size_t>(i)].selected = true;
        tracker.UpdateSelection(rat);
    }
    void Feed(const std::vector<Blob>& blobs)
    {
        testsupport::DrawBlobs(full, blobs);
        if (tracker.NeedsHalfResolution(rat)) testsupport::HalfSize(full, half);
        tracker.TrackFrame(rat);
    }
    const HZN_LED& Led(int i) const { return rat.leds[static_cast<std::size_t>(i)]; }
};

LedCandidate Candidate(float r, float g, float b, double area)
{
    LedCandidate c;
    c.meanColor = {r, g, b};
    c.colorLength = std::sqrt(r * r + g * g + b * b);
    for (int k = 0; k < 3; ++k)
        c.unitColor[static_cast<std::size_t>(k)] = c.meanColor[static_cast<std::size_t>(k)] / c.colorLength;
    c.area = area;
    c.centreX = 100.0f + static_cast<float>(area);
    c.centreY = 100.0f;
    c.size = 8;
    return c;
}

struct AssignCase {
    const char* name;
    std::vector<int> selected;
    std::vector<std::array<float, 3>> candidates;  // red, green, blue, by decreasing area
    std::array<int, 3> expected;                   // candidate each LED receives, -1 none
};

class LedAssignmentTest : public ::testing::TestWithParam<AssignCase> {};

}  // namespace

TEST_P(LedAssignmentTest, GivesEachBlobToTheLedOfItsColour)
{
    const AssignCase& c = GetParam();
    HZN_OneRat rat;
    HZN_TrackingFunctionLED tracker;
    tracker.UpdateColorVectors(rat);
    for (int i : c.selected) rat.leds[static_cast<std::size_t>(i)].selected = true;
    tracker.UpdateSelection(rat);
    double area = 100.0;
    for (const auto& col : c.candidates) tracker.Candidates().push_back(Candidate(col[0], col[1], col[2], area--));
    tracker.AssignCandidates(rat);
    for (int i = 0; i < 3; ++i) {
        const HZN_LED& led = rat.leds[static_cast<std::size_t>(i)];
        const int want = c.expected[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(led.found, want >= 0);
        if (want >= 0) {
            EXPECT_FLOAT_EQ(led.full.x, tracker.Candidates()[static_cast<std::size_t>(want)].centreX);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LedAssignmentTest,
    ::testing::Values(
        AssignCase{"NoCandidate", {0, 1, 2}, {}, {-1, -1, -1}},
        AssignCase{"OneCandidateNearestSelected", {0, 1}, {{200, 20, 20}}, {0, -1, -1}},
        // The blob is blue, LED 2 (blue) is not tracked: nobody takes it.
        AssignCase{"OneCandidateNearestUnselected", {0, 1}, {{20, 20, 200}}, {-1, -1, -1}},
        AssignCase{"ThreeLedsTwoCandidates", {0, 1, 2}, {{20, 200, 20}, {20, 20, 200}}, {-1, 0, 1}},
        // Red and blue blobs, red and green tracked: blue goes to the untracked
        // blue LED, so the green LED stays lost.
        AssignCase{"TwoLedsBestPairingUsesUnselected", {0, 1}, {{200, 20, 20}, {20, 20, 200}}, {0, -1, -1}},
        AssignCase{"ThreeLedsThreeCandidates", {0, 1, 2}, {{20, 20, 200}, {200, 20, 20}, {20, 200, 20}}, {1, 2, 0}},
        // Grey is equally far from all three: the first pairing scored wins.
        AssignCase{"TieGoesToFirstPairing", {0, 1, 2}, {{100, 100, 100}, {100, 100, 100}}, {0, 1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LedAssignment, AnExactColourMatchWins)
{
    // Find a colour whose unit vector's float dot product with itself comes out
    // above 1: its arc cosine would be NaN without the clamp.
    HZN_OneRat rat;
    HZN_TrackingFunctionLED tracker;
    std::array<std::uint8_t, 3> colour{};
    bool foundOne = false;
    for (int r = 1; r < 256 && !foundOne; r += 7)
        for (int g = 1; g < 256 && !foundOne; g += 11) {
            rat.leds[0].SetTargetColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), 40);
            tracker.UpdateColorVectors(rat);
            const LedCandidate c = Candidate(static_cast<float>(r), static_cast<float>(g), 40.0f, 50.0);
            const auto& v = rat.leds[0].colorVector;
            const float dot = c.unitColor[0] * v[1] + c.unitColor[1] * v[2] + c.unitColor[2] * v[3];
            if (dot > 1.0f) {
                colour = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), 40};
                foundOne = true;
            }
        }
    ASSERT_TRUE(foundOne);
    rat.leds[0].SetTargetColor(colour[0], colour[1], colour[2]);
    tracker.UpdateColorVectors(rat);
    rat.leds[0].selected = true;
    tracker.UpdateSelection(rat);
    tracker.Candidates().push_back(Candidate(colour[0], colour[1], colour[2], 50.0));
    EXPECT_EQ(HZN_TrackingFunctionLED::ColorAngle(tracker.Candidates()[0], rat.leds[0]), 0.0f);
    tracker.AssignCandidates(rat);
    EXPECT_TRUE(rat.leds[0].found);
}

TEST(LedAssignment, ABlackTargetNeverWinsButBlocksNobody)
{
    HZN_OneRat rat;
    HZN_TrackingFunctionLED tracker;
    rat.leds[1].SetTargetColor(0, 0, 0);
    tracker.UpdateColorVectors(rat);
    rat.leds[0].selected = rat.leds[1].selected = true;
    tracker.UpdateSelection(rat);
    tracker.Candidates().push_back(Candidate(200, 20, 20, 50.0));
    tracker.AssignCandidates(rat);
    EXPECT_TRUE(rat.leds[0].found);
    EXPECT_FALSE(rat.leds[1].found);
    EXPECT_EQ(HZN_TrackingFunctionLED::ColorAngle(tracker.Candidates()[0], rat.leds[1]),
              HZN_TrackingFunctionLED::kNoDirectionAngle);
}

TEST(LedTracker, ARedLedOnTheWorkingFrameStaysRed)
{
    // The working frame holds blue, green, red bytes: a red LED must measure
    // red, so the red LED takes it and the blue LED alone never does.
    LedRig rig;
    rig.Select({0});
    rig.Feed({Red(200.5f, 150.25f)});
    ASSERT_TRUE(rig.Led(0).found);
    EXPECT_NEAR(rig.Led(0).full.x, 200.5f, 0.5f);
    EXPECT_NEAR(rig.Led(0).full.y, 150.25f, 0.5f);
    EXPECT_GT(rig.Led(0).measuredColor[1], 0.9f);  // unit red

    LedRig blueOnly;
    blueOnly.Select({2});
    blueOnly.Feed({Red(200.5f, 150.25f)});
    EXPECT_FALSE(blueOnly.Led(2).found);
}

TEST(LedTracker, ThreeLedsCrossAndOneDropsOut)
{
    LedRig rig;
    rig.tracker.singleAnimal = false;
    rig.Select({0, 1, 2});
    for (int f = 0; f < 80; ++f) {
        SCOPED_TRACE(f);
        // Red runs right, green runs left 12 pixels lower: they cross at
        // frame 40. Blue sits still and is hidden in frames 30-39.
        const float rx = 100.0f + 5.0f * f, gx = 500.0f - 5.0f * f;
        std::vector<Blob> blobs{Red(rx, 240.0f), Green(gx, 252.0f)};
        const bool blueShown = f < 30 || f >= 40;
        if (blueShown) blobs.push_back(Blue(320.0f, 400.0f));
        rig.Feed(blobs);
        ASSERT_TRUE(rig.Led(0).found);
        ASSERT_TRUE(rig.Led(1).found);
        EXPECT_NEAR(rig.Led(0).full.x, rx, 1.0f);
        EXPECT_NEAR(rig.Led(0).full.y, 240.0f, 1.0f);
        EXPECT_NEAR(rig.Led(1).full.x, gx, 1.0f);
        EXPECT_NEAR(rig.Led(1).full.y, 252.0f, 1.0f);
        EXPECT_EQ(rig.Led(2).found, blueShown);
        if (blueShown) {
            EXPECT_NEAR(rig.Led(2).full.x, 320.0f, 1.0f);
        }
        // The averaged centre is the mean of the found LEDs.
        const float n = blueShown ? 3.0f : 2.0f;
        EXPECT_NEAR(rig.rat.averagedCentre.full.x, (rx + gx + (blueShown ? 320.0f : 0.0f)) / n, 1.0f);
    }
}

TEST(LedTracker, LostLedWithoutSingleAnimalIsResetOnTheSixthFrame)
{
    LedRig rig;
    rig.tracker.singleAnimal = false;
    rig.Select({0});
    for (int f = 0; f < 5; ++f) rig.Feed({Red(300.0f + 2.0f * f, 200.0f)});
    ASSERT_TRUE(rig.Led(0).found);
    for (int lost = 1; lost <= 6; ++lost) {
        SCOPED_TRACE(lost);
        rig.Feed({});
        const TrackingBlock& w = rig.Led(0).full;
        const bool whole = w.winX == 0 && w.winY == 0 && w.winW == 639 && w.winH == 479;
        EXPECT_EQ(whole, lost == 6);
    }
    // Found again anywhere once the window is the whole area.
    rig.Feed({Red(50.0f, 60.0f)});
    EXPECT_TRUE(rig.Led(0).found);
}

// Without Single Animal the LEDs' distances are not measured, so a lost LED
// searches 10 x 20 pixels at full resolution (5 x 20 in the half block),
// however close the other LEDs are.
TEST(LedTracker, ALostLedWithoutSingleAnimalSearchesTwoHundredPixels)
{
    LedRig rig;
    rig.tracker.singleAnimal = false;
    rig.Select({0, 1});
    for (int f = 0; f < 5; ++f) rig.Feed({Red(300.0f + f, 200.0f), Green(340.0f + f, 200.0f)});
    ASSERT_TRUE(rig.Led(0).found && rig.Led(1).found);
    EXPECT_EQ(rig.Led(0).largestDistance, 0.0f);
    for (int lost = 1; lost <= 3; ++lost) rig.Feed({Green(344.0f, 200.0f)});
    ASSERT_FALSE(rig.Led(0).found);
    EXPECT_EQ(rig.Led(0).full.windowSize, 200);
    EXPECT_EQ(rig.Led(0).half.windowSize, 100);
}

TEST(LedTracker, LostLedWithSingleAnimalSitsOnTheOtherLedUntilTheSixtiethFrame)
{
    LedRig rig;
    rig.Select({0, 1});
    for (int f = 0; f < 5; ++f) rig.Feed({Red(300.0f + f, 200.0f), Green(340.0f + f, 200.0f)});
    ASSERT_TRUE(rig.Led(0).found && rig.Led(1).found);
    for (int lost = 1; lost <= 60; ++lost) {
        SCOPED_TRACE(lost);
        rig.Feed({Green(344.0f, 200.0f)});
        ASSERT_FALSE(rig.Led(0).found);
        const TrackingBlock& w = rig.Led(0).full;
        const bool whole = w.winX == 0 && w.winY == 0 && w.winW == 639 && w.winH == 479;
        EXPECT_EQ(whole, lost == 60);
        if (lost >= 6 && lost < 60) {
            EXPECT_NEAR(w.x, 344.0f, 1.0f);  // on the green LED
        }
    }
}

TEST(LedTracker, SizeLimitsAreExclusiveAndDuplicatesAreDropped)
{
    LedRig rig;
    // A tracking area below half the frame keeps the LED at full resolution.
    rig.rat.SetTrackingAreaLeds(AreaRect{0, 0, 300, 230});
    rig.rat.leds[0].threshold = 50;
    rig.tracker.UpdateColorVectors(rig.rat);
    rig.Select({0});
    // A ring has two outlines, its edge and its hole, with one centre: the
    // second is dropped as a duplicate.
    testsupport::DrawBlobs(rig.full, {});
    cv::circle(rig.full, {150, 100}, 10, cv::Scalar(kLo, kLo, kHi, 0), 3);
    rig.tracker.TrackFrame(rig.rat);
    ASSERT_TRUE(rig.Led(0).found);
    EXPECT_EQ(rig.tracker.Candidates().size(), 1u);
    EXPECT_FALSE(rig.Led(0).halfResolution);

    rig.Feed({Red(150.0f, 100.0f)});
    ASSERT_TRUE(rig.Led(0).found);
    rig.rat.leds[0].full.minSize = rig.Led(0).full.area;  // equal to the blob's area: not a candidate
    rig.Feed({Red(150.0f, 100.0f)});
    EXPECT_FALSE(rig.Led(0).found);
}

TEST(LedTracker, FilterDetailsRemovesThinLines)
{
    LedRig rig;
    rig.Select({0});
    rig.tracker.filterDetails = 1;
    testsupport::DrawBlobs(rig.full, {});
    cv::line(rig.full, {100, 100}, {100, 160}, cv::Scalar(kLo, kLo, kHi, 0), 1);
    rig.tracker.TrackFrame(rig.rat);
    EXPECT_FALSE(rig.Led(0).found);
    testsupport::DrawBlobs(rig.full, {});
    cv::rectangle(rig.full, cv::Rect(100, 100, 6, 60), cv::Scalar(kLo, kLo, kHi, 0), cv::FILLED);
    if (rig.tracker.NeedsHalfResolution(rig.rat)) testsupport::HalfSize(rig.full, rig.half);
    rig.tracker.TrackFrame(rig.rat);
    EXPECT_TRUE(rig.Led(0).found);
}

TEST(LedTracker, ConnectionsWithIndicesOutOfRangeAreNotDrawn)
{
    LedRig rig;
    rig.Select({0, 1});
    rig.overlay.Vis().connectionFlag = true;
    rig.overlay.Vis().showCentre = false;
    rig.overlay.Vis().trackingWindowShown = false;
    rig.connections.AddConnection();
    rig.connections.SetFirstMarker(0, 0);
    rig.connections.SetSecondMarker(0, 7);  // a marker index from a settings file
    rig.Feed({Red(200.0f, 200.0f), Green(260.0f, 200.0f)});
    EXPECT_EQ(cv::countNonZero(rig.overlay.ContourLayer().reshape(1)), 0);
    rig.connections.SetSecondMarker(0, 1);
    rig.Feed({Red(200.0f, 200.0f), Green(260.0f, 200.0f)});
    const cv::Vec4b mid = rig.overlay.ContourLayer().at<cv::Vec4b>(200, 230);
    EXPECT_EQ(mid[1], 255);  // green line between the two LEDs
}

TEST(LedTracker, HalfResolutionForLargeWindowsWithHysteresis)
{
    LedRig rig;
    rig.Select({0});
    // The whole-frame window is wider than half the frame: half resolution.
    rig.Feed({Red(321.0f, 241.0f)});
    ASSERT_TRUE(rig.Led(0).found);
    EXPECT_TRUE(rig.Led(0).halfResolution);
    EXPECT_NEAR(rig.Led(0).full.x, 321.0f, 1.5f);
    // Found: the window shrinks below a quarter of the frame and the LED
    // returns to full resolution.
    rig.Feed({Red(323.0f, 241.0f)});
    rig.Feed({Red(325.0f, 241.0f)});
    EXPECT_FALSE(rig.Led(0).halfResolution);
    EXPECT_NEAR(rig.Led(0).full.x, 325.0f, 1.0f);
}

TEST(ColourSearch, OpeningInAWindowEqualsTheWholeImageWithNothingOutside)
{
    cv::RNG rng(7);
    struct Window {
        cv::Rect r;
        int erosions;
    };
    for (const Window& w : {Window{{40, 30, 50, 40}, 1}, Window{{0, 0, 35, 20}, 2}, Window{{70, 50, 30, 30}, 3}}) {
        SCOPED_TRACE(w.r);
        cv::Mat plane(80, 100, CV_8UC1);
        rng.fill(plane, cv::RNG::UNIFORM, 0, 2);
        plane *= 200;
        cv::Mat inside = cv::Mat::zeros(plane.size(), plane.type());
        plane(w.r).copyTo(inside(w.r));
        cv::Mat expected;
        cv::erode(inside, expected, cv::Mat(), {-1, -1}, w.erosions);
        cv::dilate(expected, expected, cv::Mat(), {-1, -1}, w.erosions);
        cv::Mat got = plane.clone();
        colour_search::OpenInWindow(got, w.r, w.erosions);
        EXPECT_EQ(cv::norm(got(w.r), expected(w.r), cv::NORM_INF), 0.0);
        cv::Mat outsideMask = cv::Mat::ones(plane.size(), CV_8UC1);
        outsideMask(w.r).setTo(0);
        EXPECT_EQ(cv::norm(got, plane, cv::NORM_INF, outsideMask), 0.0);  // untouched outside
    }
}
