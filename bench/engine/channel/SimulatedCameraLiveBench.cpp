// Eight simulated GenICam cameras at 60 frames per second, grey ones and
// colour ones (giving their sensor's colour pattern), through the
// program's whole live road: the camera layer (each camera's device and its
// clock thread), the frame hand-off, the capture threads and the engines with
// body tracking, four of them recording (their writer threads encode the
// video), and the render thread. At 1280 x 1024 and 1920 x 1080.
//
// Reported over five seconds after two of warm-up: the cores the process
// used, the frames that were late (images the hand-off passed over because
// the engine had not yet taken the one before), and the longest frame a
// capture thread spent handing to its engine. Each is printed against its
// budget: at 1920 x 1080 at most 3 cores, at 1280 x 1024 under 1.2, no late
// frame, the longest frame under half the period. The anchor, measured in the
// same run, is the eight simulated cameras alone drawing their pictures into
// nothing: the camera layer's own cost, which real cameras do not put on the
// processor; "cores_program" is what the program adds to it.

#include <benchmark/benchmark.h>

#include <ctime>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "platform/FileOps.h"
#include "platform/Volume.h"

namespace brennot {
namespace {

constexpr int kSources = 8;
constexpr int kRecording = 4;
constexpr int kFps = 60;
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr auto kMeasured = std::chrono::seconds(5);

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Process cores used while `run` lasts.
template <class Run>
double CoresDuring(Run run)
{
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return (CpuSeconds() - cpu0) / wall;
}

/// A grey camera, or a colour one giving its sensor's colour pattern (which
/// the engine turns into a colour working frame, and its recorder packs).
SimulatedCamera::Description Camera(int i, int width, int height, bool colour)
{
    SimulatedCamera::Description d;
    d.modelName = "Simulated GenICam";
    d.serialNumber = 9100 + i;
    d.framesPerSecond = kFps;
    d.genicam = true;
    d.maxWidth = width;
    d.maxHeight = height;
    d.pixelFormats = colour ? kPixelFormatRaw8 : kPixelFormatMono8;
    d.rawPattern = colour ? BayerPattern::kRGGB : BayerPattern::kNone;
    return d;
}

struct LiveRig {
    LiveRig(int width, int height, bool colour)
    {
        platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
            return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
        });
        folder = std::filesystem::temp_directory_path() / ("brennot-live-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kSources; ++i) bus.AddCamera(Camera(i, width, height, colour));
        channels.SetSourceCount(kSources);
        channels.SetVideoConfiguration(kVideoConfigCameras);
        for (int i = 0; i < kSources; ++i) channels.SetCameraEnabled(i, true);
        channels.CountEnabledSources();
        EnumerateCameras(bus, kSources, cameras);
        context.lastEnabledSourceIndex = kSources - 1;
        CameraSettingsRecord rate;
        rate.frameRate = kFps;
        for (int i = 0; i < kSources; ++i) {
            SourceChannel* slot = channels.CreateSource(i, width, height);
            if (!slot) continue;
            slot->SetSourceKind(kInputCamera);
            slot->SetCameraSettings(rate);
            {
                std::lock_guard<ChannelEngine> guard(*slot->Engine());
                slot->Engine()->Source().SetTrackingType(TrackingType::kBody);
            }
            if (slot->OpenCamera(bus, cameras, handOff)) ++open;
        }
        channels.SetActiveSources(0, kSources - 1);
    }
    ~LiveRig()
    {
        handOff.Shutdown();
        std::error_code ec;
        for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            platform::markWritable(entry.path());
        std::filesystem::remove_all(folder, ec);
        platform::setVolumeQueryHookForTesting({});
    }

    bool StartRecordings()
    {
        for (int i = 0; i < kRecording; ++i) {
            ChannelEngine& e = *channels.Slot(i)->Engine();
            std::lock_guard<ChannelEngine> guard(e);
            const std::string base = "Live" + std::to_string(i);
            e.Recording().SetRecordingFolder(folder);
            if (!e.Recording().SetOutputFileNames(base + ".AVI", base + ".bntk", "")) return false;
            e.Recording().SetSettingsRecordSet({10, 0, 0, 0});
            // As the program's windows and settings files do: the sources' kind was
            // set while the engine still had its default rate.
            e.Recording().SetRecordingRate(kFps);
            if (e.Recording().StartRecordingNow() != kPrepareReady) return false;
        }
        return true;
    }
    void StopRecordings()
    {
        for (int i = 0; i < kRecording; ++i) {
            ChannelEngine& e = *channels.Slot(i)->Engine();
            std::lock_guard<ChannelEngine> guard(e);
            e.Recording().StopRecording();
        }
    }
    std::uint64_t Late() const
    {
        std::uint64_t n = 0;
        for (int i = 0; i < kSources; ++i) n += handOff.ImagesPassedOver(i);
        return n;
    }
    std::uint64_t Handed() const
    {
        std::uint64_t n = 0;
        for (int i = 0; i < kSources; ++i) n += handOff.FramesHandedOver(i);
        return n;
    }

    std::filesystem::path folder;
    EngineContext context;
    SourceChannels channels{context};
    FrameHandOff handOff{channels};
    SimulatedCameraBackend bus;
    CameraList cameras;
    int open = 0;
};

/// The anchor: eight cameras of the size drawing their pictures, nobody
/// taking them.
double CamerasAloneCores(int width, int height, bool colour)
{
    std::array<std::unique_ptr<SimulatedCamera>, kSources> cameras;
    for (int i = 0; i < kSources; ++i) {
        cameras[i] = std::make_unique<SimulatedCamera>(Camera(i, width, height, colour));
        ImageModeSettings mode;
        mode.pixelFormat = colour ? kPixelFormatRaw8 : kPixelFormatMono8;
        mode.width = width;
        mode.height = height;
        cameras[i]->SetImageMode(mode);
        cameras[i]->SetFramesPerSecond(kFps);
    }
    return CoresDuring([&] {
        for (auto& c : cameras) c->StartCapture([](const CameraImage&) {});
        std::this_thread::sleep_for(kMeasured);
        for (auto& c : cameras) c->StopCapture();
    });
}

void RunEightCamerasFourRecording(benchmark::State& state, bool colour)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const double coreBudget = width * height > 1280 * 1024 ? 3.0 : 1.2;
    const double periodMs = 1000.0 / kFps;
    for (auto _ : state) {
        const double anchor = CamerasAloneCores(width, height, colour);
        LiveRig rig(width, height, colour);
        if (rig.open != kSources) {
            state.SkipWithError("not every simulated camera opened");
            return;
        }
        if (!rig.StartRecordings()) {
            state.SkipWithError("the recordings could not be started");
            return;
        }
        // The first frames size the buffers and the recorders' rings.
        std::this_thread::sleep_for(kWarmUp);
        const std::uint64_t late0 = rig.Late(), handed0 = rig.Handed();
        rig.handOff.ResetLongestFrames();
        const double cores = CoresDuring([] { std::this_thread::sleep_for(kMeasured); });
        const std::uint64_t late = rig.Late() - late0;
        const std::uint64_t handed = rig.Handed() - handed0;
        double longestMs = 0.0;
        for (int i = 0; i < kSources; ++i)
            longestMs = std::max(longestMs, static_cast<double>(rig.handOff.LongestFrameMicros(i)) / 1000.0);
        rig.StopRecordings();
        double recorded = 0.0;
        for (int i = 0; i < kRecording; ++i) {
            ChannelRecorder* r = rig.channels.Slot(i)->Engine()->Recording().Recorder();
            if (!r) continue;
            r->WaitUntilWriterIdle(20000);
            recorded += r->GetVideoFramesWritten();
        }
        state.counters["frames_recorded"] = recorded;
        state.counters["cores"] = cores;
        state.counters["cores_cameras_alone"] = anchor;
        state.counters["cores_program"] = cores - anchor;
        state.counters["cores_vs_budget"] = cores / coreBudget;
        state.counters["frames_handed"] = static_cast<double>(handed);
        state.counters["frames_late"] = static_cast<double>(late);
        state.counters["longest_frame_ms"] = longestMs;
        state.counters["longest_vs_half_period"] = longestMs / (periodMs / 2.0);
    }
}
void BM_EightSimulatedCamerasFourRecording(benchmark::State& state) { RunEightCamerasFourRecording(state, false); }
BENCHMARK(BM_EightSimulatedCamerasFourRecording)
    ->Args({1280, 1024})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with colour cameras: each frame is demosaicked into the colour
// working frame, and a recording source hands its pixels to the recorder.
void BM_EightSimulatedColourCamerasFourRecording(benchmark::State& state) { RunEightCamerasFourRecording(state, true); }
BENCHMARK(BM_EightSimulatedColourCamerasFourRecording)
    ->Args({1280, 1024})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace brennot
