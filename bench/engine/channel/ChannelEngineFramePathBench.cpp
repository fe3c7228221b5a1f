// Eight 640 x 480 sources through the live frame path at full speed (no
// tracking): frames per second per source and in total.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"

namespace brennot {
namespace {

constexpr int kSources = 8;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFramesPerSource = 16;

/// Eight initialised engines opened as live grey cameras, and pre-drawn
/// synthetic images for each.
struct Rig {
    Rig()
    {
        context.lastEnabledSourceIndex = kSources - 1;
        for (int i = 0; i < kSources; ++i) {
            engines[i] = std::make_unique<ChannelEngine>(context);
            engines[i]->Init(i, kWidth, kHeight);
            std::lock_guard<ChannelEngine> guard(*engines[i]);
            engines[i]->Source().SetSourceKind(kInputCamera);
            engines[i]->Source().SetProcessingMode(ProcessingMode::kStandard);
            engines[i]->Source().SetSourceRole(kRoleBehavior);
            engines[i]->Source().SetCameraModel(kCameraFireflyMvMono);
            engines[i]->Source().SetCameraFrameSize(kWidth, kHeight);
            engines[i]->Source().SetFirstFramePending();
            images[i].resize(kFramesPerSource);
            for (int f = 0; f < kFramesPerSource; ++f) {
                images[i][f].resize(static_cast<std::size_t>(kWidth) * kHeight);
                DrawSyntheticGrayFrame(images[i][f].data(), kWidth, kHeight, kWidth,
                                       static_cast<std::uint64_t>(f * 7 + i));
            }
        }
    }

    void Feed(int source, std::uint32_t counter)
    {
        ChannelEngine& e = *engines[source];
        auto& frame = images[source][counter % kFramesPerSource];
        std::lock_guard<ChannelEngine> guard(e);
        e.OnCameraFrame(frame.data(), counter, CameraTimeStamp{}, 0);
    }

    EngineContext context;
    std::array<std::unique_ptr<ChannelEngine>, kSources> engines;
    std::array<std::vector<std::vector<std::uint8_t>>, kSources> images;
    std::array<std::uint32_t, kSources> counters{};
};

Rig& SharedRig()
{
    static Rig rig;
    return rig;
}

/// One thread hands a frame to each of the eight sources in turn.
void BM_EightSourcesOneThread(benchmark::State& state)
{
    Rig& rig = SharedRig();
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int s = 0; s < kSources; ++s) rig.Feed(s, rig.counters[s]++);
        frames += kSources;
    }
    state.counters["fps_total"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["fps_per_source"] = benchmark::Counter(static_cast<double>(frames) / kSources,
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EightSourcesOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Each source on its own frame thread, as the program runs them.
void BM_EightSourcesOwnThreads(benchmark::State& state)
{
    Rig& rig = SharedRig();
    const int source = state.thread_index();
    std::int64_t frames = 0;
    for (auto _ : state) {
        rig.Feed(source, rig.counters[static_cast<std::size_t>(source)]++);
        ++frames;
    }
    // Summed over the threads: the total; averaged: per source.
    state.counters["fps_total"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["fps_per_source"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_EightSourcesOwnThreads)->Threads(kSources)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace brennot
