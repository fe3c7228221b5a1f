#include "platform/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    case ThreadPriority::Normal: return ThreadPriority::Normal;
    case ThreadPriority::TimeCritical:
        // The strongest time-sharing priority, not a real-time class: a
        // real-time thread that spins could starve the threads it waits for.
        if (setNice(-20)) return ThreadPriority::TimeCritical;
        if (setNice(-10)) return ThreadPriority::TimeCritical;
        if (setNice(-5)) return ThreadPriority::AboveNormal;
        return ThreadPriority::Normal;
    case ThreadPriority::AboveNormal:
        if (setNice(-5)) return ThreadPriority::AboveNormal;
        return ThreadPriority::Normal;
    }
    return ThreadPriority::Normal;
}

Thread::~Thread()
{
    join();
    if (thread_.joinable()) thread_.detach();  // destroyed by its own worker
}

bool Thread::start(std::string name, std::function<void()> body, ThreadPriority priority)
{
    if (thread_.joinable() || !body) return false;
    auto state = std::make_shared<State>();
    state->running = true;
    try {
        thread_ = std::thread([state, name = std::move(name), body = std::move(body), priority] {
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

void Thread::join()
{
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    thread_.join();
}

}  // namespace brennot::platform
