/*
 * Keeps the raw pixels in a byte vector and builds a QImage from them at each paint. AllocateImage
 * checks the size and makes a zeroed buffer, the caller fills it through Buffer(), and paintEvent
 * draws the result. Writing into the buffer schedules no repaint by itself.
 */
#include "properties/ui/BackgroundImageDialog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace brennot::properties {

BackgroundImageDialog::BackgroundImageDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Background Image"));
    // Holds because both branches of paintEvent fill the whole rect; a branch that left pixels out
    // would show stale ones.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool BackgroundImageDialog::AllocateImage(std::size_t bytes, int width, int height)
{
    buffer_.clear();
    bitsPerPixel_ = 0;
    if (width <= 0 || height <= 0) return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes % pixels != 0) return false;
    // For 4 x 2 pixels, 8 bytes give 1 and 24 give 3; 16 give 2 and are refused, with the old
    // buffer already gone.
    const std::size_t perPixel = bytes / pixels;
    if (perPixel != 1 && perPixel != 3) return false;
    buffer_.assign(bytes, 0);
    width_ = width;
    height_ = height;
    bitsPerPixel_ = static_cast<int>(perPixel * 8);
    return true;
}

QImage BackgroundImageDialog::Image() const
{
    if (buffer_.empty()) return {};
    // Rows are as long as the pixels make them: the bytes per line are given,
    // so that no row of an odd width is sheared.
    const qsizetype line = static_cast<qsizetype>(width_) * (bitsPerPixel_ / 8);
    const QImage rows(buffer_.data(), width_, height_, line,
                      bitsPerPixel_ == 8 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    return rows.mirrored(false, true);
}

void BackgroundImageDialog::PlaceOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1280;
    const int width = screenWidth / 2;
    const int imageHeight = width * 3 / 4;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // setGeometry excludes the window frame, so the offsets leave room for border and title bar. A
    // 1920 wide screen gives 960 x 720.
    setGeometry(frame, caption, width, imageHeight);
}

void BackgroundImageDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (buffer_.empty()) {
        p.fillRect(rect(), QColor(128, 128, 128));
        p.setPen(QColor(192, 192, 192));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Backround image is not ready."));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), Image());
}

void BackgroundImageDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    update();
}

}  // namespace brennot::properties
