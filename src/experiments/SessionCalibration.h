#pragma once
// A session's calibration file (".bncb"), 85 bytes, little-endian:
//   0 u8 use calibration, 1 i32 units (0 cm, 1 inches), 5 i32 type (0 one
//   bar, 1 or 2 two bars), 9 three colour bytes r, g, b and a zero byte,
//   13 four i32 single bar ends, 29 f64 its length, 37 four i32 horizontal
//   bar ends, 53 f64 its length, 61 four i32 vertical bar ends, 77 f64 its
//   length. The first 13 bytes are the head that a calibration update rewrites.
//
// Threading: plain values.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace brennot {

struct SessionCalibration {
    static constexpr std::size_t kBytes = 85;
    static constexpr std::size_t kHeadBytes = 13;

    bool useCalibration = false;
    std::int32_t units = 0;  ///< 0 centimetres, 1 inches
    std::int32_t type = 0;   ///< 0 one bar, 1 or 2 two bars
    std::array<std::uint8_t, 3> barRgb{255, 0, 0};
    std::array<std::int32_t, 4> singleBar{};
    double singleLength = 0.0;
    std::array<std::int32_t, 4> horizontalBar{};
    double horizontalLength = 0.0;
    std::array<std::int32_t, 4> verticalBar{};
    double verticalLength = 0.0;
    bool operator==(const SessionCalibration&) const = default;

    /// Units per pixel from the reference bars: the single bar's length over
    /// its pixel length, or the mean of the two bars' (0 without a bar).
    double UnitsPerPixel() const;

    std::vector<std::uint8_t> Encode() const;
    /// Reads the fields in order; a type outside 0-2 keeps `current`'s type.
    /// False for a short file (nothing changed).
    static bool Decode(std::span<const std::uint8_t> bytes, SessionCalibration& current);
};

}  // namespace brennot
