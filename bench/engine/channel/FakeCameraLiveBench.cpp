// Eight live sources fed by Aravis's simulated GenICam camera ("Fake", in
// process; nothing on the network) through the whole live road: the camera
// layer's stream threads, the frame hand-off, the capture threads and the
// engines. The cameras run free at 60 frames per second; the benchmark shows
// whether every source keeps pace (frames processed per source per second)
// and how many images the hand-off had to pass over.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/AravisCameraBackend.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot {
namespace {

constexpr int kSources = 8;
constexpr int kCameraRate = 60;

struct FakeRig {
    FakeRig()
    {
        AravisDiscoverySettings settings;
        settings.usb3Vision = false;
        settings.gigEVision = false;
        settings.fakeCamera = true;
        settings.fakeCameraCopies = kSources;
        settings.freeRunning = true;
        bus = std::make_unique<AravisCameraBackend>(settings);
        channels.SetSourceCount(kSources);
        channels.SetVideoConfiguration(kVideoConfigCameras);
        for (int i = 0; i < kSources; ++i) channels.SetCameraEnabled(i, true);
        channels.CountEnabledSources();
        EnumerateCameras(*bus, kSources, cameras);
        context.lastEnabledSourceIndex = kSources - 1;
        CameraSettingsRecord rate;
        rate.frameRate = kCameraRate;
        for (int i = 0; i < kSources; ++i) {
            SourceChannel* slot = channels.CreateSource(i, 640, 480);
            if (!slot) continue;
            slot->SetSourceKind(kInputCamera);
            slot->SetCameraSettings(rate);
            if (slot->OpenCamera(*bus, cameras, handOff)) ++open;
        }
        channels.SetActiveSources(0, kSources - 1);
    }
    ~FakeRig() { handOff.Shutdown(); }

    std::uint64_t Processed(int i) const
    {
        const SourceChannel* s = channels.Slot(i);
        return s && s->Engine() ? s->Engine()->FrameStats().cameraFramesProcessed : 0;
    }

    EngineContext context;
    SourceChannels channels{context};
    FrameHandOff handOff{channels};
    std::unique_ptr<AravisCameraBackend> bus;
    CameraList cameras;
    int open = 0;
};

void BM_EightFakeCamerasLive(benchmark::State& state)
{
    FakeRig rig;
    if (rig.open != kSources) {
        state.SkipWithError("not every Fake camera opened");
        return;
    }
    std::array<std::uint64_t, kSources> start{};
    for (int i = 0; i < kSources; ++i) start[i] = rig.Processed(i);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // One iteration: every source has processed another ten frames.
        std::array<std::uint64_t, kSources> target{};
        for (int i = 0; i < kSources; ++i) target[i] = rig.Processed(i) + 10;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < kSources; ++i)
            while (rig.Processed(i) < target[i] && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::uint64_t frames = 0, timeouts = 0;
    for (int i = 0; i < kSources; ++i) {
        frames += rig.Processed(i) - start[i];
        timeouts += rig.handOff.CaptureTimeouts(i);
    }
    state.counters["fps_per_source"] = static_cast<double>(frames) / kSources / seconds;
    state.counters["camera_rate"] = kCameraRate;
    state.counters["capture_timeouts"] = static_cast<double>(timeouts);
}
BENCHMARK(BM_EightFakeCamerasLive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace brennot
