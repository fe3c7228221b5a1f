#pragma once
// Events raised by the trigger box's digital inputs.

#include <cstdint>
#include <string>

#include "engine/events/HZN_TrackEvent.h"

namespace brennot {

/// An input event: a digital input line of the trigger box (program-wide).
class HZN_InputEvent {
public:
    virtual ~HZN_InputEvent() = default;

    std::int32_t number = 0;
    std::int32_t kind = kEventKindInput;
    std::string name;
    std::string shortName;
    std::int32_t reserved = -1;
    std::int32_t inputLine = -1;  ///< digital input, -1 none
    std::int32_t color = kEventGreen;
    bool animate = true;
};

}  // namespace brennot
