/*
 * Drives a ChannelEngine through its processing modes and checks when the body tracker's motion
 * measure is on. The fixture builds the engine on a context and a message queue, both of which
 * outlive it. One test changes the mode and reads the switch back; the other sets up a simulated
 * grey camera, feeds drawn frames and compares the tracker's motion value with the one held for
 * recording. Both tests take the engine's lock around their calls into it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/tracking/HZN_OneRat.h"
#include "platform/PostedMessages.h"

namespace brennot {
namespace {

constexpr int kW = 320;
constexpr int kH = 240;

class ProcessingModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.SetMainWindow(&messages);
        engine = std::make_unique<ChannelEngine>(context);
        ASSERT_TRUE(engine->Init(3, kW, kH));
    }

    EngineContext context;
    platform::MessageQueue messages;
    std::unique_ptr<ChannelEngine> engine;
};

TEST_F(ProcessingModeTest, EnteringModeSixOrSevenSwitchesTheMotionMeasureOn)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_FALSE(engine->Tracking().BodySettings().IsMotionMeasureOn());  // not configured yet
    engine->Source().SetProcessingMode(ProcessingMode::kBasic);
    EXPECT_FALSE(engine->Tracking().BodySettings().IsMotionMeasureOn());
    engine->Source().SetProcessingMode(ProcessingMode::kStandard);
    EXPECT_TRUE(engine->Tracking().BodySettings().IsMotionMeasureOn());
    // A user's choice survives the same mode being set again...
    engine->Tracking().BodySettings().SetMotionMeasure(false);
    engine->Source().SetProcessingMode(ProcessingMode::kStandard);
    EXPECT_FALSE(engine->Tracking().BodySettings().IsMotionMeasureOn());
    // ...and leaving the mode does not switch it off.
    engine->Tracking().BodySettings().SetMotionMeasure(true);
    engine->Source().SetProcessingMode(ProcessingMode::kBasic);
    EXPECT_TRUE(engine->Tracking().BodySettings().IsMotionMeasureOn());
    engine->Tracking().BodySettings().SetMotionMeasure(false);
    // Coming from kBasic, this is a real change of mode, so the measure switched off just before
    // comes back; setting the same mode again would have left it off.
    engine->Source().SetProcessingMode(ProcessingMode::kCamera);
    EXPECT_TRUE(engine->Tracking().BodySettings().IsMotionMeasureOn());
    // Defaults rebuild the model in the current mode: on again.
    engine->Tracking().BodySettings().SetMotionMeasure(false);
    engine->ResetToDefaults(3, kW, kH);
    EXPECT_TRUE(engine->Tracking().BodySettings().IsMotionMeasureOn());
}

TEST_F(ProcessingModeTest, OpenedSourceMeasuresMotionWithoutBeingAsked)
{
    {
        // The block gives the engine back before the loop, which locks it once per frame.
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine->Source().SetSourceRole(kRoleBehavior);
        engine->Source().SetCameraModel(kCameraFireflyMvMono);
        engine->Source().SetCameraFrameSize(kW, kH);
        engine->Source().SetFirstFramePending();
        engine->Source().SetTrackingType(TrackingType::kBody);
    }
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
    int moved = 0;
    for (std::uint32_t n = 1; n <= 10; ++n) {
        // The scene advances four steps per frame while the camera counter advances one, so frame
        // 3 shows step 12; the larger stride gives the animal a clear displacement to measure.
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, n * 4);
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), n, CameraTimeStamp{}, 0);
        ASSERT_TRUE(engine->GetAnimal()->body.found) << n;
        if (engine->Tracking().GetBodyFrameValues().motionMeasure > 0) ++moved;
        EXPECT_EQ(engine->Recording().RecordingValues()->motionMeasure,
                  static_cast<float>(engine->Tracking().GetBodyFrameValues().motionMeasure));
    }
    // Up to two of the ten frames may measure zero; the first has no earlier frame to be compared
    // with.
    EXPECT_GE(moved, 8);
}

}  // namespace
}  // namespace brennot
