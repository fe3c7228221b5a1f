#include "experiments/SessionCalibration.h"

#include <cmath>

#include "platform/BinaryIO.h"

namespace brennot {

namespace {

double Scale(const std::array<std::int32_t, 4>& bar, double length)
{
    const double pixels = std::hypot(static_cast<double>(bar[2]) - bar[0], static_cast<double>(bar[3]) - bar[1]);
    return pixels >= 1.0 && length > 0.0 ? length / pixels : 0.0;
}

}  // namespace

double SessionCalibration::UnitsPerPixel() const
{
    if (type == 0) return Scale(singleBar, singleLength);
    const double h = Scale(horizontalBar, horizontalLength);
    const double v = Scale(verticalBar, verticalLength);
    if (h > 0.0 && v > 0.0) return (h + v) / 2.0;
    return h > 0.0 ? h : v;
}

std::vector<std::uint8_t> SessionCalibration::Encode() const
{
    platform::ByteWriter w;
    w.u8(useCalibration ? 1 : 0);
    w.i32(units);
    w.i32(type);
    for (std::uint8_t c : barRgb) w.u8(c);
    w.u8(0);
    for (std::int32_t v : singleBar) w.i32(v);
    w.f64(singleLength);
    for (std::int32_t v : horizontalBar) w.i32(v);
    w.f64(horizontalLength);
    for (std::int32_t v : verticalBar) w.i32(v);
    w.f64(verticalLength);
    return w.take();
}

bool SessionCalibration::Decode(std::span<const std::uint8_t> bytes, SessionCalibration& current)
{
    if (bytes.size() < kBytes) return false;
    platform::ByteReader r(bytes);
    SessionCalibration c = current;
    c.useCalibration = r.u8() != 0;
    c.units = r.i32();
    const std::int32_t type = r.i32();
    if (type >= 0 && type <= 2) c.type = type;
    for (std::uint8_t& v : c.barRgb) v = r.u8();
    r.u8();
    for (std::int32_t& v : c.singleBar) v = r.i32();
    c.singleLength = r.f64();
    for (std::int32_t& v : c.horizontalBar) v = r.i32();
    c.horizontalLength = r.f64();
    for (std::int32_t& v : c.verticalBar) v = r.i32();
    c.verticalLength = r.f64();
    if (!r.ok()) return false;
    current = c;
    return true;
}

}  // namespace brennot
