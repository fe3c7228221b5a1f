#pragma once
// Geometric shapes drawn by the user on the video image: circles, ellipses,
// rectangles and freehand polygons. A shape keeps its geometry, its outline
// polygon in frame pixels (x right, y down, never clamped to the frame), its
// eight editing handles and the placement of its number label.
//
// Threading: shapes are not synchronised. They belong to a zone, which
// belongs to a channel's arena; every access happens under that channel's
// engine lock.

#include "engine/design/IntMask.h"
#include "engine/design/Transform2D.h"
#include "engine/design/ZoneColor.h"
#include "engine/design/ZoneRegion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brennot {

/// Kind codes of shapes, as stored in settings files.
enum ShapeKind : std::int32_t {
    kShapeCircle = 0,
    kShapeEllipse = 1,
    kShapeRectangle = 2,
    kShapePolygon = 3,
};

class HZN_Shape {
public:
    virtual ~HZN_Shape() = default;
    HZN_Shape(const HZN_Shape&) = delete;
    HZN_Shape& operator=(const HZN_Shape&) = delete;

    /// "Circle", "Ellipse", "Rectangle", "Polygon", or "N/A" for another code.
    static std::string GetTypeName(int kind);

    /// Multiplies centre and half sizes by the factors, raises each of the
    /// four to at least 1 and rebuilds. Used when the frame size changes.
    virtual void Scale(float fx, float fy);
    /// Draws every outline edge, the closing edge included, as a thick line.
    virtual void DrawOutline(IntMask mask, int width, int height, int thickness, std::uint32_t value, bool skip,
                             bool halve) const;
    /// Recomputes the transforms, outline, handles and label from the geometry.
    virtual void Rebuild() = 0;
    /// An exact copy of the shape (geometry, outline, handles, label, flags).
    virtual std::unique_ptr<HZN_Shape> Clone() const = 0;

    /// Even-odd test of the integer point against the outline, half-open in
    /// y: a point on the upper (smaller y) edge is inside, on the lower edge outside.
    bool ContainsPoint(std::int32_t x, std::int32_t y) const;
    /// Outline vertex n; false (outputs untouched) for an index out of range.
    bool GetOutlinePoint(int n, float& x, float& y) const;
    int OutlineSize() const { return static_cast<int>(outline.size()); }

    /// The eight handles as disks of radius `handleSize`.
    void DrawHandles(IntMask mask, int width, int height, bool halve, const DrawPalette& palette) const;

    // Editing queries of the video view.
    /// First outline vertex within 4 pixels in x and y (strictly), else -1.
    int FindOutlineVertex(float x, float y) const;
    /// First handle with |hy - y| <= 4 and |hx - x| < 5 (handle truncated), else -1.
    int FindHandle(int x, int y) const;
    /// Whether outline vertex n differs from (x, y) by more than 1 in x or y.
    /// False for an index out of range.
    bool VertexDiffers(float x, float y, int n) const;
    /// Whether the point lies within 3 pixels of an edge of the open outline
    /// polyline (the closing edge is not tested).
    bool IsNearOutline(int x, int y) const;
    /// Whether one of the two edges meeting at vertex n crosses an outline
    /// edge that shares no vertex with it. Parallel edges never cross.
    bool VertexEdgesCross(int n) const;
    /// Whether the shape's handle box centred at (x, y) fits in the frame, or
    /// moves back towards the inside on the first axis that leaves it.
    bool FitsInFrame(float x, float y, int width, int height) const;

    // Fields, in their stored order.
    std::int32_t kind = 0;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float angle = 0.0f;            // radians
    std::int32_t labelNumber = 0;  // the label shows labelNumber + 1
    std::int32_t lineWidth = 0;
    std::int32_t handleSize = 4;
    std::int32_t channel = 0;
    std::vector<PointD> outline;  // one contour in frame pixels
    std::int32_t pointCount = 0;
    std::array<HomPoint, 8> handles{};
    bool selected = false;
    Transform2D inverseTransform;
    Transform2D forwardTransform;
    std::int32_t combineOperation = 3;  // 0 difference, 1 intersection, 2 xor, 3 union
    Transform2D labelTransform1;
    Transform2D labelTransform2;
    HomPoint labelAnchor;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;

protected:
    HZN_Shape(std::int32_t kind, std::int32_t channel, float cx, float cy, float hw, float hh, float angle,
              std::int32_t op, std::int32_t label, std::int32_t lineWidth);
    /// Rebuild from unit points (x, y) in the shape's own frame.
    void RebuildFrom(const std::vector<std::array<float, 2>>& unitPoints);
    void CopyBaseFrom(const HZN_Shape& other);
};

}  // namespace brennot
