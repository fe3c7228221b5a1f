#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "recording/trigbox/HZN_TrigBox.h"
#include "recording/trigbox/SimulatedFpgaBoard.h"
#include "support/CameraSources.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

/// Two cameras that deliver a frame only when the box's pulse channel of
/// their slot fires, through the real sources and engines.
struct PacedRig : test::CameraSourceRig<SimulatedCameraBackend> {
    PacedRig()
    {
        for (int i = 0; i < 2; ++i) {
            SimulatedCamera::Description d{std::string(kFireflyMvColor), 500 + i, 30};
            d.stepped = true;
            bus.AddCamera(d);
        }
        board = std::make_shared<recording::SimulatedFpgaBoard>();
        library.AddBoard("PACE01", board);
        box.LoadLibrary(&library);
        box.OpenBox();
        context.SetTriggerBox(&box);
        // Slot s is triggered by channel 3 - s (and its copy 4 + s).
        for (int s = 0; s < 2; ++s)
            board->ConnectPulseChannel(recording::HZN_TrigBox::RecordChannel(s),
                                       [this, s](int pulses) { bus.Camera(s).ReleaseFrames(pulses); });
    }
    ~PacedRig() { context.SetTriggerBox(nullptr); }
    std::uint64_t Processed(int s) { return channels.Slot(s)->Engine()->FrameStats().cameraFramesProcessed; }
    /// Waits (bounded, ending as soon as it holds) until both engines have
    /// processed `n` frames.
    bool ProcessedBoth(std::uint64_t n)
    {
        return test::WaitUntil([&] { return Processed(0) >= n && Processed(1) >= n; }, 60s);
    }

    recording::SimulatedFpgaLibrary library;
    std::shared_ptr<recording::SimulatedFpgaBoard> board;
    recording::HZN_TrigBox box;
};

TEST(BoxPacing, BoxPulsesPaceTwoCamerasAtThirtyFramesPerSecondThroughTheEngines)
{
    PacedRig rig;
    ASSERT_TRUE(rig.box.IsOpen());
    ASSERT_TRUE(rig.SetUpCameras(2));
    for (int s = 0; s < 2; ++s) ASSERT_TRUE(rig.channels.Slot(s)->OpenCamera(rig.bus, rig.cameras, rig.handOff));
    {
        std::lock_guard<platform::RecursiveLock> guard(rig.box.Lock());
        rig.box.SetVariant(recording::HZN_TrigBox::kStandardVariant);
        rig.box.ConfigureCameraChannels(2, {true, true});
        rig.box.SetFrameRate(30);
    }
    // Until the box pulses, no frame comes.
    EXPECT_EQ(rig.bus.Camera(0).FramesDelivered(), 0u);
    EXPECT_EQ(rig.bus.Camera(1).FramesDelivered(), 0u);

    // One second of box time in 5 ms steps: a pulse each 33334 us, one frame
    // a pulse on each camera, each processed by its engine.
    std::uint64_t elapsed = 0;
    for (int step = 0; step < 200; ++step) {
        rig.board->AdvanceTime(5000);
        elapsed += 5000;
        const std::uint64_t due = elapsed / 33334;
        ASSERT_TRUE(rig.ProcessedBoth(due)) << "at " << elapsed << " us";
    }
    EXPECT_EQ(rig.board->ChannelPulses(3), 29u);  // the 30th falls at 1000020 us
    rig.board->AdvanceTime(20);
    ASSERT_TRUE(rig.ProcessedBoth(30));
    for (int s = 0; s < 2; ++s) {
        // The camera counts a frame delivered once its hand-over returned,
        // which can be after the engine processed it.
        EXPECT_TRUE(rig.bus.Camera(s).WaitForDelivered(30, 60s)) << s;
        EXPECT_EQ(rig.bus.Camera(s).FramesDelivered(), 30u) << s;
        EXPECT_EQ(rig.Processed(s), 30u) << s;
    }

    // Camera 2's trigger off: only camera 1 goes on.
    {
        std::lock_guard<platform::RecursiveLock> guard(rig.box.Lock());
        rig.box.SetSlotChannelOutput(1, false, false, false);
    }
    for (std::uint64_t n = 31; n <= 33; ++n) {
        rig.board->AdvanceTime(33334);
        EXPECT_TRUE(test::WaitUntil([&] { return rig.Processed(0) >= n; }, 60s));
        ASSERT_EQ(rig.Processed(0), n);
    }
    EXPECT_EQ(rig.bus.Camera(1).FramesDelivered(), 30u);
}

TEST(BoxPacing, TheFirstCameraSourcesRateReprogramsTheBox)
{
    PacedRig rig;
    ASSERT_TRUE(rig.SetUpCameras(2));
    for (int s = 0; s < 2; ++s) ASSERT_TRUE(rig.channels.Slot(s)->OpenCamera(rig.bus, rig.cameras, rig.handOff));
    {
        std::lock_guard<platform::RecursiveLock> guard(rig.box.Lock());
        rig.box.SetVariant(recording::HZN_TrigBox::kStandardVariant);
        rig.box.ConfigureCameraChannels(2, {true, true});
    }
    ASSERT_TRUE(rig.channels.Slot(0)->PacesTriggerBox());
    ASSERT_FALSE(rig.channels.Slot(1)->PacesTriggerBox());
    // The first source's rate is the box's, a change as much as the same
    // rate given again; the other source's rate leaves the box alone.
    rig.channels.Slot(0)->SetChannelFrameRate(15, false);
    EXPECT_EQ(rig.board->Register(6 * 3), 66667u);
    rig.channels.Slot(1)->SetChannelFrameRate(10, false);
    EXPECT_EQ(rig.board->Register(6 * 3), 66667u);
    {
        std::lock_guard<platform::RecursiveLock> guard(rig.box.Lock());
        rig.box.SetFrameRate(30);
    }
    rig.channels.Slot(0)->SetChannelFrameRate(15, false);
    EXPECT_EQ(rig.board->Register(6 * 3), 66667u);
    // The photometry configuration keeps the timing it gave its cameras.
    rig.box.SetVariant(recording::HZN_TrigBox::kPhotometryVariant);
    rig.channels.Slot(0)->SetChannelFrameRate(20, false);
    EXPECT_EQ(rig.board->Register(6 * 3), 66667u);
    rig.box.SetVariant(recording::HZN_TrigBox::kStandardVariant);
    rig.channels.Slot(0)->SetChannelFrameRate(15, false);
    // A second of box time brings 15 frames to each camera, a pulse each
    // 66667 us.
    std::uint64_t elapsed = 0;
    for (int step = 0; step < 200; ++step) {
        rig.board->AdvanceTime(5000);
        elapsed += 5000;
        ASSERT_TRUE(rig.ProcessedBoth(elapsed / 66667)) << "at " << elapsed << " us";
    }
    rig.board->AdvanceTime(5);
    ASSERT_TRUE(rig.ProcessedBoth(15));
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(rig.bus.Camera(s).WaitForDelivered(15, 60s)) << s;
        EXPECT_EQ(rig.bus.Camera(s).FramesDelivered(), 15u) << s;
    }
}

TEST(BoxPacing, ACameraThatRunsFreeTakesTheRateItIsGiven)
{
    SimulatedCameraBackend bus;
    bus.AddCamera(test::SimulatedGenICamCamera("Free"));
    CameraList list;
    ASSERT_EQ(EnumerateCameras(bus, 8, list), 1);
    CameraDevice device;
    CameraFrame record;
    ASSERT_TRUE(device.Connect(bus, list, record));
    device.SetFrameRate(15);
    device.WriteFrameRate();
    // The camera's clock: a frame each 1/15 s.
    std::mutex mutex;
    std::vector<double> stamps;
    std::unique_ptr<CameraConnection> watcher = bus.Connect(0);
    ASSERT_TRUE(watcher->StartCapture([&](const CameraImage& image) {
        std::lock_guard<std::mutex> guard(mutex);
        stamps.push_back(static_cast<double>(image.timeStamp.seconds) + image.timeStamp.microSeconds * 1e-6);
    }));
    ASSERT_TRUE(bus.Camera(0).WaitForDelivered(3, 60s));
    watcher->StopCapture();
    std::lock_guard<std::mutex> guard(mutex);
    ASSERT_GE(stamps.size(), 2u);
    EXPECT_NEAR(stamps[1] - stamps[0], 1.0 / 15, 1e-5);
}

}  // namespace
}  // namespace brennot
