#pragma once
// The animal the tracking settings work on.

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/HZN_OneRat.h"

namespace brennot {

/// The engine's animal, or, between Shutdown and the next Init, a spare one
/// of the calling thread, so that the settings work on an animal rather than
/// a null pointer. The caller holds the engine lock.
inline HZN_OneRat& AnimalOrSpare(ChannelEngine& engine)
{
    BRENNOT_ASSERT_HELD(engine.Lock());
    if (HZN_OneRat* animal = engine.GetAnimal().Get()) return *animal;
    static thread_local HZN_OneRat spare;
    return spare;
}

}  // namespace brennot
