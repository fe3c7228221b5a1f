/*
 * Paints a synthetic four-trace plot into an off-screen image and checks pixels, title and ticks,
 * then takes a live widget through a normal and a collapsed size. The model is laid out for a size
 * first, filled second and painted last, and the image is read back once the painter has ended.
 * The painted images are also saved as PNG files to look at.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>

#include "views/ui/PlotWidget.h"

namespace brennot::views {
namespace {

/// Where the screenshots of the test build go (not kept in the repository).
QString ScreenshotPath(const char* name)
{
    // With /b/tests/out as the output directory this gives /b/screenshots.
    const std::filesystem::path dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR).parent_path().parent_path() /
                                      "screenshots";
    std::filesystem::create_directories(dir);
    return QString::fromStdString((dir / name).string());
}

// Red sits in the low byte, as ColourFromRef reads it, so these are red, green, blue and orange.
constexpr std::uint32_t kFibreColours[4] = {0x0000FF, 0x00A000, 0xFF0000, 0x00A0FF};

/// Four fibres over 4 s at 30 fps: slow drifts with a transient each, as
/// raw intensity with its baseline, or as (F - F0)/F0; one input trace.
void FillFourFibres(PlotModel& plot, bool normalised)
{
    for (int i = 0; i < 4; ++i) {
        plot.AddSignalSeries(kPlotPenSolid, kFibreColours[i], i, 0);
        if (!normalised) plot.AddBaselineSeries(kPlotPenSolid, kFibreColours[i], i, 0);
    }
    plot.AddInputSeries(kPlotPenSolid, 0x808000);
    // At t = 1 fibre 0 reaches about 6 / 41.3 * 0.1 = 0.015, so its transient crosses the
    // normalised level of 0.012.
    plot.AddLevelLine(kPlotPenSolid, 0xFF00FF, normalised ? 0.012 : 60.0, 0);
    for (int f = 0; f < 119; ++f) {
        const double t = f / 30.0, x = t * 1000.0;
        for (int i = 0; i < 4; ++i) {
            const double base = 40.0 + 8.0 * i + 2.0 * std::sin(t * 0.7 + i);
            const double transient = 6.0 * std::exp(-std::pow(t - 1.0 - 0.6 * i, 2) * 12.0);
            const double raw = base + transient + 0.4 * std::sin(f * 1.7 + i);
            if (normalised) {
                plot.AddSignalPoint(i, x, (raw - base) / base * 0.1);
            } else {
                plot.AddSignalPoint(i, x, raw);
                plot.AddBaselinePoint(i, x, base);
            }
        }
        // Integer division makes a square wave: 0 for frames 0 to 19, 1 for frames 20 to 39, and
        // so on.
        plot.AddInputPoint(0, x, (f / 20) % 2);
    }
    plot.SetDataReady(true);
}

bool HasColour(const QImage& image, QColor colour, QRect within)
{
    // QRect's bottom() and right() are the last pixels inside, hence <=. An empty rectangle gives
    // false. The match is exact, so a pixel blended at a line's edge does not count.
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

TEST(PlotWidget, PaintsTheFourFibreTracesWithCursorGridAndTitle)
{
    for (bool normalised : {false, true}) {
        SCOPED_TRACE(normalised);
        PlotModel plot(normalised);
        const QSize size(640, 400);
        const QFont font = PlotFont(size.height());
        LayOutPlot(plot, size, font, true);
        FillFourFibres(plot, normalised);
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        PaintPlot(painter, plot, font);
        painter.end();
        ASSERT_TRUE(image.save(ScreenshotPath(normalised ? "plot_normalised.png" : "plot_raw.png")));

        const PlotRect& a = plot.PlotArea();
        const QRect area(a.left + 1, a.top, a.Width() - 1, a.Height());
        for (std::uint32_t c : kFibreColours) EXPECT_TRUE(HasColour(image, ColourFromRef(c), area)) << std::hex << c;
        // The red cursor stands at the newest sample.
        const int column = static_cast<int>(118 / 30.0 * 1000.0 / plot.XAxis().unitsPerPixel + a.left);
        // Sample 118 lies at 3933.3 ms; at 10 ms per pixel with the left edge at 66, the column
        // would be int(459.3) = 459.
        EXPECT_TRUE(HasColour(image, QColor(255, 0, 0), QRect(column, a.top, 1, a.Height())));
        EXPECT_EQ(plot.Title(), normalised ? "(F - F0)/F0" : "Raw Data and Baseline");
        EXPECT_FALSE(plot.YTicks().empty());
    }
}

TEST(PlotWidget, ConvertsColorRefWithRedInTheLowByte)
{
    EXPECT_EQ(ColourFromRef(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColourFromRef(0x123456), QColor(0x56, 0x34, 0x12));
}

TEST(PlotWidget, WidgetLaysOutItsModelAndRepaintsOnChange)
{
    PlotModel plot;
    PlotWidget widget(plot, nullptr, true);
    widget.resize(300, 200);
    widget.show();
    EXPECT_EQ(plot.WindowRect().right, 300);
    // Integer division: 296 / 10 is 29, so the left edge is 31.
    EXPECT_EQ(plot.PlotArea().left, 2 + 296 / 10);
    widget.resize(4, 4);  // collapsed: nothing to draw, nothing breaks
    EXPECT_TRUE(plot.IsPlotAreaEmpty());
    // Grabbing renders the widget, so the paint code really runs with the empty plot area.
    const QImage shot = widget.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    ASSERT_TRUE(static_cast<bool>(plot.repaint));
}

}  // namespace
}  // namespace brennot::views
