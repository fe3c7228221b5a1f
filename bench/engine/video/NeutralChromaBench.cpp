// The colour kernels on grey footage (chroma 128 throughout, as monochrome
// and infrared cameras recorded through a colour codec give) and on colour
// pictures, 640 x 480, with the luma-only form for neutral chroma and without
// it (every row through the full arithmetic, as before that form existed).
// Every rate is reported as the counter "frames_per_second".

#include "engine/video/SubsampledYuvKernel.h"
#include "engine/video/Yuv420Kernel.h"
#include "engine/video/Yuv444Kernel.h"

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

bool Runs(benchmark::State& state, KernelForm form)
{
    if (KernelFormRuns(form)) return true;
    state.SkipWithError("this processor lacks the form");
    return false;
}

// args: form (1 SSE2, 2 AVX2), grey (0 colour, 1 neutral chroma), luma-only
// form (0 off, 1 on).
void BM_Yuv420Neutral(benchmark::State& state)
{
    const auto form = static_cast<KernelForm>(state.range(0));
    if (!Runs(state, form)) return;
    const BenchPicture p(AV_PIX_FMT_YUV420P, state.range(1) != 0);
    const auto neutral = state.range(2) != 0 ? NeutralChroma::kDetect : NeutralChroma::kIgnore;
    const Yuv420Coefficients c = Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_DEFAULT));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 4);
    for (auto _ : state) {
        ConvertYuv420ToBgr0(p.Planes(), kW, kH, out.data(), kW * 4, c, form, neutral);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Yuv420Neutral)
    ->ArgNames({"form", "grey", "lumaOnly"})
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Video-range 4:2:2 (each row its own chroma row), as the subsampled kernel
// converts it: the 4:2:0 kernel row by row. Same arguments.
void BM_Yuv422Neutral(benchmark::State& state)
{
    const auto form = static_cast<KernelForm>(state.range(0));
    if (!Runs(state, form)) return;
    const BenchPicture p(AV_PIX_FMT_YUV422P, state.range(1) != 0);
    const auto neutral = state.range(2) != 0 ? NeutralChroma::kDetect : NeutralChroma::kIgnore;
    const Yuv420Coefficients c = Yuv420Coefficients::VideoRange(sws_getCoefficients(SWS_CS_DEFAULT));
    const YuvPlanes in = p.Planes();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 4);
    for (auto _ : state) {
        for (std::ptrdiff_t i = 0; i < kH; ++i) {
            const YuvPlanes row{in.y + i * in.yStride, in.u + i * in.uStride, in.v + i * in.vStride, 0, 0, 0};
            ConvertYuv420ToBgr0(row, kW, 1, out.data() + i * kW * 4, 0, c, form, neutral);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Yuv422Neutral)
    ->ArgNames({"form", "grey", "lumaOnly"})
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Video-range 4:4:4 by its own kernel. Same arguments.
void BM_Yuv444Neutral(benchmark::State& state)
{
    const auto form = static_cast<KernelForm>(state.range(0));
    if (!Runs(state, form)) return;
    const BenchPicture p(AV_PIX_FMT_YUV444P, state.range(1) != 0);
    const auto neutral = state.range(2) != 0 ? NeutralChroma::kDetect : NeutralChroma::kIgnore;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 4);
    for (auto _ : state) {
        Yuv444ToBgr0(p.Planes(), out.data(), kW * 4, kW, kH, form, Yuv444Range::kVideo, neutral);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Yuv444Neutral)
    ->ArgNames({"form", "grey", "lumaOnly"})
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brennot::video
