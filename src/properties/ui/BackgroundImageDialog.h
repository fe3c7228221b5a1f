#pragma once
// The background image of a source's contour tracker in a window of its
// own: the image stretched over the whole client area (the aspect ratio is
// not kept), drawn anew when resized; without an image, a grey area saying
// so. The image comes as the engine copies it: the bottom row first, 8-bit
// grey or 24-bit blue, green, red, rows not padded.

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <vector>

namespace brennot::properties {

class BackgroundImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit BackgroundImageDialog(QWidget* parent = nullptr);

    /// A buffer of `bytes` bytes for a `width` x `height` image; its bytes per
    /// pixel are bytes / (width x height). False (no buffer) for a size the
    /// dialog cannot draw (not 1 or 3 bytes per pixel).
    bool AllocateImage(std::size_t bytes, int width, int height);
    /// The buffer to copy the image into (null before AllocateImage).
    std::uint8_t* Buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }
    int BitsPerPixel() const { return bitsPerPixel_; }
    /// The image as drawn, top row first (null without a buffer).
    QImage Image() const;

    /// Half the screen width, three quarters of that for the image.
    void PlaceOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<std::uint8_t> buffer_;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
};

}  // namespace brennot::properties
