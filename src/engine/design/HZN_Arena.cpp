/*
 * Keeps an arena together with the zones it owns and passes scaling, handle size, line width and
 * selection changes on to them. The arena's own area comes from the base class, which builds it
 * from shapes. Calls on zones that name the base class explicitly bypass any override in the
 * zone's own type. Zones are addressed by list position, so deleting one changes the index of
 * those after it.
 */
#include "engine/design/HZN_Arena.h"

#include "engine/design/HZN_DynamicZOI.h"

#include <algorithm>
#include <cstdlib>

namespace brennot {

HZN_Arena::HZN_Arena(std::int32_t channel, std::string arenaName) : HZN_BasicZOI(kZoneArena, channel)
{
    name = std::move(arenaName);
    lineWidth = 3;
    outlineColor = ZoneColor::FromRgb(255, 0, 0);
    fillColor = design::LighterColor(255, 0, 0);
    fillColor.alpha = 255;
}

HZN_Arena::~HZN_Arena()
{
    RemoveAllShapes();
    region = ZoneRegion{};
    for (auto& z : zones) z->ClearShapeSelection();
    zones.clear();
}

void HZN_Arena::SetLineWidth(std::int32_t width)
{
    // Arena shapes get the width directly, while for a zone only its own width is set and the
    // widths stored in its shapes stay as they are.
    for (auto& s : shapes) s->lineWidth = width;
    for (auto& z : zones) z->HZN_BasicZOI::SetLineWidth(width);
}

void HZN_Arena::SetHandleSize(std::int32_t size)
{
    HZN_BasicZOI::SetHandleSize(size);
    for (auto& z : zones) z->HZN_BasicZOI::SetHandleSize(size);
}

void HZN_Arena::Scale(float fx, float fy)
{
    for (auto& s : shapes) s->Scale(fx, fy);
    // The region is derived from the shape outlines, so it can be rebuilt only after all of them
    // are scaled. The frame bounds are not touched here and need UpdateFrameBounds afterwards.
    RebuildRegion();
    ClearShapeSelection();
    for (auto& z : zones) z->HZN_BasicZOI::Scale(fx, fy);
}

HZN_BasicZOI* HZN_Arena::Zone(int n) const
{
    if (n < 0 || n >= static_cast<int>(zones.size())) return nullptr;
    return zones[n].get();
}

HZN_BasicZOI* HZN_Arena::AddZone(std::unique_ptr<HZN_BasicZOI> zone)
{
    if (!zone) return nullptr;
    // Zones live on the heap, so the returned pointer survives growth of the list and stays good
    // until the zone is deleted.
    zones.push_back(std::move(zone));
    return zones.back().get();
}

bool HZN_Arena::DeleteZone(int n)
{
    if (n < 0 || n >= static_cast<int>(zones.size())) return false;
    zones[n]->ClearShapeSelection();
    zones.erase(zones.begin() + n);
    return true;
}

void HZN_Arena::DeleteAllZones()
{
    while (!zones.empty()) zones.pop_back();
}

bool HZN_Arena::AnyZoneHasShape() const
{
    for (const auto& z : zones)
        if (!z->shapes.empty()) return true;
    return false;
}

bool HZN_Arena::AssignNewZoneColors(int n, bool bright)
{
    HZN_BasicZOI* zone = Zone(n);
    if (!zone) return false;
    const auto close = [](int a, int b) { return std::abs(a - b) <= 5; };
    ZoneColor c;
    // Bounded, so that a list with every colour taken still ends.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        c = bright ? design::RandomBrightColor() : design::RandomColor();
        bool clash = false;
        // The last zone is left out of the comparison because it is normally the one being
        // coloured.
        for (std::size_t i = 0; i + 1 < zones.size() && !clash; ++i) {
            const ZoneColor& o = zones[i]->outlineColor;
            // A clash needs all three channels within 5: (200, 100, 50) and (204, 97, 55) clash,
            // while a red of 206 instead of 204 would not. If all attempts clash, the last
            // candidate is used.
            clash = close(o.red, c.red) && close(o.green, c.green) && close(o.blue, c.blue);
        }
        if (!clash) break;
    }
    c.alpha = 255;
    if (c.red == 0 && c.green == 0 && c.blue == 0) c.red = 1;
    zone->outlineColor = c;
    ZoneColor f = design::LighterColor(c.red, c.green, c.blue);
    f.alpha = 255;
    if (f.red == 0 && f.green == 0 && f.blue == 0) f.red = 1;
    zone->fillColor = f;
    return true;
}

void HZN_Arena::ClearSelection()
{
    ClearShapeSelection();
    handlesShown = false;
    for (auto& z : zones) {
        z->ClearShapeSelection();
        z->handlesShown = false;
    }
}

bool HZN_Arena::HasValidBounds() const
{
    // Left and top may be 0, but a box one pixel wide or high fails the strict comparisons, as do
    // the -1 values that mark an empty region.
    return boundsRight > 0 && boundsBottom > 0 && boundsLeft >= 0 && boundsTop >= 0 && boundsLeft < boundsRight &&
           boundsTop < boundsBottom;
}

namespace {
// Whether the axis-parallel side at `fixed` from `from` to `to` is crossed by
// the edge a-b. `alongX` tells whether the side runs along x (a horizontal side).
bool sideCrossed(bool alongX, int fixed, int from, int to, int ax, int ay, int bx, int by)
{
    // Coordinates of the edge in the side's frame: u along the side, v across.
    const int ua = alongX ? ax : ay, va = alongX ? ay : ax;
    const int ub = alongX ? bx : by, vb = alongX ? by : bx;
    // An edge parallel to the side has no single crossing point and would make the divisor below
    // 0, so an edge lying along the side does not count.
    if (va == vb) return false;
    // Position of the crossing along the edge, 0 at a and 1 at b. For a side at y = 10 from x = 0
    // to 20 and the edge (5, 0) to (15, 20), t is 0.5 and u is 10, so it is crossed.
    const double t = static_cast<double>(fixed - va) / (vb - va);
    if (t < 0.0 || t > 1.0) return false;
    const int u = static_cast<int>(ua + (ub - ua) * t);
    const int lo = std::min(from, to), hi = std::max(from, to);
    // The comparison is strict, so an edge passing through a corner of the rectangle does not
    // cross this side.
    return u > lo && u < hi;
}
}  // namespace

bool HZN_Arena::RectCrossesBoundary(int left, int top, int right, int bottom) const
{
    // Values beyond 16 bits wrap around: 40000 becomes -25536. Both the rectangle and the vertices
    // go through this, so they are compared in the same range.
    const auto s16 = [](double v) { return static_cast<int>(static_cast<std::int16_t>(TruncToInt32(v))); };
    const int l = s16(left), t = s16(top), r = s16(right), b = s16(bottom);
    for (const RegionContour& c : region.contours) {
        const std::size_t n = c.vertices.size();
        for (std::size_t j = 0; j < n; ++j) {
            const PointD& p = c.vertices[j];
            const PointD& q = c.vertices[(j + 1) % n];
            const int ax = s16(p.x), ay = s16(p.y), bx = s16(q.x), by = s16(q.y);
            if (sideCrossed(true, t, l, r, ax, ay, bx, by) || sideCrossed(true, b, l, r, ax, ay, bx, by) ||
                sideCrossed(false, l, t, b, ax, ay, bx, by) || sideCrossed(false, r, t, b, ax, ay, bx, by))
                return true;
        }
    }
    // Also reached when the rectangle lies wholly inside the region or wholly encloses it, since
    // no edge is crossed then.
    return false;
}

int HZN_Arena::MoveFollowingZones(FollowedObject kind, int index, float x, float y)
{
    int moved = 0;
    for (auto& z : zones) {
        if (z->kind != kZoneDynamic) continue;
        auto* d = dynamic_cast<HZN_DynamicZOI*>(z.get());
        if (!d) continue;
        const int followed = kind == FollowedObject::kLed ? d->ledIndex : d->markerIndex;
        // The test on index keeps a negative index from matching zones that store the same
        // negative number. Only zones for which FollowTo reports success are counted.
        if (followed == index && index >= 0 && d->FollowTo(x, y)) ++moved;
    }
    return moved;
}

}  // namespace brennot
