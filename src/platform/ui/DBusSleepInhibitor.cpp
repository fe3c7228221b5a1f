/*
 * Holds two independent inhibitions, one from the screen saver on the session bus and one from the
 * login manager on the system bus. Inhibit first gives back what is held, then tries each bus in
 * turn and records success or a reason for each, so one failing does not stop the other. The
 * screen saver's part is kept as a number that must be sent back, the login manager's as an open
 * descriptor. Release, which the destructor also calls, ends both and may be repeated.
 */
#include "platform/ui/DBusSleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariant>

#include <utility>

namespace brennot::platform {
namespace {

// The limit holds for each call, and the calls block the calling thread. An Inhibit that first has
// to release an older cookie makes three of them, so it can take up to 9 seconds.
constexpr int kCallTimeoutMs = 3000;

// Gives for example "no session bus", followed by a colon and the connection's last error when
// there is one.
std::string BusFailure(const QDBusConnection& bus, const char* name)
{
    const QString error = bus.lastError().message();
    return std::string("no ") + name + (error.isEmpty() ? std::string() : ": " + error.toStdString());
}

std::string CallFailure(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QString text = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return text.toStdString();
    }
    // The reply was no error but did not have the expected form, so there is no text from the
    // service to show.
    return "unexpected reply";
}

}  // namespace

DBusSleepInhibitor::DBusSleepInhibitor()
    : DBusSleepInhibitor(QDBusConnection::sessionBus(), QDBusConnection::systemBus())
{
}

DBusSleepInhibitor::DBusSleepInhibitor(QDBusConnection session, QDBusConnection system)
    : session_(std::move(session)), system_(std::move(system))
{
}

DBusSleepInhibitor::~DBusSleepInhibitor() { Release(); }

Inhibition DBusSleepInhibitor::Inhibit(const std::string& application, const std::string& reason)
{
    // Without this a second Inhibit would overwrite the cookie of the first, and that inhibition
    // could no longer be given back by number.
    Release();
    Inhibition got;
    const QString who = QString::fromStdString(application);
    const QString why = QString::fromStdString(reason);

    if (!session_.isConnected()) {
        got.screenSaverFailure = BusFailure(session_, "session bus");
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
        call << who << why;
        const QDBusMessage reply = session_.call(call, QDBus::Block, kCallTimeoutMs);
        // The cookie is taken only from a reply with exactly one argument that converts to an
        // unsigned 32-bit number; anything else counts as a refusal and leaves no cookie to
        // release.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
            reply.arguments().front().canConvert<std::uint32_t>()) {
            screenSaverCookie_ = reply.arguments().front().value<std::uint32_t>();
            got.screenSaver = true;
        } else {
            got.screenSaverFailure = CallFailure(reply);
        }
    }

    if (!system_.isConnected()) {
        got.sleepFailure = BusFailure(system_, "system bus");
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        // The order is fixed by the login manager's method: what to block, who asks, why, and the
        // mode.
        call << QStringLiteral("sleep:idle") << who << why << QStringLiteral("block");
        const QDBusReply<QDBusUnixFileDescriptor> reply = system_.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.isValid() && reply.value().isValid()) {
            // This copy keeps the descriptor open after the reply object is gone at the end of the
            // block; without it the lock would end at once.
            sleepLock_ = reply.value();
            got.sleep = true;
        } else {
            const QString text = reply.error().message().isEmpty() ? reply.error().name() : reply.error().message();
            // A reply can be valid and still carry an unusable descriptor; the error is then empty
            // and this text stands in for it.
            got.sleepFailure = text.isEmpty() ? "no lock was handed back" : text.toStdString();
        }
    }
    return got;
}

void DBusSleepInhibitor::Release()
{
    if (screenSaverCookie_ && session_.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        call << *screenSaverCookie_;
        // The answer is not looked at: the cookie is forgotten below whether or not the service
        // accepted it, or could be reached.
        session_.call(call, QDBus::Block, kCallTimeoutMs);
    }
    screenSaverCookie_.reset();
    // The login manager lets go when the last copy of its descriptor closes.
    sleepLock_ = QDBusUnixFileDescriptor();
}

}  // namespace brennot::platform
