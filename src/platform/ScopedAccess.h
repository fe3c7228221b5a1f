#pragma once
// A scoped access: state guarded by a lock, handed out together with the
// lock, which it holds for as long as it lives. The call site shows the lock:
//
//     auto arena = engine.Arena().Access();   // the engine lock is held
//     if (arena) arena->AddZone(...);
//     // ... and released when `arena` goes
//
// The pointer it gives (operator->, Get()) is good only while the access
// lives; it may be null when there is no such state (no arena). The lock is
// recursive, so an access may be taken by a thread that holds the lock
// already; it is then taken again, in the same order, and never waits.
//
// Threading: an access belongs to the thread that took it (it may be moved,
// not handed to another thread).

#include <cstddef>
#include <mutex>
#include <utility>

#include "platform/RecursiveLock.h"

namespace brennot::platform {

template <typename T>
class ScopedAccess {
public:
    /// Takes the lock, then the state from `get` (called under the lock).
    template <typename Get>
    ScopedAccess(RecursiveLock& lock, Get&& get) : lock_(lock), state_(std::forward<Get>(get)())
    {
    }
    ScopedAccess(ScopedAccess&& other) noexcept
        : lock_(std::move(other.lock_)), state_(std::exchange(other.state_, nullptr))
    {
    }
    /// The lock stays held throughout when both accesses hold the same lock.
    ScopedAccess& operator=(ScopedAccess&& other) noexcept
    {
        lock_ = std::move(other.lock_);
        state_ = std::exchange(other.state_, nullptr);
        return *this;
    }
    ScopedAccess(const ScopedAccess&) = delete;
    ScopedAccess& operator=(const ScopedAccess&) = delete;
    ~ScopedAccess() = default;

    T* operator->() const { return state_; }
    T& operator*() const { return *state_; }
    /// The state, for as long as the access lives (null when there is none).
    T* Get() const { return state_; }
    explicit operator bool() const { return state_ != nullptr; }
    friend bool operator==(const ScopedAccess& access, std::nullptr_t) { return access.state_ == nullptr; }

private:
    std::unique_lock<RecursiveLock> lock_;
    T* state_;
};

}  // namespace brennot::platform
