#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionLED.h"

namespace brennot {
namespace {

class TrackingParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_unique<ChannelEngine>(context);
        ASSERT_TRUE(engine->Init(5, 64, 48));
        engine->lock();
    }
    void TearDown() override { engine->unlock(); }

    EngineContext context;
    std::unique_ptr<ChannelEngine> engine;
};

TEST_F(TrackingParamsTest, BodySettingsAreClamped)
{
    struct Case {
        void (EngineTracking::*set)(int);
        int (EngineTracking::*get)() const;
        int in, stored;
    };
    const Case cases[] = {
        {&EngineTracking::SetBodyThreshold, &EngineTracking::GetBodyThreshold, 300, 255},
        {&EngineTracking::SetBodyThreshold, &EngineTracking::GetBodyThreshold, -5, 0},
        {&EngineTracking::SetBodyThreshold, &EngineTracking::GetBodyThreshold, 77, 77},
        {&EngineTracking::SetBodyDetailFilter, &EngineTracking::GetBodyDetailFilter, 12, 10},
        {&EngineTracking::SetBodyDetailFilter, &EngineTracking::GetBodyDetailFilter, -1, 0},
        {&EngineTracking::SetBodyCloseContourLevel, &EngineTracking::GetBodyCloseContourLevel, 11, 10},
        {&EngineTracking::SetBodyCloseContourLevel, &EngineTracking::GetBodyCloseContourLevel, 3, 3},
    };
    for (const Case& c : cases) {
        (engine->Tracking().*c.set)(c.in);
        EXPECT_EQ((engine->Tracking().*c.get)(), c.stored) << c.in;
    }
}

TEST_F(TrackingParamsTest, DefaultsAfterInit)
{
    EXPECT_EQ(engine->Tracking().GetBodyThreshold(), 128);
    EXPECT_EQ(engine->Tracking().GetLedThreshold(0), 130);
    EXPECT_EQ(engine->Tracking().GetMarkerThreshold(11), 230);
    EXPECT_EQ(engine->Tracking().GetMarkerSensitivity(3), 255);
    EXPECT_EQ(engine->Tracking().GetLedMaxObjectSize(), 10000);
    EXPECT_EQ(engine->Tracking().GetMarkerHueTolerance(0), 20);
    EXPECT_FALSE(engine->Tracking().IsUseBackground());
    EXPECT_FALSE(engine->Background().IsBackgroundReady());
    EXPECT_TRUE(engine->Tracking().IsLedUsedForAveragedCentGrav(2));
    EXPECT_TRUE(engine->Tracking().IsMarkerUsedForAveragedCentGrav(7));
}

TEST_F(TrackingParamsTest, SizeLimitsSetBothResolutions)
{
    const auto ratAccess = engine->GetAnimal();
    HZN_OneRat& rat = *ratAccess;
    engine->Tracking().SetMarkerMaxObjectSize(4, 3);
    EXPECT_EQ(rat.markers[4].full.maxSize, 3);
    EXPECT_EQ(rat.markers[4].half.maxSize, 3);
    engine->Tracking().SetMarkerMaxObjectSize(4, 10);
    EXPECT_EQ(rat.markers[4].full.maxSize, 10);
    EXPECT_EQ(rat.markers[4].half.maxSize, 2);
    engine->Tracking().SetAllMarkersMinObjectSize(9);
    EXPECT_EQ(rat.markers[11].half.minSize, 2);
    EXPECT_EQ(engine->Tracking().GetMarkersMinObjectSize(), 9);
    engine->Tracking().SetLedMaxObjectSize(3);
    for (const HZN_LED& l : rat.leds) {
        EXPECT_EQ(l.full.maxSize, 3);
        EXPECT_EQ(l.half.maxSize, 0);
    }
    engine->Tracking().SetBodyMinArea(50);
    engine->Tracking().SetBodyMaxArea(4003);
    EXPECT_EQ(rat.body.half.minSize, 12);
    EXPECT_EQ(rat.body.half.maxSize, 1000);
}

TEST_F(TrackingParamsTest, ColoursAndRangesFollowTheirSetters)
{
    std::uint8_t r = 9, g = 9, b = 9;
    EngineTracking::GetDefaultMarkerColor(7, r, g, b);
    EXPECT_EQ(r, 9);
    EngineTracking::GetDefaultMarkerColor(3, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    EngineTracking::GetDefaultLedColor(2, r, g, b);
    EXPECT_EQ(b, 255);
    engine->Tracking().SetMarkerColor(1, 0, 0, 255);
    EXPECT_EQ(engine->Tracking().GetMarkerHue(1), 240);
    EXPECT_EQ(engine->Tracking().GetMarkerSaturation(1), 100);
    engine->Tracking().SetMarkerHue(1, 350);
    EXPECT_EQ(engine->GetAnimal()->markers[1].hueLow, 234);
    EXPECT_EQ(engine->GetAnimal()->markers[1].hueHigh, 7);
    engine->Tracking().SetMarkerSaturation(1, 95);
    EXPECT_EQ(engine->GetAnimal()->markers[1].saturationLow, 191);
    engine->Tracking().SetLedColor(0, 10, 20, 30);
    engine->Tracking().GetLedColor(0, r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
}

TEST_F(TrackingParamsTest, IndicesOutsideTheObjectsAreIgnored)
{
    engine->Tracking().SetLedSelected(3, true);
    engine->Tracking().SetLedThreshold(-1, 5);
    engine->Tracking().SetMarkerSelected(12, true);
    engine->Tracking().SetMarkerMaxObjectSize(-1, 7);
    EXPECT_FALSE(engine->Tracking().IsLedSelected(3));
    EXPECT_FALSE(engine->Tracking().IsMarkerSelected(12));
    EXPECT_EQ(engine->Tracking().GetLedThreshold(-1), 130);
    std::uint8_t r = 4, g = 4, b = 4;
    engine->Tracking().GetMarkerColor(40, r, g, b);
    EXPECT_EQ(r, 4);
}

TEST_F(TrackingParamsTest, SpeedWindowAndNoiseFilterReachTheAnimal)
{
    engine->Source().SetSpeedAveragingInterval(0.1);
    EXPECT_EQ(engine->GetAnimal()->body.speedWindow, 3);
    EXPECT_EQ(engine->GetAnimal()->markers[5].speedWindow, 3);
    EXPECT_NEAR(engine->GetAnimal()->body.ringSpan, 2.0 / 30.0, 1e-12);
    engine->Source().SetSpeedAveragingInterval(0.0);
    EXPECT_EQ(engine->GetAnimal()->leds[1].speedWindow, 2);
    engine->Tracking().SetMoveNoiseFilter(false);
    EXPECT_FALSE(engine->GetAnimal()->body.moveFilter);
    EXPECT_FALSE(engine->GetAnimal()->markers[11].moveFilter);
    EXPECT_FALSE(engine->GetAnimal()->leds[0].moveFilter);
    engine->Tracking().SetMotionMeasure(true);
    EXPECT_TRUE(engine->Tracking().IsMotionMeasureOn());
}

TEST_F(TrackingParamsTest, AFrameSizeChangeKeepsEveryTrackerSetting)
{
    // A recording of another size restores its settings, then the size.
    for (const int kind : {kInputFile, kInputCamera}) {
        SCOPED_TRACE(kind);
        engine->Source().SetSourceKind(kind);
        engine->Tracking().SetBodyContourTreatment(3);
        engine->Tracking().SetBodyDetailFilter(4);
        engine->Tracking().SetBodyCloseContourLevel(2);
        engine->Tracking().SetObjectVsBackground(1);
        engine->Tracking().SetUseBackground(true);
        engine->Tracking().SetMotionMeasure(true);
        engine->Tracking().SetLedPureColors(false);
        engine->Tracking().SetLedSingleAnimal(false);
        engine->Tracking().SetLedFilterDetails(true);
        engine->Tracking().SetLedSelected(0, true);
        engine->Tracking().SetLedSelected(2, true);
        engine->Tracking().SetMarkerFilterDetails(5);
        engine->Tracking().SetMarkerDefaultColors(true);
        engine->Tracking().SetMarkerSingleAnimal(false);
        engine->Tracking().SetMarkerSelected(7, true);

        ASSERT_TRUE(engine->ChangeFrameSize(kind == kInputFile ? 80 : 64, kind == kInputFile ? 60 : 48, false));

        EXPECT_EQ(engine->Tracking().GetBodyContourTreatment(), 3);
        EXPECT_EQ(engine->Tracking().GetBodyDetailFilter(), 4);
        EXPECT_EQ(engine->Tracking().GetBodyCloseContourLevel(), 2);
        EXPECT_EQ(engine->Tracking().GetObjectVsBackground(), 1);
        EXPECT_TRUE(engine->Tracking().IsUseBackground());
        EXPECT_TRUE(engine->Tracking().IsMotionMeasureOn());
        EXPECT_FALSE(engine->Tracking().IsLedPureColors());
        EXPECT_FALSE(engine->Tracking().IsLedSingleAnimal());
        EXPECT_TRUE(engine->Tracking().GetLedFilterDetails());
        EXPECT_EQ(engine->Tracking().GetSelectedLedCount(), 2);
        EXPECT_EQ(engine->Tracking().GetLedTracker()->ledIndices[1], 2);
        EXPECT_GT(engine->GetAnimal()->leds[2].colorVector[0], 0.0f);
        EXPECT_EQ(engine->Tracking().GetMarkersDetailFilter(), 5);
        EXPECT_TRUE(engine->Tracking().IsMarkerDefaultColors());
        EXPECT_FALSE(engine->Tracking().IsMarkerSingleAnimal());
        EXPECT_EQ(engine->Tracking().GetSelectedMarkerCount(), 1);
    }
}

}  // namespace
}  // namespace brennot
