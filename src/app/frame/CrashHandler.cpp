/*
 * Turns fatal signals, std::terminate and failed allocations into a report file, and turns SIGINT
 * and SIGTERM into a pipe the program can poll. InstallCrashHandlers fills g_prepared while the
 * process is healthy; the three fatal paths then meet in ReportAndExit, which reads that state and
 * ends the process with status 1. The shutdown half is independent: InstallShutdownSignals creates
 * the pipe, ShutdownSignal writes a byte to it, and TakeShutdownRequest drains it.
 */
#include "app/frame/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include "zorvui/AppPaths.h"

namespace brennot::frame {

namespace fs = std::filesystem;

// Drops the directories and the last extension only, so "/opt/tool.v2.exe" gives "tool.v2".
std::string ProgramBaseName(const std::string& programFile)
{
    const fs::path p = fs::path(programFile).filename();
    // Only a real extension goes: "Brennot.exe" loses ".exe", "brennot" keeps
    // every character.
    return p.has_extension() && !p.stem().empty() ? p.stem().string() : p.string();
}

// std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 prints
// "-2024-01". ReportPath builds the same pattern by hand; change both together.
std::string CrashReportName(const std::string& programFile, const std::tm& t)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "-%04d-%02d-%02d-%02d-%02d-%02d.txt", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return ProgramBaseName(programFile) + buf;
}

// An empty config folder stays empty here, so the caller can tell that there is none.
fs::path CrashReportFolder(const std::string& programName)
{
    const fs::path config = zorvui::GetConfigFolder(programName);
    return config.empty() ? fs::path() : config.parent_path();
}

namespace {

// Everything the handler needs is prepared at installation, so the handler
// itself only formats digits and calls write().
struct Prepared {
    // Fixed arrays keep the handler off the heap, which may be damaged or locked when it runs.
    // CopyInto cuts longer text to fit.
    char folder[1024] = {};
    char base[256] = {};
    char title[128] = {};
    // Taken at installation because localtime_r is not async-signal-safe. A later clock change
    // shows only after InstallCrashHandlers is called again.
    long utcOffsetSeconds = 0;
};
Prepared g_prepared;
std::atomic<bool> g_installed{false};
// The thread writing the report (0 while none does).
std::atomic<long> g_reportingThread{0};
char g_terminateReason[512];
// Read end, then write end; both are -1 until InstallShutdownSignals succeeds.
int g_shutdownPipe[2] = {-1, -1};

void PutString(int fd, const char* s)
{
    if (fd >= 0 && s) {
        ssize_t ignored = ::write(fd, s, std::strlen(s));
        (void)ignored;
    }
}

/// Writes n as decimal with at least `width` digits into out; returns the end.
char* FormatNumber(char* out, long n, int width)
{
    // Digits are collected lowest first, padded with zeros, then copied out backwards: 7 with
    // width 2 collects '7', '0' and gives "07". The sign is not counted in the width, and no
    // terminator is written, so callers add their own.
    char digits[24];
    int len = 0;
    bool negative = n < 0;
    unsigned long v = negative ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n);
    do {
        digits[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && len < 20);
    while (len < width) digits[len++] = '0';
    if (negative) *out++ = '-';
    while (len > 0) *out++ = digits[--len];
    return out;
}

/// Civil date from days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long z, int& y, int& m, int& d)
{
    // Shifts day 0 to 1 March of year 0, which puts the leap day last in each year. For z = 0 this
    // gives era 4, yoe 369, doy 306 and mp 10, hence 1 January; the final step adds one to the
    // year for January and February, giving 1970.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

/// <folder>/<base>-YYYY-MM-DD-HH-MM-SS.txt for the local time now.
void ReportPath(char* out, std::size_t size)
{
    const long now = static_cast<long>(::time(nullptr)) + g_prepared.utcOffsetSeconds;
    long days = now / 86400;
    long secs = now % 86400;
    // Division truncates toward zero, so a negative time needs flooring: -1 becomes day -1, second
    // 86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y = 0, mo = 0, d = 0;
    CivilFromDays(days, y, mo, d);
    char* p = out;
    // Keeps 40 bytes free for the slash, the date and ".txt" with its terminator, so a long folder
    // or base is cut before the suffix is.
    char* end = out + size - 40;
    for (const char* s = g_prepared.folder; *s && p < end; ++s) *p++ = *s;
    *p++ = '/';
    for (const char* s = g_prepared.base; *s && p < end; ++s) *p++ = *s;
    const long parts[] = {y, mo, d, secs / 3600, (secs / 60) % 60, secs % 60};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        *p++ = '-';
        p = FormatNumber(p, parts[i], widths[i]);
    }
    std::memcpy(p, ".txt", 5);
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "fatal signal";
    }
}

[[noreturn]] void ReportAndExit(int sig, const char* reason)
{
    const long self = static_cast<long>(::syscall(SYS_gettid));
    long reporting = 0;
    // The first thread to get here swaps its ID in and reports. On failure the exchange loads the
    // holder's ID into reporting, which tells a nested fault from a second thread.
    if (!g_reportingThread.compare_exchange_strong(reporting, self)) {
        if (reporting == self) ::_exit(1);  // a fault while reporting
        for (;;) ::pause();                 // another thread reports and ends the process
    }
    char path[1400];
    ReportPath(path, sizeof path);
    // The message goes to stderr before the file is opened, so it appears even if the open fails.
    PutString(2, g_prepared.title);
    PutString(2, " program encountered an error and needs to close.\n\nError information is being saved to\n\n");
    PutString(2, g_prepared.folder);
    PutString(2, ".\n\nPlease report the problem to Vantor technical support: support@vantor.example.\n");
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char number[32];
        PutString(fd, g_prepared.title);
        PutString(fd, " crash report\nreason: ");
        PutString(fd, reason);
        // Zero here means std::terminate or a failed allocation, not a signal.
        PutString(fd, "\nsignal: ");
        *FormatNumber(number, sig, 1) = '\0';
        PutString(fd, number);
        PutString(fd, "\nthread: ");
        *FormatNumber(number, static_cast<long>(::syscall(SYS_gettid)), 1) = '\0';
        PutString(fd, number);
        PutString(fd, "\n\nbacktrace:\n");
        void* frames[64];
        // backtrace_symbols_fd writes straight to the descriptor, whereas backtrace_symbols would
        // call malloc.
        const int n = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, n, fd);
        PutString(fd, "\nmemory map:\n");
        // The map gives the load addresses needed to match the raw frames to their modules.
        const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps >= 0) {
            char buf[4096];
            ssize_t got;
            while ((got = ::read(maps, buf, sizeof buf)) > 0) {
                ssize_t ignored = ::write(fd, buf, static_cast<std::size_t>(got));
                (void)ignored;
            }
            ::close(maps);
        }
        ::fsync(fd);
        ::close(fd);
        PutString(2, "Report: ");
        PutString(2, path);
        PutString(2, "\n");
    }
    ::_exit(1);
}

void FatalSignal(int sig, siginfo_t*, void*) { ReportAndExit(sig, SignalName(sig)); }

[[noreturn]] void Terminated()
{
    // Not a signal handler: the exception that brought us here can be named.
    const char* reason = "std::terminate (fatal error)";
    // Null when terminate was called with no exception being handled; the general reason then
    // stands.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            // Copied to static storage because reason is used after the catch block and current
            // have ended.
            std::snprintf(g_terminateReason, sizeof g_terminateReason, "std::terminate: unhandled exception: %s",
                          e.what());
            reason = g_terminateReason;
        } catch (...) {
            reason = "std::terminate: unhandled exception of an unknown type";
        }
    }
    ReportAndExit(0, reason);
}

// Operator new therefore ends the process here instead of throwing std::bad_alloc.
void AllocationFailed()
{
    // A handler that returns makes new try again; this one ends the process.
    ReportAndExit(0, "memory allocation failed");
}

void ShutdownSignal(int)
{
    // The handler can interrupt code that is about to read errno, and write may change it.
    const int saved = errno;
    const char byte = 1;
    if (g_shutdownPipe[1] >= 0) {
        ssize_t ignored = ::write(g_shutdownPipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

void CopyInto(char* out, std::size_t size, const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); }

}  // namespace

void InstallCrashHandlers(const CrashSettings& settings)
{
    CopyInto(g_prepared.folder, sizeof g_prepared.folder, settings.folder.string());
    CopyInto(g_prepared.base, sizeof g_prepared.base, ProgramBaseName(settings.programFile));
    CopyInto(g_prepared.title, sizeof g_prepared.title, settings.title);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    g_prepared.utcOffsetSeconds = local.tm_gmtoff;
    // Repeated calls refresh the texts and the offset above but leave the handlers alone.
    if (g_installed.exchange(true)) return;

    // backtrace() loads its unwinder on first use: do it now, not in a handler.
    void* warm[4];
    ::backtrace(warm, 4);

    // A stack overflow leaves no room for the handler on the normal stack. Static, because the
    // kernel keeps using it after this function returns.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = FatalSignal;
    // The handler stays installed and may run again on its own thread: a
    // second fault there ends the process at once, one on another thread
    // waits for the report.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
    std::set_terminate(Terminated);
    std::set_new_handler(AllocationFailed);
}

void InstallShutdownSignals()
{
    // The pipe is made once and before the handlers. If that fails, SIGINT and SIGTERM keep their
    // current behaviour. Non-blocking ends keep the handler from stalling on a full pipe and let
    // the drain loop finish.
    if (g_shutdownPipe[0] < 0) {
        if (::pipe2(g_shutdownPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    }
    struct sigaction sa {};
    sa.sa_handler = ShutdownSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

// For polling only: the descriptor stays owned here, and reading it elsewhere would swallow the
// request.
int ShutdownRequestFd() { return g_shutdownPipe[0]; }

// Signals that arrived since the last call merge into one true: 18 pending bytes are read as 16
// and 2, then the empty pipe ends the loop.
bool TakeShutdownRequest()
{
    if (g_shutdownPipe[0] < 0) return false;
    bool any = false;
    char buf[16];
    while (::read(g_shutdownPipe[0], buf, sizeof buf) > 0) any = true;
    return any;
}

}  // namespace brennot::frame
