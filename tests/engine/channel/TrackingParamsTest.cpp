/*
 * Checks that tracking settings are clamped, stored and passed on to the animal's body, LED and
 * marker objects. Values go in through the setting groups of the engine's tracking part and are
 * read back either with the matching getter or straight from the animal's fields. The fixture
 * takes the engine lock in SetUp and holds it until TearDown, so the test bodies touch engine data
 * without guards of their own. The last test changes the frame size and expects the settings to
 * survive.
 */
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
        // Locked by hand because a guard local to SetUp would release the lock before the test
        // body runs. TearDown unlocks while the engine still exists, as the members are destroyed
        // only afterwards.
        engine->lock();
    }
    void TearDown() override { engine->unlock(); }

    EngineContext context;
    std::unique_ptr<ChannelEngine> engine;
};

TEST_F(TrackingParamsTest, BodySettingsAreClamped)
{
    // Pairs a setter with its getter as member pointers, so one loop covers several settings and a
    // new case needs just one more row.
    struct Case {
        void (EngineBodySettings::*set)(int);
        int (EngineBodySettings::*get)() const;
        int in, stored;
    };
    // Thresholds are held within 0 to 255, and the filter and contour levels stop at 10. A value
    // inside the range, such as 77, must come back unchanged.
    const Case cases[] = {
        {&EngineBodySettings::SetBodyThreshold, &EngineBodySettings::GetBodyThreshold, 300, 255},
        {&EngineBodySettings::SetBodyThreshold, &EngineBodySettings::GetBodyThreshold, -5, 0},
        {&EngineBodySettings::SetBodyThreshold, &EngineBodySettings::GetBodyThreshold, 77, 77},
        {&EngineBodySettings::SetBodyDetailFilter, &EngineBodySettings::GetBodyDetailFilter, 12, 10},
        {&EngineBodySettings::SetBodyDetailFilter, &EngineBodySettings::GetBodyDetailFilter, -1, 0},
        {&EngineBodySettings::SetBodyCloseContourLevel, &EngineBodySettings::GetBodyCloseContourLevel, 11, 10},
        {&EngineBodySettings::SetBodyCloseContourLevel, &EngineBodySettings::GetBodyCloseContourLevel, 3, 3},
    };
    for (const Case& c : cases) {
        (engine->Tracking().BodySettings().*c.set)(c.in);
        EXPECT_EQ((engine->Tracking().BodySettings().*c.get)(), c.stored) << c.in;
    }
}

TEST_F(TrackingParamsTest, DefaultsAfterInit)
{
    EXPECT_EQ(engine->Tracking().BodySettings().GetBodyThreshold(), 128);
    EXPECT_EQ(engine->Tracking().LedSettings().GetLedThreshold(0), 130);
    // Indices vary on purpose: 11 is the last marker, so the defaults must reach the end of the
    // array and not just its first entry.
    EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkerThreshold(11), 230);
    EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkerSensitivity(3), 255);
    EXPECT_EQ(engine->Tracking().LedSettings().GetLedMaxObjectSize(), 10000);
    EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkerHueTolerance(0), 20);
    EXPECT_FALSE(engine->Tracking().BodySettings().IsUseBackground());
    EXPECT_FALSE(engine->Background().IsBackgroundReady());
    EXPECT_TRUE(engine->Tracking().LedSettings().IsLedUsedForAveragedCentGrav(2));
    EXPECT_TRUE(engine->Tracking().MarkerSettings().IsMarkerUsedForAveragedCentGrav(7));
}

TEST_F(TrackingParamsTest, SizeLimitsSetBothResolutions)
{
    // The access is kept in a variable for the whole test because rat refers to the object behind
    // it.
    const auto ratAccess = engine->GetAnimal();
    HZN_OneRat& rat = *ratAccess;
    engine->Tracking().MarkerSettings().SetMarkerMaxObjectSize(4, 3);
    // Half resolution has a quarter of the pixels, so areas are divided by 4. For a marker maximum
    // of 3 that would give 0, and the 3 is kept instead.
    EXPECT_EQ(rat.markers[4].full.maxSize, 3);
    EXPECT_EQ(rat.markers[4].half.maxSize, 3);
    engine->Tracking().MarkerSettings().SetMarkerMaxObjectSize(4, 10);
    EXPECT_EQ(rat.markers[4].full.maxSize, 10);
    // 10 / 4 is cut to 2.
    EXPECT_EQ(rat.markers[4].half.maxSize, 2);
    engine->Tracking().MarkerSettings().SetAllMarkersMinObjectSize(9);
    EXPECT_EQ(rat.markers[11].half.minSize, 2);
    EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkersMinObjectSize(), 9);
    engine->Tracking().LedSettings().SetLedMaxObjectSize(3);
    for (const HZN_LED& l : rat.leds) {
        EXPECT_EQ(l.full.maxSize, 3);
        // LEDs have no such exception: 3 / 4 becomes 0 here.
        EXPECT_EQ(l.half.maxSize, 0);
    }
    engine->Tracking().BodySettings().SetBodyMinArea(50);
    engine->Tracking().BodySettings().SetBodyMaxArea(4003);
    // Body areas follow the plain division: 50 / 4 gives 12 and 4003 / 4 gives 1000.
    EXPECT_EQ(rat.body.half.minSize, 12);
    EXPECT_EQ(rat.body.half.maxSize, 1000);
}

TEST_F(TrackingParamsTest, ColoursAndRangesFollowTheirSetters)
{
    std::uint8_t r = 9, g = 9, b = 9;
    // The nines show whether the call writes at all. Marker 7 has no default colour, so the
    // outputs keep their values.
    EngineMarkerSettings::GetDefaultMarkerColor(7, r, g, b);
    EXPECT_EQ(r, 9);
    EngineMarkerSettings::GetDefaultMarkerColor(3, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    EngineLedSettings::GetDefaultLedColor(2, r, g, b);
    EXPECT_EQ(b, 255);
    engine->Tracking().MarkerSettings().SetMarkerColor(1, 0, 0, 255);
    // Pure blue lies at 240 degrees with full saturation, given in percent.
    EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkerHue(1), 240);
    EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkerSaturation(1), 100);
    engine->Tracking().MarkerSettings().SetMarkerHue(1, 350);
    // With the default tolerance of 20, hue 350 covers 330 to 370 degrees, and 370 wraps to 10. In
    // the byte scale of the fields that comes to 234 and 7, so a low bound above the high one
    // means a range that crosses red.
    EXPECT_EQ(engine->GetAnimal()->markers[1].hueLow, 234);
    EXPECT_EQ(engine->GetAnimal()->markers[1].hueHigh, 7);
    engine->Tracking().MarkerSettings().SetMarkerSaturation(1, 95);
    // The low bound lies 20 points below the setting: 75 percent of 255 is 191.25, stored as 191.
    EXPECT_EQ(engine->GetAnimal()->markers[1].saturationLow, 191);
    engine->Tracking().LedSettings().SetLedColor(0, 10, 20, 30);
    engine->Tracking().LedSettings().GetLedColor(0, r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
}

TEST_F(TrackingParamsTest, IndicesOutsideTheObjectsAreIgnored)
{
    // Valid LED indices are 0 to 2 and marker indices 0 to 11. Setters given another index must do
    // nothing, and the selection getters answer false.
    engine->Tracking().LedSettings().SetLedSelected(3, true);
    engine->Tracking().LedSettings().SetLedThreshold(-1, 5);
    engine->Tracking().MarkerSettings().SetMarkerSelected(12, true);
    engine->Tracking().MarkerSettings().SetMarkerMaxObjectSize(-1, 7);
    EXPECT_FALSE(engine->Tracking().LedSettings().IsLedSelected(3));
    EXPECT_FALSE(engine->Tracking().MarkerSettings().IsMarkerSelected(12));
    // A getter still needs something to return for a bad index: it gives 130, the same as LED 0
    // after Init, and not the 5 offered above.
    EXPECT_EQ(engine->Tracking().LedSettings().GetLedThreshold(-1), 130);
    std::uint8_t r = 4, g = 4, b = 4;
    engine->Tracking().MarkerSettings().GetMarkerColor(40, r, g, b);
    EXPECT_EQ(r, 4);
}

TEST_F(TrackingParamsTest, SpeedWindowAndNoiseFilterReachTheAnimal)
{
    engine->Source().SetSpeedAveragingInterval(0.1);
    // At 30 frames a second, 0.1 s makes 3 positions, and these span two frame intervals, hence 2
    // / 30 s.
    EXPECT_EQ(engine->GetAnimal()->body.speedWindow, 3);
    EXPECT_EQ(engine->GetAnimal()->markers[5].speedWindow, 3);
    EXPECT_NEAR(engine->GetAnimal()->body.ringSpan, 2.0 / 30.0, 1e-12);
    engine->Source().SetSpeedAveragingInterval(0.0);
    // An interval of 0 still keeps 2 positions, the fewest from which a speed can be worked out.
    EXPECT_EQ(engine->GetAnimal()->leds[1].speedWindow, 2);
    // The switch belongs to the body settings but acts on the markers and LEDs as well.
    engine->Tracking().BodySettings().SetMoveNoiseFilter(false);
    EXPECT_FALSE(engine->GetAnimal()->body.moveFilter);
    EXPECT_FALSE(engine->GetAnimal()->markers[11].moveFilter);
    EXPECT_FALSE(engine->GetAnimal()->leds[0].moveFilter);
    engine->Tracking().BodySettings().SetMotionMeasure(true);
    EXPECT_TRUE(engine->Tracking().BodySettings().IsMotionMeasureOn());
}

TEST_F(TrackingParamsTest, AFrameSizeChangeKeepsEveryTrackerSetting)
{
    // A recording of another size restores its settings, then the size.
    for (const int kind : {kInputFile, kInputCamera}) {
        // Names the source kind in failure messages, since both rounds run the same checks.
        SCOPED_TRACE(kind);
        engine->Source().SetSourceKind(kind);
        engine->Tracking().BodySettings().SetBodyContourTreatment(3);
        engine->Tracking().BodySettings().SetBodyDetailFilter(4);
        engine->Tracking().BodySettings().SetBodyCloseContourLevel(2);
        engine->Tracking().BodySettings().SetObjectVsBackground(1);
        engine->Tracking().BodySettings().SetUseBackground(true);
        engine->Tracking().BodySettings().SetMotionMeasure(true);
        engine->Tracking().LedSettings().SetLedPureColors(false);
        engine->Tracking().LedSettings().SetLedSingleAnimal(false);
        engine->Tracking().LedSettings().SetLedFilterDetails(true);
        // LED 1 is left out on purpose, so that an LED's number and its place among the selected
        // ones differ.
        engine->Tracking().LedSettings().SetLedSelected(0, true);
        engine->Tracking().LedSettings().SetLedSelected(2, true);
        engine->Tracking().MarkerSettings().SetMarkerFilterDetails(5);
        engine->Tracking().MarkerSettings().SetMarkerDefaultColors(true);
        engine->Tracking().MarkerSettings().SetMarkerSingleAnimal(false);
        engine->Tracking().MarkerSettings().SetMarkerSelected(7, true);

        // The engine is shared by both rounds, so their order matters: the file round goes from 64
        // x 48 to 80 x 60, and the camera round goes back. Each call therefore really changes the
        // size.
        ASSERT_TRUE(engine->ChangeFrameSize(kind == kInputFile ? 80 : 64, kind == kInputFile ? 60 : 48, false));

        EXPECT_EQ(engine->Tracking().BodySettings().GetBodyContourTreatment(), 3);
        EXPECT_EQ(engine->Tracking().BodySettings().GetBodyDetailFilter(), 4);
        EXPECT_EQ(engine->Tracking().BodySettings().GetBodyCloseContourLevel(), 2);
        EXPECT_EQ(engine->Tracking().BodySettings().GetObjectVsBackground(), 1);
        EXPECT_TRUE(engine->Tracking().BodySettings().IsUseBackground());
        EXPECT_TRUE(engine->Tracking().BodySettings().IsMotionMeasureOn());
        EXPECT_FALSE(engine->Tracking().LedSettings().IsLedPureColors());
        EXPECT_FALSE(engine->Tracking().LedSettings().IsLedSingleAnimal());
        EXPECT_TRUE(engine->Tracking().LedSettings().GetLedFilterDetails());
        EXPECT_EQ(engine->Tracking().LedSettings().GetSelectedLedCount(), 2);
        // The tracker's list holds only selected LEDs, so its second entry is LED 2.
        EXPECT_EQ(engine->Tracking().GetLedTracker()->ledIndices[1], 2);
        // The colour vector is looked at directly, because the tracker needs it filled as well as
        // the selection flag kept.
        EXPECT_GT(engine->GetAnimal()->leds[2].colorVector[0], 0.0f);
        EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkersDetailFilter(), 5);
        EXPECT_TRUE(engine->Tracking().MarkerSettings().IsMarkerDefaultColors());
        EXPECT_FALSE(engine->Tracking().MarkerSettings().IsMarkerSingleAnimal());
        EXPECT_EQ(engine->Tracking().MarkerSettings().GetSelectedMarkerCount(), 1);
    }
}

}  // namespace
}  // namespace brennot
