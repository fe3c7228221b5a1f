/*
 * Checks the geometry between a video frame and its picture on screen, the texts for shape sizes,
 * and the drawing of an arena outline. FitImage yields the picture size, which MapToFrame then
 * uses to turn a view position back into a frame pixel. The arena test draws into a compositor
 * cell and reads the bytes back.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_RectangleShape.h"
#include "views/ArenaDrawing.h"
#include "views/VideoLayout.h"

namespace brennot::views {
namespace {

TEST(VideoLayout, FitKeepsTheAspectRatio)
{
    struct Case {
        int fw, fh, cx, cy, w, h;
    };
    // The tighter side decides: 640 x 480 in 440 x 450 takes the full width, and 440 * 480 / 640 =
    // 330 fits the height. In 800 x 300 the height decides, and 300 * 640 / 480 = 400.
    const Case cases[] = {
        {640, 480, 440, 450, 440, 330},  // wide view space: full width
        {640, 480, 800, 300, 400, 300},  // low view space: full height
        {480, 480, 300, 200, 200, 200},  // square frame: min of both
        {0, 0, 320, 480, 320, 240},      // no frame size: 640 x 480 assumed
    };
    for (const Case& c : cases) {
        const FittedImage f = FitImage(c.fw, c.fh, c.cx, c.cy);
        EXPECT_EQ(std::tie(f.width, f.height), std::tie(c.w, c.h))
            << c.fw << "x" << c.fh << " in " << c.cx << "x" << c.cy;
    }
}

TEST(VideoLayout, MousePositionsBecomeFramePixels)
{
    const FittedImage f = FitImage(640, 480, 320, 240);  // half size
    // At half size each position doubles. MapToFrame does not clamp: 320 becomes 640, one past the
    // last column 639, and InsideFrame has to reject it.
    const std::tuple<int, int, FramePoint, bool> cases[] = {
        {0, 0, {0, 0}, true},         {1, 1, {2, 2}, true},          {159, 120, {318, 240}, true},
        {319, 239, {638, 478}, true}, {320, 100, {640, 200}, false},  // right of the picture: outside the frame
    };
    for (const auto& [x, y, p, inside] : cases) {
        EXPECT_EQ(MapToFrame(x, y, f), p) << x << "," << y;
        EXPECT_EQ(InsideFrame(MapToFrame(x, y, f), 640, 480), inside) << x << "," << y;
    }
}

TEST(VideoLayout, ShapeReadouts)
{
    Calibration off;
    // The two factors are horizontal and vertical units per pixel. A circle of 100 pixels reads
    // 100 * (0.5 + 0.25) / 2 = 37.5, but as a zone 100 * 0.5 = 50.0.
    Calibration cm{true, false, 0.5, 0.25};
    Calibration in{true, true, 0.5, 0.25};
    EXPECT_EQ(ShapeReadout(0, false, 100, 100, off), "D = 100 pixel");
    EXPECT_EQ(ShapeReadout(0, false, 100, 100, cm), "D = 37.5 cm");  // mean of both factors
    EXPECT_EQ(ShapeReadout(0, true, 100, 100, in), "D = 50.0 in");   // a zone's circle: horizontal
    EXPECT_EQ(ShapeReadout(2, false, 40, 20, in), "20.0 x 5.0 in.");
    EXPECT_EQ(ShapeReadout(1, false, 40, 20, cm), "20.0 x 5.0 cm");
    // Pixel sizes are cut, not rounded: 40.7 reads 40.
    EXPECT_EQ(ShapeReadout(3, false, 40.7, 20.2, off), "40 x 20 pixel");
    EXPECT_EQ(ShapeReadout(2, false, 40, 20, off), "40 x 20 pixel");
}

TEST(ArenaDrawing, ArenaOutlineLandsInTheReducedCell)
{
    LayerCompositor c(1, 1);
    c.SetCellSize(320, 240);
    c.SetReady(true);
    c.SetArenaTransparency(0.0f);
    c.RenderViews(true);
    HZN_Arena arena(0, "Arena");
    // The frame is twice the cell in both directions, so the centre (320, 240) lands at (160, 120)
    // in the cell.
    arena.AddShape(std::make_unique<HZN_RectangleShape>(0, 320.0f, 240.0f, 200.0f, 100.0f, 0.0f, 3, 1, 3));
    arena.RebuildRegion();
    ASSERT_TRUE(DrawArena(c, 0, &arena, 640, 480));
    std::vector<std::uint8_t> cell;
    int w = 0, h = 0;
    ASSERT_TRUE(c.CopyComposedCell(0, cell, &w, &h));
    int drawn = 0;
    // A pixel takes four bytes; the first three are tested for colour and the fourth is left out,
    // so it cannot make an empty pixel count as drawn.
    for (std::size_t i = 0; i < cell.size(); i += 4) drawn += (cell[i] | cell[i + 1] | cell[i + 2]) != 0;
    EXPECT_GT(drawn, 100);
    // The centre of the rectangle is inside, not on the outline.
    const std::size_t centre = (static_cast<std::size_t>(120) * w + 160) * 4;
    EXPECT_EQ(cell[centre] | cell[centre + 1] | cell[centre + 2], 0);
    // No arena: the cell is cleared.
    ASSERT_TRUE(DrawArena(c, 0, nullptr, 640, 480));
    ASSERT_TRUE(c.CopyComposedCell(0, cell, &w, &h));
    drawn = 0;
    for (std::size_t i = 0; i < cell.size(); i += 4) drawn += (cell[i] | cell[i + 1] | cell[i + 2]) != 0;
    EXPECT_EQ(drawn, 0);
}

}  // namespace
}  // namespace brennot::views
