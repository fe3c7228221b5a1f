#pragma once
// The program's folders and the finder and launcher of companion programs.

#include <filesystem>
#include <string>
#include <vector>

namespace brennot::zorvui {

/// The per-user configuration folder of program `name`:
/// $XDG_CONFIG_HOME (or ~/.config)/Vantor/Config_<name>/, created when
/// missing. Empty when it cannot be made.
std::filesystem::path GetConfigFolder(const std::string& name);

/// The running program's file (from /proc/self/exe); empty when unknown.
std::filesystem::path ProgramFile();

/// Finds a program by name: an absolute or relative path with a separator
/// is taken as it is when it is an executable file; otherwise the program's
/// own folder, then each folder of `extraFolders`, then PATH. The current
/// folder is never searched for a bare name. Empty when not found.
std::filesystem::path FindProgram(const std::string& name, const std::vector<std::filesystem::path>& extraFolders = {});

/// Starts `program` with `arguments` as its argv (no shell), detached, in
/// `folder` when one is given (false when it cannot go there); true when
/// the process was started.
bool StartProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& folder = {});

/// FindProgram, then StartProcess; false when the program is not found.
bool LaunchProgram(const std::string& name, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder = {});

}  // namespace brennot::zorvui
