/*
 * Keeps one filter chain per fibre zone, paired by position alone, so zone i in the caller's list
 * must belong to chain i. A live frame goes through ProcessFrame and MeasureFibre into the
 * filters; a recorded one is stored with SetRecordedValues and then passed to ShowFrame, which
 * leaves the filters alone. Both paths widen one raw and one normalised range shared by the
 * fibres, and DrawFibres reads the values and ranges back. Chains have to match the zones before
 * frames arrive, because a differing count makes both frame calls return false.
 */
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

#include <algorithm>
#include <cmath>

namespace brennot {

namespace {

// The three lengths are worked out before any Init, so a rate that gives no samples fails with the
// filters' buffers unchanged and before 1.0 / frameRate is reached. At 30 frames/s a mean window
// of 0.75 s gives 22.5, rounded up to 23 samples, and a baseline window of 3 s gives 90.
bool InitChain(PhotometryChain& c, double frameRate)
{
    const int nr = PhotoWindowSamples(HZN_TrackingFunctionPhoto::kTauSpan * static_cast<double>(c.response.Tau()),
                                      frameRate);
    const int nm = PhotoWindowSamples(c.mean.windowSeconds, frameRate);
    const int nb = PhotoWindowSamples(c.baseline.windowSeconds, frameRate);
    if (nr == 0 || nm == 0 || nb == 0 || !c.response.Configure(c.response.Tau(), 1.0 / frameRate)) return false;
    c.response.Init(nr);
    c.mean.Init(nm);
    c.baseline.Init(nb);
    c.lastSampleValid = false;
    return true;
}

}  // namespace

void HZN_TrackingFunctionPhoto::ResetRanges()
{
    ResetRawRange();
    ResetNormalisedRange();
}

// The range starts inverted so that the first value replaces both ends through plain min and max:
// 0.02 gives 0.02 to 0.02.
void HZN_TrackingFunctionPhoto::ResetNormalisedRange()
{
    normMin = 10000.0f;
    normMax = -10000.0f;
}

// ExtendRawRange takes exactly 0 to 1 as the mark of a range without values, so the two must
// change together.
void HZN_TrackingFunctionPhoto::ResetRawRange()
{
    rawMin = 0.0f;
    rawMax = 1.0f;
}

void HZN_TrackingFunctionPhoto::BuildChains(int zoneCount, double frameRate)
{
    chains_.clear();
    ResetRanges();
    for (int i = 0; i < zoneCount; ++i) AddChain(frameRate, i);
}

// The time constant is set before InitChain, which reads it back to size the response window. If
// InitChain refuses the rate, 30 frames/s is used instead. The index is clamped to
// 0..ChainCount(), the upper end appending; later chains move up one, so the zone list needs its
// new zone at the same place.
void HZN_TrackingFunctionPhoto::AddChain(double frameRate, int index)
{
    auto c = std::make_unique<PhotometryChain>();
    c->response.Configure(kDefaultTau, frameRate > 0.0 ? 1.0 / frameRate : 1.0 / 30.0);
    if (!InitChain(*c, frameRate)) InitChain(*c, 30.0);
    index = std::clamp(index, 0, ChainCount());
    chains_.insert(chains_.begin() + index, std::move(c));
    ResetNormalisedRange();
}

// Later chains move down one. Both ranges restart because an extreme in them may come from the
// removed fibre.
void HZN_TrackingFunctionPhoto::RemoveChain(int index)
{
    if (!HasChain(index)) return;
    chains_.erase(chains_.begin() + index);
    ResetRanges();
}

void HZN_TrackingFunctionPhoto::RestartChain(int index)
{
    if (!HasChain(index)) return;
    PhotometryChain& c = *chains_[static_cast<std::size_t>(index)];
    c.mean.ClearState();
    c.baseline.ClearState();
    c.response.ClearState();
    c.recorded = false;
    ResetRanges();
}

// The argument is the time constant, not the window, which is kTauSpan times as long. The other
// two filters are cleared so that the whole chain starts over together; the raw range stays, since
// F is measured ahead of the filters.
bool HZN_TrackingFunctionPhoto::SetDenoiseTimeConstant(float seconds, int index, double frameRate)
{
    if (!HasChain(index)) return false;
    PhotometryChain& c = *chains_[static_cast<std::size_t>(index)];
    const int n = PhotoWindowSamples(kTauSpan * static_cast<double>(seconds), frameRate);
    if (n == 0 || !c.response.Configure(seconds, 1.0 / frameRate)) return false;
    c.response.Init(n);
    c.mean.ClearState();
    c.baseline.ClearState();
    ResetNormalisedRange();
    return true;
}

bool HZN_TrackingFunctionPhoto::SetAveragingWindow(float seconds, int index, double frameRate)
{
    if (!HasChain(index)) return false;
    PhotometryChain& c = *chains_[static_cast<std::size_t>(index)];
    const int n = PhotoWindowSamples(seconds, frameRate);
    if (n == 0) return false;
    c.mean.windowSeconds = seconds;
    c.mean.Init(n);
    // The baseline is fed from the mean and the response from the baseline, so samples made with
    // the old window must not mix with new ones.
    c.baseline.ClearState();
    c.response.ClearState();
    ResetNormalisedRange();
    return true;
}

bool HZN_TrackingFunctionPhoto::SetBaselineWindow(float seconds, int index, double frameRate)
{
    if (!HasChain(index)) return false;
    PhotometryChain& c = *chains_[static_cast<std::size_t>(index)];
    const int n = PhotoWindowSamples(seconds, frameRate);
    if (n == 0) return false;
    c.baseline.windowSeconds = seconds;
    c.baseline.Init(n);
    c.mean.ClearState();
    c.response.ClearState();
    ResetNormalisedRange();
    return true;
}

bool HZN_TrackingFunctionPhoto::ApplyFrameRate(double frameRate)
{
    // The negated test refuses NaN along with zero and negative rates.
    if (!(frameRate > 0.0)) return false;
    for (auto& c : chains_) InitChain(*c, frameRate);
    return true;
}

bool HZN_TrackingFunctionPhoto::ResetWindows(double frameRate)
{
    if (!(frameRate > 0.0)) return false;
    for (auto& c : chains_) {
        // The defaults go in first, since InitChain derives the sample counts from them.
        c->mean.windowSeconds = kDefaultAveraging;
        c->baseline.windowSeconds = kDefaultBaseline;
        c->response.Configure(kDefaultTau, 1.0 / frameRate);
        InitChain(*c, frameRate);
    }
    ResetNormalisedRange();
    return true;
}

// Zones that are not measured are passed over: ProcessFrame gives their chains no samples, so
// waiting for them would hold the display back.
bool HZN_TrackingFunctionPhoto::AllChainsComplete(const std::vector<PhotometryFibreRegion>& zones) const
{
    if (static_cast<int>(zones.size()) != ChainCount()) return false;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].Measured() && !chains_[i]->HasValues()) return false;
    return true;
}

float HZN_TrackingFunctionPhoto::GetBaseline(int index) const
{
    if (!HasChain(index)) return 0.0f;
    const PhotometryChain& c = *Chain(index);
    return c.recorded ? c.recordedBaseline : static_cast<float>(c.baseline.Output());
}

float HZN_TrackingFunctionPhoto::GetNormalised(int index) const
{
    if (!HasChain(index)) return 0.0f;
    const PhotometryChain& c = *Chain(index);
    return c.recorded ? c.recordedNormalised : static_cast<float>(c.response.Output());
}

void HZN_TrackingFunctionPhoto::ExtendRawRange(float f)
{
    // The first value after a reset replaces both ends, otherwise the 0 would stay as the minimum:
    // 120 and then 118 give 118 to 120.
    if (rawMin == 0.0f && rawMax == 1.0f) {
        rawMin = rawMax = f;
    } else {
        rawMin = std::min(rawMin, f);
        rawMax = std::max(rawMax, f);
    }
}

void HZN_TrackingFunctionPhoto::MeasureFibre(const PhotometryFibreRegion& zone, int index, const cv::Mat& grey,
                                             const cv::Mat& fibreMask)
{
    if (!HasChain(index)) return;
    PhotometryChain& c = *chains_[static_cast<std::size_t>(index)];
    // A zone partly outside the frame (or from a settings file of another
    // frame size) is measured over its part inside the image only.
    cv::Rect r = zone.bounds;
    if (!grey.empty()) r &= cv::Rect(0, 0, grey.cols, grey.rows);
    if (!fibreMask.empty()) r &= cv::Rect(0, 0, fibreMask.cols, fibreMask.rows);
    float f = 0.0f;
    if (!r.empty() && grey.type() == CV_8UC1 && fibreMask.type() == CV_8UC1) {
        cv::Mat masked;
        // The mask has to be 255 inside the fibre: the bitwise AND then keeps the grey value
        // whole, while a smaller non-zero value would drop bits yet still count as a pixel. Three
        // mask pixels of grey 100, 110 and 120 give 330 / 3 = 110. With no mask pixel in the
        // rectangle F stays 0.
        cv::bitwise_and(grey(r), fibreMask(r), masked);
        const int n = cv::countNonZero(fibreMask(r));
        if (n >= 1) f = static_cast<float>(cv::sum(masked)[0] / n);
    }
    c.raw = f;
    c.recorded = false;
    if (autoRawRange) ExtendRawRange(f);
    // The order matters: the baseline takes the mean that already includes this frame, and the
    // ratio takes the baseline that follows from it. With F = 110 and F0 = 100 the response gets
    // 0.1.
    c.mean.Push(f);
    c.baseline.Push(static_cast<float>(c.mean.Output()));
    const double f0 = c.baseline.Output();
    // No baseline, no ratio: 0, flagged, instead of an infinity that would
    // reach the trace, the ranges and the recording.
    c.lastSampleValid = f0 > 1e-6;
    c.response.Push(c.lastSampleValid ? static_cast<float>((f - f0) / f0) : 0.0f);
    // Values from partly filled windows are kept out, as one outlier would stretch the range until
    // the next reset.
    if (autoNormalisedRange && c.Complete()) {
        const float v = static_cast<float>(c.response.Output());
        normMin = std::min(normMin, v);
        normMax = std::max(normMax, v);
    }
}

bool HZN_TrackingFunctionPhoto::ProcessFrame(const std::vector<PhotometryFibreRegion>& zones, const cv::Mat& grey,
                                             const cv::Mat& fibreMask)
{
    if (static_cast<int>(zones.size()) != ChainCount()) return false;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].Measured()) MeasureFibre(zones[i], static_cast<int>(i), grey, fibreMask);
    return true;
}

// Only the stored copies are written, not the filters. The flag makes GetBaseline and
// GetNormalised return these copies until MeasureFibre or RestartChain clears it.
void HZN_TrackingFunctionPhoto::SetRecordedValues(int index, float raw, float baseline, float normalised)
{
    if (!HasChain(index)) return;
    PhotometryChain& c = *chains_[static_cast<std::size_t>(index)];
    c.raw = raw;
    c.recordedBaseline = baseline;
    c.recordedNormalised = normalised;
    c.recorded = true;
}

bool HZN_TrackingFunctionPhoto::ShowFrame(const std::vector<PhotometryFibreRegion>& zones)
{
    if (static_cast<int>(zones.size()) != ChainCount()) return false;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const PhotometryChain& c = *chains_[i];
        // Hidden fibres do not move the ranges here, whereas MeasureFibre extends them without
        // looking at the shown flag.
        if (!zones[i].Measured() || !zones[i].shown || !c.recorded) continue;
        // A damaged file may hold anything: only finite values move a range.
        if (autoRawRange && std::isfinite(c.raw)) ExtendRawRange(c.raw);
        if (autoNormalisedRange && std::isfinite(c.recordedNormalised)) {
            normMin = std::min(normMin, c.recordedNormalised);
            normMax = std::max(normMax, c.recordedNormalised);
        }
    }
    return true;
}

void HZN_TrackingFunctionPhoto::DrawFibres(TrackOverlay& overlay, const std::vector<PhotometryFibreRegion>& zones,
                                           const HZN_VisualizPhotoStruct& vis) const
{
    // Clearing comes before the count check, so a mismatch leaves an empty layer instead of the
    // previous frame's drawing.
    overlay.ClearContourLayer();
    if (static_cast<int>(zones.size()) != ChainCount()) return;
    const bool complete = AllChainsComplete(zones);
    if (!zones.empty() && !complete) overlay.DrawComputingNotice();
    cv::Mat& layer = overlay.ContourLayer();
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const PhotometryFibreRegion& zone = zones[i];
        if (!zone.Measured() || !zone.shown) continue;
        const int n = static_cast<int>(i);
        if (vis.displayKind == 1) {
            // One unfinished chain withholds the normalised display of every fibre; the raw
            // display below does not wait.
            if (!complete) continue;
            const auto [low, high] = std::minmax(vis.normalisedLow, vis.normalisedHigh);
            // This flag only picks the range to draw with. Whether normMin and normMax are still
            // being extended depends on the tracker's own autoNormalisedRange.
            if (vis.autoNormalisedRange)
                overlay.DrawPhotometryScale(n, zone.spot, GetNormalised(n), normMin, normMax, layer);
            else
                overlay.DrawPhotometryScale(n, zone.spot, GetNormalised(n), low, high, layer);
        } else if (vis.displayKind == 0) {
            const auto [low, high] = std::minmax(vis.rawLow, vis.rawHigh);
            if (vis.autoRawRange)
                overlay.DrawPhotometryScale(n, zone.spot, GetRaw(n), rawMin, rawMax, layer);
            else
                overlay.DrawPhotometryScale(n, zone.spot, GetRaw(n), low, high, layer);
        }
    }
}

}  // namespace brennot
