/*
 * Creates shapes by kind and copies them between an arena and its working copy. New and copied
 * shapes pass through one factory, then get their remaining fields and a rebuild before a target
 * zone takes ownership. Building a working copy clones the arena's shapes and then each zone;
 * restoring empties the arena's shapes and those of the zones both sides hold, then copies back.
 * Copies are independent objects, so edits to one arena do not reach the other's shapes.
 */
#include "engine/design/ArenaEditing.h"

#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/design/HZN_EllipseShape.h"
#include "engine/design/HZN_RectangleShape.h"

#include <algorithm>

namespace brennot::design {

namespace {

std::unique_ptr<HZN_Shape> makeShape(int kind, int channel, float cx, float cy, float hw, float hh, float angle, int op,
                                     int label, int lineWidth)
{
    switch (kind) {
    case kShapeCircle: return std::make_unique<HZN_CircleShape>(channel, cx, cy, hw, hh, angle, op, label, lineWidth);
    case kShapeEllipse: return std::make_unique<HZN_EllipseShape>(channel, cx, cy, hw, hh, angle, op, label, lineWidth);
    case kShapeRectangle:
        return std::make_unique<HZN_RectangleShape>(channel, cx, cy, hw, hh, angle, op, label, lineWidth);
    // A polygon takes no centre or half sizes: these come from its points, which the caller
    // supplies afterwards.
    case kShapePolygon: return std::make_unique<HZN_FreehandShape>(channel, angle, op, label, lineWidth);
    default: return nullptr;
    }
}

// Appends to what the target already holds, so a caller wanting a replacement clears it first.
// Source and target must differ, or the loop would extend the list it is walking.
void copyShapesInto(const HZN_BasicZOI& from, HZN_BasicZOI& to, int channel, int lineWidth, int frameWidth,
                    int frameHeight)
{
    for (const auto& s : from.shapes) {
        // The count is read before the shape is added, so copies into an empty target are labelled
        // 0, 1, 2 in source order.
        to.AddShape(CopyShapeGeometry(*s, channel, to.ShapeCount(), lineWidth));
        to.RebuildRegion();
        to.UpdateFrameBounds(frameWidth, frameHeight);
    }
}

}  // namespace

HZN_Shape* AddShape(const HZN_Arena& arena, HZN_BasicZOI& target, int kind, float cx, float cy, float hw, float hh,
                    float angle, int op)
{
    auto shape = makeShape(kind, arena.channel, cx, cy, hw, hh, angle, op, target.ShapeCount(), arena.lineWidth);
    if (!shape) return nullptr;
    // Replaces the shape count and the arena's line width passed to the factory; the rebuild has
    // to come after both.
    shape->labelNumber = target.number;
    shape->lineWidth = target.lineWidth;
    shape->Rebuild();
    return target.AddShape(std::move(shape));
}

std::unique_ptr<HZN_Shape> CopyShapeGeometry(const HZN_Shape& src, int channel, int labelNumber, int lineWidth)
{
    auto copy = makeShape(src.kind, channel, src.centerX, src.centerY, src.halfWidth, src.halfHeight, src.angle,
                          src.combineOperation, labelNumber, lineWidth);
    if (!copy) return nullptr;
    copy->handleSize = src.handleSize;
    // The static casts below rely on the kind matching the real class, since the factory chose the
    // copy's class from the kind.
    if (const auto* poly = dynamic_cast<const HZN_FreehandShape*>(&src)) {
        // The normalised points are copied as they are: rebuilding from the
        // outline would rotate a turned polygon a second time and let the
        // float round trip drift with every copy.
        auto* p = static_cast<HZN_FreehandShape*>(copy.get());
        p->points = poly->points;
        p->centerX = poly->centerX;
        p->centerY = poly->centerY;
        p->halfWidth = poly->halfWidth;
        p->halfHeight = poly->halfHeight;
        p->minX = poly->minX;
        p->maxX = poly->maxX;
        p->minY = poly->minY;
        p->maxY = poly->maxY;
        p->minXIndex = poly->minXIndex;
        p->maxXIndex = poly->maxXIndex;
        p->minYIndex = poly->minYIndex;
        p->maxYIndex = poly->maxYIndex;
    }
    // Runs after the polygon's points and box are in place, so that it works from the copied
    // geometry.
    copy->Rebuild();
    // A circle keeps the aspect it was made with; an ellipse derives it.
    if (const auto* e = dynamic_cast<const HZN_EllipseShape*>(&src))
        static_cast<HZN_EllipseShape*>(copy.get())->aspect = e->aspect;
    copy->selected = false;
    return copy;
}

std::unique_ptr<HZN_Arena> BuildWorkingArena(const HZN_Arena& arena, int frameWidth, int frameHeight)
{
    auto work = std::make_unique<HZN_Arena>(arena.channel, "Arena");
    copyShapesInto(arena, *work, arena.channel, arena.lineWidth, frameWidth, frameHeight);
    for (const auto& zone : arena.zones) {
        std::unique_ptr<HZN_BasicZOI> z;
        // Tests the real type, so a dynamic zone stays dynamic and keeps the LED and marker it
        // follows.
        if (const auto* d = dynamic_cast<const HZN_DynamicZOI*>(zone.get())) {
            auto dz = std::make_unique<HZN_DynamicZOI>(arena.channel);
            dz->ledIndex = d->ledIndex;
            dz->markerIndex = d->markerIndex;
            z = std::move(dz);
        } else {
            z = std::make_unique<HZN_BasicZOI>(arena.channel);
        }
        HZN_BasicZOI* added = work->AddZone(std::move(z));
        copyShapesInto(*zone, *added, arena.channel, arena.lineWidth, frameWidth, frameHeight);
    }
    return work;
}

void RestoreArenaFromWorkingCopy(HZN_Arena& arena, const HZN_Arena& copy, int frameWidth, int frameHeight)
{
    // With five zones here and three in the copy, zones 0 to 2 are replaced and 3 and 4 are left
    // alone.
    const int shared = std::min(arena.ZoneCount(), copy.ZoneCount());
    arena.RemoveAllShapes();
    // Needed for an empty copy: copyShapesInto updates the bounds once per shape, so with no
    // shapes it would leave the old ones.
    arena.UpdateFrameBounds(frameWidth, frameHeight);
    for (int i = 0; i < shared; ++i) {
        HZN_BasicZOI* zone = arena.Zone(i);
        zone->RemoveAllShapes();
        zone->UpdateFrameBounds(frameWidth, frameHeight);
    }
    // The old shapes are gone by now, so the copy must be a separate arena; passing the same one
    // would lose them.
    copyShapesInto(copy, arena, arena.channel, arena.lineWidth, frameWidth, frameHeight);
    for (int i = 0; i < shared; ++i)
        copyShapesInto(*copy.Zone(i), *arena.Zone(i), arena.channel, arena.lineWidth, frameWidth, frameHeight);
}

}  // namespace brennot::design
