#pragma once
// Colour helpers: a lighter shade for the fills of arenas and zones, and
// random colours for new objects.
//
// Threading: all functions may be called from any thread (the random ones
// use a generator per thread).

#include <cstdint>

namespace brennot::design {

struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    /// Packed with red in the low byte, as stored colour values are.
    std::uint32_t ToColorRef() const
    {
        return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
               static_cast<std::uint32_t>(blue) << 16;
    }
    static RgbColor FromColorRef(std::uint32_t c)
    {
        return RgbColor{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c >> 16)};
    }
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

/// Hue, luminance and saturation on the 0-240 scale.
struct HlsColor {
    int hue = 0;
    int luminance = 0;
    int saturation = 0;
};

HlsColor RgbToHls(RgbColor c);
RgbColor HlsToRgb(HlsColor c);

/// The same hue and saturation with the luminance raised: x 1.5 when it is
/// at most 160, else x 1.2, truncated and limited to 240.
RgbColor LighterRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

/// Each channel uniformly 0 to 255.
void RandomColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);
/// Each channel uniformly 60 to 255.
void RandomBrightColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

}  // namespace brennot::design
