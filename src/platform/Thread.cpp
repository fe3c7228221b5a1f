#include "platform/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <system_error>

namespace brennot::platform {

namespace {

bool setNice(int nice)
{
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // On Linux the nice value is per thread when addressed by thread id.
    return ::setpriority(PRIO_PROCESS, tid, nice) == 0;
}

}  // namespace

void setCurrentThreadName(const std::string& name)
{
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

ThreadPriority setCurrentThreadPriority(ThreadPriority priority)
{
    switch (priority) {
    case ThreadPriority::kNormal: return ThreadPriority::kNormal;
    case ThreadPriority::kTimeCritical:
        // The strongest time-sharing priority, not a real-time class: a
        // real-time thread that spins could starve the threads it waits for.
        if (setNice(-20)) return ThreadPriority::kTimeCritical;
        if (setNice(-10)) return ThreadPriority::kTimeCritical;
        if (setNice(-5)) return ThreadPriority::kAboveNormal;
        return ThreadPriority::kNormal;
    case ThreadPriority::kAboveNormal:
        if (setNice(-5)) return ThreadPriority::kAboveNormal;
        return ThreadPriority::kNormal;
    }
    return ThreadPriority::kNormal;
}

bool setCurrentThreadThroughput(bool on)
{
    // SCHED_BATCH keeps the nice value and the share that goes with it; a
    // thread of the class only gives up preempting others when it wakes.
    const sched_param param{};
    return ::sched_setscheduler(0, on ? SCHED_BATCH : SCHED_OTHER, &param) == 0;
}

Thread::~Thread()
{
    Join();
    if (thread_.joinable()) thread_.detach();  // destroyed by its own worker
}

namespace {

/// A signal stack of the calling thread's own while it lives, so that a
/// fatal-signal handler still runs when the thread has used up its stack.
class AlternateSignalStack {
public:
    AlternateSignalStack() : memory_(new char[kSize])
    {
        stack_t ss{};
        ss.ss_sp = memory_.get();
        ss.ss_size = kSize;
        installed_ = ::sigaltstack(&ss, nullptr) == 0;
    }
    ~AlternateSignalStack()
    {
        if (!installed_) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

private:
    static constexpr std::size_t kSize = 64 * 1024;
    std::unique_ptr<char[]> memory_;
    bool installed_ = false;
};

}  // namespace

bool Thread::Start(std::string name, std::function<void()> body, ThreadPriority priority)
{
    if (thread_.joinable() || !body) return false;
    auto state = std::make_shared<State>();
    state->running = true;
    try {
        thread_ = std::thread([state, name = std::move(name), body = std::move(body), priority] {
            const AlternateSignalStack signalStack;
            setCurrentThreadName(name);
            state->applied = setCurrentThreadPriority(priority);
            body();
            state->running = false;
        });
    } catch (const std::system_error&) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

void Thread::Join()
{
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    thread_.join();
}

}  // namespace brennot::platform
