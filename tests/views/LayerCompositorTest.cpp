/*
 * Checks how the layers of each view are blended into one composite, using small BGRA images whose
 * result can be worked out by hand. A test writes the video, trajectory and contour layers under
 * their locks and the arena through a locked cell, then composes and reads the view's cell back.
 * The flag passed to RenderViews decides whether arena changes are taken up. The first composition
 * of a ready compositor discards what was written before it, so most tests start from a fixture
 * that has already run it. The last test composes on a real render thread and probes the locks
 * from inside the present hook.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/channel/display/RenderThread.h"
#include "support/WaitUntil.h"
#include "views/LayerCompositor.h"

namespace brennot::views {
namespace {

using Pixel = std::array<std::uint8_t, 4>;  // blue, green, red, alpha

// The image is tightly packed, four bytes a pixel with no row padding. The cast comes first so
// that the whole product is computed in size_t.
std::vector<std::uint8_t> Filled(int w, int h, Pixel p)
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w) * h * 4u);
    for (std::size_t i = 0; i < v.size(); i += 4) std::copy(p.begin(), p.end(), v.begin() + static_cast<long>(i));
    return v;
}

// Indexes with the width the compositor reports, so pixel (3, 1) of a 4-pixel-wide cell starts at
// byte 28. EXPECT is used because a fatal assertion cannot return from a function with a value.
Pixel At(const LayerCompositor& c, int view, int x, int y)
{
    std::vector<std::uint8_t> cell;
    int w = 0, h = 0;
    EXPECT_TRUE(c.CopyComposedCell(view, cell, &w, &h));
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4u;
    return {cell[i], cell[i + 1], cell[i + 2], cell[i + 3]};
}

// Takes the layer's lock itself, so the caller must not hold it: the mutex is not recursive. The
// arena has no case here, since it is written through LockArenaCell.
void Write(LayerCompositor& c, ViewCompositor::Layer layer, int view, const std::vector<std::uint8_t>& img, int w,
           int h)
{
    std::lock_guard<std::mutex> guard(c.LayerLock(layer));
    switch (layer) {
    case ViewCompositor::Layer::kVideo:
        EXPECT_EQ(c.CopyVideoLayer(view, img.data(), w, h), ViewCompositor::kCopied);
        break;
    case ViewCompositor::Layer::kTrajectory:
        EXPECT_EQ(c.CopyTrajectoryLayer(view, img.data(), w, h), ViewCompositor::kCopied);
        break;
    case ViewCompositor::Layer::kContour:
        EXPECT_EQ(c.CopyContourLayer(view, img.data(), w, h), ViewCompositor::kCopied);
        break;
    }
}

struct Ready : LayerCompositor {
    Ready(int views, int grid, int w, int h) : LayerCompositor(views, grid)
    {
        SetCellSize(w, h);
        SetReady(true);
        // Run here so that layers written by a test survive to its own composition.
        RenderViews(true);  // the first composition clears everything
    }
};

TEST(DisplayGrid, GridAndReductionFitTheDesktop)
{
    struct Case {
        int sources, fw, fh, dw, dh;
        int grid, reduction, cw, ch;
    };
    // Five sources need a 3 x 3 grid. At 640 x 480 that is 1920 x 1440, too high for 1080 lines,
    // so the reduction is 2; on a desktop 1440 high it stays 1. On 800 x 600 a reduction of 2
    // still needs 960 columns, while 4 needs 480.
    const Case cases[] = {
        {1, 640, 480, 1920, 1080, 1, 1, 640, 480}, {4, 640, 480, 1920, 1080, 2, 1, 640, 480},
        {5, 640, 480, 1920, 1080, 3, 2, 320, 240}, {8, 752, 480, 1920, 1080, 3, 2, 376, 240},
        {8, 640, 480, 800, 600, 3, 4, 160, 120},   {9, 640, 480, 1920, 1440, 3, 1, 640, 480},
    };
    for (const Case& c : cases) {
        const DisplayGrid g = ComputeDisplayGrid(c.sources, c.fw, c.fh, c.dw, c.dh);
        EXPECT_EQ(std::tie(g.gridDimension, g.reduction, g.cellWidth, g.cellHeight),
                  std::tie(c.grid, c.reduction, c.cw, c.ch))
            << c.sources << " sources " << c.fw << "x" << c.fh << " on " << c.dw << "x" << c.dh;
    }
}

TEST(LayerCompositor, ViewsFillTheGridColumnByColumn)
{
    // Five sources in a 3 x 3 grid: views 0-2 in the first column, 3-4 in
    // the second; the other cells stay black.
    Ready c(5, 3, 4, 2);
    // The blue value 10 + v identifies the view, so a cell in the wrong place shows up as a wrong
    // number.
    for (int v = 0; v < 5; ++v)
        Write(c, ViewCompositor::Layer::kVideo, v, Filled(4, 2, {static_cast<std::uint8_t>(10 + v), 0, 0, 255}), 4, 2);
    c.RenderViews(false);
    // Each entry is view, column, row: view 3 in a grid of 3 gives column 3 / 3 = 1 and row 3 % 3
    // = 0.
    const std::tuple<int, int, int> places[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1}};
    for (auto [view, col, row] : places) {
        EXPECT_EQ(CellPlaceOf(view, 3).column, col);
        EXPECT_EQ(CellPlaceOf(view, 3).row, row);
        EXPECT_EQ(At(c, view, 3, 1)[0], 10 + view) << view;
    }
    // The composite spans the whole grid, empty cells included: 3 x 4 wide and 3 x 2 high.
    EXPECT_EQ(c.CompositeWidth(), 12);
    EXPECT_EQ(c.CompositeHeight(), 6);
}

TEST(LayerCompositor, LargerFramesAreReducedByTheirFactor)
{
    // A 640 x 480 frame into a 320 x 240 cell takes every second pixel of
    // every second row.
    Ready c(1, 1, 320, 240);
    std::vector<std::uint8_t> frame(640u * 480u * 4u);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * 640 + x) * 4];
            // Blue encodes the column and green the row, kept within a byte by the modulus. Cell
            // pixel (319, 239) must therefore hold 638 % 251 = 136 and 478 % 251 = 227.
            p[0] = static_cast<std::uint8_t>(x % 251);
            p[1] = static_cast<std::uint8_t>(y % 251);
            p[2] = 1;
            p[3] = 255;
        }
    Write(c, ViewCompositor::Layer::kVideo, 0, frame, 640, 480);
    c.RenderViews(false);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{100, 7}, std::pair{319, 239}}) {
        const Pixel p = At(c, 0, x, y);
        EXPECT_EQ(p[0], (2 * x) % 251);
        EXPECT_EQ(p[1], (2 * y) % 251);
    }
    // A size that is no multiple of the cell is refused.
    std::lock_guard<std::mutex> guard(c.LayerLock(ViewCompositor::Layer::kVideo));
    // Called directly because Write expects a successful copy. 500 is not a multiple of 320; the
    // next call has a good size but names view 3 of a single view.
    EXPECT_EQ(c.CopyVideoLayer(0, frame.data(), 500, 480), ViewCompositor::kBadSize);
    EXPECT_EQ(c.CopyVideoLayer(3, frame.data(), 640, 480), ViewCompositor::kBadSize);
}

TEST(LayerCompositor, EveryPresenceCombinationBlendsBottomUp)
{
    // Stage s, arena a, trajectory t, contour c with kA = 0.5, kT = 0.25,
    // kC = 0.75: each present layer over what lies below it.
    const Pixel s{200, 100, 40, 255}, a{0, 0, 255, 255}, t{0, 255, 0, 255}, k{255, 0, 0, 255};
    const float kA = 0.5f, kT = 0.25f, kC = 0.75f;
    // Bit 0 stands for the arena, bit 1 for the trajectory and bit 2 for the contour, so the eight
    // masks cover each combination over the video.
    for (int mask = 0; mask < 8; ++mask) {
        const bool hasA = mask & 1, hasT = mask & 2, hasC = mask & 4;
        Ready c(1, 1, 2, 2);
        c.SetArenaTransparency(kA);
        c.SetTrajectoryTransparency(kT);
        c.SetContourTransparency(kC);
        Write(c, ViewCompositor::Layer::kVideo, 0, Filled(2, 2, s), 2, 2);
        if (hasT) Write(c, ViewCompositor::Layer::kTrajectory, 0, Filled(2, 2, t), 2, 2);
        if (hasC) Write(c, ViewCompositor::Layer::kContour, 0, Filled(2, 2, k), 2, 2);
        if (hasA) {
            // The cell goes out of scope before the composition below. Its pitch is added to a
            // byte pointer, so it counts bytes, not pixels.
            ArenaCellLock cell = c.LockArenaCell(0);
            ASSERT_TRUE(cell);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    std::copy(a.begin(), a.end(),
                              reinterpret_cast<std::uint8_t*>(cell.Pixels()) + y * cell.Pitch() + x * 4);
        }
        c.RenderViews(true);
        for (int ch = 0; ch < 4; ++ch) {
            double v = s[ch];
            // The coefficient is the share kept from below, not the layer's own opacity. With all
            // layers present, blue goes from 200 to 100, then 25, then 25 * 0.75 + 255 * 0.25 =
            // 82.5; the tolerance allows for rounding to bytes.
            if (hasA) v = v * kA + a[ch] * (1 - kA);
            if (hasT) v = v * kT + t[ch] * (1 - kT);
            if (hasC) v = v * kC + k[ch] * (1 - kC);
            EXPECT_NEAR(At(c, 0, 1, 1)[ch], v, 1.5) << "layers " << mask << " channel " << ch;
        }
    }
}

TEST(LayerCompositor, CoefficientEndsAndEmptyPixels)
{
    Ready c(1, 1, 2, 1);
    Write(c, ViewCompositor::Layer::kVideo, 0, Filled(2, 1, {10, 20, 30, 255}), 2, 1);
    // Zero colour with non-zero alpha is empty: the picture below stays.
    Write(c, ViewCompositor::Layer::kContour, 0, Filled(2, 1, {0, 0, 0, 200}), 2, 1);
    {
        ArenaCellLock cell = c.LockArenaCell(0);
        ASSERT_TRUE(cell);
        // Only the first pixel is drawn; the second stays empty, so the video must show there even
        // under an opaque arena.
        cell.Pixels()[0] = 0xFF0000FFu;  // blue
    }
    c.SetArenaTransparency(1.0f);  // hides the arena
    c.RenderViews(true);
    EXPECT_EQ(At(c, 0, 0, 0), (Pixel{10, 20, 30, 255}));
    c.SetArenaTransparency(0.0f);  // opaque arena
    // No arena update is needed: the new coefficient applies to the arena already taken up by the
    // previous composition.
    c.RenderViews(false);
    EXPECT_EQ(At(c, 0, 0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(c, 0, 1, 0), (Pixel{10, 20, 30, 255}));
}

TEST(LayerCompositor, ArenaChangesShowOnlyWithAnArenaUpdate)
{
    Ready c(2, 2, 2, 2);
    c.SetArenaTransparency(0.0f);
    {
        ArenaCellLock cell = c.LockArenaCell(1);
        ASSERT_TRUE(cell);
        cell.Pixels()[0] = 0xFF00FF00u;
    }
    // The arena pixel has been written but not taken up, so the view is still empty.
    c.RenderViews(false);
    EXPECT_EQ(At(c, 1, 0, 0), (Pixel{0, 0, 0, 0}));
    c.RenderViews(true);
    EXPECT_EQ(At(c, 1, 0, 0), (Pixel{0, 255, 0, 255}));
    // Opening the cell again starts it empty; the old arena stays shown
    // until the next update.
    {
        // Nothing is drawn: opening the cell is enough to empty it.
        ArenaCellLock cell = c.LockArenaCell(1);
    }
    c.RenderViews(false);
    EXPECT_EQ(At(c, 1, 0, 0), (Pixel{0, 255, 0, 255}));
    c.RenderViews(true);
    EXPECT_EQ(At(c, 1, 0, 0), (Pixel{0, 0, 0, 0}));
}

TEST(LayerCompositor, FirstCompositionIsBlackAndClearsWorkOnTheirLayers)
{
    LayerCompositor c(1, 1);
    c.SetCellSize(2, 2);
    // Not ready: nothing is composed.
    c.RenderViews(true);
    // A composition requested before the compositor is ready is not counted either.
    EXPECT_EQ(c.Compositions(), 0u);
    EXPECT_FALSE(c.IsDeviceReady());
    c.SetReady(true);
    Write(c, ViewCompositor::Layer::kVideo, 0, Filled(2, 2, {9, 9, 9, 255}), 2, 2);
    c.RenderViews(true);
    // The video written just before is gone, because this was the first composition that really
    // ran.
    EXPECT_EQ(At(c, 0, 0, 0), (Pixel{0, 0, 0, 0}));

    Write(c, ViewCompositor::Layer::kVideo, 0, Filled(2, 2, {9, 9, 9, 255}), 2, 2);
    Write(c, ViewCompositor::Layer::kContour, 0, Filled(2, 2, {0, 0, 200, 255}), 2, 2);
    // Removes the contour but keeps the video, so the pixel returns to 9, 9, 9.
    c.ClearViewTracks(0);
    c.RenderViews(true);
    EXPECT_EQ(At(c, 0, 0, 0), (Pixel{9, 9, 9, 255}));
    c.ClearViewExceptArena(0);
    c.RenderViews(true);
    EXPECT_EQ(At(c, 0, 0, 0), (Pixel{0, 0, 0, 0}));
    // Bad views and the missing cell size are refused quietly.
    EXPECT_FALSE(c.LockArenaCell(1));
    LayerCompositor none(1, 1);
    EXPECT_FALSE(none.LockArenaCell(0));
}

TEST(LayerCompositor, PresentHookNamesOnlyPresentedViews)
{
    Ready c(3, 2, 2, 2);
    std::vector<int> shown;
    c.SetPresentHook([&shown](int view) { shown.push_back(view); });
    // View 0 is registered but not presented, view 1 is neither, and view 2 is both, so the hook
    // may name only view 2.
    c.RegisterView(0, true);
    c.RegisterView(2, true);
    c.SetViewPresent(2, true);
    c.SetViewPresent(7, true);  // outside the views: ignored
    c.RenderViews(false);
    EXPECT_EQ(shown, std::vector<int>{2});
    // HasView follows registration, not presentation.
    EXPECT_TRUE(c.HasView(0));
    EXPECT_FALSE(c.HasView(1));
}

TEST(LayerCompositor, TheRenderThreadPresentsWithNoLockHeld)
{
    // The presenter (the user interface) is told after the render thread has
    // released the engine lock and every lock of the compositor: a frame
    // thread can take its engine and write a layer meanwhile, and another
    // composition can run.
    struct Source : RenderSource {
        void LockEngine() override { lock.lock(); }
        void UnlockEngine() override { lock.unlock(); }
        bool TakeViewReset() override { return false; }
        // Recursive, so the thread that owns it could lock it again; the probe must come from
        // another thread to mean anything.
        std::recursive_mutex lock;
    } source;
    Ready c(1, 1, 2, 2);
    c.RegisterView(0, true);
    c.SetViewPresent(0, true);
    std::atomic<int> presents{0};
    std::atomic<bool> engineFree{false}, layerFree{false}, composed{false};
    c.SetPresentHook([&](int) {
        // The hook waits for this thread, so the probes run while the render thread is still
        // inside the presenter. A lock still held there would make try_lock fail.
        std::thread frameThread([&] {
            engineFree = source.lock.try_lock();
            if (engineFree) source.lock.unlock();
            layerFree = c.LayerLock(ViewCompositor::Layer::kVideo).try_lock();
            if (layerFree) c.LayerLock(ViewCompositor::Layer::kVideo).unlock();
            const std::uint64_t before = c.Compositions();
            // ComposeViews composes without calling the hook; otherwise the hook would start
            // itself again and the count of one below could not hold.
            c.ComposeViews(false);
            composed = c.Compositions() == before + 1;
        });
        frameThread.join();
        // Counted after the join, so a non-zero count means that the probe results are complete.
        ++presents;
    });
    RenderThread thread;
    thread.SetWindow(&c);
    thread.SetCurrentSource(0);
    ASSERT_TRUE(thread.Start([&](int ch) -> RenderSource* { return ch == 0 ? &source : nullptr; }));
    thread.Wake();
    EXPECT_TRUE(test::WaitUntil([&] { return presents.load() > 0; }, std::chrono::seconds(60)));
    // Stopped before the count is read, so that it is final: one wake must give exactly one
    // presentation.
    thread.Stop();
    ASSERT_EQ(presents.load(), 1);
    EXPECT_TRUE(engineFree.load());
    EXPECT_TRUE(layerFree.load());
    EXPECT_TRUE(composed.load());
    // Once the hook is replaced, the old one no longer runs.
    c.SetPresentHook({});
    c.RenderViews(false);
    EXPECT_EQ(presents.load(), 1);
}

}  // namespace
}  // namespace brennot::views
