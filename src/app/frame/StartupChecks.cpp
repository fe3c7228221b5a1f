/*
 * Decides at start-up whether the program may run here: no other instance for this user, a usable
 * display, and a suitable processor. The checks are independent of each other, and the display and
 * processor decisions work on values passed in, so they can be tried without the real environment.
 * The functions return results or message texts and leave showing them to the caller.
 */
#include "app/frame/StartupChecks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/Processes.h"

namespace brennot::frame {

SingleInstanceLock::SingleInstanceLock(const std::string& title, std::filesystem::path folder)
{
    if (folder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        // Only an absolute XDG_RUNTIME_DIR is accepted. The error-code overload keeps a missing
        // temporary folder from throwing.
        folder = (runtime && *runtime == '/') ? std::filesystem::path(runtime)
                                              : std::filesystem::temp_directory_path(ec);
    }
    // The user id keeps users who share the temporary folder apart: title "Brennot" and id 1000
    // give "Brennot-1000.lock".
    const std::filesystem::path path = folder / (title + "-" + std::to_string(::getuid()) + ".lock");
    // O_CLOEXEC keeps programs started later from inheriting the descriptor, which would hold the
    // lock beyond this process.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // Without a lock file the program runs (a failing check does not stop it).
        acquired_ = true;
        return;
    }
    // LOCK_NB makes the call return at once. Only EWOULDBLOCK means another holder; any other
    // failure counts as acquired.
    acquired_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

SingleInstanceLock::~SingleInstanceLock()
{
    // Closing the descriptor releases the lock; the file itself stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

std::string SingleInstanceLock::AlreadyRunningMessage(const std::string& title)
{
    return "An instance of " + title + " is already running.\nOnly one instance of " + title + " can run.";
}

bool DisplayAvailable(std::string_view platform, std::string_view x11Display, std::string_view waylandDisplay)
{
    if (platform.empty()) return !x11Display.empty() || !waylandDisplay.empty();
    // One acceptable entry is enough. With both displays empty, "wayland;offscreen" fails on its
    // first name and succeeds on the second; a list of empty names such as ";" falls through to
    // false.
    while (!platform.empty()) {
        const std::size_t end = platform.find(';');
        std::string_view name = platform.substr(0, end);
        name = name.substr(0, name.find(':'));
        if (name == "xcb") {
            if (!x11Display.empty()) return true;
        } else if (name.rfind("wayland", 0) == 0) {
            if (!waylandDisplay.empty()) return true;
        } else if (!name.empty()) {
            return true;
        }
        platform = end == std::string_view::npos ? std::string_view() : platform.substr(end + 1);
    }
    return false;
}

std::string NoDisplayText(const std::string& programName)
{
    return programName +
           ": no display. Run it on a desktop session, over 'ssh -X', or in a virtual display:\n"
           "    xvfb-run -a scripts/run --simulated-camera\n"
           "(QT_QPA_PLATFORM=offscreen runs it without any window.)\n";
}

ProcessorInfo ReadProcessorInfo()
{
    ProcessorInfo p;
    p.cores = platform::GetProcessorCoreCount();
#if defined(__x86_64__) || defined(__i386__)
    // On other architectures the flags keep their false defaults, which CheckProcessor reports as
    // 3 once there are two cores.
    __builtin_cpu_init();
    p.mmx = __builtin_cpu_supports("mmx");
    p.sse = __builtin_cpu_supports("sse");
    p.sse2 = __builtin_cpu_supports("sse2");
    p.sse3 = __builtin_cpu_supports("sse3");
    p.ssse3 = __builtin_cpu_supports("ssse3");
#endif
    return p;
}

int CheckProcessor(const ProcessorInfo& info)
{
    // The core count is tested first, so a processor failing both tests gives 1.
    if (info.cores < 2) return 1;
    if (!(info.mmx && info.sse && info.sse2 && info.sse3 && info.ssse3)) return 3;
    return 0;
}

std::string ProcessorMessage(int result, const std::string& title)
{
    if (result == 1) return title + " requires minimum two Intel Core 2 Duo processors (or later) to run.";
    if (result != 0) return title + " can run only on Intel Core 2 Duo processors or later.";
    return {};
}

}  // namespace brennot::frame
