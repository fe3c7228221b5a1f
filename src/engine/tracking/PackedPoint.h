#pragma once
// A point as two signed 16-bit integers packed into one 32-bit word: x in the
// low half, y in the high half. Trails and search-window prediction work on
// these; positions elsewhere stay floats.

#include <cmath>
#include <cstdint>

namespace brennot {

/// Rounds half up, as every float-to-pixel conversion of the trackers does.
inline int RoundToInt(double v) { return static_cast<int>(std::floor(v + 0.5)); }

struct PackedPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;

    constexpr PackedPoint() = default;
    constexpr PackedPoint(std::int16_t px, std::int16_t py) : x(px), y(py) {}

    /// Packs a float point, rounding each coordinate half up.
    static PackedPoint FromFloat(float fx, float fy)
    {
        return PackedPoint(static_cast<std::int16_t>(RoundToInt(fx)), static_cast<std::int16_t>(RoundToInt(fy)));
    }
    static constexpr PackedPoint FromWord(std::uint32_t w)
    {
        return PackedPoint(static_cast<std::int16_t>(w & 0xFFFFu), static_cast<std::int16_t>(w >> 16));
    }
    /// The packed word (x low, y high).
    constexpr std::uint32_t Word() const
    {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
    }
    /// The value the trackers add to a trail for a frame without the object.
    static constexpr PackedPoint Lost() { return FromWord(0xFFFFFFFFu); }

    friend constexpr bool operator==(PackedPoint a, PackedPoint b) { return a.x == b.x && a.y == b.y; }
};

}  // namespace brennot
