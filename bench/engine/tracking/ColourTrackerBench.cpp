// LED and colour-marker tracker cost per frame: three LEDs and twelve
// markers (colour table and HSV modes) at 640 x 480 and 1280 x 1024, with
// the level image opened (Filter Details on), and the time to build one
// marker colour table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/tracking/HZN_TrackingFunctionLED.h"
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"
#include "engine/tracking/MarkerColorTable.h"
#include "engine/tracking/ParallelImageOps.h"
#include "support/ColourBlobs.h"
#include "support/SyntheticAnimal.h"

using namespace brennot;
using testsupport::Blob;

namespace {

// One lap of the walk. Frame numbers wrap at this count, and Walk(60) is the same point as
// Walk(0), so the objects make no jump when the frames start over.
constexpr int kFrames = 60;

void SetThreads()
{
    ParallelImageOps::SetThreadCount(ImageKernelThreadCount());
    // OpenCV's own parallel loops are held to one thread, so that its threading does not mix with
    // the thread count set for ParallelImageOps.
    cv::setNumThreads(1);
}

// What both trackers share: the overlay, the rat, and the two pictures whose buffers the
// constructor attaches to the overlay. A new frame is shown by writing into full, never by
// replacing it, because the overlay was given its address only once.
struct Rig {
    TrackOverlay overlay;
    HZN_OneRat rat;
    CMrkConnect connections;
    HZN_Frame frame;
    HZN_Frame halfFrame;
    cv::Mat full, half;
    std::vector<cv::Mat> frames;

    Rig(int channel, int w, int h) : frame(w, h), halfFrame(w / 2, h / 2)
    {
        overlay.channel = channel;
        overlay.Vis().ResetVisualization();
        overlay.Vis().connectTrackPoints = true;
        overlay.Allocate(w, h, 4);
        rat.SetSpeedWindow(2);
        rat.SetFramePeriod(1.0 / 30.0);
        full = cv::Mat::zeros(h, w, CV_8UC4);
        half = cv::Mat::zeros(h / 2, w / 2, CV_8UC4);
        overlay.trackImages.AttachColorFrame(full.data);
        overlay.trackImagesHalf.AttachColorFrame(half.data);
    }
    // Draws the whole lap before timing starts; blobs(k) gives the objects of frame k. It takes
    // its size and type from full, so every drawn frame fits the attached buffer.
    void Make(const std::function<std::vector<Blob>(int)>& blobs)
    {
        for (int k = 0; k < kFrames; ++k) {
            // A new Mat each time round. push_back copies only the header and shares the pixels,
            // so a single Mat declared outside the loop would leave all 60 entries showing the
            // last frame.
            cv::Mat f(full.size(), full.type());
            testsupport::DrawBlobs(f, blobs(k));
            frames.push_back(f);
        }
    }
    // copyTo keeps the destination's buffer when size and type agree, which Make ensures, so the
    // attached address stays good. k may grow without limit: 61 loads frame 1.
    void Load(int k) { frames[static_cast<std::size_t>(k % kFrames)].copyTo(full); }
};

// The animal walks a circle; its objects keep their places on it.
cv::Point2f Walk(int k, int w, int h)
{
    const double a = 2.0 * 3.14159265358979 * k / kFrames;
    // The radius is a quarter of each side, so at 640 x 480 x runs from 160 to 480 and y from 120
    // to 360. Frame 0 is at (480, 240) and frame 15, a quarter lap on, at (320, 360). This leaves
    // room for objects placed to the right of and below the point.
    return {static_cast<float>(w / 2 + 0.25 * w * std::cos(a)), static_cast<float>(h / 2 + 0.25 * h * std::sin(a))};
}

void BM_ThreeLeds(benchmark::State& state)
{
    SetThreads();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Rig rig(0, w, h);
    HZN_TrackingFunctionLED tracker;
    tracker.SetOverlay(&rig.overlay, &rig.connections);
    tracker.SetFrames(&rig.frame, &rig.halfFrame);
    tracker.filterDetails = 1;
    rig.rat.SetTrackingAreaLeds(AreaRect{0, 0, w, h});
    for (HZN_LED& l : rig.rat.leds) {
        l.selected = true;
        l.threshold = 50;
    }
    tracker.UpdateColorVectors(rig.rat);
    // The blobs keep fixed offsets from the walking point: in frame 0 at 640 x 480 they lie at
    // (480, 240), (500, 240) and (480, 260).
    rig.Make([&](int k) {
        const cv::Point2f p = Walk(k, w, h);
        return std::vector<Blob>{
            {p.x, p.y, 5, 250, 30, 30}, {p.x + 20, p.y, 5, 30, 250, 30}, {p.x, p.y + 20, 5, 30, 30, 250}};
    });
    int k = 0;
    // Three frames are tracked untimed, so the first search is not measured. k is kept, and the
    // timed loop goes on from frame 3 along the same path.
    for (; k < 3; ++k) {
        rig.Load(k);
        if (tracker.NeedsHalfResolution(rig.rat)) testsupport::HalfSize(rig.full, rig.half);
        tracker.TrackFrame(rig.rat);
    }
    for (auto _ : state) {
        // The copy of the frame into the attached buffer is kept out of the time; only TrackFrame
        // is measured.
        state.PauseTiming();
        rig.Load(k++);
        state.ResumeTiming();
        tracker.TrackFrame(rig.rat);
    }
    // Counted after the loop, so it tells what the last tracked frame left behind, not how many
    // LEDs were found over the whole run.
    int found = 0;
    for (const HZN_LED& l : rig.rat.leds) found += l.found ? 1 : 0;
    state.counters["found"] = found;
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThreeLeds)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TwelveMarkers(benchmark::State& state)
{
    SetThreads();
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool hsv = state.range(2) != 0;
    Rig rig(1, w, h);
    HZN_TrackingFunctionMarkers tracker;
    tracker.SetOverlay(&rig.overlay, &rig.connections);
    tracker.SetFrames(&rig.frame, &rig.halfFrame);
    tracker.SetExtendedMode(hsv);
    tracker.filterDetails = 1;
    rig.rat.SetTrackingAreaMarkers(AreaRect{0, 0, w, h});
    std::vector<Blob> colours;
    // Twelve hues 30 apart, from 0 to 330, so that the markers' colours are spread evenly round
    // the hue circle.
    for (int i = 0; i < 12; ++i) colours.push_back(testsupport::HueBlob(0, 0, 30 * i));
    for (int i = 0; i < 12; ++i) {
        HZN_Marker& m = rig.rat.markers[static_cast<std::size_t>(i)];
        m.selected = true;
        m.targetR = colours[static_cast<std::size_t>(i)].r;
        m.targetG = colours[static_cast<std::size_t>(i)].g;
        m.targetB = colours[static_cast<std::size_t>(i)].b;
        m.RebuildColorModel();
        m.hueTolerance = 10;
        m.UpdateHueRange();
        // Only the colour table mode gets a table per marker. They are built here, before the
        // timed loop; BM_BuildColourTable gives the cost of one.
        if (!hsv) tracker.UpdateColorTable(rig.rat, i);
    }
    rig.Make([&](int k) {
        const cv::Point2f p = Walk(k, w, h);
        std::vector<Blob> blobs;
        for (int i = 0; i < 12; ++i) {
            Blob b = colours[static_cast<std::size_t>(i)];
            // The markers form a grid of four columns and three rows, 16 pixels apart: marker 6 is
            // in column 2 of row 1, at (+32, +16). The farthest, marker 11, is at (+48, +32),
            // still inside the frame at every point of the walk.
            b.x = p.x + 16.0f * (i % 4);
            b.y = p.y + 16.0f * (i / 4);
            blobs.push_back(b);
        }
        return blobs;
    });
    int k = 0;
    for (; k < 3; ++k) {
        rig.Load(k);
        if (tracker.NeedsHalfResolution(rig.rat)) testsupport::HalfSize(rig.full, rig.half);
        tracker.TrackFrame(rig.rat);
    }
    for (auto _ : state) {
        state.PauseTiming();
        rig.Load(k++);
        state.ResumeTiming();
        tracker.TrackFrame(rig.rat);
    }
    int found = 0;
    for (const HZN_Marker& m : rig.rat.markers) found += m.found ? 1 : 0;
    state.counters["found"] = found;
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + (hsv ? " HSV ranges" : " colour table"));
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
// The third argument picks the mode: 0 the colour tables, 1 the HSV ranges.
BENCHMARK(BM_TwelveMarkers)
    ->Args({640, 480, 0})
    ->Args({1280, 1024, 0})
    ->Args({640, 480, 1})
    ->Args({1280, 1024, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_BuildColourTable(benchmark::State& state)
{
    // DoNotOptimize takes the returned table, which nothing else uses, so that the compiler cannot
    // drop the work being timed.
    for (auto _ : state) benchmark::DoNotOptimize(BuildMarkerColorTable(200, 60, 30));
}
BENCHMARK(BM_BuildColourTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
