/*
 * Ties a zone to a moving object through its first shape. FollowTo changes that shape's centre and
 * rebuilds its outline, which the next ContainsPoint call then reads.
 */
#include "engine/design/HZN_DynamicZOI.h"

#include <opencv2/imgproc.hpp>

namespace brennot {

HZN_DynamicZOI::HZN_DynamicZOI(std::int32_t channel) : HZN_BasicZOI(kZoneDynamic, channel) {}

HZN_DynamicZOI::~HZN_DynamicZOI() = default;

bool HZN_DynamicZOI::ContainsPoint(std::int32_t x, std::int32_t y) const
{
    if (grouped || shapes.empty()) return false;
    return shapes[0]->ContainsPoint(x, y);
}

bool HZN_DynamicZOI::FollowTo(float x, float y)
{
    if (shapes.empty()) return false;
    shapes[0]->centerX = x;
    shapes[0]->centerY = y;
    shapes[0]->Rebuild();
    return true;
}

void HZN_DynamicZOI::DrawFollowCircle(cv::Mat& image, int x, int y) const
{
    if (!outline || shapes.empty() || image.empty() || image.depth() != CV_8U) return;
    // Only the half width counts here: a first shape with half sizes 30 and 10 is marked by a
    // circle of radius 30.
    const int radius = PixelCoord(shapes[0]->halfWidth);
    if (radius < 0 || lineWidth <= 0) return;
    cv::circle(image, cv::Point(x, y), radius, cv::Scalar(outlineColor.blue, outlineColor.green, outlineColor.red),
               lineWidth, cv::LINE_8, 0);
}

}  // namespace brennot
