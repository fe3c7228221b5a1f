#pragma once
// Fibre-photometry tracker: each zone of a photometry source's arena marks
// one fibre. Per frame the tracker measures the fibre's raw intensity F (the
// mean grey value inside the zone's mask), passes it through the fibre's
// chain of filters (running mean, running minimum F0 of that mean, and the
// weighted mean of (F - F0) / F0) and keeps the value ranges for display.
//
// Every window counts ceil(window x frame rate) samples, at least two; the
// denoising window spans five time constants, at creation and after a
// frame-rate change alike. A baseline of 0 gives a normalised sample of 0,
// flagged as not valid. Fibre regions are clipped to the image.
//
// Threading: one per channel engine, used under the engine lock.

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/tracking/PhotoFilters.h"
#include "engine/tracking/TrackOverlay.h"

namespace brennot {

/// One fibre zone as the tracker sees it.
struct PhotometryFibreRegion {
    cv::Rect bounds;  ///< the zone's bounding rectangle (frame pixels)
    bool hasShape = true;
    /// Its bounds are all above 0: only such a fibre is measured and drawn.
    bool valid = true;
    bool shown = true;  ///< not hidden: drawn (a hidden fibre is still measured)

    bool Measured() const { return hasShape && valid; }
    FibreSpot spot{};  ///< where the level display draws the fibre
};

struct PhotometryChain {
    float raw = 0.0f;
    CPhotoAveraging mean;
    CPhotoF0 baseline;
    CPhotoR response;
    /// The last normalised sample had a baseline above 0.
    bool lastSampleValid = false;
    /// The values of a recording are shown instead of measured ones: raw
    /// holds the stored F, these the stored F0 and (F - F0) / F0.
    bool recorded = false;
    float recordedBaseline = 0.0f;
    float recordedNormalised = 0.0f;

    bool ReadyForBaseline() const { return mean.IsFull() && baseline.IsFull(); }
    bool Complete() const { return ReadyForBaseline() && response.IsFull(); }
    /// Values worth drawing: stored ones, or a complete chain's.
    bool HasValues() const { return recorded || Complete(); }
};

class HZN_TrackingFunctionPhoto {
public:
    static constexpr float kDefaultAveraging = 0.75f;
    static constexpr float kDefaultBaseline = 3.0f;
    static constexpr float kDefaultTau = 0.2f;
    /// The denoising window in time constants.
    static constexpr float kTauSpan = 5.0f;

    HZN_TrackingFunctionPhoto() { ResetRanges(); }
    virtual ~HZN_TrackingFunctionPhoto() = default;

    void BuildChains(int zoneCount, double frameRate);
    void AddChain(double frameRate, int index);
    void RemoveChain(int index);
    void DeleteChains() { chains_.clear(); }
    void RestartChain(int index);
    /// False (the set-up kept) for a window or rate that is not positive.
    bool SetDenoiseTimeConstant(float seconds, int index, double frameRate);
    bool SetAveragingWindow(float seconds, int index, double frameRate);
    bool SetBaselineWindow(float seconds, int index, double frameRate);
    bool ApplyFrameRate(double frameRate);
    bool ResetWindows(double frameRate);
    void ResetRanges();
    void ResetNormalisedRange();
    void ResetRawRange();

    int ChainCount() const { return static_cast<int>(chains_.size()); }
    bool HasChain(int index) const { return index >= 0 && index < ChainCount(); }
    const PhotometryChain* Chain(int index) const
    {
        return HasChain(index) ? chains_[static_cast<std::size_t>(index)].get() : nullptr;
    }
    bool AllChainsComplete(const std::vector<PhotometryFibreRegion>& zones) const;

    /// One fibre: F from the grey image over the zone's mask, then the chain.
    void MeasureFibre(const PhotometryFibreRegion& zone, int index, const cv::Mat& grey, const cv::Mat& fibreMask);
    /// Every fibre of a frame; nothing when the zone count differs from the
    /// chain count. Returns whether values were produced.
    bool ProcessFrame(const std::vector<PhotometryFibreRegion>& zones, const cv::Mat& grey, const cv::Mat& fibreMask);

    /// Stored values of fibre `index` for the frame shown (a recording
    /// played "as recorded"); measuring the fibre again drops them.
    void SetRecordedValues(int index, float raw, float baseline, float normalised);
    /// The frame of stored values: no measurement, the automatic ranges
    /// follow the stored values of every fibre zone that holds them. False
    /// when the zone count differs from the chain count.
    bool ShowFrame(const std::vector<PhotometryFibreRegion>& zones);

    /// The level display: clears the overlay's contour layer, writes the
    /// waiting notice while a chain is not complete and draws every shown
    /// fibre's value, normalised (once all chains are complete) or raw as the
    /// display kind says, with the automatic range or the fixed one (whose
    /// ends are taken in order).
    void DrawFibres(TrackOverlay& overlay, const std::vector<PhotometryFibreRegion>& zones,
                    const HZN_VisualizPhotoStruct& vis) const;

    float GetRaw(int index) const { return HasChain(index) ? Chain(index)->raw : 0.0f; }
    float GetBaseline(int index) const;
    float GetNormalised(int index) const;

    bool autoRawRange = true;
    bool autoNormalisedRange = true;
    float rawMin = 0.0f, rawMax = 1.0f;
    float normMin = 10000.0f, normMax = -10000.0f;

private:
    void ExtendRawRange(float f);
    std::vector<std::unique_ptr<PhotometryChain>> chains_;
};

}  // namespace brennot
