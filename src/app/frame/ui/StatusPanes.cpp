/*
 * Paints the status bar's panes by hand with QPainter. The setters that call update() store a
 * value and leave the drawing to the next paintEvent, so nothing is painted outside it. In the
 * text pane, TextRect is the one source of the text area: the cut test behind the tooltip and the
 * painting both use it and so agree. The progress pane builds on the text pane's background and
 * text steps, but takes its bar geometry from ProgressGeometry.
 */
#include "app/frame/ui/StatusPanes.h"

#include <QPainter>
#include <QPalette>

#include "app/frame/StatusBarModel.h"

namespace brennot::frame {

namespace {

PaneRect RectOf(const QWidget& w) { return {0, 0, w.width(), w.height()}; }

// PaneRect's right and bottom lie just outside the area, while QRect's two-point constructor takes
// corners inside it, hence the - 1. {0, 0, 100, 20} becomes the corners (0, 0) and (99, 19), which
// is 100 x 20.
QRect ToQRect(const PaneRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

StatusTextPane::StatusTextPane(QWidget* parent) : QWidget(parent)
{
    backColour_ = palette().color(QPalette::Button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setMinimumHeight(fontMetrics().height() + 4);
}

void StatusTextPane::SetText(const QString& text)
{
    text_ = text;
    UpdateCutTip();
    update();
}

void StatusTextPane::SetCentred(bool centred)
{
    centred_ = centred;
    UpdateCutTip();
    update();
}

QRect StatusTextPane::TextRect(bool centred) const
{
    const PaneRect pane = RectOf(*this);
    const int h = fontMetrics().height();
    QRect r(pane.left, CentredTextTop(pane, h), pane.right - pane.left, h);
    // setLeft moves the left edge alone, so the width shrinks too: a pane 100 wide leaves 96 for
    // left-aligned text, and IsCut counts with that.
    if (!centred) r.setLeft(r.left() + 4);
    return r;
}

bool StatusTextPane::IsCut() const { return fontMetrics().horizontalAdvance(text_) > TextRect(centred_).width(); }

// Has to run after each change of text, alignment or width, since IsCut depends on all three. An
// empty tip removes the tooltip once the text fits again.
void StatusTextPane::UpdateCutTip()
{
    const QString tip = IsCut() ? text_ : QString();
    if (toolTip() != tip) setToolTip(tip);
}

void StatusTextPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateCutTip();
}

void StatusTextPane::SetTextColor(const QColor& colour)
{
    textColour_ = colour;
    update();
}

void StatusTextPane::SetBackColor(const QColor& colour)
{
    backColour_ = colour;
    update();
}

int StatusTextPane::MeasuredWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text) + 6; }

void StatusTextPane::PaintBackground(QPainter& p)
{
    const PaneRect pane = RectOf(*this);
    p.fillRect(ToQRect({pane.left + 1, pane.top + 1, pane.right - 1, pane.bottom - 1}), backColour_);
}

void StatusTextPane::PaintText(QPainter& p, bool centred, const QColor& colour)
{
    const QRect r = TextRect(centred);
    p.setPen(colour);
    p.setFont(font());
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, r.width());
    p.drawText(r, Qt::TextSingleLine | Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft), shown);
}

void StatusTextPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!transparent_) PaintBackground(p);
    PaintText(p, centred_, textColour_);
}

StatusBitmapPane::StatusBitmapPane(QWidget* parent) : QWidget(parent) { setFixedWidth(26); }

void StatusBitmapPane::SetBitmap(int bitmapId)
{
    // The program draws its indicator bitmaps itself: a lamp whose colour
    // tells the state (415 box open, 416 box missing, 141 clock, 412 box
    // not checked yet).
    bitmapId_ = bitmapId;
    QColor lamp;
    switch (bitmapId) {
    case 415: lamp = QColor(58, 154, 58); break;
    case 416: lamp = QColor(176, 48, 48); break;
    case 141: lamp = QColor(70, 110, 190); break;
    // Ids without a case of their own, 412 among them, get the grey lamp.
    default: lamp = QColor(150, 150, 150); break;
    }
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(lamp);
    p.setPen(lamp.darker(160));
    // The circle spans 1.5 to 14.5 and its 1-pixel pen reaches 1 to 15, so the smoothed edge stays
    // inside the 16 x 16 pixmap.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.end();
    bitmap_ = pm;
    update();
}

void StatusBitmapPane::paintEvent(QPaintEvent*)
{
    if (bitmap_.isNull()) return;
    QPainter p(this);
    p.drawPixmap((width() - bitmap_.width()) / 2, (height() - bitmap_.height()) / 2, bitmap_);
}

RecordingProgressPane::RecordingProgressPane(QWidget* parent) : StatusTextPane(parent) {}

void RecordingProgressPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Drawn whatever transparent_ says, unlike in the text pane; without a bar this background is
    // all that shows, the text included.
    PaintBackground(p);
    const ProgressPaneGeometry g = ProgressGeometry(RectOf(*this), percent_, showProgress_);
    if (!g.showBar) return;
    p.fillRect(ToQRect(g.bar), bar_);
    if (g.filled.right > g.filled.left) p.fillRect(ToQRect(g.filled), QColor::fromRgb(kFilled));
    // A 1-pixel frame: dark on the bottom-left-top, light on the top-right-bottom.
    const QRect bar = ToQRect(g.bar);
    p.setPen(QColor(0x6C, 0x6C, 0x6C));
    p.drawLine(bar.bottomLeft(), bar.topLeft());
    p.drawLine(bar.topLeft(), bar.topRight());
    p.setPen(QColor(0xAC, 0xAC, 0xAC));
    p.drawLine(bar.topRight(), bar.bottomRight());
    p.drawLine(bar.bottomRight(), bar.bottomLeft());
    // Comes last so that the text lies over the bar, centred and black whatever alignment and text
    // colour are set.
    PaintText(p, true, Qt::black);
}

}  // namespace brennot::frame
