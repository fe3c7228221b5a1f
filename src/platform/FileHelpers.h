#pragma once
// Existence tests for files and folders. Threading: any thread.

#include <filesystem>
#include <string_view>

namespace brennot::platform {

/// True when the path's attributes can be read (a file or a folder).
bool FileExists(const std::filesystem::path& path);
/// True when the path's attributes can be read and mark a folder.
bool DirectoryExists(const std::filesystem::path& path);

}  // namespace brennot::platform
