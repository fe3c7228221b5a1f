#pragma once
// The main frame's side of the camera rig: the 3D calibration it starts,
// steps on the window's timer and ends, and the colours and LED choices it
// hands to the reconstruction.
//
// Threading: user-interface thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/frame/CameraRig.h"
#include "engine/channel/scene/EngineCalibration.h"
#include "threed/CameraRig.h"

namespace brennot {
class ChannelEngine;
}  // namespace brennot

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FrameCalibration : private threed::CalibrationSounds {
public:
    FrameCalibration(FrameCore& core, AppContext& app, FramePorts& ports);
    /// The engines stop delivering to the rig, then the rig goes (its
    /// threads joined).
    ~FrameCalibration() override;
    FrameCalibration(const FrameCalibration&) = delete;
    FrameCalibration& operator=(const FrameCalibration&) = delete;

    /// The rig (MakeRig makes it) and the reconstruction.
    threed::CameraRig* rig = nullptr;
    ReconstructionPort* reconstruction = nullptr;
    /// The program's one rig (made once): the engines deliver its frames, its
    /// sounds go to the application's (AppContext::calibrationSounds), and
    /// the end of a calibration posts 1044.
    void MakeRig();
    /// The calibration into `target` (called by the rig's property window):
    /// tracking stopped and remembered, the file name and time code off, the
    /// rig started, and 2 s later the steps of timer 104 begin. False (with
    /// a message) when the rig cannot start.
    bool Start3DCalibration(const std::filesystem::path& target);
    /// The procedure stopped (a running one leaves the rig as it was) and
    /// everything given back as it was before the start.
    void End3DCalibration();
    /// The rig calibrates, or its start is pending.
    bool IsRigCalibrationRunning() const { return calibrationStarting_ || (rig && rig->IsCalibrating()); }
    /// The cameras in use (the file sources with files) and the source count.
    threed::RigCamerasInUse CamerasInUse() const;
    /// The rig's options back to their defaults, no calibration in force
    /// (the sources' definitions were cleared).
    void ResetRig();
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
    /// The rig's calibration into the reconstruction, for the cameras in
    /// use: the live solve and the offline one follow it (an uncalibrated
    /// rig switches them off).
    void ApplyRigToReconstruction();
    /// The settings' copy of the rig (the settings files' and recordings'
    /// rig records) from the rig's model; true when it changed.
    bool SyncSettingsRecord();
    /// The rig's calibration options from the settings' copy (a settings
    /// file or recording loaded); a value out of its range keeps the rig's.
    /// The calibration in force stays: it comes from calibration files.
    void TakeSettingsRecord();

private:
    void SetRigStatus(const std::string& text);
    void RequestRigCapture(int source, EngineCalibration::RigCapture kind);
    void ForEachCameraInUse(const std::function<void(int source, ChannelEngine& engine)>& step);
    void Play(threed::CalibrationSound sound) override;

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    bool calibrationStarting_ = false;
    // What the start changed, given back at the end.
    TrackingType savedTrackingMode_ = TrackingType::kNone;
    std::array<bool, 8> savedFileName_{};
    std::array<bool, 8> savedTimecode_{};
    std::unique_ptr<threed::CameraRig> rig_;
};

}  // namespace brennot::frame
