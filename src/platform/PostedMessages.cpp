/*
 * Queues messages from posting threads under one mutex for a reader that drains them in a batch or
 * waits for one, with an optional wake-up callback run after each post.
 */
#include "platform/PostedMessages.h"

namespace brennot::platform {

MessagePoster::~MessagePoster() = default;

void MessageQueue::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(PostedMessage{message, wParam, lParam});
        wake = wakeUp_;
    }
    // Notifying and calling back unlocked lets the callback use this queue; the shared pointer
    // copy keeps it alive if SetWakeUp() replaces it meanwhile.
    cv_.notify_all();
    if (wake && *wake) (*wake)();
}

void MessageQueue::SetWakeUp(std::function<void()> wakeUp)
{
    auto holder = std::make_shared<const std::function<void()>>(std::move(wakeUp));
    std::lock_guard<std::mutex> lock(mutex_);
    wakeUp_ = std::move(holder);
}

std::vector<PostedMessage> MessageQueue::TakeAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PostedMessage> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

bool MessageQueue::WaitForMessage(std::chrono::milliseconds timeout)
{
    // Capped at a year, so that adding a huge timeout to the clock's current time cannot overflow.
    constexpr auto kMax = std::chrono::hours(24 * 365);
    if (timeout > kMax) timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kMax);
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

std::size_t MessageQueue::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

}  // namespace brennot::platform
