#include "engine/channel/tracking/MarkerTableBuilder.h"

namespace brennot {

void MarkerTableBuilder::Request()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (stopped_) return;
    requested_ = true;
    if (!thread_.joinable()) {
        thread_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    }
    wake_.notify_one();
}

void MarkerTableBuilder::Stop()
{
    std::jthread thread;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopped_ = true;
        thread = std::move(thread_);
    }
    // Joined outside the mutex: the job may be asking for another run.
    if (thread.joinable()) {
        thread.request_stop();
        thread.join();
    }
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a thread hands its stop token by value
void MarkerTableBuilder::Run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return requested_; })) return;
            requested_ = false;
        }
        job_(stop);
    }
}

}  // namespace brennot
