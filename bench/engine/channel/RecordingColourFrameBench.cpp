// What recording costs a colour camera's frame on its frame thread: one
// engine fed a colour camera's raw pattern (demosaicked into the colour
// working frame, body tracking on), first while nothing is recorded (the
// anchor), then while its recorder writes the video. Timed is the frame
// thread's processor time a frame, so that a wait for the writer (the ring
// full, the writer encoding on its own thread) counts for nothing; the
// "recording_us" counter is the difference, the recording's share of the
// frame: the copy of the working frame for the writer, the labels' pairs,
// the data record and the rows. BM_ColourFrameForTheWriter times that copy
// alone against copying the whole pixels and against packing the frame on
// the frame thread, as was done before the writer packed it;
// BM_WriterPlanesFromColourRows the writer's packing of those rows.

#include <benchmark/benchmark.h>

#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/video/RecordingFrameKernels.h"
#include "platform/FileOps.h"
#include "platform/Volume.h"

namespace brennot {
namespace {

constexpr int kFrames = 8;  // distinct pictures, fed in turn

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct ColourRig {
    ColourRig(int width, int height)
    {
        platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
            return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
        });
        folder = std::filesystem::temp_directory_path() / ("brennot-colour-frame-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine = std::make_unique<ChannelEngine>(context);
        engine->Init(0, width, height);
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(ProcessingMode::kCamera);
        engine->Source().SetSourceRole(kRoleBehavior);
        engine->Source().SetCameraModel(kCameraFireflyMvColor);
        engine->Source().SetCameraFrameSize(width, height);
        engine->Source().SetFirstFramePending();
        engine->Source().SetTrackingType(TrackingType::kBody);
        engine->Recording().SetRecordingFolder(folder);
        engine->Recording().SetOutputFileNames("Colour.AVI", "Colour.bntk", "");
        engine->Recording().SetSettingsRecordSet({10, 0, 0, 0});
        engine->Recording().SetRecordingRate(60);
        // The synthetic scene's grey picture read as the sensor's pattern.
        images.resize(kFrames);
        for (int f = 0; f < kFrames; ++f) {
            images[f].resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            DrawSyntheticGrayFrame(images[f].data(), width, height, static_cast<std::size_t>(width),
                                   static_cast<std::uint64_t>(f));
        }
    }
    ~ColourRig()
    {
        engine->Recording().StopRecording();
        Feed();
        if (ChannelRecorder* r = engine->Recording().Recorder()) r->WaitUntilWriterIdle(60000);
        engine.reset();
        std::error_code ec;
        for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            platform::markWritable(entry.path());
        std::filesystem::remove_all(folder, ec);
        platform::setVolumeQueryHookForTesting({});
    }
    /// One frame as the capture thread hands it over; its processor time.
    double Feed()
    {
        engine->Recording().WaitForRecorderRoom();
        const double t0 = ThreadCpuSeconds();
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->OnCameraFrame(images[counter % kFrames].data(), counter + 1, CameraTimeStamp{}, 0);
        }
        ++counter;
        return ThreadCpuSeconds() - t0;
    }
    /// The median processor time of `frames` frames, in microseconds.
    double MedianFrameUs(int frames)
    {
        std::vector<double> t;
        for (int i = 0; i < frames; ++i) t.push_back(Feed());
        std::nth_element(t.begin(), t.begin() + frames / 2, t.end());
        return t[static_cast<std::size_t>(frames / 2)] * 1e6;
    }

    std::filesystem::path folder;
    EngineContext context;
    std::unique_ptr<ChannelEngine> engine;
    std::vector<std::vector<std::uint8_t>> images;
    std::uint32_t counter = 0;
};

/// The step itself: a colour working frame made ready for the writer, into
/// buffers that come round as the ring's slots do (cold): 0 packed to 4:2:2
/// on the frame thread, 1 its rows copied whole (B, G, R, x), 2 their B, G,
/// R copied (what the writer packs, as the engine does).
void BM_ColourFrameForTheWriter(benchmark::State& state)
{
    const int way = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> frame(row * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
    const int upperRows = (height + 1) / 2;
    std::vector<std::vector<std::uint8_t>> slots(
        80, std::vector<std::uint8_t>(row * static_cast<std::size_t>(upperRows), 1));
    std::size_t next = 0;
    for (auto _ : state) {
        std::uint8_t* upper = slots[next].data();
        std::uint8_t* lower = slots[next + 1].data();
        next = (next + 2) % slots.size();
        const std::size_t outRow = way == 2 ? static_cast<std::size_t>(width) * 3 : row;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = frame.data() + static_cast<std::size_t>(y) * row;
            std::uint8_t* out = y < upperRows ? upper + static_cast<std::size_t>(y) * outRow
                                              : lower + static_cast<std::size_t>(y - upperRows) * outRow;
            if (way == 0)
                PackBgrxRowToUyvy(in, upper + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 2, width);
            else if (way == 1)
                std::memcpy(out, in, row);
            else
                CopyBgrxRowAsBgr(in, out, width);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_ColourFrameForTheWriter)
    ->ArgsProduct({{0, 1, 2}, {1280}, {1024}})
    ->ArgsProduct({{0, 1, 2}, {1920}, {1080}})
    ->Unit(benchmark::kMicrosecond);

/// The writer's side: a colour frame's B, G, R rows packed two by two and
/// turned into the encoder's 4:2:0 planes, as the writer thread does.
void BM_WriterPlanesFromColourRows(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> bgr(w * 3 * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
    std::vector<std::uint8_t> planes(w * static_cast<std::size_t>(height) * 3 / 2), pair(w * 4);
    for (auto _ : state) {
        std::uint8_t* y = planes.data();
        std::uint8_t* u = y + w * static_cast<std::size_t>(height);
        std::uint8_t* v = u + (w / 2) * static_cast<std::size_t>(height / 2);
        for (int row = 0; row + 1 < height; row += 2) {
            PackBgrRowToUyvy(bgr.data() + w * 3 * static_cast<std::size_t>(row), pair.data(), width);
            PackBgrRowToUyvy(bgr.data() + w * 3 * static_cast<std::size_t>(row + 1), pair.data() + w * 2, width);
            const std::size_t at = static_cast<std::size_t>(row / 2) * (w / 2);
            UyvyRowPairToYuv420(pair.data(), pair.data() + w * 2, width, y + w * static_cast<std::size_t>(row),
                                y + w * static_cast<std::size_t>(row + 1), u + at, v + at);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bgr.size()));
}
BENCHMARK(BM_WriterPlanesFromColourRows)->Args({1280, 1024})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_ColourFrameRecording(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    for (auto _ : state) {
        ColourRig rig(width, height);
        rig.MedianFrameUs(30);  // the first frames size the buffers
        const double idle = rig.MedianFrameUs(120);
        if (rig.engine->Recording().StartRecordingNow() != kPrepareReady) {
            state.SkipWithError("the recording could not be started");
            return;
        }
        rig.MedianFrameUs(30);
        const double recording = rig.MedianFrameUs(120);
        state.SetIterationTime(recording * 1e-6);
        state.counters["frame_us_not_recording"] = idle;
        state.counters["frame_us_recording"] = recording;
        state.counters["recording_us"] = recording - idle;
        state.counters["recording_share"] = (recording - idle) / recording;
    }
}
BENCHMARK(BM_ColourFrameRecording)
    ->Args({1280, 1024})
    ->Args({1920, 1080})
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
}  // namespace brennot
