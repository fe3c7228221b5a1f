/*
 * Keeps the window's running timers in step with a backend and sends each timer tick to its
 * callback. It also watches for a new date in stages: the hour timer raises a flag around
 * midnight, which lets the minute timer raise a second one, and while that is up each status tick
 * compares dates. The clock is passed in, so the watch does not depend on the system time
 * directly. Two helpers format time spans and disk sizes.
 */
#include "app/frame/FrameTimers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "recording/control/RecordingController.h"

namespace brennot::frame {

namespace {

class SystemClock final : public LocalClock {
public:
    LocalDateTime Now() const override
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
    }
};

bool SameDate(const LocalDateTime& a, const LocalDateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

const LocalClock& SystemLocalClock()
{
    static const SystemClock clock;
    return clock;
}

WindowTimers::WindowTimers(WindowTimerBackend& backend, const LocalClock& clock,
                           std::function<void(const std::string& date)> dateChanged)
    : backend_(backend), clock_(clock), dateChanged_(std::move(dateChanged)), lastDate_(clock.Now())
{
    // Started near midnight, the flags are already raised.
    hourFlag_ = lastDate_.hour == 23 || lastDate_.hour == 0;
    minuteFlag_ = lastDate_.minute == 59 || lastDate_.minute == 0;
}

void WindowTimers::StartFrameTimers()
{
    Set(kTimerStatus, 1000);
    Set(kTimerHour, 3600 * 1000);
    Set(kTimerMinute, 60 * 1000);
}

void WindowTimers::Set(int id, int periodMs)
{
    // A period of zero or less is ignored and does not stop a timer already running.
    if (periodMs <= 0) return;
    running_[id] = periodMs;
    backend_.SetTimer(id, periodMs);
}

void WindowTimers::Kill(int id)
{
    if (running_.erase(id) == 0) return;
    backend_.KillTimer(id);
}

void WindowTimers::KillAll()
{
    while (!running_.empty()) Kill(running_.begin()->first);
}

void WindowTimers::CheckDate()
{
    const LocalDateTime now = clock_.Now();
    if (SameDate(now, lastDate_)) return;
    // Stored before the callback, so one new date is reported once.
    lastDate_ = now;
    char text[64];
    std::snprintf(text, sizeof text, "%d%s%d%s%d", now.month, ".", now.day, ".", now.year);
    if (dateChanged_) dateChanged_(text);
}

void WindowTimers::OnTimer(int id)
{
    switch (id) {
    case kTimerStatus:
        if (statusRefresh_) statusRefresh_();
        if (minuteFlag_) CheckDate();
        break;
    case kTimerHour: {
        const LocalDateTime now = clock_.Now();
        // Ticks count from the start of the timer: started at 10:20, it raises the flag at 23:20,
        // keeps it at 0:20 and lowers it at 1:20.
        if (now.hour == 23 || now.hour == 0) {
            hourFlag_ = true;
        } else {
            hourFlag_ = false;
            // Lowered here because the minute tick no longer touches it once the hour flag is
            // down.
            minuteFlag_ = false;
        }
        break;
    }
    case kTimerMinute:
        if (hourFlag_) {
            const LocalDateTime now = clock_.Now();
            minuteFlag_ = now.minute == 59 || now.minute == 0;
        }
        break;
    case kTimerCalibration:
        if (calibrationStep_) calibrationStep_();
        break;
    case kTimerStartAll:
        if (startAllCountdown_) startAllCountdown_();
        break;
    default:
        if (id >= kTimerStartSource && id <= kTimerStartSourceLast && sourceCountdown_)
            sourceCountdown_(id - kTimerStartSource);
        break;
    }
}

std::string FormatTimeSpan(double seconds, int form)
{
    // Written as a negation so that NaN becomes 0 as well as negative values.
    if (!(seconds > 0.0)) seconds = 0.0;
    char text[128];
    if (form == 1) {
        // Fractions are cut, not rounded: 12.3456 gives "00012.345".
        const auto ms = static_cast<std::uint64_t>(seconds * 1000.0);
        std::snprintf(text, sizeof text, "%05u.%03u", static_cast<unsigned>(ms / 1000),
                      static_cast<unsigned>(ms % 1000));
    } else {
        const auto whole = static_cast<std::uint64_t>(seconds);
        const auto hours = static_cast<unsigned>(whole / 3600);
        const auto minutes = static_cast<unsigned>(whole % 3600 / 60);
        // 3725 seconds read "01 hr 02 min" in form 2 and "01:02:05" otherwise.
        if (form == 2)
            std::snprintf(text, sizeof text, "%02u%s %02u%s", hours, " hr", minutes, " min");
        else
            std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, minutes, static_cast<unsigned>(whole % 60));
    }
    return text;
}

std::string FormatDiskSize(double bytes) { return recording::FormatDiskSpace(bytes); }

}  // namespace brennot::frame
