/*
 * Writes coded messages as timestamped lines to one of three rotating text files, and offers a
 * free function that gives one message to the log store and to this log. Open picks and creates
 * the run's file, the logging calls all end in VLogCoded, and Close or the destructor ends the
 * file. The file handle, its path and the test clock share one non-recursive mutex, so a method
 * that holds it must not call another that locks.
 */
#include "settings/CaptureLog.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "platform/CLocale.h"
#include "engine/log/ZorvLog.h"

namespace brennot::settings {

namespace fs = std::filesystem;

namespace {

zorvui::ZorvLocalTime LocalNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    zorvui::ZorvLocalTime lt;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.dayOfWeek = tm.tm_wday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return lt;
}

}  // namespace

CaptureLog::~CaptureLog() { Close(); }

bool CaptureLog::Open(const fs::path& folder)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // A second Open closes the running file first, so its handle is not lost.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    const fs::path one = folder / "HZNCaptureLog1.txt";
    const fs::path two = folder / "HZNCaptureLog2.txt";
    const fs::path three = folder / "HZNCaptureLog3.txt";
    fs::path target;
    // With all three files present, 1 is removed, 2 becomes 1, 3 becomes 2 and the new run writes
    // 3; with only 1 present it writes 2. The order matters: each rename moves into the name just
    // freed.
    if (fs::exists(three, ec)) {
        // The oldest run goes; the two newer ones move down.
        fs::remove(one, ec);
        if (fs::exists(two, ec)) fs::rename(two, one, ec);
        fs::rename(three, two, ec);
        target = three;
    } else if (fs::exists(two, ec)) {
        target = three;
    } else if (fs::exists(one, ec)) {
        target = two;
    } else {
        target = one;
    }
    file_ = std::fopen(target.c_str(), "w");
    // Close leaves path_ alone, so Path still names the last file after it; a failed open empties
    // it.
    path_ = file_ ? target : fs::path();
    return file_ != nullptr;
}

void CaptureLog::Close()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool CaptureLog::IsOpen() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return file_ != nullptr;
}

fs::path CaptureLog::Path() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return path_;
}

std::string CaptureLog::FormatTime(const zorvui::ZorvLocalTime& t)
{
    return platform::formatC("%02d:%02d:%02.2f", t.hour, t.minute, t.second + t.milliseconds / 1000.0);
}

// The clock is called while mutex_ is held, so it must not call back into a locking method of this
// log. An empty function brings back the system time.
void CaptureLog::SetClockForTesting(std::function<zorvui::ZorvLocalTime()> clock)
{
    std::lock_guard<std::mutex> guard(mutex_);
    clock_ = std::move(clock);
}

bool CaptureLog::LogCoded(const char* code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = VLogCoded(code, format, args);
    va_end(args);
    return ok;
}

bool CaptureLog::VLogCoded(const char* code, const char* format, va_list args)
{
    char message[1024];
    if (platform::vsnprintfC(message, sizeof message, format ? format : "", args) <= 0 || message[0] == '\0')
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!file_) return false;  // no file: the line is skipped
    const std::string time = FormatTime(clock_ ? clock_() : LocalNow());
    std::fprintf(file_, "%s\t%s\t%s\n", time.c_str(), code ? code : "", message);
    return std::fflush(file_) == 0;
}

void LogCoded(CaptureLog* capture, const char* file, int line, const char* code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // Reading a va_list uses it up, so the second log needs its own copy, taken before the first
    // one reads args.
    va_copy(again, args);
    zorvui::ZorvLog* log = zorvui::ZorvLog::Instance();
    log->SetLocation(file, line, 0);
    log->AppendCoded(0, code, format, args);
    if (capture) capture->VLogCoded(code, format, again);
    va_end(again);
    va_end(args);
}

}  // namespace brennot::settings
