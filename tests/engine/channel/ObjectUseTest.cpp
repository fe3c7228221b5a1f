/*
 * Builds a real 64 by 48 engine and checks which LEDs and markers its events count as used, then
 * how a pixel of the working frame is read as a colour. Events pile up in the engine during the
 * first test, so a later check also runs against the earlier events, whose fields are chosen not
 * to disturb it.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/tracking/CMrkConnect.h"

namespace brennot {
namespace {

struct ObjectUseTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(engine.Init(0, 64, 48)); }
    HZN_TrackEvent& AddEvent(int target)
    {
        std::lock_guard<ChannelEngine> guard(engine);
        auto e = engine.Events().AddTrackEvent();
        e->target = target;
        return *e;
    }
    // Declared before the engine, which is built on it: members are made in this order and
    // destroyed in the reverse, so the context outlives the engine.
    EngineContext context;
    ChannelEngine engine{context};
};

TEST_F(ObjectUseTest, AnEventUsesOnlyTheObjectsItsTargetEvaluates)
{
    HZN_TrackEvent& zone = AddEvent(kTargetZone);
    zone.activeLed = 1;
    zone.markerVectorStart = 4;  // not read by a zone event
    EXPECT_TRUE(engine.Tracking().IsLedUsedByEvent(1));
    EXPECT_FALSE(engine.Tracking().IsLedUsedByEvent(0));
    EXPECT_FALSE(engine.Tracking().IsMarkerUsedByEvent(4));
    zone.useAveragedCentroid = true;  // the averaged centre, not the LED
    EXPECT_FALSE(engine.Tracking().IsLedUsedByEvent(1));

    HZN_TrackEvent& head = AddEvent(kTargetHeadDirection);
    head.markerVectorEnd = 7;
    EXPECT_TRUE(engine.Tracking().IsMarkerUsedByEvent(7));

    HZN_TrackEvent& toZone = AddEvent(kTargetHeadToZone);
    toZone.ledHead.mode = 1;
    toZone.ledHead.left = 2;  // left and right count only in mode 0
    toZone.ledHead.nose = 0;
    EXPECT_FALSE(engine.Tracking().IsLedUsedByEvent(2));
    EXPECT_TRUE(engine.Tracking().IsLedUsedByEvent(0));

    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Tracking().MarkerConnections()->AddConnection();
        // Connection 0 joins markers 10 and 11, so an angle event that names the connection uses
        // marker 11 without holding that number itself.
        engine.Tracking().MarkerConnections()->SetFirstMarker(0, 10);
        engine.Tracking().MarkerConnections()->SetSecondMarker(0, 11);
    }
    HZN_TrackEvent& angle = AddEvent(kTargetConnectionAngle);
    angle.markerConnection2 = 0;
    EXPECT_TRUE(engine.Tracking().IsMarkerUsedByEvent(11));
    angle.markerConnection2 = 5;  // no such connection
    EXPECT_FALSE(engine.Tracking().IsMarkerUsedByEvent(11));
    EXPECT_FALSE(engine.Tracking().IsMarkerUsedByEvent(-1));
    EXPECT_FALSE(engine.Tracking().IsLedUsedByEvent(3));
}

TEST_F(ObjectUseTest, PixelColourIsReadFromTheWorkingFrameInRedGreenBlue)
{
    {
        std::lock_guard<ChannelEngine> guard(engine);
        // Row 5, column 9 of a 64-pixel row at 4 bytes a pixel: byte (5 * 64 + 9) * 4 = 1316.
        std::uint8_t* p = engine.WorkingBuffer()->data() + (5 * 64 + 9) * 4;
        p[0] = 30, p[1] = 20, p[2] = 10;  // blue, green, red
    }
    std::uint8_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(engine.Tracking().ColourPick().GetPixelColor(5, 9, r, g, b));
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 20, 30}));
    // GetPixelColor takes the row first; rows run from 0 to 47, so 48 is the first one outside.
    EXPECT_FALSE(engine.Tracking().ColourPick().GetPixelColor(48, 0, r, g, b));
    EXPECT_FALSE(engine.Tracking().ColourPick().GetPixelColor(0, -1, r, g, b));
    engine.Tracking().ColourPick().SetColorPickPoint(64, 3);  // outside: no point
    int x = 0, y = 0;
    engine.Tracking().ColourPick().GetColorPickPoint(x, y);
    EXPECT_EQ(x, -1);
}

}  // namespace
}  // namespace brennot
