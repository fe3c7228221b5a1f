// Body tracker cost per 640 x 480 frame on the plain and the background path,
// and the frame rate of eight sources tracked at once (one thread each, as the
// channel engines run).

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/tracking/ParallelImageOps.h"
#include "support/SyntheticAnimal.h"

using namespace brennot;
using brennot::testsupport::SyntheticAnimal;

namespace {

SyntheticAnimal AnimalFor(bool background)
{
    SyntheticAnimal animal;
    if (background) {
        animal.gradedBackground = true;
        animal.backgroundColour = cv::Scalar(230, 230, 230, 0);
        animal.animalColour = cv::Scalar(20, 20, 20, 0);
    }
    return animal;
}

/// The 300 frames of the animal, drawn once per process (drawing them is
/// slow in a sanitizer build): each source tracks its own copy.
const std::vector<cv::Mat>& AnimalFrames(bool background)
{
    static std::mutex mutex;
    static std::vector<cv::Mat> drawn[2];
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<cv::Mat>& frames = drawn[background ? 1 : 0];
    if (frames.empty()) {
        const SyntheticAnimal animal = AnimalFor(background);
        for (int k = 0; k < 300; ++k) frames.push_back(animal.Frame(k));
    }
    return frames;
}

struct Source {
    TrackOverlay overlay;
    HZN_OneRat rat;
    HZN_TrackingFunctionBody tracker;
    cv::Mat frame;
    std::vector<cv::Mat> frames;

    Source(int channel, bool background)
    {
        SyntheticAnimal animal = AnimalFor(background);
        overlay.channel = channel;
        overlay.Allocate(animal.width, animal.height, 4);
        overlay.Vis().connectTrackPoints = true;
        tracker.AttachOverlay(&overlay);
        tracker.motionEnabled = true;
        rat.SetSpeedWindow(2);
        rat.SetFramePeriod(1.0 / 30.0);
        rat.SetTrackingAreaBody(AreaRect{0, 0, animal.width, animal.height});
        frame = cv::Mat::zeros(animal.height, animal.width, CV_8UC4);
        overlay.trackImages.AttachColorFrame(frame.data);
        if (background) {
            cv::Mat bg = animal.Background();
            overlay.trackImages.StoreBackground(bg.data);
            tracker.useBackground = tracker.backgroundAvailable = true;
            rat.body.threshold = 60;
        }
        for (const cv::Mat& f : AnimalFrames(background)) frames.push_back(f.clone());
    }
    void Step(int k)
    {
        frames[static_cast<std::size_t>(k % 300)].copyTo(frame);
        tracker.TrackBody(rat);
    }
    /// The tracker step alone: frame k of the first `cycle` frames is tracked
    /// where it lies, with no copy in.
    void StepInPlace(int k, int cycle)
    {
        overlay.trackImages.AttachColorFrame(frames[static_cast<std::size_t>(k % cycle)].data);
        tracker.TrackBody(rat);
    }
};

void SetThreads()
{
    ParallelImageOps::SetThreadCount(ImageKernelThreadCount());
    cv::setNumThreads(1);
}

void BM_BodyFrame(benchmark::State& state)
{
    SetThreads();
    Source s(0, state.range(0) != 0);
    int k = 0;
    for (int i = 0; i < 3; ++i) s.Step(k++);
    for (auto _ : state) s.Step(k++);
    state.SetLabel(state.range(0) ? "background path, 640x480" : "plain path, 640x480");
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BodyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The tracker step without the frame copy: over two frames (they stay in the
// cache) and over all 300 (each read from memory, as a new frame would be).
void BM_BodyStep(benchmark::State& state)
{
    SetThreads();
    if (state.range(2) == 0) ParallelImageOps::SetThreadCount(1);
    Source s(0, state.range(0) != 0);
    s.tracker.motionEnabled = state.range(1) != 0;
    const int cycle = static_cast<int>(state.range(3));
    int k = 0;
    for (int i = 0; i < 3; ++i) s.StepInPlace(k++, cycle);
    for (auto _ : state) s.StepInPlace(k++, cycle);
    state.SetLabel(std::string(state.range(0) ? "background path" : "plain path") + (state.range(1) ? ", motion" : "") +
                   (state.range(2) ? ", kernel threads" : ", one thread") + ", " + std::to_string(cycle) + " frames");
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BodyStep)
    ->ArgNames({"background", "motion", "threads", "cycle"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {2, 300}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// No animal in the frame: every frame searches the whole frame, on one thread
// or on the kernels' team (split from the default size on, or from 96 KiB on
// as the kernels once did).
void BM_BodyWholeFrameSearch(benchmark::State& state)
{
    SetThreads();
    if (state.range(0) == 0) ParallelImageOps::SetThreadCount(1);
    const long long split = ParallelImageOps::MinParallelBytes();
    if (state.range(1) != 0) ParallelImageOps::SetMinParallelBytes(96 * 1024);
    Source s(0, false);
    SyntheticAnimal animal;
    for (cv::Mat& f : s.frames) f = animal.Background();
    int k = 0;
    for (int i = 0; i < 8; ++i) s.StepInPlace(k++, 2);
    for (auto _ : state) s.StepInPlace(k++, 2);
    ParallelImageOps::SetMinParallelBytes(split);
    state.SetLabel(std::string(state.range(0) ? "kernel threads" : "one thread") +
                   (state.range(1) ? ", split from 96 KiB" : ""));
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    state.counters["threads"] = ParallelImageOps::ThreadCount();
}
BENCHMARK(BM_BodyWholeFrameSearch)
    ->ArgNames({"threads", "smallsplit"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_EightSources(benchmark::State& state)
{
    SetThreads();
    const bool background = state.range(0) != 0;
    std::vector<std::unique_ptr<Source>> sources;
    for (int c = 0; c < 8; ++c) sources.push_back(std::make_unique<Source>(c, background));
    const int framesPerRound = 30;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (auto& s : sources)
            threads.emplace_back([&s, framesPerRound] {
                for (int k = 0; k < framesPerRound; ++k) s->Step(k);
            });
        for (auto& t : threads) t.join();
    }
    const double frames = static_cast<double>(state.iterations()) * framesPerRound;
    state.counters["fps_per_source"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["fps_total"] = benchmark::Counter(frames * 8, benchmark::Counter::kIsRate);
    state.SetLabel(background ? "8 sources, background path" : "8 sources, plain path");
}
BENCHMARK(BM_EightSources)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
