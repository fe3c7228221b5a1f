#pragma once
// What the 3D property window needs of the program: the camera rig, which
// sources are cameras in use, the file dialogs and message boxes, the
// start and stop of a calibration and the log. The main frame implements
// it; tests fake it.

#include <string>

#include "threed/CalibrationFile.h"

namespace brennot::threed {
class CameraRig;
}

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
    /// A coded line in the log and the Messages pane.
    virtual void Log(const char* code, const std::string& text) = 0;
};

}  // namespace brennot::properties
