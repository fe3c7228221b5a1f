// Per-frame cost of the label overlay with eight sources: every source burns
// the time code (a new text each frame), the file name and the Nth-frame tag
// into its recording frame and, on refreshed frames, into its display frame.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/display/FrameOverlay.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"

namespace brennot {
namespace {

// One simulated source: it owns both target buffers, the label settings and the overlay. The
// constructor allocates and configures all of it, so none of that cost falls inside a timed loop.
struct Source {
    Source(int width, int height)
        : w(width),
          h(height),
          display(static_cast<std::size_t>(w) * h * 4, 90),
          recording(static_cast<std::size_t>(w) * h * 2, 128)
    {
        params.SetShowTimecode(true);
        params.SetTimecodeFormat(2);
        params.SetShowFrameNumber(true);
        params.SetShowFileName(true);
        params.SetFileNameLocation(4);
        params.SetShowNthFrameTag(true);
        params.SetSyncPulseEveryNthFrame(3);
        params.SetNthFrameTagLocation(2);
        // Takes the finished settings, so the setters above come first; the same params object is
        // passed again to each draw call.
        overlay.SetupLabels({w, h, 0, ProcessingMode::kCamera}, params);
    }
    // Must stay declared before the buffers: members are initialised in declaration order, and the
    // buffer sizes are computed from w and h.
    int w, h;
    // Display uses 4 bytes per pixel and recording 2, matching the last value of the views passed
    // to the draw calls. At 320 x 240 that is 307200 and 153600 bytes.
    std::vector<std::uint8_t> display, recording;
    DisplayParams params;
    FrameOverlay overlay;
};

void BM_EightSourceOverlay(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = width * 3 / 4;
    const bool refreshed = state.range(1) != 0;
    std::vector<Source> sources;
    // Reserving up front keeps emplace_back from reallocating and relocating sources that are
    // already set up.
    sources.reserve(8);
    for (int i = 0; i < 8; ++i) sources.emplace_back(width, height);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Incremented before use, so the first frame is 1 and frame 0 is never drawn.
        ++frame;
        for (Source& s : sources) {
            OverlayFrameInfo info;
            info.processingMode = ProcessingMode::kCamera;
            info.frameCounter = frame;
            // The 3 matches the interval given to SetSyncPulseEveryNthFrame in Source, so frames
            // 3, 6, 9 and so on are pulse frames.
            info.pulseFrame = frame % 3 == 0;
            // Advances by 1/30 s per frame, for example 1.5 at frame 45, while the file name stays
            // constant.
            info.recorder.currentTimeSeconds = frame / 30.0;
            info.recorder.currentFileName = "session_0001";
            s.overlay.DrawRecordingLabels({s.recording.data(), s.w, s.h, 2}, s.params, info);
            if (refreshed) s.overlay.DrawDisplayLabels({s.display.data(), s.w, s.h, 4}, s.params, info);
        }
        // Makes the compiler treat the pixel writes as observable, so it can't discard the
        // drawing.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 8);  // frames
    // An inverted rate: elapsed time divided by source frames, where 1000 iterations count as
    // 8000. The factor must follow the number of sources.
    state.counters["us_per_source_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 8, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EightSourceOverlay)
    ->ArgsProduct({{320, 640}, {0, 1}})
    ->ArgNames({"width", "refreshed"})
    ->Unit(benchmark::kMicrosecond);

void BM_BlitTimecodeLabel(benchmark::State& state)
{
    const int w = 640, h = 480;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4, 50);
    std::vector<std::uint8_t> label(384 * 20 * 4, 0);
    // A step of 7 shares no factor with the 4 bytes per pixel, so the set bytes fall on offsets 0,
    // 3, 2, 1 in turn and reach all four channels.
    for (std::size_t i = 0; i < label.size(); i += 7) label[i] = 200;
    for (auto _ : state) {
        // The offset is 640 - 384 = 256, so the label ends exactly at the right edge of the frame.
        BlitLabelAt({frame.data(), w, h, 4}, label.data(), 384, 20, w - 384, 0);
        benchmark::ClobberMemory();
    }
    // Counts label bytes, 384 * 20 * 4 = 30720 per iteration, not the size of the frame.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(label.size()));
}
BENCHMARK(BM_BlitTimecodeLabel);

// Eight 640 x 480 engines through the live frame path (no tracking), with
// the labels shown (argument 1) or hidden (0): the difference is what the
// overlay composition adds to each source's frame.
void BM_EightSourcePathWithLabels(benchmark::State& state)
{
    constexpr int kSources = 8, kW = 640, kH = 480;
    const bool labels = state.range(0) != 0;
    // Declared before the engines, so it is destroyed after them.
    EngineContext context;
    context.lastEnabledSourceIndex = kSources - 1;
    std::array<std::unique_ptr<ChannelEngine>, kSources> engines;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
    DrawSyntheticGrayFrame(image.data(), kW, kH, kW, 3);
    for (int i = 0; i < kSources; ++i) {
        engines[i] = std::make_unique<ChannelEngine>(context);
        engines[i]->Init(i, kW, kH);
        // Held to the end of the loop body, so the settings below are made under the engine's own
        // lock; Init has already run without it.
        std::lock_guard<ChannelEngine> guard(*engines[i]);
        engines[i]->Source().SetSourceKind(kInputCamera);
        engines[i]->Source().SetProcessingMode(ProcessingMode::kStandard);
        engines[i]->Source().SetSourceRole(kRoleBehavior);
        engines[i]->Source().SetCameraModel(kCameraFireflyMvMono);
        engines[i]->Source().SetCameraFrameSize(kW, kH);
        engines[i]->Source().SetFrameRate(20);  // every frame refreshed
        // Only the three show switches follow the argument; format and location are the same in
        // both runs, which keeps the runs comparable.
        engines[i]->Display().SetShowTimecode(labels);
        engines[i]->Display().SetTimecodeFormat(2);
        engines[i]->Display().SetShowFrameNumber(labels);
        engines[i]->Display().SetShowFileName(labels);
        engines[i]->Display().SetFileNameLocation(4);
        engines[i]->Source().SetFirstFramePending();
    }
    std::uint32_t counter = 0;
    for (auto _ : state) {
        ++counter;
        for (auto& e : engines) {
            // Engines run one after another on this thread, and taking each lock is part of the
            // measured time.
            std::lock_guard<ChannelEngine> guard(*e);
            e->OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSources);
    state.counters["us_per_source_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSources, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Engines shut down first, while the context's threads have not yet been told to stop.
    for (auto& e : engines) e->Shutdown();
    context.StopThreads();
}
BENCHMARK(BM_EightSourcePathWithLabels)->Arg(0)->Arg(1)->ArgName("labels")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brennot
