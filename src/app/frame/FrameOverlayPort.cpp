#include "app/frame/FrameOverlayPort.h"

#include "app/frame/FrameCore.h"
#include "experiments/AnalysisFiles.h"
#include "experiments/ExperimentFiles.h"
#include "settings/BinarySettingsReader.h"

namespace brennot::frame {

bool FrameOverlayPort::CheckOverlaySettings(const std::filesystem::path& settings, const std::filesystem::path&)
{
    return core_.LoadSettingsAndRefresh(settings);
}

bool FrameOverlayPort::ApplyOverlaySettings(const std::filesystem::path& settings)
{
    if (!core_.LoadSettingsAndRefresh(settings)) return false;
    // The overlay's own sessions out of the analysis, and its analysis parameters.
    ReadExcludedSessions(std::filesystem::path(settings).replace_extension(".bnes"), core_.App().experiments);
    AnalysisElements elements;
    ReadAnalysisParameters(std::filesystem::path(settings).replace_extension(".bnap"), elements);
    return true;
}

bool FrameOverlayPort::SettingsFit(const std::filesystem::path& settings)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(settings, bytes, &error)) {
        core_.LogBoth("C270", "Overlay settings \"%s\" cannot be read: %s", settings.string().c_str(), error.c_str());
        ports_.ShowMessage("Cannot use this overlay, since its settings file cannot be read.");
        return false;
    }
    if (settings::LooksLikeBinarySettings(bytes)) {
        settings::BinaryLoadOptions options;
        options.checkOnly = true;
        const settings::BinaryLoadResult r = settings::LoadBinarySettings(bytes, core_.Settings(), nullptr, options);
        if (!r.ok) {
            core_.LogBoth("C270", "Overlay settings \"%s\" refused: %s", settings.string().c_str(), r.message.c_str());
            ports_.ShowMessage(r.message);
            return false;
        }
    }
    const settings::SettingsFileFit fit = core_.CheckSettingsFileFits(settings);
    if (!fit.fits) {
        core_.LogBoth("C270", "%s", fit.message.c_str());
        ports_.ShowMessage(fit.message);
    }
    return fit.fits;
}

}  // namespace brennot::frame
