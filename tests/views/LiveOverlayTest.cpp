// What the render path paints of a live tracked source, against the overlay
// the engine drew for the frame: the display of eight sources reduces each
// frame to a quarter, and every line of the overlay must still be there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "views/LayerCompositor.h"
#include "support/WaitUntil.h"

namespace brennot::views {
namespace {

using namespace std::chrono_literals;

constexpr int kW = 640;
constexpr int kH = 480;

bool Drawn(const std::uint8_t* p) { return (p[0] | p[1] | p[2]) != 0; }

/// Cell pixels of `cell` (w x h, BGRA) that do not show one of the drawn
/// pixels of their f x f block of the engine's overlay: the contour layer
/// where it has one, else the track image.
int PixelsMissingTheOverlay(const std::vector<std::uint8_t>& cell, int w, int h, int f, const std::uint8_t* contour,
                            const std::uint8_t* track)
{
    int missing = 0;
    const std::size_t pitch = static_cast<std::size_t>(kW) * 4u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* shown = &cell[(static_cast<std::size_t>(y) * w + x) * 4u];
            for (const std::uint8_t* layer : {contour, track}) {
                bool any = false, match = false;
                for (int dy = 0; dy < f; ++dy)
                    for (int dx = 0; dx < f; ++dx) {
                        const std::uint8_t* p = layer + (static_cast<std::size_t>(y) * f + dy) * pitch +
                                                (static_cast<std::size_t>(x) * f + dx) * 4u;
                        if (!Drawn(p)) continue;
                        any = true;
                        match = match || std::memcmp(p, shown, 3) == 0;
                    }
                if (!any) continue;
                if (!match) ++missing;
                break;
            }
        }
    return missing;
}

TEST(LiveOverlay, EveryRenderShowsTheWholeOverlayOfItsTrackedFrame)
{
    // Eight sources of 640 x 480 on a 1600 x 1000 desktop: cells of 320 x 240.
    const DisplayGrid grid = ComputeDisplayGrid(8, kW, kH, 1600, 1000);
    ASSERT_EQ(grid.reduction, 2);
    LayerCompositor compositor(8, grid.gridDimension);
    compositor.SetCellSize(grid.cellWidth, grid.cellHeight);
    compositor.SetFrameSize(kW, kH);
    compositor.RegisterView(0, true);
    compositor.SetReady(true);

    EngineContext context;
    context.SetRenderWindow(&compositor);
    context.SetCurrentSource(0);
    auto engine = std::make_unique<ChannelEngine>(context);
    ASSERT_TRUE(engine->Init(0, kW, kH));
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine->Source().SetSourceRole(kRoleBehavior);
        engine->Source().SetCameraModel(kCameraFireflyMvMono);
        engine->Source().SetCameraFrameSize(kW, kH);
        engine->Source().SetFrameRate(20);  // every frame is refreshed
        engine->Source().SetFirstFramePending();
        engine->Source().SetTrackingType(TrackingType::kBody);
        // The tracking window, the centre cross, the contour and the trail.
        engine->Display().SetShowTrackingWindow(true);
        engine->Display().SetShowCentGrav(true);
        engine->Display().SetShowContour(true);
        engine->Display().SetConnectPoints(true);
        engine->Display().SetShowWholeTrack(true);
        engine->Source().SetVideoViewOpen(true);
    }

    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
    std::vector<std::uint8_t> cell;
    for (std::uint32_t n = 1; n <= 40; ++n) {
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, n);
        std::uint64_t before = 0;
        {
            // The render thread composes under the engine lock: every
            // composition counted after this one shows this frame, and the
            // frame's wake brings one.
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->OnCameraFrame(image.data(), n, CameraTimeStamp{}, 0);
            before = compositor.Compositions();
        }
        if (n <= 20) continue;  // the trail grows first
        ASSERT_TRUE(test::WaitUntil([&] { return compositor.Compositions() > before; }, 60s)) << n;

        std::lock_guard<ChannelEngine> guard(*engine);
        ASSERT_TRUE(engine->GetAnimal()->body.found) << n;
        const auto overlayAccess = engine->GetTrackOverlay();
        TrackOverlay& overlay = *overlayAccess;
        int w = 0, h = 0;
        ASSERT_TRUE(compositor.CopyComposedCell(0, cell, &w, &h));
        EXPECT_EQ(PixelsMissingTheOverlay(cell, w, h, grid.reduction, overlay.ContourLayer().data,
                                          overlay.WholeTrackBuffer()),
                  0)
            << "frame " << n;
    }
    context.StopThreads();
    engine.reset();
    VisualizSettings(0).ResetVisualization();
}

}  // namespace
}  // namespace brennot::views
