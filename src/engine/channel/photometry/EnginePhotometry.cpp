// Fibre photometry in the channel engine: the fibre chains kept in step with
// the arena's zones, the fibre windows, the per-frame measure of the fibres,
// and the recorded values of a photometry data file.

#include "engine/channel/photometry/EnginePhotometry.h"

#include <algorithm>
#include <mutex>

#include <opencv2/core.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/design/HZN_Arena.h"
#include "engine/frames/FileFrameReader.h"
#include "engine/recorder/DataFile.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "engine/tracking/HZN_VisualizStruct.h"

namespace brennot {

namespace {

// A fibre zone: a basic zone with at least one shape.
bool IsFibreZone(const HZN_BasicZOI* z) { return z != nullptr && z->kind == kZoneBasic && z->ShapeCount() > 0; }

}  // namespace

// The tracker and the grey image exist from here on, so the methods below use both without a null
// test. The image starts with no pixels, which MeasureFibres notices by its size.
EnginePhotometry::EnginePhotometry(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock),
      tracker_(std::make_unique<HZN_TrackingFunctionPhoto>()),
      grey_(std::make_unique<cv::Mat>())
{
}

// Defined where the tracker and image classes are complete, as unique_ptr needs that to delete
// them.
EnginePhotometry::~EnginePhotometry() = default;

double EnginePhotometry::TrackingRate() const
{
    // At least 1, so a source with no rate set yet still gives the chains a usable number of
    // frames per second.
    return static_cast<double>(std::max(engine_.Source().Values().trackingFps, 1));
}

platform::ScopedAccess<HZN_TrackingFunctionPhoto> EnginePhotometry::Tracker()
{
    return platform::ScopedAccess<HZN_TrackingFunctionPhoto>(lock_, [this] { return tracker_.get(); });
}

// ---- The fibres of a frame ----------------------------------------------------------

std::vector<PhotometryFibreRegion> EnginePhotometry::FibreRegions() const
{
    // Gives one entry per zone in arena order, including zones that are no fibre. The position in
    // this list is the chain index used by MeasureFibres and ReadRecordedFrame, so leaving a zone
    // out would shift the chains after it.
    std::vector<PhotometryFibreRegion> zones;
    const auto arena = engine_.Arena().Access();
    if (!arena) return zones;
    for (const auto& z : arena->zones) {
        PhotometryFibreRegion r;
        r.hasShape = IsFibreZone(z.get());
        r.valid = r.hasShape && z->HasPositiveBounds();
        r.shown = !z->hidden;
        if (r.hasShape) {
            // The measured region: right - left columns and bottom - top rows
            // from the zone's top-left bound.
            r.bounds = cv::Rect(z->boundsLeft, z->boundsTop, std::max(z->boundsRight - z->boundsLeft, 0),
                                std::max(z->boundsBottom - z->boundsTop, 0));
            // The spot comes from the first shape alone, while the bounds above belong to the
            // whole zone.
            const HZN_Shape& first = *z->shapes.front();
            r.spot = FibreSpot{first.centerX, first.centerY, first.halfWidth, z->name};
        }
        zones.push_back(r);
    }
    return zones;
}

bool EnginePhotometry::HasFibreZone() const
{
    auto guard = Guard();
    const auto arena = engine_.Arena().Access();
    if (!arena) return false;
    return std::any_of(arena->zones.begin(), arena->zones.end(), [](const auto& z) { return IsFibreZone(z.get()); });
}

// Runs the photometry step of one frame: it measures the fibres or takes their recorded values,
// draws them, and passes the results to the recording values and the event evaluation. The engine
// lock is held throughout, so chains and zones cannot be changed halfway by the other methods here
// that take it.
void EnginePhotometry::MeasureFibres()
{
    auto guard = Guard();
    ChannelEngine& e = engine_;
    HZN_TrackingFunctionPhoto& photo = *tracker_;
    const int width = e.GetFrameWidth();
    const int height = e.GetFrameHeight();
    const int channel = e.GetChannelIndex();
    // A camera is measured live. For other sources the answer depends on the mode: in basic mode
    // the file is measured only when it is being retracked, and in other modes unless sessions are
    // viewed as recorded.
    const bool live = e.Source().Values().sourceKind == kInputCamera ||
                      (e.Source().Values().processingMode == ProcessingMode::kBasic
                           ? e.Files().Retrack()
                           : !e.Source().Values().viewSessionsAsRecorded);
    // This one list serves measuring, drawing and the event values, so that an index means the
    // same zone in all three.
    const std::vector<PhotometryFibreRegion> zones = FibreRegions();
    auto rvAccess = e.Recording().RecordingValues();
    RecordingFrameValues& rv = *rvAccess;
    // Cleared before the branches, so the values of the previous frame are not left standing when
    // nothing is added below.
    rv.fiberValues.clear();
    // A live frame without pixels or size takes neither branch, so the tracker processes nothing
    // for it.
    if (live && e.WorkingBuffer()->data() != nullptr && width > 0 && height > 0) {
        // The frame paths prepare the grey image before the display tones.
        if (grey_->cols != width || grey_->rows != height) ExtractGrey();
        // The range switches are copied from the channel's settings for each frame, so a change
        // through SetPhotoView takes effect at the next one.
        photo.autoRawRange = VisualizPhotoSettings(channel).autoRawRange;
        photo.autoNormalisedRange = VisualizPhotoSettings(channel).autoNormalisedRange;
        photo.ProcessFrame(zones, *grey_, e.GetTrackOverlay()->trackImages.fibreMask);
    } else if (!live) {
        // The recording's own values: the frame's record of the photometry
        // data file, when one is open, and the ranges follow them.
        if (e.Source().Values().sourceKind == kInputFile && recorded_ && e.Files().LastFrame() >= 0)
            ReadRecordedFrame(e.Files().LastFrame());
        photo.autoRawRange = VisualizPhotoSettings(channel).autoRawRange;
        photo.autoNormalisedRange = VisualizPhotoSettings(channel).autoNormalisedRange;
        // Works from the values the chains already hold; no image is passed in.
        photo.ShowFrame(zones);
    }
    const auto overlayAccess = e.GetTrackOverlay();
    TrackOverlay& overlay = *overlayAccess;
    // Drawing waits until the overlay has the size of this frame. The values below are passed on
    // whether or not anything was drawn.
    if (overlay.IsAllocated() && overlay.Width() == width && overlay.Height() == height) {
        overlay.channel = channel;
        overlay.drawingEnabled = e.IsDisplayRefreshFrame();
        photo.DrawFibres(overlay, zones, VisualizPhotoSettings(channel));
    }
    // The photometry events read each fibre's latest values by zone index.
    std::vector<EngineEventEvaluation::PhotometryFibreValue> eventValues(zones.size());
    // Chain n belongs to zone n only while the counts agree. After a zone was added or removed and
    // before the chains are rebuilt, no fibre values are recorded and the events get entries that
    // keep their defaults.
    if (!zones.empty() && static_cast<int>(zones.size()) == photo.ChainCount()) {
        for (std::size_t i = 0; i < zones.size(); ++i) {
            // The two lists are indexed differently. If zones 0 and 2 are fibres and zone 1 has no
            // shape, fiberValues holds two entries, the second for zone 2, while eventValues keeps
            // three and leaves entry 1 at its defaults.
            if (!zones[i].hasShape) continue;
            const int n = static_cast<int>(i);
            rv.fiberValues.push_back({photo.GetRaw(n), photo.GetBaseline(n), photo.GetNormalised(n)});
            const PhotometryChain* chain = photo.Chain(n);
            EngineEventEvaluation::PhotometryFibreValue& v = eventValues[i];
            v.exists = true;
            // Recorded values are ready at once. A measured chain must be complete and its last
            // sample valid.
            v.ready = chain != nullptr && (chain->recorded || (chain->Complete() && chain->lastSampleValid));
            v.raw = photo.GetRaw(n);
            v.dff = photo.GetNormalised(n);
        }
    }
    // Set even when the list is empty or holds only defaults, so the events do not go on using
    // values of an earlier frame.
    e.Events().Evaluation().SetPhotometryFibreValues(std::move(eventValues));
}

// ---- The measured image and its display -----------------------------------------

void EnginePhotometry::ExtractGrey()
{
    auto guard = Guard();
    // The photometry camera's frame is grey in every colour byte: take one.
    const int width = engine_.GetFrameWidth();
    const int height = engine_.GetFrameHeight();
    // Without a frame the grey image keeps its former content.
    if (engine_.WorkingBuffer()->data() == nullptr || width <= 0 || height <= 0) return;
    // This header only wraps the working buffer without copying it; the step is passed because
    // rows may be longer than width x 4 bytes.
    const cv::Mat working(height, width, CV_8UC4, engine_.WorkingBuffer()->data(),
                          static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep));
    cv::extractChannel(working, *grey_, 0);
}

void EnginePhotometry::ColorToGray()
{
    auto guard = Guard();
    // A decoded file frame is not grey to the last bit: the mean of its
    // three colours, rounded, so that a grey pixel keeps its value and a
    // file gives the values its live frames gave.
    const int width = engine_.GetFrameWidth();
    const int height = engine_.GetFrameHeight();
    const std::uint8_t* frame = engine_.WorkingBuffer()->data();
    if (frame == nullptr || width <= 0 || height <= 0) return;
    // OpenCV allocates again only when the size or type differs, so frames of one size reuse the
    // same memory.
    grey_->create(height, width, CV_8UC1);
    const auto step = static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = frame + static_cast<std::size_t>(y) * step;
        std::uint8_t* out = grey_->ptr<std::uint8_t>(y);
        // Adding 1 before the division rounds to the nearest value: 100, 101, 101 gives 303 / 3 =
        // 101, and 100, 100, 101 gives 302 / 3 = 100. A grey pixel g gives (3g + 1) / 3 = g. The
        // fourth byte of the pixel is skipped.
        for (int x = 0; x < width; ++x, p += 4) out[x] = static_cast<std::uint8_t>((p[0] + p[1] + p[2] + 1) / 3);
    }
}

// Changes the working buffer in place through one row of a lookup table. The grey image must
// therefore be taken first, or the fibres would be measured on toned pixels. It takes no guard of
// its own; the two callers below hold it.
void EnginePhotometry::ApplyTone(float setting, bool brightness)
{
    const int row = ToneTables::RowForSetting(setting);
    const auto workingAccess = engine_.WorkingBuffer();
    AlignedBuffer& working = *workingAccess;
    // The identity row would leave each pixel as it is, so the pass over the image is saved.
    if (row == ToneTables::kIdentityRow || working.empty()) return;
    const auto tablesAccess = engine_.GetToneTables();
    const ToneTables& tables = *tablesAccess;
    ApplyToneRow(brightness ? tables.Brightness(row) : tables.Contrast(row), working.data(), engine_.GetFrameWidth(),
                 engine_.GetFrameHeight(), static_cast<std::size_t>(engine_.GetFrameGeometry()->workingStep), 4);
}

// The brightness setting is value1 of the channel's photometry view; the contrast below uses
// value2.
void EnginePhotometry::ApplyPhotometryBrightness()
{
    auto guard = Guard();
    ApplyTone(VisualizPhotoSettings(engine_.GetChannelIndex()).value1, true);
}

void EnginePhotometry::ApplyPhotometryContrast()
{
    auto guard = Guard();
    ApplyTone(VisualizPhotoSettings(engine_.GetChannelIndex()).value2, false);
}

// ---- Chains and windows -----------------------------------------------------------

void EnginePhotometry::AddPhotometryFiber(int n)
{
    auto guard = Guard();
    tracker_->AddChain(TrackingRate(), n);
}

int EnginePhotometry::GetFiberChainCount() const
{
    auto guard = Guard();
    return tracker_->ChainCount();
}

// An index without a chain gives the default window, so callers get a usable number before the
// chains are built. The two getters below do the same with their own defaults.
float EnginePhotometry::GetFiberTau0(int n) const
{
    auto guard = Guard();
    const PhotometryChain* c = tracker_->Chain(n);
    return c ? c->mean.windowSeconds : HZN_TrackingFunctionPhoto::kDefaultAveraging;
}

float EnginePhotometry::GetFiberTau1(int n) const
{
    auto guard = Guard();
    const PhotometryChain* c = tracker_->Chain(n);
    return c ? c->baseline.windowSeconds : HZN_TrackingFunctionPhoto::kDefaultBaseline;
}

float EnginePhotometry::GetFiberTau2(int n) const
{
    auto guard = Guard();
    const PhotometryChain* c = tracker_->Chain(n);
    return c ? c->response.Tau() : HZN_TrackingFunctionPhoto::kDefaultTau;
}

// The window is given in seconds, so the current tracking rate goes along with it. The same holds
// for the two setters below and for ResetPhotometryFilters.
bool EnginePhotometry::SetFiberF0AveragingWindow(float seconds, int n)
{
    auto guard = Guard();
    return tracker_->SetAveragingWindow(seconds, n, TrackingRate());
}

bool EnginePhotometry::SetFiberF0MinimumWindow(float seconds, int n)
{
    auto guard = Guard();
    return tracker_->SetBaselineWindow(seconds, n, TrackingRate());
}

bool EnginePhotometry::SetFiberDenoisingWindow(float seconds, int n)
{
    auto guard = Guard();
    return tracker_->SetDenoiseTimeConstant(seconds, n, TrackingRate());
}

void EnginePhotometry::ResetPhotometryFilters()
{
    auto guard = Guard();
    tracker_->ResetWindows(TrackingRate());
}

// The full restart: ranges, zone drawing and chains. The zones are redrawn before the arena is
// read for the chain count, and without an arena the count is 0. ReinitPhotometry rebuilds the
// chains but leaves the ranges, and RefreshPhotometryZones rebuilds only on a changed count.
void EnginePhotometry::ResetPhotometry()
{
    auto guard = Guard();
    tracker_->ResetRanges();
    engine_.Arena().RedrawZones();
    const auto arena = engine_.Arena().Access();
    tracker_->BuildChains(arena ? arena->ZoneCount() : 0, TrackingRate());
}

void EnginePhotometry::ResetPhotometryRange()
{
    auto guard = Guard();
    tracker_->ResetRanges();
}

void EnginePhotometry::ResetPhotometryNormalizedRange()
{
    auto guard = Guard();
    tracker_->ResetNormalisedRange();
}

void EnginePhotometry::ResetPhotometryRawRange()
{
    auto guard = Guard();
    tracker_->ResetRawRange();
}

// The caller names the setting by a pointer to member, so one overload per field type serves the
// fields of that type. The settings are those of this engine's channel, the same ones
// MeasureFibres reads.
bool EnginePhotometry::GetPhotoView(bool HZN_VisualizPhotoStruct::*field) const
{
    auto guard = Guard();
    return VisualizPhotoSettings(engine_.GetChannelIndex()).*field;
}

int EnginePhotometry::GetPhotoView(int HZN_VisualizPhotoStruct::*field) const
{
    auto guard = Guard();
    return VisualizPhotoSettings(engine_.GetChannelIndex()).*field;
}

float EnginePhotometry::GetPhotoView(float HZN_VisualizPhotoStruct::*field) const
{
    auto guard = Guard();
    return VisualizPhotoSettings(engine_.GetChannelIndex()).*field;
}

void EnginePhotometry::SetPhotoView(bool HZN_VisualizPhotoStruct::*field, bool value)
{
    auto guard = Guard();
    VisualizPhotoSettings(engine_.GetChannelIndex()).*field = value;
}

void EnginePhotometry::SetPhotoView(int HZN_VisualizPhotoStruct::*field, int value)
{
    auto guard = Guard();
    VisualizPhotoSettings(engine_.GetChannelIndex()).*field = value;
}

void EnginePhotometry::SetPhotoView(float HZN_VisualizPhotoStruct::*field, float value)
{
    auto guard = Guard();
    VisualizPhotoSettings(engine_.GetChannelIndex()).*field = value;
}

// The zone has to go from the arena as well: while the counts differ, MeasureFibres passes on no
// fibre values.
void EnginePhotometry::RemovePhotometryChain(int n)
{
    auto guard = Guard();
    tracker_->RemoveChain(n);
}

// Events of other targets or other zones keep their current value.
void EnginePhotometry::RestartPhotometryChain(int n)
{
    auto guard = Guard();
    tracker_->RestartChain(n);
    // The events on that fibre have no value until the chain is ready again.
    for (const auto& e : *engine_.Events().TrackEventList())
        if (e && e->target == kTargetPhotometry && e->zoneIndex == n) e->currentValue = -2.0;
}

// ---- Recorded values ---------------------------------------------------------------

bool EnginePhotometry::OpenRecordedPhotometryData(const std::filesystem::path& path, std::string* error)
{
    // Read outside the engine lock when the caller holds none: the whole
    // file comes into memory.
    auto reader = std::make_unique<DataFileReader>();
    // Both checks come before the exchange, so a file that fails to open or has another layout
    // leaves the reader already in use untouched.
    if (!reader->Open(path, error)) return false;
    if (reader->LayoutKind() != DataFile::kPhotometryLayout) {
        if (error != nullptr) *error = path.filename().string() + " is not a photometry data file";
        return false;
    }
    auto guard = Guard();
    recorded_ = std::move(reader);
    recordedError_.clear();
    // MeasureFibres reads a record only for a last frame of 0 or more, so after this no record is
    // taken until a frame of the file has been read.
    engine_.Files().SetLastFrame(-1);
    return true;
}

void EnginePhotometry::CloseRecordedPhotometryData()
{
    // The error text of an earlier opening stays; DropRecorded clears both.
    auto guard = Guard();
    recorded_.reset();
}

bool EnginePhotometry::HasRecordedPhotometryData() const
{
    auto guard = Guard();
    return recorded_ != nullptr;
}

std::string EnginePhotometry::RecordedPhotometryDataError() const
{
    auto guard = Guard();
    return recordedError_;
}

void EnginePhotometry::OpenRecordedOfFile()
{
    auto guard = Guard();
    // Done before the tests below, so a file without recorded data does not go on showing the
    // records of the file before it.
    DropRecorded();
    // Only a photometry recording of this program has a data file beside it.
    const ChannelEngine& e = engine_;
    if (e.Source().GetSourceRole() != kRolePhotometry || !e.Files().Reader() ||
        !e.Files().Reader()->HasRecordedData() || e.Files().Path().empty())
        return;
    std::filesystem::path data(e.Files().Path());
    // The data file shares the folder and base name: session.avi leads to session.bnpt.
    data.replace_extension(".bnpt");
    std::string error;
    // A failure is not returned but kept for RecordedPhotometryDataError; the engine then has no
    // recorded values for this file.
    if (!OpenRecordedPhotometryData(data, &error)) recordedError_ = error;
}

void EnginePhotometry::DropRecorded()
{
    auto guard = Guard();
    recorded_.reset();
    recordedError_.clear();
}

// Finds the record of a frame, first at the position equal to the frame number and then by binary
// search. It takes no guard, so callers must hold the engine lock while the reader is in use.
std::optional<DataFileRecord> EnginePhotometry::RecordedRecord(int frame) const
{
    if (!recorded_ || frame < 0) return std::nullopt;
    const DataFileReader& file = *recorded_;
    // Records follow the recording's frames in order, one each; look the
    // frame up by its stored index should a record be missing.
    std::optional<DataFileRecord> r = file.Record(static_cast<std::uint32_t>(frame));
    if (r && r->frameIndex == frame) return r;
    // The search needs frame indexes that rise through the file. With records for frames 0, 1, 3
    // and 4, frame 3 is not at position 3, but the first middle, position 2, holds it. For frame 2
    // the range shrinks from 0-4 to 0-2 and then to nothing, and there is no result.
    std::uint32_t lo = 0, hi = file.RecordCount();
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        r = file.Record(mid);
        // A record that cannot be read ends the search, as there is no index to tell which half to
        // go on with.
        if (!r) return std::nullopt;
        if (r->frameIndex == frame) return r;
        if (r->frameIndex < frame)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

bool EnginePhotometry::ReadRecordedPhotometryFrame(int frame)
{
    auto guard = Guard();
    return ReadRecordedFrame(frame);
}

bool EnginePhotometry::ReadRecordedFrame(int frame)
{
    const std::optional<DataFileRecord> r = RecordedRecord(frame);
    // Without a record the chains keep the values they had.
    if (!r) return false;
    const std::vector<PhotometryFibreRegion> zones = FibreRegions();
    // Counts the fibres and not the zones, because a record holds three values per fibre and none
    // for a zone without a shape. With fibres at zones 0 and 2, values 0-2 go to zone 0 and values
    // 3-5 to zone 2. The loop stops at a short record: with five values the second fibre would
    // need index 5 and is left as it was.
    std::size_t k = 0;
    for (std::size_t i = 0; i < zones.size() && 3 * k + 2 < r->values.size(); ++i) {
        if (!zones[i].hasShape) continue;
        tracker_->SetRecordedValues(static_cast<int>(i), r->values[3 * k], r->values[3 * k + 1], r->values[3 * k + 2]);
        ++k;
    }
    return true;
}

double EnginePhotometry::LoadPhotometryFrame(int frame)
{
    auto guard = Guard();
    const std::optional<DataFileRecord> r = RecordedRecord(frame);
    // A missing record gives 0.0, which a caller cannot tell from a frame recorded at time 0.
    if (!r) return 0.0;
    ReadRecordedFrame(frame);
    return r->seconds;
}

double EnginePhotometry::RecordedPhotometryEndTime() const
{
    auto guard = Guard();
    // An empty file has no last record, and subtracting 1 from its count would not give a usable
    // position.
    if (!recorded_ || recorded_->RecordCount() == 0) return 0.0;
    const std::optional<DataFileRecord> r = recorded_->Record(recorded_->RecordCount() - 1);
    return r ? r->seconds : 0.0;
}

// Here fibre is the position among the recorded fibres, not the zone index. Fibre 1 with kind 2
// reads value 3 x 1 + 2 = 5, so the record needs at least six values. On false the caller's value
// is left unchanged.
bool EnginePhotometry::ReadRecordedPhotometryValue(int frame, int fibre, int kind, float& value) const
{
    // Negative numbers are turned away before the casts below, which would make huge positions of
    // them.
    if (fibre < 0 || kind < 0 || kind > 2) return false;
    auto guard = Guard();
    const std::optional<DataFileRecord> r = RecordedRecord(frame);
    const std::size_t at = 3 * static_cast<std::size_t>(fibre) + static_cast<std::size_t>(kind);
    if (!r || at >= r->values.size()) return false;
    value = r->values[at];
    return true;
}

// ---- Zones --------------------------------------------------------------------------

void EnginePhotometry::RefreshPhotometryZones()
{
    auto guard = Guard();
    const auto arena = engine_.Arena().Access();
    const int zones = arena ? arena->ZoneCount() : 0;
    // With an unchanged count the chains stay as they are and keep their samples, so this may be
    // called after zone changes that only move or reshape a fibre.
    if (zones != tracker_->ChainCount()) tracker_->BuildChains(zones, TrackingRate());
}

// Rebuilds the chains even when the number of zones is the same, for a fresh start on the current
// arena and rate.
void EnginePhotometry::ReinitPhotometry()
{
    auto guard = Guard();
    const auto arena = engine_.Arena().Access();
    tracker_->BuildChains(arena ? arena->ZoneCount() : 0, TrackingRate());
}

}  // namespace brennot
