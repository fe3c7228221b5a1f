#pragma once
// The desktop's inhibition over D-Bus: the screen saver's Inhibit on the
// session bus (org.freedesktop.ScreenSaver, released with UnInhibit) and the
// login manager's "sleep:idle" block on the system bus
// (org.freedesktop.login1.Manager.Inhibit, held as long as its file
// descriptor is open). Each call is local IPC with a short timeout; a bus or
// service that is not there is reported as the reason, never waited for.
//
// Threading: user-interface thread, with a QCoreApplication alive.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <cstdint>
#include <optional>

#include "platform/SleepInhibitor.h"

namespace brennot::platform {

class DBusSleepInhibitor final : public SleepInhibitor {
public:
    /// The user's session bus and the system bus.
    DBusSleepInhibitor();
    /// Given connections (a test's private or unconnected ones).
    DBusSleepInhibitor(QDBusConnection session, QDBusConnection system);
    ~DBusSleepInhibitor() override;
    DBusSleepInhibitor(const DBusSleepInhibitor&) = delete;
    DBusSleepInhibitor& operator=(const DBusSleepInhibitor&) = delete;

    Inhibition Inhibit(const std::string& application, const std::string& reason) override;
    void Release() override;

private:
    QDBusConnection session_;
    QDBusConnection system_;
    std::optional<std::uint32_t> screenSaverCookie_;
    QDBusUnixFileDescriptor sleepLock_;
};

}  // namespace brennot::platform
