#pragma once
// Names that become parts of paths in the experiment store: experiment
// names typed by the user, and the file names that experiment files carry
// for every session. A folder received from elsewhere may carry any bytes
// there, so each name is accepted only as one plain path component.
//
// Threading: plain functions.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace brennot {

/// True for one plain path component of at most `maxBytes` bytes: not
/// empty, not "." or "..", no '/' or '\\', no control character (bytes
/// below 0x20 and 0x7F), no trailing dot or space.
bool IsSafePathComponent(std::string_view name, std::size_t maxBytes = 40);

/// A character an experiment name may not hold, typed or pasted: one of
/// " # % & * / : < > ? \\ { | } ~ or a control character.
bool IsRefusedNameCharacter(char c);

/// folder / name when the name is a safe component, else nothing.
std::optional<std::filesystem::path> StorePath(const std::filesystem::path& folder, std::string_view name,
                                               std::size_t maxBytes = 40);

/// An existing file the stored name names in `folder`: folder / name when
/// it is there, else the one entry of the folder whose name differs from it
/// only in the case of ASCII letters (names written where case does not
/// count: "Session1.AVI" for "Session1.avi"). Nothing for an unsafe name or
/// no such file.
std::optional<std::filesystem::path> FindStoreFile(const std::filesystem::path& folder, std::string_view name,
                                                   std::size_t maxBytes = 40);

/// Whether every link below `folder` (the folder itself, its subfolders and
/// files, to a depth of four) leads to a place inside `root`: a folder
/// received from elsewhere may hold a link that would have the store write
/// outside the database. False with the offending path in `link`.
bool StaysInsideRoot(const std::filesystem::path& root, const std::filesystem::path& folder,
                     std::filesystem::path* link = nullptr);

}  // namespace brennot
