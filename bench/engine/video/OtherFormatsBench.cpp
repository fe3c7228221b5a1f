// Files from other programs and cameras, 640 x 480, side by side in one run:
// MJPEG in AVI (FFmpeg decodes it to full-range 4:2:2 or 4:2:0), full-range
// H.264 4:2:0 and H.264 4:2:2, all made by the ffmpeg command from the same
// frames. Rates are the counter "frames_per_second".
//
//   OtherFfmpegDecodeOnly     ffmpeg -threads 1 -i FILE -f null -
//   OtherReaderDecodeToColour the video reader into the engine's 4-byte
//                             layout, one decoder thread, with our kernels
//                             or (kernels 0) swscale converting
//   OtherConversion           the converter alone on a picture of the file's
//                             format, by the route the program takes now
//                             and (kernels 0) by swscale's
//   SubsampledKernel          the kernel alone in each form, and its one-off
//                             check against swscale

#include "engine/video/PictureConverter.h"
#include "engine/video/SubsampledYuvKernel.h"
#include "engine/video/VideoFileReader.h"
#include "engine/video/VideoTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace brennot::video {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
// Length of each clip: ten seconds at the 30 frames per second given to ffmpeg.
// BM_OtherFfmpegDecodeOnly also counts its frames from this number.
constexpr int kFrames = 300;

// One test file and how it is made. format must be what the encode options produce, because
// BM_OtherConversion builds its picture from format alone and never opens the file.
struct Kind {
    const char* name;
    const char* file;
    const char* encode;  // ffmpeg's output options
    AVPixelFormat format;
};

// The position in this table is the benchmarks' first argument and the index into the files of
// FileOf. BM_OtherFfmpegDecodeOnly follows kKindCount, but the reader and conversion benchmarks
// spell out 0 to 3, so a new entry must be added to their lists too.
constexpr Kind kKinds[] = {
    {"MJPEG 4:2:2 (yuvj422p)", "mjpeg-422.avi", "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p", AV_PIX_FMT_YUVJ422P},
    {"MJPEG 4:2:0 (yuvj420p)", "mjpeg-420.avi", "-c:v mjpeg -q:v 3 -pix_fmt yuvj420p", AV_PIX_FMT_YUVJ420P},
    {"H.264 full range (yuvj420p)", "h264-j420.mp4", "-c:v libx264 -preset fast -pix_fmt yuvj420p",
     AV_PIX_FMT_YUVJ420P},
    {"H.264 4:2:2 (yuv422p)", "h264-422.mp4", "-c:v libx264 -preset fast -pix_fmt yuv422p", AV_PIX_FMT_YUV422P},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

/// A lit arena floor with grain and a dark animal moving round it.
std::vector<std::uint8_t> UyvyFrame(int n, std::mt19937& rng)
{
    // UYVY packs two pixels into four bytes, U Y V Y, so a frame takes 640 x 480 x 2 = 614400
    // bytes. x therefore goes in steps of two, with one U and one V for each pair.
    std::vector<std::uint8_t> f(static_cast<std::size_t>(kW) * kH * 2);
    // The centre stays within x 120 to 520 and y 90 to 390, so the animal, 30 by 18 pixels in
    // half-axes, never leaves the frame.
    const double cx = 320 + 200 * std::cos(n * 0.05), cy = 240 + 150 * std::sin(n * 0.07);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; x += 2) {
            std::uint8_t* p = &f[(static_cast<std::size_t>(y) * kW + x) * 2];
            for (int k = 0; k < 2; ++k) {
                const double dx = (x + k - cx) / 30, dy = (y - cy) / 18;
                // The animal is 40 and the floor runs from 150 to 205 at the far corner. With
                // grain of -4 to +4 the luma stays between 36 and 209, so the cast to a byte never
                // wraps.
                const int luma = dx * dx + dy * dy < 1 ? 40 : 150 + (x + y) / 20;
                p[1 + 2 * k] = static_cast<std::uint8_t>(luma + static_cast<int>(rng() % 9) - 4);
            }
            p[0] = static_cast<std::uint8_t>(120 + x / 64);
            p[2] = static_cast<std::uint8_t>(136 - y / 64);
        }
    return f;
}

const std::filesystem::path& FileOf(int kind)
{
    // Runs at the first call only: all the files are encoded then, and later calls just pick a
    // path. Each benchmark calls FileOf before its timed loop, so the encoding is not measured.
    static const std::vector<std::filesystem::path> files = [] {
        // Static so that it outlives this lambda; as a plain local it would be destroyed before
        // any benchmark had opened the files.
        static const testing::TempDir dir("other-formats-bench");
        std::vector<std::uint8_t> raw;
        // A fixed seed, so the grain and with it the source frames are the same in every run. One
        // generator runs through all the frames, so the grain differs from frame to frame.
        std::mt19937 rng(7);
        for (int n = 0; n < kFrames; ++n) {
            const std::vector<std::uint8_t> f = UyvyFrame(n, rng);
            // The whole clip is gathered in memory first: 300 x 614400 bytes, about 184 MB.
            raw.insert(raw.end(), f.begin(), f.end());
        }
        const auto rawPath = dir.path / "frames.uyvy";
        testing::WriteAll(rawPath, raw);
        std::vector<std::filesystem::path> paths;
        std::string out;
        for (const Kind& k : kKinds) {
            paths.push_back(dir.path / k.file);
            // Raw video has no header, so the pixel format and size given here must match
            // UyvyFrame, kW and kH. A change of those constants needs a change of this text.
            testing::RunCommand("ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt uyvy422 -s 640x480 -r 30 -i '" +
                                    rawPath.string() + "' " + k.encode + " '" + paths.back().string() + "' 2>&1",
                                out);
        }
        return paths;
    }();
    return files[static_cast<std::size_t>(kind)];
}

void BM_OtherFfmpegDecodeOnly(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::string path = FileOf(kind).string();
    std::string out;
    double seconds = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // The decoding happens in a child process, whose work does not show in this process's CPU
        // time. So the wall time of each command is added up by hand.
        const auto t0 = std::chrono::steady_clock::now();
        // The file ten times over, so that the command's start-up counts little.
        if (testing::RunCommand("ffmpeg -v error -nostdin -threads 1 -stream_loop 9 -i '" + path + "' -f null - 2>&1",
                                out) != 0) {
            state.SkipWithError(("ffmpeg failed: " + out).c_str());
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // -stream_loop 9 plays the file once and then nine times more, which makes 3000 frames per
        // command.
        frames += 10 * kFrames;
    }
    state.SetLabel(kKinds[kind].name);
    // A plain counter, already divided by the measured seconds. kIsRate would divide by the
    // benchmark's own time instead, which is CPU time here.
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames) / seconds);
}
BENCHMARK(BM_OtherFfmpegDecodeOnly)->DenseRange(0, kKindCount - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OtherReaderDecodeToColour(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    VideoFileReader r(FileOf(kind), 0);
    if (!r.IsOpened()) {
        state.SkipWithError(r.GetError().c_str());
        return;
    }
    PictureConverter::AllowSubsampledKernel(state.range(1) != 0);
    r.SetPixelLayout(PixelLayout::kBgrx32);
    r.SetDecoderThreads(1);
    // The buffer is sized after the layout is chosen, so that FrameBytes is asked with the 4-byte
    // layout in place.
    std::vector<std::uint8_t> frame(r.FrameBytes()), data(256);
    int n = 0;
    for (auto _ : state) {
        int length = 0;
        if (r.DecodeFrameAt(frame, data, length, n) != VideoReadStatus::kOk) {
            state.SkipWithError("a frame does not decode");
            return;
        }
        // Frames are asked for in file order, so the decoder can run straight on; only the step
        // from the last frame back to 0 goes backwards. With 300 frames, 299 is followed by 0.
        n = n + 1 < r.GetFrameCount() ? n + 1 : 0;
    }
    PictureConverter::AllowSubsampledKernel(true);
    state.SetLabel(std::string(kKinds[kind].name) + (state.range(1) != 0 ? "" : ", swscale"));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OtherReaderDecodeToColour)
    ->ArgNames({"file", "kernels"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Args: the format (as the files' list), whether the kernels may be used.
void BM_OtherConversion(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const bool kernels = state.range(1) != 0;
    AVFrame* picture = av_frame_alloc();
    picture->width = kW;
    picture->height = kH;
    picture->format = kKinds[kind].format;
    // Width, height and format have to be set before this call, which works out the planes from
    // them. On failure only the frame itself is there to free.
    if (av_frame_get_buffer(picture, 64) < 0) {
        av_frame_free(&picture);
        state.SkipWithError("no picture");
        return;
    }
    std::mt19937 rng(3);
    for (int p = 0; p < 3; ++p) {
        // The condition groups as (p == 0 || not 4:2:0). Luma has 480 rows in every format; chroma
        // has 240 in 4:2:0 and 480 in 4:2:2.
        const int rows = p == 0 || kKinds[kind].format != AV_PIX_FMT_YUVJ420P ? kH : kH / 2;
        // Each row is filled to its full linesize, padding included, so no byte of the rows is
        // left unset. Chroma lies between 120 and 135, near neutral but not constant.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < picture->linesize[p]; ++x)
                picture->data[p][static_cast<std::size_t>(y) * picture->linesize[p] + x] = static_cast<std::uint8_t>(
                    p == 0 ? 60 + (x + y) / 8 + rng() % 8 : 120 + rng() % 16);
    }
    // The kernel switches hold for the whole process, not for one converter, so the 4:2:0 setting
    // is remembered here and put back after the loop.
    const bool was420 = PictureConverter::Yuv420KernelInUse();
    PictureConverter::UseYuv420Kernel(kernels);
    PictureConverter::AllowSubsampledKernel(kernels);
    PictureConverter c;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kW) * kH * 4);
    for (auto _ : state) {
        if (!c.Convert(*picture, PixelLayout::kBgrx32, out)) {
            state.SkipWithError("no conversion");
            // Leaves the loop but not the function, so the switches are still restored and the
            // picture is still freed.
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    PictureConverter::UseYuv420Kernel(was420);
    PictureConverter::AllowSubsampledKernel(true);
    // Indexed by the number of LastRoute(), so the names must stand in the order of that enum's
    // values. A new route needs its name at the matching place.
    static const char* const kRoutes[] = {"none",         "swscale",      "swscale zero alpha", "swscale planes",
                                          "4:4:4 kernel", "4:2:0 kernel", "subsampled kernel"};
    state.SetLabel(std::string(kKinds[kind].name) + ", " + kRoutes[static_cast<int>(c.LastRoute())]);
    av_frame_free(&picture);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OtherConversion)
    ->ArgNames({"format", "kernels"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Args: the kernel's format (full-range 4:2:0, full-range 4:2:2, video-range
// 4:2:2), the form (plain, SSE2, AVX2).
void BM_SubsampledKernel(benchmark::State& state)
{
    const auto format = static_cast<SubsampledFormat>(state.range(0));
    const auto form = static_cast<KernelForm>(state.range(1));
    if (!KernelFormRuns(form)) {
        state.SkipWithError("this processor does not run the form");
        return;
    }
    constexpr int kStride = 704;  // a decoder's padded rows
    // 4:2:0 has one chroma row for two luma rows, so 240; both 4:2:2 formats have one for each, so
    // 480.
    const int chromaRows = ChromaRowPerRow(format) ? kH : kH / 2;
    // The chroma planes use the luma stride, 704 bytes, though 320 of them hold a row's samples.
    // At 4:2:0 each plane takes 704 x 240 = 168960 bytes.
    std::vector<std::uint8_t> y(static_cast<std::size_t>(kStride) * kH),
        u(static_cast<std::size_t>(kStride) * chromaRows), v(u.size()), out(static_cast<std::size_t>(kW) * kH * 4);
    std::mt19937 rng(5);
    // The planes are told apart by address: luma gets 60 to 179, chroma 120 to 135. The fixed seed
    // gives each form the same picture of a format, so their rates can be compared.
    for (auto* plane : {&y, &u, &v})
        for (auto& b : *plane) b = static_cast<std::uint8_t>(plane == &y ? 60 + rng() % 120 : 120 + rng() % 16);
    const SubsampledYuvPlanes in{y.data(), u.data(), v.data(), kStride, kStride, kStride};
    for (auto _ : state) {
        SubsampledYuvToBgr0(in, format, out.data(), 4 * kW, kW, kH, form);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::string(SubsampledFormatName(format)) + ", " + KernelFormName(form));
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SubsampledKernel)
    ->ArgNames({"format", "form"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// The check a process makes before its first picture of a format.
void BM_SubsampledKernelCheck(benchmark::State& state)
{
    const auto format = static_cast<SubsampledFormat>(state.range(0));
    for (auto _ : state) {
        // The check is normally made once per process, so it is asked for afresh in each
        // iteration; otherwise the later ones would time a remembered answer.
        RecheckSubsampledYuvKernelForTest(false);
        benchmark::DoNotOptimize(SubsampledYuvKernelAgreesWithSwscale(format));
    }
    state.SetLabel(SubsampledFormatName(format));
}
BENCHMARK(BM_SubsampledKernelCheck)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brennot::video
