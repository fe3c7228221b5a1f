#pragma once
// The averaged centre of gravity of the chosen LEDs or markers.

#include <array>

#include "engine/tracking/HZN_TrackObject.h"

namespace brennot {

class HZN_AvCG : public HZN_TrackObject {
public:
    HZN_AvCG();

    /// Only ResetToDefaults: the averaged centre has no area of its own.
    void SetTrackingArea(const AreaRect& rect) override;
    /// Clears the trail and the found flags, resets the speed and switches the
    /// movement-noise filter on.
    void MoveTrackingArea(const AreaRect& rect) override;
    /// Not shown, every LED and marker used, default colours, not sending.
    void ResetToDefaults() override;
    void ResetDefaultColors();

    bool show = false;
    std::array<bool, 12> markerUsed{};
    std::array<bool, 3> ledUsed{};
};

}  // namespace brennot
