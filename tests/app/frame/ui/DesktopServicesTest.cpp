// The program's part in the desktop, through the program as main() assembles
// it: toolbar buttons that show what they do, and the screen saver and sleep
// kept off while it runs (the inhibition scripted, no test talks to a real
// bus).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QSemaphore>
#include <QThread>
#include <QImage>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame/CommandBars.h"
#include "platform/ui/DBusSleepInhibitor.h"
#include "support/AssembledProgram.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing log fails the
// checks that look for a text but passes the one that wants a text absent.
std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Toolbars, EveryButtonShowsAPictureOfItsOwnAndKeepsItsTooltip)
{
    test::TempDir dir;
    test::AssembledProgram program(test::UserOptions(dir.path()));
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    // Runs in step with icons48: each button adds one entry to both, so index i means the same
    // button in the two lists when the sheet is drawn.
    std::vector<std::pair<QString, QImage>> seen;
    std::vector<QImage> icons48;
    for (const ToolbarSpec& toolbar : Toolbars()) {
        QToolBar* bar = program.Window().Toolbar(toolbar.resourceId);
        ASSERT_NE(bar, nullptr) << toolbar.title;
        for (QAction* action : bar->actions()) {
            // Separators and actions without a widget on this bar have no button to look at; the
            // cast below then drops widgets of other kinds.
            if (action->isSeparator() || bar->widgetForAction(action) == nullptr) continue;
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (!button) continue;  // a combo box
            const QString name = action->text();
            SCOPED_TRACE(name.toStdString());
            ASSERT_FALSE(action->icon().isNull());
            // Compared as QImage, whose == looks at the pixels, so two icon objects that draw the
            // same picture count as equal.
            const QImage image = action->icon().pixmap(24, 24).toImage();
            icons48.push_back(action->icon().pixmap(48, 48).toImage());
            EXPECT_FALSE(image.isNull());
            for (const auto& [other, earlier] : seen)
                EXPECT_NE(image, earlier) << "the same as " << other.toStdString();
            seen.emplace_back(name, image);
            // The picture replaces the text on the button; its name stays
            // the tooltip.
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            EXPECT_FALSE(button->toolTip().isEmpty());
        }
    }
    EXPECT_GE(seen.size(), 50u);  // the bars' buttons were all looked at
    // A sheet of the pictures at twice their size, to look at.
    QImage sheet(10 * 52, static_cast<int>((seen.size() + 9) / 10) * 52, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the cells keep a 2 pixel margin that no icon
    // covers.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    // Ten cells of 52 pixels to a row: button 23 goes to column 3, row 2, with its corner at (158,
    // 106). With 53 buttons the height rounds up to 6 rows.
    for (std::size_t i = 0; i < seen.size(); ++i)
        painter.drawImage(QRect(static_cast<int>(i % 10) * 52 + 2, static_cast<int>(i / 10) * 52 + 2, 48, 48),
                          icons48[i]);
    painter.end();
    EXPECT_TRUE(sheet.save(QStringLiteral(BRENNOT_TEST_OUTPUT_DIR "/toolbar_icons.png")));
}

TEST(SleepInhibition, HeldWhileTheProgramRunsGivenBackAtCloseAndLoggedAsItWent)
{
    struct Case {
        const char* what;
        // The two flags are the screen saver and then power management, followed by the reason for
        // each one that was refused.
        platform::Inhibition answer;
        const char* started;
        const char* closed;
        // The whole list of calls since start-up, not only those made at close, so it begins with
        // the inhibit call again. A release is expected as soon as one of the two is held, and
        // none when neither is.
        std::vector<std::string> callsAtClose;
    };
    const Case cases[] = {
        {"both held",
         {true, true, {}, {}},
         "C183\tScreen saver and power management disabled",
         "C225\tScreen saver and power management enabled",
         {"inhibit Brennot", "release"}},
        {"no bus",
         {false, false, "no session bus", "no system bus"},
         "C183\tScreen saver not disabled (no session bus); power management not disabled (no system bus)",
         "C225\tScreen saver and power management were not disabled",
         {"inhibit Brennot"}},
        {"the screen saver only",
         {true, false, {}, "Access denied"},
         "C183\tScreen saver disabled; power management not disabled (Access denied)",
         "C225\tScreen saver enabled",
         {"inhibit Brennot", "release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // Optional, so that the program can be ended in the middle of the test while the folder
        // with its log is still there to be read.
        std::optional<test::AssembledProgram> program;
        program.emplace(test::UserOptions(dir.path()), nullptr, QSize(1400, 900), c.answer);
        ASSERT_TRUE(program->Assembled()) << program->BoxMessages();
        // Fetched while the program exists, because the list is read once more after the reset.
        const auto calls = program->SleepCalls();
        const auto capture = dir.path() / "HZNCaptureLog1.txt";
        // Held from start-up on, and the log says what was done.
        EXPECT_EQ(calls->calls, std::vector<std::string>{"inhibit Brennot"});
        EXPECT_NE(ReadText(capture).find(c.started), std::string::npos) << ReadText(capture);
        EXPECT_EQ(ReadText(capture).find("C225"), std::string::npos);
        // Destroying the program stands for closing it. The checks follow without a wait, so the
        // release and the closing log line must be done when this returns.
        program.reset();
        EXPECT_EQ(calls->calls, c.callsAtClose);
        EXPECT_NE(ReadText(capture).find(c.closed), std::string::npos) << ReadText(capture);
    }
}

TEST(SleepInhibition, WithoutABusTheDesktopInhibitionSaysWhatItCouldNotDo)
{
    test::TempDir dir;
    // A socket path in a fresh folder where nothing listens, so both connections fail whatever bus
    // the machine has.
    const QString none = QStringLiteral("unix:path=") + QString::fromStdString((dir.path() / "no-bus").string());
    const QDBusConnection session = QDBusConnection::connectToBus(none, QStringLiteral("brennot-test-session"));
    const QDBusConnection system = QDBusConnection::connectToBus(none, QStringLiteral("brennot-test-system"));
    {
        platform::DBusSleepInhibitor inhibitor(session, system);
        const platform::Inhibition got = inhibitor.Inhibit("Brennot", "Tracking and recording video");
        EXPECT_FALSE(got.Any());
        // rfind from position 0 is a "starts with" check: more detail may follow the fixed words.
        EXPECT_EQ(got.screenSaverFailure.rfind("no session bus", 0), 0u) << got.screenSaverFailure;
        EXPECT_EQ(got.sleepFailure.rfind("no system bus", 0), 0u) << got.sleepFailure;
        inhibitor.Release();  // nothing held: nothing to give back
    }
    // Qt keeps connections by name for the whole process, so the names are given up here, after
    // the inhibitor has gone with its block.
    QDBusConnection::disconnectFromBus(QStringLiteral("brennot-test-session"));
    QDBusConnection::disconnectFromBus(QStringLiteral("brennot-test-system"));
}

/// The desktop's screen saver and login manager as the program meets them,
/// answering on a private peer-to-peer connection of the test's own (no bus
/// daemon): records each call and hands out a pipe as the sleep lock.
class FakeDesktop : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Runs for both registered paths. A call that is neither Inhibit, such as UnInhibit, is
    // recorded and gets an empty reply; returning false leaves the call unhandled.
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override
    {
        QString text = call.path() + " " + call.interface() + "." + call.member() + "(";
        const QList<QVariant> args = call.arguments();
        for (qsizetype i = 0; i < args.size(); ++i) text += (i ? "," : "") + args[i].toString();
        text += ")";
        // Held until the function returns, since the test reads the list and the descriptor from
        // its own thread. The call is recorded before its reply is sent, so a caller that has its
        // answer finds it in the list.
        std::lock_guard lock(mutex);
        calls.push_back(text.toStdString());
        QDBusMessage reply = call.createReply();
        // Both services name their method Inhibit, so the interface has to decide which answer is
        // due.
        if (call.member() == "Inhibit" && call.interface() == "org.freedesktop.ScreenSaver") {
            // The cookie, which must come back as UnInhibit(42).
            reply << QVariant::fromValue(std::uint32_t{42});
        } else if (call.member() == "Inhibit" && call.interface() == "org.freedesktop.login1.Manager") {
            // The write end serves as the lock. The read end stays here and sees end of file only
            // when every copy of the write end is closed, which is why the local one is closed
            // after the reply has its own.
            int fds[2];
            if (::pipe(fds) != 0) return false;
            lockReadEnd = fds[0];
            reply << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));  // a copy goes out
            ::close(fds[1]);
        }
        connection.send(reply);
        return true;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
    // Stays -1 until a sleep lock is handed out; the test that takes it closes it.
    int lockReadEnd = -1;
};

/// Runs the fake desktop's server on a thread of its own, so that the
/// program's blocking calls get their answers.
class FakeDesktopThread : public QThread {
public:
    // Moved before the thread starts, so that the desktop belongs to the thread whose event loop
    // run() starts.
    explicit FakeDesktopThread(QString address) : address_(std::move(address)) { desktop.moveToThread(this); }
    void run() override
    {
        QDBusServer server(address_);
        QStringList accepted;
        QObject::connect(&server, &QDBusServer::newConnection, [this, &accepted](const QDBusConnection& connection) {
            // The signal's argument is const and registering is not; the copy refers to the same
            // connection.
            QDBusConnection c(connection);
            c.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &desktop);
            c.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &desktop);
            accepted << c.name();
        });
        // Stored before the release, and released even when listening failed, so the waiting test
        // gets false and does not hang.
        listening_.store(server.isConnected());
        ready_.release();
        exec();
        // The accepted connections let go of the desktop before it goes with
        // this thread object: Qt's D-Bus thread would otherwise still touch it.
        for (const QString& name : accepted) {
            QDBusConnection c(name);
            c.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
            c.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
            QDBusConnection::disconnectFromPeer(name);
        }
    }
    bool WaitListening()
    {
        // Takes the only permit that run() gives, so a second call would block for good.
        ready_.acquire();
        return listening_.load();
    }
    FakeDesktop desktop;

private:
    QString address_;
    QSemaphore ready_;
    /// Atomic: the thread checker sees no ordering through Qt's semaphore.
    std::atomic<bool> listening_{false};
};

// True when the other end is closed within a second: poll reports the hang-up and read gives 0
// bytes. On a timeout poll returns 0 and the read, which would block, is not reached.
bool Closed(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, 1000) == 1 && ::read(fd, &byte, 1) == 0;
}

TEST(SleepInhibition, TheDesktopInhibitionAsksBothServicesAndGivesBothBack)
{
    test::TempDir dir;
    const QString address = QStringLiteral("unix:path=") + QString::fromStdString((dir.path() / "desktop").string());
    FakeDesktopThread server(address);
    server.start();
    ASSERT_TRUE(server.WaitListening());
    {
        const QDBusConnection peer = QDBusConnection::connectToPeer(address, QStringLiteral("brennot-test-desktop"));
        ASSERT_TRUE(peer.isConnected()) << peer.lastError().message().toStdString();
        // One peer connection plays both session and system bus, so the calls to both services
        // land in one list in the order made.
        platform::DBusSleepInhibitor inhibitor(peer, peer);
        const platform::Inhibition got = inhibitor.Inhibit("Brennot", "Tracking and recording video");
        EXPECT_TRUE(got.All()) << got.screenSaverFailure << " / " << got.sleepFailure;
        int lock = -1;
        {
            // The guard ends with this block; kept over Release() it would stop the handler from
            // recording the UnInhibit call.
            std::lock_guard guard(server.desktop.mutex);
            EXPECT_EQ(server.desktop.calls,
                      (std::vector<std::string>{
                          "/org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.Inhibit(Brennot,Tracking and "
                          "recording video)",
                          "/org/freedesktop/login1 org.freedesktop.login1.Manager.Inhibit(sleep:idle,Brennot,Tracking "
                          "and recording video,block)"}));
            lock = server.desktop.lockReadEnd;
        }
        ASSERT_GE(lock, 0);
        pollfd held{lock, POLLIN, 0};
        EXPECT_EQ(::poll(&held, 1, 0), 0);  // the lock is held
        inhibitor.Release();
        EXPECT_TRUE(Closed(lock));
        ::close(lock);
        std::lock_guard guard(server.desktop.mutex);
        // Three calls and not four: the sleep lock is given back by closing its descriptor, which
        // sends no message.
        ASSERT_EQ(server.desktop.calls.size(), 3u);
        EXPECT_EQ(server.desktop.calls[2], "/org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.UnInhibit(42)");
    }
    QDBusConnection::disconnectFromPeer(QStringLiteral("brennot-test-desktop"));
    // Ends exec(), after which run() still unregisters the desktop. The wait is needed because a
    // QThread must not be destroyed while it runs.
    server.quit();
    server.wait();
}

}  // namespace
}  // namespace brennot::frame
