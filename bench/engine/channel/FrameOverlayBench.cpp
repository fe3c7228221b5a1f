// Per-frame cost of the label overlay with eight sources: every source burns
// the time code (a new text each frame), the file name and the Nth-frame tag
// into its recording frame and, on refreshed frames, into its display frame.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/channel/FrameOverlay.h"

namespace brennot {
namespace {

struct Source {
  Source(int width, int height)
      : w(width), h(height), display(static_cast<std::size_t>(w) * h * 4, 90),
        recording(static_cast<std::size_t>(w) * h * 2, 128) {
    params.setShowTimecode(true);
    params.setTimecodeFormat(2);
    params.setShowFrameNumber(true);
    params.setShowFileName(true);
    params.setFileNameLocation(4);
    params.setShowNthFrameTag(true);
    params.setSyncPulseEveryNthFrame(3);
    params.setNthFrameTagLocation(2);
    overlay.setupLabels({w, h, 0, 6}, params);
  }
  int w, h;
  std::vector<std::uint8_t> display, recording;
  DisplayParams params;
  FrameOverlay overlay;
};

void BM_EightSourceOverlay(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = width * 3 / 4;
  const bool refreshed = state.range(1) != 0;
  std::vector<Source> sources;
  sources.reserve(8);
  for (int i = 0; i < 8; ++i) sources.emplace_back(width, height);
  std::uint32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    for (Source& s : sources) {
      OverlayFrameInfo info;
      info.processingMode = 6;
      info.frameCounter = frame;
      info.pulseFrame = frame % 3 == 0;
      info.recorder.currentTimeSeconds = frame / 30.0;
      info.recorder.currentFileName = "session_0001";
      s.overlay.drawRecordingLabels({s.recording.data(), s.w, s.h, 2}, s.params, info);
      if (refreshed) s.overlay.drawDisplayLabels({s.display.data(), s.w, s.h, 4}, s.params, info);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 8);  // frames
  state.counters["us_per_source_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 8, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EightSourceOverlay)
    ->ArgsProduct({{320, 640}, {0, 1}})
    ->ArgNames({"width", "refreshed"})
    ->Unit(benchmark::kMicrosecond);

void BM_BlitTimecodeLabel(benchmark::State& state) {
  const int w = 640, h = 480;
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4, 50);
  std::vector<std::uint8_t> label(384 * 20 * 4, 0);
  for (std::size_t i = 0; i < label.size(); i += 7) label[i] = 200;
  for (auto _ : state) {
    blitLabelAt({frame.data(), w, h, 4}, label.data(), 384, 20, w - 384, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(label.size()));
}
BENCHMARK(BM_BlitTimecodeLabel);

}  // namespace
}  // namespace brennot
