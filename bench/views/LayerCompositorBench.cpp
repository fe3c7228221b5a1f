// The compositor's share of the display path: eight sources' 640 x 480
// frames copied into their cells, and one composition of the 3 x 3 grid
// with every layer present.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "views/LayerCompositor.h"

namespace {

using brennot::ViewCompositor;
using brennot::views::LayerCompositor;

// Synthetic four-byte pixels are pushed through LayerCompositor to time its copying and its
// composing separately. Frame supplies dense video bytes, and the overlays are built in place as
// mostly zero buffers. Each run sets the cell size and marks the compositor ready before use, and
// each layer copy is made while holding that layer's lock. The composing run fills its layers once
// beforehand, so only RenderViews is timed.
std::vector<std::uint8_t> Frame(int w, int h, std::uint8_t seed)
{
    std::vector<std::uint8_t> f(static_cast<std::size_t>(w) * h * 4u);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<std::uint8_t>(seed + i * 7);
    return f;
}

void CopyEightCells(benchmark::State& state)
{
    // The argument divides the cell size: 1 keeps 640 x 480, so source and cell match, and 2 gives
    // 320 x 240.
    const int reduction = static_cast<int>(state.range(0));
    LayerCompositor c(8, 3);
    c.SetCellSize(640 / reduction, 480 / reduction);
    c.SetReady(true);
    const auto frame = Frame(640, 480, 3);
    for (auto _ : state) {
        for (int v = 0; v < 8; ++v) {
            // Taken anew for each cell within the timed loop, so locking is part of the measured
            // cost.
            std::lock_guard<std::mutex> guard(c.LayerLock(ViewCompositor::Layer::kVideo));
            benchmark::DoNotOptimize(c.CopyVideoLayer(v, frame.data(), 640, 480));
        }
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(CopyEightCells)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The overlays of eight sources reduced into their cells: every cell pixel
// looks for a drawn pixel in its block, mostly in vain (sparse overlays).
void CopyEightOverlayCells(benchmark::State& state)
{
    const int reduction = static_cast<int>(state.range(0));
    LayerCompositor c(8, 3);
    c.SetCellSize(640 / reduction, 480 / reduction);
    c.SetReady(true);
    std::vector<std::uint8_t> overlay(640u * 480u * 4u, 0);
    // A step of 64 bytes is 16 pixels, and 640 is a multiple of 16, so the drawn pixels stand in
    // columns 0, 16, 32 and so on of every row. With reduction 4, one block column in four holds
    // any; with reduction 2, one in eight.
    for (std::size_t i = 0; i < overlay.size(); i += 64) overlay[i + 2] = 200;
    for (auto _ : state) {
        for (int v = 0; v < 8; ++v) {
            std::lock_guard<std::mutex> guard(c.LayerLock(ViewCompositor::Layer::kContour));
            benchmark::DoNotOptimize(c.CopyContourLayer(v, overlay.data(), 640, 480));
        }
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(CopyEightOverlayCells)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

void ComposeEightCells(benchmark::State& state)
{
    LayerCompositor c(8, 3);
    c.SetCellSize(640, 480);
    c.SetReady(true);
    c.SetArenaTransparency(0.5f);
    c.SetTrajectoryTransparency(0.25f);
    c.SetContourTransparency(0.0f);
    c.RenderViews(true);
    const auto video = Frame(640, 480, 1);
    // Sparse overlays, as tracking draws them: one pixel in 16 set.
    std::vector<std::uint8_t> overlay(640u * 480u * 4u, 0);
    for (std::size_t i = 0; i < overlay.size(); i += 64) overlay[i + 2] = 200;
    for (int v = 0; v < 8; ++v) {
        {
            // Each guard has its own block, so one layer's lock is released before the next is
            // taken.
            std::lock_guard<std::mutex> g(c.LayerLock(ViewCompositor::Layer::kVideo));
            c.CopyVideoLayer(v, video.data(), 640, 480);
        }
        {
            std::lock_guard<std::mutex> g(c.LayerLock(ViewCompositor::Layer::kTrajectory));
            c.CopyTrajectoryLayer(v, overlay.data(), 640, 480);
        }
        {
            std::lock_guard<std::mutex> g(c.LayerLock(ViewCompositor::Layer::kContour));
            c.CopyContourLayer(v, overlay.data(), 640, 480);
        }
        brennot::views::ArenaCellLock cell = c.LockArenaCell(v);
        // Pitch is divided by 4 to turn a byte offset into a pixel index: at 2560 bytes a row, y =
        // 4 gives index 2560. Only the first pixel of every fourth row is set.
        for (int y = 0; y < cell.Height(); y += 4) cell.Pixels()[y * cell.Pitch() / 4] = 0xFF00FF00u;
    }
    bool arena = true;
    for (auto _ : state) {
        c.RenderViews(arena);
        // Alternate iterations pass true and false, so the reported time averages both cases.
        arena = !arena;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ComposeEightCells)->Unit(benchmark::kMillisecond);

}  // namespace
