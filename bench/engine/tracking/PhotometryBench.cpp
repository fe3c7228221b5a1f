// Photometry tracker cost per frame: four fibres on a 640 x 480 and on a
// 960 x 600 photometry frame (mask, sums and the three filters per fibre).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

using namespace brennot;

namespace {

void BM_FourFibres(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    cv::Mat grey(h, w, CV_8UC1, cv::Scalar(10));
    cv::Mat mask = cv::Mat::zeros(h, w, CV_8UC1);
    std::vector<PhotometryFibreRegion> zones;
    for (int i = 0; i < 4; ++i) {
        const cv::Point c(w / 5 * (i + 1), h / 2);
        cv::circle(mask, c, 30, cv::Scalar(255), cv::FILLED);
        cv::circle(grey, c, 30, cv::Scalar(100 + 20 * i), cv::FILLED);
        zones.push_back(PhotometryFibreRegion{cv::Rect(c.x - 31, c.y - 31, 63, 63)});
    }
    HZN_TrackingFunctionPhoto photo;
    photo.BuildChains(4, 30.0);
    for (auto _ : state) benchmark::DoNotOptimize(photo.ProcessFrame(zones, grey, mask));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_FourFibres)->Args({640, 480})->Args({960, 600})->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
