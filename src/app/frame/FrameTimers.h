#pragma once
// The main window's timers by their identifiers, the date-change check that
// runs after midnight, and the formatters of time spans and disk sizes that
// the status texts and messages use. The window gives the timers a clock
// of its own (Qt's) through WindowTimerBackend; tests give a fake one and
// call OnTimer themselves.
//
// Threading: user-interface thread only.

#include <array>
#include <functional>
#include <map>
#include <string>

namespace brennot::frame {

/// Identifiers of the main window's timers.
enum WindowTimerId : int {
    kTimerStatus = 100,       // 1 s: status refresh, then the date check near midnight
    kTimerHour = 102,         // 1 h: near-midnight hour flag
    kTimerMinute = 103,       // 1 min: near-midnight minute flag
    kTimerCalibration = 104,  // the 3D calibration interval
    kTimerStartAll = 105,     // 1 s: the all-sources start countdown
    kTimerStartSource = 106,  // 106 + i, 1 s: source i's start countdown
};
inline constexpr int kTimerStartSourceLast = kTimerStartSource + 7;

/// What the window's timer clock does for the service.
class WindowTimerBackend {
public:
    virtual ~WindowTimerBackend() = default;
    /// (Re)starts timer `id` with the period; its ticks go to OnTimer.
    virtual void SetTimer(int id, int periodMs) = 0;
    virtual void KillTimer(int id) = 0;
};

struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};

/// The local time as the date check reads it.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime Now() const = 0;
};
/// The system's local time.
const LocalClock& SystemLocalClock();

class WindowTimers {
public:
    /// `dateChanged` gets the new date's text ("12.28.2026") once per change.
    WindowTimers(WindowTimerBackend& backend, const LocalClock& clock,
                 std::function<void(const std::string& date)> dateChanged);

    /// Timers 100, 102 and 103, from the first activation until the close.
    void StartFrameTimers();
    /// Sets or kills one timer; IsSet tells whether it runs.
    void Set(int id, int periodMs);
    void Kill(int id);
    bool IsSet(int id) const { return running_.count(id) != 0; }
    /// Kills every timer (the close).
    void KillAll();

    /// The work of a tick, by identifier: the status refresh (100), the
    /// calibration step (104), the all-sources countdown (105), a source's
    /// countdown (106 + i, given i). An identifier without work ticks idle.
    void OnStatusRefresh(std::function<void()> work) { statusRefresh_ = std::move(work); }
    void OnCalibrationStep(std::function<void()> work) { calibrationStep_ = std::move(work); }
    void OnStartAllCountdown(std::function<void()> work) { startAllCountdown_ = std::move(work); }
    void OnSourceCountdown(std::function<void(int source)> work) { sourceCountdown_ = std::move(work); }

    /// A tick of timer `id`.
    void OnTimer(int id);

    bool NearMidnightHour() const { return hourFlag_; }
    bool NearMidnightMinute() const { return minuteFlag_; }

private:
    void CheckDate();

    WindowTimerBackend& backend_;
    const LocalClock& clock_;
    std::function<void(const std::string&)> dateChanged_;
    std::function<void()> statusRefresh_, calibrationStep_, startAllCountdown_;
    std::function<void(int)> sourceCountdown_;
    std::map<int, int> running_;  // id -> period
    LocalDateTime lastDate_;
    bool hourFlag_ = false;
    bool minuteFlag_ = false;
};

/// A time span: form 1 "00012.345" (seconds with milliseconds), form 2
/// "01 hr 05 min", any other form "01:02:05". A negative span counts as 0.
std::string FormatTimeSpan(double seconds, int form);
/// "%0.2lf KB" below 2^20 bytes, "MB" below 2^30, else "GB": as the
/// recording lines give the space left.
std::string FormatDiskSize(double bytes);

}  // namespace brennot::frame
