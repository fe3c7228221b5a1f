#pragma once
// The record index of a binary settings file: one entry per record with its
// key and the file position of its payload, so that one changed setting can
// be rewritten in place. The index remembers which file it describes (path,
// size and modification time); a write through it is refused when the file
// on disk is no longer that file.
//
// Threading: user-interface thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brennot::settings {

struct SettingsRecordIndexEntry {
    std::uint16_t type = 0;
    std::int32_t view = -1;
    std::int32_t sub = -1;
    std::int32_t third = -1;
    std::uint64_t position = 0;  // first payload byte
    std::uint64_t size = 0;      // payload bytes
};

class SettingsRecordIndex {
public:
    void Clear();
    void Add(const SettingsRecordIndexEntry& entry);
    void Sort();
    const SettingsRecordIndexEntry* Find(std::uint16_t type, int view, int sub, int third) const;
    std::size_t size() const { return entries_.size(); }
    const std::vector<SettingsRecordIndexEntry>& Entries() const { return entries_; }

    /// Rebuilds the index from a file's bytes; false (index empty) when the
    /// file is damaged. A mark followed by type 0 ends the records: what
    /// follows is not read, and HasEndMark says so.
    bool Scan(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    /// The file's records end before its last byte (at a type 0), so a record
    /// appended at the file's end would not be read.
    bool HasEndMark() const { return endMark_; }
    void SetEndMark(bool on) { endMark_ = on; }

    /// Ties the index to the file as it is now on disk.
    bool BindToFile(const std::filesystem::path& path);
    /// Whether the index describes the file at `path` as it is on disk.
    bool Describes(const std::filesystem::path& path) const;
    void NoteFileChanged(const std::filesystem::path& path) { BindToFile(path); }

private:
    std::vector<SettingsRecordIndexEntry> entries_;
    bool sorted_ = true;
    bool endMark_ = false;
    std::filesystem::path path_;
    std::uintmax_t fileSize_ = 0;
    std::filesystem::file_time_type modified_{};
    bool bound_ = false;
};

/// Reads the index keys of one record from its payload.
void FillIndexKeys(SettingsRecordIndexEntry& entry, std::span<const std::uint8_t> payload);

}  // namespace brennot::settings
