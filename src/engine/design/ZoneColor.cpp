/*
 * Wraps the channel-wise helpers of Colors.h into ZoneColor values. The random ones leave alpha at
 * its default, so every colour made here has alpha 255.
 */
#include "engine/design/ZoneColor.h"

#include "engine/design/Colors.h"

namespace brennot::design {

ZoneColor LighterColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const RgbColor c = LighterRgb(r, g, b);
    return ZoneColor::FromRgb(c.red, c.green, c.blue, 255);
}

ZoneColor RandomColor()
{
    ZoneColor c;
    RandomColor(c.red, c.green, c.blue);
    return c;
}

ZoneColor RandomBrightColor()
{
    ZoneColor c;
    RandomBrightColor(c.red, c.green, c.blue);
    return c;
}

}  // namespace brennot::design
