#pragma once
// Waiting for an engine's colour-marker tables, which its table builder
// makes on a thread of its own.

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/channel/ChannelEngine.h"
#include "support/WaitUntil.h"

namespace brennot::test {

/// True as soon as every selected marker of `engine` has its table; false
/// after a minute (only a hang fails it, never a slow machine). Call it
/// without holding the engine lock.
inline bool WaitForMarkerColorTables(ChannelEngine& engine)
{
    return WaitUntil(
        [&engine] {
            std::lock_guard<ChannelEngine> guard(engine);
            return engine.Tracking().MarkerTables().MarkerColorTablesReady();
        },
        std::chrono::seconds(60));
}

}  // namespace brennot::test
