/*
 * Computes angles between image points and tests whether a ray meets a zone's outline.
 * HeadRayHitsZone turns two body points into an origin and a direction, then leaves the edge
 * search to RayHitsZone. The functions hold no state; lengths of direction vectors don't matter,
 * only that they aren't zero.
 */
#include "engine/events/EventGeometry.h"

#include <cmath>

#include "engine/design/ZoneRegion.h"

namespace brennot::events {

float VectorAngle(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f && dy == 0.0f) return 0.0f;
    // Image y grows downwards, so dy is negated: from (0, 0) to (0, -5) gives +pi/2, pointing up
    // on screen.
    return std::atan2(-dy, dx);
}

float NormalizeAngle(float a)
{
    // An infinite angle would never leave the loops below, since subtracting a full turn leaves it
    // infinite.
    if (!std::isfinite(a)) return a;
    while (a < -kPi) a += kTwoPi;
    while (a > kPi) a -= kTwoPi;
    return a;
}

bool AngleBetween(float ax, float ay, float bx, float by, float& angle)
{
    const float la = std::sqrt(ax * ax + ay * ay);
    const float lb = std::sqrt(bx * bx + by * by);
    if (!(la > 0.0f) || !(lb > 0.0f)) return false;
    float c = (ax * bx + ay * by) / (la * lb);
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    angle = std::acos(c);
    return true;
}

bool RayHitsZone(const HZN_BasicZOI& zone, float ox, float oy, float dx, float dy)
{
    const float dd = dx * dx + dy * dy;
    if (!(dd > 0.0f)) return false;
    for (const RegionContour& contour : zone.region.contours) {
        if (contour.hole) continue;
        const auto& v = contour.vertices;
        const std::size_t n = v.size();
        if (n < 2) continue;
        for (std::size_t k = 0; k < n; ++k) {
            const PointD& a = v[k];
            const PointD& b = v[(k + 1) % n];
            const float vx = static_cast<float>(TruncToInt32(a.x));
            const float vy = static_cast<float>(TruncToInt32(a.y));
            const float ex = static_cast<float>(TruncToInt32(b.x)) - vx;
            const float ey = static_cast<float>(TruncToInt32(b.y)) - vy;
            const float c = dx * ey - dy * ex;
            if (c == 0.0f) continue;  // parallel to the ray
            // s is the crossing's position along the edge, 0 at a and 1 at b. A ray from (0, 0)
            // along (1, 0) and an edge from (5, -5) to (5, 5) give c = 10 and s = 0.5, so the
            // crossing is (5, 0), ahead of the origin.
            const float s = ((dx * oy - dy * ox) - (dx * vy - dy * vx)) / c;
            if (s < 0.0f || s > 1.0f) continue;
            const float px = vx + s * ex - ox;
            const float py = vy + s * ey - oy;
            if ((px * dx + py * dy) / dd > 0.0f) return true;
        }
    }
    return false;
}

bool HeadRayHitsZone(const HZN_BasicZOI& zone, int mode, float x1, float y1, float x2, float y2,
                     float correctionDegrees)
{
    if (zone.region.empty()) return false;
    if (zone.ContainsPoint(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1)) ||
        zone.ContainsPoint(static_cast<std::int32_t>(x2), static_cast<std::int32_t>(y2)))
        return false;
    const float theta = correctionDegrees * kPi / 180.0f;
    const float ct = std::cos(theta), st = std::sin(theta);
    float ox, oy, ux, uy;
    // With left (0, 0) and right (10, 0) the ray starts at (5, 0) and points along (0, -10), up on
    // screen.
    if (mode == 0) {
        ox = (x1 + x2) * 0.5f;
        oy = (y1 + y2) * 0.5f;
        ux = y2 - y1;
        uy = -(x2 - x1);
    } else {
        ox = x1;
        oy = y1;
        ux = x2 - x1;
        uy = y2 - y1;
    }
    return RayHitsZone(zone, ox, oy, ux * ct - uy * st, ux * st + uy * ct);
}

}  // namespace brennot::events
