#pragma once
// The one place where zone regions meet the polygon clipper (Clipper 6.4).
// Operation codes are those stored with every shape; the hole flag of an
// output contour says that its area is cut out of the region.
// Stateless and thread-safe.

#include "engine/design/ZoneRegion.h"

namespace brennot::design {

/// Combine operation codes as stored in HZN_Shape::combineOperation and in
/// settings files. Any other value means "does not take part".
enum ClipOperation : int {
    kClipDifference = 0,
    kClipIntersection = 1,
    kClipXor = 2,
    kClipUnion = 3,
};

/// True for the four codes above.
bool IsValidClipOperation(int op);

/// subject <op> clip. Inputs are read with the even-odd rule, so the
/// orientation of their contours does not matter; outer contours, then their
/// holes, then islands inside the holes, come out in that nesting order.
/// An invalid operation gives an empty region.
ZoneRegion ClipRegions(int op, const ZoneRegion& subject, const ZoneRegion& clip);

/// The union of a region with itself: the clipper's canonical form (outer
/// contours and holes, no self-crossings, no repeated or collinear vertices).
ZoneRegion NormalizeRegion(const ZoneRegion& region);

/// The region united with many shape outlines in one pass of the clipper,
/// each outline read with the even-odd rule as ClipRegions reads it: the
/// region that uniting them one by one gives, without the cost of a pass per
/// outline over the growing region.
ZoneRegion UniteRegions(const ZoneRegion& region, const std::vector<const std::vector<PointD>*>& outlines);

/// A region of one outer contour.
ZoneRegion SingleContour(const std::vector<PointD>& vertices);

}  // namespace brennot::design
