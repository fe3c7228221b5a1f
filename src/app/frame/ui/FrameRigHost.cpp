/*
 * Passes the 3D property window's requests on: rig, calibration and reconstruction calls go to the
 * core, file dialogs and messages to the main window, and sizes for the 3D view come from the
 * shared drawing settings. The host holds no calibration state; it only keeps the slot of the open
 * window, so that a start that fails can be reported back to it. The sound player is separate from
 * the host: it tries a wave file first and otherwise beeps in a timed pattern on the calling
 * thread.
 */
#include "app/frame/ui/FrameRigHost.h"

#include <QApplication>
#include <QColorDialog>
#include <QMetaObject>
#include <QProcess>
#include <system_error>
#include <thread>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/FrameReconstruction.h"
#include "engine/channel/EngineConstants.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "threed/ui/GLView.h"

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
    // When the start returns false, the open window is told at once that the calibration has
    // ended. Without an open window the result is dropped.
    if (!core_.Calibration().Start3DCalibration(path) && window3D_) window3D_->CalibrationEnded();
}

void FrameRigHost::Stop3DCalibration() { core_.Calibration().End3DCalibration(); }

void FrameRigHost::RigCalibrationChanged() { core_.Calibration().ApplyRigToReconstruction(); }

threed::CMetr3D* FrameRigHost::Reconstruction() { return &core_.Reconstruction3D().Metr(); }

HZN_VisualizStruct3D& FrameRigHost::Drawing3D() { return VisualizSettings3D(); }

void FrameRigHost::StartOfflineReconstruction() { core_.StartOfflineReconstruction(); }

void FrameRigHost::LoadReconstructionFile()
{
    const std::string path = window_.ChooseFile(false, "3D Reconstruction Files (*.dv3)", "");
    // An empty path ends the load before the reconstruction is touched, and without a message.
    if (path.empty()) return;
    std::string error;
    if (!core_.Reconstruction3D().LoadDv3File(path, window_, &error)) Warn(error);
}

void FrameRigHost::Redraw3DView(bool sizes)
{
    threed::GLView* view = window_.View3D();
    if (!view) return;
    // The sizes are handed over before the rebuild, so the scene is built with them. Without
    // `sizes` the view keeps the radius and width it has.
    if (sizes) {
        const HZN_VisualizStruct3D& drawing = VisualizSettings3D();
        view->SetPointRadius(drawing.pointSize);
        view->SetConnectionWidth(drawing.connectionWidth);
    }
    view->RebuildScene();
}

bool FrameRigHost::ChooseColour(std::uint32_t& rgb)
{
    if (chosenColour) return chosenColour(rgb);
    const QColor c = QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(rgb)), &window_);
    if (!c.isValid()) return false;
    // QColor::rgb() sets the top byte to the alpha, so the mask leaves 0xRRGGBB: 0xFFFF8000
    // becomes 0xFF8000. A cancelled dialog returns earlier and leaves `rgb` as it was.
    rgb = static_cast<std::uint32_t>(c.rgb()) & 0xFFFFFFu;
    return true;
}

// The text goes in as an argument of "%s", so a percent sign in it is printed and not read as a
// format.
void FrameRigHost::Log(const char* code, const std::string& text) { core_.LogBoth(code, "%s", text.c_str()); }

CalibrationSoundPlayer::CalibrationSoundPlayer()
    : folder_(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Sounds")
{
}

void CalibrationSoundPlayer::Play(threed::CalibrationSound sound)
{
    const threed::CalibrationSoundForm form = threed::FormOf(sound);
    const std::filesystem::path file = folder_ / form.file;
    std::error_code ec;
    // The overload with an error code does not throw on a file system error; a missing or
    // unreadable file just leads to the beeps.
    if (std::filesystem::is_regular_file(file, ec)) {
        // startDetached returns once the player is launched, so true means that it started, not
        // that the sound has ended.
        const bool played = playFile ? playFile(file)
                                     : QProcess::startDetached(QStringLiteral("ffplay"),
                                                               {QStringLiteral("-nodisp"), QStringLiteral("-autoexit"),
                                                                QStringLiteral("-loglevel"), QStringLiteral("quiet"),
                                                                QString::fromStdString(file.string())});
        if (played) return;
    }
    // The desktop's beep has no pitch of its own: the pattern keeps its
    // count and rhythm.
    for (int i = 0; i < form.repeats; ++i) {
        if (beep) {
            beep(form.frequency, form.milliseconds);
        } else if (QCoreApplication* app = QCoreApplication::instance()) {
            // The beep is posted to the application's thread and this thread goes on to its own
            // pause. With neither hook nor application the pauses still run, silently.
            QMetaObject::invokeMethod(
                app, [] { QApplication::beep(); }, Qt::QueuedConnection);
        }
        // The pause covers the beep's length plus the gap, and the last one has no gap: 3 beeps of
        // 100 ms wait 100 + gap, 100 + gap, then 100.
        const auto pause = std::chrono::milliseconds(form.milliseconds +
                                                     (i + 1 < form.repeats ? threed::kBeepGapMilliseconds : 0));
        if (wait)
            wait(pause);
        else
            std::this_thread::sleep_for(pause);
    }
}

}  // namespace brennot::frame
