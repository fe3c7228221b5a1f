#include "engine/design/ZoneColor.h"

#include "app/common/Colors.h"

namespace brennot::design {

ZoneColor LighterColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const common::RgbColor c = common::LighterColor(r, g, b);
    return ZoneColor::FromRgb(c.red, c.green, c.blue, 255);
}

ZoneColor RandomColor()
{
    ZoneColor c;
    common::RandomColor(c.red, c.green, c.blue);
    return c;
}

ZoneColor RandomBrightColor()
{
    ZoneColor c;
    common::RandomBrightColor(c.red, c.green, c.blue);
    return c;
}

}  // namespace brennot::design
