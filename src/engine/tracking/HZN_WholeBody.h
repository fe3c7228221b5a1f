#pragma once
// The animal's body contour, tracked by the body-contour tracker.

#include "engine/tracking/HZN_TrackObject.h"

namespace brennot {

class HZN_WholeBody : public HZN_TrackObject {
public:
    HZN_WholeBody();

    /// Threshold 128, default colours, smallest size 5, noise filter on.
    void ResetToDefaults() override;
    int DefaultMinSize() const override { return 20; }
    int DefaultMaxSize() const override { return 100000; }
    void ResetDefaultColors();

    int threshold = 128;  ///< 0..255
    ObjectColor noseColor;
    ObjectColor tailColor;
};

}  // namespace brennot
