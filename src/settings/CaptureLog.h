#pragma once
// The capture log: beside the log store, every numbered message of the
// program goes as one line to a text file of this run, "HZNCaptureLog1.txt"
// to "HZNCaptureLog3.txt" (the last three runs) in the configuration folder.
// Line: time "%02d:%02d:%02.2f" (hours, minutes, seconds with two decimals),
// TAB, code, TAB, message.
//
// Threading: every member may be called from any thread; one lock guards
// the file. Lines are flushed at once.

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "engine/log/ZorvLogSubscriber.h"

namespace brennot::settings {

class CaptureLog {
public:
    CaptureLog() = default;
    ~CaptureLog();
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    /// Rotates the older files and opens this run's file in `folder`; false
    /// (and no file: lines are then skipped) when it cannot be opened.
    bool Open(const std::filesystem::path& folder);
    void Close();
    bool IsOpen() const;
    std::filesystem::path Path() const;

    /// Appends one line; returns false when nothing was written (no file, or
    /// the message formats to nothing).
    bool LogCoded(const char* code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool VLogCoded(const char* code, const char* format, va_list args);

    /// "14:03:7.25" for 14:03:07.250.
    static std::string FormatTime(const zorvui::ZorvLocalTime& t);
    void SetClockForTesting(std::function<zorvui::ZorvLocalTime()> clock);

private:
    mutable std::mutex mutex_;  // a leaf lock: nothing else is taken under it
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::function<zorvui::ZorvLocalTime()> clock_;
};

/// A numbered message to both logs in one call: the log store (with the
/// caller's file and line, level 0) and the capture log when there is one.
void LogCoded(CaptureLog* capture, const char* file, int line, const char* code, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

}  // namespace brennot::settings

/// Logs a numbered message to the log store and to `capture` (may be null).
#define BRENNOT_LOG_BOTH(capture, code, ...) \
    ::brennot::settings::LogCoded((capture), __FILE__, __LINE__, (code), __VA_ARGS__)
