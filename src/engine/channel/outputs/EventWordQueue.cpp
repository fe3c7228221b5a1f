/*
 * Words are collected with their time stamps under one mutex and handed over in a single batch by
 * TakeAll. Restart discards whatever has not been taken, so a consumer that needs those words must
 * take them first.
 */
#include "engine/channel/outputs/EventWordQueue.h"

namespace brennot {

void EventWordQueue::SetSendMode(int mode)
{
    std::lock_guard guard(mutex_);
    mode_ = mode;
}

void EventWordQueue::Restart()
{
    std::lock_guard guard(mutex_);
    words_.clear();
    sent_ = 0;
    ++restarts_;
    if (mode_ == 1) startFlags_[0] = startFlags_[1] = true;
}

void EventWordQueue::SendWord(std::uint16_t word, std::uint64_t timestamp40kHz)
{
    std::lock_guard guard(mutex_);
    words_.push_back({word, timestamp40kHz});
    // Counts words queued since the last restart; TakeAll does not lower it.
    ++sent_;
}

std::vector<EventWordQueue::Word> EventWordQueue::TakeAll()
{
    std::lock_guard guard(mutex_);
    std::vector<Word> out;
    out.swap(words_);
    return out;
}

std::uint64_t EventWordQueue::WordsSent() const
{
    std::lock_guard guard(mutex_);
    return sent_;
}

int EventWordQueue::Restarts() const
{
    std::lock_guard guard(mutex_);
    return restarts_;
}

bool EventWordQueue::StartFlagsSet() const
{
    std::lock_guard guard(mutex_);
    return startFlags_[0] && startFlags_[1];
}

}  // namespace brennot
