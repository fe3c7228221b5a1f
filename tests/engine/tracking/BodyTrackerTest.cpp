/*
 * Tracks one drawn animal, or plain rectangles, through HZN_TrackingFunctionBody and compares the
 * outcome with the geometry the test itself put into the frame. BodyRig joins tracker, overlay and
 * rat over two image buffers, full and half size. Its Feed runs one frame: copy the picture in,
 * halve it if the tracker will search at half resolution, then call TrackBody. What later frames
 * depend on stays in rat.body (position, velocity, search window, count of lost frames) and in the
 * overlay's images, so frames must be fed in order and settings made before the frame they are to
 * affect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "support/SyntheticAnimal.h"

using namespace brennot;
using brennot::testsupport::SyntheticAnimal;

namespace {

// One channel's tracking objects as the engine wires them.
struct BodyRig {
    static constexpr int kChannel = 4;
    TrackOverlay overlay;
    HZN_OneRat rat;
    HZN_TrackingFunctionBody tracker;
    HZN_Frame frame{640, 480};
    HZN_Frame halfFrame{320, 240};
    cv::Mat full;
    cv::Mat half;

    explicit BodyRig(int w = 640, int h = 480) : frame(w, h), halfFrame(w / 2, h / 2)
    {
        // The channel number is set before Vis() is first asked for, and the reset lets a test
        // start from known display settings.
        overlay.channel = kChannel;
        overlay.Vis().ResetVisualization();
        overlay.Allocate(w, h, 4);
        tracker.AttachOverlay(&overlay);
        tracker.SetFrames(&frame, &halfFrame);
        rat.SetSpeedWindow(2);
        rat.SetFramePeriod(1.0 / 30.0);
        rat.SetTrackingAreaBody(AreaRect{0, 0, w, h});
        full = cv::Mat::zeros(h, w, CV_8UC4);
        half = cv::Mat::zeros(h / 2, w / 2, CV_8UC4);
        // The overlay gets only the address of the pixels, so full and half must keep these
        // buffers for as long as the rig tracks.
        overlay.trackImages.AttachColorFrame(full.data);
        overlay.trackImagesHalf.AttachColorFrame(half.data);
    }
    // Undoes whatever the test switched in Vis().
    ~BodyRig() { overlay.Vis().ResetVisualization(); }

    /// A tracking area below half the frame keeps the first frame at full resolution.
    void UseSmallArea() { rat.SetTrackingAreaBody(AreaRect{0, 0, 300, 230}); }

    void Feed(const cv::Mat& frameImage)
    {
        // copyTo keeps the attached buffer only while size and type match, so frameImage must be w
        // x h with four 8-bit channels. Anything else would reallocate full away from the address
        // the overlay holds.
        frameImage.copyTo(full);
        // Asked before TrackBody, since the answer follows from the window the previous frame
        // left. When it is no, half simply keeps an older picture.
        if (tracker.UseHalfResolutionForBody(rat)) testsupport::HalfSize(full, half);
        tracker.TrackBody(rat);
    }
    // Stores the background at both resolutions, because a body can change from one to the other
    // between frames. The two flags go on only after both pictures are in place.
    void SetBackground(const cv::Mat& bg)
    {
        overlay.trackImages.StoreBackground(bg.data);
        cv::Mat h;
        testsupport::HalfSize(bg, h);
        overlay.trackImagesHalf.StoreBackground(h.data);
        tracker.useBackground = true;
        tracker.backgroundAvailable = true;
    }
};

struct PathCase {
    const char* name;
    bool background;
    bool bigAnimal;  // big enough to keep the window above half the frame
};

// Runs the four combinations of plain or background search and small or big animal, which lead to
// full or half resolution.
class BodyPathTest : public ::testing::TestWithParam<PathCase> {};

}  // namespace

TEST_P(BodyPathTest, FollowsTheTrueCentreForThreeHundredFrames)
{
    const PathCase c = GetParam();
    SyntheticAnimal animal;
    if (c.bigAnimal) {
        // The long axis of 250 pixels keeps the search window above half of even the 900 x 700
        // frame, so every frame stays at half resolution.
        animal.semiMajor = 125;
        animal.semiMinor = 60;
        animal.width = 900;  // path in a bigger frame keeps the big animal inside
        animal.height = 700;
    }
    animal.gradedBackground = c.background;
    if (c.background) {
        // By the weights 0.25 x (b + g + r) the animal has grey 15 and a background of 230 has
        // grey 172, a difference far above the threshold of 60 set below.
        animal.backgroundColour = cv::Scalar(230, 230, 230, 0);
        animal.animalColour = cv::Scalar(20, 20, 20, 0);
    }
    BodyRig rig(animal.width, animal.height);
    if (c.background) {
        rig.SetBackground(animal.Background());
        rig.rat.body.threshold = 60;
    }
    int halfFrames = 0;
    double worst = 0.0;
    for (int k = 0; k < 300; ++k) {
        rig.Feed(animal.Frame(k));
        ASSERT_TRUE(rig.rat.body.found) << "frame " << k;
        const cv::Point2d truth = animal.Centre(k);
        // The bound of half a pixel also applies to positions found at half resolution, where one
        // image pixel covers two frame pixels.
        const double err = std::hypot(rig.rat.body.full.x - truth.x, rig.rat.body.full.y - truth.y);
        worst = std::max(worst, err);
        EXPECT_LT(err, 0.5) << c.name << " frame " << k;
        if (rig.rat.body.halfResolution) ++halfFrames;
    }
    if (c.bigAnimal)
        EXPECT_EQ(halfFrames, 300);
    else
        EXPECT_LE(halfFrames, 1);  // only the first frame searches the whole frame
    EXPECT_GT(rig.rat.body.GetSpeed(), 0.0);
    RecordProperty("worst_error_px", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Paths, BodyPathTest,
                         ::testing::Values(PathCase{"PlainFull", false, false}, PathCase{"PlainHalf", false, true},
                                           PathCase{"BackgroundFull", true, false},
                                           PathCase{"BackgroundHalf", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A lost body passes through three stages: on the first lost frame it moves on by its last
// velocity with the window size unchanged, on frames 2 to 5 it moves on with the size at 200, and
// from frame 6 the position is zero and the window covers the whole area.
TEST(BodyTracker, LostBodyIsExtrapolatedThenWidenedThenSearchedEverywhere)
{
    SyntheticAnimal animal;
    animal.semiMajor = 6;
    animal.semiMinor = 4;
    BodyRig rig;
    // The noise filter can hold a position still, so it is off here to let x and velX follow the
    // measured centre.
    rig.rat.body.moveFilter = false;
    const cv::Point2d v(3.0, 2.0);  // pixels per frame
    cv::Point2d p(200, 150);
    // The last centre drawn is (257, 188), after 19 steps from (200, 150).
    for (int k = 0; k < 20; ++k, p += v) {
        cv::Mat f = animal.Background();
        animal.Draw(f, p, 0);
        rig.Feed(f);
        ASSERT_TRUE(rig.rat.body.found);
    }
    HZN_WholeBody& b = rig.rat.body;
    // Pins the size before the loss, so that the value 20 expected on the first lost frame means
    // unchanged.
    ASSERT_EQ(b.full.windowSize, 20);
    const float dt = 1.0f / 30.0f;
    float x = b.full.x, y = b.full.y;
    // 3 pixels per frame at 30 frames per second give 90 pixels per second.
    EXPECT_NEAR(b.full.velX, 90.0f, 1.0f);
    for (int lost = 1; lost <= 7; ++lost) {
        // Cleared first, so that any pixel counted below was drawn by this very frame.
        rig.overlay.ClearContourLayer();
        rig.Feed(animal.Background());
        ASSERT_FALSE(b.found);
        EXPECT_EQ(b.framesLost, lost);
        // Nothing is drawn for a lost body: no centre mark at the guessed
        // position, none at the view's corner once the position is reset,
        // and no tracking window.
        EXPECT_EQ(cv::countNonZero(rig.overlay.ContourLayer().reshape(1)), 0) << lost;
        if (lost <= 5) {
            // Each lost frame adds 90 / 30 = 3 pixels to x and 2 to y, so the fifth guess lies
            // near (272, 198).
            x += b.full.velX * dt;
            y += b.full.velY * dt;
            EXPECT_NEAR(b.full.x, x, 1e-3) << lost;
            EXPECT_NEAR(b.full.y, y, 1e-3) << lost;
            EXPECT_EQ(b.full.windowSize, lost == 1 ? 20 : 200) << lost;
            EXPECT_LT(b.full.winW, 640) << lost;
        } else {
            EXPECT_EQ(b.full.x, 0.0f) << lost;
            EXPECT_EQ(b.full.pos, PackedPoint(0, 0));
            EXPECT_EQ(b.full.winX, 0);
            EXPECT_EQ(b.full.winY, 0);
            // The whole area of 640 x 480 gives a window of 639 x 479, one less in each direction.
            EXPECT_EQ(b.full.winW, 639);
            EXPECT_EQ(b.full.winH, 479);
        }
    }
    // Reappearing anywhere is found at once through the whole-area window.
    cv::Mat f = animal.Background();
    animal.Draw(f, {500, 400}, 0);
    rig.Feed(f);
    EXPECT_TRUE(b.found);
    EXPECT_NEAR(b.full.x, 500, 0.5);
    EXPECT_EQ(b.framesLost, 0);
}

TEST(BodyTracker, PolarityEdges)
{
    struct Case {
        int polarity, threshold, objectGrey, backgroundGrey;
        bool found;
    };
    // With polarity 0 the object must be darker than the limit: threshold 200 puts it at 255 - 200
    // = 55, so grey 54 is found and 55 is not. With polarity 1 the object must be brighter than
    // the threshold itself, so at 100 grey 101 is found and 100 is not.
    const Case cases[] = {
        {0, 200, 54, 120, true},  {0, 200, 55, 120, false}, {1, 100, 101, 20, true},
        {1, 100, 100, 20, false}, {1, 200, 191, 20, false},  // grey never exceeds 191 with the 0.25 weights
        {2, 100, 0, 255, false},                             // an unknown polarity finds nothing
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that no position, window or lost count carries over.
        BodyRig rig;
        rig.tracker.polarity = c.polarity;
        rig.rat.body.threshold = c.threshold;
        // grey = 0.25 x (b + g + r): channel values summing to 4 x grey.
        auto px = [](int grey) {
            const int s = 4 * grey;
            // The last channel takes the remainder of the division, which keeps the sum exact:
            // grey 55 gives s = 220, split into 73, 73 and 74.
            return cv::Scalar(s / 3, s / 3, s - 2 * (s / 3), 0);
        };
        cv::Mat f(480, 640, CV_8UC4, px(c.backgroundGrey));
        cv::rectangle(f, cv::Rect(300, 200, 20, 20), px(c.objectGrey), cv::FILLED);
        rig.Feed(f);
        EXPECT_EQ(rig.rat.body.found, c.found) << c.polarity << "/" << c.threshold << "/" << c.objectGrey;
    }
}

TEST(BodyTracker, EqualAreasGoToTheFirstContourAndTheSmallestSizeIsExclusive)
{
    BodyRig rig;
    // Full resolution keeps each outline at exactly 10 pixel steps a side, on which the areas
    // below rely.
    rig.UseSmallArea();
    cv::Mat f(480, 640, CV_8UC4, cv::Scalar(200, 200, 200, 0));
    cv::rectangle(f, cv::Rect(100, 100, 11, 11), cv::Scalar(0, 0, 0, 0), cv::FILLED);
    cv::rectangle(f, cv::Rect(200, 150, 11, 11), cv::Scalar(0, 0, 0, 0), cv::FILLED);
    rig.Feed(f);
    ASSERT_TRUE(rig.rat.body.found);
    const ContourSet& set = rig.overlay.contourSets[0];
    ASSERT_EQ(set.contours.size(), 2u) << set.contours.size() << " half " << rig.rat.body.halfResolution;
    // Both contours have area 100, so only a strict comparison leaves the choice with index 0. The
    // centre is then checked against the moments of that contour, which holds whichever square the
    // search lists first.
    EXPECT_EQ(rig.rat.body.contourIndex, 0);
    const cv::Moments m = cv::moments(set.contours[0]);
    EXPECT_NEAR(rig.rat.body.full.x, m.m10 / m.m00, 1e-3);

    // A square of side 11 has a contour area of exactly 100.
    for (auto [minSize, found] : {std::pair{100, false}, std::pair{99, true}}) {
        // The limit must be exceeded, not just reached: area 100 fails a minSize of 100 and passes
        // one of 99.
        BodyRig r2;
        r2.UseSmallArea();
        r2.rat.body.full.minSize = minSize;
        cv::Mat g(480, 640, CV_8UC4, cv::Scalar(200, 200, 200, 0));
        cv::rectangle(g, cv::Rect(100, 100, 11, 11), cv::Scalar(0, 0, 0, 0), cv::FILLED);
        r2.Feed(g);
        EXPECT_EQ(r2.rat.body.found, found)
            << minSize << " area " << r2.rat.body.full.area << " half " << r2.rat.body.halfResolution;
    }
}

TEST(BodyTracker, NoiseFilterHoldsSmallMovesButAdaptsAreaAndWindow)
{
    SyntheticAnimal animal;
    BodyRig rig;
    cv::Mat f = animal.Background();
    animal.Draw(f, {300.0, 200.0}, 0);
    rig.Feed(f);
    // Fed twice, so that the first whole-area search is past before x0 is read.
    rig.Feed(f);
    const float x0 = rig.rat.body.full.x;
    cv::Mat g = animal.Background();
    SyntheticAnimal bigger = animal;
    bigger.semiMajor = 32;
    // The shift is 0.05 pixels, while the longer body raises the ellipse's area from about 1413 to
    // about 1508. Position and area must therefore react differently to the same frame.
    bigger.Draw(g, {300.05, 200.0}, 0);  // moves far less than the noise threshold
    rig.Feed(g);
    EXPECT_TRUE(rig.rat.body.found);
    EXPECT_EQ(rig.rat.body.full.x, x0);
    EXPECT_GT(rig.rat.body.full.area, static_cast<int>(3.14159 * 30 * 15));
    rig.rat.body.moveFilter = false;
    // The same picture again with the filter off: x now changes, which shows that the filter was
    // what held it.
    rig.Feed(g);
    EXPECT_NE(rig.rat.body.full.x, x0);
}

TEST(BodyTracker, MotionMeasureIsZeroForAStillAnimalAndIgnoresStaleBuffers)
{
    SyntheticAnimal animal;
    BodyRig rig;
    // The small area keeps the first frame at full resolution, so the binary images used below are
    // those of trackImages from the start.
    rig.UseSmallArea();
    rig.tracker.motionEnabled = true;
    cv::Mat f = animal.Background();
    animal.Draw(f, {150.0, 100.0}, 0);
    rig.Feed(f);  // whole-area window
    // Plant pixels in the buffer the next frame writes, as two frames ago would
    // have left them: inside the last window, outside the next one.
    HZN_TrackImages& t = rig.overlay.trackImages;
    (*t.currentBinary)(cv::Rect(10, 10, 30, 30)).setTo(255);
    // The animal has not moved, so any ratio above zero could only come from the planted pixels.
    rig.Feed(f);
    EXPECT_EQ(rig.tracker.motionRatio, 0.0f);
    // The measure does not fall below 1, even at ratio 0.
    EXPECT_EQ(rig.tracker.motionMeasure, 1);
    // One more still frame, because the image with the planted pixels now serves as the previous
    // one.
    rig.Feed(f);
    EXPECT_EQ(rig.tracker.motionRatio, 0.0f);
    cv::Mat g = animal.Background();
    animal.Draw(g, {156.0, 100.0}, 0);
    rig.Feed(g);
    // A shift of 6 pixels changes only strips along the silhouette's edge, so the ratio must be
    // clearly above zero yet well short of a full change.
    EXPECT_GT(rig.tracker.motionRatio, 0.05f);
    EXPECT_LT(rig.tracker.motionRatio, 0.6f);
    // Above the floor the measure is the ratio scaled to 1023 and cut to an integer: a ratio of
    // 0.25 would give 255.
    EXPECT_EQ(rig.tracker.motionMeasure, static_cast<std::uint16_t>(rig.tracker.motionRatio * 1023.0));
}

TEST(BodyTracker, ContourTreatmentsRemoveTheTailAndCloseGaps)
{
    SyntheticAnimal animal;
    cv::Mat f = animal.Background();
    animal.Draw(f, {300.0, 200.0}, 0);
    cv::line(f, {330, 200}, {400, 200}, cv::Scalar(40, 40, 40, 0), 2);  // a thin tail
    BodyRig plain;
    plain.Feed(f);
    BodyRig opened;
    opened.tracker.contourTreatment = HZN_TrackingFunctionBody::kTreatmentCloseOpen;
    opened.tracker.closeLevel = 2;
    opened.Feed(f);
    ASSERT_TRUE(plain.rat.body.found);
    ASSERT_TRUE(opened.rat.body.found);
    // The tail runs on for 70 pixels from x = 330, where it meets the body. Requiring a difference
    // of 40 leaves room for what the treatment does to the body's own outline.
    EXPECT_GT(plain.rat.body.full.extent, opened.rat.body.full.extent + 40);
    BodyRig eroded;
    eroded.tracker.contourTreatment = HZN_TrackingFunctionBody::kTreatmentDetailFilter;
    eroded.tracker.detailFilterLevel = 2;
    eroded.Feed(f);
    EXPECT_LT(eroded.rat.body.full.area, plain.rat.body.full.area);
}

TEST(BodyTracker, QuarterFrameAndOversizeVerdicts)
{
    BodyRig rig;
    cv::Mat f(480, 640, CV_8UC4, cv::Scalar(200, 200, 200, 0));
    cv::rectangle(f, cv::Rect(10, 10, 400, 300), cv::Scalar(0, 0, 0, 0), cv::FILLED);
    rig.Feed(f);
    ASSERT_TRUE(rig.rat.body.found);
    // 400 x 300 = 120000 pixels is more than a quarter of the frame, 76800, and both sides are
    // also longer than half the frame's, 320 and 240.
    EXPECT_TRUE(rig.tracker.BodyAboveQuarterFrame(rig.rat));
    EXPECT_TRUE(rig.tracker.BodyOversized(rig.rat));
    rig.rat.body.found = false;
    // The block still holds the big body's values. The cleared found flag alone makes this verdict
    // true, so it is not the plain opposite of BodyAboveQuarterFrame.
    EXPECT_TRUE(rig.tracker.BodyNotAboveQuarterFrame(rig.rat));
}

TEST(BodyTracker, WritesOverlayImagesOfTheTrackedFrame)
{
    SyntheticAnimal animal;
    BodyRig rig;
    HZN_VisualizStruct& v = rig.overlay.Vis();
    v.showContour = true;
    v.fillContour = false;
    v.connectTrackPoints = true;
    for (int k = 0; k < 120; ++k) {
        // The contour layer is emptied for each frame and ends up showing the last one only, while
        // the track image goes on collecting all 120 positions.
        rig.overlay.ClearContourLayer();
        rig.Feed(animal.Frame(k));
    }
    // Lays the track and then the contour over a copy of the last frame, taking only layer pixels
    // that are not black.
    auto compose = [&](const cv::Mat& track) {
        cv::Mat out = rig.full.clone();
        // The cast gives both entries the type const cv::Mat*, without which the braced list could
        // not be deduced.
        for (const cv::Mat* layer : {&track, static_cast<const cv::Mat*>(&rig.overlay.ContourLayer())}) {
            cv::Mat gray, mask;
            cv::cvtColor(*layer, gray, cv::COLOR_BGRA2GRAY);
            mask = gray > 0;
            layer->copyTo(out, mask);
        }
        cv::Mat bgr;
        // The fourth byte is not an opacity here, so it is dropped; a PNG would take it as alpha.
        cv::cvtColor(out, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    };
    const std::filesystem::path dir = BRENNOT_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(cv::imwrite((dir / "body_whole_track.png").string(), compose(rig.overlay.WholeTrackImage())));
    // The same run with the partial track ("Points to Show" 60).
    BodyRig partial;
    // Set after construction, because the rig's constructor resets these settings.
    partial.overlay.Vis().showContour = true;
    partial.overlay.Vis().connectTrackPoints = true;
    partial.overlay.Vis().wholeTrackShown = false;
    for (int k = 0; k < 120; ++k) {
        partial.overlay.ClearContourLayer();
        partial.Feed(animal.Frame(k));
    }
    ASSERT_TRUE(cv::imwrite((dir / "body_partial_track.png").string(), [&] {
        cv::Mat out = partial.full.clone();
        for (const cv::Mat* layer : {&partial.overlay.PartialTrackImage(), &partial.overlay.ContourLayer()}) {
            cv::Mat gray;
            cv::cvtColor(*layer, gray, cv::COLOR_BGRA2GRAY);
            layer->copyTo(out, gray > 0);
        }
        cv::Mat bgr;
        cv::cvtColor(out, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    }()));
    // countNonZero takes one channel only, so the images are reshaped and the limits count bytes,
    // up to four for each drawn pixel.
    EXPECT_GT(cv::countNonZero(rig.overlay.WholeTrackImage().reshape(1)), 200);
    EXPECT_GT(cv::countNonZero(partial.overlay.PartialTrackImage().reshape(1)), 100);
    EXPECT_GT(cv::countNonZero(rig.overlay.ContourLayer().reshape(1)), 100);
}

TEST(BodyTracker, RecordedPositionsOutsideTheArenaAreNotFound)
{
    // An arena that is everything left of x = 320; a segment crosses its edge when its ends lie on
    // different sides.
    struct Arena : ArenaView {
        bool HasShapes() const override { return true; }
        bool ContainsPoint(int x, int) const override { return x < 320; }
        bool SegmentCrossesRegion(int x1, int, int x2, int) const override { return (x1 < 320) != (x2 < 320); }
    } arena;
    BodyRig rig;
    HZN_WholeBody& b = rig.rat.body;
    // The test fills in found and the position as a recording would, and ShowRecordedBody decides
    // whether they stand.
    b.found = true;
    b.full.x = 400;
    b.full.pos = PackedPoint(400, 100);
    rig.tracker.ShowRecordedBody(rig.rat, &arena);
    EXPECT_FALSE(b.found);
    EXPECT_FALSE(b.foundPrevious);
    b.found = true;
    b.full.x = 100;
    b.full.pos = PackedPoint(100, 100);
    rig.tracker.ShowRecordedBody(rig.rat, &arena);
    EXPECT_TRUE(b.found);
    // The rejected point at x = 400 must leave no trace: the previous position is the accepted
    // point itself.
    EXPECT_EQ(b.full.prevPos, PackedPoint(100, 100));
}

TEST(BodyTracker, ContourLayerIsClippedToTheArena)
{
    struct Arena : ArenaView {
        bool HasShapes() const override { return true; }
        bool ContainsPoint(int, int) const override { return true; }
        bool SegmentCrossesRegion(int, int, int, int) const override { return false; }
    } arena;
    BodyRig rig;
    rig.overlay.Vis().fillContour = true;
    rig.overlay.Vis().trackingWindowShown = false;  // the window is drawn after the clip
    // A mask value of -1 has all its bits set and keeps the pixel, so only the left half of the
    // frame lets drawing through.
    rig.overlay.trackImages.arenaMask32(cv::Rect(0, 0, 320, 480)).setTo(-1);
    cv::Mat f(480, 640, CV_8UC4, cv::Scalar(200, 200, 200, 0));
    // The object straddles the edge, with 120 of its columns inside the arena and 30 outside.
    cv::rectangle(f, cv::Rect(200, 200, 150, 40), cv::Scalar(0, 0, 0, 0), cv::FILLED);
    rig.Feed(f);
    // Feed has already tracked this frame without an arena, and the layer is not cleared in
    // between. The second call must therefore also remove what was drawn right of the edge.
    rig.tracker.TrackBody(rig.rat, &arena);
    ASSERT_TRUE(rig.rat.body.found);
    // One column per byte: pixel column 320 becomes column 1280.
    const cv::Mat layer = rig.overlay.ContourLayer().reshape(1);
    EXPECT_GT(cv::countNonZero(layer(cv::Rect(0, 0, 320 * 4, 480))), 0);
    EXPECT_EQ(cv::countNonZero(layer(cv::Rect(320 * 4, 0, 320 * 4, 480))), 0);
}

TEST(BodyTracker, BackgroundDifferenceInTheFrameMarginIsNoObject)
{
    BodyRig rig;
    const cv::Mat bg(480, 640, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    rig.SetBackground(bg);
    cv::Mat f = bg.clone();
    // A change in the 2-pixel frame margin all round (a ring enclosing the whole
    // frame, were it object), and the animal.
    for (const cv::Rect& edge :
         {cv::Rect(0, 0, 640, 2), cv::Rect(0, 478, 640, 2), cv::Rect(0, 0, 2, 480), cv::Rect(638, 0, 2, 480)})
        f(edge).setTo(cv::Scalar(255, 255, 255, 0));
    cv::rectangle(f, cv::Rect(400, 300, 20, 20), cv::Scalar(255, 255, 255, 0), cv::FILLED);
    rig.Feed(f);
    ASSERT_TRUE(rig.rat.body.found);
    // The square covers columns 400 to 419, so its centre is 409.5. Had the ring counted as
    // object, it would have been the largest contour, centred near (319.5, 239.5).
    EXPECT_NEAR(rig.rat.body.full.x, 409.5, 2.0);
    EXPECT_NEAR(rig.rat.body.full.y, 309.5, 2.0);
}

TEST(BodyTracker, BackgroundSmoothingReadsTheConstantBorderNotEarlierFrames)
{
    // Grey left around the window by earlier frames (here all 255) must not
    // reach the smoothing of the window's edge, which reads a constant 2 there.
    const cv::Mat bg(480, 640, CV_8UC4, cv::Scalar(100, 100, 100, 0));
    std::vector<std::vector<cv::Point>> contours[2];
    for (int stale = 0; stale < 2; ++stale) {
        BodyRig rig;
        rig.rat.SetTrackingAreaBody(AreaRect{0, 0, 300, 230});
        rig.SetBackground(bg);
        // The dark rectangle differs by 0.25 x 300 = 75 and is object. The edge column drawn below
        // differs by 0.25 x (79 + 79 + 78) = 59 and becomes object only if smoothing raises it.
        rig.rat.body.threshold = 60;
        if (stale) rig.overlay.trackImages.grey.setTo(255);
        // A reference to the live block, so the column has to be placed before Feed moves the
        // window.
        const TrackingBlock& w = rig.rat.body.full;
        // The window must end well inside the image, or there would be no stale grey to its right.
        ASSERT_LT(w.winX + w.winW, 600);
        cv::Mat f = bg.clone();
        cv::rectangle(f, cv::Rect(100, 80, 40, 30), cv::Scalar(0, 0, 0, 0), cv::FILLED);
        // The window's last column differs from the background by grey 59, just
        // below the threshold of 60 after smoothing; a bright border lifts it above.
        f(cv::Rect(w.winX + w.winW - 1, 10, 1, 200)).setTo(cv::Scalar(21, 21, 22, 0));
        rig.Feed(f);
        ASSERT_TRUE(rig.rat.body.found);
        ASSERT_FALSE(rig.rat.body.halfResolution);
        contours[stale] = rig.overlay.contourSets[0].contours;
    }
    // Just the rectangle; comparing the contours point by point then shows that the old grey
    // changed nothing.
    EXPECT_EQ(contours[0].size(), 1u);
    EXPECT_EQ(contours[0], contours[1]);
}

// A grey frame with the colours of its values is tracked as the colour frame
// of those colours is: colours whose B, G and R differ (grey footage through
// a colour codec with chroma off 128), both polarities, the motion measure
// on; the silhouettes and every position the same, frame by frame. With the
// background, or at half resolution, the colour frame is wanted.
TEST(BodyTracker, AGreyFrameIsTrackedAsTheColourFrameOfItsColours)
{
    HZN_TrackImages::GreyColours colours{};
    for (int v = 0; v < 256; ++v) {
        // Four bytes for each grey value, in the order B, G, R and an unused zero: value 100
        // becomes 97, 100, 102, 0. The ends are clamped to stay within a byte.
        colours[static_cast<std::size_t>(4 * v)] = static_cast<std::uint8_t>(std::max(v - 3, 0));
        colours[static_cast<std::size_t>(4 * v + 1)] = static_cast<std::uint8_t>(v);
        colours[static_cast<std::size_t>(4 * v + 2)] = static_cast<std::uint8_t>(std::min(v + 2, 255));
    }
    for (const int polarity : {HZN_TrackingFunctionBody::kDarkOnBright, HZN_TrackingFunctionBody::kBrightOnDark}) {
        SyntheticAnimal animal;
        if (polarity == HZN_TrackingFunctionBody::kBrightOnDark) {
            animal.backgroundColour = cv::Scalar(30, 30, 30, 0);
            animal.animalColour = cv::Scalar(220, 220, 220, 0);
        }
        // Two rigs with equal settings, one fed colours and the other the grey values they were
        // made from.
        BodyRig colour, grey;
        for (BodyRig* rig : {&colour, &grey}) {
            // Below half the frame, around where the animal starts.
            rig->rat.SetTrackingAreaBody(AreaRect{340, 130, 639, 359});
            rig->tracker.polarity = polarity;
            rig->tracker.motionEnabled = true;
        }
        cv::Mat values(animal.height, animal.width, CV_8UC1);
        for (int k = 0; k < 40; ++k) {
            cv::extractChannel(animal.Frame(k), values, 0);
            // Written straight into the attached buffer through the table, so both rigs see the
            // same picture.
            for (int y = 0; y < values.rows; ++y)
                for (int x = 0; x < values.cols; ++x)
                    std::memcpy(colour.full.ptr(y) + 4 * x, colours.data() + 4 * values.at<std::uint8_t>(y, x), 4);
            // Asked anew for each frame, since the answer depends on the window and must be yes
            // before a grey frame is attached.
            ASSERT_TRUE(grey.tracker.TracksFromGreyFrame(grey.rat)) << k;
            colour.tracker.TrackBody(colour.rat);
            grey.overlay.trackImages.AttachGreyFrame(values.data, static_cast<int>(values.step), &colours);
            grey.tracker.TrackBody(grey.rat);
            const HZN_WholeBody& a = colour.rat.body;
            const HZN_WholeBody& b = grey.rat.body;
            // Later frames need only agree with each other, so this makes sure that there was a
            // body to follow.
            if (k == 0) {
                ASSERT_TRUE(a.found);
            }
            ASSERT_EQ(b.found, a.found) << k;
            // Compared without tolerance: equal silhouettes must lead through the same arithmetic
            // to the same floats.
            ASSERT_EQ(b.full.x, a.full.x) << k;
            ASSERT_EQ(b.full.y, a.full.y) << k;
            ASSERT_EQ(b.full.area, a.full.area) << k;
            ASSERT_EQ(grey.tracker.motionMeasure, colour.tracker.motionMeasure) << k;
            ASSERT_EQ(cv::norm(*grey.overlay.trackImages.currentBinary, *colour.overlay.trackImages.currentBinary,
                               cv::NORM_INF),
                      0)
                << k;
        }
    }
    BodyRig rig;
    rig.SetBackground(SyntheticAnimal().Background());
    EXPECT_FALSE(rig.tracker.TracksFromGreyFrame(rig.rat));
    BodyRig big;  // the whole frame as the area: half resolution
    // Stated as a relation between the two answers, so it holds whichever resolution the tracker
    // picks.
    EXPECT_EQ(big.tracker.TracksFromGreyFrame(big.rat), !big.tracker.UseHalfResolutionForBody(big.rat));
}
