#pragma once
// Builds the settings record set a recording carries: the source's view,
// frame size, background and arena with its shapes, as records in the order
// the reader applies them, ready for ChannelEngine::SetSettingsRecordSet.
//
// Threading: user-interface thread, before the source starts recording;
// each section is read under the source's engine lock.

#include <cstdint>
#include <vector>

#include "settings/SettingsContext.h"

namespace brennot {
class StructSetWriter;
}  // namespace brennot

namespace brennot::settings {

/// The even-length record-set block of `source` (empty when it is not in use).
std::vector<std::uint8_t> BuildRecordingSettingsSet(SettingsContext ctx, int source);

/// The arena record (1022) with its shapes; nothing while the source has no arena.
void AddArenaToSettingsSet(SettingsContext ctx, int source, StructSetWriter& set);

/// Builds the set and hands it to the source's engine for its next recording.
bool HandSettingsSetToRecorder(SettingsContext ctx, int source);

}  // namespace brennot::settings
