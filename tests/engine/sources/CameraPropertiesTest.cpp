/*
 * Checks what a CameraDevice writes to a camera and reads back from it: properties, trigger,
 * strobe, embedded image information, image mode and user buffers. Most tests connect a device to
 * one simulated camera through OneCamera, call the device, and compare the settings that the
 * simulated camera has stored. Calls can be made to fail by name, which shows what is kept when a
 * camera does not answer. The last two tests go through a SourceChannel and its hand-off, because
 * there the order of calls and the running capture matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "support/CameraSources.h"
#include "engine/log/EngineLogCodes.h"
#include "engine/log/ZorvLog.h"

namespace brennot {
namespace {

/// A bus with the camera under test, enumerated, and a device connected to
/// it in the given slot.
struct OneCamera {
    // The bus is filled before it is enumerated, and the device gets its index before it connects,
    // because Connect looks the camera up by that index. The result is stored and not asserted,
    // since a constructor cannot stop a test; each test checks connected itself.
    explicit OneCamera(SimulatedCamera::Description d, int slot = 0)
    {
        // Firefly MV cameras come first in the list: they fill the slots
        // before the camera under test.
        for (int s = 0; s < slot; ++s) bus.AddCamera({std::string(kFireflyMvMono), s + 1});
        // The fixed serial number is higher than those of the cameras added in front, so a Firefly
        // MV under test also sorts behind them. The log test looks for this number too.
        d.serialNumber = 100;
        // The index on the bus is kept apart from the slot in the list, since the list is sorted
        // and the two need not agree.
        index = bus.AddCamera(d);
        EnumerateCameras(bus, 8, list);
        device.SetIndex(slot);
        connected = device.Connect(bus, list, record);
    }
    SimulatedCamera& camera() { return bus.Camera(index); }
    // Returns a copy of what the camera holds, so a test can alter it and must hand it back with
    // SetProperty. A type that the camera lacks makes at() throw.
    CameraProperty property(CameraPropertyType t) { return camera().State().properties.at(t); }

    // Members are destroyed in reverse order, so the device goes before the bus it is connected
    // to.
    SimulatedCameraBackend bus;
    int index = 0;
    CameraList list;
    CameraDevice device;
    CameraFrame record;
    bool connected = false;
};

// The serial number 0 does not last: OneCamera replaces it.
SimulatedCamera::Description Model(std::string_view model)
{
    return SimulatedCamera::Description{std::string(model), 0};
}

TEST(CameraPropertiesTest, AbsoluteAndRawValuesAndRanges)
{
    OneCamera absolute(Model(kFireflyMvMono));
    ASSERT_TRUE(absolute.connected);
    absolute.device.InitProperties();
    // Brightness and gain are written as floats and read back truncated.
    absolute.device.SetBrightness(12);
    EXPECT_FLOAT_EQ(absolute.property(CameraPropertyType::kBrightness).absValue, 12.0f);
    CameraProperty b = absolute.property(CameraPropertyType::kBrightness);
    b.absValue = 12.7f;
    // The value is set on the camera directly, past the device, because the device's own setter
    // takes whole numbers. Reading 12.7 back as 12 shows truncation, where rounding would give 13.
    absolute.camera().SetProperty(b);
    EXPECT_EQ(absolute.device.GetBrightness(), 12);
    EXPECT_EQ(absolute.device.GetBrightnessMin(), 0);
    EXPECT_EQ(absolute.device.GetBrightnessMax(), 25);
    EXPECT_EQ(absolute.device.GetGainMax(), 24);
    EXPECT_FLOAT_EQ(absolute.device.GetShutterMin(), 0.01f);
    // White balance has raw values only: red in value A, blue in value B.
    absolute.device.SetWhiteBalance(470, 650);
    EXPECT_EQ(absolute.device.GetWhiteBalanceRed(), 470);
    EXPECT_EQ(absolute.device.GetWhiteBalanceBlue(), 650);
    // Red and blue share one property, so setting blue alone has to write red back unchanged at
    // 470.
    absolute.device.SetWhiteBalanceBlue(600);
    EXPECT_EQ(absolute.device.GetWhiteBalanceRed(), 470);
    EXPECT_EQ(absolute.device.GetWhiteBalanceMax(), 1023);
    absolute.device.SetAutoBrightness(true);
    EXPECT_TRUE(absolute.device.IsAutoBrightness());

    SimulatedCamera::Description rawOnly = Model(kFireflyMvMono);
    rawOnly.absoluteValues = false;
    OneCamera raw(rawOnly);
    ASSERT_TRUE(raw.connected);
    // A shutter of 16.9 ms on a camera without absolute values is raw 16.
    raw.device.SetShutter(16.9f);
    // The raw shutter is written with the property on and automatic off, since an automatic
    // shutter would move away from the value just set.
    const CameraProperty shutter = raw.property(CameraPropertyType::kShutter);
    EXPECT_EQ(shutter.valueA, 16u);
    EXPECT_TRUE(shutter.onOff);
    EXPECT_FALSE(shutter.autoMode);
    EXPECT_FLOAT_EQ(raw.device.GetShutter(), 16.0f);
    EXPECT_EQ(raw.device.GetGainMin(), 16);
    raw.device.SetGain(40);
    EXPECT_EQ(raw.property(CameraPropertyType::kGain).valueA, 40u);

    // A camera that cannot be read gives 0 and keeps its settings.
    absolute.camera().FailCalls("property");
    // While reads fail, the getters give 0 or false, so a caller cannot tell a failed read from a
    // real 0 by the value alone.
    EXPECT_EQ(absolute.device.GetBrightness(), 0);
    EXPECT_EQ(absolute.device.GetBrightnessMax(), 0);
    EXPECT_FALSE(absolute.device.IsAutoBrightness());
    // This write happens while the camera fails. Once it answers again the gain is still 0, so the
    // 7 never reached it.
    absolute.device.SetGain(7);
    absolute.camera().FailCalls("property", false);
    EXPECT_EQ(absolute.device.GetGain(), 0);
}

TEST(CameraPropertiesTest, AFailedCameraCallIsLogged)
{
    zorvui::ZorvLog* log = zorvui::ZorvLog::Instance();
    OneCamera one(Model(kFireflyMvMono));
    ASSERT_TRUE(one.connected);
    // Switched on after connecting, so that the connection itself succeeds and the failure belongs
    // to the trigger call.
    one.camera().FailCalls("trigger");
    const int before = log->Newest();
    one.device.ConfigureTrigger();
    ASSERT_GT(log->Newest(), before);
    // The message has to name the model, the serial number and the call, so that a log from a
    // setup with several cameras shows which one failed and at what.
    const std::string message = log->GetRecordMessage(log->Newest());
    EXPECT_EQ(log->GetRecordCode(log->Newest()), enginelog::kCameraCallFailed);
    EXPECT_NE(message.find("Firefly MV FMVU-03MTM"), std::string::npos) << message;
    EXPECT_NE(message.find("serial 100"), std::string::npos) << message;
    EXPECT_NE(message.find("trigger"), std::string::npos) << message;
    EXPECT_NE(message.find("failed"), std::string::npos) << message;
}

TEST(CameraPropertiesTest, ShutterLimitByModelSourceAndRate)
{
    // The limit that the device reports and the shutter it ends with are separate columns, because
    // they can differ: on source 2 the limit reads 33.1 ms, yet the shutter is set to 15.9 ms.
    struct Case {
        const char* name;
        std::string_view model;
        int slot;
        int fps;
        bool useLimit;
        float startShutter;
        float limit;
        float shutter;
    };
    // With the limit in use the shutter is set to a value and not merely capped: 5 ms rises to
    // 15.9 or 16 ms. Without it a Grasshopper3 is held to the frame period, so at 30 fps 40 ms
    // becomes 1000 / 30 = 33.33 ms and 20 ms stays.
    const Case cases[] = {
        {"Grasshopper3 on source 1 at 60 fps", kGrasshopper3, 1, 60, true, 5.0f, 15.9f, 15.9f},
        {"Grasshopper3 on source 2 at 60 fps", kGrasshopper3, 2, 60, true, 5.0f, 33.1f, 15.9f},
        {"Grasshopper3 on source 2 at 30 fps", kGrasshopper3, 2, 30, true, 5.0f, 33.1f, 15.9f},
        {"Grasshopper3 without limit, long shutter", kGrasshopper3, 1, 30, false, 40.0f, 15.9f, 33.333332f},
        {"Grasshopper3 without limit, short shutter", kGrasshopper3, 1, 30, false, 20.0f, 15.9f, 20.0f},
        {"Firefly MV at 30 fps", kFireflyMvMono, 0, 30, true, 5.0f, 16.0f, 16.0f},
        // At other rates the limit comes from the frame period: never 0.
        {"Firefly MV at 60 fps", kFireflyMvColor, 0, 60, true, 5.0f, 16.0f, 16.0f},
        {"Firefly MV at 20 fps", kFireflyMvMono, 0, 20, true, 5.0f, 16.0f, 16.0f},
        {"Firefly MV without limit keeps its shutter", kFireflyMvMono, 0, 60, false, 5.0f, 16.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneCamera one(Model(c.model), c.slot);
        ASSERT_TRUE(one.connected);
        // Rate and starting shutter are set before the limit is applied, because the result
        // depends on both.
        one.device.SetFrameRate(c.fps);
        one.device.SetShutter(c.startShutter);
        one.device.ApplyShutterLimit(c.useLimit);
        EXPECT_FLOAT_EQ(one.device.GetShutterLimit(), c.limit);
        EXPECT_FLOAT_EQ(one.device.GetShutter(), c.shutter);
    }

    // No camera, no limit; a GenICam camera is bounded by its frame period.
    CameraDevice none;
    EXPECT_FLOAT_EQ(none.GetShutterLimit(), 0.0f);
    SimulatedCamera::Description g = test::SimulatedGenICamCamera("Fake");
    g.framesPerSecond = 200;
    OneCamera genicam(g);
    ASSERT_TRUE(genicam.connected);
    genicam.device.SetFrameRate(100);
    genicam.device.SetShutter(40.0f);
    genicam.device.ApplyShutterLimit(false);
    // The frame period at 100 fps is 10 ms, and 0.5 ms is left free at its end. The bound holds
    // even though the limit was passed as false.
    EXPECT_FLOAT_EQ(genicam.device.GetShutter(), 9.5f);
}

TEST(CameraPropertiesTest, TriggerDefaultsAndEmbeddedInformation)
{
    OneCamera firefly(Model(kFireflyMvColor));
    ASSERT_TRUE(firefly.connected);
    firefly.device.ConfigureTrigger();
    firefly.device.ApplyDefaults(firefly.list);
    // This is a copy of the camera's settings at this moment. Later changes do not show in it, so
    // it is taken again after the strobe has been enabled.
    SimulatedCamera::Settings s = firefly.camera().State();
    EXPECT_TRUE(s.trigger.onOff);
    EXPECT_EQ(s.trigger.polarity, 1);
    EXPECT_EQ(s.trigger.source, 0);
    EXPECT_EQ(s.trigger.mode, 0);
    EXPECT_EQ(s.trigger.parameter, 0);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> registers = {
        {0x11F8, 0}, {0x1110, 0}, {0x1120, 0}, {0x1130, 0}, {0x1140, 0}};
    // The whole sequence is compared, so an additional write or a different order fails as well.
    EXPECT_EQ(s.registerWrites, registers);
    // Defaults: brightness in the middle of its range, automatic; gain 0,
    // the colour camera's white balance, shutter at the limit.
    EXPECT_FLOAT_EQ(s.properties.at(CameraPropertyType::kBrightness).absValue, 12.0f);
    // The 12 above is the middle of the range 0 to 25 in whole numbers: 25 / 2 = 12.
    EXPECT_TRUE(s.properties.at(CameraPropertyType::kBrightness).autoMode);
    EXPECT_FLOAT_EQ(s.properties.at(CameraPropertyType::kGain).absValue, 0.0f);
    EXPECT_FALSE(s.properties.at(CameraPropertyType::kGain).autoMode);
    EXPECT_EQ(s.properties.at(CameraPropertyType::kWhiteBalance).valueA, 470u);
    EXPECT_EQ(s.properties.at(CameraPropertyType::kWhiteBalance).valueB, 650u);
    EXPECT_FLOAT_EQ(s.properties.at(CameraPropertyType::kShutter).absValue, 16.0f);
    EXPECT_FALSE(s.properties.at(CameraPropertyType::kFrameRate).autoMode);
    const EmbeddedImageInfo& e = s.embedded;
    // Time stamp, frame counter and pin state are switched on and the other items off. The pin
    // state is what carries the trigger and strobe lines along with a frame.
    EXPECT_TRUE(e.timeStamp.onOff && e.frameCounter.onOff && e.gpioPinState.onOff);
    EXPECT_FALSE(e.gain.onOff || e.shutter.onOff || e.brightness.onOff || e.exposure.onOff || e.whiteBalance.onOff ||
                 e.strobePattern.onOff || e.roiPosition.onOff);

    // The strobe of pin 1 for a recording: on, polarity 1, 10 ms, the delay
    // as the camera had it; then off again. Pin 2 is left alone.
    firefly.device.EnableStrobe(1);
    s = firefly.camera().State();
    // Checked with ASSERT because at() below would throw if the strobe of pin 1 had not been
    // stored.
    ASSERT_EQ(s.strobes.count(1), 1u);
    EXPECT_TRUE(s.strobes.at(1).onOff);
    EXPECT_EQ(s.strobes.at(1).polarity, 1);
    EXPECT_FLOAT_EQ(s.strobes.at(1).duration, 10.0f);
    // The camera's own delay survives because the strobe is read first and then written back with
    // the other fields changed.
    EXPECT_FLOAT_EQ(s.strobes.at(1).delay, 0.25f);
    EXPECT_EQ(s.strobes.count(2), 0u);
    firefly.device.DisableStrobe(1);
    EXPECT_FALSE(firefly.camera().State().strobes.at(1).onOff);

    // A Grasshopper3 takes trigger mode 14.
    OneCamera grasshopper(Model(kGrasshopper3));
    ASSERT_TRUE(grasshopper.connected);
    grasshopper.device.ConfigureTrigger();
    EXPECT_EQ(grasshopper.camera().State().trigger.mode, 14);

    // Embedded information that cannot be read stays as the camera had it.
    OneCamera unread(Model(kFireflyMvMono));
    ASSERT_TRUE(unread.connected);
    // The failure starts after the connection and covers the embedded information, so the rest of
    // ApplyDefaults still runs.
    unread.camera().FailCalls("embedded");
    unread.device.ApplyDefaults(unread.list);
    unread.camera().FailCalls("embedded", false);
    // The camera starts with gain information on, and ApplyDefaults normally turns it off. Writing
    // after a failed read would send made-up values for the other fields, so nothing is written
    // and gain stays on.
    EXPECT_TRUE(unread.camera().State().embedded.gain.onOff);

    // A GenICam camera gets the trigger but none of the known models'
    // register writes.
    OneCamera genicam(test::SimulatedGenICamCamera("Fake"));
    ASSERT_TRUE(genicam.connected);
    genicam.device.ConfigureTrigger();
    EXPECT_TRUE(genicam.camera().State().trigger.onOff);
    EXPECT_TRUE(genicam.camera().State().registerWrites.empty());
}

TEST(CameraPropertiesTest, ImageModeUserBuffersAndSettings)
{
    // Bytes per packet 4,000: 77 packets, 308,000 bytes a buffer, 30 buffers.
    OneCamera firefly(Model(kFireflyMvMono));
    ASSERT_TRUE(firefly.connected);
    ASSERT_TRUE(firefly.device.ConfigureImageMode());
    EXPECT_TRUE(firefly.device.HasUserBuffers());
    // A frame of 640 x 480 = 307,200 bytes needs 76.8 packets of 4,000 bytes, rounded up to 77.
    // That makes 308,000 bytes a buffer and 9,240,000 for the 30 buffers.
    EXPECT_EQ(firefly.device.UserBufferBytes(), 9240000u);
    // Copied before the release, so the buffer and video mode checks still see the configured
    // state.
    SimulatedCamera::Settings s = firefly.camera().State();
    EXPECT_EQ(s.userBufferBytes, 308000u);
    EXPECT_EQ(s.userBufferCount, 30);
    EXPECT_EQ(s.imageNotifications, 1);
    EXPECT_EQ(s.pixelFormat, kPixelFormatMono8);
    firefly.device.Release();
    // Release takes the buffers away from the camera too, and the device then reports 0 bytes.
    EXPECT_EQ(firefly.camera().State().userBufferCount, 0);
    EXPECT_EQ(firefly.device.UserBufferBytes(), 0u);

    // Enumeration sets the fixed video mode of every camera it reads.
    EXPECT_EQ(s.videoMode, 5);
    EXPECT_EQ(s.videoFrameRate, 4);

    // The Grasshopper3 has no user buffers.
    OneCamera grasshopper(Model(kGrasshopper3));
    ASSERT_TRUE(grasshopper.connected);
    ASSERT_TRUE(grasshopper.device.ConfigureImageMode());
    EXPECT_FALSE(grasshopper.device.HasUserBuffers());
    EXPECT_EQ(grasshopper.camera().State().userBufferCount, 0);

    // A GenICam camera: the frame size when it offers it, else its largest
    // image; grey preferred, otherwise its colour pattern.
    // Packed 4:2:2 colour (two bytes a pixel) only when nothing else is offered.
    struct Case {
        int maxW, maxH;
        std::uint32_t formats;
        BayerPattern pattern;
        bool ok;
        int rawW, rawH;
        BayerPattern used;
        bool packed = false;
    };
    // In the first row grey wins although a colour pattern is on offer, so the pattern used is
    // none. In the second, raw colour wins over packed 4:2:2. In the third, the camera is smaller
    // than 640 by 480, so its largest image is used, with the width brought down from 500 to 496.
    // The last row offers no format, and setting the mode fails.
    const Case cases[] = {
        {1280, 1024, kPixelFormatMono8 | kPixelFormatRaw8, BayerPattern::kRGGB, true, 640, 480, BayerPattern::kNone},
        {1280, 1024, kPixelFormatRaw8 | kPixelFormatYuv422, BayerPattern::kGBRG, true, 640, 480, BayerPattern::kGBRG},
        {500, 400, kPixelFormatMono8, BayerPattern::kNone, true, 496, 400, BayerPattern::kNone},
        {1280, 1024, kPixelFormatYuv422, BayerPattern::kNone, true, 640, 480, BayerPattern::kNone, true},
        {1280, 1024, 0, BayerPattern::kNone, false, 0, 0, BayerPattern::kNone},
    };
    for (const Case& c : cases) {
        OneCamera g(test::SimulatedGenICamCamera("Some GenICam camera", c.formats, c.pattern, c.maxW, c.maxH));
        ASSERT_TRUE(g.connected);
        EXPECT_TRUE(g.device.IsGenICam());
        // The buffer is sized on connecting, before the image mode is chosen, so it must hold the
        // largest image: 1280 x 1024 = 1,310,720 bytes, or twice that for packed colour at two
        // bytes a pixel.
        EXPECT_EQ(g.record.image.size(),
                  static_cast<std::size_t>(c.maxW) * static_cast<std::size_t>(c.maxH) * (c.packed ? 2u : 1u));
        EXPECT_EQ(g.device.ConfigureImageMode(), c.ok) << c.maxW << " " << c.formats;
        // After a refused mode there is no size or pattern to compare.
        if (!c.ok) continue;
        EXPECT_EQ(g.device.GetRawWidth(), c.rawW);
        EXPECT_EQ(g.device.GetRawHeight(), c.rawH);
        EXPECT_EQ(g.device.GetRawPattern(), c.used);
        EXPECT_EQ(g.device.IsPackedColour(), c.packed);
    }

    // The settings of a settings file.
    OneCamera applied(Model(kFireflyMvColor));
    ASSERT_TRUE(applied.connected);
    CameraSettingsRecord record;
    record.frameRate = 90;
    record.gain = 3;
    record.autoBrightness = false;
    record.brightness = 7;
    record.shutterMs = 8.5f;
    record.whiteBalanceRed = 400;
    record.whiteBalanceBlue = 700;
    applied.device.ApplySettings(record, applied.list);
    // The 90 fps of the record are brought down to 60, the highest rate of this model.
    EXPECT_EQ(applied.device.GetFrameRate(), 60);
    EXPECT_EQ(applied.device.GetGain(), 3);
    EXPECT_EQ(applied.device.GetBrightness(), 7);
    EXPECT_FALSE(applied.device.IsAutoBrightness());
    // The shutter from the record is kept at 8.5 ms and not replaced by the model's 16 ms limit.
    EXPECT_FLOAT_EQ(applied.device.GetShutter(), 8.5f);
    EXPECT_EQ(applied.device.GetWhiteBalanceRed(), 400);
    EXPECT_EQ(applied.device.GetWhiteBalanceBlue(), 700);
}

TEST(CameraPropertiesTest, TheBusCountIsKeptOnceACameraWasFound)
{
    // Counts how often the bus is asked for its number of cameras and otherwise behaves like the
    // simulated bus.
    struct CountingBus : SimulatedCameraBackend {
        std::optional<int> CameraCount() override
        {
            ++asked;
            return SimulatedCameraBackend::CameraCount();
        }
        int asked = 0;
    };
    CountingBus bus;
    CameraList list;
    CameraFrame record;
    CameraDevice first;
    EXPECT_FALSE(first.Connect(bus, list, record));  // empty bus: asked again next time
    EXPECT_FALSE(first.Connect(bus, list, record));
    EXPECT_EQ(bus.asked, 2);
    bus.AddCamera({std::string(kFireflyMvMono), 5});
    bus.AddCamera({std::string(kFireflyMvMono), 6});
    ASSERT_EQ(EnumerateCameras(bus, 2, list), 2);
    // Enumeration asks the bus too, so its calls are set aside before the two connections are
    // counted.
    const int afterEnumeration = bus.asked;
    CameraDevice a, b;
    b.SetIndex(1);
    CameraFrame ra, rb;
    EXPECT_TRUE(a.Connect(bus, list, ra));
    EXPECT_TRUE(b.Connect(bus, list, rb));
    // Two connections, one question: the second uses the count that the first obtained. Since they
    // are two separate devices, the count is not held in the device. With the empty bus above,
    // each attempt asked again, because a camera might have been plugged in meanwhile.
    EXPECT_EQ(bus.asked, afterEnumeration + 1);
}

TEST(CameraPropertiesTest, TheSourcesRateSetsTheShutterEvenWhenTheRateStays)
{
    test::CameraSourceRig<SimulatedCameraBackend> rig;
    const int cam = rig.bus.AddCamera({std::string(kFireflyMvMono), 1});
    SourceChannel* slot = rig.OpenCameraSourceZero();
    ASSERT_NE(slot, nullptr);
    slot->StopCameraCapture();
    CameraDevice& device = *slot->Camera();
    // Well below the 16 ms limit, so a skipped second step would leave 3 ms and be noticed.
    device.SetShutter(3.0f);
    // 60 fps: first without the limit (the rate changes), then with it at
    // the same rate; the second call must still bound the shutter.
    slot->ApplyFrameRate(60);
    EXPECT_EQ(device.GetFrameRate(), 60);
    EXPECT_FLOAT_EQ(rig.bus.Camera(cam).State().properties.at(CameraPropertyType::kShutter).absValue, 16.0f);
    // The hand-off is shut down while the channels and the bus still exist, before the rig is
    // destroyed.
    rig.handOff.Shutdown();
}

TEST(CameraPropertiesTest, ABehaviourCameraStrobesWhileItRecords)
{
    test::CameraSourceRig<SimulatedCameraBackend> rig;
    const int firefly = rig.bus.AddCamera({std::string(kFireflyMvMono), 1, 60});
    const int grasshopper = rig.bus.AddCamera({std::string(kGrasshopper3), 2, 60});
    ASSERT_TRUE(rig.SetUpCameras(2));
    std::array<SourceChannel*, 2> slots{};
    // The list puts the Firefly MV first, so slot 0 is the behaviour camera and slot 1 the
    // photometry camera.
    for (int i = 0; i < 2; ++i) {
        slots[i] = rig.channels.Slot(i);
        ASSERT_TRUE(slots[i]->OpenCamera(rig.bus, rig.cameras, rig.handOff));
    }
    SimulatedCamera& behaviour = rig.bus.Camera(firefly);
    ASSERT_TRUE(behaviour.IsCapturing());
    // On for the recording, with capture running again afterwards.
    slots[0]->SetRecordingStrobe(true);
    ASSERT_EQ(behaviour.State().strobes.count(SourceChannel::kRecordingStrobePin), 1u);
    EXPECT_TRUE(behaviour.State().strobes.at(SourceChannel::kRecordingStrobePin).onOff);
    EXPECT_TRUE(behaviour.IsCapturing());
    // A capturing flag alone does not prove that images arrive, so the count is noted and three
    // more frames are awaited after the strobe was switched.
    const std::uint64_t delivered = behaviour.FramesDelivered();
    EXPECT_TRUE(behaviour.WaitForDelivered(delivered + 3, std::chrono::seconds(30)));
    slots[0]->SetRecordingStrobe(false);
    EXPECT_FALSE(behaviour.State().strobes.at(SourceChannel::kRecordingStrobePin).onOff);
    EXPECT_TRUE(behaviour.IsCapturing());
    // The photometry camera is left alone.
    slots[1]->SetRecordingStrobe(true);
    // A count of 0 means that no strobe setting was written to this camera at all, not even one
    // that is off.
    EXPECT_EQ(rig.bus.Camera(grasshopper).State().strobes.count(SourceChannel::kRecordingStrobePin), 0u);
    rig.handOff.Shutdown();
}

}  // namespace
}  // namespace brennot
