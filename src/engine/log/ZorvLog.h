#pragma once
// The program's in-memory log of numbered, time-stamped messages: a ring of
// the last 1000 records, a level threshold, and subscribers told of every
// new message at once. Numbered messages carry a code "C" + three digits.
//
// A message is logged either in one call,
//     ZorvLog::Instance()->Log(__FILE__, __LINE__, 0, "C819", "loaded %s", name);
// (or the BRENNOT_LOG_CODED macro), or in the two-call form
//     log->SetLocation(file, line, 0); log->WriteCoded("C819", "loaded %s", name);
// The location is kept per thread, so two threads' pairs never mix.
//
// Levels: 0 ordinary message, 1 debug message. A record is kept when its
// level is at most the threshold (0 at start); subscribers are told of every
// non-empty message, kept or not.
//
// Threading: every member may be called from any thread. One recursive lock
// serialises writing a record with the subscriber calls for it; readers take
// it too and return copies.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/ZorvLogSubscriber.h"

namespace brennot::zorvui {

struct ZorvLogRecord {
    int level = 0;
    std::string time;
    std::string code;
    std::string message;
};

class ZorvLog {
public:
    static constexpr int kCapacity = 1000;
    static constexpr std::size_t kMessageBufferSize = 1024;  // at most 1023 characters kept
    static constexpr std::size_t kMaxCodeLength = 7;
    static constexpr std::size_t kMaxLocationLength = 511;
    static constexpr int kLevelMessage = 0;
    static constexpr int kLevelDebug = 1;

    /// An independent store (tests); the program uses Instance().
    ZorvLog();
    ~ZorvLog();
    ZorvLog(const ZorvLog&) = delete;
    ZorvLog& operator=(const ZorvLog&) = delete;

    /// The one process-wide store; built on first use, never destroyed, so
    /// logging works during static initialisation and at exit.
    static ZorvLog* Instance();

    /// Location and level of the calling thread's next message. The file name
    /// is cut to 511 characters. Does nothing while disabled.
    void SetLocation(const char* file, int line, int level);
    /// Formats and logs with the calling thread's location and level, without
    /// a code. Returns 0.
    int Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Formats and logs a numbered message (code cut to 7 characters). Returns 0.
    int WriteCoded(const char* code, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int Append(int level, const char* format, va_list args);
    int AppendCoded(int level, const char* code, const char* format, va_list args);

    /// The one-call form: location, level, code (may be null or empty) and message.
    int Log(const char* file, int line, int level, const char* code, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    /// Appends (duplicates allowed); the store does not own subscribers.
    void AddSubscriber(ZorvLogSubscriber* subscriber);
    /// Removes the first entry equal to the pointer. Once it returns (on a
    /// thread other than one inside a notification) the subscriber is not
    /// being called and will not be called again.
    void RemoveSubscriber(ZorvLogSubscriber* subscriber);

    /// Forgets every record: the next kept one gets running index 0.
    void Clear();

    int Threshold() const;
    void SetThreshold(int threshold);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    /// Running index of the newest kept record (-1 when none); it grows past
    /// 999, the slot of running index i being i mod 1000.
    int Newest() const;
    int Capacity() const { return kCapacity; }

    /// Readers by running index i (slot i mod 1000). Only indices newest-999
    /// to newest are still held; a negative index reads as an empty record.
    int GetRecordLevel(int i) const;
    std::string GetRecordTime(int i) const;
    std::string GetRecordCode(int i) const;
    std::string GetRecordMessage(int i) const;
    ZorvLogRecord GetRecord(int i) const;

    /// The two time texts of a moment: "08:03:05.07" (hundredths cut) as
    /// written by Append, "08:03:5.07" (seconds rounded to two decimals, no
    /// leading zero) as written by AppendCoded. Always in the C locale.
    static std::string FormatPlainTime(const ZorvLocalTime& t);
    static std::string FormatCodedTime(const ZorvLocalTime& t);
    /// True for a code of the form "C" and three digits.
    static bool IsMessageCode(const char* code);

    /// Replaces the clock (tests); an empty function restores local time.
    void SetClockForTesting(std::function<ZorvLocalTime()> clock);

private:
    struct Location {
        std::string file;
        int line = 0;
        int level = 0;
    };
    int AppendRecord(int level, const char* code, bool coded, const char* format, va_list args);
    Location CurrentLocation() const;  // lock held
    ZorvLocalTime Now() const;         // lock held
    static int SlotOf(int i) { return i % kCapacity; }

    mutable std::recursive_mutex mutex_;
    const std::uint64_t serial_;
    bool enabled_ = true;
    int threshold_ = 0;
    Location lastLocation_;  // the last location set on any thread
    std::vector<ZorvLogSubscriber*> subscribers_;
    std::vector<ZorvLogRecord> records_;
    int newest_ = -1;
    std::function<ZorvLocalTime()> clock_;
};

}  // namespace brennot::zorvui

/// Logs a numbered message at level 0 from the calling source line.
#define BRENNOT_LOG_CODED(code, ...) \
    ::brennot::zorvui::ZorvLog::Instance()->Log(__FILE__, __LINE__, 0, (code), __VA_ARGS__)
/// Logs a debug message (level 1) from the calling source line.
#define BRENNOT_LOG_DEBUG(code, ...) \
    ::brennot::zorvui::ZorvLog::Instance()->Log(__FILE__, __LINE__, 1, (code), __VA_ARGS__)
