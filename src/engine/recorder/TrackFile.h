#pragma once
// The text files of a recording: the track file ("DVT": one row of words per
// recorded frame, no header) and the coordinates file ("PVT": a header line,
// then one row of coordinates per recorded frame).
//
// Numbers are formatted without the process locale (a decimal point always),
// so the files read the same on every machine.
//
// Threading: not thread-safe; the channel recorder uses it under its lock
// from the engine's frame thread.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "engine/recorder/RecordingFiles.h"
#include "engine/recorder/RowOutput.h"

namespace brennot {

class TrackFile {
public:
    static constexpr std::size_t kStreamBuffer = 10000;

    TrackFile() = default;
    TrackFile(const TrackFile&) = delete;
    TrackFile& operator=(const TrackFile&) = delete;
    ~TrackFile();

    /// Creates (truncates) the file. False with a message on failure.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    bool IsOpen() const { return out_.IsOpen(); }
    const std::filesystem::path& Path() const { return path_; }
    /// Rows written since open (the header line not counted).
    std::uint32_t RowsWritten() const { return rows_; }
    /// False once a write failed (for example a full disk).
    bool Failed() const { return failed_; }

    /// "Frame,Time" and the columns of the recorded objects, always ended
    /// with a line end (also when nothing is tracked).
    bool WriteCoordinatesHeader(const RecordedObjects& objects);
    /// "<frame>, <time %.6f>" then ",<word>" per word (low 10 bits with `tenBit`).
    bool WriteTextRow(std::int64_t frameNumber, double seconds, std::span<const std::uint16_t> words,
                      bool tenBit = false);
    /// "<frame>, <time %.5f>" then ",<v %.3f>" per value, ",-10000" for a
    /// negative value (a coordinate not found).
    bool WriteCoordinatesRow(std::int64_t frameNumber, double seconds, std::span<const float> values);

    /// Cuts the file back to the rows of frames before `frameNumber` (the
    /// number each row starts with; rows are in frame order), keeping the
    /// header line. The rows kept are not rewritten: the file is cut in
    /// place once the waiting rows are on it. False when it could not be
    /// read or cut.
    bool DropRowsFrom(std::int64_t frameNumber);

    /// Flushes, syncs and closes; false when anything written was lost. The
    /// header line is on disk at once and the rows at the latest about a
    /// second after they were written (see RowOutput).
    bool Close(std::string* error = nullptr);

    static std::string FormatTextRow(std::int64_t frameNumber, double seconds, std::span<const std::uint16_t> words,
                                     bool tenBit);
    static std::string FormatCoordinatesRow(std::int64_t frameNumber, double seconds, std::span<const float> values);
    static std::string FormatCoordinatesHeader(const RecordedObjects& objects);

private:
    bool Put(const std::string& text, bool now);

    RowOutput out_;
    std::filesystem::path path_;
    std::uint64_t headerBytes_ = 0;
    std::uint32_t rows_ = 0;
    bool failed_ = false;
};

}  // namespace brennot
