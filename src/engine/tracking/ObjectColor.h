#pragma once
// A colour of a tracked object or of the overlay in its two stored forms:
// blue, green, red, alpha bytes, and the scalar (blue, green, red, 0) that
// the drawing functions take.

#include <cstdint>

#include <opencv2/core/types.hpp>

namespace brennot {

struct ObjectColor {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
    std::uint8_t a = 255;
    cv::Scalar scalar{0, 0, 0, 0};

    /// Stores the colour as given (alpha 255) and refreshes the scalar.
    void SetRaw(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        r = red;
        g = green;
        b = blue;
        a = 255;
        Refresh();
    }
    /// Accessor form for centre, contour and fill colours: black is stored
    /// with red 1.
    void SetNonBlack(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        if (red == 0 && green == 0 && blue == 0) red = 1;
        SetRaw(red, green, blue);
    }
    /// Accessor form for track colours: every zero component is stored as 1.
    void SetNoZero(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        SetRaw(red ? red : 1, green ? green : 1, blue ? blue : 1);
    }
    void Refresh() { scalar = cv::Scalar(b, g, r, 0); }
    /// The colour as 0x00RRGGBB, the form of track pixels.
    std::uint32_t Packed() const
    {
        return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) |
               (static_cast<std::uint32_t>(r) << 16);
    }
};

}  // namespace brennot
