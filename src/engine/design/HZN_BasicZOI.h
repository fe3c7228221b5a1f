#pragma once
// A zone of interest: shapes combined into one region by the polygon
// clipper (union, intersection, difference, exclusive or), with the exact
// integer point-in-zone test the event evaluation uses, its editing
// handles, number labels, frame bounds and its drawing into integer masks.
//
// Threading: not synchronised. A zone belongs to its channel's arena and is
// read and changed only under that channel's engine lock.

#include "engine/design/HZN_Shape.h"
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

/// Kind codes of zones, as stored in settings files.
enum ZoneKind : std::int32_t {
    kZoneBasic = 4,
    kZoneDynamic = 5,
    kZoneArena = 6,
};

/// The number label of one outer contour of a region.
struct ZoneLabel {
    Transform2D first;   // first digit
    Transform2D second;  // second digit; zero for one-digit numbers
    HomPoint anchor;
};

class HZN_BasicZOI {
public:
    explicit HZN_BasicZOI(std::int32_t channel);
    virtual ~HZN_BasicZOI();
    HZN_BasicZOI(const HZN_BasicZOI&) = delete;
    HZN_BasicZOI& operator=(const HZN_BasicZOI&) = delete;

    /// Sets the zone's line width only (not that of its shapes).
    virtual void SetLineWidth(std::int32_t width);
    /// The zone test: the point is in the zone when it lies inside more of
    /// the region's outer contours than of its hole contours, each contour
    /// tested with the integer even-odd rule of HZN_Shape::ContainsPoint.
    virtual bool ContainsPoint(std::int32_t x, std::int32_t y) const;
    /// Sets the zone's handle size and that of every shape.
    virtual void SetHandleSize(std::int32_t size);
    /// Scales every shape, rebuilds the region and clears the shape selection.
    virtual void Scale(float fx, float fy);

    // Shapes.
    int ShapeCount() const { return static_cast<int>(shapes.size()); }
    /// Shape n, or null for an index out of range.
    HZN_Shape* Shape(int n) const;
    /// Appends a shape (the zone owns it) and returns it. The region is not
    /// rebuilt: the caller rebuilds once the shape is complete.
    HZN_Shape* AddShape(std::unique_ptr<HZN_Shape> shape);
    /// Deletes shape n, closes the gap, deselects and rebuilds the region.
    /// False for an index out of range.
    bool RemoveShape(int n);
    /// Deletes every shape (last first), deselects and rebuilds the region.
    void RemoveAllShapes();
    void ClearShapeSelection();

    // Region.
    /// Combines the shapes into the region: the first shape alone, then each
    /// further shape by its combine operation; shapes with an operation
    /// outside 0-3 do not take part (a second shape with such an operation
    /// leaves the region empty before the third is applied). Then UpdateHandles.
    void RebuildRegion();
    /// Label records, centre and the eight handles from the outer contours.
    void UpdateHandles();
    /// The region's handle box clamped to the frame; all -1 for an empty
    /// region or one that lies wholly outside the frame.
    void UpdateFrameBounds(int frameWidth, int frameHeight);
    /// True when all four bounds are greater than 0.
    bool HasPositiveBounds() const;

    // Editing queries of the video view.
    /// Which shapes (ungrouped) or whether the region (grouped) contains the point.
    bool HitTest(float x, float y, int& first, int& count) const;
    /// HZN_Shape::FindHandle of shape n when it exists and is selected, else -1.
    int FindShapeHandle(int x, int y, int n) const;
    /// HZN_Shape::FindOutlineVertex of shape n when it is a polygon, else -1.
    int FindPolygonVertex(float x, float y, int n) const;
    /// Whether the point lies within 3 pixels of a shape outline (ungrouped,
    /// n = that shape) or of a region edge (grouped, n = -1).
    bool FindOutlineNear(int x, int y, int& n) const;
    /// Whether the bounds box moved by (x - x0, y - y0) stays in the frame,
    /// or moves back towards it on the first axis that leaves it.
    bool MovedBoundsFitFrame(float x, float y, float x0, float y0, int width, int height) const;
    /// For a zone whose first shape is a polygon: whether the segment
    /// crosses an edge of a region contour (closing edges included, parallel
    /// edges skipped). False otherwise and for an empty region.
    bool SegmentCrossesRegion(float x1, float y1, float x2, float y2) const;

    // Drawing into integer masks (width and height of the mask; halve draws
    // into a half-size mask).
    void Draw(IntMask mask, int width, int height, bool skip, bool halve, const DrawPalette& palette) const;
    void DrawEditing(IntMask mask, int width, int height, bool skip, bool markLast, bool halve,
                     const DrawPalette& palette) const;
    void DrawVertexHandle(IntMask mask, int width, int height, int shapeIndex, int vertexIndex, bool halve,
                          const DrawPalette& palette) const;
    void DrawRegionOutline(IntMask mask, int width, int height, bool skip, bool halve) const;
    /// Fills the region with the fill colour, holes with the background value.
    void FillInside(IntMask mask, int width, int height, bool halve, const DrawPalette& palette) const;
    /// Fills everything outside the region with the fill colour and the
    /// region with the background value (the shading outside an arena).
    void FillOutside(IntMask mask, int width, int height, bool halve, const DrawPalette& palette) const;

    // Fields, in their stored order.
    std::int32_t kind = kZoneBasic;
    std::string name;
    std::string shortName;
    bool grouped = false;
    bool hidden = false;
    std::int32_t lineWidth = 2;
    std::int32_t channel = 0;
    std::int32_t selectedShape = -1;
    std::int32_t threshold = 10;  // dwell threshold in frames
    bool outline = true;
    bool fill = false;
    std::int32_t number = 0;
    std::vector<std::unique_ptr<HZN_Shape>> shapes;
    ZoneRegion region;
    float centerX = 0.0f;
    float centerY = 0.0f;
    std::array<HomPoint, 8> handles{};
    bool handlesShown = false;
    std::int32_t handleSize = 4;
    ZoneColor outlineColor{0, 255, 0, 255};
    ZoneColor fillColor{128, 255, 128, 255};
    float fillOpacity = 0.5f;
    std::vector<ZoneLabel> labels;
    std::int32_t boundsRight = -1;
    std::int32_t boundsBottom = -1;
    std::int32_t boundsLeft = -1;
    std::int32_t boundsTop = -1;

protected:
    HZN_BasicZOI(std::int32_t kind, std::int32_t channel);
    void FillRegion(IntMask mask, int width, int height, bool halve, bool outside, const DrawPalette& palette) const;
};

}  // namespace brennot
