#pragma once
// The readable text dump of the settings a recording carries (its record
// set): a tagged line per section with its title, then one value per line
// with its comment, in the layout of the text settings file, so that the
// dump loads as a settings file: the shapes of the arena and of each zone
// follow their owner, the zones keep the set's order, and lines end in
// CR LF. A section the recording lacks is left out.
//
// Threading: plain functions over a record set; any thread.

#include <filesystem>
#include <string>

namespace brennot {
class StructSet;
}

namespace brennot::settings {

/// The dump of `set`, in the sections' fixed order.
std::string BuildSettingsDump(const StructSet& set);
/// Writes the dump to `path` (replacing the file safely); false with the
/// reason in `error` when it could not be written.
bool WriteSettingsDumpFile(const std::filesystem::path& path, const StructSet& set, std::string* error = nullptr);

}  // namespace brennot::settings
