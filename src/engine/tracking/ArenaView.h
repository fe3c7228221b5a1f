#pragma once
// What the overlay and the trackers ask of a channel's arena: whether it has
// shapes, point and segment tests, and its zones for colouring the track.
// The channel engine adapts its arena to this interface.
//
// Threading: called under the owning engine's lock only.

#include <cstdint>

namespace cv {
class Mat;
}

namespace brennot {

/// What a dynamic zone follows: an LED (LED tracking) or a colour marker.
enum class FollowedKind { kLed, kMarker };

class ArenaView {
public:
    virtual ~ArenaView() = default;
    /// At least one shape.
    virtual bool HasShapes() const = 0;
    virtual bool ContainsPoint(int x, int y) const = 0;
    /// True when the segment leaves or crosses the arena's region.
    virtual bool SegmentCrossesRegion(int x1, int y1, int x2, int y2) const = 0;
    /// Region contours of the arena (for clipping fills): at least one.
    virtual bool HasRegionContour() const { return HasShapes(); }

    virtual int ZoneCount() const { return 0; }
    /// Kind 4 is a basic zone.
    virtual int ZoneKind(int /*zone*/) const { return -1; }
    virtual bool ZoneContainsPoint(int /*zone*/, int /*x*/, int /*y*/) const { return false; }
    /// The zone's colour bytes.
    virtual void ZoneColor(int /*zone*/, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) const { b = g = r = 0; }

    /// Moves every dynamic zone that follows object `index` of `kind` (and
    /// has a shape) to (x, y); with a drawing target, draws each zone's
    /// follow circle there at (px, py). Returns how many zones moved. A view
    /// that cannot edit the arena moves nothing.
    virtual int FollowObject(FollowedKind /*kind*/, int /*index*/, float /*x*/, float /*y*/, cv::Mat* /*target*/,
                             int /*px*/, int /*py*/)
    {
        return 0;
    }
    /// Whether some dynamic zone follows object `index` of `kind`.
    virtual bool IsObjectFollowed(FollowedKind /*kind*/, int /*index*/) const { return false; }
};

}  // namespace brennot
