#pragma once
// What converting an older experiment needs of the settings code: an
// overlay's text settings file applied to the sources and written again as
// a binary settings file. The experiment store only sees the callback.
//
// Threading: user-interface thread, with no experiment job running.

#include <filesystem>
#include <string>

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

}  // namespace brennot::frame
