// Body tracker cost per 640 x 480 frame on the plain and the background path,
// and the frame rate of eight sources tracked at once (one thread each, as the
// channel engines run).

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/tracking/HZN_TrackingFunctionBody.h"
#include "engine/tracking/ParallelImageOps.h"
#include "support/SyntheticAnimal.h"

using namespace brennot;
using brennot::testsupport::SyntheticAnimal;

namespace {

struct Source {
    TrackOverlay overlay;
    HZN_OneRat rat;
    HZN_TrackingFunctionBody tracker;
    cv::Mat frame;
    std::vector<cv::Mat> frames;

    Source(int channel, bool background)
    {
        SyntheticAnimal animal;
        if (background) {
            animal.gradedBackground = true;
            animal.backgroundColour = cv::Scalar(230, 230, 230, 0);
            animal.animalColour = cv::Scalar(20, 20, 20, 0);
        }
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
        for (int k = 0; k < 300; ++k) frames.push_back(animal.Frame(k));
    }
    void Step(int k)
    {
        frames[static_cast<std::size_t>(k % 300)].copyTo(frame);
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
