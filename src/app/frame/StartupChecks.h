#pragma once
// Start-up checks of the program: one instance per user, and a processor
// with what the image kernels need.

#include <filesystem>
#include <string>
#include <string_view>

namespace brennot::frame {

/// The program's title: names the instance lock, heads start-up messages and
/// is the caption of message boxes.
inline constexpr const char* kProgramTitle = "Brennot";

/// Holds the single-instance lock for as long as it lives: an exclusive
/// flock on <runtime folder>/<title>.lock. The lock goes with the process,
/// also when it ends abnormally, so a crashed instance never blocks the next.
class SingleInstanceLock {
public:
    /// `folder` empty: $XDG_RUNTIME_DIR, else the temporary folder.
    explicit SingleInstanceLock(const std::string& title, std::filesystem::path folder = {});
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    /// False when another instance holds the lock.
    bool Acquired() const { return acquired_; }
    /// "An instance of %s is already running.\nOnly one instance of %s can run."
    static std::string AlreadyRunningMessage(const std::string& title);

private:
    int fd_ = -1;
    bool acquired_ = false;
};

/// Whether Qt can open windows. `platform` is what QT_QPA_PLATFORM or
/// "-platform" names: platforms tried in turn, separated by ';', each maybe
/// with ":options". One that needs no display server (offscreen, minimal,
/// vnc, linuxfb, eglfs, ...) will do; "xcb" needs DISPLAY, "wayland..."
/// WAYLAND_DISPLAY. With no platform named Qt takes X11 or Wayland, so one
/// of the two displays must be set.
bool DisplayAvailable(std::string_view platform, std::string_view x11Display, std::string_view waylandDisplay);
/// What the program says when there is no display to open its window on.
std::string NoDisplayText(const std::string& programName);

/// What the processor offers.
struct ProcessorInfo {
    int cores = 0;
    bool mmx = false, sse = false, sse2 = false, sse3 = false, ssse3 = false;
};
ProcessorInfo ReadProcessorInfo();

/// 0 suitable, 1 fewer than two cores, 3 instruction sets missing. The maker
/// of the processor does not matter: only what it can do.
int CheckProcessor(const ProcessorInfo& info);
/// The message for a result other than 0 (title in place of %s).
std::string ProcessorMessage(int result, const std::string& title);

}  // namespace brennot::frame
