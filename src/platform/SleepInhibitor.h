#pragma once
// Keeping the screen lit and the machine awake while the program runs, so
// that a long unattended recording is not cut by a blanked screen or a
// suspend. The main frame holds one inhibition from start-up to its close;
// the desktop's implementation (over D-Bus) is in the Qt layer, tests script
// their own.
//
// Threading: user-interface thread.

#include <string>

namespace brennot::platform {

/// What an inhibition got: each part held, or why it could not be.
struct Inhibition {
    bool screenSaver = false;
    bool sleep = false;
    std::string screenSaverFailure;
    std::string sleepFailure;
    bool Any() const { return screenSaver || sleep; }
    bool All() const { return screenSaver && sleep; }
};

class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    /// Keeps the screen saver off and the machine from sleeping or going
    /// idle; `application` and `reason` are what the desktop shows.
    virtual Inhibition Inhibit(const std::string& application, const std::string& reason) = 0;
    /// Gives back what Inhibit got; nothing when nothing is held.
    virtual void Release() = 0;
};

}  // namespace brennot::platform
