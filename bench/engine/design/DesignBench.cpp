// Per-frame and per-edit costs of the experiment design: the zone test the
// event evaluation runs every frame, rebuilding a zone region through the
// clipper, and the tracking masks and zone fills at 640 x 480.

#include "engine/design/ArenaEditing.h"
#include "engine/design/ArenaMasks.h"
#include "engine/design/RegionClipper.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

namespace {

using namespace brennot;

// Builds the design the benchmarks share: an arena with four zones, owned by the caller. Shapes
// are added first, the region is rebuilt from them, and the frame bounds are set last.
std::unique_ptr<HZN_Arena> benchArena()
{
    auto arena = std::make_unique<HZN_Arena>(0, "Arena");
    design::AddShape(*arena, *arena, kShapeCircle, 320, 240, 220, 220, 0, 3);
    design::AddShape(*arena, *arena, kShapeRectangle, 320, 240, 40, 40, 0.3f, design::kClipXor);
    arena->RebuildRegion();
    arena->UpdateFrameBounds(640, 480);
    for (int i = 0; i < 4; ++i) {
        HZN_BasicZOI* z = arena->AddZone(std::make_unique<HZN_BasicZOI>(0));
        // The zones step 80 pixels to the right, at x = 200, 280, 360 and 440, each with a
        // different second-last argument (0 to 0.6). The circle taken out below sits off the
        // ellipse's centre.
        design::AddShape(*arena, *z, kShapeEllipse, 200.0f + 80 * i, 200, 60, 40, 0.2f * i, 3);
        design::AddShape(*arena, *z, kShapeCircle, 220.0f + 80 * i, 190, 30, 30, 0, design::kClipDifference);
        z->RebuildRegion();
        z->UpdateFrameBounds(640, 480);
    }
    return arena;
}

void BM_ZoneContainsPoint(benchmark::State& state)
{
    auto arena = benchArena();
    int x = 0, y = 0;
    for (auto _ : state) {
        int inside = 0;
        for (const auto& z : arena->zones) inside += z->ContainsPoint(100 + x, 100 + y);
        inside += arena->ContainsPoint(100 + x, 100 + y);
        benchmark::DoNotOptimize(inside);
        // The steps share no factor with their ranges, so x runs through all of 100 to 539 and y
        // through all of 100 to 379, and the pair repeats only after 3080 passes. The points stay
        // inside the 640 x 480 frame.
        x = (x + 7) % 440;
        y = (y + 3) % 280;
    }
    // Five tests a pass: the four zones and the arena. This must follow the number of zones
    // benchArena makes.
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ZoneContainsPoint);

void BM_RebuildRegion(benchmark::State& state)
{
    auto arena = benchArena();
    HZN_BasicZOI* z = arena->Zone(0);
    for (auto _ : state) {
        z->RebuildRegion();
        benchmark::DoNotOptimize(z->region.contours.data());
    }
}
BENCHMARK(BM_RebuildRegion);

void BM_BuildArenaMask640x480(benchmark::State& state)
{
    auto arena = benchArena();
    cv::Mat m8(480, 640, CV_8UC1), m32(480, 640, CV_32SC1), half;
    for (auto _ : state) {
        benchmark::DoNotOptimize(design::BuildArenaMask(arena.get(), m8, &m32));
        // Takes the full mask just built as its input, so it has to come second; the time reported
        // covers both.
        design::BuildHalfArenaMask(m8, half);
    }
}
BENCHMARK(BM_BuildArenaMask640x480)->Unit(benchmark::kMillisecond);

void BM_BuildZoneMask640x480(benchmark::State& state)
{
    auto arena = benchArena();
    cv::Mat zm(480, 640, CV_8UC1);
    for (auto _ : state) design::BuildZoneMask(arena.get(), zm);
}
BENCHMARK(BM_BuildZoneMask640x480)->Unit(benchmark::kMillisecond);

void BM_DrawZones640x480(benchmark::State& state)
{
    auto arena = benchArena();
    // Filling is switched on before the timing starts, so that the zones' interiors are part of
    // the cost.
    for (auto& z : arena->zones) z->fill = true;
    IntMaskBuffer buf(640, 480);
    const DrawPalette palette;
    for (auto _ : state) {
        arena->Draw(buf.Mask(), 640, 480, false, false, palette);
        for (const auto& z : arena->zones) z->Draw(buf.Mask(), 640, 480, false, false, palette);
        benchmark::DoNotOptimize(buf.data().data());
    }
}
BENCHMARK(BM_DrawZones640x480)->Unit(benchmark::kMillisecond);

}  // namespace
