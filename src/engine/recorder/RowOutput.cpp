/*
 * Collects whole rows in pending_ and writes them to a POSIX file descriptor in batches. Append
 * decides by size and age when to flush; WriteNow, Patch, ReadAt and Truncate flush first, so they
 * work on a file that already holds the earlier rows. A failed write, patch or cut sets failed_,
 * and nothing more is written until Open starts a new file.
 */
#include "engine/recorder/RowOutput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace brennot {

namespace {

RowOutput::Clock& testClock()
{
    // Allocated once and never deleted, so the clock stays valid even while static objects are
    // being destroyed.
    static auto* clock = new RowOutput::Clock;
    return *clock;
}

std::chrono::steady_clock::time_point rowClockNow()
{
    const RowOutput::Clock& clock = testClock();
    return clock ? clock() : std::chrono::steady_clock::now();
}

}  // namespace

void RowOutput::SetClockForTesting(Clock clock) { testClock() = std::move(clock); }

RowOutput::~RowOutput() { Close(); }

bool RowOutput::Open(const std::filesystem::path& path, std::size_t bufferBytes, std::string* error)
{
    Close();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (error) *error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    pending_.clear();
    pending_.reserve(bufferBytes);
    bufferBytes_ = bufferBytes;
    written_ = 0;
    failed_ = false;
    return true;
}

bool RowOutput::WriteAll(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        // A short write is counted and the loop goes on with the rest, so written_ matches what
        // reached the file even if a later pass fails.
        written_ += static_cast<std::uint64_t>(n);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool RowOutput::Flush()
{
    if (fd_ < 0 || failed_) return false;
    if (pending_.empty()) return true;
    const bool ok = WriteAll(pending_.data(), pending_.size());
    // Cleared on failure too: part of the rows may already be in the file, and writing them again
    // would duplicate bytes.
    pending_.clear();
    return ok;
}

bool RowOutput::WriteNow(std::span<const std::uint8_t> bytes)
{
    return Flush() && WriteAll(bytes.data(), bytes.size());
}

bool RowOutput::Append(std::span<const std::uint8_t> row)
{
    if (fd_ < 0 || failed_) return false;
    const auto now = rowClockNow();
    if (pending_.empty()) oldest_ = now;
    // With a 100-byte buffer and 90 bytes waiting, a 20-byte row first sends out the 90 and then
    // waits alone, so its age restarts below. A row larger than the buffer is written at once by
    // the last check.
    if (pending_.size() + row.size() > bufferBytes_ && !Flush()) return false;
    if (pending_.empty()) oldest_ = now;
    pending_.insert(pending_.end(), row.begin(), row.end());
    if (now - oldest_ >= kFlushInterval || pending_.size() >= bufferBytes_) return Flush();
    return true;
}

bool RowOutput::Patch(std::uint64_t pos, std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0 || !Flush()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite leaves the write position alone, so later rows still go to the end of the file.
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(pos + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool RowOutput::ReadAt(std::uint64_t pos, std::span<std::uint8_t> bytes)
{
    if (fd_ < 0 || !Flush()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(pos + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before the span was filled. A failed read does not set
        // failed_, since no data was lost.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool RowOutput::Truncate(std::uint64_t size)
{
    if (fd_ < 0 || !Flush()) return false;
    if (size >= written_) return true;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        failed_ = true;
        return false;
    }
    // Appending goes on at the end of the file as cut.
    if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
        failed_ = true;
        return false;
    }
    written_ = size;
    return true;
}

bool RowOutput::Close()
{
    if (fd_ < 0) return true;
    // Sync and close run even when the flush fails, so the descriptor is released either way.
    bool ok = Flush();
    if (::fsync(fd_) != 0) ok = false;
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    pending_.clear();
    return ok && !failed_;
}

}  // namespace brennot
