#include "platform/RecursiveLock.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace brennot::platform {

namespace {

// The ranked locks the calling thread holds, in the order taken (one entry
// per first acquisition).
thread_local std::vector<const RecursiveLock*> heldRanked;

std::mutex& handlerMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::function<void(const RecursiveLock&, const RecursiveLock&)>& handler() {
    static auto* h = new std::function<void(const RecursiveLock&, const RecursiveLock&)>;
    return *h;
}

void defaultViolation(const RecursiveLock& taking, const RecursiveLock& held) {
    std::fprintf(stderr, "lock order violated: taking \"%s\" (rank %d) while holding \"%s\" (rank %d)\n",
                 taking.name(), static_cast<int>(taking.rank()), held.name(), static_cast<int>(held.rank()));
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace

void RecursiveLock::setLockOrderHandler(std::function<void(const RecursiveLock&, const RecursiveLock&)> h) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler() = std::move(h);
}

void RecursiveLock::checkOrder() const {
    if (rank_ == LockRank::None || heldByCurrentThread()) return;
    for (const RecursiveLock* held : heldRanked) {
        if (static_cast<int>(held->rank_) > static_cast<int>(rank_)) {
            std::function<void(const RecursiveLock&, const RecursiveLock&)> h;
            {
                std::lock_guard<std::mutex> lock(handlerMutex());
                h = handler();
            }
            if (h)
                h(*this, *held);
            else
                defaultViolation(*this, *held);
            return;
        }
    }
}

void RecursiveLock::lock() {
    checkOrder();
    mutex_.lock();
    enter();
}

bool RecursiveLock::try_lock() {
    if (!mutex_.try_lock()) return false;
    enter();
    return true;
}

void RecursiveLock::enter() {
    if (depth_++ == 0) {
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        if (rank_ != LockRank::None) heldRanked.push_back(this);
    }
}

void RecursiveLock::unlock() {
    if (--depth_ == 0) {
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        if (rank_ != LockRank::None) {
            for (auto it = heldRanked.rbegin(); it != heldRanked.rend(); ++it) {
                if (*it == this) {
                    heldRanked.erase(std::next(it).base());
                    break;
                }
            }
        }
    }
    mutex_.unlock();
}

}  // namespace brennot::platform
