/*
 * Hands raw pixels to the background image dialog and checks both the image it builds and the
 * window it paints. An image goes in by two steps: AllocateImage fixes the size and the pixel
 * format, then the caller fills Buffer, and only after that are Image and the window read. One
 * test covers grey and colour pictures and saves its window grabs as files, the other covers a
 * dialog that has no image.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "properties/ui/BackgroundImageDialog.h"

namespace brennot::properties {
namespace {

QString ScreenshotPath(const char* name)
{
    // The screenshots folder lies two levels above the test output folder.
    const std::filesystem::path dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR).parent_path().parent_path() /
                                      "screenshots";
    // Creates missing parents as well and accepts a folder that already exists; any other failure
    // throws.
    std::filesystem::create_directories(dir);
    return QString::fromStdString((dir / name).string());
}

/// The image as the engine copies it: bottom row first. Frame pixel (x, y)
/// (y from the top) has grey (x + 2y) % 256, or blue x % 256, green y % 256,
/// red 255 - x % 256.
std::vector<std::uint8_t> BottomUp(int w, int h, int bytesPerPixel)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w * h * bytesPerPixel));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Frame row y is stored as row h - 1 - y, so of 480 rows the top one goes to row 479.
            // Rows follow each other without padding.
            std::uint8_t* p = bytes.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * bytesPerPixel;
            if (bytesPerPixel == 1) {
                p[0] = static_cast<std::uint8_t>((x + 2 * y) % 256);
            } else {
                p[0] = static_cast<std::uint8_t>(x % 256);
                p[1] = static_cast<std::uint8_t>(y % 256);
                p[2] = static_cast<std::uint8_t>(255 - x % 256);
            }
        }
    return bytes;
}

TEST(BackgroundImageDialog, GreyAndColourImagesAreDrawnUprightAndUnsheared)
{
    struct Case {
        int w, h, bytesPerPixel;
        const char* shot;
    };
    // A colour row of 642 pixels is 1926 bytes, not a multiple of four. Reading it with rows
    // padded to 1928 bytes would shear the picture, which the 640-byte grey rows could not reveal.
    for (const Case& c : {Case{640, 480, 1, "background_dialog_grey_640x480.png"},
                          Case{642, 480, 3, "background_dialog_colour_642x480.png"}}) {
        BackgroundImageDialog dialog;
        const std::vector<std::uint8_t> bytes = BottomUp(c.w, c.h, c.bytesPerPixel);
        ASSERT_TRUE(dialog.AllocateImage(bytes.size(), c.w, c.h));
        // The format follows from the byte count: 924480 bytes over 642 x 480 pixels is 3 bytes,
        // so 24 bits.
        EXPECT_EQ(dialog.BitsPerPixel(), 8 * c.bytesPerPixel);
        std::copy(bytes.begin(), bytes.end(), dialog.Buffer());
        const QImage image = dialog.Image();
        ASSERT_EQ(image.size(), QSize(c.w, c.h));
        // The corners reveal a flipped or mirrored picture, and the bottom one also a shear, which
        // grows with each row. The inner point takes the grey past 255: 37 + 2 * 211 = 459, stored
        // as 203.
        for (const QPoint p : {QPoint(0, 0), QPoint(c.w - 1, 0), QPoint(37, 211), QPoint(c.w - 1, c.h - 1)}) {
            const QColor got = image.pixelColor(p);
            if (c.bytesPerPixel == 1) {
                EXPECT_EQ(got, QColor::fromRgb(qRgb((p.x() + 2 * p.y()) % 256, (p.x() + 2 * p.y()) % 256,
                                                    (p.x() + 2 * p.y()) % 256)))
                    << p.x() << "," << p.y();
            } else {
                // QColor takes red first while the buffer holds blue first, so the terms stand in
                // reverse order.
                EXPECT_EQ(got, QColor(255 - p.x() % 256, p.y() % 256, p.x() % 256)) << p.x() << "," << p.y();
            }
        }
        dialog.resize(480, 300);  // stretched, the aspect ratio not kept
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QImage shot = dialog.grab().toImage();
        EXPECT_TRUE(shot.save(ScreenshotPath(c.shot)));
        const QColor corner = shot.pixelColor(shot.width() - 1, shot.height() - 1);
        if (c.bytesPerPixel == 3) {
            // Row 479 has green 479 - 256 = 223, and the top row has 0. The margin down to 200
            // allows for blending when the picture is scaled.
            EXPECT_GT(corner.green(), 200);  // y = 479 at the bottom right
        }
    }
}

TEST(BackgroundImageDialog, WithoutAnImageItSaysSoOnGrey)
{
    BackgroundImageDialog dialog;
    EXPECT_FALSE(dialog.AllocateImage(640 * 480 * 2, 640, 480));  // 2 bytes per pixel: not drawable
    dialog.resize(320, 240);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    // A point near the corner, clear of the text, shows the plain background.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(128, 128, 128));
    int light = 0;
    // Counts the pixels of the middle row that are clearly brighter than the background's 128;
    // only the text can supply them.
    for (int x = 0; x < shot.width(); ++x) light += shot.pixelColor(x, shot.height() / 2).red() > 150 ? 1 : 0;
    EXPECT_GT(light, 0);  // the centred line of text
}

}  // namespace
}  // namespace brennot::properties
