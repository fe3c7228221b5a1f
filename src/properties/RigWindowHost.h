#pragma once
// What the 3D property window needs of the program: the camera rig, which
// sources are cameras in use, the file dialogs and message boxes, the
// start and stop of a calibration and the log. The main frame implements
// it; tests fake it.

#include <cstdint>
#include <string>

#include "threed/CalibrationFile.h"

namespace brennot {
class HZN_VisualizStruct3D;
}

namespace brennot::threed {
class CameraRig;
class CMetr3D;
}  // namespace brennot::threed

namespace brennot::properties {

class RigWindowHost {
public:
    virtual ~RigWindowHost() = default;
    /// The rig; null when there is none (the window is then empty).
    virtual threed::CameraRig* Rig() = 0;
    /// The video configuration: true with cameras, false with files (or none).
    virtual bool CameraConfiguration() const = 0;
    /// The cameras (or file sources) in use, by slot, and the source count.
    virtual threed::RigCamerasInUse CamerasInUse() const = 0;
    /// A calibration file chosen in a dialog ("Vantor 3D Calib Files
    /// (*.qcf)|*.qcf||"); empty when cancelled.
    virtual std::string ChooseCalibrationFile(bool save) = 0;
    /// A warning box with the window's caption ("Wendrik Vorsk").
    virtual void Warn(const std::string& text) = 0;
    /// The frame's start of the calibration into `path`, and its stop.
    virtual void Start3DCalibration(const std::string& path) = 0;
    virtual void Stop3DCalibration() = 0;
    /// The rig's calibration changed outside a calibration (a file loaded,
    /// the calibration discarded): the frame hands it on.
    virtual void RigCalibrationChanged() = 0;
    /// The reconstruction ("3D Settings" shows nothing without one) and the
    /// program's 3D drawing settings.
    virtual threed::CMetr3D* Reconstruction() = 0;
    virtual HZN_VisualizStruct3D& Drawing3D() = 0;
    /// The offline reconstruction of the open files (its checks, their
    /// messages, the file dialog) and the loading of a 3D data file chosen
    /// in a dialog (a damaged one is refused with its message).
    virtual void StartOfflineReconstruction() = 0;
    virtual void LoadReconstructionFile() = 0;
    /// The open 3D view redrawn; `sizes` also hands it the drawing settings'
    /// point radius and connection width.
    virtual void Redraw3DView(bool sizes) = 0;
    /// A colour chosen in a dialog starting from `rgb` (0xRRGGBB); false when
    /// cancelled.
    virtual bool ChooseColour(std::uint32_t& rgb) = 0;
    /// A coded line in the log and the Messages pane.
    virtual void Log(const char* code, const std::string& text) = 0;
};

}  // namespace brennot::properties
