#pragma once
// What happens when the process cannot go on: a fatal signal (bad memory
// access, illegal instruction, arithmetic fault, abort), std::terminate or a
// failed allocation writes a text report (reason, backtrace, memory map) into
// the "Vantor" folder beside the configuration folder, prints where it went
// to stderr, and ends the process with exit code 1. The handlers run on an
// alternate stack and use only async-signal-safe calls.
//
// SIGINT and SIGTERM are no crash: they ask the program to close as Exit
// does. Their handler only writes a byte to a pipe, which the user-interface
// loop watches (ShutdownRequestFd).

#include <ctime>
#include <filesystem>
#include <string>

namespace brennot::frame {

/// The executable's name without a real extension ("Brennot.exe" ->
/// "Brennot", "brennot" stays).
std::string ProgramBaseName(const std::string& programFile);
/// "<base>-YYYY-MM-DD-HH-MM-SS.txt".
std::string CrashReportName(const std::string& programFile, const std::tm& local);

struct CrashSettings {
    std::string programFile;        // the executable's file name
    std::filesystem::path folder;   // where reports go (…/Vantor)
    std::string title = "Brennot";  // heads the message
};

/// Installs the fatal-signal, terminate and new handlers (once; a second
/// call only updates the settings).
void InstallCrashHandlers(const CrashSettings& settings);
/// The "Vantor" folder beside the configuration folder of `programName`.
std::filesystem::path CrashReportFolder(const std::string& programName);

/// The read end of the close-request pipe (-1 before InstallShutdownSignals).
int ShutdownRequestFd();
/// SIGINT and SIGTERM write to the close-request pipe.
void InstallShutdownSignals();
/// Drains the pipe; true when a request was pending.
bool TakeShutdownRequest();

}  // namespace brennot::frame
