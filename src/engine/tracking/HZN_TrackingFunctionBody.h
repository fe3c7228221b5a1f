#pragma once
// Body-contour tracker: thresholds the frame (or its difference from a
// background image) inside the search window, cleans the binary image with
// morphology, takes the largest contour and writes the body's centre of
// gravity, area, extent and velocity into the animal's whole body. It also
// measures how much the silhouette changed since the previous frame, and
// extrapolates, widens and finally resets the search window while the body
// is lost.
//
// Threading: one per channel engine, called under the engine lock from the
// frame thread; it forks the parallel image operations' workers inside.

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/tracking/ArenaView.h"
#include "engine/tracking/ContourSearch.h"
#include "engine/tracking/HZN_Frame.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/TrackOverlay.h"

namespace brennot {

class HZN_TrackingFunctionBody {
public:
    enum ContourTreatment {
        kTreatmentNone = 0,
        kTreatmentClose = 1,
        kTreatmentDetailFilter = 2,
        kTreatmentCloseOpen = 3
    };
    enum Polarity { kDarkOnBright = 0, kBrightOnDark = 1 };

    HZN_TrackingFunctionBody();
    virtual ~HZN_TrackingFunctionBody() = default;

    /// Per-frame operation on a live (or retracked) frame. The colour frame of
    /// the working image set must be attached (at half resolution the engine
    /// fills the half-size frame first, see UseHalfResolutionForBody), or a
    /// grey frame where TracksFromGreyFrame allows it. `arena` may be null.
    void TrackBody(HZN_OneRat& animal, const ArenaView* arena = nullptr);
    /// Per-frame operation when a recorded file supplies the position.
    void ShowRecordedBody(HZN_OneRat& animal, const ArenaView* arena = nullptr);

    void AttachOverlay(TrackOverlay* overlay);
    void SetFrames(const HZN_Frame* frame, const HZN_Frame* halfFrame);
    void ClearMotionImages();
    void ResetMotion();
    void ResetBody();

    bool UseHalfResolutionForBody(const HZN_OneRat& animal) const;
    /// Whether the next frame can be tracked from a grey frame in place of
    /// the colour frame (HZN_TrackImages::AttachGreyFrame): at full
    /// resolution, without the background. The result is the same.
    bool TracksFromGreyFrame(const HZN_OneRat& animal) const;
    bool BodyAboveQuarterFrame(const HZN_OneRat& animal) const;
    bool BodyNotAboveQuarterFrame(const HZN_OneRat& animal) const { return !BodyAboveQuarterFrame(animal); }
    /// Found with an area above the body's largest size setting.
    bool BodyOversized(const HZN_OneRat& animal) const;

    int contourTreatment = kTreatmentNone;
    int detailFilterLevel = 0;  ///< 0..10
    int closeLevel = 0;
    int polarity = kDarkOnBright;
    bool useBackground = false;
    bool backgroundAvailable = false;
    bool motionEnabled = false;
    std::uint16_t motionMeasure = 0;  ///< 1..1023, or 0 before the first measure
    float motionRatio = 0.0f;         ///< changed share of the silhouette, 0..1
    cv::Rect boundingRect;
    int colourOffset = 0;
    int greyOffset = 0;
    int channel = -1;
    bool reinitialise = true;
    std::uint8_t clearColour[3] = {0, 0, 0};
    float greyWeights[4] = {0.25f, 0.25f, 0.25f, 0.25f};

private:
    struct MotionImage {
        const cv::Mat* image = nullptr;
        cv::Rect rect;
    };

    HZN_TrackImages* WorkingImages(bool half) const;
    cv::Rect Region(const TrackingBlock& w, const HZN_TrackImages& images) const;
    void PreparePlain(HZN_TrackImages& images, const cv::Rect& r, int threshold);
    void PrepareBackground(HZN_TrackImages& images, const cv::Rect& r, int threshold);
    /// Where `binary` may hold object pixels: everything it was last written
    /// in (the whole image until the tracker has cleared it once).
    cv::Rect& WrittenRect(const HZN_TrackImages& images, const cv::Mat* binary);
    /// Clears what an earlier frame left in the current binary image outside
    /// `r`, which the next step writes in full.
    void ClearOutside(HZN_TrackImages& images, const cv::Rect& r);
    void Treat(HZN_TrackImages& images, const cv::Rect& r);
    void FindBody(HZN_WholeBody& body, HZN_TrackImages& images, const cv::Rect& r);
    void ComputeMotion(HZN_TrackImages& images);
    void UpdatePosition(HZN_WholeBody& body, const ArenaView* arena);
    bool DrawsContours() const;

    const HZN_Frame* frame_ = nullptr;
    const HZN_Frame* halfFrame_ = nullptr;
    TrackOverlay* overlay_ = nullptr;
    MotionImage current_;
    MotionImage previous_;
    bool motionHalf_ = false;
    // Per resolution (full, half) and binary buffer (A, B): where the buffer
    // may hold nonzero pixels.
    cv::Rect written_[2][2];
    // The background path's smoothing region with its border, before and
    // after smoothing: allocated at the largest frame once, used as views.
    cv::Mat smoothIn_;
    cv::Mat smoothOut_;
    ContourSearch contourSearch_;
};

}  // namespace brennot
