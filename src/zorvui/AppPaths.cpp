/*
 * Locates the per-user configuration folder and companion programs, and starts those programs
 * without a shell. A launch runs from a bare name through FindProgram to a path, which
 * StartProcess spawns. Lookup failures travel as empty paths and launch failures as false, so the
 * steps can be chained without a check in between.
 */
#include "zorvui/AppPaths.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

extern char** environ;

namespace brennot::zorvui {

namespace fs = std::filesystem;

fs::path GetConfigFolder(const std::string& name)
{
    fs::path base;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is tried next. With
    // neither usable the result is an empty path.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    } else {
        return {};
    }
    fs::path folder = base / "Vantor" / ("Config_" + name);
    std::error_code ec;
    // The error is not read here because the is_directory check below decides: a folder that
    // already exists passes, a plain file in its place does not.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return {};
    return folder;
}

fs::path ProgramFile()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

namespace {

bool IsExecutableFile(const fs::path& p)
{
    std::error_code ec;
    // Folders usually carry the execute bit too, so access alone would accept them.
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

fs::path FindProgram(const std::string& name, const std::vector<fs::path>& extraFolders)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? fs::path(name) : fs::path();
    std::vector<fs::path> folders;
    // Goes in first, so a companion beside the running program wins over one of the same name in
    // PATH.
    if (const fs::path exe = ProgramFile(); !exe.empty()) folders.push_back(exe.parent_path());
    folders.insert(folders.end(), extraFolders.begin(), extraFolders.end());
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        std::size_t start = 0;
        while (start <= all.size()) {
            const std::size_t end = all.find(':', start);
            const std::string part = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // An empty or relative PATH entry means the current folder: skipped.
            if (!part.empty() && part[0] == '/') folders.emplace_back(part);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (const fs::path& folder : folders) {
        // Drops relative entries of extraFolders as well, which the PATH loop has not filtered.
        if (folder.empty() || !folder.is_absolute()) continue;
        fs::path candidate = folder / name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

bool StartProcess(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder)
{
    if (program.empty()) return false;
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) return false;
    std::vector<std::string> args;
    args.push_back(program.string());
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until posix_spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The launched program runs in a session of its own.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;
    // Collect a child that has already ended; one that runs on stays a child
    // of the program until it ends (and is adopted by init at exit).
    int status = 0;
    ::waitpid(pid, &status, WNOHANG);
    return true;
}

bool LaunchProgram(const std::string& name, const std::vector<std::string>& arguments, const fs::path& folder)
{
    // A name that is not found becomes an empty path, which StartProcess refuses.
    return StartProcess(FindProgram(name), arguments, folder);
}

}  // namespace brennot::zorvui
