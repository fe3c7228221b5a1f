// Brennot: start-up. The program-wide objects are built here in order and
// torn down in reverse when the window has closed.

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame/AppContext.h"
#include "app/frame/CrashHandler.h"
#include "app/frame/StartupChecks.h"
#include "app/frame/ui/MainWindow.h"

namespace {

bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace brennot;
    // The crash path covers everything from here on.
    const std::string programFile = argc > 0 && argv[0] ? argv[0] : "brennot";
    frame::InstallCrashHandlers(
        {programFile, frame::CrashReportFolder(frame::ProgramBaseName(programFile)), frame::kProgramTitle});
    frame::InstallShutdownSignals();
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "brennot: no display. Run it on a desktop session, over 'ssh -X', or in a virtual display:\n"
                     "    xvfb-run -a scripts/run --simulated-camera\n"
                     "(QT_QPA_PLATFORM=offscreen runs it without any window.)\n");
        return 2;
    }
    QApplication qt(argc, argv);
    const std::string title = frame::kProgramTitle;

    frame::SingleInstanceLock instance(title);
    if (!instance.Acquired()) {
        const std::string text = frame::SingleInstanceLock::AlreadyRunningMessage(title);
        std::fprintf(stderr, "%s\n", text.c_str());
        QMessageBox::warning(nullptr, QString::fromStdString(title), QString::fromStdString(text));
        return 0;
    }
    if (const int cpu = frame::CheckProcessor(frame::ReadProcessorInfo()); cpu != 0) {
        const std::string text = frame::ProcessorMessage(cpu, title);
        std::fprintf(stderr, "%s\n", text.c_str());
        QMessageBox::warning(nullptr, QString::fromStdString(title), QString::fromStdString(text));
        return 0;
    }

    std::string unknown;
    frame::AppOptions options = frame::AppOptions::FromArguments(argc, argv, &unknown);
    if (!unknown.empty()) std::fprintf(stderr, "brennot: ignoring arguments: %s\n", unknown.c_str());

    int rc = 0;
    {
        frame::AppContext app(options);
        frame::MainWindow window(app);
        window.Start();
        window.ShowFrame();
        rc = QApplication::exec();
    }
    return rc;
}
