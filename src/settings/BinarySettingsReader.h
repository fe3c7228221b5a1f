#pragma once
// Loading a binary settings file into the running sources. The whole file is
// checked first: its header, a mark "HZN_" before every record, a known type
// and a whole payload for each. A file that fails is refused with a message
// and changes nothing. A sound file is applied record by record with the same
// rules as the text file's sections (each record names its own source).
//
// Threading: user-interface thread.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "settings/SettingsContext.h"
#include "settings/SettingsRecordIndex.h"
#include "settings/TextSettingsLoader.h"

namespace brennot::settings {

struct BinaryLoadOptions {
    FrameSizeCheck frameSize = FrameSizeCheck::kNone;
    bool checkOnly = false;
    /// The experiment list shows recorded sessions (viewed as recorded or
    /// analysed): with files as the video configuration the photometry LEDs
    /// take the currents and enabled flags the file keeps, as the box had them.
    bool reviewMode = false;
    /// Only the tracking and behavioural records (trackers, connections,
    /// drawing, arena, zones, sequences, events and combinations): what a new
    /// overlay takes from another one. The sources' devices, files, outputs
    /// and the program's records stay as they are.
    bool trackingAndDesignOnly = false;
};

/// Whether a record type holds tracking or behavioural settings.
bool IsTrackingOrDesignRecord(std::uint16_t type);

struct BinaryLoadResult {
    bool ok = false;
    std::string message;
    std::vector<std::string> notes;
    int version = 0;
    int sourcesRead = 0;        // the file's sources that were applied (at most those in use)
    int storedSourceCount = 0;  // the number of sources the file holds
    int frameRate = 0;          // the file's camera frame rate
    TrackingType trackingType = TrackingType::kNone;
    int storedWidth = 640;
    int storedHeight = 480;
    int frameSizeResult = 0;  // 0 acceptable, 1 none stored, 2 different
};

BinaryLoadResult LoadBinarySettings(std::span<const std::uint8_t> bytes, const SettingsContext& context,
                                    SettingsRecordIndex* index = nullptr, const BinaryLoadOptions& options = {});
/// Loads a file; on success `index` (when given) describes that file.
BinaryLoadResult LoadBinarySettingsFile(const std::filesystem::path& path, const SettingsContext& context,
                                        SettingsRecordIndex* index = nullptr, const BinaryLoadOptions& options = {});

/// The tracking-settings check against the current sources: 0 compatible,
/// 1 different LED or marker selection (or an unknown mode), 2 the file has
/// no settings of that tracker, 3 a different motion-measure choice.
/// A damaged file gives 2.
int CheckBinaryTrackingSettings(std::span<const std::uint8_t> bytes, const SettingsContext& context,
                                TrackingType trackingMode);

/// Gives every photometry event (target 6) of `source` the zone slot that
/// its record in the overlay's settings file holds (an older event record
/// before the current one), reading each payload at its indexed position.
/// Nothing is read when the index does not describe the file as it is on
/// disk. Returns the number of events changed.
int LoadOverlayEventValues(const std::filesystem::path& file, const SettingsContext& context,
                           const SettingsRecordIndex& index, int source);

/// Whether the bytes begin like a binary settings file (for telling the two
/// encodings apart).
bool LooksLikeBinarySettings(std::span<const std::uint8_t> bytes);

}  // namespace brennot::settings
