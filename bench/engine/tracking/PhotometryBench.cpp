// Photometry tracker cost per frame: four fibres on a 640 x 480 and on a
// 960 x 600 photometry frame (mask, sums and the three filters per fibre),
// and the level display of four fibres (clear, spots, names, meters).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/tracking/TrackOverlay.h"

using namespace brennot;

namespace {

// The picture, mask and zones are made once and every iteration processes the same frame, so the
// time holds no drawing of test images.
void BM_FourFibres(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    cv::Mat grey(h, w, CV_8UC1, cv::Scalar(10));
    cv::Mat mask = cv::Mat::zeros(h, w, CV_8UC1);
    std::vector<PhotometryFibreRegion> zones;
    for (int i = 0; i < 4; ++i) {
        // Centres at fifths of the width: 128, 256, 384 and 512 at 640 x 480, all in row 240. They
        // are 128 pixels apart, so the discs of radius 30 do not touch.
        const cv::Point c(w / 5 * (i + 1), h / 2);
        cv::circle(mask, c, 30, cv::Scalar(255), cv::FILLED);
        cv::circle(grey, c, 30, cv::Scalar(100 + 20 * i), cv::FILLED);
        // 63 pixels from c - 31 reach to c + 31, which holds the disc of radius 30 with one pixel
        // to spare on each side. For the first fibre at 640 x 480 that is x from 97 to 159.
        zones.push_back(PhotometryFibreRegion{cv::Rect(c.x - 31, c.y - 31, 63, 63)});
    }
    HZN_TrackingFunctionPhoto photo;
    photo.BuildChains(4, 30.0);
    for (auto _ : state) benchmark::DoNotOptimize(photo.ProcessFrame(zones, grey, mask));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_FourFibres)->Args({640, 480})->Args({960, 600})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LevelDisplay(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    TrackOverlay overlay;
    overlay.channel = 5;
    overlay.Allocate(w, h, 4);
    cv::Mat grey(h, w, CV_8UC1, cv::Scalar(10));
    cv::Mat mask = cv::Mat::zeros(h, w, CV_8UC1);
    std::vector<PhotometryFibreRegion> zones;
    for (int i = 0; i < 4; ++i) {
        const cv::Point c(w / 5 * (i + 1), h / 2);
        cv::circle(mask, c, 30, cv::Scalar(255), cv::FILLED);
        cv::circle(grey, c, 30, cv::Scalar(100 + 20 * i), cv::FILLED);
        PhotometryFibreRegion r{cv::Rect(c.x - 31, c.y - 31, 63, 63)};
        r.spot = FibreSpot{static_cast<float>(c.x), static_cast<float>(c.y), 30.0f, "F" + std::to_string(i + 1)};
        zones.push_back(r);
    }
    HZN_TrackingFunctionPhoto photo;
    photo.BuildChains(4, 30.0);
    // One frame goes through the chains before the loop, so that the loop times the drawing alone.
    photo.ProcessFrame(zones, grey, mask);
    HZN_VisualizPhotoStruct vis;
    vis.displayKind = 0;
    // A fixed range of 0 to 255 covers every 8-bit value, so the fibres' levels of 100, 120, 140
    // and 160 all lie within it.
    vis.autoRawRange = false;
    vis.rawLow = 0.0f;
    vis.rawHigh = 255.0f;
    for (auto _ : state) {
        photo.DrawFibres(overlay, zones, vis);
        benchmark::DoNotOptimize(overlay.ContourLayer().data);
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_LevelDisplay)->Args({640, 480})->Args({960, 600})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
