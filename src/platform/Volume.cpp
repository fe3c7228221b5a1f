/*
 * Answers a volume query either through a replacement hook, when one is set, or by asking the
 * kernel. The hook lives in a function static behind a mutex; a query copies it under that mutex
 * and calls the copy after letting go. The real path checks that the folder exists, reads its
 * sizes, then looks for the file system's name in the mount table and falls back to the magic
 * number of statfs when the table gives no name.
 */
#include "platform/Volume.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace brennot::platform {

namespace {

constexpr long kMsdosMagic = 0x4d44;

std::mutex& hookMutex()
{
    // A function static is built on first use, so a query made during static initialisation of
    // another file still finds it ready.
    static std::mutex m;  // a leaf lock: only the hook is copied under it
    return m;
}
std::function<std::optional<VolumeInfo>(const std::filesystem::path&)>& hook()
{
    static std::function<std::optional<VolumeInfo>(const std::filesystem::path&)> h;
    return h;
}

void setError(std::string* error, std::string text)
{
    // Callers may pass a null error; then the text is dropped. It is written on failure only, so a
    // string left from an earlier call survives a success.
    if (error) *error = std::move(text);
}

// Mount points in mountinfo escape space, tab, newline and backslash as \ooo.
std::string unescapeMountField(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Three characters must follow the backslash; a shorter tail is copied as it stands. For
        // example "\040" is read in base 8 as 32, a space, and the index skips the three digits.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (oct.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(oct, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The type of the mount holding `folder`: the entry with the folder's device
// number, else the longest mount point that contains it.
std::string mountedFileSystem(const std::filesystem::path& folder, dev_t device)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line, byDevice, byPrefix;
    std::size_t bestPrefix = 0;
    std::error_code ec;
    const std::string canonical = std::filesystem::weakly_canonical(folder, ec).string();
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint;
        fields >> id >> parent >> majorMinor >> root >> mountPoint;
        std::string field, type;
        // The number of optional fields varies from line to line, so the fields are skipped up to
        // the lone "-"; the type is the first one after it.
        while (fields >> field && field != "-") {}
        fields >> type;
        if (type.empty()) continue;
        unsigned maj = 0, min = 0;
        // Some file systems, btrfs among them, report a device number from stat that differs from
        // the one in this table; the search by path below covers those.
        if (std::sscanf(majorMinor.c_str(), "%u:%u", &maj, &min) == 2 && makedev(maj, min) == device) byDevice = type;
        mountPoint = unescapeMountField(mountPoint);
        // The character after the prefix must be a slash: mount point "/data" contains "/data/rec"
        // but not "/database".
        const bool contains = canonical == mountPoint || mountPoint == "/" ||
                              (canonical.size() > mountPoint.size() &&
                               canonical.compare(0, mountPoint.size(), mountPoint) == 0 &&
                               canonical[mountPoint.size()] == '/');
        // An equal length replaces the earlier entry, since a later mount on the same point hides
        // the one before it.
        if (contains && mountPoint.size() >= bestPrefix) {
            bestPrefix = mountPoint.size();
            byPrefix = type;
        }
    }
    return !byDevice.empty() ? byDevice : byPrefix;
}

std::string nameOfMagic(long magic)
{
    switch (magic) {
    case 0xEF53: return "ext4";
    case kMsdosMagic: return "vfat";
    case 0x2011BAB0: return "exfat";
    case 0x5346544e: return "ntfs";
    case 0x58465342: return "xfs";
    case static_cast<long>(0x9123683E): return "btrfs";
    case 0x01021994: return "tmpfs";
    case 0x794c7630: return "overlay";
    case 0x6969: return "nfs";
    default: return "unknown";
    }
}

std::optional<VolumeInfo> realQuery(const std::filesystem::path& folder, std::string* error)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        setError(error, "cannot query the volume of \"" + folder.string() + "\": " + std::strerror(errno));
        return std::nullopt;
    }
    // stat succeeds on plain files too, so these are turned away here with a message of their own,
    // as errno says nothing about them.
    if (!S_ISDIR(st.st_mode)) {
        setError(error, "cannot query the volume of \"" + folder.string() + "\": not a folder");
        return std::nullopt;
    }
    struct statvfs vfs {};
    struct statfs fs {};
    if (::statvfs(folder.c_str(), &vfs) != 0 || ::statfs(folder.c_str(), &fs) != 0) {
        setError(error, "cannot query the volume of \"" + folder.string() + "\": " + std::strerror(errno));
        return std::nullopt;
    }
    VolumeInfo info;
    // f_bavail counts blocks of f_frsize bytes and leaves out those reserved for root. Both are
    // widened before the product: 2,000,000 blocks of 4096 bytes make 8,192,000,000, too much for
    // 32 bits.
    info.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    info.fileSystem = mountedFileSystem(folder, st.st_dev);
    if (info.fileSystem.empty()) info.fileSystem = nameOfMagic(static_cast<long>(fs.f_type));
    // Either sign is enough: the magic number catches a FAT volume mounted under a type name that
    // the list does not have.
    info.fourGigabyteFileLimit = static_cast<long>(fs.f_type) == kMsdosMagic ||
                                 fileSystemHasFourGigabyteLimit(info.fileSystem);
    return info;
}

}  // namespace

bool fileSystemHasFourGigabyteLimit(const std::string& fileSystem)
{
    return fileSystem == "vfat" || fileSystem == "msdos" || fileSystem == "fat" || fileSystem == "umsdos" ||
           fileSystem == "fat32" || fileSystem == "fat16";
}

std::optional<VolumeInfo> queryVolume(const std::filesystem::path& folder, std::string* error)
{
    std::function<std::optional<VolumeInfo>(const std::filesystem::path&)> h;
    {
        // The lock ends with this block, before the hook runs. The mutex is not recursive, so a
        // hook that set another hook would otherwise block on itself.
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hook();
    }
    if (h) {
        auto info = h(folder);
        // The hook has no way to give a reason, so its failure gets a general message.
        if (!info) setError(error, "cannot query the volume of \"" + folder.string() + "\"");
        return info;
    }
    return realQuery(folder, error);
}

void setVolumeQueryHookForTesting(std::function<std::optional<VolumeInfo>(const std::filesystem::path&)> h)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
}

}  // namespace brennot::platform
