/*
 * Converts colours between RGB and hue, luminance and saturation in integer arithmetic, and draws
 * random colours. Lightening is a round trip: convert, raise the luminance, convert back. Most
 * divisions add half the divisor first so that they round to nearest. The random functions share
 * one generator per thread, so they need no lock.
 */
#include "engine/design/Colors.h"

#include <algorithm>
#include <random>

namespace brennot::design {

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// Stored for greys, which have no hue of their own; HlsToRgb ignores the hue when the saturation
// is 0.
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

int hueToRgb(int n1, int n2, int hue)
{
    // One correction is enough because the caller shifts a hue of 0 to 240 by at most 80, giving
    // -80 to 320.
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    // Rises from n1 to n2 over 40 hue steps; the 20 added before dividing rounds the result. The
    // falling ramp below mirrors it.
    if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3) return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
    return n1;
}

std::uint8_t toByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, kRgbMax)); }

std::mt19937& generator()
{
    thread_local std::mt19937 g{std::random_device{}()};
    return g;
}

}  // namespace

HlsColor RgbToHls(RgbColor c)
{
    const int r = c.red, g = c.green, b = c.blue;
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    HlsColor out;
    out.luminance = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    if (cMax == cMin) {
        out.saturation = 0;
        out.hue = kUndefinedHue;
        return out;
    }
    // Equal channels have returned already, so diff is above 0, and neither sum nor 2 * kRgbMax -
    // sum can be 0 as a divisor.
    const int sum = cMax + cMin;
    const int diff = cMax - cMin;
    if (out.luminance <= kHlsMax / 2)
        out.saturation = (diff * kHlsMax + sum / 2) / sum;
    else
        out.saturation = (diff * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
    const int rDelta = ((cMax - r) * (kHlsMax / 6) + diff / 2) / diff;
    const int gDelta = ((cMax - g) * (kHlsMax / 6) + diff / 2) / diff;
    const int bDelta = ((cMax - b) * (kHlsMax / 6) + diff / 2) / diff;
    int h;
    if (r == cMax)
        h = bDelta - gDelta;
    else if (g == cMax)
        h = kHlsMax / 3 + rDelta - bDelta;
    else
        h = 2 * kHlsMax / 3 + gDelta - rDelta;
    // Magenta (255, 0, 255) takes the red branch with bDelta 0 and gDelta 40, so h is -40 and
    // wraps to 200.
    if (h < 0) h += kHlsMax;
    if (h > kHlsMax) h -= kHlsMax;
    out.hue = h;
    return out;
}

RgbColor HlsToRgb(HlsColor c)
{
    const int hue = c.hue, lum = c.luminance, sat = c.saturation;
    if (sat == 0) {
        const auto v = toByte(lum * kRgbMax / kHlsMax);
        return RgbColor{v, v, v};
    }
    const int magic2 = lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax
                                          : lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    const int magic1 = 2 * lum - magic2;
    auto channel = [&](int h) { return toByte((hueToRgb(magic1, magic2, h) * kRgbMax + kHlsMax / 2) / kHlsMax); };
    return RgbColor{channel(hue + kHlsMax / 3), channel(hue), channel(hue - kHlsMax / 3)};
}

RgbColor LighterRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    HlsColor hls = RgbToHls(RgbColor{red, green, blue});
    const double factor = hls.luminance <= 160 ? 1.5 : 1.2;
    // Pure red has luminance 120, which becomes 180 and converts back to (255, 128, 128). Black
    // stays black, since 0 times the factor is 0.
    hls.luminance = std::min(static_cast<int>(hls.luminance * factor), kHlsMax);
    return HlsToRgb(hls);
}

void RandomColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    // The distribution is over int because the standard does not allow it for 8-bit types; the
    // casts cannot lose anything.
    std::uniform_int_distribution<int> d(0, 255);
    red = static_cast<std::uint8_t>(d(generator()));
    green = static_cast<std::uint8_t>(d(generator()));
    blue = static_cast<std::uint8_t>(d(generator()));
}

void RandomBrightColor(std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    std::uniform_int_distribution<int> d(60, 255);
    red = static_cast<std::uint8_t>(d(generator()));
    green = static_cast<std::uint8_t>(d(generator()));
    blue = static_cast<std::uint8_t>(d(generator()));
}

}  // namespace brennot::design
