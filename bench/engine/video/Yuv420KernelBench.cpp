// A 640 x 480 4:2:0 picture into the engine's 4-byte working layout: our
// kernel in each form the processor has, against swscale's route (the
// converter with the kernel forbidden) and the converter as it runs, and
// the cost of the start-up check. Every rate is reported as the counter
// "frames_per_second".

#include "engine/video/PictureConverter.h"
#include "engine/video/Yuv420Kernel.h"

#include "BenchPicture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace brennot::video {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;

void Rate(benchmark::State& state)
{
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}

// arg: 0 plain, 1 SSE2, 2 AVX2.
void BM_Yuv420Kernel(benchmark::State& state)
{
    const auto form = static_cast<KernelForm>(state.range(0));
    if (!KernelFormRuns(form)) {
        state.SkipWithError("this processor lacks the form");
        return;
    }
    const BenchPicture p(AV_PIX_FMT_YUV420P, false);
    const YuvPlanes planes{p.frame->data[0],     p.frame->data[1],     p.frame->data[2],
                           p.frame->linesize[0], p.frame->linesize[1], p.frame->linesize[2]};
    const Yuv420Coefficients c = Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_DEFAULT));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 4);
    for (auto _ : state) {
        ConvertYuv420ToBgr0(planes, kW, kH, out.data(), kW * 4, c, form);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Yuv420Kernel)->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// arg: 0 swscale's route, 1 the converter with the kernel allowed.
void BM_Yuv420Converter(benchmark::State& state)
{
    const bool kernel = state.range(0) != 0;
    if (PictureConverter::UseYuv420Kernel(kernel) != kernel) {
        state.SkipWithError("the kernel is not in use here");
        PictureConverter::UseYuv420Kernel(true);
        return;
    }
    const BenchPicture p(AV_PIX_FMT_YUV420P, false);
    PictureConverter converter;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 4);
    for (auto _ : state) {
        converter.Convert(*p.frame, PixelLayout::kBgrx32, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PictureConverter::UseYuv420Kernel(true);
    Rate(state);
}
BENCHMARK(BM_Yuv420Converter)->ArgName("kernel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The once-per-process comparison with swscale on every combination.
void BM_Yuv420Check(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(PictureConverter::RecheckYuv420Kernel());
}
BENCHMARK(BM_Yuv420Check)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brennot::video
