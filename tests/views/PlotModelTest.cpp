/*
 * Exercises the plot model as plain data, with no widget to paint it: samples go in, and axes,
 * ticks, labels and pixel positions are read back. A PlotSeries is a ring of points, and a
 * PlotModel keeps signal, input and level series and a cursor over common axes. The tests that
 * read pixels call SetWindow first, because the plot area and the scales follow from the window
 * size. Signal points move the cursor and can widen the y range or page the x window, so the order
 * of the pushes matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "views/PlotModel.h"

namespace brennot::views {
namespace {

/// The points a series shows, oldest first.
std::vector<PlotPoint> Points(const PlotSeries& s)
{
    std::vector<PlotPoint> out;
    for (int i = 0; i < s.ValidCount(); ++i) out.push_back(s.Valid(i));
    return out;
}

std::vector<double> Xs(const PlotSeries& s)
{
    std::vector<double> out;
    for (const PlotPoint& p : Points(s)) out.push_back(p.x);
    return out;
}

TEST(PlotSeries, RingShowsItsNewestCapacityMinusOnePoints)
{
    struct Case {
        int capacity;
        int pushes;
        std::vector<double> shown;
    };
    // One slot of the ring is never shown, so capacity 3 shows two points. After the 7 pushes 0 to
    // 6 these are 5 and 6; with capacity 4, the 6 pushes 0 to 5 leave 3, 4 and 5.
    const Case cases[] = {
        {3, 1, {0}}, {3, 2, {0, 1}}, {3, 3, {1, 2}}, {3, 4, {2, 3}}, {3, 7, {5, 6}}, {4, 6, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        PlotSeries s(c.capacity);
        for (int i = 0; i < c.pushes; ++i) s.Push(i, 0);
        EXPECT_EQ(Xs(s), c.shown) << c.capacity << " " << c.pushes;
        // Count goes on past the capacity, as it tells all the pushes made; ValidCount is the one
        // to use as the bound for Valid.
        EXPECT_EQ(s.Count(), c.pushes);
    }
    PlotSeries big(kPlotSeriesCapacity);
    for (int i = 0; i < 10000; ++i) big.Push(i, i);
    ASSERT_EQ(big.ValidCount(), 9999);
    EXPECT_EQ(big.Valid(0).x, 1);
    EXPECT_EQ(big.Valid(9998).x, 9999);
    // Pushing on to 25000 takes the ring round more than twice, so an index that is right only for
    // the first wrap fails here. The points shown are then 15001 to 24999.
    for (int i = 10000; i < 25000; ++i) big.Push(i, i);
    ASSERT_EQ(big.ValidCount(), 9999);
    EXPECT_EQ(big.Valid(0).x, 25000 - 9999);
    EXPECT_EQ(big.Valid(9998).x, 24999);
}

TEST(PlotModel, CursorIsOneSegmentAtTheNewestSample)
{
    PlotModel plot;
    plot.SetWindow(400, 300, false);
    plot.AddSignalSeries(kPlotPenSolid, 0xFF0000, 0, 0);
    plot.AddSignalSeries(kPlotPenSolid, 0x00FF00, 1, 0);
    for (int i = 0; i < 50; ++i) {
        plot.AddSignalPoint(0, i * 33.0, 0.3);
        plot.AddSignalPoint(1, i * 33.0, 0.6);
    }
    // Both series end at the same time, 49 * 33 = 1617 ms, and still share one cursor: two points
    // at that x, one at each end of the y axis.
    const PlotSeries* cursor = plot.Cursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->ValidCount(), 2);
    EXPECT_EQ(cursor->Valid(0).x, 49 * 33.0);
    EXPECT_EQ(cursor->Valid(1).x, 49 * 33.0);
    EXPECT_EQ(cursor->Valid(0).y, plot.YAxis().minimum);
    EXPECT_EQ(cursor->Valid(1).y, plot.YAxis().maximum);
    // The cursor goes with the last signal series.
    plot.RemoveSignalSeries(1);
    EXPECT_NE(plot.Cursor(), nullptr);
    plot.RemoveSignalSeries(0);
    EXPECT_EQ(plot.Cursor(), nullptr);
}

// A y range with the tick step and the labels it must give, lowest first.
struct TickCase {
    double minimum, maximum;
    double step;
    std::vector<std::string> labels;
};

TEST(PlotModel, YTicksFollowTheRangeWithTheirStepAndFormat)
{
    // The step is chosen from a fifth of the range: 100 to 140 asks for 8 and gets 10, 0 to 1 asks
    // for 0.2 and gets 0.4. The ends of the range get no tick, so 100 and 140 have no label. Ticks
    // need not be multiples of the step: -0.01 to 0.01 gives -0.004 and 0.004, which are 0.008
    // apart, and none at 0.
    const TickCase cases[] = {
        {0.0, 1.0, 0.4, {"0.4", "0.8"}},
        {-0.01, 0.01, 0.008, {"-0.004", "0.004"}},
        {0.05, 1.05, 0.4, {"0.4", "0.8"}},
        {100.0, 140.0, 10.0, {"110.0", "120.0", "130.0"}},
        {0.0, 0.3, 0.08, {"0.08", "0.16", "0.24"}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.minimum);
        PlotModel plot;
        plot.SetWindow(500, 400, false);
        plot.SetPresetYMin(c.minimum);
        plot.SetPresetYMax(c.maximum);
        EXPECT_DOUBLE_EQ(PlotModel::TickStep((c.maximum - c.minimum) / 5), c.step);
        std::vector<std::string> labels;
        for (const PlotTick& t : plot.YTicks()) {
            labels.push_back(t.label);
            EXPECT_GT(t.pixel, plot.PlotArea().top);
            EXPECT_LT(t.pixel, plot.PlotArea().bottom);
        }
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(PlotModel, FlatAndEmptyRangesDrawNoGridAndNothingBreaks)
{
    // A range of zero height: no y grid, the trace lies on the axis.
    PlotModel flat;
    flat.SetWindow(500, 400, false);
    // With auto-y on, the samples at 3.0 could widen the range and it would no longer be flat.
    flat.SetAutoY(false);
    flat.SetPresetYMin(2.0);
    flat.SetPresetYMax(2.0);
    EXPECT_TRUE(flat.YTicks().empty());
    flat.AddSignalSeries(kPlotPenSolid, 0, 0, 0);
    // The later half lies above the range, so the mapping has to cope with a zero height and with
    // values outside it, and still keep each pixel within the area.
    for (int i = 0; i < 10; ++i) flat.AddSignalPoint(0, i * 100.0, i < 5 ? 2.0 : 3.0);
    const std::vector<PlotPixel> pixels = flat.MapSeries(*flat.Signal(0), 0);
    ASSERT_FALSE(pixels.empty());
    for (const PlotPixel& p : pixels) {
        EXPECT_GE(p.y, flat.PlotArea().top);
        EXPECT_LE(p.y, flat.PlotArea().bottom);
    }

    // A nearly flat range far from zero gives its ticks at once (it used
    // to step there from a rounded minimum, for ever at this magnitude).
    PlotModel nearlyFlat;
    nearlyFlat.SetWindow(500, 400, false);
    // Near 1000000 neighbouring doubles are about 1.2e-10 apart, so this range spans only some
    // four of them. A step smaller than that spacing would leave the value unchanged when added.
    // No tick at all is a valid result; the call must return, and a tick it gives must lie
    // strictly inside.
    nearlyFlat.SetPresetYMin(1000000.05);
    nearlyFlat.SetPresetYMax(1000000.05 + 5e-10);
    for (const PlotTick& t : nearlyFlat.YTicks()) {
        EXPECT_GT(t.value, 1000000.05);
        EXPECT_LT(t.value, 1000000.05 + 5e-10);
    }

    // A window of no size: finite scales, nothing to draw.
    PlotModel collapsed;
    collapsed.SetWindow(0, 0, true);
    EXPECT_TRUE(collapsed.IsPlotAreaEmpty());
    // A scale divides the axis range by a pixel count, which is 0 here; an infinite result would
    // spread into each position computed from it.
    EXPECT_TRUE(std::isfinite(collapsed.XAxis().unitsPerPixel));
    EXPECT_TRUE(std::isfinite(collapsed.YAxis().unitsPerPixel));
    collapsed.AddSignalSeries(kPlotPenSolid, 0, 0, 0);
    collapsed.AddSignalPoint(0, 100.0, 0.5);
    EXPECT_TRUE(collapsed.Polylines().empty());
    EXPECT_TRUE(collapsed.XGridLines().empty());
    EXPECT_TRUE(collapsed.YTicks().empty());
}

TEST(PlotModel, LivePointPastTheEdgePagesOneWidthWithTheLastTwoSecondsRange)
{
    PlotModel plot;  // raw graph, auto-y
    plot.SetWindow(600, 400, false);
    plot.AddSignalSeries(kPlotPenSolid, 0xFF, 0, 0);
    plot.AddLevelLine(kPlotPenSolid, 0xFF00, 2.4, 0);
    // Low values in the first half of the page, 2..3 in the last 2000 ms.
    for (int f = 0; f * 33.3 < 4000.0; ++f) {
        const double x = f * 33.3;
        plot.AddSignalPoint(0, x, x <= 2000.0 ? 0.5 : 2.0 + (f % 2));
    }
    EXPECT_DOUBLE_EQ(plot.YAxis().minimum, 0.5);
    // This sample is past the right edge at 4000, so the window moves on by its own width. Looking
    // back 2000 ms from 4010 reaches 2010 and misses the last 0.5, which is why the minimum rises
    // to 2.0. The level at 2.4 lies within 2 to 3 and does not affect the result.
    plot.AddSignalPoint(0, 4010.0, 2.5);
    EXPECT_DOUBLE_EQ(plot.XAxis().minimum, 4000.0);
    EXPECT_DOUBLE_EQ(plot.XAxis().maximum, 8000.0);
    EXPECT_DOUBLE_EQ(plot.YAxis().minimum, 2.0);
    EXPECT_DOUBLE_EQ(plot.YAxis().maximum, 3.0);
    EXPECT_DOUBLE_EQ(plot.YAxis(1).maximum, 3.0);
    // The level line spans the new page.
    const PlotLevelLine* level = plot.Level(0);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->series.ValidCount(), 2);
    EXPECT_EQ(level->series.Valid(0).x, 4000.0);
    EXPECT_EQ(level->series.Valid(1).x, 8000.0);
    // A normalised graph pages the same way from its own default range.
    PlotModel normalised(true);
    normalised.SetWindow(600, 400, false);
    normalised.AddSignalSeries(kPlotPenSolid, 0xFF, 0, 0);
    for (double x : {3000.0, 3500.0}) normalised.AddSignalPoint(0, x, 0.02);
    // The sample that turns the page counts for the new range too: its 0.015 becomes the minimum,
    // and the two earlier samples give the maximum of 0.02.
    normalised.AddSignalPoint(0, 4100.0, 0.015);
    EXPECT_DOUBLE_EQ(normalised.YAxis().minimum, 0.015);
    EXPECT_DOUBLE_EQ(normalised.YAxis().maximum, 0.02);
}

TEST(PlotModel, XRangeCommands)
{
    PlotModel plot;
    plot.SetWindow(400, 300, false);
    // The default width is the whole frames that fit in 4 s. At 29.97 fps that is 119.88, cut to
    // 119 frames or about 3971 ms; at 30 fps it is 120 frames, exactly 4000 ms.
    plot.SetXRangeForFrameRate(29.97);
    EXPECT_NEAR(plot.XWidth(), 119 / 29.97 * 1000.0, 1e-9);
    plot.SetXRangeForFrameRate(30);
    EXPECT_NEAR(plot.XWidth(), 4000.0, 1e-9);
    plot.IncreaseXRange();
    EXPECT_EQ(plot.XEndLabel(), "5 s");
    // Each command changes the width by 1000 ms, so four steps lead from 5000 down to the minimum
    // of 1000, where a further decrease does nothing.
    for (int i = 0; i < 4; ++i) plot.DecreaseXRange();
    EXPECT_NEAR(plot.XWidth(), 1000.0, 1e-9);
    EXPECT_TRUE(plot.IsAtMinimumXRange());
    plot.DecreaseXRange();
    EXPECT_NEAR(plot.XWidth(), 1000.0, 1e-9);
    EXPECT_EQ(plot.XStartLabel(), "0 s");
    EXPECT_EQ(plot.XEndLabel(), "1 s");
}

TEST(PlotModel, EveryPointOfALongFileWindowIsDrawnUpToTheNewest)
{
    PlotModel plot;
    plot.videoConfig = kPlotVideoFiles;
    plot.SetWindow(500, 300, false);
    plot.AddSignalSeries(kPlotPenSolid, 0xFF, 0, 0);
    plot.SetXRange(0.0, 60000.0, false);
    // 60 s at 30 fps: 1800 samples, far more than the window's columns.
    const int frames = 1800;
    for (int f = 0; f < frames; ++f) plot.AddSignalPointFit(0, f * 1000.0 / 30.0, std::sin(f * 0.3));
    const std::vector<PlotPixel> pixels = plot.MapSeries(*plot.Signal(0), 0);
    ASSERT_FALSE(pixels.empty());
    const double newestX = (frames - 1) * 1000.0 / 30.0;
    // The same mapping as the model's, written out: time from the left edge of the window, divided
    // by ms per pixel, plus the left edge of the area. Thinning out the samples must not drop the
    // newest one.
    const int newestColumn = static_cast<int>((newestX - plot.XAxis().minimum) / plot.XAxis().unitsPerPixel +
                                              plot.PlotArea().left);
    EXPECT_EQ(pixels.back().x, newestColumn);
    // At most four pixels for a column bound the cost of drawing, however many samples fall into
    // it.
    EXPECT_LE(pixels.size(), 4u * static_cast<std::size_t>(plot.PlotArea().Width() + 1));
    // Each column keeps its extremes: the sine's full swing shows.
    int low = plot.PlotArea().bottom, high = plot.PlotArea().top;
    // Pixel y grows downwards, so low ends as the topmost pixel of the trace and high as the
    // bottommost. One pixel of slack is left for rounding.
    for (const PlotPixel& p : pixels) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_LE(low, plot.PlotArea().top + 1);
    EXPECT_GE(high, plot.PlotArea().bottom - 1);
}

TEST(PlotModel, WithFilesEachLevelLineKeepsItsOwnLevel)
{
    PlotModel plot;
    plot.videoConfig = kPlotVideoFiles;
    plot.SetWindow(500, 300, false);
    plot.AddSignalSeries(kPlotPenSolid, 0xFF, 0, 0);
    // The cursor is placed before the range grows, so its upper end has to be moved when
    // EnsureLevelVisible raises the maximum.
    plot.AddCursorPoint(100.0);
    plot.AddLevelLine(kPlotPenSolid, 0xFF00, 0.2, 0);
    plot.AddLevelLine(kPlotPenSolid, 0xFF0000, 1.5, 0);
    plot.EnsureLevelVisible(1.5);
    for (int i = 0; i < 2; ++i) {
        const PlotLevelLine* l = plot.Level(i);
        for (const PlotPoint& p : Points(l->series)) EXPECT_EQ(p.y, l->level) << i;
    }
    EXPECT_GT(plot.YAxis().maximum, 1.5);
    // The cursor spans the grown range.
    EXPECT_EQ(plot.Cursor()->Valid(1).y, plot.YAxis().maximum);
}

TEST(PlotModel, InputTracesSitTwoPixelsApart)
{
    PlotModel plot;
    plot.SetWindow(500, 300, false);
    plot.AddInputSeries(kPlotPenSolid, 0xFF);
    plot.AddInputSeries(kPlotPenSolid, 0xFF00);
    for (int k = 0; k < 2; ++k) {
        plot.AddInputPoint(k, 100.0, 0);
        plot.AddInputPoint(k, 200.0, 1);
    }
    const PlotRect& area = plot.PlotArea();
    const std::vector<PlotPixel> first = plot.MapSeries(*plot.Input(0), 0);
    const std::vector<PlotPixel> second = plot.MapSeries(*plot.Input(1), 1);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // The value 0 lies on the bottom edge and 1 at half the height of the area. The second
    // argument of MapSeries lifts the trace by 2 pixels per index, so traces with equal states do
    // not cover each other.
    EXPECT_EQ(first[0].y, area.bottom);
    EXPECT_EQ(second[0].y, area.bottom - 2);
    EXPECT_EQ(first[1].y, static_cast<int>(area.bottom - area.Height() * 0.5));
    EXPECT_EQ(second[1].y, first[1].y - 2);
}

}  // namespace
}  // namespace brennot::views
