/*
 * Combines a list of shapes into one polygon region and answers hit tests and draws from the
 * result. A rebuild folds the shapes together in list order and then derives the labels, the
 * centre and the eight box handles from the region; the frame bounds are a separate step that
 * reads those handles. Code that changes shapes must therefore rebuild the region first and update
 * the bounds after it. The grouped flag decides whether the zone acts as one combined area or as
 * separate shapes in hit tests and drawing.
 */
#include "engine/design/HZN_BasicZOI.h"

#include "engine/design/HZN_FreehandShape.h"
#include "engine/design/RasterPrimitives.h"
#include "engine/design/RegionClipper.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace brennot {

HZN_BasicZOI::HZN_BasicZOI(std::int32_t channel) : HZN_BasicZOI(kZoneBasic, channel) {}

HZN_BasicZOI::HZN_BasicZOI(std::int32_t kind, std::int32_t channel) : kind(kind), channel(channel) {}

HZN_BasicZOI::~HZN_BasicZOI()
{
    while (!shapes.empty()) shapes.pop_back();  // last first
}

// Shapes keep their own widths. Label anchors depend on this width too, but move only at the next
// UpdateHandles.
void HZN_BasicZOI::SetLineWidth(std::int32_t width) { lineWidth = width; }

bool HZN_BasicZOI::ContainsPoint(std::int32_t x, std::int32_t y) const
{
    // Clipper output never has crossing contours, so the contours containing
    // a point are nested: it is in the region when it is inside more outer
    // contours than holes (this also counts islands inside holes).
    int depth = 0;
    // With an outer contour, a hole in it and an island in the hole, a point on the island counts
    // 1 - 1 + 1 = 1 and is inside, while a point in the hole counts 0.
    for (const RegionContour& c : region.contours) {
        if (EvenOddContains(c.vertices, x, y)) depth += c.hole ? -1 : 1;
    }
    return depth > 0;
}

void HZN_BasicZOI::SetHandleSize(std::int32_t size)
{
    handleSize = size;
    for (auto& s : shapes) s->handleSize = size;
}

void HZN_BasicZOI::Scale(float fx, float fy)
{
    for (auto& s : shapes) s->Scale(fx, fy);
    // Must follow the scaling of the shapes, because the region is computed afresh from their
    // outlines and not scaled itself.
    RebuildRegion();
    ClearShapeSelection();
}

HZN_Shape* HZN_BasicZOI::Shape(int n) const
{
    if (n < 0 || n >= static_cast<int>(shapes.size())) return nullptr;
    return shapes[n].get();
}

HZN_Shape* HZN_BasicZOI::AddShape(std::unique_ptr<HZN_Shape> shape)
{
    if (!shape) return nullptr;
    // The region is not rebuilt here, so the new shape has no effect on it until RebuildRegion
    // runs. This lets several shapes be added for one rebuild.
    shapes.push_back(std::move(shape));
    return shapes.back().get();
}

bool HZN_BasicZOI::RemoveShape(int n)
{
    if (n < 0 || n >= static_cast<int>(shapes.size())) return false;
    shapes.erase(shapes.begin() + n);
    // Later shapes have moved down one index, so a remembered index could now name another shape.
    selectedShape = -1;
    RebuildRegion();
    return true;
}

void HZN_BasicZOI::RemoveAllShapes()
{
    while (!shapes.empty()) shapes.pop_back();
    selectedShape = -1;
    RebuildRegion();
}

void HZN_BasicZOI::ClearShapeSelection()
{
    // Only the flags of the shapes are cleared; the selectedShape index keeps its value.
    for (auto& s : shapes) s->selected = false;
}

void HZN_BasicZOI::RebuildRegion()
{
    using namespace design;
    // The shapes are folded from left to right, each applied to the result so far, so list order
    // matters: a union after a difference can fill in again what the difference cut out. The
    // operation of the first shape is not used, as there is nothing before it to combine with.
    region = ZoneRegion{};
    if (shapes.size() == 1) {
        region = NormalizeRegion(SingleContour(shapes[0]->outline));
    } else if (shapes.size() >= 2) {
        const int op1 = shapes[1]->combineOperation;
        if (IsValidClipOperation(op1))
            region = ClipRegions(op1, SingleContour(shapes[0]->outline), SingleContour(shapes[1]->outline));
        for (std::size_t i = 2; i < shapes.size();) {
            const int op = shapes[i]->combineOperation;
            if (!IsValidClipOperation(op)) {
                ++i;
                continue;
            }
            if (op == kClipUnion) {
                // A run of unions (shapes that take no part may stand
                // between them) in one pass: a zone of hundreds of circles
                // is built in one go, not once per circle.
                std::vector<const std::vector<PointD>*> run;
                // Collects pointers to outlines, which stay good because no shape changes during
                // the pass. If shapes 2 to 5 are union, invalid, union and difference, the run
                // holds shapes 2 and 4 and i stops at 5 for the next round.
                for (; i < shapes.size() && (shapes[i]->combineOperation == kClipUnion ||
                                             !IsValidClipOperation(shapes[i]->combineOperation));
                     ++i)
                    if (shapes[i]->combineOperation == kClipUnion) run.push_back(&shapes[i]->outline);
                // The run holds at least one outline, since the shape at the starting i is a
                // union.
                region = run.size() == 1 ? ClipRegions(op, SingleContour(*run[0]), region) : UniteRegions(region, run);
                continue;
            }
            const ZoneRegion s = SingleContour(shapes[i]->outline);
            // Difference depends on the order of its operands, so there the region so far goes
            // first and the shape is taken away from it.
            region = op == kClipDifference ? ClipRegions(op, region, s) : ClipRegions(op, s, region);
            ++i;
        }
    }
    // Has to come last, as it reads the finished region.
    UpdateHandles();
}

void HZN_BasicZOI::UpdateHandles()
{
    labels.clear();
    // The start values lie outside the expected coordinates, so the first vertex replaces them;
    // coordinates beyond 10000 in either direction would not be tracked properly.
    float left = 10000.0f, top = 10000.0f, right = -10000.0f, bottom = -10000.0f;
    bool any = false;
    for (const RegionContour& c : region.contours) {
        // A hole lies within an outer contour, so it cannot widen the box, and it gets no label of
        // its own.
        if (c.hole) continue;
        float l = 10000.0f, t = 10000.0f, r = -10000.0f, b = -10000.0f;
        for (const PointD& p : c.vertices) {
            const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
            l = std::min(l, x);
            r = std::max(r, x);
            t = std::min(t, y);
            b = std::max(b, y);
        }
        ZoneLabel label;
        // The label starts two line widths right of the contour's left side at mid-height: for
        // left 100, top 40, bottom 80 and line width 3 the anchor is (106, 60).
        label.anchor = HomPoint{l + 2.0f * static_cast<float>(lineWidth), (t + b) / 2.0f, 1.0f};
        // Zones are shown numbered from 1; a number read from a damaged scene may be INT_MAX.
        const int shown = number < INT_MAX ? number + 1 : number;
        PlaceNumberLabel(label.anchor, kLabelScale, shown, label.first, label.second);
        labels.push_back(label);
        left = std::min(left, l);
        right = std::max(right, r);
        top = std::min(top, t);
        bottom = std::max(bottom, b);
        any = true;
    }
    // With no outer contour the centre and handles keep their former values, so readers must check
    // the region for emptiness before trusting them.
    if (!any) return;
    centerX = (left + right) / 2.0f;
    centerY = (top + bottom) / 2.0f;
    // Clockwise from the top left corner. FillRegion relies on this order, taking its first row
    // from handle 0 and its last from handle 4.
    handles = {HomPoint{left, top, 1},      HomPoint{centerX, top, 1},  HomPoint{right, top, 1},
               HomPoint{right, centerY, 1}, HomPoint{right, bottom, 1}, HomPoint{centerX, bottom, 1},
               HomPoint{left, bottom, 1},   HomPoint{left, centerY, 1}};
}

void HZN_BasicZOI::UpdateFrameBounds(int frameWidth, int frameHeight)
{
    // Checked first because the handles of an empty region may still describe an earlier one.
    if (region.empty()) {
        boundsRight = boundsBottom = boundsLeft = boundsTop = -1;
        return;
    }
    float maxX = -10000.0f, maxY = -10000.0f, minX = 10000.0f, minY = 10000.0f;
    for (const HomPoint& h : handles) {
        maxX = std::max(maxX, h.x);
        maxY = std::max(maxY, h.y);
        minX = std::min(minX, h.x);
        minY = std::min(minY, h.y);
    }
    // The bounds are inclusive pixel positions: in a frame 640 wide, a box from -5.5 to 700.2
    // gives left 0 and right 639. A box from 700 to 800 gives left 700 and right 639, which the
    // last test turns into -1 for all four.
    boundsRight = std::min(TruncToInt32(std::floor(maxX)), frameWidth - 1);
    boundsBottom = std::min(TruncToInt32(std::floor(maxY)), frameHeight - 1);
    boundsLeft = std::max(TruncToInt32(std::floor(minX)), 0);
    boundsTop = std::max(TruncToInt32(std::floor(minY)), 0);
    // A region wholly outside the frame has no box in it; inverted bounds
    // would hand the trackers an image region of negative size.
    if (boundsLeft > boundsRight || boundsTop > boundsBottom) boundsRight = boundsBottom = boundsLeft = boundsTop = -1;
}

bool HZN_BasicZOI::HasPositiveBounds() const
{
    // Stricter than the arena's check: a zone whose box touches the left or top edge of the frame
    // has a bound of 0 and fails.
    return boundsRight > 0 && boundsBottom > 0 && boundsLeft > 0 && boundsTop > 0;
}

bool HZN_BasicZOI::HitTest(float x, float y, int& first, int& count) const
{
    first = -1;
    count = 0;
    // Ungrouped shapes are tested one by one, whatever their combine operation, so a shape that
    // cuts a hole can be hit as well. The lowest index under the point is returned along with the
    // number of shapes there.
    if (!grouped) {
        const std::int32_t ix = TruncToInt32(x), iy = TruncToInt32(y);
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i]->ContainsPoint(ix, iy)) {
                if (first < 0) first = static_cast<int>(i);
                ++count;
            }
        }
        return count > 0;
    }
    int depth = 0;
    for (const RegionContour& c : region.contours)
        if (EvenOddContainsF(c.vertices, x, y)) depth += c.hole ? -1 : 1;
    // A hit on a grouped zone leaves first at -1, since the zone as a whole was hit and no single
    // shape.
    if (depth > 0) count = 1;
    return count > 0;
}

int HZN_BasicZOI::FindShapeHandle(int x, int y, int n) const
{
    const HZN_Shape* s = Shape(n);
    // Shape returns null for an index out of range, so that case also ends in -1.
    return (s && s->selected) ? s->FindHandle(x, y) : -1;
}

int HZN_BasicZOI::FindPolygonVertex(float x, float y, int n) const
{
    const HZN_Shape* s = Shape(n);
    return (s && s->kind == kShapePolygon) ? s->FindOutlineVertex(x, y) : -1;
}

bool HZN_BasicZOI::FindOutlineNear(int x, int y, int& n) const
{
    if (!grouped) {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i]->IsNearOutline(x, y)) {
                // The first shape in list order wins. On a miss n is left unchanged here, whereas
                // the grouped branch sets it to -1 in either case.
                n = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    n = -1;
    for (const RegionContour& c : region.contours)
        if (PolylineNear(c.vertices, x, y)) return true;
    return false;
}

bool HZN_BasicZOI::MovedBoundsFitFrame(float x, float y, float x0, float y0, int width, int height) const
{
    const bool empty = region.empty();
    const int hw = empty ? 0 : (boundsRight - boundsLeft) / 2;
    const int hh = empty ? 0 : (boundsBottom - boundsTop) / 2;
    // Centre of the box after a drag from (x0, y0) to (x, y). An empty region is treated as a box
    // without extent.
    const float cx = static_cast<float>(boundsLeft + hw) + (x - x0);
    const float cy = static_cast<float>(boundsTop + hh) + (y - y0);
    // A box over an edge may still move back towards the frame. With bounds 0 to 100 a drag by -10
    // puts the centre at 40, and 40 - 50 is below 0, so the move is refused; a drag to the right
    // is accepted. The edges are tested in the order left, right, top, bottom, and the first one
    // crossed decides.
    if (cx - hw < 0) return x > x0;
    if (cx + hw >= width) return x < x0;
    if (cy - hh < 0) return y > y0;
    if (cy + hh >= height) return y < y0;
    return true;
}

bool HZN_BasicZOI::SegmentCrossesRegion(float x1, float y1, float x2, float y2) const
{
    // Only zones whose first shape is a polygon are tested; others report no crossing.
    if (shapes.empty() || shapes[0]->kind != kShapePolygon || region.empty()) return false;
    for (const RegionContour& c : region.contours) {
        const std::size_t n = c.vertices.size();
        for (std::size_t j = 0; j < n; ++j) {
            const PointD& a = c.vertices[j];
            // The modulo joins the last vertex back to the first, so the closing edge is tested as
            // well.
            const PointD& b = c.vertices[(j + 1) % n];
            if (SegmentsCross(x1, y1, x2, y2, a.x, a.y, b.x, b.y)) return true;
        }
    }
    return false;
}

void HZN_BasicZOI::DrawRegionOutline(IntMask mask, int width, int height, bool skip, bool halve) const
{
    // Draws the edges of the combined region, holes included, so lines of shapes swallowed by a
    // union do not appear.
    const std::uint32_t value = outlineColor.Packed();
    for (const RegionContour& c : region.contours) {
        const std::size_t n = c.vertices.size();
        for (std::size_t j = 0; j < n; ++j) {
            const PointD& a = c.vertices[j];
            const PointD& b = c.vertices[(j + 1) % n];
            design::DrawThickLine(PixelCoord(a.x), PixelCoord(a.y), PixelCoord(b.x), PixelCoord(b.y), mask, width,
                                  height, lineWidth, value, skip, halve);
        }
    }
}

void HZN_BasicZOI::FillRegion(IntMask mask, int width, int height, bool halve, bool outside,
                              const DrawPalette& palette) const
{
    if (width <= 0 || height <= 0 || !mask.values) return;
    design::CoverageGrid grid(width, height);
    const double k = halve ? 0.5 : 1.0;
    // The rows come from the box handles and not from the contours, so the handles must belong to
    // the current region. Halving applies to them and to the vertices alike, or the scan would
    // miss rows: a vertex at (101, 60) is scanned at (50.5, 30).
    const int yFirst = PixelCoord(handles[0].y * k);
    const int yLast = PixelCoord(handles[4].y * k);
    std::vector<design::ScanVertex> scan;
    for (const bool holes : {false, true}) {
        for (const RegionContour& c : region.contours) {
            if (c.hole != holes) continue;
            scan.clear();
            for (const PointD& p : c.vertices) scan.push_back(design::ScanVertex::From(p.x * k, p.y * k));
            design::AccumulatePolygonCoverage(static_cast<int>(scan.size()), scan.data(), yFirst, yLast, width, height,
                                              grid, holes);
        }
    }
    if (outside)
        design::FillAllSpans(grid, mask, width, height, fillColor.Packed(), palette.zoneBackground);
    else
        design::FillCoveredSpans(grid, mask, width, height, fillColor.Packed(), palette.zoneBackground);
}

void HZN_BasicZOI::FillInside(IntMask mask, int width, int height, bool halve, const DrawPalette& palette) const
{
    FillRegion(mask, width, height, halve, false, palette);
}

void HZN_BasicZOI::FillOutside(IntMask mask, int width, int height, bool halve, const DrawPalette& palette) const
{
    FillRegion(mask, width, height, halve, true, palette);
}

void HZN_BasicZOI::Draw(IntMask mask, int width, int height, bool skip, bool halve, const DrawPalette& palette) const
{
    if (width <= 0 || height <= 0) return;
    if (grouped) {
        if (fill) FillInside(mask, width, height, halve, palette);
        if (outline) DrawRegionOutline(mask, width, height, skip, halve);
        if (handlesShown) {
            for (const HomPoint& h : handles)
                design::DrawHandleDisk(h.x, h.y, mask, width, height, palette.handleEdge.Packed(), handleSize, halve,
                                       palette.handleFill.Packed());
        }
        return;
    }
    // The fill goes first so that outlines and handles stay visible on top of it. Outlines are
    // drawn for each shape, with the zone's line width and colour instead of the shape's own.
    if (fill) FillInside(mask, width, height, halve, palette);
    if (outline) {
        for (const auto& s : shapes) s->DrawOutline(mask, width, height, lineWidth, outlineColor.Packed(), skip, halve);
        if (fill) {
            if (const HZN_Shape* sel = Shape(selectedShape))
                sel->DrawOutline(mask, width, height, lineWidth, outlineColor.Packed(), skip, halve);
        }
    }
    for (const auto& s : shapes)
        if (s->selected) s->DrawHandles(mask, width, height, halve, palette);
}

void HZN_BasicZOI::DrawEditing(IntMask mask, int width, int height, bool skip, bool markLast, bool halve,
                               const DrawPalette& palette) const
{
    if (width <= 0 || height <= 0) return;
    if (grouped) {
        if (fill)
            FillInside(mask, width, height, halve, palette);
        else
            DrawRegionOutline(mask, width, height, skip, halve);
    } else {
        if (fill) FillInside(mask, width, height, halve, palette);
        // The last shape is left out because it is taken to be the one still being drawn. Writing
        // i + 1 on the left avoids size() - 1, which would wrap to a huge number for an empty
        // list.
        for (std::size_t i = 0; i + 1 < shapes.size(); ++i) {
            shapes[i]->DrawOutline(mask, width, height, lineWidth, outlineColor.Packed(), skip, halve);
            if (shapes[i]->selected) shapes[i]->DrawHandles(mask, width, height, halve, palette);
        }
    }
    // Only a freehand shape has raw points to show; with any other last shape drawing ends here.
    const auto* drawing = shapes.empty() ? nullptr : dynamic_cast<const HZN_FreehandShape*>(shapes.back().get());
    if (!drawing || drawing->points.empty()) return;
    const std::vector<PointF>& pts = drawing->points;
    const std::uint32_t value = outlineColor.Packed();
    // The stroke is left open: no line joins the last point to the first while the shape is
    // unfinished.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        design::DrawThickLine(PixelCoord(std::floor(pts[i].x)), PixelCoord(std::floor(pts[i].y)),
                              PixelCoord(std::floor(pts[i + 1].x)), PixelCoord(std::floor(pts[i + 1].y)), mask, width,
                              height, lineWidth, value, skip, halve);
    }
    if (markLast) {
        design::DrawHandleDisk(std::floor(pts.back().x), std::floor(pts.back().y), mask, width, height, value, 4, halve,
                               palette.handleFill.Packed());
    }
}

void HZN_BasicZOI::DrawVertexHandle(IntMask mask, int width, int height, int shapeIndex, int vertexIndex, bool halve,
                                    const DrawPalette& palette) const
{
    const HZN_Shape* s = Shape(shapeIndex);
    float x = 0.0f, y = 0.0f;
    // Nothing is drawn if the shape index is out of range or the shape has no such outline point.
    if (!s || !s->GetOutlinePoint(vertexIndex, x, y)) return;
    design::DrawHandleDisk(x, y, mask, width, height, outlineColor.Packed(), 4, halve, palette.handleFill.Packed());
}

}  // namespace brennot
