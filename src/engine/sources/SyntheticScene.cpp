/*
 * Draws a dark, turning ellipse on a light background, with its position and heading computed from
 * the frame number alone.
 */
#include "engine/sources/SyntheticScene.h"

#include <cmath>
#include <cstring>

namespace brennot {

namespace {
constexpr std::uint8_t kBackground = 200;
constexpr std::uint8_t kAnimal = 40;
constexpr double kHalfLength = 30.0;
constexpr double kHalfWidth = 18.0;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void SyntheticAnimalCentre(int width, int height, std::uint64_t n, double* x, double* y)
{
    // Motion repeats after 3600 frames, which is 9 periods of 400, 12 of 300 and 10 full turns of
    // the heading, so the wrap causes no jump.
    const double t = static_cast<double>(n % 3600u);
    const double marginX = kHalfLength + 4.0;
    const double marginY = kHalfLength + 4.0;
    // A width of 640 gives 286, so the centre stays between 34 and 606. Pictures too small for the
    // margin give a negative value, treated as zero swing.
    const double ax = (width / 2.0) - marginX;
    const double ay = (height / 2.0) - marginY;
    *x = width / 2.0 + (ax > 0 ? ax : 0) * std::sin(2.0 * kPi * t / 400.0);
    *y = height / 2.0 + (ay > 0 ? ay : 0) * std::sin(2.0 * kPi * t / 300.0 + 0.5);
}

void DrawSyntheticGrayFrame(std::uint8_t* image, int width, int height, std::size_t rowBytes, std::uint64_t n)
{
    double cx = 0.0;
    double cy = 0.0;
    SyntheticAnimalCentre(width, height, n, &cx, &cy);
    const double heading = 2.0 * kPi * static_cast<double>(n % 3600u) / 360.0;
    const double c = std::cos(heading);
    const double s = std::sin(heading);
    // The box uses the half length in both directions because the ellipse turns; the extra pixel
    // allows for truncation.
    const int y0 = static_cast<int>(cy - kHalfLength - 1);
    const int y1 = static_cast<int>(cy + kHalfLength + 1);
    const int x0 = static_cast<int>(cx - kHalfLength - 1);
    const int x1 = static_cast<int>(cx + kHalfLength + 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image + static_cast<std::size_t>(y) * rowBytes;
        std::memset(row, kBackground, static_cast<std::size_t>(width));
        if (y < y0 || y > y1) continue;
        for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < width; ++x) {
            const double dx = x - cx;
            const double dy = y - cy;
            // Offsets are rotated into the ellipse's own axes and scaled, so its edge lies where
            // the squares sum to 1.
            const double u = (dx * c + dy * s) / kHalfLength;
            const double v = (-dx * s + dy * c) / kHalfWidth;
            if (u * u + v * v <= 1.0) row[x] = kAnimal;
        }
    }
}

}  // namespace brennot
