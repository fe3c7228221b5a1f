#pragma once
// RowOutput: the file under a recording's side files (track, coordinates,
// data and input-event files), written so that a crash costs at most about
// a second of rows. A header goes to the file at once; rows collect in
// memory and go to the file whole, together, once the oldest of them is a
// second old or the buffer is full. A process that dies between two writes
// leaves whole rows only (a full disk can still cut the last one short; the
// readers skip a trailing partial row).
//
// Threading: not thread-safe; one owner.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace brennot {

class RowOutput {
public:
    static constexpr std::chrono::milliseconds kFlushInterval{1000};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// Replaces the clock that decides when rows are due, for every
    /// RowOutput of the process (tests); an empty function restores the
    /// steady clock. Set it before any rows are written.
    static void SetClockForTesting(Clock clock);

    RowOutput() = default;
    RowOutput(const RowOutput&) = delete;
    RowOutput& operator=(const RowOutput&) = delete;
    ~RowOutput();

    /// Creates (truncates) the file; rows are written at the latest when
    /// `bufferBytes` of them are waiting.
    bool Open(const std::filesystem::path& path, std::size_t bufferBytes, std::string* error);
    bool IsOpen() const { return fd_ >= 0; }
    /// Writes the waiting rows and then `bytes`, straight to the file.
    bool WriteNow(std::span<const std::uint8_t> bytes);
    /// Adds one whole row; writes the waiting rows when they are due.
    bool Append(std::span<const std::uint8_t> row);
    /// Writes the waiting rows.
    bool Flush();
    /// Overwrites bytes already in the file (after flush).
    bool Patch(std::uint64_t pos, std::span<const std::uint8_t> bytes);
    /// Reads bytes back from the file (after flush); false when they are not all there.
    bool ReadAt(std::uint64_t pos, std::span<std::uint8_t> bytes);
    /// Cuts the file to `size` bytes (after flush); nothing when it is not longer.
    bool Truncate(std::uint64_t size);
    /// Flushes, syncs and closes; false when anything was lost.
    bool Close();

    bool Failed() const { return failed_; }
    /// Bytes that reached the file.
    std::uint64_t BytesWritten() const { return written_; }

private:
    bool WriteAll(const std::uint8_t* data, std::size_t size);

    int fd_ = -1;
    std::vector<std::uint8_t> pending_;
    std::size_t bufferBytes_ = 0;
    std::chrono::steady_clock::time_point oldest_{};
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace brennot
