/*
 * Steps a two-state switch once per frame: an oversized object turns it off at once, and an
 * unbroken run of acceptable frames turns it on again.
 */
#include "engine/channel/recording/RecordingAllowedState.h"

namespace brennot {

std::optional<int> RecordingAllowedState::Update(TrackingType trackingType, bool oversized, bool acceptable, int limit)
{
    if (trackingType == TrackingType::kNone) {
        if (!allowed_) {
            allowed_ = true;
            counter_ = 0;
            return 1;
        }
        return std::nullopt;
    }
    if (allowed_) {
        if (oversized) {
            allowed_ = false;
            counter_ = 0;
            return 0;
        }
        return std::nullopt;
    }
    if (!acceptable) {
        counter_ = 0;
        return std::nullopt;
    }
    // With limit 2, two acceptable frames raise the counter to 2 and the third allows recording.
    if (counter_ < limit) {
        ++counter_;
        return std::nullopt;
    }
    allowed_ = true;
    counter_ = 0;
    return 1;
}

}  // namespace brennot
