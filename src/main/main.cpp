// Brennot: start-up. The program-wide objects are built here in order and
// torn down in reverse when the window has closed.

#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/frame/CommandLine.h"
#include "app/frame/CrashHandler.h"
#include "app/frame/StartupChecks.h"
#include "app/frame/ui/Program.h"
#include "app/frame/ui/WindowEnd.h"

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string g_programName = "brennot";
QtMessageHandler g_previousHandler = nullptr;

/// While Qt starts: a platform that cannot start (a display that is set but
/// does not answer) ends Qt with a fatal message and an abort. That is no
/// crash: the program says there is no display and exits.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs(brennot::frame::NoDisplayText(g_programName).c_str(), stderr);
        std::fflush(stderr);
        ::_exit(2);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace brennot;
    // libgomp takes its wait policy from the environment once, when it is
    // loaded, and without one its idle workers spin after every parallel
    // region. A start without a policy starts again, as the same process,
    // with the passive one; a policy the user set is kept. When the program
    // cannot be started again it carries on as it was started.
    if (!std::getenv("OMP_WAIT_POLICY") && argc > 0) {
        ::setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
        ::execv("/proc/self/exe", argv);
    }
    // The crash path covers everything from here on.
    const std::string programFile = argc > 0 && argv[0] ? argv[0] : "brennot";
    frame::InstallCrashHandlers(
        {programFile, frame::CrashReportFolder(frame::ProgramBaseName(programFile)), frame::kProgramTitle});
    frame::InstallShutdownSignals();

    const frame::CommandLine line = frame::CommandLine::Parse(argc, argv);
    g_programName = line.options.programName;
    switch (line.action) {
    case frame::CommandLine::Action::kHelp: std::fputs(frame::UsageText(g_programName).c_str(), stdout); return 0;
    case frame::CommandLine::Action::kVersion: std::printf("%s\n", frame::VersionLine().c_str()); return 0;
    case frame::CommandLine::Action::kRefuse:
        std::fprintf(stderr, "%s: %s\n%s", g_programName.c_str(), line.error.c_str(),
                     frame::UsageText(g_programName).c_str());
        return 2;
    case frame::CommandLine::Action::kRun: break;
    }
    // The command line never opens a file.
    for (const std::string& word : line.ignored)
        std::fprintf(stderr, "%s: opens no file from its command line; passing over \"%s\"\n", g_programName.c_str(),
                     word.c_str());

    const std::string platform = line.qtPlatform.empty() ? Env("QT_QPA_PLATFORM") : line.qtPlatform;
    const std::string x11Display = line.qtDisplay.empty() ? Env("DISPLAY") : line.qtDisplay;
    if (!frame::DisplayAvailable(platform, x11Display, Env("WAYLAND_DISPLAY"))) {
        std::fputs(frame::NoDisplayText(g_programName).c_str(), stderr);
        return 2;
    }
    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication qt(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    const std::string title = frame::kProgramTitle;

    frame::SingleInstanceLock instance(title);
    if (!instance.Acquired()) {
        const std::string text = frame::SingleInstanceLock::AlreadyRunningMessage(title);
        std::fprintf(stderr, "%s\n", text.c_str());
        frame::ShowStartupRefusal(title, text);
        return 0;
    }
    if (const int cpu = frame::CheckProcessor(frame::ReadProcessorInfo()); cpu != 0) {
        const std::string text = frame::ProcessorMessage(cpu, title);
        std::fprintf(stderr, "%s\n", text.c_str());
        frame::ShowStartupRefusal(title, text);
        return 0;
    }

    int rc = 0;
    {
        frame::ProgramSetup setup;
        setup.options = line.options;
        // A refused or failed firmware loading ends the program.
        const std::unique_ptr<frame::Program> program = frame::AssembleProgram(std::move(setup));
        if (!program) return -1;
        rc = QApplication::exec();
    }
    return rc;
}
