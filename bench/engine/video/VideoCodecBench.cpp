// Encode and decode rates of 640 x 480 recordings on one thread, beside the
// rate of the ffmpeg command on the same frames. Every rate is reported as
// the counter "frames_per_second".

#include "engine/video/AviWriter.h"
#include "engine/video/Mpeg4Encoder.h"
#include "engine/video/VideoFileReader.h"
#include "engine/video/VideoTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace brennot::video {
namespace {

using namespace testing;

// Times the encoder, the AVI writer and the reader in process, and ffmpeg as a child command, on
// the same synthetic scene. The inputs come from functions that build their result in a static on
// the first call and return a reference afterwards: Frames() feeds Recording() and RawFrames(),
// and RawFrames() feeds H264File(). A benchmark therefore has to ask for its inputs before its
// timed loop, or the first run would pay for making them. The in-process benchmarks leave the
// timing to the library, while RunFfmpeg() keeps its own clock.
constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kDistinctFrames = 30;
// 30 passes over the 30 distinct frames, or 30 s of video at 30 frames per second. RunFfmpeg() and
// the random seeks count on the files holding this many.
constexpr int kCommandFrames = 900;

const std::vector<std::vector<std::uint8_t>>& Frames()
{
    // UYVY takes two bytes a pixel, so a frame is 640 * 480 * 2 = 614,400 bytes and the whole set
    // about 18 MB. Callers index it modulo kDistinctFrames: frame 30 is frame 0 again.
    static const std::vector<std::vector<std::uint8_t>> frames = [] {
        std::vector<std::vector<std::uint8_t>> f;
        for (int i = 0; i < kDistinctFrames; ++i) f.push_back(BgrToUyvy(SceneBgr(i, kW, kH), kW, kH));
        return f;
    }();
    return frames;
}

const TempDir& Dir()
{
    static const TempDir dir("bench");
    return dir;
}

// A recording of kCommandFrames frames, written once.
const std::filesystem::path& Recording()
{
    static const std::filesystem::path path = [] {
        const auto p = Dir() / "bench.avi";
        AviWriter w;
        // The record's 76 bytes match the last argument of Open(); the two change together.
        const std::vector<std::uint8_t> zvst(1001, 1), zvdn(56, 2), record(76, 3);
        w.Open(p, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), zvst, zvdn, 76);
        for (int i = 0; i < kCommandFrames; ++i) w.WriteFrame(Frames()[i % kDistinctFrames], record);
        w.Close();
        return p;
    }();
    return path;
}

// The same frames as one raw UYVY file for the ffmpeg command.
const std::filesystem::path& RawFrames()
{
    static const std::filesystem::path path = [] {
        const auto p = Dir() / "frames.uyvy";
        // The 900 frames are joined in memory before the single write, about 553 MB (900 * 614,400
        // bytes), and the file takes as much on disk.
        std::vector<std::uint8_t> all;
        for (int i = 0; i < kCommandFrames; ++i) {
            const auto& f = Frames()[i % kDistinctFrames];
            all.insert(all.end(), f.begin(), f.end());
        }
        WriteAll(p, all);
        return p;
    }();
    return path;
}

void BM_Mpeg4EncodeFrame(benchmark::State& state)
{
    // Called for its side effect: the frames are built here and not within the first timed
    // Encode().
    Frames();
    Mpeg4Encoder enc;
    Mpeg4EncoderConfig c;
    std::string err;
    if (!enc.Open(c, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        std::span<const std::uint8_t> packet;
        bool key = false;
        enc.Encode(Frames()[n % kDistinctFrames], packet, key, err);
        benchmark::DoNotOptimize(packet.data());
        ++n;
    }
    // kIsRate divides n by the time measured for the loop, so 300 frames in 2 s show as 150.
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mpeg4EncodeFrame)->Unit(benchmark::kMillisecond);

void BM_AviWriterWriteFrame(benchmark::State& state)
{
    Frames();
    const auto path = Dir() / "writer.avi";
    AviWriter w;
    const std::vector<std::uint8_t> zvst(1001, 1), zvdn(56, 2), record(76, 3);
    if (w.Open(path, AviWriterSettings::ForRecording(kW, kH, 30.0, 4), zvst, zvdn, 76) != AviWriteStatus::kOk) {
        state.SkipWithError(w.LastError().c_str());
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        w.WriteFrame(Frames()[n % kDistinctFrames], record);
        ++n;
    }
    // Closed after the loop, so the cost of closing stays out of the rate.
    w.Close();
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AviWriterWriteFrame)->Unit(benchmark::kMillisecond);

// An H.264 4:2:0 file of the same frames, made once by the ffmpeg command.
const std::filesystem::path& H264File()
{
    static const std::filesystem::path path = [] {
        const auto p = Dir() / "bench-h264.mp4";
        std::string out;
        // Raw video has no header, so the format, size and rate are spelled out. The literal
        // 640x480, here and in BM_FfmpegCommandEncode(), has to follow kW and kH by hand.
        RunCommand("ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt uyvy422 -s 640x480 -r 30 -i '" +
                       RawFrames().string() + "' -c:v libx264 -preset fast -pix_fmt yuv420p '" + p.string() + "' 2>&1",
                   out);
        return p;
    }();
    return path;
}

// Only the chosen file is made: 0 gives the recording, any other value the H.264 file.
const std::filesystem::path& BenchFile(int which) { return which == 0 ? Recording() : H264File(); }

// Sequential decoding to colour through the reader; arg 0: the recorded
// MPEG-4 file or the H.264 one; arg 1: 3-byte colour or the engine's 4-byte
// working layout (decoded into with no further copy).
void BM_VideoFileReaderDecodeNextFrame(benchmark::State& state)
{
    VideoFileReader r(BenchFile(static_cast<int>(state.range(0))), 0);
    if (!r.IsOpened()) {
        state.SkipWithError(r.GetError().c_str());
        return;
    }
    // The layout is set before FrameBytes() is asked for the buffer's size, as a pixel takes 4
    // bytes here instead of 3.
    if (state.range(1)) r.SetPixelLayout(PixelLayout::kBgrx32);
    std::vector<std::uint8_t> frame(r.FrameBytes()), data(100);
    std::int64_t n = 0;
    for (auto _ : state) {
        // The library may ask for more iterations than the file has frames. Any status but kOk, as
        // at the end, leads to decoding frame 0 by its index, and the pass still counts as one
        // frame.
        if (r.DecodeNextFrame(frame) != VideoReadStatus::kOk) {
            int len = 0;
            r.DecodeFrameAt(frame, data, len, 0);
        }
        ++n;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoFileReaderDecodeNextFrame)
    ->ArgNames({"h264", "working_layout"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_VideoFileReaderDecodeFrameAtRandom(benchmark::State& state)
{
    VideoFileReader r(Recording(), 0);
    if (!r.IsOpened()) {
        state.SkipWithError(r.GetError().c_str());
        return;
    }
    // Three bytes a pixel, since this benchmark leaves the reader's layout as it is.
    std::vector<std::uint8_t> frame(kW * kH * 3), data(100);
    // The fixed seed gives the same series of frame indexes, 0 to 899, in each run, so rates of
    // different runs compare the same seeks.
    std::mt19937 rng(3);
    std::int64_t n = 0;
    for (auto _ : state) {
        int len = 0;
        r.DecodeFrameAt(frame, data, len, static_cast<int>(rng() % kCommandFrames));
        ++n;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoFileReaderDecodeFrameAtRandom)->Unit(benchmark::kMillisecond);

// Runs an ffmpeg command on kCommandFrames frames; the rate includes the
// command's start-up (a few tens of milliseconds).
void RunFfmpeg(benchmark::State& state, const std::string& args)
{
    std::string out;
    double seconds = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Wall time is taken by hand because the library's rates rest by default on this process's
        // CPU time, which leaves out the work of the child command.
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = RunCommand("ffmpeg -v error -nostdin -threads 1 " + args + " 2>&1", out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The 2>&1 above puts ffmpeg's messages into out, so the reported error carries them.
        if (rc != 0) {
            state.SkipWithError(("ffmpeg failed: " + out).c_str());
            return;
        }
        frames += kCommandFrames;
    }
    // A plain value, already a rate: three runs of 900 frames in 4.5 s give 2700 / 4.5 = 600.
    state.counters["frames_per_second"] = benchmark::Counter(frames / seconds);
}

// ffmpeg applies options to the file that follows them, so the -threads 1 from RunFfmpeg() covers
// the input and the second one, after -i, the encoder.
void BM_FfmpegCommandEncode(benchmark::State& state)
{
    const std::string raw = RawFrames().string();
    RunFfmpeg(state, "-f rawvideo -pix_fmt uyvy422 -s 640x480 -r 30 -i '" + raw +
                         "' -threads 1 -c:v mpeg4 -g 12 -bf 0 -b:v 2000000 -vtag FMP4 -f avi -y '" +
                         (Dir() / "ffmpeg.avi").string() + "'");
}
// The count is fixed because this process uses little CPU time while it waits, and the library
// would otherwise raise the iterations far beyond need.
BENCHMARK(BM_FfmpegCommandEncode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FfmpegCommandDecode(benchmark::State& state)
{
    // Includes the conversion to 3-byte colour, like the reader's working_layout 0; the output is
    // discarded.
    RunFfmpeg(state, "-i '" + Recording().string() + "' -f rawvideo -pix_fmt bgr24 -y /dev/null");
}
BENCHMARK(BM_FfmpegCommandDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

// FFmpeg's decoding alone, one thread, no conversion: the bound for the
// reader's rates above (arg: the recorded MPEG-4 file or the H.264 one).
void BM_FfmpegCommandDecodeOnly(benchmark::State& state)
{
    RunFfmpeg(state, "-i '" + BenchFile(static_cast<int>(state.range(0))).string() + "' -f null -");
}
BENCHMARK(BM_FfmpegCommandDecodeOnly)->ArgName("h264")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace brennot::video
