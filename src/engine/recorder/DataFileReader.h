#pragma once
// Readers of the binary data files (layouts in DataFile.h). Every count read
// from a file is checked against the file's size before it is used; a file
// whose stored count is 0 (a recording that never closed) is read by the
// number of whole records it holds.
//
// Threading: not thread-safe; one reader per thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/recorder/RecordingFiles.h"

namespace brennot {

struct DataFileRecord {
    std::int32_t frameIndex = 0;
    double seconds = 0.0;
    std::vector<float> values;         ///< data files
    std::vector<std::uint8_t> states;  ///< input-event file
};

class DataFileReader {
public:
    /// Reads the whole file into memory. False with a message when the file
    /// is missing, not a data file, or damaged.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    /// The input-event file has the same prefix; its header follows.
    bool OpenInputEvents(const std::filesystem::path& path, std::string* error = nullptr);

    std::uint16_t LayoutKind() const { return layout_; }
    /// The count stored at byte 4.
    std::uint32_t StoredCount() const { return stored_; }
    /// Whole records present in the file.
    std::uint32_t RecordCount() const { return records_; }
    std::size_t RecordSize() const { return recordSize_; }
    const RecordedObjects& Objects() const { return objects_; }
    const std::vector<DataFileFiber>& Fibers() const { return fibers_; }
    const std::vector<InputEventInfo>& InputEvents() const { return events_; }
    std::optional<DataFileRecord> Record(std::uint32_t i) const;

private:
    bool ReadPrefix(const std::filesystem::path& path, std::string* error);
    bool Finish(std::size_t dataStart, std::size_t recordSize, std::string* error);

    std::vector<std::uint8_t> bytes_;
    std::uint16_t layout_ = 0;
    std::uint32_t stored_ = 0;
    std::uint32_t records_ = 0;
    std::size_t dataStart_ = 0;
    std::size_t recordSize_ = 0;
    std::size_t values_ = 0;
    bool inputEvents_ = false;
    RecordedObjects objects_;
    std::vector<DataFileFiber> fibers_;
    std::vector<InputEventInfo> events_;
};

}  // namespace brennot
