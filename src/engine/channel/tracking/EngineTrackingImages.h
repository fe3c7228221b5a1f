#pragma once
// The tracking concern's images kept between frames (its sources only).

#include <opencv2/core.hpp>

#include "engine/channel/tracking/EngineTracking.h"

namespace brennot {

/// The pixels and the mask of the marker connections drawn into the
/// recording frame, kept so that a frame reuses their memory.
struct EngineTracking::ConnectionImages {
    cv::Mat pixels;
    cv::Mat mask;
};

}  // namespace brennot
