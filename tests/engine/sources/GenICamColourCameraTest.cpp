// Colour GenICam cameras opened as sources: each pixel format gets its
// conversion, and its images reach the engine whole.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "support/CameraSources.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

// Opens one simulated 60 fps camera per case through a fresh rig, so no camera or engine state
// carries over. The checks then follow the image's path: the model code chosen on opening, frames
// processed with none dropped, and finally a background pixel in the working buffer.
TEST(GenICamColourCameraTest, EachPixelFormatTakesItsConversion)
{
    struct Case {
        const char* name;
        std::uint32_t formats;
        BayerPattern pattern;
        // For the raw pattern format the size decides the code: 1280 x 1024 gives
        // kCameraColourPattern, while 496 x 400 gives kCameraColourPatternFullSize.
        int maxW, maxH;
        int code;
    };
    const Case cases[] = {
        {"grey", kPixelFormatMono8, BayerPattern::kNone, 1280, 1024, kCameraGenICam},
        {"colour pattern of the frame size", kPixelFormatRaw8, BayerPattern::kBGGR, 1280, 1024, kCameraColourPattern},
        {"colour pattern of another size", kPixelFormatRaw8, BayerPattern::kGRBG, 496, 400,
         kCameraColourPatternFullSize},
        {"packed colour", kPixelFormatYuv422, BayerPattern::kNone, 1280, 1024, kCameraPackedColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CameraSourceRig<SimulatedCameraBackend> rig;
        SimulatedCamera::Description d = test::SimulatedGenICamCamera("Some GenICam camera", c.formats, c.pattern,
                                                                      c.maxW, c.maxH);
        d.serialNumber = 7;
        d.framesPerSecond = 60;
        const int cam = rig.bus.AddCamera(d);
        SourceChannel* slot = rig.OpenCameraSourceZero();
        // A fatal failure here leaves the whole test, not just this case, so the formats after it
        // are not tried.
        ASSERT_NE(slot, nullptr);
        ChannelEngine& engine = *slot->Engine();
        EXPECT_EQ(engine.Source().GetCameraModel(), c.code);
        ASSERT_TRUE(rig.bus.Camera(cam).WaitForDelivered(5, 120s));
        // A frame the camera has delivered may still be on its way to the engine, so the engine's
        // own count is awaited as well.
        EXPECT_TRUE(test::WaitUntil([&] { return engine.FrameStats().cameraFramesProcessed >= 3; }, 120s));
        EXPECT_EQ(engine.FrameStats().cameraFramesDropped, 0u);
        rig.handOff.Shutdown();
        // The scene's light background (200) comes through every format.
        std::lock_guard<ChannelEngine> guard(engine);
        // Pixel (5, 5) at four bytes per pixel: (5 * 640 + 5) * 4 = byte 12820. The 640 stays
        // fixed although the camera sizes differ between cases, so the offset holds only while the
        // rig opens its source 640 wide.
        const std::uint8_t* corner = engine.WorkingBuffer()->data() + (5 * 640 + 5) * 4;
        EXPECT_NEAR(corner[1], 200, 3);
    }
}

// Here the rig is set up at the case's own size and the camera is opened step by step, which lets
// the rate reach the slot's settings before OpenCamera. The size is checked at both ends, on the
// camera and in the engine's frame.
TEST(GenICamColourCameraTest, ASourceTakesTheSimulatedCameraAtItsFrameSizeAndRate)
{
    struct Case {
        const char* model;
        bool genicam;
        int width, height;
    };
    const Case cases[] = {
        {"Some GenICam camera", true, 640, 480},
        {kFireflyMvMono.data(), false, 752, 480},
        {"Some GenICam camera", true, 1280, 1024},
        {"Some GenICam camera", true, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.width << " x " << c.height);
        test::CameraSourceRig<SimulatedCameraBackend> rig;
        SimulatedCamera::Description d = test::SimulatedGenICamCamera(c.model, kPixelFormatMono8, BayerPattern::kNone,
                                                                      c.width, c.height);
        // Overrides the helper's description, so one helper also serves the case that is not
        // GenICam.
        d.genicam = c.genicam;
        d.serialNumber = 8;
        d.framesPerSecond = 60;
        const int cam = rig.bus.AddCamera(d);
        rig.SetUpCameras(1, c.width, c.height);
        SourceChannel* slot = rig.channels.Slot(0);
        ASSERT_NE(slot, nullptr);
        CameraSettingsRecord rate;
        rate.frameRate = 60;
        slot->SetCameraSettings(rate);
        ASSERT_TRUE(slot->OpenCamera(rig.bus, rig.cameras, rig.handOff));
        EXPECT_EQ(rig.bus.Camera(cam).Width(), c.width);
        EXPECT_EQ(rig.bus.Camera(cam).Height(), c.height);
        ChannelEngine& engine = *slot->Engine();
        EXPECT_TRUE(test::WaitUntil([&] { return engine.FrameStats().cameraFramesProcessed >= 3; }, 120s));
        rig.handOff.Shutdown();
        std::lock_guard<ChannelEngine> guard(engine);
        EXPECT_EQ(engine.GetFrameWidth(), c.width);
        EXPECT_EQ(engine.GetFrameHeight(), c.height);
        EXPECT_EQ(engine.Source().GetFrameRate(), 60);
        // The scene's background, in the frame's last pixel.
        const std::uint8_t* last = engine.WorkingBuffer()->data() +
                                   (static_cast<std::size_t>(c.width) * c.height - 1) * 4;
        // At 640 x 480 the offset is (307200 - 1) * 4 = 1228796, the start of the last pixel. An
        // image that stopped short of the full frame would not bring the background this far.
        EXPECT_NEAR(last[1], 200, 3);
    }
}

}  // namespace
}  // namespace brennot
