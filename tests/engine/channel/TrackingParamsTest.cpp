#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "engine/channel/ChannelEngine.h"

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
        void (ChannelEngine::*set)(int);
        int (ChannelEngine::*get)() const;
        int in, stored;
    };
    const Case cases[] = {
        {&ChannelEngine::SetBodyThreshold, &ChannelEngine::GetBodyThreshold, 300, 255},
        {&ChannelEngine::SetBodyThreshold, &ChannelEngine::GetBodyThreshold, -5, 0},
        {&ChannelEngine::SetBodyThreshold, &ChannelEngine::GetBodyThreshold, 77, 77},
        {&ChannelEngine::SetBodyDetailFilter, &ChannelEngine::GetBodyDetailFilter, 12, 10},
        {&ChannelEngine::SetBodyDetailFilter, &ChannelEngine::GetBodyDetailFilter, -1, 0},
        {&ChannelEngine::SetBodyCloseContourLevel, &ChannelEngine::GetBodyCloseContourLevel, 11, 10},
        {&ChannelEngine::SetBodyCloseContourLevel, &ChannelEngine::GetBodyCloseContourLevel, 3, 3},
    };
    for (const Case& c : cases) {
        (engine.get()->*c.set)(c.in);
        EXPECT_EQ((engine.get()->*c.get)(), c.stored) << c.in;
    }
}

TEST_F(TrackingParamsTest, DefaultsAfterInit)
{
    EXPECT_EQ(engine->GetBodyThreshold(), 128);
    EXPECT_EQ(engine->GetLedThreshold(0), 130);
    EXPECT_EQ(engine->GetMarkerThreshold(11), 230);
    EXPECT_EQ(engine->GetMarkerSensitivity(3), 255);
    EXPECT_EQ(engine->GetLedMaxObjectSize(), 10000);
    EXPECT_EQ(engine->GetMarkerHueTolerance(0), 20);
    EXPECT_FALSE(engine->IsUseBackground());
    EXPECT_FALSE(engine->Background().IsBackgroundReady());
    EXPECT_TRUE(engine->IsLedUsedForAveragedCentGrav(2));
    EXPECT_TRUE(engine->IsMarkerUsedForAveragedCentGrav(7));
}

TEST_F(TrackingParamsTest, SizeLimitsSetBothResolutions)
{
    HZN_OneRat& rat = *engine->GetAnimal();
    engine->SetMarkerMaxObjectSize(4, 3);
    EXPECT_EQ(rat.markers[4].full.maxSize, 3);
    EXPECT_EQ(rat.markers[4].half.maxSize, 3);
    engine->SetMarkerMaxObjectSize(4, 10);
    EXPECT_EQ(rat.markers[4].full.maxSize, 10);
    EXPECT_EQ(rat.markers[4].half.maxSize, 2);
    engine->SetAllMarkersMinObjectSize(9);
    EXPECT_EQ(rat.markers[11].half.minSize, 2);
    EXPECT_EQ(engine->GetMarkersMinObjectSize(), 9);
    engine->SetLedMaxObjectSize(3);
    for (const HZN_LED& l : rat.leds) {
        EXPECT_EQ(l.full.maxSize, 3);
        EXPECT_EQ(l.half.maxSize, 0);
    }
    engine->SetBodyMinArea(50);
    engine->SetBodyMaxArea(4003);
    EXPECT_EQ(rat.body.half.minSize, 12);
    EXPECT_EQ(rat.body.half.maxSize, 1000);
}

TEST_F(TrackingParamsTest, ColoursAndRangesFollowTheirSetters)
{
    std::uint8_t r = 9, g = 9, b = 9;
    ChannelEngine::GetDefaultMarkerColor(7, r, g, b);
    EXPECT_EQ(r, 9);
    ChannelEngine::GetDefaultMarkerColor(3, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    ChannelEngine::GetDefaultLedColor(2, r, g, b);
    EXPECT_EQ(b, 255);
    engine->SetMarkerColor(1, 0, 0, 255);
    EXPECT_EQ(engine->GetMarkerHue(1), 240);
    EXPECT_EQ(engine->GetMarkerSaturation(1), 100);
    engine->SetMarkerHue(1, 350);
    EXPECT_EQ(engine->GetAnimal()->markers[1].hueLow, 234);
    EXPECT_EQ(engine->GetAnimal()->markers[1].hueHigh, 7);
    engine->SetMarkerSaturation(1, 95);
    EXPECT_EQ(engine->GetAnimal()->markers[1].saturationLow, 191);
    engine->SetLedColor(0, 10, 20, 30);
    engine->GetLedColor(0, r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
}

TEST_F(TrackingParamsTest, IndicesOutsideTheObjectsAreIgnored)
{
    engine->SetLedSelected(3, true);
    engine->SetLedThreshold(-1, 5);
    engine->SetMarkerSelected(12, true);
    engine->SetMarkerMaxObjectSize(-1, 7);
    EXPECT_FALSE(engine->IsLedSelected(3));
    EXPECT_FALSE(engine->IsMarkerSelected(12));
    EXPECT_EQ(engine->GetLedThreshold(-1), 130);
    std::uint8_t r = 4, g = 4, b = 4;
    engine->GetMarkerColor(40, r, g, b);
    EXPECT_EQ(r, 4);
}

TEST_F(TrackingParamsTest, SpeedWindowAndNoiseFilterReachTheAnimal)
{
    engine->SetSpeedAveragingInterval(0.1);
    EXPECT_EQ(engine->GetAnimal()->body.speedWindow, 3);
    EXPECT_EQ(engine->GetAnimal()->markers[5].speedWindow, 3);
    EXPECT_NEAR(engine->GetAnimal()->body.ringSpan, 2.0 / 30.0, 1e-12);
    engine->SetSpeedAveragingInterval(0.0);
    EXPECT_EQ(engine->GetAnimal()->leds[1].speedWindow, 2);
    engine->SetMoveNoiseFilter(false);
    EXPECT_FALSE(engine->GetAnimal()->body.moveFilter);
    EXPECT_FALSE(engine->GetAnimal()->markers[11].moveFilter);
    EXPECT_FALSE(engine->GetAnimal()->leds[0].moveFilter);
    engine->SetMotionMeasure(true);
    EXPECT_TRUE(engine->IsMotionMeasureOn());
}

TEST_F(TrackingParamsTest, AFrameSizeChangeKeepsEveryTrackerSetting)
{
    // A recording of another size restores its settings, then the size.
    for (const int kind : {kInputFile, kInputCamera}) {
        SCOPED_TRACE(kind);
        engine->SetSourceKind(kind);
        engine->SetBodyContourTreatment(3);
        engine->SetBodyDetailFilter(4);
        engine->SetBodyCloseContourLevel(2);
        engine->SetObjectVsBackground(1);
        engine->SetUseBackground(true);
        engine->SetMotionMeasure(true);
        engine->SetLedPureColors(false);
        engine->SetLedSingleAnimal(false);
        engine->SetLedFilterDetails(true);
        engine->SetLedSelected(0, true);
        engine->SetLedSelected(2, true);
        engine->SetMarkerFilterDetails(5);
        engine->SetMarkerDefaultColors(true);
        engine->SetMarkerSingleAnimal(false);
        engine->SetMarkerSelected(7, true);

        ASSERT_TRUE(engine->ChangeFrameSize(kind == kInputFile ? 80 : 64, kind == kInputFile ? 60 : 48, false));

        EXPECT_EQ(engine->GetBodyContourTreatment(), 3);
        EXPECT_EQ(engine->GetBodyDetailFilter(), 4);
        EXPECT_EQ(engine->GetBodyCloseContourLevel(), 2);
        EXPECT_EQ(engine->GetObjectVsBackground(), 1);
        EXPECT_TRUE(engine->IsUseBackground());
        EXPECT_TRUE(engine->IsMotionMeasureOn());
        EXPECT_FALSE(engine->IsLedPureColors());
        EXPECT_FALSE(engine->IsLedSingleAnimal());
        EXPECT_TRUE(engine->GetLedFilterDetails());
        EXPECT_EQ(engine->GetSelectedLedCount(), 2);
        EXPECT_EQ(engine->GetLedTracker().ledIndices[1], 2);
        EXPECT_GT(engine->GetAnimal()->leds[2].colorVector[0], 0.0f);
        EXPECT_EQ(engine->GetMarkersDetailFilter(), 5);
        EXPECT_TRUE(engine->IsMarkerDefaultColors());
        EXPECT_FALSE(engine->IsMarkerSingleAnimal());
        EXPECT_EQ(engine->GetSelectedMarkerCount(), 1);
    }
}

}  // namespace
}  // namespace brennot
