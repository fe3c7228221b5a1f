#pragma once
// Events with manual or automatic reset, as the capture, engine and writer
// threads use them to hand work to each other.
//
// A manual-reset event stays set until Reset(); every waiter sees it: a wait
// (Wait(), waitAny()) that is under way when it is set returns, even if it
// is reset before the waiting thread runs. An auto-reset event is consumed
// by the one wait that returns because of it.
// waitAll() returns true only when every event was set at one moment, and
// consumes the auto-reset ones then, all together; on a time-out it consumes
// nothing. waitAny() consumes only the event whose index it returns (the
// lowest index among those set).
//
// Threading: every member and both free functions may be called from any
// thread. An Event must outlive every wait on it.

#include <chrono>
#include <span>

namespace brennot::platform {

enum class EventReset { kManual, kAuto };

class Event {
public:
    explicit Event(EventReset reset = EventReset::kAuto, bool initiallySet = false);
    ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    /// Threads waiting on this event now (for diagnostics and tests).
    int WaitingCount() const;
    /// True when signalled (an auto-reset event is consumed), false on time-out.
    bool Wait(std::chrono::milliseconds timeout);
    /// Waits with no time-out.
    void Wait();

    EventReset ResetMode() const { return reset_; }

    /// Internal: one registration of a waiting thread on this event.
    struct WaiterNode;

private:
    friend struct EventAccess;

    const EventReset reset_;
    bool signalled_;                 // guarded by the process-wide event mutex
    WaiterNode* waiters_ = nullptr;  // intrusive list, same mutex
};

/// True when all events were set at one moment (auto-reset ones are then
/// consumed atomically); false on time-out, with nothing consumed. An empty
/// list is trivially true.
bool waitAll(std::span<Event* const> events, std::chrono::milliseconds timeout);

/// Index of the signalled event (the lowest index among those set; only that
/// one is consumed), or -1 on time-out or for an empty list.
int waitAny(std::span<Event* const> events, std::chrono::milliseconds timeout);

}  // namespace brennot::platform
