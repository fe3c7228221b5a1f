#include "app/frame/FrameSettingsFiles.h"

#include <algorithm>
#include <fstream>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "experiments/ExperimentFiles.h"
#include "settings/SettingsRecordIndex.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"

namespace brennot::frame {

FrameSettingsFiles::FrameSettingsFiles(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core), app_(app), ports_(ports)
{
    // A changed record goes into the current experiment's settings file.
    settingsRecordChanged = [this](int type) { SaveSettingsRecord(static_cast<std::uint16_t>(type)); };
}

namespace {

/// The one set of extensions of the settings dialogs, for saving and
/// loading alike: ".bnst" of both encodings, and the ".cst" and ".txt" that
/// earlier versions of the program saved under.
constexpr const char* kSettingsFileFilter = "Settings Files (*.bnst *.cst *.txt);;All Files (*)";

}  // namespace

std::filesystem::path FrameSettingsFiles::ExperimentSettingsFileOf(int index, int overlay) const
{
    const HZN_Experiment* e = app_.experiments.Experiment(index);
    if (!e) return {};
    const ExperimentPaths paths(app_.experiments.Root(), e->name);
    if (!e->IsVersionAtLeast4_1_2()) return paths.settings;
    return paths.OverlayFolder(std::max(0, overlay)) / (e->name + ".bnst");
}

std::filesystem::path FrameSettingsFiles::ExperimentSettingsFile() const
{
    return ExperimentSettingsFileOf(app_.experiments.GetCurrentExperiment(), 0);
}

std::filesystem::path FrameSettingsFiles::OverlaySettingsFile() const
{
    return ExperimentSettingsFileOf(app_.experiments.GetCurrentExperiment(), app_.experiments.GetCurrentOverlay());
}

void FrameSettingsFiles::SaveSettings()
{
    if (!app_.experiments.CurrentExperiment()) {
        SaveSettingsAs();
        return;
    }
    // A failed write is logged by the save itself. The backgrounds go with
    // the file the user saves (a background computed later is saved into the
    // current overlay as it becomes ready).
    if (SaveExperimentSettings()) StoreBackgroundImages(OverlaySettingsFile());
}

std::filesystem::path FrameSettingsFiles::SettingsDialogStart() const
{
    // The file last loaded, else the data folder: never the folder the
    // program happened to be started from.
    if (!settingsPath_.empty()) return settingsPath_;
    return app_.experiments.Root();
}

void FrameSettingsFiles::SaveSettingsAs()
{
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    // The sessions were recorded with the master overlay's settings.
    const std::filesystem::path own = ExperimentSettingsFile();
    // The overlay in use proposes its file; without an experiment the file
    // last loaded is proposed, else the data folder.
    std::filesystem::path path = ports_.ChooseFile(true, kSettingsFileFilter,
                                                   e ? OverlaySettingsFile().string() : SettingsDialogStart().string());
    if (path.empty()) return;
    // The dialog's default extension, only when none was typed.
    if (!path.has_extension()) path += ".bnst";
    std::error_code ec;
    if (std::filesystem::exists(path, ec) &&
        !ports_.AskYesNo("File " + path.filename().string() + " exists. Overwrite it?"))
        return;
    if (e && std::filesystem::equivalent(path, own, ec) && app_.experiments.CurrentExperimentHasSessions()) {
        ports_.ShowMessage(
            "This experiment already contains sessions recorded with initial experiment settings. If you rewrite the "
            "xperiment settings file existing trajectories may be interpreted incorrectly.Please save this new "
            "settings file under a different name.");
        return;
    }
    std::string error;
    bool written = false;
    if (e && e->IsVersionAtLeast4_1_3()) {
        settings::SettingsRecordIndex index;
        written = settings::WriteBinarySettingsFile(path, core_.Settings(), index, &error);
    } else {
        written = settings::WriteTextSettingsFile(path, core_.Settings(), &error);
    }
    if (!written) {
        ports_.ShowMessage("Cannot save settings to " + path.string() + ": " + error);
        return;
    }
    StoreBackgroundImages(path);
    app_.log.SetLocation("mainfrm", __LINE__, 0);
    app_.log.Write("Settings saved to \"%s\"", path.string().c_str());
    ReportOverlaySaved();
}

void FrameSettingsFiles::LoadSettings()
{
    const std::filesystem::path own = OverlaySettingsFile();
    const std::filesystem::path start = own.empty() ? SettingsDialogStart() : own;
    const std::string path = ports_.ChooseFile(false, kSettingsFileFilter, start.string());
    if (!path.empty()) LoadSettingsAndRefresh(path);
}

settings::SettingsFileFit FrameSettingsFiles::CheckSettingsFileFits(const std::filesystem::path& path)
{
    // An experiment's own settings (its master overlay, an overlay made
    // current) are what the set-up becomes: they are not checked against it.
    const HZN_ExperimentList& list = app_.experiments;
    if (list.IsLoadingSettings()) return {};
    const bool sessions = core_.Experiments().HasCurrentExperiment() && list.CurrentExperimentHasSessions();
    const bool cameras = core_.SourceModes().VideoConfiguration() == kVideoConfigCameras;
    const bool overlay = list.IsLoadingOverlay();
    if (!sessions && !cameras) return {};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::vector<std::uint8_t> bytes;
    if (!ec && size <= settings::kMaxTextSettingsBytes) {
        bytes.resize(static_cast<std::size_t>(size));
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) bytes.clear();
    }
    // What cannot be read here the loader refuses with its own message.
    if (bytes.empty()) return {};
    if (sessions)
        return settings::CheckSettingsFitExperiment(bytes, core_.Settings(), app_.control.GetTrackingMode(), overlay);
    // An older file that stores no frame size is loaded as it is.
    return settings::CheckSettingsFitCameras(bytes, core_.Settings(), overlay, true);
}

}  // namespace brennot::frame
