// 640 x 480 4:4:4 pictures into the working layout B, G, R, 0: swscale's
// routes (video range: G, B, R planes by the point filter, then
// interleaved; full range: packed) beside our kernel in each form this
// processor runs, and the one-off check of the kernel against swscale. Rates are the counter "frames_per_second".

#include "engine/video/PictureConverter.h"
#include "engine/video/Yuv444Kernel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace brennot::video {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kStride = 704;  // a decoder's padded rows

// A smooth picture with noise, like a frame of an open-field video.
const std::vector<std::uint8_t>& Planes()
{
    static const std::vector<std::uint8_t> planes = [] {
        std::vector<std::uint8_t> p(3 * static_cast<std::size_t>(kStride) * kH);
        std::mt19937 rng(1);
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    p[(static_cast<std::size_t>(c) * kH + y) * kStride + x] = static_cast<std::uint8_t>(
                        (c == 0 ? 40 + (x + y) / 8 : 128 + (x - y) / 32) + rng() % 8);
        return p;
    }();
    return planes;
}

const std::uint8_t* Plane(int c) { return Planes().data() + static_cast<std::size_t>(c) * kStride * kH; }

void BM_Yuv444SwscalePlanes(benchmark::State& state)
{
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUV444P, kW, kH, AV_PIX_FMT_GBRP, SWS_POINT, nullptr, nullptr,
                                     nullptr);
    std::vector<std::uint8_t> planes(3 * static_cast<std::size_t>(kW) * kH), out(4 * static_cast<std::size_t>(kW) * kH);
    const std::uint8_t* src[4] = {Plane(0), Plane(1), Plane(2), nullptr};
    const int srcStride[4] = {kStride, kStride, kStride, 0};
    const std::size_t n = static_cast<std::size_t>(kW) * kH;
    std::uint8_t* dst[4] = {planes.data(), planes.data() + n, planes.data() + 2 * n, nullptr};
    const int dstStride[4] = {kW, kW, kW, 0};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, kH, dst, dstStride);
        InterleaveBgr0(dst[1], dst[0], dst[2], out.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(sws);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Yuv444SwscalePlanes)->Unit(benchmark::kMicrosecond);

// Full range (YUVJ) goes to packed B, G, R, x, the fourth byte then cleared.
void BM_Yuv444SwscaleFullRangePacked(benchmark::State& state)
{
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUVJ444P, kW, kH, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr,
                                     nullptr);
    std::vector<std::uint8_t> out(4 * static_cast<std::size_t>(kW) * kH);
    const std::uint8_t* src[4] = {Plane(0), Plane(1), Plane(2), nullptr};
    const int srcStride[4] = {kStride, kStride, kStride, 0};
    std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {4 * kW, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, kH, dst, dstStride);
        for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 0;
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(sws);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Yuv444SwscaleFullRangePacked)->Unit(benchmark::kMicrosecond);

// form: 0 plain, 1 SSE2, 2 AVX2; full: the full range's factors.
void BM_Yuv444Kernel(benchmark::State& state)
{
    const auto form = static_cast<KernelForm>(state.range(0));
    const auto range = state.range(1) != 0 ? Yuv444Range::kFull : Yuv444Range::kVideo;
    if (!KernelFormRuns(form)) {
        state.SkipWithError("this processor does not run the form");
        return;
    }
    std::vector<std::uint8_t> out(4 * static_cast<std::size_t>(kW) * kH);
    const YuvPlanes in{Plane(0), Plane(1), Plane(2), kStride, kStride, kStride};
    for (auto _ : state) {
        Yuv444ToBgr0(in, out.data(), 4 * kW, kW, kH, form, range);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(KernelFormName(form));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Yuv444Kernel)->ArgNames({"form", "full"})->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The check a process makes before its first 4:4:4 picture of a range.
void BM_Yuv444KernelCheck(benchmark::State& state)
{
    const auto range = state.range(0) != 0 ? Yuv444Range::kFull : Yuv444Range::kVideo;
    for (auto _ : state) {
        RecheckYuv444KernelForTest(false);
        benchmark::DoNotOptimize(Yuv444KernelAgreesWithSwscale(range));
    }
}
BENCHMARK(BM_Yuv444KernelCheck)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brennot::video
