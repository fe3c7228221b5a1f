#include "app/frame/ui/FrameRigHost.h"

#include <QApplication>
#include <QMetaObject>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/EngineConstants.h"

namespace brennot::frame {

threed::CameraRig* FrameRigHost::Rig() { return core_.Calibration().rig; }

bool FrameRigHost::CameraConfiguration() const { return app_.channels.VideoConfiguration() == kVideoConfigCameras; }

threed::RigCamerasInUse FrameRigHost::CamerasInUse() const { return core_.Calibration().CamerasInUse(); }

std::string FrameRigHost::ChooseCalibrationFile(bool save)
{
    return window_.ChooseFile(save, "Vantor 3D Calib Files (*.qcf)", app_.configFolder.string());
}

void FrameRigHost::Warn(const std::string& text) { window_.ShowCaptionedMessage(text, properties::kRigWindowCaption); }

void FrameRigHost::Start3DCalibration(const std::string& path)
{
    if (!core_.Calibration().Start3DCalibration(path) && window3D_) window3D_->CalibrationEnded();
}

void FrameRigHost::Stop3DCalibration() { core_.Calibration().End3DCalibration(); }

void FrameRigHost::RigCalibrationChanged() { core_.Calibration().ApplyRigToReconstruction(); }

void FrameRigHost::Log(const char* code, const std::string& text) { core_.LogBoth(code, "%s", text.c_str()); }

void BeepSounds::Play(threed::CalibrationSound)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

}  // namespace brennot::frame
