#pragma once
// The multi-camera rig and its 3D reconstruction as the main frame drives
// them: the calibration's start, its timer steps and its end, and the
// colours and selections of the LEDs and markers the reconstruction
// connects. The 3D subsystem implements these; until it is there the frame
// has no rig and none of this runs.
//
// Threading: user-interface thread, except that the rig's calibration
// threads raise the step flags (atomics) the timer step reads and clears.

#include <atomic>
#include <cstdint>

#include "engine/frames/TrackingType.h"

namespace brennot::frame {

/// The steps the rig asks for; each raised by the rig and cleared by the
/// frame's calibration tick (or at the calibration's end).
struct RigStepFlags {
    std::atomic<bool> referenceLabelReset{false};
    std::atomic<bool> mainReference{false};
    std::atomic<bool> firstReferenceDue{false};
    std::atomic<bool> referencePairDue{false};
    std::atomic<bool> cameraPosition{false};
    std::atomic<bool> positionDue{false};
    std::atomic<bool> cameraPair{false};
    std::atomic<bool> pairPositionDue{false};
    std::atomic<bool> finish{false};
    std::atomic<bool> end{false};
    std::atomic<bool> interruption{false};
    std::atomic<bool> firstPositionShown{false};
    void ClearAll();
};

class CameraRigPort {
public:
    virtual ~CameraRigPort() = default;
    virtual bool IsCalibrating() const = 0;
    virtual RigStepFlags& Steps() = 0;
    /// Positions taken so far, the camera (source index) being calibrated,
    /// the two cameras of the current pair and the pair's index.
    virtual int PositionsTaken() const = 0;
    virtual int CalibratedCamera() const = 0;
    virtual int PairFirst() const = 0;
    virtual int PairSecond() const = 0;
    virtual int PairIndex() const = 0;
    /// Seconds between the snapshots of a camera's positions, and before
    /// the reference frame.
    virtual int CameraSnapshotDelay() const = 0;
    virtual int ReferenceSnapshotDelay() const = 0;
    /// Arms calibration-ready event set `set` (1-3): the events of the
    /// enabled camera sources reset, the others set.
    virtual void ArmReadyEvents(int set) = 0;
    /// Pairwise calibration is on; and a used camera besides the first has
    /// another pair group than the first camera's.
    virtual bool PairwiseCalibration() const = 0;
    virtual bool HasCameraOfAnotherPairGroup() const = 0;
    /// The interruption: the calibration log closed, its data freed.
    virtual void AbandonCalibration() = 0;

    // Start and end.
    virtual void RememberTrackingMode(TrackingType mode) = 0;
    /// The mode remembered at the start (0 none).
    virtual TrackingType RememberedTrackingMode() const = 0;
    /// Whether a source drew its file name and time code before the start.
    virtual void RememberOverlayText(int source, bool fileName, bool timeCode) = 0;
    virtual bool RememberedFileName(int source) const = 0;
    virtual bool RememberedTimeCode(int source) const = 0;
    /// The rig's own calibration begins (its threads start).
    virtual void BeginCalibration() = 0;
    virtual void SetRunning(bool running) = 0;
    virtual bool IsRunning() const = 0;
    /// The calibration state flags cleared.
    virtual void ClearCalibrationState() = 0;
    /// The synchronised-data events armed again.
    virtual void RearmSyncEvents() = 0;
};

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
