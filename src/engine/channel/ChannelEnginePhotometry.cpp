// Fibre photometry in the channel engine: the per-frame photometry step, the
// fibre chains kept in step with the arena's zones, and the fibre windows.

#include <algorithm>
#include <mutex>

#include <opencv2/core.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/DataFile.h"

namespace brennot {

namespace {

// A fibre zone: a basic zone with at least one shape.
bool IsFibreZone(const HZN_BasicZOI* z) { return z != nullptr && z->kind == kZoneBasic && z->ShapeCount() > 0; }

}  // namespace

// Builds one entry per arena zone, in zone order, with zones that are not fibres included and
// marked by hasShape false. The index of an entry is therefore the zone index, which callers also
// use as the chain index; leaving an entry out would pair later fibres with the wrong chains.
std::vector<PhotometryFibreRegion> ChannelEngine::FibreRegions() const
{
    std::vector<PhotometryFibreRegion> zones;
    if (!arena_) return zones;
    for (const auto& z : arena_->zones) {
        PhotometryFibreRegion r;
        r.hasShape = IsFibreZone(z.get());
        r.valid = r.hasShape && z->HasPositiveBounds();
        r.shown = !z->hidden;
        // The right and bottom bounds are exclusive: left 10 and right 30 give 20 columns, 10 to
        // 29. Inverted bounds give an empty rectangle rather than a negative size.
        if (r.hasShape) {
            // The measured region: right - left columns and bottom - top rows
            // from the zone's top-left bound.
            r.bounds = cv::Rect(z->boundsLeft, z->boundsTop, std::max(z->boundsRight - z->boundsLeft, 0),
                                std::max(z->boundsBottom - z->boundsTop, 0));
            // The spot comes from the first shape alone, while the measured rectangle above uses
            // the bounds of the zone.
            const HZN_Shape& first = *z->shapes.front();
            r.spot = FibreSpot{first.centerX, first.centerY, first.halfWidth, z->name};
        }
        zones.push_back(r);
    }
    return zones;
}

// Hidden zones count too, since the hidden flag is not looked at here.
bool ChannelEngine::HasPhotometryFibreZone() const
{
    if (!arena_) return false;
    return std::any_of(arena_->zones.begin(), arena_->zones.end(), [](const auto& z) { return IsFibreZone(z.get()); });
}

// Runs one frame in a fixed order: measure the fibres or show their recorded values, draw them,
// hand the values to the events, evaluate the events, then write the frame's data. The last two
// steps read what the earlier ones stored, so they must stay behind them.
void ChannelEngine::ProcessPhotometryFrame()
{
    // A photometry source without an arena does nothing, not even labels.
    if (!arena_) return;
    ComposeRecordingLabels();
    recording_.RecorderPendingRequests();
    // A camera is always live. For other sources the basic mode measures again only when
    // retracking, and the other modes measure unless sessions are viewed as recorded.
    const bool live = sourceKind_ == kInputCamera ||
                      (processingMode_ == ProcessingMode::kBasic ? retrackMode_ : !viewSessionsAsRecorded_);
    const std::vector<PhotometryFibreRegion> zones = FibreRegions();
    RecordingFrameValues& rv = recording_.RecordingValues();
    // Cleared before anything can fail, so a frame without usable chains carries an empty list and
    // not the values of the frame before.
    rv.fiberValues.clear();
    // A live source without an image takes neither branch: no new sample is measured, and the
    // steps below go on with what the tracker holds.
    if (live && workingFrame_.data() != nullptr && width_ > 0 && height_ > 0) {
        // The frame paths prepare the grey image before the display tones.
        if (photometryGrey_.cols != width_ || photometryGrey_.rows != height_) ExtractPhotometryGrey();
        // The range switches are copied on every frame before the tracker runs, so a changed
        // setting takes effect with the next frame.
        photoTracker_.autoRawRange = VisualizPhotoSettings(channelIndex_).autoRawRange;
        photoTracker_.autoNormalisedRange = VisualizPhotoSettings(channelIndex_).autoNormalisedRange;
        photoTracker_.ProcessFrame(zones, photometryGrey_, trackOverlay_.trackImages.fibreMask);
    } else if (!live) {
        // The recording's own values: the frame's record of the photometry
        // data file, when one is open, and the ranges follow them.
        if (sourceKind_ == kInputFile && recordedPhotometry_ && lastFileFrame_ >= 0)
            ReadRecordedPhotometryFrame(lastFileFrame_);
        photoTracker_.autoRawRange = VisualizPhotoSettings(channelIndex_).autoRawRange;
        photoTracker_.autoNormalisedRange = VisualizPhotoSettings(channelIndex_).autoNormalisedRange;
        photoTracker_.ShowFrame(zones);
    }
    // Fibres are drawn only on an overlay of exactly the frame's size, as the zone coordinates are
    // frame pixels.
    if (trackOverlay_.IsAllocated() && trackOverlay_.Width() == width_ && trackOverlay_.Height() == height_) {
        trackOverlay_.channel = channelIndex_;
        trackOverlay_.drawingEnabled = drawFrame_;
        photoTracker_.DrawFibres(trackOverlay_, zones, VisualizPhotoSettings(channelIndex_));
    }
    // The photometry events read each fibre's latest values by zone index.
    std::vector<PhotometryFibreValue> eventValues(zones.size());
    // Chains and zones are paired by index, which holds only while their counts agree. Until the
    // chains are rebuilt after a zone change, no values are listed and the events get default
    // entries.
    if (!zones.empty() && static_cast<int>(zones.size()) == photoTracker_.ChainCount()) {
        for (std::size_t i = 0; i < zones.size(); ++i) {
            // The two lists are indexed differently. With fibres in zones 0 and 2 and another zone
            // between them, fiberValues gets entries 0 and 1, while eventValues fills 0 and 2.
            if (!zones[i].hasShape) continue;
            const int n = static_cast<int>(i);
            rv.fiberValues.push_back(
                {photoTracker_.GetRaw(n), photoTracker_.GetBaseline(n), photoTracker_.GetNormalised(n)});
            const PhotometryChain* chain = photoTracker_.Chain(n);
            PhotometryFibreValue& v = eventValues[i];
            v.exists = true;
            // Recorded values are ready at once; a measured chain must be complete and its last
            // sample valid.
            v.ready = chain != nullptr && (chain->recorded || (chain->Complete() && chain->lastSampleValid));
            v.raw = photoTracker_.GetRaw(n);
            v.dff = photoTracker_.GetNormalised(n);
        }
    }
    SetPhotometryFibreValues(std::move(eventValues));
    RunEventEvaluation();
    if (drawFrame_) ComposeDisplayLabels();
    recording_.RecorderWriteFrameData();
}

// ---- The measured image and its display -----------------------------------------

void ChannelEngine::ExtractPhotometryGrey()
{
    // The photometry camera's frame is grey in every colour byte: take one.
    if (workingFrame_.data() == nullptr || width_ <= 0 || height_ <= 0) return;
    // The matrix wraps the working frame without copying it, and the step lets rows be longer than
    // four bytes per pixel.
    const cv::Mat working(height_, width_, CV_8UC4, workingFrame_.data(), static_cast<std::size_t>(frame_.workingStep));
    cv::extractChannel(working, photometryGrey_, 0);
}

void ChannelEngine::ColorToGray()
{
    // A decoded file frame is not grey to the last bit: the mean of its
    // three colours, rounded, so that a grey pixel keeps its value and a
    // file gives the values its live frames gave.
    if (workingFrame_.data() == nullptr || width_ <= 0 || height_ <= 0) return;
    // Adding 1 before dividing by 3 rounds to nearest: a sum of 31 gives 10 and a sum of 32 gives
    // 11. A grey pixel of 200 gives 601 / 3 = 200, and the largest sum, 765, gives 255, so the
    // result fits a byte. The fourth byte of a pixel is ignored.
    photometryGrey_.create(height_, width_, CV_8UC1);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* p = workingFrame_.data() +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.workingStep);
        std::uint8_t* out = photometryGrey_.ptr<std::uint8_t>(y);
        for (int x = 0; x < width_; ++x, p += 4) out[x] = static_cast<std::uint8_t>((p[0] + p[1] + p[2] + 1) / 3);
    }
}

// Changes the working frame in place. The grey image must be taken before this runs, or the tone
// setting would alter the measured values.
void ChannelEngine::ApplyPhotometryTone(float setting, bool brightness)
{
    const int row = ToneTables::RowForSetting(setting);
    if (row == ToneTables::kIdentityRow || workingFrame_.empty()) return;
    ApplyToneRow(brightness ? toneTables_.brightness(row) : toneTables_.contrast(row), workingFrame_.data(), width_,
                 height_, static_cast<std::size_t>(frame_.workingStep), 4);
}

void ChannelEngine::ApplyPhotometryBrightness()
{
    std::lock_guard<ChannelEngine> guard(*this);
    ApplyPhotometryTone(VisualizPhotoSettings(channelIndex_).value1, true);
}

void ChannelEngine::ApplyPhotometryContrast()
{
    std::lock_guard<ChannelEngine> guard(*this);
    ApplyPhotometryTone(VisualizPhotoSettings(channelIndex_).value2, false);
}

// ---- Chains and windows -----------------------------------------------------------

void ChannelEngine::AddPhotometryFiber(int n)
{
    std::lock_guard<ChannelEngine> guard(*this);
    // The frame rate is raised to at least 1 here and in the calls below, so a rate that is still
    // zero never reaches the chains.
    photoTracker_.AddChain(static_cast<double>(std::max(trackingFps_, 1)), n);
}

int ChannelEngine::GetFiberChainCount() const { return photoTracker_.ChainCount(); }

float ChannelEngine::GetFiberTau0(int n) const
{
    // An index without a chain yields the default, so a caller can show a window length before the
    // chain exists. The next two getters do the same.
    const PhotometryChain* c = photoTracker_.Chain(n);
    return c ? c->mean.windowSeconds : HZN_TrackingFunctionPhoto::kDefaultAveraging;
}

float ChannelEngine::GetFiberTau1(int n) const
{
    const PhotometryChain* c = photoTracker_.Chain(n);
    return c ? c->baseline.windowSeconds : HZN_TrackingFunctionPhoto::kDefaultBaseline;
}

float ChannelEngine::GetFiberTau2(int n) const
{
    const PhotometryChain* c = photoTracker_.Chain(n);
    return c ? c->response.Tau() : HZN_TrackingFunctionPhoto::kDefaultTau;
}

bool ChannelEngine::SetFiberF0AveragingWindow(float seconds, int n)
{
    return photoTracker_.SetAveragingWindow(seconds, n, static_cast<double>(std::max(trackingFps_, 1)));
}

bool ChannelEngine::SetFiberF0MinimumWindow(float seconds, int n)
{
    return photoTracker_.SetBaselineWindow(seconds, n, static_cast<double>(std::max(trackingFps_, 1)));
}

bool ChannelEngine::SetFiberDenoisingWindow(float seconds, int n)
{
    return photoTracker_.SetDenoiseTimeConstant(seconds, n, static_cast<double>(std::max(trackingFps_, 1)));
}

void ChannelEngine::ResetPhotometryFilters()
{
    photoTracker_.ResetWindows(static_cast<double>(std::max(trackingFps_, 1)));
}

void ChannelEngine::ResetPhotometry()
{
    std::lock_guard<ChannelEngine> guard(*this);
    photoTracker_.ResetRanges();
    RedrawZoneLayer();
    // One chain is built for each zone, fibre or not, to keep chain and zone indices equal.
    // Without an arena the count is zero.
    photoTracker_.BuildChains(arena_ ? arena_->ZoneCount() : 0, static_cast<double>(std::max(trackingFps_, 1)));
}

void ChannelEngine::ResetPhotometryRange() { photoTracker_.ResetRanges(); }
void ChannelEngine::ResetPhotometryNormalizedRange() { photoTracker_.ResetNormalisedRange(); }
void ChannelEngine::ResetPhotometryRawRange() { photoTracker_.ResetRawRange(); }

void ChannelEngine::RemovePhotometryChain(int n)
{
    // The matching zone has to go as well: while the counts differ, ProcessPhotometryFrame passes
    // on no fibre values and RefreshPhotometryZones rebuilds all chains.
    std::lock_guard<ChannelEngine> guard(*this);
    photoTracker_.RemoveChain(n);
}

void ChannelEngine::RestartPhotometryChain(int n)
{
    std::lock_guard<ChannelEngine> guard(*this);
    photoTracker_.RestartChain(n);
    // The events on that fibre have no value until the chain is ready again.
    for (const auto& e : trackEvents_)
        if (e && e->target == kTargetPhotometry && e->zoneIndex == n) e->currentValue = -2.0;
}

// ---- Recorded values ---------------------------------------------------------------

bool ChannelEngine::OpenRecordedPhotometryData(const std::filesystem::path& path, std::string* error)
{
    // Read outside the engine lock when the caller holds none: the whole
    // file comes into memory.
    auto reader = std::make_unique<DataFileReader>();
    if (!reader->open(path, error)) return false;
    // The reader stays local until both checks pass, so a failed open leaves the data file opened
    // before in place.
    if (reader->layoutKind() != DataFile::kPhotometryLayout) {
        if (error != nullptr) *error = path.filename().string() + " is not a photometry data file";
        return false;
    }
    std::lock_guard<ChannelEngine> guard(*this);
    recordedPhotometry_ = std::move(reader);
    recordedPhotometryError_.clear();
    // With no current frame, ProcessPhotometryFrame reads no record from the new file until a
    // frame number is set again.
    lastFileFrame_ = -1;
    return true;
}

void ChannelEngine::CloseRecordedPhotometryData()
{
    std::lock_guard<ChannelEngine> guard(*this);
    recordedPhotometry_.reset();
}

void ChannelEngine::OpenRecordedPhotometryDataOfFile()
{
    BRENNOT_ASSERT_HELD(lock_);
    // The old data goes first, so a video without a data file cannot show the values of the
    // previous one.
    recordedPhotometry_.reset();
    recordedPhotometryError_.clear();
    // Only a photometry recording of this program has a data file beside it.
    if (sourceRole_ != kRolePhotometry || !reader_ || !reader_->HasRecordedData() || videoFilePath_.empty()) return;
    std::filesystem::path data(videoFilePath_);
    // The data file has the video's name with another extension: run1.avi is paired with
    // run1.bnpt.
    data.replace_extension(".bnpt");
    std::string error;
    // The call takes the engine lock again while it is already held here, which works only because
    // that lock is recursive.
    if (!OpenRecordedPhotometryData(data, &error)) recordedPhotometryError_ = error;
}

std::optional<DataFileRecord> ChannelEngine::RecordedPhotometryRecord(int frame) const
{
    if (!recordedPhotometry_ || frame < 0) return std::nullopt;
    const DataFileReader& file = *recordedPhotometry_;
    // Records follow the recording's frames in order, one each; look the
    // frame up by its stored index should a record be missing.
    std::optional<DataFileRecord> r = file.record(static_cast<std::uint32_t>(frame));
    if (r && r->frameIndex == frame) return r;
    // The search needs stored indices in ascending order. If frame 2 is missing, the records hold
    // 0, 1, 3, 4: asking for 3 finds 4 at position 3, then the search tries position 2 and finds
    // it. Asking for 2 ends with an empty range and no record.
    std::uint32_t lo = 0, hi = file.recordCount();
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        r = file.record(mid);
        if (!r) return std::nullopt;
        if (r->frameIndex == frame) return r;
        if (r->frameIndex < frame)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

bool ChannelEngine::ReadRecordedPhotometryFrame(int frame)
{
    const std::optional<DataFileRecord> r = RecordedPhotometryRecord(frame);
    if (!r) return false;
    const std::vector<PhotometryFibreRegion> zones = FibreRegions();
    // The record is packed by fibre, three values each, so k counts fibres while i counts zones.
    // With fibres in zones 0 and 2, zone 2 takes values 3 to 5. A record of six values ends the
    // loop at k = 2, and further fibres are not set.
    std::size_t k = 0;
    for (std::size_t i = 0; i < zones.size() && 3 * k + 2 < r->values.size(); ++i) {
        if (!zones[i].hasShape) continue;
        photoTracker_.SetRecordedValues(static_cast<int>(i), r->values[3 * k], r->values[3 * k + 1],
                                        r->values[3 * k + 2]);
        ++k;
    }
    return true;
}

double ChannelEngine::LoadPhotometryFrame(int frame)
{
    const std::optional<DataFileRecord> r = RecordedPhotometryRecord(frame);
    // A missing record returns 0.0, the same as a record stamped at zero seconds, so the result
    // does not tell the two apart.
    if (!r) return 0.0;
    ReadRecordedPhotometryFrame(frame);
    return r->seconds;
}

double ChannelEngine::RecordedPhotometryEndTime() const
{
    if (!recordedPhotometry_ || recordedPhotometry_->recordCount() == 0) return 0.0;
    const std::optional<DataFileRecord> r = recordedPhotometry_->record(recordedPhotometry_->recordCount() - 1);
    return r ? r->seconds : 0.0;
}

bool ChannelEngine::ReadRecordedPhotometryValue(int frame, int fibre, int kind, float& value) const
{
    // Here fibre is the position in the packed record, not a zone index. Kinds 0, 1 and 2 are raw,
    // baseline and normalised.
    if (fibre < 0 || kind < 0 || kind > 2) return false;
    const std::optional<DataFileRecord> r = RecordedPhotometryRecord(frame);
    // Fibre 1, kind 2 is at 3 + 2 = 5 and so needs at least six values. On failure the caller's
    // value is left untouched.
    const std::size_t at = 3 * static_cast<std::size_t>(fibre) + static_cast<std::size_t>(kind);
    if (!r || at >= r->values.size()) return false;
    value = r->values[at];
    return true;
}

// ---- Zones --------------------------------------------------------------------------

void ChannelEngine::RefreshPhotometryZones()
{
    std::lock_guard<ChannelEngine> guard(*this);
    const int zones = arena_ ? arena_->ZoneCount() : 0;
    // Chains are rebuilt only when the number of zones has changed, so moving or reshaping a zone
    // keeps the running chains. ReinitPhotometry rebuilds them in every case.
    if (zones != photoTracker_.ChainCount())
        photoTracker_.BuildChains(zones, static_cast<double>(std::max(trackingFps_, 1)));
}

void ChannelEngine::ReinitPhotometry()
{
    std::lock_guard<ChannelEngine> guard(*this);
    photoTracker_.BuildChains(arena_ ? arena_->ZoneCount() : 0, static_cast<double>(std::max(trackingFps_, 1)));
}

}  // namespace brennot
