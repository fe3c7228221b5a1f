// The main window's exports of recorded files: the Extractor (File >
// Extractor...) and the event export of the current session, their dialogs
// and message 1037.

#include <mutex>

#include "app/frame/FramePlayback.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ui/RecordingExportDialogs.h"
#include "settings/SettingsTextDump.h"

namespace brennot::frame {

// Both exports collect their inputs, build a dialog on the stack with the callbacks from
// ExportHost, and hand it to RunExportDialog. That method publishes the dialog's address in
// exportDialog_ while it runs, which is how RecordingExportNotice finds the dialog to pass
// progress to. The assertion ties the frame's message number to the dialogs' own, so a change to
// just one stops the build.
static_assert(kMsgExportProgress == kRecordingExportMessage);

RecordingExportHost MainWindow::ExportHost()
{
    RecordingExportHost host;
    host.poster = &app_.messages;
    // The callbacks capture this, so the host must not be used after the window is gone.
    host.warn = [this](const std::string& text) { ShowMessage(text); };
    host.askYesNo = [this](const std::string& question) { return AskYesNo(question); };
    host.log = [this](const char* code, const std::string& text) { core_.LogBoth(code, "%s", text.c_str()); };
    // The video configuration stays while a recorded file is exported.
    host.exportStateChanged = [this] { UpdateCombos(); };
    host.chooseFile = [this](const std::filesystem::path& folder, const std::string& name) {
        // The extension is appended here, so folder "out" and name "run1" propose "out/run1.csv".
        return ChooseFile(true, "Result Files (*.csv)", (folder / name).string() + ".csv");
    };
    return host;
}

void MainWindow::RunExportDialog(RecordingExportDialog& dialog)
{
    exportDialog_ = &dialog;
    if (exportDialogOpened)
        exportDialogOpened(dialog);
    else if (messageBoxes_)
        dialog.exec();
    // The dialog is a local of the caller, so the pointer must be cleared before returning; later
    // notices are then dropped.
    exportDialog_ = nullptr;
}

void MainWindow::RecordingExportNotice(std::uint64_t wParam)
{
    if (exportDialog_) exportDialog_->OnExportMessage(wParam);
}

void MainWindow::OpenExtractor()
{
    core_.Playback().OnFileStop();
    // The dialog works on the source whose file was checked.
    const int source = ExtractorSource(Snapshot());
    // A negative index means no source qualified, and the command ends silently.
    SourceChannel* slot = source < 0 ? nullptr : app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    ExtractorInputs inputs;
    {
        ChannelEngine& e = *slot->Engine();
        // The lock covers only this block; held across the modal loop, it would block other users
        // of the engine until the dialog closed.
        std::lock_guard<ChannelEngine> guard(e);
        if (!e.Files().IsFileOpen() || !e.Files().HasRecordedFileData()) return;
        inputs.video = e.Files().GetVideoFileName();
        inputs.tracking = e.Source().GetTrackingType();
        inputs.scale = {e.Calibration().IsUseCalibration(), e.Calibration().GetCalibUnits(),
                        e.Calibration().GetCalibUnitsPerPixel()};
    }
    inputs.writeSettings = [](const std::filesystem::path& path, const StructSet& set, std::string* error) {
        return settings::WriteSettingsDumpFile(path, set, error);
    };
    ExtractorDialog dialog(std::move(inputs), ExportHost(), this);
    RunExportDialog(dialog);
}

void MainWindow::OpenEventExport(const EventExportInputs& inputs)
{
    EventExportDialog dialog(inputs, ExportHost(), this);
    RunExportDialog(dialog);
}

}  // namespace brennot::frame
