// Track trails: the per-object ring of the last points and the partial-track
// image with its per-pixel reference counts, and the whole-track segments.

#include <algorithm>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/TrackOverlay.h"

namespace brennot {

namespace {

int ClampCap(int cap) { return HZN_VisualizStruct::ClampPoints(cap); }

}  // namespace

void TrackOverlay::DrawNewSegment(HZN_TrackObject& o, int i, int j, const ArenaView* arena)
{
    DrawTrailSegment(o, i, j, o.trackColor.Packed(), o.cogColor.scalar, arena);
}

// Retraces the segment in the background colour. This undoes the drawing only if the ends, their
// order and the line width are the same as then, since DrawTrailLine must hit the same pixels to
// lower their counts.
void TrackOverlay::EraseSegment(HZN_TrackObject& o, int i, int j, const ArenaView* arena)
{
    const HZN_VisualizStruct& v = Vis();
    DrawTrailSegment(o, i, j, v.trailBackground.Packed(), v.trailBackground.scalar, arena);
}

void TrackOverlay::EraseSegments(HZN_TrackObject& o, int fromJ, int toJ, const ArenaView* arena)
{
    for (int j = fromJ; j <= toJ; ++j) EraseSegment(o, j - 1, j, arena);
}

// These settings decide which pixels a segment covers, so after a change the old segments can no
// longer be retraced. The shared image is cleared at once and the generation moves on; each object
// empties its ring when its next point arrives and finds the older generation.
void TrackOverlay::CheckTrailSettings(HZN_TrackObject& o)
{
    const HZN_VisualizStruct& v = Vis();
    const std::array<int, 6> now{v.TrackLineWidth(),        DisplayReductionFactor() > 1 ? 1 : 0,
                                 v.showTrackPoints ? 1 : 0, v.centreMarkShape,
                                 v.centreMarkSize,          v.CentreLineWidth()};
    if (now != trailSettings_) {
        trailSettings_ = now;
        ClearPartialTrack();
        ++trailGeneration_;
    }
    if (o.trailGeneration != trailGeneration_) {
        o.trailHead = 0;
        o.trailTail = 0;
        o.trailRestart = true;
        o.trailGeneration = trailGeneration_;
    }
}

// The ring holds the points from trailTail (oldest) to trailHead (newest), both included. Equal
// indices mean one point, or none while trailRestart is set. The length in use is stored in the
// visual settings, and a differing request goes to GrowTrail or ShrinkTrail, which also take in p.
void TrackOverlay::AddTrailPoint(HZN_TrackObject& o, PackedPoint p, const ArenaView* arena)
{
    HZN_VisualizStruct& v = Vis();
    if (!v.connectTrackPoints && !v.showTrackPoints) return;
    if (v.wholeTrackShown) return;
    CheckTrailSettings(o);
    const int req = v.PointsToShow();
    v.trailLength = ClampCap(v.trailLength);
    // An empty ring takes the requested length at once: there is nothing to
    // grow or shrink, and sliding it would erase segments never drawn.
    if (o.trailRestart && o.trailHead == o.trailTail) v.trailLength = req;
    const int cap = v.trailLength;
    if (cap < req) {
        GrowTrail(o, p, arena);
        return;
    }
    if (cap > req) {
        ShrinkTrail(o, p, arena);
        return;
    }
    auto& ring = o.trail;
    if (o.trailTail == o.trailHead && o.trailRestart) {
        ring[static_cast<std::size_t>(o.trailHead)] = p;
        o.trailRestart = false;
    } else if ((o.trailTail < o.trailHead && o.trailHead < cap - 1) ||
               (o.trailHead == o.trailTail && !o.trailRestart)) {
        ++o.trailHead;
        ring[static_cast<std::size_t>(o.trailHead)] = p;
        DrawNewSegment(o, o.trailHead - 1, o.trailHead, arena);
    } else {
        SlideTrail(o, p, arena);
    }
}

// The old tail segment must be erased before p is stored, because in a full ring p takes the slot
// of the dropped point. With length 5, tail 0 and head 4, the tail moves to 1 and 0-1 is erased,
// then p goes into slot 0 and 4-0 is drawn.
void TrackOverlay::SlideTrail(HZN_TrackObject& o, PackedPoint p, const ArenaView* arena)
{
    const int cap = ClampCap(Vis().trailLength);
    const int t = o.trailTail;
    o.trailTail = t >= cap - 1 ? 0 : t + 1;
    EraseSegment(o, t, o.trailTail, arena);
    const int h = o.trailHead;
    o.trailHead = h >= cap - 1 ? 0 : h + 1;
    o.trail[static_cast<std::size_t>(o.trailHead)] = p;
    DrawNewSegment(o, h, o.trailHead, arena);
}

// Only the new segment is drawn: the others stay in the image, and moving their points to other
// slots does not change the pixels.
void TrackOverlay::GrowTrail(HZN_TrackObject& o, PackedPoint p, const ArenaView* arena)
{
    HZN_VisualizStruct& v = Vis();
    const int cap = ClampCap(v.trailLength);
    const int req = v.PointsToShow();
    auto& ring = o.trail;
    if (o.trailHead >= o.trailTail) {
        v.trailLength = req;
        ++o.trailHead;
        ring[static_cast<std::size_t>(o.trailHead)] = p;
        DrawNewSegment(o, o.trailHead - 1, o.trailHead, arena);
        return;
    }
    // Wrapped: unroll so that the oldest entry comes first.
    std::array<PackedPoint, HZN_TrackObject::kTrailCapacity> unrolled{};
    int n = 0;
    // With length 5, tail 3 and head 2 the order becomes 3, 4, 0, 1, 2, and p goes to slot 5.
    for (int i = o.trailTail; i < cap; ++i) unrolled[static_cast<std::size_t>(n++)] = ring[static_cast<std::size_t>(i)];
    for (int i = 0; i <= o.trailHead; ++i) unrolled[static_cast<std::size_t>(n++)] = ring[static_cast<std::size_t>(i)];
    ring = unrolled;
    o.trailHead = n;
    o.trailTail = 0;
    ring[static_cast<std::size_t>(o.trailHead)] = p;
    DrawNewSegment(o, o.trailHead - 1, o.trailHead, arena);
    v.trailLength = req;
}

// Drops the oldest points until at most req are left, then takes in p. Every erase comes before
// moveDown, as EraseSegment reads the points from their old slots. trailLength must be set before
// SlideTrail, which takes its wrap limit from it.
void TrackOverlay::ShrinkTrail(HZN_TrackObject& o, PackedPoint p, const ArenaView* arena)
{
    HZN_VisualizStruct& v = Vis();
    const int cap = ClampCap(v.trailLength);
    const int req = v.PointsToShow();
    auto& ring = o.trail;
    auto moveDown = [&](int from, int count, int to) {
        std::copy(ring.begin() + from, ring.begin() + from + count, ring.begin() + to);
    };
    if (o.trailHead < o.trailTail) {
        const int tail = o.trailTail;
        // Length 10 to 6 with tail 3 and head 2: segments 3-4 to 6-7 are erased and slots 7 to 9
        // move to 3 to 5, so the ring stays wrapped, now at the new length.
        if (tail < req) {
            EraseSegments(o, tail + 1, tail + cap - req, arena);
            moveDown(tail + cap - req, req - tail, tail);
        } else if (tail == req) {
            EraseSegments(o, tail + 1, cap - 1, arena);
            EraseSegment(o, cap - 1, 0, arena);
            o.trailTail = 0;
        } else {
            EraseSegments(o, tail + 1, cap - 1, arena);
            EraseSegment(o, cap - 1, 0, arena);
            const int n = std::max(0, o.trailHead - req + 1);
            EraseSegments(o, 1, n, arena);
            moveDown(n, req, 0);
            o.trailTail = 0;
            o.trailHead = req - 1;
        }
        v.trailLength = req;
        SlideTrail(o, p, arena);
        return;
    }
    // Not wrapped. After a short ring slid (below), its oldest point is no
    // longer at 0: the points are tail..head.
    if (o.trailHead - o.trailTail + 1 < req) {
        v.trailLength = req;
        if (o.trailHead == o.trailTail) {
            // A single point: sliding would draw a segment from the point it
            // drops, and nothing would ever erase it. The ring grows instead.
            ++o.trailHead;
            ring[static_cast<std::size_t>(o.trailHead)] = p;
            DrawNewSegment(o, o.trailHead - 1, o.trailHead, arena);
            return;
        }
        SlideTrail(o, p, arena);
        return;
    }
    if (o.trailTail == 0 && o.trailHead == cap) EraseSegment(o, cap - 1, 0, arena);
    // The segments before the tail were erased when it passed them: erasing
    // them again would clear pixels that newer segments still cover.
    const int n = o.trailHead - req + 1;
    EraseSegments(o, o.trailTail + 1, n, arena);
    moveDown(n, req, 0);
    o.trailTail = 0;
    o.trailHead = req - 1;
    v.trailLength = req;
    SlideTrail(o, p, arena);
}

// Drawing and erasing both pass these tests, so while the arena stays the same a segment skipped
// when it was new is skipped again when it leaves the trail, and no count drops for it. A
// coordinate below 1 or an end outside the arena leaves a gap in the trail.
void TrackOverlay::DrawTrailSegment(const HZN_TrackObject& o, int i, int j, std::uint32_t packedColour,
                                    const cv::Scalar& scalarColour, const ArenaView* arena)
{
    if (partialTrack_.empty() || i < 0 || j < 0 || i >= HZN_TrackObject::kTrailCapacity ||
        j >= HZN_TrackObject::kTrailCapacity)
        return;
    const PackedPoint p1 = o.trail[static_cast<std::size_t>(i)];
    const PackedPoint p2 = o.trail[static_cast<std::size_t>(j)];
    if (p1.x < 1 || p1.y < 1 || p2.x < 1 || p2.y < 1) return;
    if (arena != nullptr && arena->HasShapes()) {
        if (arena->SegmentCrossesRegion(p1.x, p1.y, p2.x, p2.y) || !arena->ContainsPoint(p1.x, p1.y) ||
            !arena->ContainsPoint(p2.x, p2.y))
            return;
    }
    DrawTrackSegment(p1, p2, partialTrack_.data(), referenceCounts_.data(), partialTrackHeader_, packedColour,
                     scalarColour, Vis().TrackLineWidth(), arena);
}

void TrackOverlay::DrawTrackSegment(PackedPoint p1, PackedPoint p2, std::uint8_t* buffer, std::int16_t* counts,
                                    cv::Mat& header, std::uint32_t packedColour, const cv::Scalar& scalarColour,
                                    int lineWidth, const ArenaView* arena)
{
    const HZN_VisualizStruct& v = Vis();
    // Only whether the reduction is above 1 matters, which is why CheckTrailSettings stores just
    // that.
    const int w = DisplayReductionFactor() > 1 ? lineWidth * 2 : lineWidth;
    std::uint32_t colour = packedColour;
    // Black must stay black, or an erase would be recoloured; a colour with a zero component, such
    // as pure red, also keeps its value.
    const bool allComponents = (colour & 0xFF) && ((colour >> 8) & 0xFF) && ((colour >> 16) & 0xFF);
    if (arena != nullptr && arena->ZoneCount() > 0 && allComponents && (v.connectTrackPoints || v.showTrackPoints) &&
        v.wholeTrackShown && v.colorTrackByZone) {
        // Both ends must lie in the zone. The loop runs on, so the last matching zone gives the
        // colour.
        for (int z = 0; z < arena->ZoneCount(); ++z) {
            if (arena->ZoneKind(z) != 4) continue;
            if (!arena->ZoneContainsPoint(z, p1.x, p1.y) || !arena->ZoneContainsPoint(z, p2.x, p2.y)) continue;
            std::uint8_t b = 0, g = 0, r = 0;
            arena->ZoneColor(z, b, g, r);
            colour = (colour & 0xFF000000u) | b | (static_cast<std::uint32_t>(g) << 8) |
                     (static_cast<std::uint32_t>(r) << 16);
        }
    }
    DrawTrailLine(p1.x, p1.y, p2.x, p2.y, buffer, counts, w, colour);
    // The mark sits on the first, older end; the newest point gets its own with the following
    // segment.
    if (v.showTrackPoints && !header.empty())
        DrawMark(header, p1.x, p1.y, v.centreMarkSize, v.centreMarkShape, v.CentreLineWidth(), scalarColour);
}

// A wide line is a set of parallel one-pixel lines, shifted in y for flat segments and in x for
// steep ones. The shift changes sign with the direction, so from width 2 on swapped ends give
// other pixels.
void TrackOverlay::DrawTrailLine(int x1, int y1, int x2, int y2, std::uint8_t* buffer, std::int16_t* counts, int width,
                                 std::uint32_t packedColour)
{
    const std::uint8_t b = static_cast<std::uint8_t>(packedColour);
    const std::uint8_t g = static_cast<std::uint8_t>(packedColour >> 8);
    const std::uint8_t r = static_cast<std::uint8_t>(packedColour >> 16);
    const bool flat = std::abs(y1 - y2) < std::abs(x2 - x1);
    for (int k = 0; k < width; ++k) {
        int sx, sy, ex, ey;
        if (flat) {
            const int s = x1 <= x2 ? k : -k;
            sx = x1;
            sy = y1 + s;
            ex = x2;
            ey = y2 + s;
        } else {
            const int s = y2 < y1 ? k : -k;
            sx = x1 + s;
            sy = y1;
            ex = x2 + s;
            ey = y2;
        }
        const int dx = std::abs(ex - sx);
        const int dy = std::abs(ey - sy);
        const int stepX = ex >= sx ? 1 : -1;
        const int stepY = ey >= sy ? 1 : -1;
        int x = sx, y = sy;
        PlotTrailPixel(x, y, buffer, counts, r, g, b);
        if (dx < dy) {
            // Integer Bresenham: with dx = 2 and dy = 5, e runs -1, 3, -3, 1, -5 and x moves on
            // the two positive values.
            int e = 2 * dx - dy;
            for (int i = 0; i < dy; ++i) {
                y += stepY;
                if (e >= 1) {
                    x += stepX;
                    e += 2 * (dx - dy);
                } else {
                    e += 2 * dx;
                }
                PlotTrailPixel(x, y, buffer, counts, r, g, b);
            }
        } else {
            int e = 2 * dy - dx;
            for (int i = 0; i < dx; ++i) {
                x += stepX;
                if (e >= 1) {
                    y += stepY;
                    e += 2 * (dy - dx);
                } else {
                    e += 2 * dy;
                }
                PlotTrailPixel(x, y, buffer, counts, r, g, b);
            }
        }
    }
}

// Counts how many line passes cover a pixel; black means erase. Where two segments cross the count
// is 2; erasing one leaves 1, and the colour stays until the second is erased. Row 0 and column 0
// are never written, nor is the fourth byte of a pixel.
void TrackOverlay::PlotTrailPixel(int x, int y, std::uint8_t* buffer, std::int16_t* counts, std::uint8_t r,
                                  std::uint8_t g, std::uint8_t b)
{
    if (buffer == nullptr || x <= 0 || x >= width_ || y <= 0 || y >= height_) return;
    const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
    std::uint8_t* p = buffer + i * 4;
    if (counts != nullptr) {
        if (r || g || b) {
            if (counts[i] < INT16_MAX) ++counts[i];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        } else {
            // Never below zero: erasing a pixel that no segment covers clears it.
            if (counts[i] > 0) --counts[i];
            if (counts[i] == 0) p[0] = p[1] = p[2] = 0;
        }
        return;
    }
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

}  // namespace brennot
