#pragma once
// The writer of the binary settings file: every section the text settings
// file carries, as fixed-layout records, built in memory and saved through a
// safe replacement. The record index of the written file comes with it.
//
// Threading: user-interface thread; each source's records are read under
// that source's engine lock.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/BinaryIO.h"
#include "settings/BinarySettingsFormat.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsRecordIndex.h"

namespace brennot::settings {

class BinarySettingsWriter {
public:
    explicit BinarySettingsWriter(const SettingsContext& context) : ctx_(context) {}

    /// The whole file: header and every record in the order of a full save.
    void WriteAll();
    /// One record's payload (what an in-place update writes), or empty when
    /// the set-up has no such element.
    std::vector<std::uint8_t> Payload(std::uint16_t type, int view, int sub, int third);

    const std::vector<std::uint8_t>& Bytes() const { return out_.data(); }
    const std::vector<SettingsRecordIndexEntry>& Entries() const { return entries_; }

private:
    enum class Filled { kYes, kNoElement };
    /// The values of a record that holds one text section, placed by its
    /// layout.
    Filled SectionValues(SectionPayloadWriter& p, std::uint16_t type, int view, int sub);
    bool WritePayload(platform::ByteWriter& w, std::uint16_t type, int view, int sub, int third);
    void Record(std::uint16_t type, int view = -1, int sub = -1, int third = -1);
    void WriteSource(int source);
    void WriteScene(int source);

    const SettingsContext ctx_;
    platform::ByteWriter out_;
    std::vector<SettingsRecordIndexEntry> entries_;
};

/// The binary settings file of the current set-up.
std::vector<std::uint8_t> BuildBinarySettings(const SettingsContext& context);

/// Full save through a safe replacement; on success `index` describes the
/// written file. False with a message when it could not be written (the old
/// file and the index are then untouched).
bool WriteBinarySettingsFile(const std::filesystem::path& path, const SettingsContext& context,
                             SettingsRecordIndex& index, std::string* error = nullptr);

/// Rewrites one record of the file the index describes in place (its payload
/// only), or appends it when the file lacks it; saves the file in full when
/// the record's size changed. Refused (false, nothing written) when the index
/// does not describe the file as it is on disk. False with a message on failure.
bool UpdateBinarySettingsRecord(const std::filesystem::path& path, const SettingsContext& context,
                                SettingsRecordIndex& index, std::uint16_t type, int view, int sub, int third,
                                std::string* error = nullptr);

/// The video-compression record of the file the index describes: the
/// current one, or the older one an older file holds instead.
std::uint16_t MpegQualityRecordType(const SettingsRecordIndex& index);

/// Rewrites the video-compression record of the file the index describes:
/// its current record, or the older form an older file holds; appends the
/// current record when the file has neither.
bool UpdateMpegQualityRecord(const std::filesystem::path& path, const SettingsContext& context,
                             SettingsRecordIndex& index, std::string* error = nullptr);

/// What the experiment list says about writing a changed setting of a
/// source into the current overlay's settings file; the caller fills it in.
struct OverlaySettingsTarget {
    bool experimentCurrent = false;
    /// Settings are being loaded, the tracking mode is being switched or the
    /// property views are being refreshed: the values are about to change.
    bool updatesBlocked = false;
    /// An experiment of a database before 4.1.3 keeps its settings as one
    /// text file, which a change saves whole.
    bool wholeTextFile = false;
    std::filesystem::path file;
};

enum class RecordSaveResult { kNotWritten, kUpdated, kSavedWhole, kFailed };

/// Writes one changed record into the target's file (see
/// UpdateBinarySettingsRecord), or the whole file when the index does not
/// describe it; the file stays read-only between saves. Nothing is written
/// with no current experiment or while updates are blocked.
RecordSaveResult SaveSettingsRecord(const OverlaySettingsTarget& target, const SettingsContext& context,
                                    SettingsRecordIndex& index, std::uint16_t type, int view, int sub, int third,
                                    std::string* error = nullptr);

}  // namespace brennot::settings
