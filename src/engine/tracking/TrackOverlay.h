#pragma once
// The channel's overlay composite: both sets of tracking images, the layers
// the video view shows over the frame (contour layer, whole and partial
// track, a spare image), the reference counts of the partial track, the
// per-object contour sets, and the drawing operations of the trackers.
//
// What is drawn follows the channel's HZN_VisualizStruct. Track pixels are
// written as 0x00RRGGBB (the fourth byte stays 0).
//
// Threading: one per channel engine, used under the engine lock only, from
// the frame thread or from setters on the user-interface thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/tracking/ArenaView.h"
#include "engine/tracking/HZN_TrackImages.h"
#include "engine/tracking/HZN_TrackObject.h"
#include "engine/tracking/HZN_VisualizStruct.h"

namespace brennot {

class QXD3DWnd;

/// A photometry fibre as the level display draws it: its spot (the first
/// shape's centre and half width) and its name.
struct FibreSpot {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    std::string name;
};

/// The contours found for one tracked object in the current frame.
struct ContourSet {
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::Point offset;  ///< added to every point when drawing
};

class TrackOverlay {
public:
    static constexpr int kContourSets = 12;
    static constexpr int kMaxFilledContours = 50;
    static constexpr const char* kComputingNotice = "Computing, please wait ...";

    TrackOverlay();
    ~TrackOverlay();
    TrackOverlay(const TrackOverlay&) = delete;
    TrackOverlay& operator=(const TrackOverlay&) = delete;

    /// Allocates both image sets (full and half size), the track images, the
    /// spare image, the contour layer and the reference counts, all zeroed.
    void Allocate(int width, int height, int channels);
    void Release();
    bool IsAllocated() const { return width_ > 0; }

    void ClearWholeTrack();
    void ClearPartialTrack();
    void ClearContourLayer();
    void ClearContourSets();
    void ClearContourSet(int slot);

    // Object drawing (into the contour layer unless stated).
    void DrawObjectContour(const HZN_TrackObject& object);
    void DrawMarkerContour(const HZN_TrackObject& object);  ///< into the file overlay
    void FillAllContours(const HZN_TrackObject& object);
    void FillAllMarkerContours(const HZN_TrackObject& object);  ///< into the file overlay
    void DrawCentroidMark(const HZN_TrackObject& object);
    void DrawCenterMark(const HZN_TrackObject& object);
    void DrawTrackingWindow(const HZN_TrackObject& object);
    /// Whole-track segment from the previous to the current packed centre,
    /// the centre mark and (unless suppressed) the tracking window.
    void DrawObjectTrack(const HZN_TrackObject& object, const ArenaView* arena, bool suppressWindow);
    /// The same with the whole-track segment starting at `from` (none when
    /// `hasFrom` is false, as after a frame without the object). Nothing at
    /// all for an object not found.
    void DrawObjectTrackFrom(const HZN_TrackObject& object, PackedPoint from, bool hasFrom, const ArenaView* arena,
                             bool suppressWindow);
    void DrawArrow(int x1, int y1, int x2, int y2, double angle, const cv::Scalar& colour, int headLength);
    void ScaleContourToFull(const HZN_TrackObject& object, int dx, int dy);
    /// Intensity-weighted centre of one contour of a slot, measured from
    /// `objectImage` (left untouched). The work mask is `images.single`.
    void ContourCentroid(HZN_TrackImages& images, const cv::Mat& objectImage, const cv::Rect& searchRect, int slot,
                         int contourIndex, int offsetX, int offsetY, int width, int height, int threshold,
                         float centre[2]);
    /// Ellipse of the object's contour from the moments of `objectImage` (0 or
    /// 255 per pixel, at the object's working resolution) over the contour's
    /// bounding rectangle. Degenerate moments (an empty, round-symmetric-free
    /// or line-like blob) give no ellipse; the contour stays.
    void FitEllipse(const cv::Mat& objectImage, HZN_TrackObject& object, const std::vector<cv::Point>& contour);
    /// Replaces every track pixel of the old colour by the new one in both
    /// track images.
    void RecolorTrack(std::uint8_t oldR, std::uint8_t oldG, std::uint8_t oldB, std::uint8_t newR, std::uint8_t newG,
                      std::uint8_t newB);
    void ClipContourLayerToArena(const ArenaView* arena);
    void DrawComputingNotice();

    // Photometry level display.
    /// Colour of `value` on the blue-green-yellow-red scale between the ends,
    /// the value clamped to them. False (the output untouched) when there is
    /// no ordered range (minimum >= maximum, an end not finite) or the value
    /// is not a number.
    static bool ScaleColor(float value, float minimum, float maximum, std::uint8_t& r, std::uint8_t& g,
                           std::uint8_t& b);
    /// Fills fibre `fibre`'s spot in the colour of its value, writes its name
    /// on it and draws its level meter (fibres 0 and 1 in the top-left box,
    /// 2 and 3 in the bottom-left box) into `frame` (4 bytes per pixel).
    /// Nothing without an ordered, finite range, with drawing disabled or
    /// with the channel's photometry display off.
    void DrawPhotometryScale(int fibre, const FibreSpot& spot, float value, float minimum, float maximum,
                             cv::Mat& frame);
    /// Forwards to the object's speed update.
    void UpdateTrackObjectSpeed(HZN_TrackObject& object) { object.UpdateSpeed(); }

    // Track trails.
    /// One point per frame and object (PackedPoint::Lost() for a frame without
    /// the object): appends, slides, grows or shrinks the object's ring and
    /// draws and erases segments of the partial track.
    void AddTrailPoint(HZN_TrackObject& object, PackedPoint point, const ArenaView* arena);
    void SlideTrail(HZN_TrackObject& object, PackedPoint point, const ArenaView* arena);
    void GrowTrail(HZN_TrackObject& object, PackedPoint point, const ArenaView* arena);
    void ShrinkTrail(HZN_TrackObject& object, PackedPoint point, const ArenaView* arena);
    /// Draws (or, with the trail background colour, erases) the segment
    /// between ring entries i and j of the partial track.
    void DrawTrailSegment(const HZN_TrackObject& object, int i, int j, std::uint32_t packedColour,
                          const cv::Scalar& scalarColour, const ArenaView* arena);
    void DrawTrackSegment(PackedPoint p1, PackedPoint p2, std::uint8_t* buffer, std::int16_t* counts, cv::Mat& header,
                          std::uint32_t packedColour, const cv::Scalar& scalarColour, int lineWidth,
                          const ArenaView* arena);
    void DrawTrailLine(int x1, int y1, int x2, int y2, std::uint8_t* buffer, std::int16_t* counts, int width,
                       std::uint32_t packedColour);
    void PlotTrailPixel(int x, int y, std::uint8_t* buffer, std::int16_t* counts, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b);

    /// The channel's drawing settings.
    HZN_VisualizStruct& Vis() { return VisualizSettings(channel); }
    const HZN_VisualizStruct& Vis() const { return VisualizSettings(channel); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    cv::Mat& WholeTrackImage() { return wholeTrackHeader_; }
    cv::Mat& PartialTrackImage() { return partialTrackHeader_; }
    cv::Mat& SpareImage() { return spareHeader_; }
    cv::Mat& ContourLayer() { return contourLayerHeader_; }
    std::uint8_t* WholeTrackBuffer() { return wholeTrack_.data(); }
    std::uint8_t* PartialTrackBuffer() { return partialTrack_.data(); }
    std::int16_t* ReferenceCounts() { return referenceCounts_.data(); }
    const std::uint8_t* BlitMask() const { return blitMask_.data(); }

    std::array<ContourSet, kContourSets> contourSets;
    HZN_TrackImages trackImages;
    HZN_TrackImages trackImagesHalf;
    int inputKind = -1;
    QXD3DWnd* window = nullptr;
    int rowOffsetMultiplier = 1;
    int channels = 4;
    bool arenaValid = false;
    int channel = -1;
    float xScale = 1.0f;
    bool drawingEnabled = true;
    const std::uint8_t* fileFrame = nullptr;
    cv::Mat fileOverlay;
    int fontFace = 2;
    int textHeight = 0;
    std::array<std::uint8_t, 20> colourScaleStops{0,   0, 255, 128, 255, 0,   128, 255, 0, 255,
                                                  255, 0, 255, 255, 0,   255, 0,   0,   0, 0};

private:
    void DrawMark(cv::Mat& target, int x, int y, int size, int shape, int width, const cv::Scalar& colour);
    void DrawContourInto(cv::Mat& target, const HZN_TrackObject& object);
    void FillAllInto(cv::Mat& target, const HZN_TrackObject& object, bool fourPointRule);
    int ScaledWidth(int w) const;
    void EraseSegments(HZN_TrackObject& object, int fromJ, int toJ, const ArenaView* arena);
    /// Starts a new partial track when a setting that shapes the drawn pixels
    /// changed since the last segment: erasing with other settings would leave
    /// stale pixels or punch holes into newer segments.
    void CheckTrailSettings(HZN_TrackObject& object);
    void EraseSegment(HZN_TrackObject& object, int i, int j, const ArenaView* arena);
    void DrawNewSegment(HZN_TrackObject& object, int i, int j, const ArenaView* arena);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> wholeTrack_;
    std::vector<std::uint8_t> partialTrack_;
    std::vector<std::uint8_t> spare_;
    std::vector<std::uint8_t> contourLayer_;
    std::vector<std::int16_t> referenceCounts_;
    cv::Mat wholeTrackHeader_;
    cv::Mat partialTrackHeader_;
    cv::Mat spareHeader_;
    cv::Mat contourLayerHeader_;
    alignas(16) std::array<std::uint8_t, 16> blitMask_{};
    unsigned trailGeneration_ = 1;
    std::array<int, 6> trailSettings_{};
};

}  // namespace brennot
