// The program binary as a user starts it: with no display, with a second
// copy running, and with its window destroyed by another client. Each runs
// the program as a child process; the X11 cases under an Xvfb of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/CrashHandler.h"
#include "app/frame/ui/MainWindow.h"
#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using namespace std::chrono_literals;

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// Waits up to 60 s for `done`, serving the events meanwhile.
bool WaitFor(const std::function<bool()>& done) { return test::WaitUntil(done, 60000); }

/// One run of the program: the environment changes given (an empty value
/// unsets), its output in a file; killed when the test leaves it running.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
          std::filesystem::path output)
        : output_(std::move(output))
    {
        pid_ = ::fork();
        if (pid_ != 0) return;
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        const int fd = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(BRENNOT_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(BRENNOT_PROGRAM, argv.data());
        ::_exit(127);
    }
    ~Child()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }
    std::string Output() const { return ReadFile(output_); }
    /// The exit status once it ended, within 60 s; none while it runs on.
    std::optional<int> WaitExit()
    {
        WaitFor([this] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
            return status_.has_value();
        });
        return status_;
    }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

/// The folders a run keeps to itself: configuration, runtime (the instance
/// lock) and the user's configuration home, where crash reports would go.
struct RunFolders {
    test::TempDir config{"brennot-program"};
    test::TempDir home{"brennot-home"};
    std::map<std::string, std::string> Env(std::map<std::string, std::string> more) const
    {
        more["XDG_RUNTIME_DIR"] = home.path().string();
        more["XDG_CONFIG_HOME"] = home.path().string();
        // No bus: the program's screen-saver and sleep inhibition finds none.
        const std::string noBus = "unix:path=" + (home.path() / "no-bus").string();
        more["DBUS_SESSION_BUS_ADDRESS"] = noBus;
        more["DBUS_SYSTEM_BUS_ADDRESS"] = noBus;
        return more;
    }
    std::vector<std::filesystem::path> CrashReports() const
    {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(home.path() / "Vantor", ec))
            if (entry.path().extension() == ".txt") found.push_back(entry.path());
        return found;
    }
};

bool ExitedWith(const std::optional<int>& status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST(ProgramEnd, WithoutADisplayItSaysSoInPlaceOfACrash)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
    };
    const Case cases[] = {
        {"X11 asked for, no display", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}},
        // No server answers there: Qt itself gives up.
        {"a display that does not answer", {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":54321"}, {"WAYLAND_DISPLAY", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFolders folders;
        Child run({"--config", folders.config.path().string()}, folders.Env(c.env), folders.home / "output.txt");
        EXPECT_TRUE(ExitedWith(run.WaitExit(), 2)) << run.Output();
        EXPECT_NE(run.Output().find("brennot: no display."), std::string::npos) << run.Output();
        EXPECT_EQ(run.Output().find("encountered an error"), std::string::npos) << run.Output();
        EXPECT_TRUE(folders.CrashReports().empty());
    }
}

TEST(ProgramEnd, HelpAndVersionPrintAndAnUnknownOptionIsRefused)
{
    // No display: a program that went on to start would say so and exit 2.
    const std::map<std::string, std::string> noDisplay = {
        {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: brennot [OPTION]..."},
        {{"--version"}, 0, "Brennot 0."},
        {{"--simulated-camera", "--frobnicate"}, 2, "brennot: unrecognized option '--frobnicate'\nUsage: brennot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        RunFolders folders;
        Child run(c.args, folders.Env(noDisplay), folders.home / "output.txt");
        EXPECT_TRUE(ExitedWith(run.WaitExit(), c.code)) << run.Output();
        EXPECT_NE(run.Output().find(c.says), std::string::npos) << run.Output();
        EXPECT_EQ(run.Output().find("no display"), std::string::npos) << run.Output();
    }
}

/// An Xvfb of the test's own, on the first free display number.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char ch = 0;
        while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (connection_) xcb_disconnect(connection_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// ":N", empty when Xvfb did not start.
    const std::string& Name() const { return name_; }
    /// A mapped top-level window of process `pid`, 0 while there is none.
    xcb_window_t WindowOf(pid_t pid)
    {
        if (!Connect()) return 0;
        xcb_window_t found = 0;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (!mapped) continue;
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, children[i], pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (p && xcb_get_property_value_length(p) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(p)) == static_cast<std::uint32_t>(pid))
                found = children[i];
            std::free(p);
        }
        std::free(tree);
        return found;
    }
    /// What `xdotool windowclose` does: the window goes, its owner gets no
    /// close request.
    void Destroy(xcb_window_t window)
    {
        if (!Connect()) return;
        xcb_destroy_window(connection_, window);
        xcb_flush(connection_);
    }

private:
    bool Connect()
    {
        if (connection_) return true;
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return false;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, 11, "_NET_WM_PID"), nullptr);
        pidAtom_ = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
        return true;
    }

    pid_t pid_ = -1;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

TEST(ProgramEnd, ARefusedSecondStartAndADestroyedWindowEndTheirProcessAsExitDoes)
{
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    RunFolders folders;
    // Started as a user starts it, without an OpenMP wait policy.
    const auto env = folders.Env(
        {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display.Name()}, {"WAYLAND_DISPLAY", ""}, {"OMP_WAIT_POLICY", ""}});
    const std::vector<std::string> args = {"--config", folders.config.path().string()};
    Child first(args, env, folders.home / "first.txt");
    const auto capture = folders.config / "HZNCaptureLog1.txt";
    ASSERT_TRUE(WaitFor([&] { return ReadFile(capture).find("C812") != std::string::npos; })) << first.Output();
    // Its OpenMP workers sleep when idle: it runs with the passive policy.
    std::string variables = ReadFile("/proc/" + std::to_string(first.Pid()) + "/environ");
    std::replace(variables.begin(), variables.end(), '\0', '\n');
    variables.insert(0, "\n");
    EXPECT_NE(variables.find("\nOMP_WAIT_POLICY=PASSIVE\n"), std::string::npos) << variables;
    xcb_window_t window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = display.WindowOf(first.Pid())) != 0; }));

    // A second start shows its box; a termination request ends it.
    {
        Child second(args, env, folders.home / "second.txt");
        ASSERT_TRUE(WaitFor([&] { return display.WindowOf(second.Pid()) != 0; })) << second.Output();
        EXPECT_NE(second.Output().find("already running"), std::string::npos);
        ::kill(second.Pid(), SIGTERM);
        EXPECT_TRUE(ExitedWith(second.WaitExit(), 0)) << second.Output();
    }

    // The main window destroyed behind the program's back: it closes as
    // Exit does, layout saved, and leaves no process behind.
    window = display.WindowOf(first.Pid());  // as it is now
    ASSERT_NE(window, 0u);
    display.Destroy(window);
    EXPECT_TRUE(ExitedWith(first.WaitExit(), 0)) << first.Output();
    EXPECT_TRUE(std::filesystem::exists(folders.config / "brennot_gui.xml"));
    EXPECT_NE(ReadFile(capture).find("C225"), std::string::npos);
    EXPECT_TRUE(folders.CrashReports().empty());
}

TEST(ProgramEnd, ATerminationRequestEndsAnOpenBoxBeforeTheWindowCloses)
{
    // SIGTERM now asks the window to close, as in the program.
    InstallShutdownSignals();
    test::TempDir dir{"brennot-window"};
    AppOptions options;
    options.configFolder = dir.path();
    test::AssembledProgram program(options, {}, QSize());
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    MainWindow& window = program.Window();
    window.SetMessageBoxesShown(true);

    // A box the user has not answered; the request comes while it is up.
    bool returned = false, frameAfterBox = false;
    QTimer::singleShot(0, &window, [&] {
        window.ShowMessage("Nobody answers this box");
        returned = true;
        frameAfterBox = app.channels.Slot(0) != nullptr;
    });
    QTimer request;
    bool raised = false;
    QObject::connect(&request, &QTimer::timeout, [&raised] {
        if (!raised && QApplication::activeModalWidget()) {
            raised = true;
            ::raise(SIGTERM);
        }
    });
    request.start(20);
    QTimer watchdog;  // a box left open fails the test in place of hanging it
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    watchdog.start(60000);
    EXPECT_TRUE(WaitFor([&] { return returned && !window.isVisible(); }));
    EXPECT_TRUE(raised);
    // The box's caller still had its frame; the window closed after it.
    EXPECT_TRUE(frameAfterBox);
    EXPECT_FALSE(window.isVisible());
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace brennot::frame
