#pragma once
// Colours of zones, arenas and shape handles: four bytes blue, green, red,
// alpha, also used packed as the 32-bit values drawn into integer masks.

#include <cstdint>

namespace brennot {

struct ZoneColor {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 255;

    /// The mask value: blue in the low byte, then green, red, alpha (the
    /// byte order of a little-endian 32-bit pixel B, G, R, A).
    std::uint32_t Packed() const
    {
        return static_cast<std::uint32_t>(blue) | (static_cast<std::uint32_t>(green) << 8) |
               (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(alpha) << 24);
    }
    static ZoneColor FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        return ZoneColor{b, g, r, a};
    }
    bool operator==(const ZoneColor&) const = default;
};

/// Mask values and handle colours that drawing takes from a source's drawing
/// settings. The defaults are the factory drawing settings.
struct DrawPalette {
    ZoneColor handleEdge{0, 90, 0, 255};       // ring of editing handles
    ZoneColor handleFill{255, 255, 255, 255};  // inside of editing handles
    std::uint32_t zoneBackground = 0;          // value of holes and of the outside
};

namespace design {

/// The lighter companion of a colour used for fills (the program's lighter
/// shade: same hue and saturation, raised lightness). Alpha is 255.
ZoneColor LighterColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

/// Random colours for new zones: each channel 0..255, or 60..255 when bright.
ZoneColor RandomColor();
ZoneColor RandomBrightColor();

}  // namespace design
}  // namespace brennot
