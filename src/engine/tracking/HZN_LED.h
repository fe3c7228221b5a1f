#pragma once
// A coloured head LED of the tracked animal.

#include <array>
#include <cstdint>

#include "engine/tracking/HZN_TrackObject.h"

namespace brennot {

class HZN_LED : public HZN_TrackObject {
public:
    HZN_LED() = default;

    void MoveTrackingArea(const AreaRect& rect) override;
    /// Threshold 130, second level 230, not selected, smallest size 5, colour
    /// vector unknown, noise filter on.
    void ResetToDefaults() override;
    /// Target colour; the colour vector is recomputed by the LED tracker.
    void SetTargetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);

    bool selected = false;
    bool resetFlag = false;
    int threshold = 130;
    int secondLevel = 210;
    std::uint8_t targetR = 0;
    std::uint8_t targetG = 0;
    std::uint8_t targetB = 0;
    /// Length and unit red, green, blue of the target colour; -1 until the
    /// LED tracker computes them.
    std::array<float, 4> colorVector{-1.0f, -1.0f, -1.0f, -1.0f};
    /// Length and unit red, green, blue of the mean colour of the blob last
    /// given to the LED.
    std::array<float, 4> measuredColor{-1.0f, -1.0f, -1.0f, -1.0f};
    /// Distances (full-resolution pixels) to the three LEDs in the last frame
    /// they were all found, and the largest ever seen since the last reset.
    std::array<float, 3> distances{};
    float largestDistance = 0.0f;
};

}  // namespace brennot
