#pragma once
// Receiver of every new log message (the messages pane is one).

#include <cstdint>

namespace brennot::zorvui {

/// Local wall-clock time of a log message, broken down.
struct ZorvLocalTime {
    int year = 0;
    int month = 0;      // 1-12
    int dayOfWeek = 0;  // 0 = Sunday
    int day = 0;        // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

class ZorvLogSubscriber {
public:
    virtual ~ZorvLogSubscriber() = default;

    /// Called for every non-empty message, also for one whose level is above
    /// the threshold and that was not kept (slot and newest then still name
    /// the newest kept record; slot is -1 while nothing was kept).
    ///
    /// Threading: called synchronously on the logging thread, with the
    /// store's lock held, one call at a time. The texts and the time are
    /// valid only during the call. A subscriber must return quickly and must
    /// not wait for another thread that may log; one that owns a window
    /// hands the notice to the window's thread (a posted message). It may
    /// log itself and may remove itself.
    virtual void OnLogRecord(int level, const char* file, int line, const ZorvLocalTime& time, const char* message,
                             int slot, int newest) = 0;
};

}  // namespace brennot::zorvui
