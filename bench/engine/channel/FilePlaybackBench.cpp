// File playback through the channel engine, side by side in one run with
// FFmpeg on the same two 640 x 480 files: a recording of this program
// (MPEG-4 part 2 with its data records) and an H.264 4:2:0 file made by the
// ffmpeg command from the same frames (and, for the reader, a 4:4:4 one).
// Every rate is the counter
// "frames_per_second" ("fps_per_source" for eight files).
//
//   FfmpegDecodeOnly        FFmpeg's own decoding of the file in this process
//                           (libavformat and libavcodec on one thread, what
//                           "ffmpeg -threads 1 -i FILE -f null -" does without
//                           the command's start-up of about 0.2 s a launch)
//   ReaderDecodeToColour    the video reader into the engine's 4-byte layout
//                           (on one thread, on FFmpeg's, decoding ahead on
//                           one decoder thread or on FFmpeg's)
//   EngineDecodeAndTrack    one engine playing the file with body tracking,
//                           on one core or with threads allowed (and with
//                           reading ahead and FFmpeg's decoder threads, or
//                           with decoding alone off the engine's thread)
//   EngineWithoutDecoding   the same engine on frames decoded beforehand
//   TrackerAlone            the body tracker on those frames
//   EightFilesBarrier       eight sources playing the recording at once on
//                           their playback threads, every frame through the
//                           file barrier
//   FileAgainstFfmpeg       decode + track against FFmpeg's decoding of the
//                           same file, in paired rounds of the same run, on
//                           camera-like footage (a textured floor with sensor
//                           noise): grey MPEG-4 (our recording), grey H.264
//                           4:2:0 whose chroma is 127 throughout, and colour
//                           H.264. On one core (one decoder thread, kernels on
//                           one) against FFmpeg on one thread; with threads
//                           (the engine's default for a single file) against
//                           FFmpeg's own choice of threads on the cores the
//                           process may use. The same footage at 1280 x 1024
//                           and 1920 x 1080 (grey MPEG-4 and colour H.264)
//                           too. Run it pinned (taskset); the counter "ratio"
//                           is the engine's rate over FFmpeg's, "source_mb"
//                           the memory the playing source holds beyond
//                           FFmpeg's decoding midway through a pass
//                           (resident memory, so only a guide);
//                           "ffmpeg_cpu_us" and "engine_cpu_us" the
//                           processor time of all threads a frame,
//                           "engine_thread_cpu_us" the engine thread's.
// The rates to compare: decode + track on one core against FFmpeg's decode
// (0.7x), decode + track with threads against the engine without decoding
// (0.8x), the reader against FFmpeg (0.9x), the engine without decoding
// against the tracker alone (0.5x), and eight files at 60 or more each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/PlaybackClock.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/sources/VideoFileFrameReader.h"
#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/tracking/ParallelImageOps.h"
#include "engine/video/AviWriter.h"
#include "engine/video/DynValuesHeader.h"
#include "engine/video/VideoFileReader.h"
#include "engine/video/VideoTestSupport.h"
#include "platform/Thread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace brennot {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kFrames = 300;
/// Frames of the footage at the larger sizes, as many as of the others:
/// each pass starts again at the first frame, and the runs decoding ahead
/// overlap only once the first run is under way (with 60 frames, three
/// threads lost a third of their rate to that start).
constexpr int kLargeFrames = kFrames;

struct BenchFiles {
    std::filesystem::path dir;
    std::filesystem::path recording;
    std::filesystem::path h264;
    std::filesystem::path h264Full;  // 4:4:4, for the reader only
    // Camera-like footage: the animal on a textured floor with sensor noise.
    std::filesystem::path noisyRecording;
    std::filesystem::path noisyGreyH264;    // chroma 127 throughout
    std::filesystem::path noisyColourH264;  // chroma varying over the picture
};

/// Frame n of camera-like footage of w x h as limited-range luma: the
/// synthetic animal over a fixed texture (a floor's grain, +-12 levels) with
/// noise of +-3 levels that changes from frame to frame.
std::vector<std::uint8_t> NoisyLuma(int n, int w, int h)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    DrawSyntheticGrayFrame(grey.data(), w, h, static_cast<std::size_t>(w), static_cast<std::uint64_t>(n));
    std::uint32_t noise = 0x9E3779B9u * static_cast<std::uint32_t>(n + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t grain = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
            grain = (grain ^ (grain >> 13)) * 0x5bd1e995u;
            noise = noise * 1664525u + 1013904223u;
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x);
            const int v = grey[i] + static_cast<int>((grain >> 24) % 25) - 12 + static_cast<int>((noise >> 24) % 7) - 3;
            grey[i] = static_cast<std::uint8_t>(16 + std::clamp(v, 0, 255) * 219 / 255);
        }
    return grey;
}

/// The synthetic animal's frame n as UYVY (limited-range luma, grey).
std::vector<std::uint8_t> UyvyFrame(int n)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kW) * kH);
    DrawSyntheticGrayFrame(grey.data(), kW, kH, kW, static_cast<std::uint64_t>(n));
    std::vector<std::uint8_t> uyvy(grey.size() * 2);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        uyvy[2 * i] = 128;
        uyvy[2 * i + 1] = static_cast<std::uint8_t>(16 + grey[i] * 219 / 255);
    }
    return uyvy;
}

/// A recording of this program of `frames` frames of w x h, with time and
/// frame number records; returns the frames as they went in.
template <typename Uyvy>
std::vector<std::uint8_t> WriteRecording(const std::filesystem::path& path, Uyvy&& uyvyFrame, int w = kW, int h = kH,
                                         int frames = kFrames)
{
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    const std::vector<std::uint8_t> zvdn = header.WriteHeader();
    const std::vector<std::uint8_t> zvst(1001, 7);
    video::AviWriter writer;
    writer.Open(path, video::AviWriterSettings::ForRecording(w, h, 30.0, 4), zvst, zvdn,
                static_cast<std::uint32_t>(header.FrameRecordSize()));
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> record(header.FrameRecordSize());
    for (int n = 0; n < frames; ++n) {
        const std::vector<std::uint8_t> uyvy = uyvyFrame(n);
        header.SetTime(n / 30.0);
        header.SetFrameNumber(n + 1);
        header.StoreFrameValues(record);
        writer.WriteFrame(uyvy, record);
        raw.insert(raw.end(), uyvy.begin(), uyvy.end());
    }
    writer.Close();
    return raw;
}

/// The camera-like footage of w x h, `frames` frames: our recording, and
/// two H.264 files made by the ffmpeg command from 4:2:0 frames of the same
/// luma (chroma 127, which a lower chroma quantiser keeps exactly, and a
/// colour wash; the grey one only when asked for).
void WriteNoisyFootage(BenchFiles& f, int w = kW, int h = kH, int frames = kFrames, bool greyH264 = true)
{
    WriteRecording(
        f.noisyRecording,
        [w, h](int n) {
            const std::vector<std::uint8_t> luma = NoisyLuma(n, w, h);
            std::vector<std::uint8_t> uyvy(luma.size() * 2);
            for (std::size_t i = 0; i < luma.size(); ++i) {
                uyvy[2 * i] = 128;
                uyvy[2 * i + 1] = luma[i];
            }
            return uyvy;
        },
        w, h, frames);
    const std::size_t chroma = static_cast<std::size_t>(w / 2) * static_cast<std::size_t>(h / 2);
    std::vector<std::uint8_t> grey, colour;
    for (int n = 0; n < frames; ++n) {
        const std::vector<std::uint8_t> luma = NoisyLuma(n, w, h);
        if (greyH264) {
            grey.insert(grey.end(), luma.begin(), luma.end());
            grey.insert(grey.end(), 2 * chroma, 127);
        }
        colour.insert(colour.end(), luma.begin(), luma.end());
        for (int plane = 0; plane < 2; ++plane)
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w / 2; ++x)
                    colour.push_back(
                        static_cast<std::uint8_t>(plane == 0 ? 96 + x * 64 / (w / 2) : 160 - y * 64 / (h / 2)));
    }
    std::string out;
    const auto encode = [&](const std::vector<std::uint8_t>& frames, const char* name,
                            const std::filesystem::path& to) {
        const auto raw = f.dir / name;
        video::testing::WriteAll(raw, frames);
        video::testing::RunCommand("ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt yuv420p -s " + std::to_string(w) +
                                       "x" + std::to_string(h) + " -r 30 -i '" + raw.string() +
                                       "' -c:v libx264 -preset fast -x264-params chroma-qp-offset=-12 "
                                       "-pix_fmt yuv420p '" +
                                       to.string() + "' 2>&1",
                                   out);
        std::filesystem::remove(raw);
    };
    if (greyH264) encode(grey, "grey.yuv", f.noisyGreyH264);
    encode(colour, "colour.yuv", f.noisyColourH264);
}

const BenchFiles& Files()
{
    static const BenchFiles files = [] {
        BenchFiles f;
        static const video::testing::TempDir dir("file-playback-bench");
        f.dir = dir.path;
        f.recording = f.dir / "Recorded.AVI";
        f.h264 = f.dir / "h264.mp4";
        f.h264Full = f.dir / "h264-444.mp4";
        f.noisyRecording = f.dir / "Noisy.AVI";
        f.noisyGreyH264 = f.dir / "noisy-grey.mp4";
        f.noisyColourH264 = f.dir / "noisy-colour.mp4";
        const std::vector<std::uint8_t> raw = WriteRecording(f.recording, UyvyFrame);
        WriteNoisyFootage(f);
        const auto rawPath = f.dir / "frames.uyvy";
        video::testing::WriteAll(rawPath, raw);
        std::string out;
        video::testing::RunCommand("ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt uyvy422 -s 640x480 -r 30 -i '" +
                                       rawPath.string() + "' -c:v libx264 -preset fast -pix_fmt yuv420p '" +
                                       f.h264.string() + "' 2>&1",
                                   out);
        video::testing::RunCommand("ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt uyvy422 -s 640x480 -r 30 -i '" +
                                       rawPath.string() + "' -c:v libx264 -preset fast -pix_fmt yuv444p '" +
                                       f.h264Full.string() + "' 2>&1",
                                   out);
        return f;
    }();
    return files;
}

/// The camera-like footage at the larger camera sizes, made when first asked for.
const BenchFiles& LargeFiles(int size)
{
    static constexpr int kSizes[2][2] = {{1280, 1024}, {1920, 1080}};
    static std::unique_ptr<BenchFiles> files[2];
    if (!files[size]) {
        auto f = std::make_unique<BenchFiles>();
        f->dir = Files().dir;
        const std::string tag = std::to_string(kSizes[size][0]) + "x" + std::to_string(kSizes[size][1]);
        f->noisyRecording = f->dir / ("Noisy" + tag + ".AVI");
        f->noisyGreyH264 = f->dir / ("noisy-grey" + tag + ".mp4");
        f->noisyColourH264 = f->dir / ("noisy-colour" + tag + ".mp4");
        WriteNoisyFootage(*f, kSizes[size][0], kSizes[size][1], kLargeFrames, false);
        files[size] = std::move(f);
    }
    return *files[size];
}

// Files 0-2 are the plain synthetic scene, 3-5 the camera-like footage,
// 6 and 8 that footage at 1280 x 1024 and 9 and 11 at 1920 x 1080 (their
// grey H.264, 7 and 10, is not made).
const std::filesystem::path& FileOf(std::int64_t which)
{
    if (which >= 6) {
        const BenchFiles& f = LargeFiles(static_cast<int>((which - 6) / 3));
        const std::filesystem::path* const files[] = {&f.noisyRecording, &f.noisyGreyH264, &f.noisyColourH264};
        return *files[(which - 6) % 3];
    }
    const BenchFiles& f = Files();
    const std::filesystem::path* const files[] = {&f.recording,      &f.h264,          &f.h264Full,
                                                  &f.noisyRecording, &f.noisyGreyH264, &f.noisyColourH264};
    return *files[which];
}
int FramesOf(std::int64_t which) { return which >= 6 ? kLargeFrames : kFrames; }
std::string NameOf(std::int64_t which)
{
    static const char* const kNames[] = {"recorded MPEG-4", "H.264 4:2:0",           "H.264 4:4:4",
                                         "grey MPEG-4",     "grey H.264 chroma 127", "colour H.264"};
    if (which < 6) return kNames[which];
    return std::string(kNames[3 + (which - 6) % 3]) + (which < 9 ? " 1280 x 1024" : " 1920 x 1080");
}

/// The processor time of all the process's threads so far.
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// The processor time of the calling thread so far.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// The process's resident memory (VmRSS), in megabytes.
double ResidentMegabytes()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

/// One core for the image kernels and OpenCV, or as many as they like.
void AllowThreads(bool threads)
{
    ParallelImageOps::SetThreadCount(threads ? ImageKernelThreadCount() : 1);
    cv::setNumThreads(threads ? -1 : 1);
}

/// FFmpeg's demuxer and decoder over a whole file, opened once: each pass
/// seeks back to the start and decodes every frame, converting none.
class FfmpegDecodeLoop {
public:
    /// `threads` 1 decodes on the caller's thread, 0 lets FFmpeg choose (as
    /// many as the process has cores).
    explicit FfmpegDecodeLoop(const std::string& path, int threads = 1)
    {
        if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) {
            format_ = nullptr;
            return;
        }
        if (avformat_find_stream_info(format_, nullptr) < 0) return;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0 || codec == nullptr) return;
        decoder_ = avcodec_alloc_context3(codec);
        if (decoder_ == nullptr || avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0)
            return;
        decoder_->thread_count = threads;
        if (avcodec_open2(decoder_, codec, nullptr) < 0) return;
        packet_ = av_packet_alloc();
        picture_ = av_frame_alloc();
        ok_ = packet_ != nullptr && picture_ != nullptr;
    }
    ~FfmpegDecodeLoop()
    {
        av_frame_free(&picture_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }
    FfmpegDecodeLoop(const FfmpegDecodeLoop&) = delete;
    FfmpegDecodeLoop& operator=(const FfmpegDecodeLoop&) = delete;
    bool ok() const { return ok_; }

    /// Frames decoded in one pass over the file; -1 on an error.
    std::int64_t DecodeFile()
    {
        if (av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0) return -1;
        avcodec_flush_buffers(decoder_);
        std::int64_t frames = 0;
        bool input = true;
        for (;;) {
            const int got = avcodec_receive_frame(decoder_, picture_);
            if (got == 0) {
                ++frames;
                av_frame_unref(picture_);
                continue;
            }
            if (got == AVERROR_EOF) return frames;
            if (got != AVERROR(EAGAIN)) return -1;
            if (!input) return frames;
            if (av_read_frame(format_, packet_) < 0) {
                input = false;
                avcodec_send_packet(decoder_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
            av_packet_unref(packet_);
        }
    }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* picture_ = nullptr;
    int stream_ = -1;
    bool ok_ = false;
};

void BM_FfmpegDecodeOnly(benchmark::State& state)
{
    FfmpegDecodeLoop ffmpeg(FileOf(state.range(0)).string());
    if (!ffmpeg.ok()) {
        state.SkipWithError("FFmpeg cannot open or decode the file");
        return;
    }
    ffmpeg.DecodeFile();  // warm up
    std::int64_t frames = 0;
    for (auto _ : state) {
        const std::int64_t n = ffmpeg.DecodeFile();
        if (n != kFrames) {
            state.SkipWithError(("FFmpeg decoded " + std::to_string(n) + " frames").c_str());
            return;
        }
        frames += n;
    }
    state.SetLabel(NameOf(state.range(0)) + ", libavcodec in this process on one thread (no ffmpeg start-up)");
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegDecodeOnly)->ArgName("h264")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Args: the file; 0 one thread, 1 FFmpeg's choice of decoder threads, 2
// one decoder thread decoding ahead on the reader's own thread while the
// caller converts, 3 decoding ahead on FFmpeg's choice of decoder threads.
void BM_ReaderDecodeToColour(benchmark::State& state)
{
    video::VideoFileReader r(FileOf(state.range(0)), 0);
    if (!r.IsOpened()) {
        state.SkipWithError(r.GetError().c_str());
        return;
    }
    const int mode = static_cast<int>(state.range(1));
    r.SetPixelLayout(video::PixelLayout::kBgrx32);
    r.SetDecoderThreads(mode == 1 || mode == 3 ? 0 : 1);
    r.SetDecodeAhead(mode >= 2);
    std::vector<std::uint8_t> frame(r.FrameBytes()), data(256);
    int n = 0;
    for (auto _ : state) {
        int length = 0;
        if (r.DecodeFrameAt(frame, data, length, n) != video::VideoReadStatus::kOk) {
            state.SkipWithError("a frame does not decode");
            return;
        }
        n = n + 1 < r.GetFrameCount() ? n + 1 : 0;
    }
    static const char* const kModes[] = {", one thread", ", FFmpeg's threads", ", decoding ahead",
                                         ", decoding ahead on FFmpeg's threads"};
    state.SetLabel(NameOf(state.range(0)) + kModes[mode]);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReaderDecodeToColour)
    ->ArgNames({"h264", "threads"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

/// Frames decoded beforehand, handed out as the file's: the engine's path
/// with no decoding in it. The recorded values come from the file.
class PreDecodedReader final : public FileFrameReader {
public:
    static constexpr int kKept = 8;
    explicit PreDecodedReader(std::unique_ptr<FileFrameReader> inner) : inner_(std::move(inner))
    {
        const std::size_t row = static_cast<std::size_t>(Width()) * 4;
        for (int i = 0; i < kKept; ++i) {
            frames_.emplace_back(row * static_cast<std::size_t>(Height()));
            inner_->ReadFrameBgrx(i, frames_.back().data(), row);
        }
    }
    int Width() const override { return inner_->Width(); }
    int Height() const override { return inner_->Height(); }
    int FrameCount() const override { return inner_->FrameCount(); }
    double FrameRate() const override { return inner_->FrameRate(); }
    bool ReadFrame(int, std::uint8_t*, std::size_t) override { return false; }
    bool CanReadBgrx() const override { return true; }
    bool ReadFrameBgrx(int index, std::uint8_t* bgrx, std::size_t rowBytes) override
    {
        const std::vector<std::uint8_t>& f = frames_[static_cast<std::size_t>(index % kKept)];
        const std::size_t row = static_cast<std::size_t>(Width()) * 4;
        for (int y = 0; y < Height(); ++y)
            std::memcpy(bgrx + static_cast<std::size_t>(y) * rowBytes, f.data() + static_cast<std::size_t>(y) * row,
                        row);
        return true;
    }
    bool HasRecordedData() const override { return inner_->HasRecordedData(); }
    std::optional<RecordedFrameValues> RecordedValues(int index) override { return inner_->RecordedValues(index); }
    const std::vector<std::uint8_t>& Frame(int i) const { return frames_[static_cast<std::size_t>(i % kKept)]; }

private:
    std::unique_ptr<FileFrameReader> inner_;
    std::vector<std::vector<std::uint8_t>> frames_;
};

/// One engine playing a file with body tracking, every frame shown, as fast
/// as it goes; at the end it starts again.
struct PlayingEngine {
    PlayingEngine(std::unique_ptr<FileFrameReader> reader, bool threads)
    {
        // The first engine gives the image kernels the context's thread count.
        context.imageKernelThreadCount = threads ? ImageKernelThreadCount() : 1;
        engine = std::make_unique<ChannelEngine>(context);
        engine->Init(0, reader->Width(), reader->Height());
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputFile);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine->Source().SetSourceRole(kRoleBehavior);
        ok = engine->Files().OpenVideoFile(std::move(reader));
        engine->Source().SetTrackingType(TrackingType::kBody);
        engine->Files().SetFilePlayState(kPlayPlaying);
    }
    void Step()
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        int position = engine->Files().GetFilePosition();
        if (position >= engine->Files().GetFileFrameCount()) {
            engine->Files().SetFilePosition(0);
            position = 0;
        }
        context.playback.targetFrame = position;
        engine->OnFileFrame();
    }
    EngineContext context;
    std::unique_ptr<ChannelEngine> engine;
    bool ok = false;
};

std::unique_ptr<FileFrameReader> OpenFile(std::int64_t which)
{
    std::string error;
    return VideoFileFrameReader::Open(FileOf(which).string(), 0, &error);
}

/// Warms up with five steps, times `step` once per iteration, gives the
/// kernels every core again and reports the rate under `label`.
template <typename Step>
void RunTimedSteps(benchmark::State& state, const std::string& label, Step&& step)
{
    for (int i = 0; i < 5; ++i) step();
    for (auto _ : state) step();
    AllowThreads(true);
    state.SetLabel(label);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}

// Args: the file; 0 one core (one decoder thread, one kernel thread), 1
// threads allowed (the engine's default decoding, the kernels' default), 2
// threads allowed with reading ahead and FFmpeg's own choice of decoder
// threads, 3 the engine's default decoding (a single file decodes ahead off
// the engine's thread) with the kernels on one thread.
void BM_EngineDecodeAndTrack(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(1));
    const bool threads = mode == 1 || mode == 2;
    AllowThreads(threads);
    PlayingEngine p(OpenFile(state.range(0)), threads);
    p.engine->Files().SetFileDecoderThreads(mode == 0 ? 1 : mode == 2 ? 0 : -1);
    if (!p.ok) {
        state.SkipWithError("the file does not open");
        return;
    }
    static const char* const kModes[] = {", one core", ", threads allowed",
                                         ", threads allowed, reading ahead, FFmpeg's threads",
                                         ", decoding off the engine's thread, kernels on one"};
    RunTimedSteps(state, NameOf(state.range(0)) + kModes[mode], [&] { p.Step(); });
}
BENCHMARK(BM_EngineDecodeAndTrack)
    ->ArgNames({"h264", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Args: the footage (3 grey MPEG-4, 4 grey H.264 with chroma 127, 5 colour
// H.264); 0 one core, 1 threads. Each round FFmpeg decodes the whole file,
// then the engine plays it through once; the time reported is the engine's.
void BM_FileAgainstFfmpeg(benchmark::State& state)
{
    const bool threads = state.range(1) != 0;
    FfmpegDecodeLoop ffmpeg(FileOf(state.range(0)).string(), threads ? 0 : 1);
    if (ffmpeg.ok()) ffmpeg.DecodeFile();  // warm up
    // What the engine holds beyond FFmpeg's own decoding: the source's memory.
    const double residentBefore = ResidentMegabytes();
    AllowThreads(threads);
    PlayingEngine p(OpenFile(state.range(0)), threads);
    p.engine->Files().SetFileDecoderThreads(threads ? -1 : 1);
    if (!ffmpeg.ok() || !p.ok) {
        state.SkipWithError("the file does not open");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const int fileFrames = FramesOf(state.range(0));
    // A pass to warm up; midway through it the decode-ahead pictures are all held.
    for (int i = 0; i < fileFrames / 2; ++i) p.Step();
    const double residentMidway = ResidentMegabytes();
    for (int i = fileFrames / 2; i < fileFrames; ++i) p.Step();
    double ffmpegSeconds = 0.0, engineSeconds = 0.0, ffmpegCpu = 0.0, engineCpu = 0.0, engineThreadCpu = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double c0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        const std::int64_t n = ffmpeg.DecodeFile();
        const auto t1 = Clock::now();
        const double c1 = ProcessCpuSeconds();
        const double e1 = ThreadCpuSeconds();
        // This thread stands for the program's playback thread while it
        // plays, which is throughput work; FFmpeg's loop above is not.
        platform::setCurrentThreadThroughput(true);
        for (int i = 0; i < fileFrames; ++i) p.Step();
        const auto t2 = Clock::now();
        platform::setCurrentThreadThroughput(false);
        ffmpegCpu += c1 - c0;
        engineCpu += ProcessCpuSeconds() - c1;
        engineThreadCpu += ThreadCpuSeconds() - e1;
        if (n != fileFrames) {
            state.SkipWithError(("FFmpeg decoded " + std::to_string(n) + " frames").c_str());
            break;
        }
        ffmpegSeconds += seconds(t1 - t0);
        engineSeconds += seconds(t2 - t1);
        frames += fileFrames;
        state.SetIterationTime(seconds(t2 - t1));
    }
    AllowThreads(true);
    if (frames == 0 || engineSeconds <= 0.0 || ffmpegSeconds <= 0.0) return;
    const double engineRate = static_cast<double>(frames) / engineSeconds;
    const double ffmpegRate = static_cast<double>(frames) / ffmpegSeconds;
    state.SetLabel(NameOf(state.range(0)) +
                   (threads ? ", threads, against FFmpeg's threads" : ", one core, against FFmpeg on one thread"));
    state.counters["frames_per_second"] = engineRate;
    state.counters["ffmpeg_frames_per_second"] = ffmpegRate;
    state.counters["ratio"] = engineRate / ffmpegRate;
    // The cores each kept busy on average (all the process's threads).
    state.counters["ffmpeg_cores"] = ffmpegCpu / ffmpegSeconds;
    state.counters["engine_cores"] = engineCpu / engineSeconds;
    state.counters["source_mb"] = residentMidway - residentBefore;
    // Processor time a frame: all threads' (on a busy machine, where the
    // three cores are shared, the rates go nearly as these), and the
    // engine's own thread's (what it adds to decoding).
    const double perFrame = 1e6 / static_cast<double>(frames);
    state.counters["ffmpeg_cpu_us"] = ffmpegCpu * perFrame;
    state.counters["engine_cpu_us"] = engineCpu * perFrame;
    state.counters["engine_thread_cpu_us"] = engineThreadCpu * perFrame;
}
BENCHMARK(BM_FileAgainstFfmpeg)
    ->ArgNames({"footage", "threads"})
    ->ArgsProduct({{3, 4, 5, 6, 8, 9, 11}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_EngineWithoutDecoding(benchmark::State& state)
{
    AllowThreads(false);
    PlayingEngine p(std::make_unique<PreDecodedReader>(OpenFile(0)), false);
    if (!p.ok) {
        state.SkipWithError("the file does not open");
        return;
    }
    RunTimedSteps(state, "one core", [&] { p.Step(); });
}
BENCHMARK(BM_EngineWithoutDecoding)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TrackerAlone(benchmark::State& state)
{
    AllowThreads(false);
    PreDecodedReader frames(OpenFile(0));
    TrackOverlay overlay;
    overlay.Allocate(kW, kH, 4);
    HZN_TrackingFunctionBody tracker;
    tracker.AttachOverlay(&overlay);
    HZN_OneRat rat;
    rat.SetSpeedWindow(2);
    rat.SetFramePeriod(1.0 / 30.0);
    rat.SetTrackingAreaBody(AreaRect{0, 0, kW, kH});
    cv::Mat frame = cv::Mat::zeros(kH, kW, CV_8UC4);
    overlay.trackImages.AttachColorFrame(frame.data);
    int k = 0;
    RunTimedSteps(state, "one core, the frame copied in", [&] {
        const std::vector<std::uint8_t>& f = frames.Frame(k++);
        std::memcpy(frame.data, f.data(), f.size());
        tracker.TrackBody(rat);
    });
}
BENCHMARK(BM_TrackerAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Eight sources playing the recording on their own playback threads, the
/// playback clock ticked as fast as every source shows its frame.
void BM_EightFilesBarrier(benchmark::State& state)
{
    constexpr int kSources = 8;
    AllowThreads(false);
    EngineContext context;
    context.imageKernelThreadCount = 1;
    SourceChannels channels(context);
    FrameHandOff handOff(channels);
    context.SetFileReaderFactory(MakeVideoFileReaderFactory());
    channels.SetSourceCount(kSources);
    channels.SetVideoConfiguration(kVideoConfigFiles);
    for (int i = 0; i < kSources; ++i) {
        channels.SetFileEnabled(i, true);
        SourceChannel* s = channels.CreateSource(i, kW, kH);
        s->SetSourceKind(kInputFile);
        s->SetSourceRole(kRoleBehavior);
        s->Engine()->Files().SetVideoFileName(Files().recording.string());
        if (!s->OpenFileSource()) {
            state.SkipWithError("the file does not open");
            return;
        }
        std::lock_guard<ChannelEngine> guard(*s->Engine());
        s->Engine()->Source().SetTrackingType(TrackingType::kBody);
        s->Engine()->Files().SetFilePlayState(kPlayPlaying);
    }
    channels.CountEnabledSources();
    channels.SetActiveSources(0, kSources - 1);
    handOff.StartFileFrameThreads();
    PlaybackClock clock(channels, handOff);
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kSources; ++i) {
            ChannelEngine& e = *channels.Slot(i)->Engine();
            e.Files().SetFilePosition(0);
        }
        channels.SetPlaybackFrameNumber(0);
        handOff.RestartPlayback();
        // The clock stopped at the end of the previous round: play again.
        clock.SetState(PlaybackClock::kPlaying);
        state.ResumeTiming();
        // Every frame of the file through the barrier on every source.
        auto allDone = [&] {
            for (int i = 0; i < kSources; ++i)
                if (channels.Slot(i)->Engine()->Files().GetFilePosition() < kFrames) return false;
            return true;
        };
        while (!allDone()) {
            clock.Tick();
            std::this_thread::yield();
        }
        frames += kFrames;
    }
    handOff.Shutdown();
    AllowThreads(true);
    state.SetLabel("eight recordings, one decoder thread each");
    state.counters["fps_per_source"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EightFilesBarrier)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace brennot
