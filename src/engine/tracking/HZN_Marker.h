#pragma once
// A colour marker of the tracked animal, with its hue, saturation and value
// ranges for the extended colour mode.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tracking/HZN_TrackObject.h"

namespace brennot {

class HZN_Marker : public HZN_TrackObject {
public:
    HZN_Marker() = default;

    void MoveTrackingArea(const AreaRect& rect) override;
    /// Threshold 230, sensitivity 255, hue, saturation and value 0 with
    /// tolerance 20, bounds 0, not selected, colour table freed, smallest size
    /// 5, noise filter on.
    void ResetToDefaults() override;

    /// Hue bounds (0..255 scale) from hue and tolerance in degrees; a low bound
    /// above the high bound wraps through red. A tolerance of 180 or more
    /// accepts every hue (0..255).
    void UpdateHueRange();
    /// Saturation bounds from percent, clamped to 0..100, on the 0..255 scale.
    void UpdateSaturationRange();
    void UpdateValueRange();
    /// Hue, saturation and value of the target colour through the 8-bit HSV
    /// kernel, then the three range updates.
    void RebuildColorModel();

    bool selected = false;
    /// The marker tracker's colour lookup table (null when freed). Shared
    /// and immutable, so that a new table can be built without the engine
    /// lock and swapped in.
    std::shared_ptr<const std::vector<std::uint8_t>> colorTable;
    /// The target colour the table was built for.
    std::array<std::uint8_t, 3> tableColor{0, 0, 0};
    int threshold = 230;
    int sensitivity = 255;
    std::uint8_t targetR = 0;
    std::uint8_t targetG = 0;
    std::uint8_t targetB = 0;
    std::uint16_t hue = 0;  ///< degrees
    std::uint8_t hueTolerance = 20;
    std::uint16_t hueLow = 0;
    std::uint16_t hueHigh = 0;
    std::uint8_t saturation = 0;  ///< percent
    std::uint8_t saturationTolerance = 20;
    std::uint8_t saturationLow = 0;
    std::uint8_t saturationHigh = 0;
    std::uint8_t value = 0;  ///< percent
    std::uint8_t valueTolerance = 20;
    std::uint8_t valueLow = 0;
    std::uint8_t valueHigh = 0;
    std::array<float, 13> workFloats{};
    /// Distances (full-resolution pixels) to the twelve markers, and the
    /// largest since the last reset.
    std::array<float, 12> distances{};
    float largestDistance = 0.0f;
};

}  // namespace brennot
