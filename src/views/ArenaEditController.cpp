/*
 * Turns mouse events in frame pixels into edits of an arena and its zones, and returns the
 * consequences as an EditEffects value for the caller to carry out. A press either starts a new
 * shape or hit-tests the existing ones and sets drag flags in the shared state_; moves then apply
 * the step since state_.last, and a release ends the drag through Finish. Polygons take another
 * path: each press fixes a point, moves drag a provisional last point, and the right button closes
 * the outline. The free functions hold the geometry and comparison rules and touch no state.
 */
#include "views/ArenaEditController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/design/ArenaEditing.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_FreehandShape.h"

namespace brennot::views {

namespace {

// Indexed by creation mode 0 to 4. kCreateRotate (5) lies past the end, so the mode must be
// checked against kCreateCircle to kCreatePolygon first, as Press does before it calls Create.
constexpr int kShapeKindOfMode[] = {-1, kShapeCircle, kShapeRectangle, kShapeEllipse, kShapePolygon};

// Both numbers are passed even when the format uses one, because printf-style functions ignore
// surplus arguments. Text beyond 199 characters is cut off.
std::string Format(const char* format, int a, int b = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The cast relies on kind alone, so a shape marked kShapePolygon must really be an
// HZN_FreehandShape. Null and other kinds give null, which lets callers test once.
HZN_FreehandShape* AsPolygon(HZN_Shape* s)
{
    return s && s->kind == kShapePolygon ? static_cast<HZN_FreehandShape*>(s) : nullptr;
}

/// While a polygon is drawn its outline is its points in frame pixels, so
/// that the view shows the points fixed so far and the rubber band.
void ShowDrawnPoints(HZN_FreehandShape& poly)
{
    poly.outline.clear();
    for (const PointF& q : poly.points) poly.outline.push_back(PointD{q.x, q.y});
    poly.pointCount = static_cast<std::int32_t>(poly.points.size());
}

// The record type is computed from the shape kind, so renumbering the kinds would change the types
// of saved records.
ShapeRecord RecordOf(const HZN_Shape& s, int source, int zone, int index)
{
    return ShapeRecord{static_cast<std::uint16_t>(10025 + s.kind), source, zone, index};
}

/// Whether the closing segment (last point to first) crosses a segment that
/// shares no point with it: segment 1-2 onward (the shape's own test starts
/// one segment later and lets a four-point bow tie through).
bool ClosingCrosses(const std::vector<PointF>& pts)
{
    // Expects the fixed points only, without the rubber band. Three points have no segment apart
    // from the closing one's neighbours. With four points the loop tests just segment 1-2 against
    // closing segment 3-0; the bound i + 2 < n leaves out the last segment, which shares point n -
    // 1.
    const std::size_t n = pts.size();
    if (n < 4) return false;
    const PointF& a = pts[n - 1];
    const PointF& b = pts[0];
    for (std::size_t i = 1; i + 2 < n; ++i)
        if (SegmentsCross(a.x, a.y, b.x, b.y, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y)) return true;
    return false;
}

// The tolerance is absolute, so it is the same for pixel positions, half sizes and angles in
// radians. A NaN on either side compares as different.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-3f; }

}  // namespace

// Opposite handles, four apart, share a cursor because they stretch along the same line. A handle
// of -1 gives the arrow.
EditCursor HandleCursor(int handle)
{
    switch (handle) {
    case 0:
    case 4: return EditCursor::kSizeNWSE;
    case 1:
    case 5: return EditCursor::kSizeNS;
    case 2:
    case 6: return EditCursor::kSizeNESW;
    case 3:
    case 7: return EditCursor::kSizeWE;
    default: return EditCursor::kArrow;
    }
}

// Tests the bounding box, not the round outline. In a 640 x 480 frame with a band of 40, a half
// size of 15 at (70, 45) gives left 55 and top 30, so it is refused; at (70, 240) it reaches only
// the side band and passes. The comparisons are strict, so touching a band's edge is allowed. A
// band height of 0 or less means there are no corner bands.
bool FibreClearOfBands(float cx, float cy, float hw, float hh, int w, int h, int band)
{
    if (band <= 0) return true;
    const float left = cx - hw, right = cx + hw, top = cy - hh, bottom = cy + hh;
    const bool inSide = left < kFibreSideBand || right > static_cast<float>(w - kFibreSideBand);
    const bool inTopOrBottom = top < static_cast<float>(band) || bottom > static_cast<float>(h - band);
    // The box overlaps a corner band when it reaches into a side band and
    // into the top or bottom band on the same corner.
    const bool leftTop = left < kFibreSideBand && top < static_cast<float>(band);
    const bool leftBottom = left < kFibreSideBand && bottom > static_cast<float>(h - band);
    const bool rightTop = right > static_cast<float>(w - kFibreSideBand) && top < static_cast<float>(band);
    const bool rightBottom = right > static_cast<float>(w - kFibreSideBand) && bottom > static_cast<float>(h - band);
    return !(inSide && inTopOrBottom && (leftTop || leftBottom || rightTop || rightBottom));
}

// Uses atan2 of the cross and dot products of the two arms, which avoids the jump at pi that
// subtracting two separate angles would give. From (10, 0) to (0, 10) about the origin the cross
// product is 100 and the dot product 0, so the step is +pi/2, clockwise on screen because y grows
// downward.
float RotationStep(float cx, float cy, float x0, float y0, float x1, float y1)
{
    const double ax = x0 - cx, ay = y0 - cy, bx = x1 - cx, by = y1 - cy;
    if ((ax == 0.0 && ay == 0.0) || (bx == 0.0 && by == 0.0)) return 0.0f;
    return static_cast<float>(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
}

// The list must be ascending and free of duplicates, since any step other than +1 counts as a gap.
// {0, 1, 3} gives number 2 at position 2, {1, 2} gives 0 at position 0, and {0, 1} gives 2 at the
// end.
FibreSlot LowestFreeFibre(const std::vector<int>& sorted)
{
    if (sorted.empty() || sorted.front() != 0) return {0, 0};
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] != sorted[i - 1] + 1) return {sorted[i - 1] + 1, static_cast<int>(i)};
    return {sorted.back() + 1, static_cast<int>(sorted.size())};
}

// Places copies in a 2 x 2 grid: k = 0 top left, 1 top right, 2 bottom left, 3 bottom right. The
// factor 1.2 leaves a gap of 0.4 half sizes between neighbours. For a width of 640 the middle is
// (640 - 60) / 2 + 60 = 350, so a half width of 20 gives x = 326 or 374; only the left side band
// shifts the middle.
void CopiedFibreCentre(int k, float hw, float hh, int w, int h, int band, float& x, float& y)
{
    // NOLINTNEXTLINE(bugprone-integer-division): the middle in whole pixels
    const float midX = static_cast<float>((w - kFibreSideBand) / 2 + kFibreSideBand);
    const float midY = static_cast<float>(band) + static_cast<float>(h - 2 * band) / 2.0f;
    x = (k == 0 || k == 2) ? midX - 1.2f * hw : midX + 1.2f * hw;
    y = (k == 0 || k == 1) ? midY - 1.2f * hh : midY + 1.2f * hh;
}

// Selection flags do not count. Comparing the kinds first is what makes the later cast to
// HZN_FreehandShape valid for both shapes. Polygon points are compared index by index, so the same
// outline starting at another corner counts as different.
bool SameShape(const HZN_Shape& a, const HZN_Shape& b)
{
    if (a.kind != b.kind || a.combineOperation != b.combineOperation || !Near(a.centerX, b.centerX) ||
        !Near(a.centerY, b.centerY) || !Near(a.halfWidth, b.halfWidth) || !Near(a.halfHeight, b.halfHeight) ||
        !Near(a.angle, b.angle))
        return false;
    if (a.kind != kShapePolygon) return true;
    const auto& pa = static_cast<const HZN_FreehandShape&>(a).points;
    const auto& pb = static_cast<const HZN_FreehandShape&>(b).points;
    if (pa.size() != pb.size()) return false;
    for (std::size_t i = 0; i < pa.size(); ++i)
        if (!Near(pa[i].x, pb[i].x) || !Near(pa[i].y, pb[i].y)) return false;
    return true;
}

// The count check must come first, because the loop indexes both lists with the length of the
// first.
bool SameShapes(const HZN_BasicZOI& a, const HZN_BasicZOI& b)
{
    if (a.ShapeCount() != b.ShapeCount()) return false;
    for (int i = 0; i < a.ShapeCount(); ++i)
        if (!SameShape(*a.shapes[static_cast<std::size_t>(i)], *b.shapes[static_cast<std::size_t>(i)])) return false;
    return true;
}

// ---- Controller ----------------------------------------------------------------------

ArenaEditController::ArenaEditController(ArenaEditorLink* editor) : editor_(editor ? editor : &none_) {}

// A null editor is replaced by the silent none_, so editor_ can be called without a check. The
// controller does not own the editor, which must therefore outlive its use here.
void ArenaEditController::SetEditor(ArenaEditorLink* editor) { editor_ = editor ? editor : &none_; }

// At most one of the two target flags may be set, so each setter clears the other. The selected
// shape indices are kept.
void ArenaEditController::SetArenaTarget()
{
    state_.arenaTarget = true;
    state_.zoneTarget = false;
}

// A negative zone leaves no target at all, not even the arena, and Target then returns null.
void ArenaEditController::SetZoneTarget(int zone)
{
    state_.arenaTarget = false;
    state_.zoneTarget = zone >= 0;
    state_.zone = zone;
}

// Clears only the controller's index; the selected flag on the shape and the owner's selectedShape
// stay as they are.
void ArenaEditController::DeselectArenaShape() { state_.arenaShape = -1; }
void ArenaEditController::DeselectZoneShape() { state_.zoneShape = -1; }

// Replaces the whole state, so the change flags, the menu flags and the stored mouse positions go
// back to their defaults too. The editor link and source_ are kept.
void ArenaEditController::ResetEditState()
{
    const int combine = 3;
    state_ = ArenaEditState{};
    state_.combineOperation = combine;
}

void ArenaEditController::ShapeDeleted(int zone, int remaining)
{
    const bool arena = zone < 0;
    // Only a polygon being drawn in the owner that lost a shape is abandoned; one in progress in
    // another zone goes on.
    if (state_.drawingPolygon && (arena ? state_.arenaTarget : state_.zoneTarget && state_.zone == zone)) {
        state_.drawingPolygon = false;
        state_.mode = kCreateNone;
    }
    // The selection is dropped instead of adjusted, since a deletion can shift the indices of the
    // shapes behind it.
    if (arena)
        state_.arenaShape = -1;
    else if (state_.zone == zone)
        state_.zoneShape = -1;
    // Any drag ends, whichever owner the shape belonged to.
    state_.drag = state_.moving = state_.resizing = state_.rotating = state_.vertexEdit = state_.movingWhole = false;
    state_.handle = -1;
    if (remaining == 0) state_.combineOperation = 3;
}

// May return null, either without a target or when the zone does not exist, so callers must check.
// The arena is itself an HZN_BasicZOI, which lets one code path edit arena and zone shapes alike.
HZN_BasicZOI* ArenaEditController::Target(HZN_Arena& arena) const
{
    if (state_.zoneTarget) return arena.Zone(state_.zone);
    if (state_.arenaTarget) return &arena;
    return nullptr;
}

// Returns a reference so that Create can store the new index through it. Without a zone target it
// refers to the arena's index.
int& ArenaEditController::SelectedShape() { return state_.zoneTarget ? state_.zoneShape : state_.arenaShape; }

// Keeps the three records of a selection in step: the controller's indices, the owner's
// selectedShape and the shape's own flag. Old flags are cleared first so that only one shape stays
// selected. A shape of -1 selects the owner as a whole and shows the owner's handles instead.
void ArenaEditController::Select(HZN_Arena& arena, int zone, int shape, EditEffects& fx)
{
    arena.ClearSelection();
    if (zone < 0) {
        state_.arenaTarget = true;
        state_.zoneTarget = false;
        state_.arenaShape = shape;
        state_.zoneShape = -1;
    } else {
        state_.arenaTarget = false;
        state_.zoneTarget = true;
        state_.zone = zone;
        state_.zoneShape = shape;
        state_.arenaShape = -1;
    }
    HZN_BasicZOI* owner = zone < 0 ? &arena : arena.Zone(zone);
    if (owner) {
        owner->selectedShape = shape;
        if (HZN_Shape* s = owner->Shape(shape)) s->selected = true;
        owner->handlesShown = shape < 0;
    }
    fx.selectedZone = zone;
    fx.selectedShape = shape;
    fx.redraw = true;
    // source_ was stored at the start of the mouse event, because this method receives no context.
    editor_->ItemSelected(source_, zone, shape);
}

// The checks run in a fixed order: refusals, a polygon in progress, a new shape, a drag still
// open, an open menu, and last the hit test. Each stage returns, so one press has one meaning.
EditEffects ArenaEditController::Press(FramePoint p, HZN_Arena* arena, const EditContext& cx)
{
    EditEffects fx;
    source_ = cx.source;
    if (cx.blocked || cx.analysisRunning || cx.fileWithoutRetrack || !arena) {
        fx.ignored = true;
        return fx;
    }
    // Locked zones also refuse the rotate mode, since any mode other than kCreateNone counts here.
    if (cx.zonesLocked && state_.zoneTarget && state_.mode != kCreateNone) {
        fx.ignored = true;
        return fx;
    }
    const bool inside = InsideFrame(p, cx.frameWidth, cx.frameHeight);
    if (state_.mode == kCreatePolygon && state_.drawingPolygon) {
        if (inside) AddPolygonPoint(*arena, p, fx);
        return fx;
    }
    // This range leaves out kCreateRotate, which needs an existing shape and goes on to Pick, and
    // it keeps the index into kShapeKindOfMode valid.
    if (state_.mode >= kCreateCircle && state_.mode <= kCreatePolygon) {
        if (inside) Create(*arena, p, cx, fx);
        return fx;
    }
    // A drag can still be open here, for example when its release was refused. This press then
    // ends it and starts nothing new.
    if (state_.resizing || state_.moving || state_.vertexEdit || state_.rotating) {
        Finish(*arena, p, cx, fx);
        return fx;
    }
    // The first press after a menu only dismisses it, without changing the selection.
    if (state_.menuShown) {
        state_.menuShown = false;
        return fx;
    }
    if (!inside) return fx;
    // press is compared with the release position in Finish, while last is the base for the first
    // step in Move.
    state_.press = state_.last = p;
    Pick(*arena, p, cx, fx);
    // Pick first chooses the shape as for a move; whatever drag it started is then turned into a
    // rotation. A press that selects only a whole owner stays a move.
    if (state_.mode == kCreateRotate && state_.drag && SelectedShape() >= 0) {
        state_.moving = state_.resizing = state_.vertexEdit = state_.movingWhole = false;
        state_.rotating = true;
    }
    return fx;
}

void ArenaEditController::Create(HZN_Arena& arena, FramePoint p, const EditContext& cx, EditEffects& fx)
{
    HZN_BasicZOI* owner = Target(arena);
    if (!owner || owner->ShapeCount() >= kMaxShapesPerOwner) return;
    const int kind = kShapeKindOfMode[state_.mode];
    // The first shape has nothing to combine with, so it is added as a union, and the shapes after
    // it start from that too.
    if (owner->ShapeCount() == 0) state_.combineOperation = 3;
    HZN_Shape* shape = design::AddShape(arena, *owner, kind, static_cast<float>(p.x), static_cast<float>(p.y),
                                        kMinHalfSize, kMinHalfSize, 0.0f, state_.combineOperation);
    if (!shape) return;
    // Takes the new shape to be the last in the owner's list.
    const int index = owner->ShapeCount() - 1;
    const int zone = state_.zoneTarget ? state_.zone : -1;
    arena.ClearSelection();
    shape->selected = true;
    owner->selectedShape = index;
    SelectedShape() = index;
    state_.press = state_.last = p;
    // A polygon starts with two equal points: the first is fixed, the second follows the mouse.
    // drag stays false, so releasing the left button does not end the drawing.
    if (HZN_FreehandShape* poly = AsPolygon(shape)) {
        poly->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y));
        poly->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y));  // the rubber band
        poly->minX = poly->maxX = p.x;
        poly->minY = poly->maxY = p.y;
        ShowDrawnPoints(*poly);
        state_.drawingPolygon = true;
    } else {
        state_.drag = true;  // the release ends the creation
    }
    fx.redraw = true;
    editor_->ShapeAdded(cx.source, zone, index);
    if (zone < 0)
        fx.logs.push_back({"C172", "New shape added to arena"});
    else
        fx.logs.push_back({"C173", Format("New shape added to Zone #%d", zone + 1)});
    Readout(fx);
}

// The last point is the provisional one. With A, B and the band stored, a press at P removes the
// band, tests segment B-P and stores A, B, P, P, so P is fixed and a new band starts there.
void ArenaEditController::AddPolygonPoint(HZN_Arena& arena, FramePoint p, EditEffects& fx)
{
    HZN_BasicZOI* owner = Target(arena);
    HZN_FreehandShape* poly = owner ? AsPolygon(owner->Shape(SelectedShape())) : nullptr;
    if (!poly || poly->points.empty()) return;
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    // The segment from the last fixed point to the press must cross no
    // earlier segment: the rubber band is not one of them.
    poly->points.pop_back();
    if (poly->NewSegmentCrosses(x, y)) {
        // The refused point goes back as the rubber band, so the number of fixed points is
        // unchanged and drawing goes on.
        poly->AddPoint(x, y);
        ShowDrawnPoints(*poly);
        fx.messages.push_back("C910 Can not create self-intersecting polygons");
        return;
    }
    poly->AddPoint(x, y);
    poly->AddPoint(x, y);  // the new rubber band
    poly->minX = std::min(poly->minX, p.x);
    poly->maxX = std::max(poly->maxX, p.x);
    poly->minY = std::min(poly->minY, p.y);
    poly->maxY = std::max(poly->maxY, p.y);
    ShowDrawnPoints(*poly);
    state_.last = p;
    fx.redraw = true;
    Readout(fx);
}

bool ArenaEditController::PickOn(HZN_Arena& arena, int zone, FramePoint p, EditEffects& fx)
{
    HZN_BasicZOI* owner = zone < 0 ? static_cast<HZN_BasicZOI*>(&arena) : arena.Zone(zone);
    if (!owner) return false;
    // A selection counts only for the owner that is the current target; for any other owner the
    // vertex and handle tests are skipped.
    const bool current = zone < 0 ? state_.arenaTarget : (state_.zoneTarget && state_.zone == zone);
    const int selected = current ? (zone < 0 ? state_.arenaShape : state_.zoneShape) : -1;
    const float fx0 = static_cast<float>(p.x), fy0 = static_cast<float>(p.y);
    // (a) a vertex of the selected polygon.
    if (selected >= 0 && !state_.drag) {
        // Vertices are tried before outlines, otherwise a press on a corner would move the whole
        // polygon.
        const int v = owner->FindPolygonVertex(fx0, fy0, selected);
        if (v >= 0) {
            state_.drag = state_.vertexEdit = true;
            state_.vertex = v;
            state_.clamp = p;
            return true;
        }
    }
    // (b) an outline within 3 pixels (a grouped owner: its region's border).
    int near = -1;
    // near stays negative when a grouped owner's border is hit, and that turns the drag into a
    // move of the whole owner.
    if (owner->FindOutlineNear(p.x, p.y, near)) {
        Select(arena, zone, near, fx);
        state_.drag = state_.moving = true;
        state_.movingWhole = near < 0;
        fx.cursor = EditCursor::kSizeAll;
        return true;
    }
    // (c) a handle of the selected shape.
    if (selected >= 0) {
        const int h = owner->FindShapeHandle(p.x, p.y, selected);
        if (h >= 0) {
            state_.drag = state_.resizing = true;
            state_.handle = h;
            fx.cursor = HandleCursor(h);
            return true;
        }
    }
    // (d) inside the owner's shapes.
    int first = -1, count = 0;
    if (owner->HitTest(fx0, fy0, first, count)) {
        // A grouped owner moves as a whole. Where several shapes overlap at the press, an existing
        // selection is kept so that the press does not switch shapes; otherwise the first hit is
        // taken.
        int shape = selected;
        if (owner->grouped)
            shape = -1;
        else if (count == 1 || selected < 0)
            shape = first;
        Select(arena, zone, shape, fx);
        state_.drag = state_.moving = true;
        state_.movingWhole = shape < 0;
        fx.cursor = EditCursor::kSizeAll;
        return true;
    }
    return false;
}

// The current target gets the first chance, so overlapping items do not steal the press. With a
// zone target the order is that zone, the other zones by index, then the arena; otherwise the
// arena comes before the zones.
void ArenaEditController::Pick(HZN_Arena& arena, FramePoint p, const EditContext& cx, EditEffects& fx)
{
    const bool zones = !cx.zonesLocked;
    auto firstZoneContaining = [&]() {
        for (int z = 0; z < arena.ZoneCount(); ++z)
            if (arena.Zone(z)->ContainsPoint(p.x, p.y)) return z;
        return -1;
    };
    if (state_.zoneTarget && zones) {
        if (arena.Zone(state_.zone)) {
            if (PickOn(arena, state_.zone, p, fx)) return;
            for (int z = 0; z < arena.ZoneCount(); ++z)
                if (z != state_.zone && PickOn(arena, z, p, fx)) return;
        } else if (const int z = firstZoneContaining(); z >= 0) {
            // The target zone no longer exists, so the zone under the mouse is selected instead.
            // No drag flag is set: moving it takes another press.
            Select(arena, z, -1, fx);
            return;
        }
        if (PickOn(arena, -1, p, fx)) return;
    } else {
        if (PickOn(arena, -1, p, fx)) return;
        if (zones) {
            if (const int z = firstZoneContaining(); z >= 0) {
                // Reaching a zone from the arena only selects it; the next press finds it as the
                // target and can drag it.
                Select(arena, z, -1, fx);
                return;
            }
        }
    }
    // (f) nothing: every selection goes.
    arena.ClearSelection();
    arena.selectedShape = -1;
    for (auto& z : arena.zones) z->selectedShape = -1;
    state_.arenaTarget = state_.zoneTarget = false;
    state_.zone = state_.arenaShape = state_.zoneShape = -1;
    fx.selectedZone = -2;
    fx.redraw = true;
}

EditEffects ArenaEditController::Move(FramePoint p, HZN_Arena* arena, const EditContext& cx)
{
    EditEffects fx;
    source_ = cx.source;
    const bool inside = InsideFrame(p, cx.frameWidth, cx.frameHeight);
    const bool creating = state_.mode >= kCreateCircle && state_.mode <= kCreatePolygon;
    if (!inside) {
        // Out of the frame nothing moves; a vertex or rubber band keeps its
        // last inside position.
        if (creating || state_.moving) fx.cursor = EditCursor::kForbidden;
        return fx;
    }
    if (!arena) {
        fx.cursor = creating ? EditCursor::kCross : EditCursor::kArrow;
        return fx;
    }
    HZN_BasicZOI* owner = Target(*arena);
    HZN_Shape* shape = owner ? owner->Shape(SelectedShape()) : nullptr;
    if (creating) fx.cursor = EditCursor::kCross;
    if (state_.drawingPolygon) {
        if (HZN_FreehandShape* poly = AsPolygon(shape); poly && !poly->points.empty()) {
            // Only the rubber band follows the mouse; the points fixed before it do not change.
            poly->points.back() = PointF{static_cast<float>(p.x), static_cast<float>(p.y)};
            ShowDrawnPoints(*poly);
            state_.clamp = p;
            fx.redraw = true;
        }
        return fx;
    }
    if (!state_.drag) {
        if (!creating) {
            // Without a drag the mouse only previews what a press would do, and only on the
            // selected shape's handles.
            const int h = shape && shape->selected ? shape->FindHandle(p.x, p.y) : -1;
            fx.cursor = h >= 0 ? HandleCursor(h) : EditCursor::kArrow;
        }
        return fx;
    }
    // last is not updated outside the frame, so the step after re-entry spans the whole gap: from
    // (100, 80) to (130, 90) it is 30, 10.
    const int dx = p.x - state_.last.x, dy = p.y - state_.last.y;
    if (state_.rotating && shape) {
        Rotate(*shape, p, fx);
    } else if (state_.vertexEdit) {
        MoveVertex(*arena, p, fx);
    } else if (shape && (state_.resizing || (creating && state_.mode != kCreatePolygon))) {
        Resize(*shape, p, dx, dy, cx, fx);
    } else if (state_.moving) {
        MoveSelection(*arena, dx, dy, cx, fx);
    }
    state_.last = p;
    return fx;
}

void ArenaEditController::Rotate(HZN_Shape& shape, FramePoint p, EditEffects& fx)
{
    // Turns by the angle between the previous and the current mouse position, so the steps add up
    // over the drag and the shape does not jump to the mouse when it starts.
    const float step = RotationStep(shape.centerX, shape.centerY, static_cast<float>(state_.last.x),
                                    static_cast<float>(state_.last.y), static_cast<float>(p.x),
                                    static_cast<float>(p.y));
    if (step == 0.0f || !std::isfinite(step)) return;
    shape.angle += step;
    shape.Rebuild();
    (state_.zoneTarget ? state_.zoneChanged : state_.arenaChanged) = true;
    fx.redraw = true;
}

void ArenaEditController::MoveVertex(HZN_Arena& arena, FramePoint p, EditEffects& fx)
{
    HZN_BasicZOI* owner = Target(arena);
    const int index = SelectedShape();
    HZN_FreehandShape* poly = owner ? AsPolygon(owner->Shape(index)) : nullptr;
    if (!poly) return;
    // MoveOutlineVertex changes the polygon in place, so a copy is taken first to undo a move that
    // makes edges cross.
    std::unique_ptr<HZN_Shape> before = poly->Clone();
    if (!poly->MoveOutlineVertex(static_cast<float>(p.x), static_cast<float>(p.y), state_.vertex)) return;
    if (poly->VertexEdgesCross(state_.vertex)) {
        before->selected = true;
        // This destroys the polygon that poly points to, so poly must not be used afterwards.
        owner->shapes[static_cast<std::size_t>(index)] = std::move(before);
        fx.messages.push_back(state_.zoneTarget ? "Can not create self-intersecting polygons"
                                                : "C910 Can not create self-intersecting polygons.");
        // Ending the drag here stops later moves from repeating the warning.
        state_.drag = state_.vertexEdit = false;
        state_.vertex = -1;
        return;
    }
    state_.clamp = p;
    (state_.zoneTarget ? state_.zoneChanged : state_.arenaChanged) = true;
    fx.redraw = true;
    Readout(fx);
}

// Works out the new box in local variables and stores it only after the frame and band checks, so
// a refused step leaves the shape as it was.
void ArenaEditController::Resize(HZN_Shape& shape, FramePoint p, int dx, int dy, const EditContext& cx, EditEffects& fx)
{
    const bool circle = shape.kind == kShapeCircle;
    float ncx = shape.centerX, ncy = shape.centerY, nhw = shape.halfWidth, nhh = shape.halfHeight;
    const int h = state_.handle;
    if (h < 0) {
        // Creation: the press point stays where it is, the mouse is the far corner.
        ncx = shape.centerX + static_cast<float>(dx) / 2.0f;
        ncy = shape.centerY + static_cast<float>(dy) / 2.0f;
        // With a press at (100, 100) and the mouse at (120, 110), the centre moves to (110, 105)
        // and the half sizes become 10 and 5, which keeps a corner at the press point.
        nhw = std::max(kMinHalfSize, std::fabs(ncx - static_cast<float>(p.x)));
        nhh = circle ? nhw : std::max(kMinHalfSize, std::fabs(ncy - static_cast<float>(p.y)));
    } else {
        // The side (-1 left or top, +1 right or bottom, 0 not moved) each handle moves.
        static constexpr int kSideX[] = {-1, 0, 1, 1, 1, 0, -1, -1};
        static constexpr int kSideY[] = {-1, -1, -1, 0, 1, 1, 1, 0};
        const int sx = kSideX[h], sy = kSideY[h];
        const bool corner = sx != 0 && sy != 0;
        // The side opposite the handle is the anchor. For centre 100, half width 20 and the right
        // handle, farX is 80; a step of 10 gives half width 25 and centre 105, so the left side
        // stays at 80.
        const float farX = shape.centerX - static_cast<float>(sx) * shape.halfWidth;
        const float farY = shape.centerY - static_cast<float>(sy) * shape.halfHeight;
        if (corner) {
            // Corners follow the horizontal step alone and keep the proportions; a shape of zero
            // width counts as square to avoid dividing by zero.
            const float aspect = shape.halfWidth > 0.0f ? shape.halfHeight / shape.halfWidth : 1.0f;
            nhw = std::max(kMinHalfSize, shape.halfWidth + static_cast<float>(sx * dx) / 2.0f);
            nhh = circle ? nhw : std::max(kMinHalfSize, nhw * aspect);
            ncx = farX + static_cast<float>(sx) * nhw;
            ncy = farY + static_cast<float>(sy) * nhh;
        } else if (sx != 0) {
            nhw = std::max(kMinHalfSize, shape.halfWidth + static_cast<float>(sx * dx) / 2.0f);
            ncx = farX + static_cast<float>(sx) * nhw;
            // A circle keeps equal half sizes, so dragging its side also grows it evenly up and
            // down about the unchanged centre.
            if (circle) nhh = nhw;
        } else {
            nhh = std::max(kMinHalfSize, shape.halfHeight + static_cast<float>(sy * dy) / 2.0f);
            ncy = farY + static_cast<float>(sy) * nhh;
            if (circle) nhw = nhh;
        }
    }
    const float maxX = static_cast<float>(cx.frameWidth - 1), maxY = static_cast<float>(cx.frameHeight - 1);
    if (ncx - nhw < 0.0f || ncx + nhw > maxX || ncy - nhh < 0.0f || ncy + nhh > maxY) return;
    if (cx.photometry && state_.zoneTarget &&
        !FibreClearOfBands(ncx, ncy, nhw, nhh, cx.frameWidth, cx.frameHeight, cx.bandHeight))
        return;
    shape.centerX = ncx;
    shape.centerY = ncy;
    shape.halfWidth = nhw;
    shape.halfHeight = nhh;
    shape.Rebuild();
    // A step of zero still redraws but does not mark the owner as changed, which would have a
    // record saved at the end.
    if (dx != 0 || dy != 0) (state_.zoneTarget ? state_.zoneChanged : state_.arenaChanged) = true;
    fx.redraw = true;
    Readout(fx);
}

void ArenaEditController::MoveSelection(HZN_Arena& arena, int dx, int dy, const EditContext& cx, EditEffects& fx)
{
    HZN_BasicZOI* owner = Target(arena);
    if (!owner || (dx == 0 && dy == 0)) return;
    const float fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
    // Bound once so that both the whole and the single move mark the right owner.
    bool& changed = state_.zoneTarget ? state_.zoneChanged : state_.arenaChanged;
    if (state_.movingWhole) {
        const float x0 = static_cast<float>(state_.last.x), y0 = static_cast<float>(state_.last.y);
        // The bounds are tested as a whole before any shape moves, so the shapes keep their
        // relative positions.
        if (!owner->MovedBoundsFitFrame(x0 + fdx, y0 + fdy, x0, y0, cx.frameWidth, cx.frameHeight)) {
            fx.cursor = EditCursor::kForbidden;
            return;
        }
        for (auto& s : owner->shapes) {
            s->centerX += fdx;
            s->centerY += fdy;
            s->Rebuild();
        }
        // The region is built from the shapes, so it follows their move, and the frame bounds come
        // after it.
        owner->RebuildRegion();
        owner->UpdateFrameBounds(cx.frameWidth, cx.frameHeight);
        changed = true;
        fx.cursor = EditCursor::kSizeAll;
        fx.redraw = true;
        return;
    }
    HZN_Shape* shape = owner->Shape(SelectedShape());
    if (!shape) return;
    const float ncx = shape->centerX + fdx, ncy = shape->centerY + fdy;
    bool fits = shape->FitsInFrame(ncx, ncy, cx.frameWidth, cx.frameHeight);
    if (fits && cx.photometry && state_.zoneTarget)
        fits = FibreClearOfBands(ncx, ncy, shape->halfWidth, shape->halfHeight, cx.frameWidth, cx.frameHeight,
                                 cx.bandHeight);
    if (!fits) {
        fx.cursor = EditCursor::kForbidden;
        return;
    }
    shape->centerX = ncx;
    shape->centerY = ncy;
    shape->Rebuild();
    changed = true;
    fx.cursor = EditCursor::kSizeAll;
    fx.redraw = true;
    // The 465 and 410 nm sources keep their fibres in one place.
    if (cx.photometry && cx.photometryMode && state_.zoneTarget && (cx.source == 1 || cx.source == 3))
        fx.mirror = FibreMirror{cx.source == 1 ? 3 : 1, state_.zone, SelectedShape(), ncx, ncy};
}

// Only names the shape whose size is to be shown; the text itself is not made here.
void ArenaEditController::Readout(EditEffects& fx)
{
    fx.readout = true;
    fx.readoutZone = state_.zoneTarget ? state_.zone : -1;
    fx.readoutShape = SelectedShape();
}

EditEffects ArenaEditController::Release(FramePoint p, HZN_Arena* arena, const EditContext& cx)
{
    EditEffects fx;
    // A refused release leaves the drag flags set, and the next accepted press then ends the drag.
    source_ = cx.source;
    if (cx.blocked || !arena) {
        fx.ignored = true;
        return fx;
    }
    if (state_.drag || state_.moving || state_.resizing || state_.vertexEdit || state_.rotating)
        Finish(*arena, p, cx, fx);
    return fx;
}

void ArenaEditController::Finish(HZN_Arena& arena, FramePoint p, const EditContext& cx, EditEffects& fx)
{
    // A new shape is recognised by its mode together with the absence of any other drag. Polygons
    // are left out because RightRelease completes them.
    const bool creating = state_.mode >= kCreateCircle && state_.mode <= kCreateEllipse && state_.handle < 0 &&
                          !state_.moving && !state_.rotating && !state_.vertexEdit;
    HZN_BasicZOI* owner = Target(arena);
    const int zone = state_.zoneTarget ? state_.zone : -1;
    const int index = SelectedShape();
    bool& changed = state_.zoneTarget ? state_.zoneChanged : state_.arenaChanged;
    if (owner) {
        if (state_.movingWhole || index < 0) {
            for (auto& s : owner->shapes) s->Rebuild();
        } else if (HZN_Shape* s = owner->Shape(index)) {
            if (s->kind != kShapePolygon || !state_.drawingPolygon) s->Rebuild();
        }
        // Reported even for a plain click, whereas records are saved only when something changed
        // or was created.
        fx.arenaChanged = true;
        fx.applyToTrackers = true;
        // A release at the press position counts as a click, so the fibre is not reported as
        // changed.
        if (cx.photometry && zone >= 0 && !(p == state_.press)) {
            fx.fibreChanged = zone;
            // The partner's fibre ends its move where this one did.
            const HZN_Shape* s = owner->Shape(index);
            if (s && state_.moving && !state_.movingWhole && cx.photometryMode && (cx.source == 1 || cx.source == 3))
                fx.mirror = FibreMirror{cx.source == 1 ? 3 : 1, zone, index, s->centerX, s->centerY};
        }
        if (changed || creating) {
            if (state_.movingWhole || index < 0) {
                for (int i = 0; i < owner->ShapeCount(); ++i)
                    fx.records.push_back(RecordOf(*owner->shapes[static_cast<std::size_t>(i)], cx.source, zone, i));
            } else if (HZN_Shape* s = owner->Shape(index)) {
                fx.records.push_back(RecordOf(*s, cx.source, zone, index));
            }
        }
        if (creating) {
            fx.propagate = NewShapeChange{zone, index};
            fx.sceneJob = zone < 0 ? 1 : 3;
            fx.jobZone = zone;
            fx.jobShape = index;
        }
    }
    // Only creation modes end with the drag; the rotate mode stays on for the next press.
    if (creating) state_.mode = kCreateNone;
    // Cleared only after the records are decided. This and the resets below also run when the
    // owner is gone, so no drag survives.
    changed = false;
    state_.drag = state_.moving = state_.resizing = state_.vertexEdit = state_.rotating = state_.movingWhole = false;
    state_.handle = -1;
    state_.vertex = -1;
    state_.clamp = FramePoint{-1, -1};
    fx.cursor = EditCursor::kArrow;
    fx.redraw = true;
}

EditEffects ArenaEditController::RightRelease(FramePoint p, HZN_Arena* arena, const EditContext& cx)
{
    EditEffects fx;
    source_ = cx.source;
    if (cx.blocked || !arena) {
        fx.ignored = true;
        return fx;
    }
    if (!(state_.mode == kCreatePolygon && state_.drawingPolygon)) return fx;
    HZN_BasicZOI* owner = Target(*arena);
    const int index = SelectedShape();
    HZN_FreehandShape* poly = owner ? AsPolygon(owner->Shape(index)) : nullptr;
    if (!poly) return fx;
    const bool zone = state_.zoneTarget;
    // The last point is the rubber band.
    if (poly->PointCount() - 1 < 3) {
        // The state is untouched, so drawing continues after the warning.
        fx.messages.push_back(zone ? "C909 Polygon can not have less than 3 points"
                                   : "C909 Polygon can not have less than 3 points.");
        return fx;
    }
    // Kept so that a refused closing can put the rubber band back and the drawing can go on.
    const PointF band = poly->points.back();
    poly->points.pop_back();
    if (ClosingCrosses(poly->points)) {
        poly->points.push_back(band);
        fx.messages.push_back(zone ? "C910 Can not create self-intersecting polygons"
                                   : "C910 Can not create self-intersecting polygons.");
        return fx;
    }
    // The band is gone by now, otherwise the mouse position would become a corner. The region and
    // bounds are rebuilt after the polygon is in its final form.
    poly->NormalizePoints();
    owner->RebuildRegion();
    owner->UpdateFrameBounds(cx.frameWidth, cx.frameHeight);
    poly->minX = std::min(poly->minX, p.x);
    poly->maxX = std::max(poly->maxX, p.x);
    poly->minY = std::min(poly->minY, p.y);
    poly->maxY = std::max(poly->maxY, p.y);
    poly->selected = true;
    state_.drawingPolygon = false;
    state_.mode = kCreateNone;
    state_.suppressMenu = true;
    const int z = zone ? state_.zone : -1;
    // Polygons do not pass through Finish, so the record, the propagation and the scene job are
    // set here; a new consequence of creating shapes has to be added in both places.
    fx.records.push_back(RecordOf(*poly, cx.source, z, index));
    fx.propagate = NewShapeChange{z, index};
    fx.sceneJob = z < 0 ? 1 : 3;
    fx.jobZone = z;
    fx.jobShape = index;
    fx.arenaChanged = true;
    fx.applyToTrackers = true;
    fx.redraw = true;
    Readout(fx);
    return fx;
}

}  // namespace brennot::views
