#pragma once
// Waiting for an engine's colour-marker tables, which its table builder
// makes on a thread of its own.

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/channel/ChannelEngine.h"

namespace brennot::test {

/// True as soon as every selected marker of `engine` has its table; false
/// after a minute (only a hang fails it, never a slow machine). Call it
/// without holding the engine lock.
inline bool WaitForMarkerColorTables(ChannelEngine& engine)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        {
            std::lock_guard<ChannelEngine> guard(engine);
            if (engine.Tracking().MarkerColorTablesReady()) return true;
        }
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace brennot::test
