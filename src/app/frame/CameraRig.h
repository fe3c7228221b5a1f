#pragma once
// The multi-camera rig and its 3D reconstruction as the main frame drives
// them: the rig itself is threed::CameraRig (its calibration's start, its
// timer steps and its end are FrameCalibration's); the reconstruction's
// side here is the colours and selections of the LEDs and markers it
// connects.
//
// Threading: user-interface thread.

#include <cstdint>

#include "engine/frames/TrackingType.h"

namespace brennot::frame {

/// The 3D reconstruction's connection table.
class ReconstructionPort {
public:
    virtual ~ReconstructionPort() = default;
    /// Colour of marker or LED `item`: its centre-of-gravity and track colours.
    virtual void SetItemColours(bool leds, int item, std::uint32_t centreColour, std::uint32_t trackColour) = 0;
    /// Whether source `source` tracks marker or LED `item`.
    virtual void SetItemSelected(bool leds, int source, int item, bool selected) = 0;
    /// The LED and marker selections taken again from the sources.
    virtual void RefreshSelections() = 0;
};

/// Status item 1508 of the rig's property window.
inline constexpr int kRigStatusItem = 1508;
/// Window timer 104: the calibration steps.
inline constexpr int kCalibrationTimer = 104;

}  // namespace brennot::frame
