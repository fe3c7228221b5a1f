#include "engine/design/RegionClipper.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace brennot::design {

namespace {

// The clipper works in integers: frame pixels are stored in 1/65536 pixel
// steps, far below anything the integer zone test or the masks can see.
constexpr double kScale = 65536.0;
// Coordinates beyond this (damaged settings, not a drawing) are clamped so
// that the scaled values stay in the clipper's range; NaN becomes 0.
constexpr double kMaxCoordinate = 1.0e7;

ClipperLib::cInt toClipper(double v)
{
    if (!(v == v)) v = 0.0;
    v = std::clamp(v, -kMaxCoordinate, kMaxCoordinate);
    return static_cast<ClipperLib::cInt>(std::llround(v * kScale));
}

ClipperLib::ClipType toClipperType(int op)
{
    switch (op) {
    case kClipDifference: return ClipperLib::ctDifference;
    case kClipIntersection: return ClipperLib::ctIntersection;
    case kClipXor: return ClipperLib::ctXor;
    default: return ClipperLib::ctUnion;
    }
}

ClipperLib::Paths toPaths(const ZoneRegion& region)
{
    ClipperLib::Paths paths;
    paths.reserve(region.contours.size());
    for (const RegionContour& c : region.contours) {
        ClipperLib::Path path;
        path.reserve(c.vertices.size());
        for (const PointD& p : c.vertices) {
            path.emplace_back(toClipper(p.x), toClipper(p.y));
        }
        if (path.size() >= 3) paths.push_back(std::move(path));
    }
    return paths;
}

void appendNode(const ClipperLib::PolyNode& node, ZoneRegion& out)
{
    if (node.Contour.size() >= 3) {
        RegionContour c;
        c.hole = node.IsHole();
        c.vertices.reserve(node.Contour.size());
        for (const ClipperLib::IntPoint& p : node.Contour)
            c.vertices.push_back(PointD{static_cast<double>(p.X) / kScale, static_cast<double>(p.Y) / kScale});
        out.contours.push_back(std::move(c));
    }
    for (const ClipperLib::PolyNode* child : node.Childs) appendNode(*child, out);
}

ZoneRegion execute(ClipperLib::ClipType type, const ZoneRegion& subject, const ZoneRegion& clip)
{
    ClipperLib::Clipper clipper;
    const ClipperLib::Paths s = toPaths(subject);
    const ClipperLib::Paths c = toPaths(clip);
    ClipperLib::PolyTree tree;
    ZoneRegion out;
    try {
        if (!s.empty()) clipper.AddPaths(s, ClipperLib::ptSubject, true);
        if (!c.empty()) clipper.AddPaths(c, ClipperLib::ptClip, true);
    } catch (const ClipperLib::clipperException&) {
        return out;
    }
    try {
        if (!clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) return out;
    } catch (const ClipperLib::clipperException&) {
        return out;  // a region the clipper cannot take is left empty
    }
    for (const ClipperLib::PolyNode* child : tree.Childs) appendNode(*child, out);
    return out;
}

}  // namespace

bool IsValidClipOperation(int op) { return op >= kClipDifference && op <= kClipUnion; }

ZoneRegion ClipRegions(int op, const ZoneRegion& subject, const ZoneRegion& clip)
{
    if (!IsValidClipOperation(op)) return {};
    return execute(toClipperType(op), subject, clip);
}

ZoneRegion NormalizeRegion(const ZoneRegion& region) { return execute(ClipperLib::ctUnion, region, region); }

ZoneRegion UniteRegions(const ZoneRegion& region, const std::vector<const std::vector<PointD>*>& outlines)
{
    // The clipper's own output has no crossings, its outer contours turn one
    // way and its holes the other: read with the non-zero rule, a point lies
    // in the union exactly when it lies in one of the parts.
    ClipperLib::Paths paths = toPaths(region);
    for (const std::vector<PointD>* outline : outlines) {
        ClipperLib::Paths part = toPaths(NormalizeRegion(SingleContour(*outline)));
        for (ClipperLib::Path& p : part) paths.push_back(std::move(p));
    }
    ZoneRegion out;
    if (paths.empty()) return out;
    ClipperLib::Clipper clipper;
    ClipperLib::PolyTree tree;
    try {
        clipper.AddPaths(paths, ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) return out;
    } catch (const ClipperLib::clipperException&) {
        return out;  // a region the clipper cannot take is left empty
    }
    for (const ClipperLib::PolyNode* child : tree.Childs) appendNode(*child, out);
    return out;
}

ZoneRegion SingleContour(const std::vector<PointD>& vertices)
{
    ZoneRegion r;
    r.contours.push_back(RegionContour{vertices, false});
    return r;
}

}  // namespace brennot::design
