#pragma once
// The main frame's side of the 3D property window: the rig, the cameras in
// use, the calibration file dialogs, the window's message boxes, the
// calibration's start and stop, and the log; and the program's sounds of a
// calibration (wave files or beeps).
//
// Threading: user-interface thread, except CalibrationSoundPlayer::Play,
// which the calibration threads call (a beep is queued on the window's
// loop).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "properties/PropWndRig.h"
#include "properties/RigWindowHost.h"
#include "threed/CameraRig.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class MainWindow;

class FrameRigHost : public properties::RigWindowHost {
public:
    FrameRigHost(AppContext& app, FrameCore& core, MainWindow& window) : app_(app), core_(core), window_(window) {}

    threed::CameraRig* Rig() override;
    bool CameraConfiguration() const override;
    threed::RigCamerasInUse CamerasInUse() const override;
    std::string ChooseCalibrationFile(bool save) override;
    void Warn(const std::string& text) override;
    void Start3DCalibration(const std::string& path) override;
    void Stop3DCalibration() override;
    void RigCalibrationChanged() override;
    threed::CMetr3D* Reconstruction() override;
    HZN_VisualizStruct3D& Drawing3D() override;
    void StartOfflineReconstruction() override;
    void LoadReconstructionFile() override;
    void Redraw3DView(bool sizes) override;
    bool ChooseColour(std::uint32_t& rgb) override;
    void Log(const char* code, const std::string& text) override;

    /// The open window (the pane's slot), null when none.
    properties::PropWndRig*& Window() { return window3D_; }
    /// Tests answer the colour dialog (no dialog is shown while set).
    std::function<bool(std::uint32_t&)> chosenColour;

private:
    AppContext& app_;
    FrameCore& core_;
    MainWindow& window_;
    properties::PropWndRig* window3D_ = nullptr;
};

/// The calibration's sounds: the sound's wave file from the sounds folder,
/// played without waiting for it, or when it is not there (or cannot be
/// played) its beeps, which the calibration thread waits out (at most 1 s).
class CalibrationSoundPlayer : public threed::CalibrationSounds {
public:
    /// The program's: the "Sounds" folder beside it, the wave files played
    /// by FFmpeg's player without a window, the desktop's beep.
    CalibrationSoundPlayer();
    explicit CalibrationSoundPlayer(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void Play(threed::CalibrationSound sound) override;

    /// How a file is played (false: it could not be) and a beep is given,
    /// and the wait between beeps; tests record them.
    std::function<bool(const std::filesystem::path&)> playFile;
    std::function<void(int frequency, int milliseconds)> beep;
    std::function<void(std::chrono::milliseconds)> wait;

private:
    std::filesystem::path folder_;
};

}  // namespace brennot::frame
