#pragma once
// Steps the LED and colour-marker trackers share: the image region of a
// search window, the opening of the level image inside a window, the
// arena test at a resolution, the mirror of one resolution's block into the
// other, the lines between connected objects, the resolution and measures of
// an object's blob, and each object's motion from frame to frame with the
// averaged centre.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/tracking/ArenaView.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/ContourSearch.h"
#include "engine/tracking/HZN_AvCG.h"
#include "engine/tracking/HZN_Frame.h"
#include "engine/tracking/HZN_TrackImages.h"
#include "engine/tracking/HZN_TrackObject.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/tracking/TrackingBlock.h"

namespace brennot::colour_search {

/// The search window of a block as an image region, clipped to the images
/// (a window from a stale area or another frame size never reaches outside).
cv::Rect WindowRect(const TrackingBlock& block, const HZN_TrackImages& images);

/// `erosions` erosions then as many dilations (3 x 3 rectangle) of the plane
/// inside `window`, computed as if the plane were empty outside the window:
/// the work covers the window and a margin of `erosions` pixels only, so its
/// cost follows the window, not the frame. Outside the window the plane is
/// left as it was.
void OpenInWindow(cv::Mat& plane, const cv::Rect& window, int erosions);

/// The arena's point test for a block at 1/scale of the frame size; empty
/// without an arena shape.
ArenaPointTest PointTest(const ArenaView* arena, int scale);

/// Positions, velocity and packed points of `from` scaled into `to`, and the
/// window of `to` predicted with its own size.
void MirrorBlock(const TrackingBlock& from, TrackingBlock& to, float factor, const ArenaPointTest& test);

/// One 8-connected line per connection whose two objects exist among
/// `objectCount` and pass `drawable`, from one packed position to the other.
template <class Drawable, class Position>
void DrawConnections(cv::Mat& layer, const CMrkConnect* connections, int objectCount, int lineWidth,
                     Drawable&& drawable, Position&& position)
{
    if (connections == nullptr || layer.empty()) return;
    for (int n = 0; n < connections->GetCount(); ++n) {
        if (!connections->IsValidConnection(n, objectCount)) continue;
        const MarkerConnection& c = *connections->Entry(n);
        if (!drawable(c.firstMarker) || !drawable(c.secondMarker)) continue;
        cv::line(layer, position(c.firstMarker), position(c.secondMarker), c.scalar, std::max(lineWidth, 1),
                 cv::LINE_8);
    }
}

// ---- Resolution and measures of an LED's or marker's blob --------------------

/// The resolution `o` is searched at this frame: its own rule over the
/// overlay's image sizes, full resolution without a half-size frame.
void ChooseResolution(HZN_TrackObject& o, const TrackOverlay& overlay);

/// Whether a selected object wants the half-size frame; none without an overlay.
template <class Object, std::size_t N>
bool AnyWantsHalfResolution(const std::array<Object, N>& objects, const TrackOverlay* overlay)
{
    if (overlay == nullptr) return false;
    const HZN_TrackImages& t = overlay->trackImages;
    for (const Object& o : objects)
        if (o.selected && o.UseHalfResolution(t.HalfWidth(), t.HalfHeight(), t.QuarterWidth(), t.QuarterHeight()))
            return true;
    return false;
}

/// Whether a selected, found object covers more than a quarter of the frame
/// (the pixel count of `frame`, else of the overlay's images; with neither,
/// any area counts).
template <class Object, std::size_t N>
bool AnyLargerThanQuarterFrame(const std::array<Object, N>& objects, const HZN_Frame* frame,
                               const TrackOverlay* overlay)
{
    const int quarter = frame != nullptr ? frame->pixelCount / 4
                                         : (overlay ? overlay->trackImages.PixelCount() / 4 : 0);
    for (const Object& o : objects)
        if (o.selected && o.found && o.full.area > quarter) return true;
    return false;
}

/// The planes a window's search writes (grey, level, result, single blob,
/// work), cleared inside window `r`.
void ClearWindowPlanes(HZN_TrackImages& images, const cv::Rect& r);

/// The level plane (`work2`) inside window `r`, masked by the arena when
/// `maskActive` and the images hold a mask, into the result plane.
void KeepLevel(HZN_TrackImages& images, const cv::Rect& r, bool maskActive);

/// The contours of the result plane inside window `r` into `found` (none for
/// an empty window), copied into the overlay's contour set `set`, whose
/// offset is the window origin at full resolution and none at half.
ContourSet& SearchContours(ContourSearch& search, std::vector<std::vector<cv::Point>>& found, TrackOverlay& overlay,
                           HZN_TrackImages& images, const cv::Rect& r, bool half, int set);

/// The ellipse of `contour`, contour `index` of `cs` found in window `r`:
/// the blob filled into the single-blob plane and fitted for `target`, whose
/// working window is put at the window origin (its resolution already set).
void FitBlobEllipse(TrackOverlay& overlay, HZN_TrackImages& images, const ContourSet& cs, int index, const cv::Rect& r,
                    HZN_TrackObject& target, const std::vector<cv::Point>& contour);

/// The measures of one blob of a search window.
struct BlobMeasures {
    double area = 0.0;               ///< at the resolution searched
    double compared = 0.0;           ///< the area in full-frame pixels, for the large-object limit
    double limit = 0.0;              ///< the large-object limit
    cv::Rect box;                    ///< bounding box of the outline, window coordinates
    float centre[2] = {0.0f, 0.0f};  ///< full-frame pixels
};

/// Contour `index` of contour set `set`, found in window `r` of `images` at
/// half resolution or not: false for an outline without area. The large-object
/// limit is `frame`'s, else the images' pixel count. The centre is the
/// outline's centroid, or, with `weighted` and the blob not above the limit,
/// its grey-weighted centroid (level `threshold`) where one is found; doubled
/// at half resolution.
bool MeasureBlob(TrackOverlay& overlay, HZN_TrackImages& images, const HZN_Frame* frame, const cv::Rect& r, int set,
                 int index, int threshold, bool half, bool weighted, BlobMeasures& out);

/// A found object at (x, y), full-frame pixels: its position moves there
/// unless its move filter holds it (found in the previous frame and moved no
/// more than the noise of a blob of `fullArea` pixels).
void TakeCentre(HZN_TrackObject& o, float x, float y, double fullArea);

/// The extents and areas at both resolutions of a blob of extent `size` and
/// area `area` at the resolution searched, and its contour offset: the window
/// origin at full resolution, none at half (its contour is scaled instead).
void SetBlobSize(HZN_TrackObject& o, int size, double area, bool half, int originX, int originY);

// ---- Motion of an LED or marker from frame to frame ------------------------

/// Rules that differ between the LED and the marker tracker.
struct MotionRules {
    bool singleAnimal = true;
    /// A lost object's window changes only when the new side differs from the
    /// current one by more than 20 per cent (markers).
    bool lostWindowHysteresis = false;
    /// The distances to the other objects are measured in every mode
    /// (markers); otherwise only with Single Animal on (LEDs).
    bool distancesAlways = false;
};

/// A found object: window size from its extent (3 x extent, at least 20 at
/// full and 10 at half resolution, changed only above 20 per cent), lost
/// count 0, velocity and the next window predicted.
void FollowFound(HZN_TrackObject& o, const ArenaView* arena);
/// A lost object: first frame extrapolated; then, with Single Animal and a
/// visible companion, its velocity for the first lost frames, then its
/// position, reset on the 60th frame; otherwise extrapolated and reset on
/// the 6th. `companion` is the first other selected, found object (or null);
/// `largestDistance` the object's largest distance to the others.
void FollowLost(HZN_TrackObject& o, const HZN_TrackObject* companion, float largestDistance, const MotionRules& rules,
                const ArenaView* arena);
/// The window of a lost object: 10 x side, or, when Single Animal is off and
/// a largest distance is known, 3 x that distance (full-frame pixels, taken
/// as they are at either resolution); predicted from the positions.
void WidenLostWindow(HZN_TrackObject& o, int side, float largestDistance, const MotionRules& rules,
                     const ArenaView* arena);
/// The object takes `from`'s position in its own resolution.
void CopyPosition(HZN_TrackObject& o, const HZN_TrackObject& from);
/// Position 0: the next window is the whole tracking area.
void ResetPosition(HZN_TrackObject& o, const ArenaView* arena);
/// The current resolution's block into the other one.
void MirrorWorkingBlock(HZN_TrackObject& o, const ArenaView* arena);

// ---- The frame step of an LED or marker -------------------------------------

/// After the speed update of object `index` of `objects`: a found object
/// adds its trail point, moves the zones that follow it (`moveZones`), draws
/// its track segment, measures its distances to the other selected, found
/// objects and follows its motion; a lost one adds a lost trail point, draws
/// its window and is followed with the first other selected, found object as
/// its companion. Then the block of the other resolution follows. Without an
/// overlay nothing is drawn.
template <class Object, std::size_t N, class MoveZones>
void FollowObjectMotion(std::array<Object, N>& objects, int index, TrackOverlay* overlay, const MotionRules& rules,
                        ArenaView* arena, MoveZones&& moveZones)
{
    const auto self = static_cast<std::size_t>(index);
    Object& o = objects[self];
    if (o.found) {
        if (overlay != nullptr) overlay->AddTrailPoint(o, o.full.pos, arena);
        moveZones();
        if (overlay != nullptr) overlay->DrawObjectTrackFrom(o, o.full.prevPos, o.foundPrevious, arena, false);
        for (std::size_t j = 0; j < N && (rules.singleAnimal || rules.distancesAlways); ++j) {
            const Object& other = objects[j];
            if (j == self || !other.selected || !other.found) continue;
            const float d = std::hypot(o.full.x - other.full.x, o.full.y - other.full.y);
            o.distances[j] = d;
            o.largestDistance = std::max(o.largestDistance, d);
        }
        FollowFound(o, arena);
    } else {
        if (overlay != nullptr) {
            overlay->AddTrailPoint(o, PackedPoint::Lost(), arena);
            overlay->DrawTrackingWindow(o);
        }
        const Object* companion = nullptr;
        for (std::size_t j = 0; j < N && companion == nullptr; ++j)
            if (j != self && objects[j].selected && objects[j].found) companion = &objects[j];
        FollowLost(o, companion, o.largestDistance, rules, arena);
    }
    MirrorWorkingBlock(o, arena);
}

/// One object's frame of recorded positions: a position outside the arena
/// counts as lost; the trail point (lost or found), and for a found object
/// the zones that follow it and its track segment; the positions become the
/// previous ones.
template <class MoveZones>
void ReplayObjectStep(HZN_TrackObject& o, TrackOverlay& overlay, ArenaView* arena, MoveZones&& moveZones)
{
    o.UpdateSpeed();
    if (o.found && arena != nullptr && arena->HasShapes() &&
        !arena->ContainsPoint(static_cast<int>(o.full.x), static_cast<int>(o.full.y)))
        o.found = false;
    if (!o.found) {
        overlay.AddTrailPoint(o, PackedPoint::Lost(), arena);
    } else {
        overlay.AddTrailPoint(o, o.full.pos, arena);
        moveZones();
        overlay.DrawObjectTrackFrom(o, o.full.prevPos, o.foundPrevious, arena, true);
    }
    o.foundPrevious = o.found;
    o.full.prevX = o.full.x;
    o.full.prevY = o.full.y;
    o.full.prevPos = o.full.pos;
}

/// The averaged centre: the mean of the selected, found objects marked as
/// `used`, taken only inside the arena ((-1, -1) otherwise or without such
/// objects, or with nothing selected); its speed, its mark (into `markTo`
/// when given) and its previous position.
template <class Object, std::size_t N>
void UpdateAveragedCentre(HZN_AvCG& av, const std::array<Object, N>& objects, const std::array<bool, N>& used,
                          bool anySelected, const ArenaView* arena, TrackOverlay* markTo)
{
    float sx = 0.0f, sy = 0.0f;
    int n = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const Object& o = objects[i];
        if (o.selected && o.found && used[i]) {
            sx += o.full.x;
            sy += o.full.y;
            ++n;
        }
    }
    bool taken = false;
    if (anySelected && n > 0) {
        const float mx = sx / static_cast<float>(n), my = sy / static_cast<float>(n);
        // A mean outside the arena is no position of the animal.
        taken = arena == nullptr || !arena->HasShapes() ||
                arena->ContainsPoint(static_cast<int>(mx), static_cast<int>(my));
        av.full.x = taken ? mx : -1.0f;
        av.full.y = taken ? my : -1.0f;
    } else {
        av.full.x = av.full.y = -1.0f;
    }
    av.found = taken;
    av.full.pos = PackedPoint::FromFloat(av.full.x, av.full.y);
    av.UpdateSpeed();
    if (av.found && markTo != nullptr && av.show) markTo->DrawCenterMark(av);
    av.full.prevX = av.full.x;
    av.full.prevY = av.full.y;
    av.full.prevPos = av.full.pos;
    av.foundPrevious = taken;
}

/// Arc cosine of a dot product of unit vectors in degrees (factor 57.29578),
/// with the product clamped to [-1, 1]: single-precision rounding lets an
/// exact colour match come out slightly above 1.
float AngleDegrees(float dot);

}  // namespace brennot::colour_search
