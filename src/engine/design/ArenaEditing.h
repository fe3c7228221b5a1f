#pragma once
// The operations a channel engine offers on its arena: adding shapes to the
// arena or to one of its zones, and the working copy of the arena that the
// main window builds before an edit or a frame-size change and copies back
// afterwards.
//
// Threading: every function here runs with the channel's engine lock held
// by the caller. None of them touches the tracking masks: after a change of
// the arena the caller rebuilds them (ArenaMasks.h).

#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_FreehandShape.h"

#include <memory>

namespace brennot::design {

/// Appends a new shape of `kind` (circle, ellipse, rectangle; a polygon is
/// created empty and filled with HZN_FreehandShape::AddPoint) to `target`,
/// which is the arena itself or one of its zones. The shape belongs to the
/// arena's channel; its label shows the target's number and it takes the
/// target's line width. The region is not rebuilt: the caller rebuilds the
/// region and the bounds once the shape is complete. Returns null for an
/// unknown kind.
HZN_Shape* AddShape(const HZN_Arena& arena, HZN_BasicZOI& target, int kind, float centerX, float centerY,
                    float halfWidth, float halfHeight, float angle, int combineOperation);

/// An exact copy of a shape's geometry (kind, centre, half sizes, angle,
/// combine operation, and a polygon's normalised points and box) with the
/// given label number and line width, rebuilt and not selected.
std::unique_ptr<HZN_Shape> CopyShapeGeometry(const HZN_Shape& source, int channel, int labelNumber, int lineWidth);

/// A new arena named "Arena" holding a copy of the arena's shapes and of
/// every zone's shapes (zones of the same kind, dynamic zones following the
/// same LED and marker). Only geometry and the followed objects are copied:
/// the new zones keep the names, numbers, colours and flags of a new zone.
/// Regions and frame bounds are rebuilt for the given frame size.
std::unique_ptr<HZN_Arena> BuildWorkingArena(const HZN_Arena& arena, int frameWidth, int frameHeight);

/// Replaces the arena's shapes by copies of the working copy's, and the
/// shapes of each zone i that both hold by those of the copy's zone i (zones
/// are matched by position; zones only one of them holds are left as they
/// are). Zone names, colours, flags and followed objects stay. Regions and
/// frame bounds are rebuilt for the given frame size.
void RestoreArenaFromWorkingCopy(HZN_Arena& arena, const HZN_Arena& copy, int frameWidth, int frameHeight);

}  // namespace brennot::design
