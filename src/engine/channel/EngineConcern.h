#pragma once
// The base of the channel engine's concern objects.
//
// A concern object (EngineCalibration, ...) holds the state and the
// operations of one concern of a ChannelEngine. The engine owns it, builds it
// with itself and its lock, and hands it out by reference
// (`engine.Calibration()`). The lock rule of ChannelEngine.h holds for every
// concern:
//
// - an operation called from outside the engine takes the engine lock
//   itself: it starts with `auto guard = Guard();`;
// - a step called from inside the engine (the frame path, another
//   operation) asserts that its caller holds the lock with
//   `BRENNOT_ASSERT_HELD(lock_)` and never takes it again. Steps that hand
//   out references into the concern's state are steps too: the reference is
//   good only while the lock is held.
//
// A concern reaches what other concerns own through the engine's public
// accessors (`engine_`); the engine names its concerns friends, so that a
// concern also reaches the engine's own state that no concern holds yet.
// Its header includes only what its operations take.

#include <mutex>

#include "platform/RecursiveLock.h"

namespace brennot {

class ChannelEngine;

class EngineConcern {
public:
    EngineConcern(const EngineConcern&) = delete;
    EngineConcern& operator=(const EngineConcern&) = delete;

protected:
    EngineConcern(ChannelEngine& engine, platform::RecursiveLock& lock) : engine_(engine), lock_(lock) {}
    ~EngineConcern() = default;

    /// The engine lock, held until the guard goes: operations called from
    /// outside the engine take it with this.
    [[nodiscard]] std::lock_guard<platform::RecursiveLock> Guard() const
    {
        return std::lock_guard<platform::RecursiveLock>(lock_);
    }

    ChannelEngine& engine_;
    platform::RecursiveLock& lock_;
};

}  // namespace brennot
