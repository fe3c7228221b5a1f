#include "app/frame/FrameOverlayPort.h"

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "experiments/ExperimentFiles.h"
#include "settings/BinarySettingsReader.h"

namespace brennot::frame {

bool FrameOverlayPort::CheckOverlaySettings(const std::filesystem::path& settings, const std::filesystem::path&)
{
    // Only checked: the live settings stay those of the current overlay,
    // whatever becomes of the new one.
    return core_.SettingsFiles().CheckSettingsFile(settings, FrameSettingsFiles::SettingsCheck::kCompatibility);
}

bool FrameOverlayPort::ApplyOverlaySettings(const std::filesystem::path& settings)
{
    if (!core_.SettingsFiles().LoadSettingsAndRefresh(settings)) return false;
    core_.SettingsFiles().ReadOverlayAnalysisFiles(settings);
    return true;
}

bool FrameOverlayPort::SettingsFit(const std::filesystem::path& settings)
{
    // Said as of an overlay, as the picker offers them.
    HZN_ExperimentList& list = core_.App().experiments;
    const bool was = list.IsLoadingOverlay();
    list.SetLoadingOverlay(true);
    const bool fits = core_.SettingsFiles().CheckSettingsFile(settings, FrameSettingsFiles::SettingsCheck::kCheckOnly);
    list.SetLoadingOverlay(was);
    return fits;
}

}  // namespace brennot::frame
