#include "platform/Event.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace brennot::platform {

namespace {

// One mutex guards the state of every event, so that a wait over several
// events can test and consume them all in one step. Sections under it are a
// few instructions long. It is never destroyed, so events with static
// storage stay usable until the very end of the process.
std::mutex& eventMutex()
{
    static std::mutex* m = new std::mutex;  // a leaf lock: nothing else is taken under it
    return *m;
}

struct Waiter {
    std::condition_variable cv;
    // The events of a wait for all of them (empty for a wait for any): it
    // is woken only once all are set, not by each one.
    std::span<Event* const> allOf;
};

std::chrono::steady_clock::time_point deadlineAfter(std::chrono::milliseconds timeout)
{
    const auto now = std::chrono::steady_clock::now();
    if (timeout.count() <= 0) return now;
    // Avoid overflowing the clock for "practically forever" time-outs.
    constexpr auto kMax = std::chrono::hours(24 * 365 * 100);
    if (timeout > kMax) timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kMax);
    return now + timeout;
}

}  // namespace

struct Event::WaiterNode {
    Waiter* waiter = nullptr;
    WaiterNode* prev = nullptr;
    WaiterNode* next = nullptr;
    // Set by Set() of a manual-reset event: this wait is released even if
    // the event is reset before the waiting thread runs.
    bool released = false;
};

struct EventAccess {
    static bool Signalled(const Event& e) { return e.signalled_; }
    static void Consume(Event& e)
    {
        if (e.reset_ == EventReset::kAuto) e.signalled_ = false;
    }
    static void Attach(Event& e, Event::WaiterNode& n)
    {
        n.released = false;
        n.prev = nullptr;
        n.next = e.waiters_;
        if (e.waiters_) e.waiters_->prev = &n;
        e.waiters_ = &n;
    }
    static void Detach(Event& e, Event::WaiterNode& n)
    {
        if (n.prev)
            n.prev->next = n.next;
        else
            e.waiters_ = n.next;
        if (n.next) n.next->prev = n.prev;
        n.prev = n.next = nullptr;
    }
};

namespace {

/// Whether every event of a list is set (an empty list: true).
bool AllSignalled(std::span<Event* const> events)
{
    for (const Event* e : events)
        if (!EventAccess::Signalled(*e)) return false;
    return true;
}

// Registers one waiter on every event of a list for the duration of a wait.
class Registration {
public:
    Registration(std::span<Event* const> events, Waiter& w) : events_(events), nodes_(events.size())
    {
        for (std::size_t i = 0; i < events.size(); ++i) {
            nodes_[i].waiter = &w;
            EventAccess::Attach(*events[i], nodes_[i]);
        }
    }
    ~Registration()
    {
        for (std::size_t i = 0; i < events_.size(); ++i) EventAccess::Detach(*events_[i], nodes_[i]);
    }
    /// Whether event i, a manual-reset one, was set during this wait.
    bool Released(std::size_t i) const { return nodes_[i].released; }

private:
    std::span<Event* const> events_;
    std::vector<Event::WaiterNode> nodes_;
};

// `ready` is called with the wait's registration, or with none before the
// thread registers.
template <typename Ready>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::span<Event* const> events, std::chrono::milliseconds timeout,
               bool forAll, Ready ready)
{
    if (ready(nullptr)) return true;
    const auto deadline = deadlineAfter(timeout);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Waiter w;
    if (forAll) w.allOf = events;
    Registration reg(events, w);
    while (!ready(&reg)) {
        if (w.cv.wait_until(lock, deadline) == std::cv_status::timeout) return ready(&reg);
    }
    return true;
}

}  // namespace

Event::Event(EventReset reset, bool initiallySet) : reset_(reset), signalled_(initiallySet) {}

void Event::Set()
{
    std::lock_guard<std::mutex> lock(eventMutex());
    signalled_ = true;
    for (WaiterNode* n = waiters_; n; n = n->next) {
        if (reset_ == EventReset::kManual) n->released = true;
        if (!AllSignalled(n->waiter->allOf)) continue;
        n->waiter->cv.notify_one();
    }
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(eventMutex());
    signalled_ = false;
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> lock(eventMutex());
    return signalled_;
}

int Event::WaitingCount() const
{
    std::lock_guard<std::mutex> lock(eventMutex());
    int count = 0;
    for (const WaiterNode* n = waiters_; n; n = n->next) ++count;
    return count;
}

bool Event::Wait(std::chrono::milliseconds timeout)
{
    Event* self = this;
    return waitAny(std::span<Event* const>(&self, 1), timeout) == 0;
}

void Event::Wait()
{
    while (!Wait(std::chrono::hours(24))) {}
}

bool waitAll(std::span<Event* const> events, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(eventMutex());
    auto allSet = [&](const Registration*) { return AllSignalled(events); };
    if (!waitUntil(lock, events, timeout, true, allSet)) return false;
    for (Event* e : events) EventAccess::Consume(*e);
    return true;
}

int waitAny(std::span<Event* const> events, std::chrono::milliseconds timeout)
{
    if (events.empty()) return -1;
    std::unique_lock<std::mutex> lock(eventMutex());
    int index = -1;
    auto anySet = [&](const Registration* reg) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (EventAccess::Signalled(*events[i]) || (reg != nullptr && reg->Released(i))) {
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    if (!waitUntil(lock, events, timeout, false, anySet)) return -1;
    EventAccess::Consume(*events[static_cast<std::size_t>(index)]);
    return index;
}

}  // namespace brennot::platform
