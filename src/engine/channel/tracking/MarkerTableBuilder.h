#pragma once
// A thread of its own that runs one job whenever it is asked to: the engine
// builds its colour markers' lookup tables on it, so that neither the frame
// thread nor the caller of a colour setter spends the tens of milliseconds a
// table takes while holding the engine lock.
//
// Threading: Request() may be called from any thread, with any lock held (it
// takes only the builder's own mutex). The job runs on the builder's thread;
// it gets the stop token and must give up at once when a stop is asked for
// (never block on a lock that the stopping thread may hold). Stop() and the
// destructor ask for a stop and join the thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace brennot {

class MarkerTableBuilder {
public:
    using Job = std::function<void(const std::stop_token&)>;

    explicit MarkerTableBuilder(Job job) : job_(std::move(job)) {}
    ~MarkerTableBuilder() { Stop(); }
    MarkerTableBuilder(const MarkerTableBuilder&) = delete;
    MarkerTableBuilder& operator=(const MarkerTableBuilder&) = delete;

    /// Runs the job once more soon (the thread starts on the first request;
    /// requests made while it runs give one more run). Nothing after Stop().
    void Request();
    /// Asks the running job to give up and waits for the thread.
    void Stop();

private:
    void Run(std::stop_token stop);

    Job job_;
    mutable std::mutex mutex_;  // a leaf lock: the job runs, and the thread is joined, outside it
    std::condition_variable_any wake_;
    bool requested_ = false;  // guarded by mutex_
    bool stopped_ = false;    // guarded by mutex_
    std::jthread thread_;     // started and joined under the guard of stopped_
};

}  // namespace brennot
