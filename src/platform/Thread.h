#pragma once
// A named worker thread with a scheduling priority.
//
// TimeCritical asks for the strongest time-sharing priority (nice -20, else
// -10), never a real-time class; AboveNormal asks for nice -5. Both are best
// effort: where the user may not raise priorities the thread runs at the
// best priority allowed, down to normal, silently.
// AppliedPriority() tells what was granted.
//
// Threading: Start(), Join() and the destructor are called by the owning
// thread, not by the worker itself (Join() from the worker does nothing).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace brennot::platform {

enum class ThreadPriority { kNormal, kAboveNormal, kTimeCritical };

class Thread {
public:
    Thread() = default;
    ~Thread();  // joins
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Starts `body` on a new thread named `name` (cut to 15 characters, the
    /// limit of Linux thread names). False when the thread could not be
    /// created or this object still holds an unjoined thread.
    bool Start(std::string name, std::function<void()> body, ThreadPriority priority = ThreadPriority::kNormal);
    /// Waits for the body to return. Does nothing when nothing runs or when
    /// called from the worker itself.
    void Join();
    bool Joinable() const { return thread_.joinable(); }
    /// True while the body runs.
    bool Running() const { return state_ && state_->running.load(); }
    /// The priority the system granted (valid once the body has started).
    ThreadPriority AppliedPriority() const { return state_ ? state_->applied.load() : ThreadPriority::kNormal; }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    struct State {
        std::atomic<bool> running{false};
        std::atomic<ThreadPriority> applied{ThreadPriority::kNormal};
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

/// Sets the calling thread's name (cut to 15 characters).
void setCurrentThreadName(const std::string& name);
/// Applies a priority to the calling thread, best effort; returns what was granted.
ThreadPriority setCurrentThreadPriority(ThreadPriority priority);
/// Marks the calling thread as throughput work (`on`) or puts it back. Such
/// a thread keeps its fair share of the processor, but on waking it waits
/// for the next turn instead of preempting a thread already running there.
/// False when the system refused (the thread then stays as it was).
bool setCurrentThreadThroughput(bool on);

}  // namespace brennot::platform
