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
    std::uint32_t packed() const {
        return static_cast<std::uint32_t>(blue) | (static_cast<std::uint32_t>(green) << 8) |
               (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(alpha) << 24);
    }
    static ZoneColor FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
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

/// Hue, lightness and saturation on the 0-240 scale of the Windows colour
/// functions (hue 160 for greys).
struct Hls240 {
    int hue = 0;
    int lightness = 0;
    int saturation = 0;
};
Hls240 RgbToHls240(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void Hls240ToRgb(const Hls240& hls, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

/// The lighter companion of a colour used for fills: lightness times 1.2
/// when above 160, else times 1.5 (truncated), at most 240, same hue and
/// saturation. Alpha of the result is 255.
ZoneColor LighterColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

/// Random colours from the C library's generator (std::rand, 0..32767 as on
/// the original platform): each channel trunc(r x 255 / 32767), or, bright,
/// 60 + trunc(r x 195 / 32767).
ZoneColor RandomColor();
ZoneColor RandomBrightColor();

}  // namespace design
}  // namespace brennot
