#pragma once
// A boolean that one thread writes and others read without its owner's lock.

#include <atomic>

namespace brennot {

/// The active flag of an event or combination. The owning engine writes it
/// under its lock while it evaluates; the engine that owns the global
/// combinations and the real-time output read it from their own threads
/// without that lock. Copying copies the value.
class EventFlag {
public:
    EventFlag() = default;
    EventFlag(bool value) : value_(value) {}  // NOLINT(google-explicit-constructor)
    EventFlag(const EventFlag& other) : value_(other.Load()) {}
    EventFlag& operator=(const EventFlag& other)
    {
        Store(other.Load());
        return *this;
    }
    EventFlag& operator=(bool value)
    {
        Store(value);
        return *this;
    }
    operator bool() const { return Load(); }  // NOLINT(google-explicit-constructor)
    bool Load() const { return value_.load(std::memory_order_acquire); }
    void Store(bool value) { value_.store(value, std::memory_order_release); }

private:
    std::atomic<bool> value_{false};
};

}  // namespace brennot
