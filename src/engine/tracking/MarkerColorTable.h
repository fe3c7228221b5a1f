#pragma once
// The colour lookup table of a colour marker: one byte per 24-bit colour
// (index blue + 256 x green + 65536 x red) scoring how close the colour's
// hue and saturation are to the marker's target, whatever its brightness:
// 255 for the target's direction, falling with the chromatic distance.
//
// The scale is the marker's own (255 over the largest distance from its
// target direction to the three primaries), so a table does not depend on
// which marker was built first. Building takes some tens of milliseconds:
// callers build it without holding the engine lock and install the result.
//
// Threading: BuildMarkerColorTable may run on any thread; a table is
// immutable once built and may be shared.

#include <cstdint>
#include <memory>
#include <vector>

namespace brennot {

using MarkerColorTablePtr = std::shared_ptr<const std::vector<std::uint8_t>>;

inline constexpr std::size_t kMarkerColorTableSize = 16'777'216;

/// The entry of colour (r, g, b) for the target (tr, tg, tb), in plain
/// single-precision arithmetic (the reference of the table).
std::uint8_t MarkerColorScore(std::uint8_t tr, std::uint8_t tg, std::uint8_t tb, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b);

/// The whole table for a target colour (null when memory runs out).
MarkerColorTablePtr BuildMarkerColorTable(std::uint8_t tr, std::uint8_t tg, std::uint8_t tb);

inline std::size_t MarkerColorIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::size_t>(b) + 256u * g + 65536u * r;
}

}  // namespace brennot
