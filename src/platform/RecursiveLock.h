#pragma once
// The engine lock and the other object locks of the program.
//
// Recursive: the thread that holds it may lock it again (every lock() needs
// its unlock()). Satisfies BasicLockable and Lockable, so it is used with
// std::lock_guard<RecursiveLock> and std::unique_lock<RecursiveLock>.
//
// Lock order, everywhere: an engine lock before a recorder lock, an engine
// lock before the trigger-box lock, the rig's first lock before its second.
// Never take an engine lock while holding a recorder or trigger-box lock.
//
// Threading: every member may be called from any thread.

#include <atomic>
#include <mutex>
#include <thread>

namespace brennot::platform {

class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() {
        mutex_.lock();
        enter();
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        enter();
        return true;
    }
    void unlock() {
        if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }

    /// True when the calling thread holds the lock (for assertions).
    bool heldByCurrentThread() const {
        return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    /// How many times the owning thread has locked it; only meaningful for
    /// the owner.
    int depth() const { return heldByCurrentThread() ? depth_ : 0; }

private:
    void enter() {
        if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }

    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // guarded by mutex_
};

}  // namespace brennot::platform
