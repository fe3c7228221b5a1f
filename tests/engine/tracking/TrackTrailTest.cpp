/*
 * Checks the trail drawn behind a tracked body by comparing the overlay's per-pixel reference
 * counts, and in places its pixels, with expectations built another way. Points enter one at a
 * time through AddTrailPoint, which updates the trail in place, while a deque models the points
 * the ring should still hold. Expected redraws that deque from scratch on a fresh overlay, so a
 * segment erased too early or too late shows as a count difference. Settings are changed through
 * Vis() before the AddTrailPoint call that is meant to see them. The closing tests cover line
 * width, image edges and the arena border.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "engine/tracking/HZN_WholeBody.h"
#include "engine/tracking/TrackOverlay.h"

using namespace brennot;

namespace {

constexpr int kW = 200, kH = 150;

// Starts each test in partial-trail mode, with connecting lines on and the whole track off. The
// body's trail is reset too, so the first point has no predecessor to connect to.
struct TrailFixture : ::testing::Test {
    TrackOverlay overlay;
    HZN_WholeBody body;
    void SetUp() override
    {
        overlay.channel = 6;
        overlay.Allocate(kW, kH, 4);
        HZN_VisualizStruct& v = overlay.Vis();
        v.ResetVisualization();
        v.connectTrackPoints = true;
        v.wholeTrackShown = false;
        body.trackColor.SetRaw(10, 20, 30);
        body.ResetTrail();
        SetDisplayReductionFactor(1);
    }
    void TearDown() override { overlay.Vis().ResetVisualization(); }

    // Reference counts of the segments between consecutive valid points of the model.
    std::vector<std::int16_t> Expected(const std::deque<PackedPoint>& pts)
    {
        // This overlay only draws, one segment per pair of neighbouring points, so its counts
        // carry no history of erasing.
        TrackOverlay ref;
        ref.channel = -1;
        ref.Allocate(kW, kH, 4);
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const PackedPoint a = pts[i - 1], b = pts[i];
            // A lost point is (-1, -1) and breaks the trail on both sides: for A, lost, B neither
            // half is drawn and A is not joined to B. Comparing with 1 also drops points on row 0
            // or column 0.
            if (a.x < 1 || a.y < 1 || b.x < 1 || b.y < 1) continue;
            // The packed colour holds 30, 20, 10 from its high byte down, which is the fixture's
            // track colour with red lowest. Only the counts are returned, so it does not affect
            // the comparison.
            ref.DrawTrailLine(a.x, a.y, b.x, b.y, ref.PartialTrackBuffer(), ref.ReferenceCounts(), 1, 0x1E140A);
        }
        return std::vector<std::int16_t>(ref.ReferenceCounts(), ref.ReferenceCounts() + kW * kH);
    }
    std::vector<std::int16_t> Actual()
    {
        return std::vector<std::int16_t>(overlay.ReferenceCounts(), overlay.ReferenceCounts() + kW * kH);
    }
};

}  // namespace

TEST_F(TrailFixture, RingGrowsAndShrinksLikeTheLastPointsModel)
{
    // The fixed seed makes a failing frame repeatable. The ranges start at 1 because Expected
    // skips segments that touch row 0 or column 0.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> xs(1, kW - 2), ys(1, kH - 2);
    std::deque<PackedPoint> model;
    int cap = 0;  // the ring length the model is at
    // Each phase: requested points and frames; phases cover sliding, growing an
    // unwrapped and a wrapped ring, and every shrink case. A ring asked to get
    // shorter while it holds fewer points than asked slides: it drops its
    // oldest point for the new one instead of growing.
    const std::pair<int, int> phases[] = {{60, 30}, {60, 80}, {120, 40}, {120, 100}, {60, 7},  {30, 13},
                                          {45, 50}, {20, 3},  {2, 5},    {300, 310}, {17, 40}, {250, 9},
                                          {240, 1}, {5, 200}, {7, 7},    {6, 1},     {60, 61}, {1, 4}};
    int frame = 0;
    for (auto [req, frames] : phases) {
        overlay.Vis().SetPointsToShow(req);
        // The model needs the clamped length, since the last phase asks for a single point.
        const int keep = HZN_VisualizStruct::ClampPoints(req);
        for (int f = 0; f < frames; ++f, ++frame) {
            PackedPoint p(static_cast<std::int16_t>(xs(rng)), static_cast<std::int16_t>(ys(rng)));
            // Every 37th frame is a loss, so gaps travel through the ring at many positions and
            // ring lengths.
            if (frame % 37 == 36) p = PackedPoint::Lost();
            overlay.AddTrailPoint(body, p, nullptr);
            // Example: after {17, 40} the model holds 17 points and {250, 9} grows it to 26. The
            // request for 240 is then shorter than 250 while 26 is below 240, so the oldest point
            // goes before the new one is added and the size stays 26.
            if (cap > keep && model.size() > 1 && static_cast<int>(model.size()) < keep) model.pop_front();
            model.push_back(p);
            while (static_cast<int>(model.size()) > keep) model.pop_front();
            // Updated after the first frame of a phase, so the slide above happens at most once
            // per change of request.
            cap = keep;
            ASSERT_EQ(Actual(), Expected(model)) << "req " << req << " frame " << frame;
        }
    }
    // Every pixel with a count is drawn, every pixel without one is clear.
    for (int i = 0; i < kW * kH; ++i)
        ASSERT_EQ(overlay.ReferenceCounts()[i] > 0, overlay.PartialTrackBuffer()[i * 4 + 2] != 0) << i;
}

// With one point held there is no older segment to drop, so the request for 10 must keep (10, 10)
// and connect it to the next point. That point leaves the model at k = 9, when an eleventh point
// arrives, and its segment has to vanish with it.
TEST_F(TrailFixture, ASinglePointRingAskedToShrinkGrowsAndLeavesNoStaleSegment)
{
    overlay.Vis().SetPointsToShow(60);
    std::deque<PackedPoint> model{PackedPoint(10, 10)};
    overlay.AddTrailPoint(body, model.front(), nullptr);
    overlay.Vis().SetPointsToShow(10);
    for (int k = 0; k < 25; ++k) {
        const PackedPoint p(static_cast<std::int16_t>(20 + 6 * k), static_cast<std::int16_t>(15 + 4 * (k % 7)));
        overlay.AddTrailPoint(body, p, nullptr);
        model.push_back(p);
        while (model.size() > 10) model.pop_front();
        ASSERT_EQ(Actual(), Expected(model)) << k;
    }
}

TEST_F(TrailFixture, AWidthChangeStartsANewPartialTrackWithoutStalePixels)
{
    overlay.Vis().SetPointsToShow(5);
    overlay.Vis().lineWidths[0] = 3;
    // Stays empty during the wide phase, because points added before the width change must not
    // connect to the ones after it.
    std::deque<PackedPoint> model;
    for (int k = 0; k < 12; ++k)
        overlay.AddTrailPoint(body, PackedPoint(static_cast<std::int16_t>(10 + 7 * k), 40), nullptr);
    overlay.Vis().lineWidths[0] = 1;
    for (int k = 0; k < 8; ++k) {
        const PackedPoint p(static_cast<std::int16_t>(20 + 9 * k), static_cast<std::int16_t>(60 + 5 * k));
        overlay.AddTrailPoint(body, p, nullptr);
        model.push_back(p);
        while (model.size() > 5) model.pop_front();
    }
    TrackOverlay ref;
    ref.Allocate(kW, kH, 4);
    for (std::size_t i = 1; i < model.size(); ++i)
        ref.DrawTrailLine(model[i - 1].x, model[i - 1].y, model[i].x, model[i].y, ref.PartialTrackBuffer(),
                          ref.ReferenceCounts(), 1, 0x1E140A);
    EXPECT_EQ(Actual(), std::vector<std::int16_t>(ref.ReferenceCounts(), ref.ReferenceCounts() + kW * kH));
    // The new points start at y = 60, so rows 38 to 44 could hold pixels of the old trail at y =
    // 40 and nothing else. reshape(1) is needed because countNonZero accepts a single channel
    // only.
    EXPECT_EQ(cv::countNonZero(overlay.PartialTrackImage().rowRange(38, 45).reshape(1)), 0);  // the old trail is gone
}

TEST_F(TrailFixture, OverlappingSegmentsKeepSharedPixelsUntilBothAreErased)
{
    // Two points make one segment, so each further point erases the segment before it.
    overlay.Vis().SetPointsToShow(2);
    const PackedPoint a(10, 10), b(50, 10), c(10, 10);
    overlay.AddTrailPoint(body, a, nullptr);
    overlay.AddTrailPoint(body, b, nullptr);  // a-b drawn
    overlay.AddTrailPoint(body, c, nullptr);  // a-b erased, b-c drawn over the same pixels
    // Pixel (30, 10) lies in the middle of the line that a-b and b-c share.
    const int i = 10 * kW + 30;
    // One erase and one draw leave the count at 1 in either order. The colour must survive too:
    // clearing the pixel while a segment still covers it would leave a hole.
    EXPECT_EQ(overlay.ReferenceCounts()[i], 1);
    EXPECT_EQ(overlay.PartialTrackBuffer()[i * 4 + 2], 10);
    overlay.AddTrailPoint(body, PackedPoint(100, 100), nullptr);  // b-c erased
    EXPECT_EQ(overlay.ReferenceCounts()[i], 0);
    EXPECT_EQ(overlay.PartialTrackBuffer()[i * 4 + 2], 0);
}

TEST_F(TrailFixture, NothingIsDrawnWithWholeTrackShownOrWithoutConnectOrShow)
{
    overlay.Vis().wholeTrackShown = true;
    overlay.AddTrailPoint(body, PackedPoint(10, 10), nullptr);
    overlay.AddTrailPoint(body, PackedPoint(20, 20), nullptr);
    // The restart flag must stay set while nothing is drawn, so that a later trail does not
    // connect to a point from this period.
    EXPECT_TRUE(body.trailRestart);
    overlay.Vis().wholeTrackShown = false;
    overlay.Vis().connectTrackPoints = false;
    overlay.AddTrailPoint(body, PackedPoint(10, 10), nullptr);
    EXPECT_TRUE(body.trailRestart);
    EXPECT_EQ(cv::countNonZero(overlay.PartialTrackImage().reshape(1)), 0);
}

TEST_F(TrailFixture, PointsToShowFromASettingIsClamped)
{
    // Written straight to the field, past SetPointsToShow, so the limit has to be applied when a
    // point is added. The test expects lengths from 2 to 300, and the setter to clamp as well.
    overlay.Vis().pointsToShow = -5;  // as a damaged settings file could leave it
    for (int k = 0; k < 10; ++k)
        overlay.AddTrailPoint(body, PackedPoint(static_cast<std::int16_t>(10 + 5 * k), 20), nullptr);
    EXPECT_EQ(overlay.Vis().trailLength, 2);
    overlay.Vis().pointsToShow = 5000;
    for (int k = 0; k < 10; ++k)
        overlay.AddTrailPoint(body, PackedPoint(20, static_cast<std::int16_t>(10 + 5 * k)), nullptr);
    EXPECT_EQ(overlay.Vis().trailLength, 300);
    overlay.Vis().SetPointsToShow(1);
    EXPECT_EQ(overlay.Vis().pointsToShow, 2);
}

TEST_F(TrailFixture, WideLinesAreShiftedCopiesAndRowZeroIsNeverDrawn)
{
    std::vector<std::int16_t> counts(kW * kH, 0);
    // Width 3 repeats the line one row lower each time: x = 10 is set in rows 10 to 12 and x = 20
    // in rows 12 to 14, while rows 9 and 15 stay clear. Passing null for the counts draws without
    // counting.
    overlay.DrawTrailLine(10, 10, 20, 12, overlay.WholeTrackBuffer(), nullptr, 3, 0xFFFFFF);
    const cv::Mat img = overlay.WholeTrackImage();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(img.at<cv::Vec4b>(10 + k, 10)[0], 0) << k;
        EXPECT_NE(img.at<cv::Vec4b>(12 + k, 20)[0], 0) << k;
    }
    EXPECT_EQ(img.at<cv::Vec4b>(9, 10)[0], 0);
    EXPECT_EQ(img.at<cv::Vec4b>(15, 20)[0], 0);
    EXPECT_EQ(img.at<cv::Vec4b>(10, 10)[3], 0);  // the fourth byte is never written
    overlay.ClearWholeTrack();
    overlay.DrawTrailLine(0, 0, 30, 0, overlay.WholeTrackBuffer(), nullptr, 1, 0xFFFFFF);
    // This line runs down column 0, so a zero x keeps a line out just as a zero y does.
    overlay.DrawTrailLine(0, 5, 0, 30, overlay.WholeTrackBuffer(), nullptr, 1, 0xFFFFFF);
    EXPECT_EQ(cv::countNonZero(overlay.WholeTrackImage().reshape(1)), 0);
}

namespace {

// A square arena with inclusive borders from 20 to 100. A segment counts as crossing when exactly
// one of its ends is inside, so the decision rests on the end points alone.
class BoxArena : public ArenaView {
public:
    bool HasShapes() const override { return true; }
    bool ContainsPoint(int x, int y) const override { return x >= 20 && x <= 100 && y >= 20 && y <= 100; }
    bool SegmentCrossesRegion(int x1, int y1, int x2, int y2) const override
    {
        return ContainsPoint(x1, y1) != ContainsPoint(x2, y2);
    }
};

}  // namespace

TEST_F(TrailFixture, StepsLeavingTheArenaAreDrawnInNeitherImage)
{
    BoxArena arena;
    overlay.AddTrailPoint(body, PackedPoint(50, 50), &arena);
    overlay.AddTrailPoint(body, PackedPoint(150, 50), &arena);
    EXPECT_EQ(cv::countNonZero(overlay.PartialTrackImage().reshape(1)), 0);
    body.found = true;
    body.full.prevPos = PackedPoint(50, 50);
    body.full.pos = PackedPoint(150, 50);
    overlay.DrawObjectTrack(body, &arena, true);
    EXPECT_EQ(cv::countNonZero(overlay.WholeTrackImage().reshape(1)), 0);
    // Both ends are now inside, so the step must be drawn. This shows that the empty image before
    // came from the arena test and not from some other missing condition.
    body.full.pos = PackedPoint(60, 60);
    overlay.DrawObjectTrack(body, &arena, true);
    EXPECT_GT(cv::countNonZero(overlay.WholeTrackImage().reshape(1)), 0);
}
