/*
 * Keeps at most one worker thread: Run refuses while running_ is set, and only Finish, which joins
 * the thread, clears it, so a job whose work has already returned still counts as busy until then.
 */
#include "app/frame/OverlayJobRunner.h"

#include <system_error>

namespace brennot::frame {

OverlayJobRunner::OverlayJobRunner() : starter_([](std::function<void()> work) { return std::thread(std::move(work)); })
{
}

OverlayJobRunner::~OverlayJobRunner() { Finish(); }

OverlayJobRunner::StartResult OverlayJobRunner::Run(std::function<void()> work, std::string* error)
{
    if (running_) return StartResult::kBusy;
    // A worker that ended before its notice was taken is joined first.
    if (worker_.joinable()) worker_.join();
    try {
        worker_ = starter_(std::move(work));
    } catch (const std::system_error& e) {
        if (error) *error = e.what();
        return StartResult::kThreadFailed;
    }
    if (!worker_.joinable()) {
        if (error) *error = "no thread was started";
        return StartResult::kThreadFailed;
    }
    // Set only once a joinable thread exists, so a failed start leaves the runner free for another
    // Run.
    running_ = true;
    return StartResult::kStarted;
}

void OverlayJobRunner::Finish()
{
    if (worker_.joinable()) worker_.join();
    running_ = false;
}

}  // namespace brennot::frame
