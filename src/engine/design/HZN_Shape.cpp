/*
 * Carries what the outlined shapes share: placing unit points in the frame, drawing, hit testing
 * and scaling. RebuildFrom derives the outline, transforms, handles and label placement from the
 * centre, half sizes and angle, and the drawing and hit tests read these derived values. After a
 * change to the geometry, Rebuild must therefore run before they are used; Scale does this itself.
 */
#include "engine/design/HZN_Shape.h"

#include "engine/design/RasterPrimitives.h"

#include <cmath>

namespace brennot {

HZN_Shape::HZN_Shape(std::int32_t kind, std::int32_t channel, float cx, float cy, float hw, float hh, float angle,
                     std::int32_t op, std::int32_t label, std::int32_t lineWidth)
    : kind(kind),
      centerX(cx),
      centerY(cy),
      angle(angle),
      labelNumber(label),
      lineWidth(lineWidth),
      channel(channel),
      combineOperation(op),
      halfWidth(hw),
      halfHeight(hh)
{
}

std::string HZN_Shape::GetTypeName(int kind)
{
    switch (kind) {
    case kShapeCircle: return "Circle";
    case kShapeEllipse: return "Ellipse";
    case kShapeRectangle: return "Rectangle";
    case kShapePolygon: return "Polygon";
    default: return "N/A";
    }
}

// Copies the derived values as well as the geometry, so a clone matches its source without a
// rebuild. A field added to the base must be added here too, or clones keep the value their
// constructor gave it.
void HZN_Shape::CopyBaseFrom(const HZN_Shape& o)
{
    kind = o.kind;
    centerX = o.centerX;
    centerY = o.centerY;
    angle = o.angle;
    labelNumber = o.labelNumber;
    lineWidth = o.lineWidth;
    handleSize = o.handleSize;
    channel = o.channel;
    outline = o.outline;
    pointCount = o.pointCount;
    handles = o.handles;
    selected = o.selected;
    inverseTransform = o.inverseTransform;
    forwardTransform = o.forwardTransform;
    combineOperation = o.combineOperation;
    labelTransform1 = o.labelTransform1;
    labelTransform2 = o.labelTransform2;
    labelAnchor = o.labelAnchor;
    halfWidth = o.halfWidth;
    halfHeight = o.halfHeight;
}

void HZN_Shape::RebuildFrom(const std::vector<std::array<float, 2>>& unitPoints)
{
    using T = Transform2D;
    // Scaling comes first, while the axes are still the shape's own; rotation follows about the
    // origin, and the move to the centre is last. Another order would skew a rotated shape or
    // swing its centre away.
    forwardTransform = T::Multiply(T::Multiply(T::MakeScale(halfWidth, halfHeight), T::MakeRotation(angle)),
                                   T::MakeTranslation(centerX, centerY));
    outline.resize(unitPoints.size());
    for (std::size_t i = 0; i < unitPoints.size(); ++i) {
        const HomPoint p = forwardTransform.TransformPoint(unitPoints[i][0], unitPoints[i][1], 1.0f);
        outline[i] = PointD{p.x, p.y};
    }
    pointCount = static_cast<std::int32_t>(outline.size());
    // The inverse stretches the local y axis so that an ellipse becomes a circle of radius
    // halfWidth. With half sizes 40 and 20, r is 2, and a point 20 from the centre along y lands
    // at 40. A zero half height takes 1 to avoid the division.
    const float r = halfHeight > 0.0f ? halfWidth / halfHeight : 1.0f;
    inverseTransform = T::Multiply(T::Multiply(T::MakeTranslation(-centerX, -centerY), T::MakeRotation(-angle)),
                                   T::MakeScale(1.0f, r));

    // Leaves out the scale, so the handle margin and label inset below stay in pixels whatever the
    // shape's size.
    const T place = T::Multiply(T::MakeRotation(angle), T::MakeTranslation(centerX, centerY));
    // The handles sit outside the box by handleSize: a half width of 50 and a size of 4 put them
    // 54 from the centre. Even indices are corners and odd ones edge middles, an order FitsInFrame
    // relies on.
    const float gx = static_cast<float>(handleSize) + halfWidth;
    const float gy = static_cast<float>(handleSize) + halfHeight;
    const float local[8][2] = {{-gx, -gy}, {0, -gy}, {gx, -gy}, {gx, 0}, {gx, gy}, {0, gy}, {-gx, gy}, {-gx, 0}};
    for (int i = 0; i < 8; ++i) handles[i] = place.TransformPoint(local[i][0], local[i][1], 1.0f);

    // Two line widths in from the left edge, on the shape's own horizontal axis: a half width of
    // 50 and a line width of 2 give -46.
    labelAnchor = place.TransformPoint(2.0f * static_cast<float>(lineWidth) - halfWidth, 0.0f, 1.0f);
    PlaceNumberLabel(labelAnchor, kLabelScale, labelNumber + 1, labelTransform1, labelTransform2);
}

// The floor of 1 keeps a shrunken shape from collapsing: a half width of 10 scaled by 0.05 becomes
// 1, not 0.5. The virtual Rebuild then lets each kind use its own unit points.
void HZN_Shape::Scale(float fx, float fy)
{
    centerX = std::max(centerX * fx, 1.0f);
    centerY = std::max(centerY * fy, 1.0f);
    halfWidth = std::max(halfWidth * fx, 1.0f);
    halfHeight = std::max(halfHeight * fy, 1.0f);
    Rebuild();
}

void HZN_Shape::DrawOutline(IntMask mask, int width, int height, int thickness, std::uint32_t value, bool skip,
                            bool halve) const
{
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PointD& a = outline[i];
        // The modulo joins the last point back to the first, closing the outline.
        const PointD& b = outline[(i + 1) % n];
        design::DrawThickLine(PixelCoord(a.x), PixelCoord(a.y), PixelCoord(b.x), PixelCoord(b.y), mask, width, height,
                              thickness, value, skip, halve);
    }
}

// Tests the polygon outline, so an ellipse is judged by its straight edges and not by its exact
// curve.
bool HZN_Shape::ContainsPoint(std::int32_t x, std::int32_t y) const { return EvenOddContains(outline, x, y); }

// On a bad index x and y are left as the caller set them.
bool HZN_Shape::GetOutlinePoint(int n, float& x, float& y) const
{
    if (n < 0 || n >= static_cast<int>(outline.size())) return false;
    x = static_cast<float>(outline[n].x);
    y = static_cast<float>(outline[n].y);
    return true;
}

void HZN_Shape::DrawHandles(IntMask mask, int width, int height, bool halve, const DrawPalette& palette) const
{
    for (const HomPoint& h : handles)
        design::DrawHandleDisk(h.x, h.y, mask, width, height, palette.handleEdge.Packed(), handleSize, halve,
                               palette.handleFill.Packed());
}

int HZN_Shape::FindOutlineVertex(float x, float y) const
{
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (std::fabs(outline[i].x - x) < 4.0 && std::fabs(outline[i].y - y) < 4.0) return static_cast<int>(i);
    }
    return -1;
}

int HZN_Shape::FindHandle(int x, int y) const
{
    for (int i = 0; i < 8; ++i) {
        const int hx = PixelCoord(handles[i].x), hy = PixelCoord(handles[i].y);
        // Both tests allow 4 pixels, whatever handleSize is. Where the handles of a small shape
        // lie close together, the lowest index wins.
        if (std::abs(hy - y) <= 4 && std::abs(hx - x) < 5) return i;
    }
    return -1;
}

bool HZN_Shape::VertexDiffers(float x, float y, int n) const
{
    if (n < 0 || n >= static_cast<int>(outline.size())) return false;
    return std::fabs(outline[n].x - x) > 1.0 || std::fabs(outline[n].y - y) > 1.0;
}

bool HZN_Shape::IsNearOutline(int x, int y) const { return PolylineNear(outline, x, y); }

bool HZN_Shape::VertexEdgesCross(int n) const
{
    const int count = static_cast<int>(outline.size());
    // With fewer than 4 vertices, each edge shares an endpoint with the others, so there is
    // nothing to compare.
    if (n < 0 || n >= count || count < 4) return false;
    const int prev = (n + count - 1) % count, next = (n + 1) % count;
    const int edges[2][2] = {{prev, n}, {n, next}};
    for (const auto& e : edges) {
        const PointD& a = outline[e[0]];
        const PointD& b = outline[e[1]];
        for (int j = 0; j < count; ++j) {
            const int k = (j + 1) % count;
            // Edges that share an endpoint meet there by design and are skipped. With 5 vertices
            // and n = 0, edge 4-0 is compared only with 1-2 and 2-3.
            if (j == e[0] || j == e[1] || k == e[0] || k == e[1]) continue;
            if (SegmentsCross(a.x, a.y, b.x, b.y, outline[j].x, outline[j].y, outline[k].x, outline[k].y)) return true;
        }
    }
    return false;
}

bool HZN_Shape::FitsInFrame(float x, float y, int width, int height) const
{
    // Measured between corner handles, so for an unrotated shape the handle margin counts: a half
    // width of 50 with a handle size of 4 needs 54 pixels on each side.
    const int hw = PixelCoord((handles[2].x - handles[0].x) * 0.5f);
    const int hh = PixelCoord((handles[4].y - handles[0].y) * 0.5f);
    // A position over a border is still accepted if it moves back inward from the current centre,
    // so a shape already outside can be dragged in. The first border crossed decides, and the
    // later ones are not checked.
    if (x - hw < 0) return x > centerX;
    if (x + hw >= width) return x < centerX;
    if (y - hh < 0) return y > centerY;
    if (y + hh >= height) return y < centerY;
    return true;
}

}  // namespace brennot
