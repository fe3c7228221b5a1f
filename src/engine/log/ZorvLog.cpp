/*
 * Formats printf-style messages, stores those at or below the threshold in a ring, and calls the
 * subscribers with each one that is not empty. Write, WriteCoded, Append, AppendCoded and Log all
 * end in AppendRecord, which holds the store's lock from the index step to the last subscriber
 * call. The location travels separately: SetLocation leaves it in a thread-local slot, and
 * CurrentLocation reads it back when the message is written. The lock must stay recursive, because
 * members lock again inside each other and a subscriber may log from its callback.
 */
#include "engine/log/ZorvLog.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/CLocale.h"

namespace brennot::zorvui {

namespace {

// Starts at 1 so that serial 0, the value of a zero-initialised thread slot, never matches a
// store.
std::atomic<std::uint64_t> nextSerial{1};

// Each thread's location per store, so that the location call and the write
// call of one thread pair up even while other threads log. Plain arrays, not
// a vector or strings: thread-local objects with destructors are gone before
// static objects are destroyed at exit, and those may still log.
struct ThreadLocation {
    std::uint64_t serial;
    char file[ZorvLog::kMaxLocationLength + 1];
    int line;
    int level;
};
// Slots are reused in turn: a thread's ninth store takes slot 0, and the first store then falls
// back to lastLocation_ on that thread.
constexpr int kThreadLocationSlots = 8;  // log stores one thread writes to
thread_local ThreadLocation threadLocations[kThreadLocationSlots];
thread_local int threadLocationNext = 0;

ThreadLocation* findThreadLocation(std::uint64_t serial)
{
    for (auto& l : threadLocations)
        if (l.serial == serial) return &l;
    return nullptr;
}

std::string cut(const char* text, std::size_t max)
{
    if (!text) return std::string();
    std::size_t n = 0;
    while (n < max && text[n] != '\0') ++n;
    return std::string(text, n);
}

ZorvLocalTime localNow()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::localtime_r(&secs, &tm);
    ZorvLocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.dayOfWeek = tm.tm_wday;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.milliseconds = static_cast<int>(ms % 1000);
    return t;
}

}  // namespace

// A serial, unlike an address, is not reused after a store is destroyed, so a new store cannot
// pick up stale thread locations. The ring has its full size from the start, so every slot from 0
// to 999 can be indexed.
ZorvLog::ZorvLog() : serial_(nextSerial++), records_(kCapacity) {}

ZorvLog::~ZorvLog() = default;

ZorvLog* ZorvLog::Instance()
{
    static ZorvLog* store = new ZorvLog;
    return store;
}

void ZorvLog::SetLocation(const char* file, int line, int level)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!enabled_) return;
    std::string f = cut(file, kMaxLocationLength);
    ThreadLocation* l = findThreadLocation(serial_);
    if (!l) {
        l = &threadLocations[threadLocationNext];
        threadLocationNext = (threadLocationNext + 1) % kThreadLocationSlots;
        l->serial = serial_;
    }
    std::memcpy(l->file, f.c_str(), f.size() + 1);
    l->line = line;
    l->level = level;
    lastLocation_ = Location{std::move(f), line, level};
}

ZorvLog::Location ZorvLog::CurrentLocation() const
{
    if (const auto* l = findThreadLocation(serial_)) return Location{l->file, l->line, l->level};
    return lastLocation_;
}

int ZorvLog::Write(const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!enabled_) return 0;
    va_list args;
    va_start(args, format);
    Append(CurrentLocation().level, format, args);
    va_end(args);
    return 0;
}

int ZorvLog::WriteCoded(const char* code, const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!enabled_) return 0;
    va_list args;
    va_start(args, format);
    AppendCoded(CurrentLocation().level, code, format, args);
    va_end(args);
    return 0;
}

int ZorvLog::Append(int level, const char* format, va_list args)
{
    return AppendRecord(level, nullptr, false, format, args);
}

int ZorvLog::AppendCoded(int level, const char* code, const char* format, va_list args)
{
    return AppendRecord(level, code, true, format, args);
}

int ZorvLog::Log(const char* file, int line, int level, const char* code, const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!enabled_) return 0;
    SetLocation(file, line, level);
    va_list args;
    va_start(args, format);
    // A null or empty code makes the record plain, with the two-digit seconds format; WriteCoded
    // gives the coded format whatever its code.
    AppendRecord(level, code, code != nullptr && code[0] != '\0', format, args);
    va_end(args);
    return 0;
}

int ZorvLog::AppendRecord(int level, const char* code, bool coded, const char* format, va_list args)
{
    if (!format) return 0;
    char message[kMessageBufferSize];
    // A longer message is cut to 1023 characters.
    if (platform::vsnprintfC(message, sizeof message, format, args) <= 0 || message[0] == '\0') return 0;

    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::string codeText = coded ? cut(code, kMaxCodeLength) : std::string();
    const ZorvLocalTime now = Now();
    int slot;
    if (level > threshold_) {
        // Not kept: subscribers get the slot of the newest kept record, or -1 when there is none.
        // With threshold 0, a level 1 message after index 1204 reports slot 204.
        slot = newest_ < 0 ? -1 : SlotOf(newest_);
    } else {
        ++newest_;
        slot = SlotOf(newest_);
        ZorvLogRecord& r = records_[static_cast<std::size_t>(slot)];
        r.level = level;
        r.time = coded ? FormatCodedTime(now) : FormatPlainTime(now);
        r.code = codeText;
        r.message = message;
    }
    const Location where = CurrentLocation();
    // A copy: a subscriber may remove itself (or add another) while notified.
    const std::vector<ZorvLogSubscriber*> subscribers = subscribers_;
    for (ZorvLogSubscriber* s : subscribers) {
        // An earlier subscriber in this round may have removed this one, whose object may already
        // be gone, so the pointer is compared before it is used.
        if (std::find(subscribers_.begin(), subscribers_.end(), s) == subscribers_.end()) continue;
        s->OnLogRecord(level, where.file.c_str(), where.line, now, message, slot, newest_);
    }
    return 0;
}

void ZorvLog::AddSubscriber(ZorvLogSubscriber* subscriber)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    subscribers_.push_back(subscriber);
}

void ZorvLog::RemoveSubscriber(ZorvLogSubscriber* subscriber)
{
    // Waits here while another thread is notifying, so do not call it holding a lock that an
    // OnLogRecord needs: the two threads would block each other.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = std::find(subscribers_.begin(), subscribers_.end(), subscriber);
    if (it != subscribers_.end()) subscribers_.erase(it);
}

void ZorvLog::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The slots keep their text until overwritten; only the index says which are current.
    newest_ = -1;
}

int ZorvLog::Threshold() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return threshold_;
}

void ZorvLog::SetThreshold(int threshold)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    threshold_ = threshold;
}

bool ZorvLog::Enabled() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return enabled_;
}

void ZorvLog::SetEnabled(bool enabled)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    enabled_ = enabled;
}

int ZorvLog::Newest() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return newest_;
}

ZorvLogRecord ZorvLog::GetRecord(int i) const
{
    if (i < 0) return ZorvLogRecord{};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return records_[static_cast<std::size_t>(SlotOf(i))];
}

// Each of these locks and copies separately, so another thread may refill the slot between two
// calls; GetRecord takes all fields under one lock.
int ZorvLog::GetRecordLevel(int i) const { return GetRecord(i).level; }
std::string ZorvLog::GetRecordTime(int i) const { return GetRecord(i).time; }
std::string ZorvLog::GetRecordCode(int i) const { return GetRecord(i).code; }
std::string ZorvLog::GetRecordMessage(int i) const { return GetRecord(i).message; }

std::string ZorvLog::FormatPlainTime(const ZorvLocalTime& t)
{
    char buf[48];
    // Whole hundredths: 05.071 s gives "05.07"; cut, not rounded.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.milliseconds / 10);
    return buf;
}

std::string ZorvLog::FormatCodedTime(const ZorvLocalTime& t)
{
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%02d:%02d:", t.hour, t.minute);
    if (n < 0) return std::string();
    // Seconds rounded to two decimals with no leading zero ("5.07"; 59.996
    // gives "60.00"); to_chars keeps the decimal point whatever the locale.
    const double x = t.milliseconds * 0.001 + t.second;
    auto res = std::to_chars(buf + n, buf + sizeof buf, x, std::chars_format::fixed, 2);
    // to_chars writes no terminator, so the end comes from res.ptr. For 08:03, n is 6 and the
    // seconds start at buf + 6.
    return std::string(buf, res.ptr);
}

bool ZorvLog::IsMessageCode(const char* code)
{
    if (!code || code[0] != 'C') return false;
    // A shorter code stops at its terminator, which is not a digit, so code[4] is read only after
    // three digits.
    for (int i = 1; i <= 3; ++i)
        if (code[i] < '0' || code[i] > '9') return false;
    return code[4] == '\0';
}

void ZorvLog::SetClockForTesting(std::function<ZorvLocalTime()> clock)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clock_ = std::move(clock);
}

ZorvLocalTime ZorvLog::Now() const { return clock_ ? clock_() : localNow(); }

}  // namespace brennot::zorvui
