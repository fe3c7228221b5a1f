#pragma once
// File operations the program relies on for never losing a saved file.
//
// AtomicFileWriter replaces a file safely: it writes a temporary file next to
// the target, checks every write, flushes the data to disk, renames the
// temporary over the target and flushes the folder. Whenever the process
// dies, the target holds either its old or its new contents, never a mix and
// never nothing. A failed write is reported by Commit(), never success.
//
// Threading: the free functions may be called from any thread. One
// AtomicFileWriter is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace brennot::platform {

/// Removes every write permission bit (owner, group, others). False with a
/// message on failure.
bool markReadOnly(const std::filesystem::path& path, std::string* error = nullptr);
/// Gives the owner write permission back (for moving or deleting a closed
/// recording on purpose).
bool markWritable(const std::filesystem::path& path, std::string* error = nullptr);
/// True when the file exists and no write permission bit is set. Checks the
/// mode bits, not access(): root may write whatever the bits say.
bool isReadOnly(const std::filesystem::path& path);

/// Renames a file. With overwrite false an existing `to` is left alone and
/// the call fails.
bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr,
                bool overwrite = false);

class AtomicFileWriter {
public:
    /// Creates the temporary file at once; a failure is reported by Commit()
    /// (and by every Write()).
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();  // discards the temporary when not committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Appends bytes; false (and Commit() will fail) when any write failed.
    bool Write(const void* data, std::size_t n);
    bool Write(std::string_view text);
    /// Appends printf-formatted text, always in the C locale ("1.5", never "1,5").
    bool WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Flushes, syncs, renames over the target and syncs the folder. False
    /// with a message when anything failed; the target then keeps its old
    /// contents (or stays absent) and the temporary is removed.
    bool Commit(std::string* error = nullptr);
    /// Drops the temporary; the target stays as it was.
    void Discard();

    bool Ok() const { return failed_.empty(); }
    /// The file replaced: the given path, or the file it links to.
    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temp_; }

private:
    bool Fail(std::string message);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
    std::string failed_;
};

/// Writes `data` to `target` through an AtomicFileWriter.
bool replaceFileContents(const std::filesystem::path& target, std::span<const std::uint8_t> data,
                         std::string* error = nullptr);
bool replaceFileContents(const std::filesystem::path& target, std::string_view text, std::string* error = nullptr);

/// The steps of a replacement, for tests that stop the process between them.
enum class AtomicWriteStep { kTemporaryCreated, kDataWritten, kDataSynced, kRenamed, kFolderSynced };
/// Called at every step of every AtomicFileWriter (tests only; empty to clear).
void setAtomicWriteStepHookForTesting(std::function<void(AtomicWriteStep)> hook);

}  // namespace brennot::platform
