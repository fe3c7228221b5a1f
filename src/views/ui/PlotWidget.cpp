/*
 * Draws a laid-out plot model as a picture in two passes. The layout pass gives the model the
 * font's line height, a text-measuring callback and the window size. The paint pass then only
 * reads the rectangles, pixel positions and labels the model holds. Both passes must use the same
 * font, and layout must come before painting. The widget lays out on construction and on each
 * resize, and the model asks for repaints through a hook that the widget sets and clears.
 */
#include "views/ui/PlotWidget.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>

#include <algorithm>
#include <mutex>

#include "engine/design/Colors.h"

namespace brennot::views {

QColor ColourFromRef(std::uint32_t colorRef)
{
    const design::RgbColor c = design::RgbColor::FromColorRef(colorRef);
    return QColor(c.red, c.green, c.blue);
}

namespace {

// Any value outside 1 to 4, zero and negatives included, draws a solid line.
Qt::PenStyle PenStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// The right and bottom of a PlotRect lie just outside it, while a QRect built from two points
// includes both. So left 0 and right 100 become the points 0 and 99, a width of 100.
QRect ToQRect(const PlotRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The box only anchors the alignment: with TextDontClip a text wider or taller than the box still
// appears whole. Right and bottom are exclusive, as in ToQRect.
void DrawText(QPainter& p, int left, int top, int right, int bottom, Qt::Alignment align, const std::string& text)
{
    p.drawText(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), static_cast<int>(align) | Qt::TextDontClip,
               QString::fromStdString(text));
}

void DrawBackground(QPainter& p, const PlotModel& m)
{
    const PlotRect& w = m.WindowRect();
    // The widget paints opaquely, so Qt erases nothing beforehand and this fill must cover the
    // whole window.
    p.fillRect(ToQRect(w), Qt::white);
    if (m.HasBorder() && w.Width() > 1 && w.Height() > 1) {
        // A sunken edge: dark above and left, light below and right.
        p.setPen(QColor(160, 160, 160));
        p.drawLine(w.left, w.top, w.right - 1, w.top);
        p.drawLine(w.left, w.top, w.left, w.bottom - 1);
        p.setPen(QColor(105, 105, 105));
        p.drawLine(w.left + 1, w.top + 1, w.right - 2, w.top + 1);
        p.drawLine(w.left + 1, w.top + 1, w.left + 1, w.bottom - 2);
        // Drawn after the dark lines, the light ones take the two corner pixels they share, top
        // right and bottom left.
        p.setPen(Qt::white);
        p.drawLine(w.left, w.bottom - 1, w.right - 1, w.bottom - 1);
        p.drawLine(w.right - 1, w.top, w.right - 1, w.bottom - 1);
        p.setPen(QColor(227, 227, 227));
        p.drawLine(w.left + 1, w.bottom - 2, w.right - 2, w.bottom - 2);
        p.drawLine(w.right - 2, w.top + 1, w.right - 2, w.bottom - 2);
    }
    if (m.IsPlotAreaEmpty()) return;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    const PlotRect& a = m.PlotArea();
    // With a pen one pixel wide, drawRect puts its right and bottom lines on a.right and a.bottom,
    // one pixel beyond the width and height given.
    p.drawRect(a.left, a.top, a.Width(), a.Height());
    // The legend's shadow, 5 pixels down and right, is painted here so that grid and traces run
    // over it. DrawLegend later covers all but the strip that sticks out.
    if (!m.LegendEntries().empty() && m.legendBox) {
        const QColor shadow = ColourFromRef(kPlotGridColour);
        p.setPen(shadow);
        p.setBrush(shadow);
        const PlotRect& l = m.LegendRect();
        p.drawRect(l.left + 5, l.top + 5, l.Width(), l.Height());
    }
}

void DrawXAxis(QPainter& p, const PlotModel& m)
{
    const PlotRect& a = m.PlotArea();
    const QPen major(ColourFromRef(kPlotGridColour), 1);
    // Width 0 is a cosmetic pen: it stays one device pixel wide under any painter transform.
    const QPen minor(ColourFromRef(kPlotMinorGridColour), 0);
    for (const PlotGridLine& g : m.XGridLines()) {
        p.setPen(g.major ? major : minor);
        p.drawLine(g.pixel, a.bottom - 1, g.pixel, a.top + 1);
    }
    p.setPen(Qt::black);
    const int line = m.LineHeight();
    DrawText(p, a.left, a.bottom + 10, a.left + 40, a.bottom + 10 + line, Qt::AlignLeft | Qt::AlignTop,
             m.XStartLabel());
    DrawText(p, a.right - 20, a.bottom + 10, a.right + 20, a.bottom + 10 + line, Qt::AlignLeft | Qt::AlignTop,
             m.XEndLabel());
    const QString title = QString::fromStdString(m.Title());
    // Measured with the painter's current font, so PaintPlot has to set the font before this runs.
    const int width = p.fontMetrics().horizontalAdvance(title);
    const int centre = (a.left + a.right) / 2;
    // The title starts one and a half lines above the plot: with a.top 40 and a line of 12 it
    // starts at 22.
    const int top = static_cast<int>(a.top - 1.5 * line);
    p.drawText(QRect(centre - width / 2, top, width + 1, a.top - top), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               title);
}

void DrawYAxis(QPainter& p, const PlotModel& m)
{
    const PlotRect& a = m.PlotArea();
    const PlotRect& inner = m.InnerRect();
    // Each label box reaches half a line above and below its tick, so the centred text sits on the
    // grid line.
    const int half = m.LineHeight() / 2;
    for (const PlotTick& t : m.YTicks()) {
        p.setPen(QPen(ColourFromRef(kPlotGridColour), 1));
        p.drawLine(a.left + 1, t.pixel, a.right, t.pixel);
        p.setPen(Qt::black);
        DrawText(p, inner.left, t.pixel - half, a.left - 5, t.pixel + half, Qt::AlignRight | Qt::AlignVCenter, t.label);
        DrawText(p, a.right + 5, t.pixel - half, inner.right, t.pixel + half, Qt::AlignLeft | Qt::AlignVCenter,
                 t.label);
    }
}

void DrawSeries(QPainter& p, const PlotModel& m)
{
    for (const PlotPolyline& line : m.Polylines()) {
        p.setPen(QPen(ColourFromRef(line.colour), line.penWidth, PenStyleOf(line.penStyle)));
        QPolygon polygon(static_cast<int>(line.points.size()));
        for (std::size_t i = 0; i < line.points.size(); ++i)
            polygon.setPoint(static_cast<int>(i), line.points[i].x, line.points[i].y);
        // A polyline of one point has no segment to stroke, so a lone sample is drawn as a dot.
        if (polygon.size() == 1)
            p.drawPoint(polygon.point(0));
        else
            p.drawPolyline(polygon);
    }
}

void DrawLegend(QPainter& p, const PlotModel& m)
{
    const PlotRect& l = m.LegendRect();
    if (m.legendBox) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(l.left, l.top, l.Width(), l.Height());
    }
    const int line = m.LineHeight();
    int y = l.top + 5;
    for (const PlotLegendEntry& e : m.LegendEntries()) {
        // A hidden entry takes no row; the next visible one moves up into its place.
        if (!e.visible) continue;
        p.setPen(QPen(ColourFromRef(e.colour), 1, PenStyleOf(e.penStyle)));
        // With a line of 12 the sample runs from 5 to 24 pixels inside the box, and the name
        // starts at 29.
        p.drawLine(l.left + 5, y + line / 2, l.left + 2 * line, y + line / 2);
        p.setPen(Qt::black);
        DrawText(p, l.left + 2 * line + 5, y, l.right - 5, y + line, Qt::AlignLeft | Qt::AlignVCenter, e.name);
        y += line + 1;
    }
}

}  // namespace

QFont PlotFont(int height)
{
    QFont base("Arial");
    // At least 1, because the scale divides by it.
    const int aHeight = std::max(QFontMetrics(QFont()).boundingRect(QStringLiteral("A")).height(), 1);
    const double scale = static_cast<double>(std::max(height, 0)) / aHeight / 25.0;
    // For a height of 500 and an "A" 10 pixels high the scale is 2, which gives 26 pixels. Small,
    // zero or negative heights end at the floor of 6.
    base.setPixelSize(std::max(static_cast<int>(13 * scale), 6));
    return base;
}

void LayOutPlot(PlotModel& model, QSize size, const QFont& font, bool border)
{
    const QFontMetrics metrics(font);
    // The metrics are captured by value, so the callback stays usable after this function returns.
    model.SetTextMetrics(metrics.boundingRect(QStringLiteral("A")).height(), [metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    });
    model.SetWindow(size.width(), size.height(), border);
}

void PaintPlot(QPainter& painter, const PlotModel& model, const QFont& font)
{
    // Pen, brush and font change below; the caller gets its own back at the end.
    painter.save();
    painter.setFont(font);
    // Later steps paint over earlier ones: grid on background, traces on grid, legend on top.
    DrawBackground(painter, model);
    if (!model.IsPlotAreaEmpty()) {
        DrawXAxis(painter, model);
        DrawYAxis(painter, model);
        DrawSeries(painter, model);
        if (!model.LegendEntries().empty()) DrawLegend(painter, model);
    }
    painter.restore();
}

PlotWidget::PlotWidget(PlotModel& model, QWidget* parent, bool border)
    : QWidget(parent), model_(model), font_(PlotFont(0)), border_(border)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    LayOutPlot(model_, size(), font_, border_);
    // The hook captures this widget, so it must not outlive it; the destructor clears it because
    // the model lives longer.
    model_.repaint = [this] { update(); };
}

PlotWidget::~PlotWidget() { model_.repaint = nullptr; }

void PlotWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The font follows the height, so each resize needs a new font and a new layout. It is kept in
    // font_ so that painting uses the font the layout was measured with.
    font_ = PlotFont(height());
    LayOutPlot(model_, size(), font_, border_);
}

void PlotWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintPlot(painter, model_, font_);
}

}  // namespace brennot::views
