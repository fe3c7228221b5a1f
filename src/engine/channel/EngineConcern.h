#pragma once
// The base of the channel engine's concern objects.
//
// A concern object (EngineCalibration, ...) holds the state and the
// operations of one concern of a ChannelEngine. The engine owns it, builds it
// with itself and its lock, and hands it out by reference
// (`engine.Calibration()`). The lock rule of ChannelEngine.h holds for every
// concern:
//
// - every public operation takes the engine lock itself, whether it is
//   called from outside the engine or by the frame path: it starts with
//   `auto guard = Guard();`. The lock is recursive, so a step the frame path
//   reaches with the lock held takes it again without waiting;
// - only private helpers assert that their caller holds it, with
//   `BRENNOT_ASSERT_HELD(lock_)`;
// - state handed out beyond the concern goes as a scoped access
//   (platform/ScopedAccess.h) that holds the lock while it lives, so that
//   the call site shows the lock: `auto arena = engine.Arena().Access();`,
//   or as a copy taken under the lock (`engine.Source().Values()`).
//
// A concern's fields are its own private members. What it needs of another
// concern it gets through that concern's public operations, reached by the
// engine's accessors (`engine_.Source()`); what it needs of the engine (the
// frame geometry, the frame buffers, the animal, the frame clocks) through
// the engine's public operations; what the engines share through the
// program's EngineContext it is given (`context_`). No concern is a friend
// of the engine or of another concern. Its header includes only what its
// operations take.

#include <mutex>

#include "platform/RecursiveLock.h"

namespace brennot {

class ChannelEngine;
class EngineContext;

class EngineConcern {
public:
    EngineConcern(const EngineConcern&) = delete;
    EngineConcern& operator=(const EngineConcern&) = delete;

protected:
    EngineConcern(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
        : engine_(engine), context_(context), lock_(lock)
    {
    }
    ~EngineConcern() = default;

    /// The engine lock, held until the guard goes: operations called from
    /// outside the engine take it with this.
    [[nodiscard]] std::lock_guard<platform::RecursiveLock> Guard() const
    {
        return std::lock_guard<platform::RecursiveLock>(lock_);
    }

    ChannelEngine& engine_;
    EngineContext& context_;  // what the engines share
    platform::RecursiveLock& lock_;
};

}  // namespace brennot
