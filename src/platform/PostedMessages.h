#pragma once
// Posted window messages: the only way engines and worker threads talk to
// the user interface. A message is three values; it never carries a pointer
// into an engine, so it stays valid after its sender is gone.
//
// Threading: Post() may be called from any thread; messages are delivered
// in the order they were posted (one FIFO for all posters). TakeAll() and
// WaitForMessage() are meant for the one thread that drains the queue (the
// user-interface thread), but are safe from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brennot::platform {

/// First message number free for the program's own messages.
inline constexpr std::uint32_t kUserMessage = 1024;

struct PostedMessage {
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;

    friend bool operator==(const PostedMessage&, const PostedMessage&) = default;
};

class MessagePoster {
public:
    virtual ~MessagePoster();
    virtual void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) = 0;
};

class MessageQueue : public MessagePoster {
public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;

    /// Called after every post, on the posting thread and outside the
    /// queue's lock, so that a user-interface loop can schedule a drain.
    /// It must be cheap and must not block on the draining thread.
    void SetWakeUp(std::function<void()> wakeUp);

    /// Removes and returns every queued message, oldest first.
    std::vector<PostedMessage> TakeAll();
    /// True as soon as a message is queued; false when none came in time.
    bool WaitForMessage(std::chrono::milliseconds timeout);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;  // a leaf lock: the wake-up runs after it is released
    std::condition_variable cv_;
    std::deque<PostedMessage> queue_;
    std::shared_ptr<const std::function<void()>> wakeUp_;
};

}  // namespace brennot::platform
