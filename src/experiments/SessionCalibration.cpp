/*
 * Turns reference bars drawn on the image into a length per pixel, and stores the calibration as a
 * fixed-size record. Encode and Decode must list the same fields in the same order, because no
 * field carries a tag.
 */
#include "experiments/SessionCalibration.h"

#include <cmath>

#include "platform/BinaryIO.h"

namespace brennot {

namespace {

double Scale(const std::array<std::int32_t, 4>& bar, double length)
{
    // Converting to double before subtracting avoids integer overflow. A bar from (10, 20) to
    // (310, 420) is 500 pixels, so a length of 50 gives 0.1. Bars under one pixel give 0, which
    // also rules out division by zero.
    const double pixels = std::hypot(static_cast<double>(bar[2]) - bar[0], static_cast<double>(bar[3]) - bar[1]);
    return pixels >= 1.0 && length > 0.0 ? length / pixels : 0.0;
}

}  // namespace

double SessionCalibration::UnitsPerPixel() const
{
    if (type == 0) return Scale(singleBar, singleLength);
    const double h = Scale(horizontalBar, horizontalLength);
    const double v = Scale(verticalBar, verticalLength);
    // Scales of 0.10 and 0.12 average to 0.11. If just one bar is usable, it counts alone and is
    // not averaged with 0.
    if (h > 0.0 && v > 0.0) return (h + v) / 2.0;
    return h > 0.0 ? h : v;
}

std::vector<std::uint8_t> SessionCalibration::Encode() const
{
    platform::ByteWriter w;
    w.U8(useCalibration ? 1 : 0);
    w.I32(units);
    w.I32(type);
    for (std::uint8_t c : barRgb) w.U8(c);
    // Fills the fourth colour byte, so that the single bar starts at offset 13.
    w.U8(0);
    for (std::int32_t v : singleBar) w.I32(v);
    w.F64(singleLength);
    for (std::int32_t v : horizontalBar) w.I32(v);
    w.F64(horizontalLength);
    for (std::int32_t v : verticalBar) w.I32(v);
    w.F64(verticalLength);
    return w.Take();
}

bool SessionCalibration::Decode(std::span<const std::uint8_t> bytes, SessionCalibration& current)
{
    if (bytes.size() < kBytes) return false;
    platform::ByteReader r(bytes);
    // Fields go into a copy, so a failed read leaves the caller's values whole.
    SessionCalibration c = current;
    c.useCalibration = r.U8() != 0;
    c.units = r.I32();
    const std::int32_t type = r.I32();
    if (type >= 0 && type <= 2) c.type = type;
    for (std::uint8_t& v : c.barRgb) v = r.U8();
    r.U8();
    for (std::int32_t& v : c.singleBar) v = r.I32();
    c.singleLength = r.F64();
    for (std::int32_t& v : c.horizontalBar) v = r.I32();
    c.horizontalLength = r.F64();
    for (std::int32_t& v : c.verticalBar) v = r.I32();
    c.verticalLength = r.F64();
    if (!r.Ok()) return false;
    current = c;
    return true;
}

}  // namespace brennot
