#pragma once
// Bringing an experiment of an older database layout up to the layout with
// one scene per session and overlay folders:
//   4.0.0 -> 4.1.0  a comment descriptor and a comment variable
//   4.1.0 -> 4.1.1  a scene file per session, named after its video
//   4.1.1 -> 4.1.2  the master overlay folder with the settings, scenes and
//                   calibrations, and the overlay list
//   4.1.2 -> 4.1.3  binary settings per overlay (the text form kept as
//                   name.bnst.txt), analysis parameters and excluded sessions
// A version is only ever raised. The experiment file and the session index
// are replaced as a pair through name.tnxf and name.tnif; a pair left half
// replaced is finished or dropped by the next scan. Every step leaves the
// experiment readable when the process dies in the middle of it.
//
// Threading: user-interface thread, with no job running.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "experiments/ExperimentFiles.h"

namespace brennot {

class HZN_ExperimentList;

struct ConversionHooks {
    /// Writes the binary settings file `binary` from the sources after
    /// applying the text settings file `text` to them.
    std::function<bool(const std::filesystem::path& text, const std::filesystem::path& binary)> convertSettings;
    /// The analysis-parameters file of the current analysis elements.
    std::function<std::vector<std::uint8_t>()> analysisParameters;
};

enum class SettingsFileKind { kMissing, kText, kBinary, kUnknown };
/// By the file's first line or header, never by its name.
SettingsFileKind DetectSettingsFile(const std::filesystem::path& path);

/// Replaces the experiment file and the session index as a pair.
bool ReplaceExperimentPair(const ExperimentPaths& paths, std::span<const std::uint8_t> experimentFile,
                           std::span<const std::uint8_t> indexFile, std::string* error);
/// Finishes or drops a pair replacement that a crash interrupted. Returns
/// true when something was found.
bool RecoverExperimentPair(const ExperimentPaths& paths);

/// Converts experiment `index` of the list. Returns false with a message
/// when a step failed (the experiment stays readable at the version it
/// reached); `changed` tells whether anything was converted.
bool ConvertExperiment(HZN_ExperimentList& list, int index, const ConversionHooks& hooks, bool* changed,
                       std::string* error);

}  // namespace brennot
