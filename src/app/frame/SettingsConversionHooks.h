#pragma once
// What the experiment store needs of the settings code: converting an older
// experiment applies an overlay's text settings file to the sources and
// writes it again as a binary settings file, and a new experiment on
// factory defaults gets their binary settings file. The experiment store
// only sees the callbacks.
//
// Threading: user-interface thread, with no experiment job running.

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "experiments/ExperimentConversion.h"
#include "settings/SettingsContext.h"

namespace brennot::frame {

/// Loads the text settings file `text` into the sources (a file the check
/// pass refuses changes nothing) and writes their settings as the binary
/// settings file `binary`. False with the reason in `error`.
bool ConvertTextSettingsFile(const settings::SettingsContext& context, const std::filesystem::path& text,
                             const std::filesystem::path& binary, std::string* error = nullptr);

/// The conversion hooks over `context` (which must outlive them). Errors of
/// the settings step go to `lastError` when it is given.
ConversionHooks MakeConversionHooks(const settings::SettingsContext& context, std::string* lastError = nullptr);

/// The binary settings file of sources with the factory defaults, shaped
/// like the running ones (count, roles, frame sizes, video configuration);
/// the running sources are not touched.
std::vector<std::uint8_t> BuildFactorySettings(const settings::SettingsContext& running);

}  // namespace brennot::frame
