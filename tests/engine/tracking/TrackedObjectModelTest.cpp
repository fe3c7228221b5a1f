/*
 * Checks the value types and per-object state of the tracking engine with small hand-worked cases
 * that need no camera picture. Derived values such as speed, search window and colour bounds are
 * refreshed by explicit calls, so the tests write the input fields first, call the update and then
 * read the result. Full and half resolution blocks are set up together from one area, and moving
 * that area resets the tracking state but keeps the size limits. The image buffers are checked for
 * sizes, clearing limits and the background round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackImages.h"

using namespace brennot;

TEST(PackedPoint, PacksXLowYHighAndRoundsHalfUp)
{
    // Rounding is the floor of v + 0.5: 2.5 gives 3 and -1.5 gives -1, not -2. In the word, y = -1
    // fills the high half as 0xFFFF and x = 3 the low half.
    PackedPoint p = PackedPoint::FromFloat(2.5f, -1.5f);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -1);
    EXPECT_EQ(p.Word(), 0xFFFF0003u);
    EXPECT_EQ(PackedPoint::FromWord(0x00140010u), PackedPoint(16, 20));
    EXPECT_EQ(PackedPoint::Lost().x, -1);
    EXPECT_EQ(PackedPoint::Lost().y, -1);
}

// N positions span N - 1 periods. For N = 3 and a period of 0.1, going from 0 to 4 gives 4 / 0.2 =
// 20. The lost frame still reads 20, the next two found frames read 0, and the third gives (13 -
// 9) / 0.2 = 20.
TEST(SpeedRing, SpeedOverTheLastNPositionsAndRestartOnLoss)
{
    struct Step {
        float x;
        bool found;
        double speed;
    };
    struct Case {
        int n;
        std::vector<Step> steps;
    };
    const double period = 0.1;
    const Case cases[] = {
        // N = 2: consecutive positions over one period.
        {2, {{0, true, 0}, {1, true, 10}, {3, true, 20}, {6, true, 30}}},
        // N = 3: over two periods; a lost frame restarts, the speed keeps its value until N found frames.
        {3,
         {{0, true, 0},
          {1, true, 0},
          {4, true, 20},
          {5, true, 20},
          {9, false, 20},
          {9, true, 0},
          {10, true, 0},
          {13, true, 20}}},
        // Not found at first: nothing happens.
        {2, {{5, false, 0}, {5, true, 0}, {7, true, 20}}},
    };
    for (const Case& c : cases) {
        // A new object per case, so no positions carry over from the previous window length.
        HZN_WholeBody o;
        o.SetSpeedWindow(c.n);
        o.SetFramePeriod(period);
        int k = 0;
        for (const Step& s : c.steps) {
            o.full.x = s.x;
            o.full.y = 0;
            o.found = s.found;
            o.UpdateSpeed();
            EXPECT_NEAR(o.GetSpeed(), s.speed, 1e-4) << "N=" << c.n << " step " << k;
            // The number may outlive a loss, so HasSpeed is what tells whether it is current.
            if (!s.found) {
                EXPECT_FALSE(o.HasSpeed());
            }
            ++k;
        }
    }
}

// The window is centred on 2 * pos - prev, the point reached if the last step repeats. For pos 100
// and prev 90 that is 110, and size 20 spans 100 to 120, which is 21 pixels with both ends
// counted. Clipping at the left turns -5 to 15 into 0 to 15, so the width becomes 16.
TEST(TrackingBlock, PredictSearchWindowClipsOrSelectsTheWholeArea)
{
    TrackingBlock b;
    b.SetArea(AreaRect{0, 0, 640, 480}, 20, 20, 100000);
    struct Case {
        PackedPoint pos, prev;
        int size;
        int x, y, w, h;
    };
    const Case cases[] = {
        {{100, 100}, {100, 100}, 20, 90, 90, 21, 21},    // centred, no motion
        {{100, 100}, {90, 95}, 20, 100, 95, 21, 21},     // moves on to (110, 105)
        {{5, 100}, {5, 100}, 20, 0, 90, 16, 21},         // clipped at the left
        {{635, 475}, {635, 475}, 20, 625, 465, 15, 15},  // clipped at right - 1 and bottom - 1
        {{0, 100}, {0, 100}, 20, 0, 0, 639, 479},        // exactly on the left edge: whole area
        {{5, 100}, {10, 100}, 20, 0, 0, 639, 479},       // predicted point 0: whole area
        {{639, 100}, {630, 100}, 20, 0, 0, 639, 479},    // beyond the right edge
    };
    for (const Case& c : cases) {
        b.PredictSearchWindow(c.pos, c.prev, c.size);
        EXPECT_EQ(b.winX, c.x);
        EXPECT_EQ(b.winY, c.y);
        EXPECT_EQ(b.winW, c.w);
        EXPECT_EQ(b.winH, c.h);
        // The processing and second window sizes must follow the search window after each
        // prediction.
        EXPECT_EQ(b.procW, b.winW);
        EXPECT_EQ(b.win2H, b.winH);
    }
    // The predicate rejects the predicted point because 100 is not above 200, so the search falls
    // back to the whole area.
    b.PredictSearchWindow({100, 100}, {100, 100}, 20, [](int x, int) { return x > 200; });
    EXPECT_EQ(b.winW, 639);
}

// The threshold falls as the argument grows. The last tolerance is tighter because 0.01 would be
// more than a tenth of 0.086.
TEST(TrackedObjectModel, MoveNoiseThresholdFollowsTheFit)
{
    EXPECT_NEAR(MoveNoiseThreshold(5), 0.59, 0.01);
    EXPECT_NEAR(MoveNoiseThreshold(100), 0.42, 0.01);
    EXPECT_NEAR(MoveNoiseThreshold(10000), 0.15, 0.01);
    EXPECT_NEAR(MoveNoiseThreshold(100000), 0.086, 0.005);
}

// Degrees map to bytes by 255 / 360 and percentages by 255 / 100, both rounded. Hue 350 with
// tolerance 20 spans 330 to 370 degrees: 330 gives 234, and 370 wraps to 10, which gives 7. A low
// bound above the high one therefore means that the range runs through zero.
TEST(HZN_Marker, HueSaturationAndValueRanges)
{
    HZN_Marker m;
    m.hue = 350;
    m.hueTolerance = 20;
    m.UpdateHueRange();
    EXPECT_EQ(m.hueLow, 234);
    EXPECT_EQ(m.hueHigh, 7);
    m.hue = 10;
    m.UpdateHueRange();
    EXPECT_EQ(m.hueLow, 248);  // 350 degrees
    EXPECT_EQ(m.hueHigh, 21);
    m.hueTolerance = 200;  // every hue
    m.UpdateHueRange();
    EXPECT_EQ(m.hueLow, 0);
    EXPECT_EQ(m.hueHigh, 255);
    // Saturation and value are clamped instead of wrapped: 95 + 20 stops at 255, and 10 - 20 stops
    // at 0.
    m.saturation = 95;
    m.saturationTolerance = 20;
    m.UpdateSaturationRange();
    EXPECT_EQ(m.saturationLow, 191);
    EXPECT_EQ(m.saturationHigh, 255);
    m.value = 10;
    m.valueTolerance = 20;
    m.UpdateValueRange();
    EXPECT_EQ(m.valueLow, 0);
    EXPECT_EQ(m.valueHigh, 77);
    m.targetR = 255;
    m.targetG = 0;
    m.targetB = 0;
    m.hueTolerance = 20;
    // Derives hue, saturation and value from the target colour and refreshes the bounds as well:
    // hue 0 with tolerance 20 spans 340 to 20 degrees, or 241 to 14.
    m.RebuildColorModel();
    EXPECT_EQ(m.hue, 0);
    EXPECT_EQ(m.saturation, 100);
    EXPECT_EQ(m.value, 100);
    EXPECT_EQ(m.hueLow, 241);
    EXPECT_EQ(m.hueHigh, 14);
}

TEST(HZN_OneRat, DefaultsAfterConstructionAndAreaSetUp)
{
    HZN_OneRat rat;
    EXPECT_EQ(rat.leds[0].threshold, 130);
    EXPECT_EQ(rat.leds[0].secondLevel, 230);
    EXPECT_EQ(rat.markers[0].threshold, 230);
    EXPECT_EQ(rat.markers[0].sensitivity, 255);
    EXPECT_EQ(rat.body.threshold, 128);
    EXPECT_TRUE(rat.body.moveFilter);
    EXPECT_FALSE(rat.averagedCentre.show);
    EXPECT_TRUE(rat.AnyLedInAverage());
    EXPECT_TRUE(rat.AnyMarkerInAverage());
    // Colour table samples.
    EXPECT_EQ(rat.leds[1].fillColor.r, 128);
    EXPECT_EQ(rat.leds[1].fillColor.g, 255);
    // Green is full while the other two components are 1 instead of 0.
    EXPECT_EQ(rat.leds[1].trackColor.Packed(), 0x01FF01u);
    EXPECT_EQ(rat.markers[6].fillColor.g, 64);
    EXPECT_EQ(rat.markers[6].trackColor.g, 1);
    EXPECT_EQ(rat.markers[9].targetR, 255);
    EXPECT_EQ(rat.body.contourColor.g, 1);
    EXPECT_EQ(rat.body.noseColor.r, 255);
    EXPECT_EQ(rat.body.tailColor.b, 255);
    EXPECT_EQ(rat.body.cogColor.scalar, cv::Scalar(0, 0, 255, 0));

    // The half-resolution block halves lengths and quarters areas: 331 becomes 165 with the
    // fraction dropped, window size 20 becomes 10, and maximum size 100000 becomes 25000.
    rat.SetTrackingAreaBody(AreaRect{10, 20, 331, 241});
    EXPECT_EQ(rat.body.full.winX, 10);
    EXPECT_EQ(rat.body.full.winW, 321);
    EXPECT_EQ(rat.body.full.windowSize, 20);
    EXPECT_EQ(rat.body.full.maxSize, 100000);
    EXPECT_EQ(rat.body.half.left, 5);
    EXPECT_EQ(rat.body.half.right, 165);
    EXPECT_EQ(rat.body.half.windowSize, 10);
    EXPECT_EQ(rat.body.half.maxSize, 25000);
    EXPECT_EQ(rat.body.full.velX, kUnknownValue);

    rat.SetTrackingAreaLeds(AreaRect{0, 0, 640, 480});
    EXPECT_EQ(rat.leds[2].full.maxSize, 10000);
    EXPECT_EQ(rat.leds[2].half.maxSize, 2500);
    EXPECT_EQ(rat.leds[2].cogColor.b, 255);

    // Moving the area keeps the user's size limits.
    rat.body.full.maxSize = 5000;
    // Stale state is planted here so that the checks after the move prove it was reset.
    rat.body.found = true;
    rat.body.framesLost = 3;
    rat.MoveTrackingAreaBody(AreaRect{0, 0, 640, 480});
    EXPECT_EQ(rat.body.full.maxSize, 5000);
    EXPECT_FALSE(rat.body.found);
    EXPECT_EQ(rat.body.framesLost, 0);
    EXPECT_TRUE(rat.body.trailRestart);
}

// For black input SetNonBlack raises red alone, whereas SetNoZero raises each zero component to 1.
// Alpha is 255 in the colour, yet the fourth element of the scalar stays 0.
TEST(ObjectColor, AccessorFormsNeverStoreZero)
{
    ObjectColor c;
    c.SetNonBlack(0, 0, 0);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 0);
    c.SetNoZero(0, 200, 0);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 200);
    EXPECT_EQ(c.b, 1);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(c.scalar, cv::Scalar(1, 200, 1, 0));
}

// One side above the upper limit is enough to enter: 400 exceeds 320 although 100 is below 240.
// Width 200 lies between the limits, so the answer depends on the current halfResolution flag,
// which the test sets itself.
TEST(HZN_TrackObject, HalfResolutionSwitchHasHysteresis)
{
    HZN_WholeBody b;
    b.SetTrackingArea(AreaRect{0, 0, 640, 480});
    // Enter above 320 x 240, leave below 160 x 120 (both).
    b.full.winW = 400;
    b.full.winH = 100;
    EXPECT_TRUE(b.UseHalfResolution(320, 240, 160, 120));
    b.halfResolution = true;
    b.full.winW = 200;
    EXPECT_TRUE(b.UseHalfResolution(320, 240, 160, 120));
    b.full.winW = 150;
    EXPECT_FALSE(b.UseHalfResolution(320, 240, 160, 120));
    b.halfResolution = false;
    b.full.winW = 200;
    EXPECT_FALSE(b.UseHalfResolution(320, 240, 160, 120));
}

TEST(HZN_TrackImages, AllocationSizesAndClearingLeaveTheLastRowAndColumn)
{
    HZN_TrackImages never;
    never.ClearTrackingImages();  // nothing allocated: nothing happens

    HZN_TrackImages t;
    t.Allocate(64, 48, 4);
    EXPECT_EQ(t.ColourStep(), 256);
    EXPECT_EQ(t.FrameBytes(), 64 * 48 * 4);
    EXPECT_EQ(t.QuarterWidth(), 16);
    EXPECT_EQ(t.HalfHeight(), 24);
    EXPECT_EQ(t.currentBinary, &t.binaryA);
    // The value 9 marks bytes that clearing has not touched.
    t.binaryA.setTo(9);
    t.binaryB.setTo(9);
    t.difference.setTo(cv::Scalar::all(9));
    t.ClearTrackingImages();  // no colour frame yet: nothing happens
    EXPECT_EQ(t.binaryA.at<std::uint8_t>(0, 0), 9);

    std::vector<std::uint8_t> frame(static_cast<std::size_t>(t.FrameBytes()), 1);
    t.AttachColorFrame(frame.data());
    t.ClearTrackingImages();
    // Indices are row, then column. With 48 rows and 64 columns, (46, 62) is the last cleared
    // pixel, while row 47 and column 63 keep their 9.
    EXPECT_EQ(t.binaryA.at<std::uint8_t>(46, 62), 0);
    EXPECT_EQ(t.binaryA.at<std::uint8_t>(47, 10), 9);
    EXPECT_EQ(t.binaryB.at<std::uint8_t>(10, 63), 9);
    EXPECT_EQ(t.difference.at<cv::Vec4b>(46, 62), cv::Vec4b(0, 0, 0, 0));
    EXPECT_EQ(t.difference.at<cv::Vec4b>(47, 63), cv::Vec4b(9, 9, 9, 9));

    ASSERT_TRUE(t.StoreBackground(frame.data()));
    // Filled with 0 while the frame holds 1, so equality can come only from the stored background.
    std::vector<std::uint8_t> back(frame.size(), 0);
    ASSERT_TRUE(t.LoadBackground(back.data()));
    EXPECT_EQ(back, frame);
    EXPECT_FALSE(never.StoreBackground(frame.data()));
}
