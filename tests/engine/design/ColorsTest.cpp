#include "engine/design/Colors.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brennot::design;

TEST(Colors, LighterColorRaisesLuminanceKeepingHue)
{
    struct Case {
        RgbColor in;
        int expectedLuminance;
    } cases[] = {
        {{100, 100, 100}, 141},  // grey: L 94 -> 141
        {{200, 30, 30}, 172},    // L 108 -> 162 (hue kept)
        {{220, 220, 250}, 240},  // L 221 -> 265, limited to 240
    };
    for (const auto& c : cases) {
        const HlsColor before = RgbToHls(c.in);
        const RgbColor out = LighterRgb(c.in.red, c.in.green, c.in.blue);
        const HlsColor after = RgbToHls(out);
        const int expected = std::min(static_cast<int>(before.luminance * (before.luminance <= 160 ? 1.5 : 1.2)), 240);
        EXPECT_NEAR(after.luminance, expected, 1);
        if (before.saturation > 0 && after.luminance < 240) {
            EXPECT_NEAR(after.hue, before.hue, 2);
        }
    }
    // The edge cases: luminance 100 becomes 150, 200 becomes 240.
    HlsColor l100 = RgbToHls(HlsToRgb(HlsColor{0, 100, 0}));
    EXPECT_EQ(l100.luminance, 100);
    RgbColor grey = HlsToRgb(HlsColor{160, 100, 0});
    EXPECT_EQ(RgbToHls(LighterRgb(grey.red, grey.green, grey.blue)).luminance, 150);
    RgbColor light = HlsToRgb(HlsColor{160, 200, 0});
    EXPECT_EQ(RgbToHls(LighterRgb(light.red, light.green, light.blue)).luminance, 240);
    EXPECT_EQ((RgbColor{1, 2, 3}).ToColorRef(), 0x030201u);
    EXPECT_EQ(RgbColor::FromColorRef(0x030201u), (RgbColor{1, 2, 3}));
}

TEST(Colors, RandomColorsStayInTheirRanges)
{
    int minBright = 255, maxAny = 0;
    for (int i = 0; i < 2000; ++i) {
        std::uint8_t r, g, b;
        RandomBrightColor(r, g, b);
        minBright = std::min({minBright, int(r), int(g), int(b)});
        RandomColor(r, g, b);
        maxAny = std::max({maxAny, int(r), int(g), int(b)});
    }
    EXPECT_GE(minBright, 60);
    EXPECT_GT(maxAny, 200);  // the whole range is used, not a corner of it
}
