/*
 * Draws coloured blobs into synthetic frames, runs the marker tracker over them and checks which
 * markers are found and where. A MarkerRig joins the overlay, the rat, the tracker and the two
 * image buffers; a test gives markers their colours with Use and then calls Feed once a frame.
 * Marker state stays in rig.rat from one Feed to the next, so the order of frames is part of a
 * test. The last two tests need no rig and check the overlap rule and the colour table directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tracking/HZN_TrackingFunctionMarkers.h"
#include "engine/tracking/MarkerColorTable.h"
#include "support/ColourBlobs.h"
#include "support/SyntheticAnimal.h"

using namespace brennot;
using testsupport::Blob;
using testsupport::HueBlob;

namespace {

// The constructor hands out addresses of members and raw pixel pointers once. A rig must therefore
// stay where it was built, and full and half must keep their buffers, because later frames are
// drawn into them in place.
struct MarkerRig {
    static constexpr int kChannel = 6;
    TrackOverlay overlay;
    HZN_OneRat rat;
    HZN_TrackingFunctionMarkers tracker;
    CMrkConnect connections;
    HZN_Frame frame;
    HZN_Frame halfFrame;
    cv::Mat full;
    cv::Mat half;

    explicit MarkerRig(int w = 640, int h = 480) : frame(w, h), halfFrame(w / 2, h / 2)
    {
        overlay.channel = kChannel;
        overlay.Vis().ResetVisualization();
        overlay.Allocate(w, h, 4);
        tracker.SetOverlay(&overlay, &connections);
        tracker.SetFrames(&frame, &halfFrame);
        rat.SetSpeedWindow(2);
        rat.SetFramePeriod(1.0 / 30.0);
        rat.SetTrackingAreaMarkers(AreaRect{0, 0, w, h});
        full = cv::Mat::zeros(h, w, CV_8UC4);
        half = cv::Mat::zeros(h / 2, w / 2, CV_8UC4);
        overlay.trackImages.AttachColorFrame(full.data);
        overlay.trackImagesHalf.AttachColorFrame(half.data);
    }
    ~MarkerRig() { overlay.Vis().ResetVisualization(); }

    /// Marker i takes the colour of `b` and, in extended mode, its HSV model
    /// with a hue tolerance of 10 degrees.
    void Use(int i, const Blob& b)
    {
        // The order matters: RebuildColorModel works from the target colour, and a tolerance set
        // after it reaches hueLow and hueHigh only through UpdateHueRange.
        HZN_Marker& m = rat.markers[static_cast<std::size_t>(i)];
        m.selected = true;
        m.targetR = b.r;
        m.targetG = b.g;
        m.targetB = b.b;
        m.RebuildColorModel();
        m.hueTolerance = 10;
        m.UpdateHueRange();
    }
    void Feed(const std::vector<Blob>& blobs)
    {
        testsupport::DrawBlobs(full, blobs);
        // Asked anew for each frame because the answer depends on the state of the rat. When it is
        // yes, the half image has to match the new full frame before TrackFrame runs.
        if (tracker.NeedsHalfResolution(rat)) testsupport::HalfSize(full, half);
        tracker.TrackFrame(rat);
    }
    const HZN_Marker& Marker(int i) const { return rat.markers[static_cast<std::size_t>(i)]; }
};

struct ModeCase {
    const char* name;
    bool extended;
};
class TwelveMarkersTest : public ::testing::TestWithParam<ModeCase> {};

// Marker i starts 45 pixels right of marker i - 1 and 30 degrees further in hue, so a tolerance of
// 10 keeps the hue ranges apart. Marker 5 in frame 10 is at x = 60 + 225 + 15 = 300 and y = 120 +
// 20 + 10 = 150. In frame 39 marker 11 reaches x = 613.5, still inside the 640 pixel width.
std::vector<Blob> TwelveAt(int frame)
{
    std::vector<Blob> blobs;
    for (int i = 0; i < 12; ++i) {
        const float x = 60.0f + 45.0f * i + 1.5f * frame;
        const float y = 120.0f + 20.0f * (i % 4) + 1.0f * frame;
        blobs.push_back(HueBlob(x, y, 30 * i));
    }
    return blobs;
}

}  // namespace

TEST_P(TwelveMarkersTest, EachMarkerFollowsItsColour)
{
    MarkerRig rig;
    rig.tracker.SetExtendedMode(GetParam().extended);
    const std::vector<Blob> first = TwelveAt(0);
    // Use takes only the colour and ignores the blob's position, so the tracker has to find each
    // marker by itself in frame 0.
    for (int i = 0; i < 12; ++i) rig.Use(i, first[static_cast<std::size_t>(i)]);
    for (int f = 0; f < 40; ++f) {
        const std::vector<Blob> blobs = TwelveAt(f);
        rig.Feed(blobs);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << f << " marker " << i);
            ASSERT_TRUE(rig.Marker(i).found);
            EXPECT_NEAR(rig.Marker(i).full.x, blobs[static_cast<std::size_t>(i)].x, 1.0f);
            EXPECT_NEAR(rig.Marker(i).full.y, blobs[static_cast<std::size_t>(i)].y, 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TwelveMarkersTest,
                         ::testing::Values(ModeCase{"ColourTable", false}, ModeCase{"HsvRanges", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerTracker, ASlowMarkerFarFromTheOriginStaysFound)
{
    // The jump check predicts from the marker's own velocity: a marker that
    // creeps 2 pixels a frame at (500, 400) is never taken for a jump.
    MarkerRig rig;
    const Blob red = HueBlob(500.0f, 400.0f, 0);
    rig.Use(0, red);
    for (int f = 0; f < 30; ++f) {
        SCOPED_TRACE(f);
        Blob b = red;
        b.x += 2.0f * f;
        rig.Feed({b});
        ASSERT_TRUE(rig.Marker(0).found);
    }
}

TEST(MarkerTracker, AJumpAgainstTheMotionIsDroppedForOneFrame)
{
    MarkerRig rig;
    const Blob red = HueBlob(200.0f, 200.0f, 0);
    rig.Use(0, red);
    rig.rat.markers[0].full.windowSize = 400;  // keep the target inside the window
    float x = 200.0f;
    for (int f = 0; f < 6; ++f, x += 20.0f) {
        Blob b = red;
        b.x = x;
        rig.Feed({b});
        ASSERT_TRUE(rig.Marker(0).found) << f;
    }
    // Heading right at 20 px a frame, it now shows 2 pixels to the left: far
    // more than three times its movement from where it was heading.
    Blob back = red;
    // The last blob was drawn at 300 and the loop left x at 320, where the motion would put the
    // next one. The blob now shows at 320 - 22 = 298: it moved 2 pixels but is 22 from the
    // prediction, well over 3 * 2 = 6.
    back.x = x - 22.0f;
    auto searchAround = [&](float cx) {
        TrackingBlock& w = rig.rat.markers[0].full;  // small enough for full resolution
        w.winX = w.win2X = static_cast<int>(cx) - 60;
        w.winY = w.win2Y = 140;
        w.winW = w.win2W = w.procW = 120;
        w.winH = w.win2H = w.procH = 120;
    };
    searchAround(back.x);
    rig.Feed({back});
    EXPECT_FALSE(rig.Marker(0).found);
    // Placed again so that the window left by the dropped frame cannot decide this result: the
    // same blob at the same place is now accepted.
    searchAround(back.x);
    rig.Feed({back});
    EXPECT_TRUE(rig.Marker(0).found);
}

TEST(MarkerTracker, AMarkerSelectedAfterAResetGetsItsTable)
{
    MarkerRig rig;
    rig.rat.markers[1].ResetToDefaults();  // table freed
    ASSERT_FALSE(rig.rat.markers[1].colorTable);
    rig.Use(1, HueBlob(0, 0, 120));
    rig.Feed({HueBlob(300.0f, 200.0f, 120)});
    EXPECT_TRUE(rig.Marker(1).found);
    EXPECT_TRUE(HZN_TrackingFunctionMarkers::HasCurrentTable(rig.Marker(1)));
    // A colour change without a rebuild gets a new table too.
    rig.Use(1, HueBlob(0, 0, 240));
    rig.Feed({HueBlob(300.0f, 200.0f, 240)});
    EXPECT_TRUE(rig.Marker(1).found);
}

TEST(MarkerTracker, AHueRangeThroughRedAcceptsBothSides)
{
    MarkerRig rig;
    rig.tracker.SetExtendedMode(true);
    rig.Use(0, HueBlob(0, 0, 0));
    ASSERT_LT(rig.Marker(0).hueHigh, rig.Marker(0).hueLow);  // wraps through 0
    // The range runs from about 350 up through 0 to about 10, so 354 and 6 lie inside it and 30
    // outside. The blob keeps its place, so hue alone decides.
    rig.Feed({HueBlob(300.0f, 200.0f, 354)});
    EXPECT_TRUE(rig.Marker(0).found);
    rig.Feed({HueBlob(300.0f, 200.0f, 6)});
    EXPECT_TRUE(rig.Marker(0).found);
    rig.Feed({HueBlob(300.0f, 200.0f, 30)});
    EXPECT_FALSE(rig.Marker(0).found);
}

TEST(MarkerTracker, FilterDetailsTwoErodesTwice)
{
    MarkerRig rig;
    rig.rat.SetTrackingAreaMarkers(AreaRect{0, 0, 300, 230});  // full resolution
    rig.Use(0, HueBlob(0, 0, 0));
    rig.tracker.filterDetails = 2;
    testsupport::DrawBlobs(rig.full, {});
    // Four pixels wide survives one pass on each side, not two.
    cv::rectangle(rig.full, cv::Rect(100, 100, 4, 60), cv::Scalar(0, 0, 255, 0), cv::FILLED);
    if (rig.tracker.NeedsHalfResolution(rig.rat)) testsupport::HalfSize(rig.full, rig.half);
    rig.tracker.TrackFrame(rig.rat);
    // Each pass takes one pixel from either side: 4, then 2, then nothing. With a single pass 2
    // pixels remain, so the same frame gives a marker below.
    EXPECT_FALSE(rig.Marker(0).found);
    rig.tracker.filterDetails = 1;
    rig.tracker.TrackFrame(rig.rat);
    EXPECT_TRUE(rig.Marker(0).found);
}

TEST(MarkerTracker, ColoursOverlapOnlyWhenHueSaturationAndValueDo)
{
    HZN_OneRat rat;
    HZN_Marker& a = rat.markers[0];
    HZN_Marker& b = rat.markers[1];
    a.hue = 10, b.hue = 350;  // 20 degrees apart through red
    a.saturation = b.saturation = 50;
    a.value = b.value = 50;
    EXPECT_TRUE(HZN_TrackingFunctionMarkers::ColorsOverlap(rat, 0, 1));
    b.saturation = 95;  // 45 apart, tolerances add to 40
    EXPECT_FALSE(HZN_TrackingFunctionMarkers::ColorsOverlap(rat, 0, 1));
}

TEST(MarkerColorTable, EachTableUsesItsOwnScale)
{
    struct Case {
        std::array<std::uint8_t, 3> target;
        std::array<std::uint8_t, 3> colour;
    };
    auto reference = [](std::array<std::uint8_t, 3> t, std::array<std::uint8_t, 3> c) {
        auto unit = [](std::array<std::uint8_t, 3> v) {
            const double len = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
            // Black has no direction and would divide by zero, so it takes the grey axis and
            // scores a full 255 against the grey target.
            if (len == 0.0) return std::array<double, 3>{1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
            return std::array<double, 3>{v[0] / len, v[1] / len, v[2] / len};
        };
        const auto m = unit(t), u = unit(c);
        auto dist = [](std::array<double, 3> p, std::array<double, 3> q) {
            return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                             (p[2] - q[2]) * (p[2] - q[2]));
        };
        // The scale is the distance from the target to the farthest pure primary: 1.414 for red,
        // about 0.919 for grey. Against red, (200, 60, 60) lies about 0.399 away and scores 255 -
        // 255 / 1.414 * 0.399 = 183, while (40, 0, 0) scores 255 because brightness drops out.
        const double d = std::max({dist(m, {1, 0, 0}), dist(m, {0, 1, 0}), dist(m, {0, 0, 1})});
        return std::clamp(static_cast<int>(255.0 - 255.0 / d * dist(u, m)), 0, 255);
    };
    // A red table first must not change the scale of the grey one.
    const MarkerColorTablePtr red = BuildMarkerColorTable(255, 0, 0);
    const MarkerColorTablePtr grey = BuildMarkerColorTable(128, 128, 128);
    ASSERT_TRUE(red && grey);
    for (const Case& c : {Case{{255, 0, 0}, {255, 0, 0}}, Case{{255, 0, 0}, {40, 0, 0}},
                          Case{{255, 0, 0}, {200, 60, 60}}, Case{{128, 128, 128}, {200, 150, 150}},
                          Case{{128, 128, 128}, {0, 0, 0}}, Case{{128, 128, 128}, {255, 0, 0}}}) {
        const MarkerColorTablePtr& table = c.target[0] == 255 ? red : grey;
        const int got = (*table)[MarkerColorIndex(c.colour[0], c.colour[1], c.colour[2])];
        EXPECT_NEAR(got, reference(c.target, c.colour), 1)
            << int(c.colour[0]) << "," << int(c.colour[1]) << "," << int(c.colour[2]);
    }
}
