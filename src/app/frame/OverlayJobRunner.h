#pragma once
// The worker thread of the experiment-list jobs that rewrite session files
// (the overlay jobs started by scene edits). One job at a time: a job asked
// for while another has not been seen to its end is refused, since both
// would rewrite the same session files through the same temporary names.
// A thread that cannot be started is reported to the caller; nothing else
// changes.
//
// Threading: Run and Finish on the user-interface thread; the work runs on
// the worker thread. Finish (called when the job's end notice arrives, and
// by the destructor) joins the worker.

#include <functional>
#include <string>
#include <thread>

namespace brennot::frame {

class OverlayJobRunner {
public:
    /// Starts a thread running `work`; throws std::system_error when the
    /// system gives no thread (what std::thread does).
    using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

    OverlayJobRunner();
    ~OverlayJobRunner();
    OverlayJobRunner(const OverlayJobRunner&) = delete;
    OverlayJobRunner& operator=(const OverlayJobRunner&) = delete;

    enum class StartResult { kStarted, kBusy, kThreadFailed };
    /// Runs `work` on a new worker thread. `error` gets the system's reason
    /// when no thread could be started.
    StartResult Run(std::function<void()> work, std::string* error = nullptr);
    /// A job was started and its end not yet taken (Finish).
    bool IsRunning() const { return running_; }
    /// The job's end: waits for the worker to return. Nothing without a job.
    void Finish();

    /// Tests replace how threads are started (a refusing system).
    void SetThreadStarter(ThreadStarter starter) { starter_ = std::move(starter); }

private:
    ThreadStarter starter_;
    std::thread worker_;
    bool running_ = false;
};

}  // namespace brennot::frame
