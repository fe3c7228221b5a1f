#pragma once
// Angles and the head-ray test of the head-direction events.

#include "engine/design/HZN_BasicZOI.h"

namespace brennot::events {

inline constexpr float kPi = 3.1415927410125732f;
inline constexpr float kTwoPi = 6.2831854820251465f;

/// Angle of the vector from (x1, y1) to (x2, y2), counter-clockwise as seen
/// on screen (image y grows downwards), in radians; 0 for a zero vector.
float VectorAngle(float x1, float y1, float x2, float y2);
/// The angle brought into [-pi, pi] (non-finite angles are returned as they are).
float NormalizeAngle(float a);
/// Angle between two vectors in [0, pi]; false when either has zero length.
bool AngleBetween(float ax, float ay, float bx, float by, float& angle);

/// Whether the ray from (ox, oy) in direction (dx, dy) hits an edge of an
/// outer contour of the zone ahead of its origin. Every edge of every outer
/// contour is tested, closing edges included (vertices truncated to
/// integers); edges parallel to the ray are skipped. False for a zero
/// direction or a zone without a region.
bool RayHitsZone(const HZN_BasicZOI& zone, float ox, float oy, float dx, float dy);

/// The head-ray test of a head-to-zone event: points 1 and 2 are left and
/// right (mode 0: the ray starts at their midpoint, perpendicular to them)
/// or neck and nose (any other mode: from the neck through the nose),
/// turned by the correction angle (degrees). False while either point lies
/// inside the zone.
bool HeadRayHitsZone(const HZN_BasicZOI& zone, int mode, float x1, float y1, float x2, float y2,
                     float correctionDegrees);

}  // namespace brennot::events
