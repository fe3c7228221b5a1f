#pragma once
// The panes of the main frame's status bar: a text pane that paints its own
// background only when it is not transparent, a pane showing one bitmap
// centred, and the recording progress pane with its coloured bar.

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace brennot::frame {

class StatusTextPane : public QWidget {
    Q_OBJECT
public:
    explicit StatusTextPane(QWidget* parent = nullptr);

    QString Text() const { return text_; }
    void SetText(const QString& text);
    /// Centred (the default) or left-aligned, 4 pixels in.
    void SetCentred(bool centred);
    bool IsCentred() const { return centred_; }
    void SetTextColor(const QColor& colour);
    QColor TextColor() const { return textColour_; }
    void SetBackColor(const QColor& colour);
    QColor BackColor() const { return backColour_; }
    /// Transparent panes (the default) leave their background to the bar;
    /// the caller repaints.
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    bool IsTransparent() const { return transparent_; }
    /// Width of `text` in this pane's font plus 6.
    int MeasuredWidth(const QString& text) const;
    /// The text does not fit the pane and is shown cut with an ellipsis;
    /// the tooltip then holds it whole.
    bool IsCut() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// The background and the text as the text pane draws them.
    void PaintBackground(QPainter& p);
    void PaintText(QPainter& p, bool centred, const QColor& colour);

private:
    /// Where the text is drawn, centred or 4 pixels in.
    QRect TextRect(bool centred) const;
    void UpdateCutTip();

    QString text_;
    bool centred_ = true;
    QColor textColour_{Qt::black};
    QColor backColour_;
    bool transparent_ = true;
};

class StatusBitmapPane : public QWidget {
    Q_OBJECT
public:
    explicit StatusBitmapPane(QWidget* parent = nullptr);
    /// Replaces the bitmap by the one of `bitmapId` (412, 415, 416 trigger
    /// box; 141 clock ...).
    void SetBitmap(int bitmapId);
    int BitmapId() const { return bitmapId_; }
    QSize BitmapSize() const { return bitmap_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int bitmapId_ = 0;
    QPixmap bitmap_;
};

class RecordingProgressPane : public StatusTextPane {
    Q_OBJECT
public:
    /// The bar colours: grey, light green, yellow, and the filled part.
    static constexpr QRgb kGrey = 0xC0C0C0, kLightGreen = 0x80FF80, kYellow = 0xFFFF00, kFilled = 0x00C800;

    explicit RecordingProgressPane(QWidget* parent = nullptr);
    void SetPercent(int percent) { percent_ = percent; }
    int GetPercent() const { return percent_; }
    void SetShowProgress(bool show) { showProgress_ = show; }
    bool ShowsProgress() const { return showProgress_; }
    void UseGreyBar() { bar_ = QColor::fromRgb(kGrey); }
    void UseGreenBar() { bar_ = QColor::fromRgb(kLightGreen); }
    void UseYellowBar() { bar_ = QColor::fromRgb(kYellow); }
    QColor BarColor() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percent_ = 0;
    bool showProgress_ = false;
    QColor bar_ = QColor::fromRgb(kGrey);
};

}  // namespace brennot::frame
