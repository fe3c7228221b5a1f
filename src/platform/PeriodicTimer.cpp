#include "platform/PeriodicTimer.h"

#include <atomic>
#include <condition_variable>
#include <system_error>

#include "platform/Thread.h"

namespace brennot::platform {

struct PeriodicTimer::State {
    std::mutex mutex;  // a leaf lock: the tick runs after it is released
    std::condition_variable cv;
    bool stopping = false;  // guarded by mutex
    bool finished = false;  // guarded by mutex
    std::chrono::microseconds period{};
    std::function<void()> tick;
    std::atomic<std::uint64_t> missed{0};
};

PeriodicTimer::~PeriodicTimer()
{
    StopAndWait();
    // Destroyed by its own tick: the worker leaves when the tick returns.
    if (thread_.joinable()) thread_.detach();
}

bool PeriodicTimer::Start(std::chrono::microseconds period, std::function<void()> tick)
{
    if (period.count() <= 0 || !tick) return false;
    std::lock_guard<RecursiveLock> lock(mutex_);
    if (state_) {
        std::lock_guard<std::mutex> stateLock(state_->mutex);
        if (!state_->stopping) return false;
    }
    // A previous run that is still finishing its last tick goes on by itself;
    // it owns its state, so it needs nothing of this object any more.
    if (thread_.joinable()) {
        bool finished;
        {
            std::lock_guard<std::mutex> stateLock(state_->mutex);
            finished = state_->finished;
        }
        if (finished && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
        else
            thread_.detach();
    }
    auto state = std::make_shared<State>();
    state->period = period;
    state->tick = std::move(tick);
    try {
        thread_ = std::thread([state, name = threadName_] {
            setCurrentThreadName(name);
            auto next = std::chrono::steady_clock::now() + state->period;
            std::unique_lock<std::mutex> lock(state->mutex);
            for (;;) {
                if (state->cv.wait_until(lock, next, [&] { return state->stopping; })) break;
                lock.unlock();
                state->tick();
                lock.lock();
                if (state->stopping) break;
                next += state->period;
                const auto now = std::chrono::steady_clock::now();
                if (next <= now) {
                    const auto behind = (now - next) / state->period + 1;
                    state->missed += static_cast<std::uint64_t>(behind);
                    next += state->period * behind;
                }
            }
            state->finished = true;
            state->cv.notify_all();
        });
    } catch (const std::system_error&) {
        state_.reset();
        return false;
    }
    state_ = std::move(state);
    return true;
}

void PeriodicTimer::Stop() { RequestStop(false); }

void PeriodicTimer::StopAndWait() { RequestStop(true); }

void PeriodicTimer::RequestStop(bool wait)
{
    std::shared_ptr<State> state;
    std::thread worker;
    {
        std::lock_guard<RecursiveLock> lock(mutex_);
        if (!state_) return;
        state = state_;
        const bool onWorker = std::this_thread::get_id() == thread_.get_id();
        {
            std::lock_guard<std::mutex> stateLock(state->mutex);
            state->stopping = true;
        }
        state->cv.notify_all();
        // The worker ends when its tick returns; a stop without waiting
        // leaves the join to the next Start() or to the destructor.
        if (onWorker || !wait) return;
        worker = std::move(thread_);
        state_.reset();
    }
    if (worker.joinable()) worker.join();
}

bool PeriodicTimer::Running() const
{
    std::lock_guard<RecursiveLock> lock(mutex_);
    if (!state_) return false;
    std::lock_guard<std::mutex> stateLock(state_->mutex);
    return !state_->stopping;
}

std::uint64_t PeriodicTimer::MissedTicks() const
{
    std::lock_guard<RecursiveLock> lock(mutex_);
    return state_ ? state_->missed.load() : 0;
}

}  // namespace brennot::platform
