// Live recording of several sources at once: each source's recorder gets
// 640 x 480 frames at 30 frames per second in real time (its own MPEG-4
// encoder on its own writer thread). Reported per run: process CPU time per
// recorded frame (the drawing of the synthetic pictures left out), the largest writer backlog (ring slots waiting),
// frames dropped because a writer fell behind, and whether the run kept up.
//
// BM_RecorderRealTime/N   N sources paced at 30 fps.
// BM_RecorderThroughput   one source fed as fast as the writer takes
//                         frames; gives the sources that fit in real time
//                         on this machine (cores x frames per second per
//                         core / 30).

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/recorder/ChannelRecorder.h"
#include "platform/FileOps.h"
#include "platform/PostedMessages.h"

namespace {

using namespace brennot;

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kFps = 30;
constexpr std::uint32_t kRecordBytes = 84;

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

/// A moving scene in packed 4:2:2: a textured background and a dark moving
/// blob, so that the encoder does the work of a real camera picture.
void drawFrame(std::vector<std::uint8_t>& f, int n, int source)
{
    const int cx = (n * 7 + source * 53) % kW;
    const int cy = (n * 3 + source * 31) % kH;
    for (int y = 0; y < kH; ++y) {
        std::uint8_t* row = f.data() + static_cast<std::size_t>(y) * kW * 2;
        for (int x = 0; x < kW; x += 2) {
            const int dx = x - cx, dy = y - cy;
            const bool blob = dx * dx + dy * dy < 900;
            const auto luma = static_cast<std::uint8_t>(blob ? 40 : 150 + ((x / 8 + y / 8 + n) & 31));
            row[2 * x] = 128;
            row[2 * x + 1] = luma;
            row[2 * x + 2] = 128;
            row[2 * x + 3] = static_cast<std::uint8_t>(luma + ((x * 13 + y * 7) & 3));
        }
    }
}

struct Sources {
    std::filesystem::path folder;
    platform::MessageQueue queue;
    std::vector<std::unique_ptr<ChannelRecorder>> recorders;

    explicit Sources(int n)
    {
        folder = std::filesystem::temp_directory_path() / ("brennot-recorder-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < n; ++i) {
            auto r = std::make_unique<ChannelRecorder>(i, kW, kH);
            r->SetWindow(&queue);
            r->SetRecordingFolder(folder);
            r->SetVideoFileName("Bench" + std::to_string(i) + ".AVI");
            r->SetDataFileName("Bench" + std::to_string(i) + ".bntk");
            r->SetProcessingMode(ProcessingMode::kStandard);
            r->SetSpaceSettings({0, 4'000'000'000ull, 101});
            r->SetRecordingBlocks({0, 0, 0, 0}, {0xD0, 0x07, 0, 0, 1, 0, 0, 0}, kRecordBytes);
            r->SetCommitWaitMicroseconds(0);  // live: never hold the frame thread
            recorders.push_back(std::move(r));
        }
    }
    ~Sources()
    {
        recorders.clear();
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) platform::markWritable(e.path());
        std::filesystem::remove_all(folder, ec);
    }
    bool start()
    {
        for (auto& r : recorders)
            if (r->StartRecording() != kPrepareReady) return false;
        return true;
    }
    void stop(double t, int n)
    {
        for (auto& r : recorders) {
            r->MarkCameraFrame(t, n);
            r->ClearRequest();
            r->UpdateWriting();
            r->StopWriting();
        }
        for (auto& r : recorders) r->WaitUntilWriterIdle(60000);
    }
};

void BM_RecorderRealTime(benchmark::State& state)
{
    const int sources = static_cast<int>(state.range(0));
    const int frames = 2 * kFps;  // two seconds of video per source
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH * 2);
    std::vector<std::uint8_t> record(kRecordBytes, 0);
    double cpuPerFrame = 0, backlog = 0, drops = 0, late = 0;
    for (auto _ : state) {
        Sources s(sources);
        if (!s.start()) {
            state.SkipWithError("the recording could not be prepared");
            return;
        }
        const double cpu0 = processCpuSeconds();
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(1'000'000 / kFps);
        int lateTicks = 0;
        double drawing = 0;
        for (int n = 0; n < frames; ++n) {
            // One frame per source per camera period, as the frame threads deliver them.
            for (int i = 0; i < sources; ++i) {
                ChannelRecorder& r = *s.recorders[static_cast<std::size_t>(i)];
                const double d0 = threadCpuSeconds();
                drawFrame(image, n, i);
                drawing += threadCpuSeconds() - d0;
                r.MarkCameraFrame(n / double(kFps), n + 1);
                if (r.UpdateWriting()) r.CommitFrame(image, record);
                r.AddFloatValue(1.0f);
                r.WriteBinaryRow();
            }
            next += period;
            if (std::chrono::steady_clock::now() > next) ++lateTicks;
            std::this_thread::sleep_until(next);
        }
        s.stop(frames / double(kFps), frames + 1);
        const double cpu = processCpuSeconds() - cpu0 - drawing;
        cpuPerFrame = cpu / (static_cast<double>(frames) * sources);
        int maxBacklog = 0;
        std::uint32_t dropped = 0;
        for (auto& r : s.recorders) {
            maxBacklog = std::max(maxBacklog, r->GetLargestBacklog());
            dropped += r->GetRingDropCount();
        }
        backlog = maxBacklog;
        drops = dropped;
        late = lateTicks;
    }
    state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1e3;
    state.counters["max_backlog"] = backlog;
    state.counters["drops"] = drops;
    state.counters["late_ticks"] = late;
    state.counters["real_time"] = (drops == 0 && backlog < RecorderFrameRing::kSlots) ? 1 : 0;
}
BENCHMARK(BM_RecorderRealTime)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RecorderThroughput(benchmark::State& state)
{
    const int frames = 300;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH * 2);
    std::vector<std::uint8_t> record(kRecordBytes, 0);
    double fps = 0, cpuPerFrame = 0;
    for (auto _ : state) {
        Sources s(1);
        ChannelRecorder& r = *s.recorders[0];
        r.SetCommitWaitMicroseconds(2'000'000);  // never drop: measure the writer
        if (!s.start()) {
            state.SkipWithError("the recording could not be prepared");
            return;
        }
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        double drawing = 0;
        for (int n = 0; n < frames; ++n) {
            const double d0 = threadCpuSeconds();
            drawFrame(image, n, 0);
            drawing += threadCpuSeconds() - d0;
            r.MarkCameraFrame(n / double(kFps), n + 1);
            if (r.UpdateWriting()) r.CommitFrame(image, record);
        }
        s.stop(frames / double(kFps), frames + 1);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        fps = frames / wall;
        cpuPerFrame = (processCpuSeconds() - cpu0 - drawing) / frames;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    state.counters["writer_fps"] = fps;
    state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1e3;
    state.counters["cores"] = cores;
    // Each source has its own writer thread: a source needs 30 frames of
    // its writer per second, and the machine gives cores / cpu-per-frame.
    state.counters["sources_in_real_time"] = fps >= kFps ? std::floor(static_cast<double>(cores) / (cpuPerFrame * kFps))
                                                         : 0.0;
}
BENCHMARK(BM_RecorderThroughput)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
