#pragma once
// The binary data files of a recording, written field by field.
//
// Both files start with the same 8-byte prefix: format byte 4, byte 0, a
// 16-bit layout kind, and a 32-bit record count at byte 4. The count is 0
// while recording and, when the file is closed, is set to the number of
// records the file actually holds (one rule for every file and every way a
// recording ends), so a reader never reads past the last record.
//
// Data file (behaviour track file, layout kind 0):
//   8..31  track header: int32 object kind, int32 object count, u8 motion
//          flag, 12 u8 object flags, 3 zero bytes
//   32..   records: int32 frame index (0-based, recording order),
//          float64 time (s), then per object float32 x, float32 y (image
//          pixels, y downward, negative = not found), then float32 motion
//          measure when the motion flag is set: 12 + 8n (+4) bytes.
// Data file (photometry, layout kind 1):
//   8      uint32 fibre count F, then per fibre an 84-byte block, three
//          float64 windows and its shape records (see DataFile.cpp);
//   then   records: int32 frame index, float64 time, per fibre float32 raw
//          value, baseline and response: 12 + 12F bytes.
// Input-event file:
//   8      uint32 number of input events E, then per event 68 bytes
//          {int32 index, int32 event number, 52-byte name, int32 input line,
//          r, g, b, 0}; records: int32 frame index, float64 time, E state bytes.
//
// Threading: not thread-safe; the channel recorder uses each under its lock.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/recorder/RecordingFiles.h"
#include "engine/recorder/RowOutput.h"

namespace brennot {

/// Shared part of the binary files: creation, the prefix, record writing,
/// and the close that patches the record count.
class BinaryRecordFile {
public:
    static constexpr std::uint8_t kFormatByte = 4;
    static constexpr std::size_t kCountOffset = 4;

    BinaryRecordFile() = default;
    BinaryRecordFile(const BinaryRecordFile&) = delete;
    BinaryRecordFile& operator=(const BinaryRecordFile&) = delete;
    virtual ~BinaryRecordFile();

    bool IsOpen() const { return out_.IsOpen(); }
    const std::filesystem::path& Path() const { return path_; }
    std::uint32_t RecordsWritten() const { return records_; }
    std::size_t RecordSize() const { return recordSize_; }
    /// False once a write failed (for example a full disk).
    bool Failed() const { return failed_; }
    /// Writes the record count (the whole records that reached the file) at
    /// byte 4, syncs and closes. False when anything written was lost.
    /// Closing a closed file does nothing. The header is on disk from the
    /// start and the records at the latest about a second after they were
    /// written (see RowOutput), so a crash costs at most about a second.
    bool Close(std::string* error = nullptr);
    /// Removes the records of frame `frameIndex` and later (every record
    /// begins with its frame index, in recording order), so that the file
    /// ends with the last frame the recording kept. False when the file
    /// could not be cut.
    bool DropRecordsFrom(std::int32_t frameIndex);

protected:
    bool Create(const std::filesystem::path& path, std::uint16_t layoutKind, std::span<const std::uint8_t> rest,
                std::size_t recordSize, std::string* error);
    bool WriteRecord(std::span<const std::uint8_t> record);

private:
    RowOutput out_;
    std::filesystem::path path_;
    std::uint32_t records_ = 0;
    std::size_t recordSize_ = 0;
    std::uint64_t headerBytes_ = 0;
    bool failed_ = false;
};

/// The binary data file of a behaviour or photometry source.
class DataFile : public BinaryRecordFile {
public:
    static constexpr std::uint16_t kTrackLayout = 0;
    static constexpr std::uint16_t kPhotometryLayout = 1;
    static constexpr std::size_t kTrackDataStart = 32;
    static constexpr std::size_t kFiberBlockBytes = 84;

    bool OpenTrack(const std::filesystem::path& path, const RecordedObjects& objects, std::string* error = nullptr);
    bool OpenPhotometry(const std::filesystem::path& path, std::span<const DataFileFiber> fibers,
                        std::string* error = nullptr);
    /// 32-bit values per record after the index and the time.
    std::size_t ValuesPerRecord() const { return values_; }
    /// One record. Exactly ValuesPerRecord() values are stored: missing ones
    /// as -1 (not found), surplus ones are left out.
    bool WriteRow(std::int32_t frameIndex, double seconds, std::span<const float> values);

    static std::vector<std::uint8_t> EncodeFiberLayout(std::span<const DataFileFiber> fibers);

private:
    std::size_t values_ = 0;
};

/// The input-event data file (one per recording, owned by the first source).
class InputEventDataFile : public BinaryRecordFile {
public:
    static constexpr std::size_t kEventBlockBytes = 68;

    bool Open(const std::filesystem::path& path, std::span<const InputEventInfo> events, std::string* error = nullptr);
    std::size_t EventCount() const { return events_; }
    /// One record with exactly EventCount() state bytes (missing ones 0).
    bool WriteRow(std::int32_t frameIndex, double seconds, std::span<const std::uint8_t> states);

private:
    std::size_t events_ = 0;
};

}  // namespace brennot
