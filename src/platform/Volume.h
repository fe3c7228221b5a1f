#pragma once
// What the recorder asks of the volume it writes to: free bytes, and whether
// its file system limits files to 4 GB (the FAT family).
//
// Threading: queryVolume() may be called from any thread. The testing hook
// is set by tests before the code under test runs, not concurrently.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace brennot::platform {

struct VolumeInfo {
    std::uint64_t freeBytes = 0;         // available to an unprivileged user
    bool fourGigabyteFileLimit = false;  // FAT family: files end below 4 GB
    std::string fileSystem;              // for example "ext4", "vfat", "tmpfs"
};

/// Information on the file system holding `folder` (which must exist), or
/// nothing with a message in *error.
std::optional<VolumeInfo> queryVolume(const std::filesystem::path& folder, std::string* error = nullptr);

/// Replaces the real query (tests simulate a full disk or a FAT volume); an
/// empty function restores the real query.
void setVolumeQueryHookForTesting(std::function<std::optional<VolumeInfo>(const std::filesystem::path&)> hook);

/// True for the names of file systems limited to files below 4 GB.
bool fileSystemHasFourGigabyteLimit(const std::string& fileSystem);

}  // namespace brennot::platform
