#include "engine/design/ZoneColor.h"

#include <algorithm>
#include <cstdlib>

namespace brennot::design {

namespace {
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

int hueToRgb(int n1, int n2, int hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
    return n1;
}

std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The C library's generator yields 0..RAND_MAX; reduce it to the 0..32767
// range the colour formulas were written for.
int rand15() { return std::rand() & 0x7FFF; }
}  // namespace

Hls240 RgbToHls240(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int cMax = std::max({int(r), int(g), int(b)});
    const int cMin = std::min({int(r), int(g), int(b)});
    Hls240 out;
    out.lightness = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (cMax == cMin) {
        out.saturation = 0;
        out.hue = kUndefinedHue;
        return out;
    }
    const int sum = cMax + cMin;
    const int diff = cMax - cMin;
    if (out.lightness <= kHlsMax / 2)
        out.saturation = (diff * kHlsMax + sum / 2) / sum;
    else
        out.saturation = (diff * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    const int rDelta = ((cMax - r) * (kHlsMax / 6) + diff / 2) / diff;
    const int gDelta = ((cMax - g) * (kHlsMax / 6) + diff / 2) / diff;
    const int bDelta = ((cMax - b) * (kHlsMax / 6) + diff / 2) / diff;
    int hue;
    if (r == cMax)
        hue = bDelta - gDelta;
    else if (g == cMax)
        hue = kHlsMax / 3 + rDelta - bDelta;
    else
        hue = 2 * kHlsMax / 3 + gDelta - rDelta;
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    out.hue = hue;
    return out;
}

void Hls240ToRgb(const Hls240& hls, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    const int lum = hls.lightness;
    const int sat = hls.saturation;
    if (sat == 0) {
        r = g = b = clampByte(lum * kRgbMax / kHlsMax);
        return;
    }
    int magic2;
    if (lum <= kHlsMax / 2)
        magic2 = (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax;
    else
        magic2 = lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * lum - magic2;
    r = clampByte((hueToRgb(magic1, magic2, hls.hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax);
    g = clampByte((hueToRgb(magic1, magic2, hls.hue) * kRgbMax + kHlsMax / 2) / kHlsMax);
    b = clampByte((hueToRgb(magic1, magic2, hls.hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax);
}

ZoneColor LighterColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Hls240 hls = RgbToHls240(r, g, b);
    const double factor = hls.lightness > 160 ? 1.2 : 1.5;
    hls.lightness = std::min(static_cast<int>(hls.lightness * factor), kHlsMax);
    ZoneColor out;
    Hls240ToRgb(hls, out.red, out.green, out.blue);
    out.alpha = 255;
    return out;
}

ZoneColor RandomColor() {
    ZoneColor c;
    c.red = static_cast<std::uint8_t>(rand15() * 255 / 32767);
    c.green = static_cast<std::uint8_t>(rand15() * 255 / 32767);
    c.blue = static_cast<std::uint8_t>(rand15() * 255 / 32767);
    return c;
}

ZoneColor RandomBrightColor() {
    ZoneColor c;
    c.red = static_cast<std::uint8_t>(60 + rand15() * 195 / 32767);
    c.green = static_cast<std::uint8_t>(60 + rand15() * 195 / 32767);
    c.blue = static_cast<std::uint8_t>(60 + rand15() * 195 / 32767);
    return c;
}

}  // namespace brennot::design
