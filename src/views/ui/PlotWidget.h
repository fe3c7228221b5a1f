#pragma once
// Paints a PlotModel with QPainter: background, plot frame, x and y grid
// with their labels, title, traces, legend. Qt widgets paint double-buffered,
// so the picture never flickers. The widget tells the model its size and
// font metrics; the font is "Arial", scaled with the window's height so that
// about 25 lines fit.

#include <QFont>
#include <QWidget>

#include "views/PlotModel.h"

class QPainter;

namespace brennot::views {

/// A COLORREF value (red in the low byte) as a Qt colour.
QColor ColourFromRef(std::uint32_t colorRef);
/// The plot font for a window of `height` pixels, scaled from the base
/// height of 13 pixels by height / (height of "A" in the default font) / 25.
QFont PlotFont(int height);
/// Lays `model` out for a window of `size` drawn in `font` (line height and
/// text widths from the font's metrics).
void LayOutPlot(PlotModel& model, QSize size, const QFont& font, bool border = false);
/// The whole picture of `model` (laid out for the painter's device).
void PaintPlot(QPainter& painter, const PlotModel& model, const QFont& font);

class PlotWidget : public QWidget {
    Q_OBJECT
public:
    /// `model` outlives the widget; `border`: a sunken edge inside the window.
    explicit PlotWidget(PlotModel& model, QWidget* parent = nullptr, bool border = false);
    ~PlotWidget() override;
    PlotModel& Model() { return model_; }
    /// Room for the title, a plot area and the time labels: a docking
    /// layout never squeezes the plot to nothing.
    QSize minimumSizeHint() const override { return {160, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PlotModel& model_;
    QFont font_;
    bool border_;
};

}  // namespace brennot::views
