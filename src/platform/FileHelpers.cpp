/*
 * Both tests rest on stat, which follows symbolic links, so a dangling link counts as missing.
 */
#include "platform/FileHelpers.h"

#include <sys/stat.h>

namespace brennot::platform {

bool FileExists(const std::filesystem::path& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool DirectoryExists(const std::filesystem::path& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace brennot::platform
