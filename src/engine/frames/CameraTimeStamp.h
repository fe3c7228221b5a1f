#pragma once
// The time stamp a camera attaches to each image.

#include <array>
#include <cstdint>

namespace brennot {

/// A camera image's time stamp as the camera layer delivers it: seconds,
/// microseconds, the bus cycle time and eight reserved words (56 bytes).
struct CameraTimeStamp {
    std::int64_t seconds = 0;
    std::uint32_t microSeconds = 0;
    std::uint32_t cycleSeconds = 0;
    std::uint32_t cycleCount = 0;
    std::uint32_t cycleOffset = 0;
    std::array<std::uint32_t, 8> reserved{};
};

}  // namespace brennot
