/*
 * Replaces files so that a reader finds either the old content or the complete new one, and
 * changes names and write permissions. AtomicFileWriter collects the data in a temporary file
 * beside the target; Commit flushes it, renames it over the target and then flushes the folder.
 * The first failure is kept in the writer, makes later writes return false and is reported by
 * Commit. A writer that ends without a successful rename removes its temporary file.
 */
#include "platform/FileOps.h"

#include <cstdarg>

#include "platform/CLocale.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

namespace brennot::platform {

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

std::string describe(const std::string& what, const std::filesystem::path& path, int err)
{
    return what + " \"" + path.string() + "\": " + std::strerror(err);
}

// Returns false in every case, so a caller can report and fail in one return statement; error may
// be null.
bool report(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

std::mutex& hookMutex()
{
    static std::mutex m;  // a leaf lock: only the hook is copied under it
    return m;
}
std::function<void(AtomicWriteStep)>& stepHook()
{
    static std::function<void(AtomicWriteStep)> h;
    return h;
}
std::atomic<bool> hookSet{false};

// The flag spares the lock when no hook is set. The hook runs as a copy outside the lock, so it
// may itself call the setter; the copy can be empty if the hook was cleared after the flag was
// read.
void step(AtomicWriteStep s)
{
    if (!hookSet.load(std::memory_order_acquire)) return;
    std::function<void(AtomicWriteStep)> h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = stepHook();
    }
    if (h) h(s);
}

// Gives 16 hex digits, which with the NUL fill the 17 bytes of buf. Uniqueness is only likely, so
// the caller still has to create the file exclusively.
std::string randomSuffix()
{
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    const std::uint64_t v = rng() ^ counter.fetch_add(1);
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

bool syncFolder(const std::filesystem::path& folder, std::string* error)
{
    // A target given as a bare file name has an empty parent path, which stands for the current
    // folder.
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return report(error, describe("cannot open folder", dir, errno));
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Saved at once because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; the rename stands.
    if (rc != 0 && err != EINVAL && err != ENOTSUP && err != EROFS)
        return report(error, describe("cannot flush folder", dir, err));
    return true;
}

}  // namespace

// Clears the write bits of owner, group and others and keeps the rest: 0664 becomes 0444.
bool markReadOnly(const std::filesystem::path& path, std::string* error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return report(error, describe("cannot mark read-only", path, errno));
    if (::chmod(path.c_str(), st.st_mode & 07777 & ~kWriteBits) != 0)
        return report(error, describe("cannot mark read-only", path, errno));
    return true;
}

// Gives back only the owner's write bit, so it does not undo markReadOnly exactly: 0664 made
// read-only is 0444 and comes back as 0644.
bool markWritable(const std::filesystem::path& path, std::string* error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return report(error, describe("cannot make writable", path, errno));
    if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return report(error, describe("cannot make writable", path, errno));
    return true;
}

// True only when nobody has a write bit; a path that cannot be examined counts as not read-only.
// The mode alone decides, not whether this process could write.
bool isReadOnly(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & kWriteBits) == 0;
}

bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error, bool overwrite)
{
    const unsigned flags = overwrite ? 0u : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) return true;
    int err = errno;
    if (!overwrite && (err == EINVAL || err == ENOSYS)) {
        // File systems without no-replace renames: a hard link fails on an
        // existing name, which keeps the no-overwrite promise.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        err = errno;
    }
    return report(error, "cannot rename \"" + from.string() + "\" to \"" + to.string() + "\": " + std::strerror(err));
}

// Leaves the writer either with an open temporary file or with a message in failed_; a constructor
// failure thus shows up at the first Write or at Commit.
AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target))
{
    if (target_.filename().empty()) {
        Fail("cannot save to \"" + target_.string() + "\": no file name");
        return;
    }
    // Replacing a symbolic link replaces the file it points to; the link stays.
    std::error_code ec;
    if (std::filesystem::is_symlink(target_, ec)) {
        auto resolved = std::filesystem::weakly_canonical(target_, ec);
        if (!ec) target_ = std::move(resolved);
    }
    const auto folder = target_.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Hidden, next to the target (so the rename stays on one file system).
        std::string name(1, '.');
        name += target_.filename().string();
        name += '.';
        name += randomSuffix();
        name += ".tmp";
        auto candidate = folder / name;
        // O_EXCL makes a name that is already taken fail with EEXIST, which leads to another
        // suffix; any other error ends the attempts.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = std::move(candidate);
            break;
        }
        if (errno != EEXIST) {
            Fail(describe("cannot create a temporary file for", target_, errno));
            return;
        }
    }
    if (fd_ < 0) {
        Fail("cannot create a temporary file for \"" + target_.string() + "\"");
        return;
    }
    // A replaced file keeps its permissions.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
    step(AtomicWriteStep::kTemporaryCreated);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!committed_) Discard();
}

bool AtomicFileWriter::Fail(std::string message)
{
    // The first message wins, since later failures are usually consequences of it.
    if (failed_.empty()) failed_ = std::move(message);
    return false;
}

bool AtomicFileWriter::Write(const void* data, std::size_t n)
{
    if (!failed_.empty()) return false;
    if (fd_ < 0) return Fail("cannot save \"" + target_.string() + "\": already finished");
    const auto* p = static_cast<const std::uint8_t*>(data);
    // write may take fewer bytes than asked: if 4 of 10 are taken, the next turn offers the
    // remaining 6. An interrupted call is repeated with nothing advanced.
    while (n > 0) {
        const ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return Fail(describe("cannot write", target_, errno));
        }
        if (w == 0) return Fail(describe("cannot write", target_, EIO));
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool AtomicFileWriter::Write(std::string_view text) { return Write(text.data(), text.size()); }

bool AtomicFileWriter::WriteFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformatC(format, args);
    va_end(args);
    return Write(text);
}

// Once the rename has succeeded, further calls return true without doing anything. Before that,
// any failure discards the temporary file and leaves the target as it was.
bool AtomicFileWriter::Commit(std::string* error)
{
    if (committed_) return true;
    if (failed_.empty() && fd_ < 0) Fail("cannot save \"" + target_.string() + "\": already discarded");
    if (failed_.empty()) {
        step(AtomicWriteStep::kDataWritten);
        int rc;
        do {
            // The data must reach the disk before the rename; otherwise a crash could leave the
            // target's name on incomplete content.
            rc = ::fsync(fd_);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) Fail(describe("cannot flush", target_, errno));
    }
    if (failed_.empty()) {
        const int fd = fd_;
        // Cleared before the close, so that Discard cannot close the same descriptor a second
        // time.
        fd_ = -1;
        // close() may report a deferred write error (network file systems).
        if (::close(fd) != 0 && errno != EINTR) Fail(describe("cannot write", target_, errno));
    }
    if (!failed_.empty()) {
        Discard();
        return report(error, failed_);
    }
    step(AtomicWriteStep::kDataSynced);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        Fail(describe("cannot replace", target_, errno));
        Discard();
        return report(error, failed_);
    }
    // Set before the folder is flushed: from here the temporary name no longer exists, and a false
    // return from the flush means that the new content is in place but may not survive a crash.
    committed_ = true;
    step(AtomicWriteStep::kRenamed);
    if (!syncFolder(target_.parent_path(), error)) return false;
    step(AtomicWriteStep::kFolderSynced);
    return true;
}

// Can be called repeatedly. It also records a failure if there is none yet, so a later Write or
// Commit is refused, while an earlier message is kept.
void AtomicFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
    temp_.clear();
    if (failed_.empty()) failed_ = "cannot save \"" + target_.string() + "\": discarded";
}

bool replaceFileContents(const std::filesystem::path& target, std::span<const std::uint8_t> data, std::string* error)
{
    AtomicFileWriter w(target);
    // The result can be ignored because Commit reports a failed write and does not rename.
    w.Write(data.data(), data.size());
    return w.Commit(error);
}

bool replaceFileContents(const std::filesystem::path& target, std::string_view text, std::string* error)
{
    AtomicFileWriter w(target);
    w.Write(text);
    return w.Commit(error);
}

void setAtomicWriteStepHookForTesting(std::function<void(AtomicWriteStep)> hook)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    // The flag and the hook change under one lock, so a step that sees the flag early waits at the
    // mutex and then copies the new hook.
    hookSet.store(static_cast<bool>(hook), std::memory_order_release);
    stepHook() = std::move(hook);
}

}  // namespace brennot::platform
