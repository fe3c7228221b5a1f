#pragma once
// The main frame's side of the camera rig: the 3D calibration it starts,
// steps on the window's timer and ends, and the colours and LED choices it
// hands to the reconstruction.
//
// Threading: user-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "app/frame/CameraRig.h"
#include "engine/channel/scene/EngineCalibration.h"

namespace brennot {
class ChannelEngine;
}  // namespace brennot

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameCalibration {
public:
    FrameCalibration(FrameCore& core, AppContext& app, FramePorts& ports);

    /// The rig and its reconstruction, when the 3D subsystem made them.
    CameraRigPort* rig = nullptr;
    ReconstructionPort* reconstruction = nullptr;
    /// The calibration (called by the rig's property window): tracking
    /// stopped and remembered, the file name and time code off, the rig
    /// started, and 2 s later the steps of timer 104 begin.
    void Start3DCalibration();
    /// Everything given back as it was before the start.
    void End3DCalibration();
    /// The rig calibrates, or its start is pending.
    bool IsRigCalibrationRunning() const { return calibrationStarting_ || (rig && rig->IsRunning()); }
    /// Timer 104's tick: the step the rig asks for.
    void OnCalibrationTimer();
    /// The LED or marker colours (source 0) and selections of `source`
    /// into the reconstruction, in the LED and marker modes.
    void CopyMarkerColorsTo3D(int source);
    /// Each behaviour source's LED choice into the reconstruction (its
    /// marker choices cleared); at the start of a recording tracked by LEDs.
    void PushLedSelectionTo3D();
    /// The rig's calibration ended: `result` 1 calibrated, 2 failed (a camera
    /// without a reference frame).
    void OnCalibrationDone(std::uint64_t result);

private:
    void SetRigStatus(const std::string& text);
    void RequestRigCapture(int source, EngineCalibration::RigCapture kind);
    void ForEachCameraInUse(const std::function<void(int source, ChannelEngine& engine)>& step);
    void ServeFinishStep();

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    bool calibrationStarting_ = false;
};

}  // namespace brennot::frame
