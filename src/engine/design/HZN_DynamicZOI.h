#pragma once
// A zone that follows a tracked LED or colour marker: only its first shape
// counts, and the trackers move that shape's centre to the object every
// frame (the region is not rebuilt by that).
// Threading: as HZN_BasicZOI (the channel's engine lock).

#include "engine/design/HZN_BasicZOI.h"

namespace cv {
class Mat;
}

namespace brennot {

class HZN_DynamicZOI : public HZN_BasicZOI {
public:
    explicit HZN_DynamicZOI(std::int32_t channel);
    ~HZN_DynamicZOI() override;

    /// False while grouped or without shapes; otherwise the integer test of
    /// the first shape only (further shapes and the region are ignored).
    bool ContainsPoint(std::int32_t x, std::int32_t y) const override;

    /// Moves the first shape's centre to (x, y) and rebuilds that shape; its
    /// size and angle stay. False when the zone has no shape.
    bool FollowTo(float x, float y);

    /// With `outline` on, draws a circle of radius = the first shape's half
    /// width around (x, y) on a BGR(A) 8-bit overlay image, in the outline
    /// colour with the zone's line width.
    void DrawFollowCircle(cv::Mat& image, int x, int y) const;

    std::int32_t ledIndex = -1;     // LED followed in LED tracking, -1 none
    std::int32_t markerIndex = -1;  // colour marker followed in marker tracking, -1 none
};

}  // namespace brennot
