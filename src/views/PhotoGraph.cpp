/*
 * Turns an engine's photometry state into plot points, both for live samples and for stored
 * recordings. PhotoGraphTable::Dispatch receives each notice, takes the engine lock, checks how
 * far the fibres' data has got, and calls the feeders of the source's raw and normalised graphs.
 * While files play, FollowPlayback moves the x window and FillFromRecording reloads that window
 * frame by frame through the engine. CreateGraph has to add the series before points can be fed,
 * and series, chains and zones are matched by index alone. Methods nest their engine and series
 * locks, so both must be re-entrant on one thread.
 */
#include "views/PhotoGraph.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"
#include "engine/tracking/HZN_VisualizStruct.h"

namespace brennot::views {

// The result points into the constant pane table, so it stays valid for the whole program and is
// not the caller's to free.
const PhotoGraphPaneInfo* FindPhotoGraphPane(int paneId)
{
    for (const PhotoGraphPaneInfo& p : kPhotoGraphPanes)
        if (p.paneId == paneId) return &p;
    return nullptr;
}

// The kind is looked up because it does not follow the source number: source 2 has raw kind 4,
// while source 3 has raw kind 2. The -1 for an unknown source can go straight into
// PhotoGraphTable::ByKind, which turns it into null.
int RawGraphKindOf(int source)
{
    for (const PhotoGraphPaneInfo& p : kPhotoGraphPanes)
        if (p.source == source && IsRawGraphKind(p.kind)) return p.kind;
    return -1;
}

// Takes the source's first pane whose kind is not raw, for example kind 5 for source 2.
int NormalisedGraphKindOf(int source)
{
    for (const PhotoGraphPaneInfo& p : kPhotoGraphPanes)
        if (p.source == source && !IsRawGraphKind(p.kind)) return p.kind;
    return -1;
}

namespace {

/// The fibres as the photometry tracker sees them (a zone with a shape is measured).
std::vector<PhotometryFibreRegion> FibreZones(const HZN_Arena* arena)
{
    // One entry is kept per zone, shapeless ones included, so that entry i still lines up with
    // zone i and chain i. A null arena gives an empty list.
    std::vector<PhotometryFibreRegion> zones;
    if (!arena) return zones;
    for (int i = 0; i < arena->ZoneCount(); ++i) {
        PhotometryFibreRegion r;
        r.hasShape = arena->Zone(i)->ShapeCount() > 0;
        zones.push_back(r);
    }
    return zones;
}

// Decides whether zone traces are shown at all; a missing arena counts as no fibre.
bool HasFibreWithShape(const ChannelEngine& engine)
{
    const auto arena = engine.Arena().Access();
    return arena && arena->AnyZoneHasShape();
}

// Red 255, green 128, blue 0 gives 0x0080FF. The casts widen the bytes before shifting so that the
// result stays unsigned.
std::uint32_t ZoneColourRef(const HZN_BasicZOI& zone)
{
    // The zone's bytes are blue, green, red: as a COLORREF red is the low byte.
    return static_cast<std::uint32_t>(zone.outlineColor.blue) << 16 |
           static_cast<std::uint32_t>(zone.outlineColor.green) << 8 | zone.outlineColor.red;
}

// The tracker must hold exactly one chain per zone before values are read by zone index; with
// three zones and two chains this is false. The test for more than zero zones keeps an empty arena
// and an empty tracker from counting as ready.
bool RawValuesReady(const ChannelEngine& engine)
{
    const auto arena = engine.Arena().Access();
    return arena && arena->ZoneCount() > 0 &&
           engine.Photometry().GetPhotometryTracker()->ChainCount() == arena->ZoneCount();
}

// A chain marked as recorded counts as ready without asking ReadyForBaseline, and a null chain is
// never ready.
bool BaselineReady(const PhotometryChain* c) { return c && (c->recorded || c->ReadyForBaseline()); }

// One measured fibre without a baseline holds back all of them, while zones that are not measured
// are passed over. With no measured zone the loop finds nothing to object to and the result is
// true, so Dispatch first makes sure that some zone has a shape.
bool BaselinesReady(const ChannelEngine& engine)
{
    // This check comes first because the loop below asks the tracker for a chain for each zone
    // index.
    if (!RawValuesReady(engine)) return false;
    const std::vector<PhotometryFibreRegion> zones = FibreZones(engine.Arena().Access().Get());
    auto photoAccess = engine.Photometry().GetPhotometryTracker();
    const HZN_TrackingFunctionPhoto& photo = *photoAccess;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].Measured() && !BaselineReady(photo.Chain(static_cast<int>(i)))) return false;
    return true;
}

// An arena without zones is reported as not ready, whatever the tracker would say about an empty
// list.
bool AllFibresReady(const ChannelEngine& engine)
{
    const std::vector<PhotometryFibreRegion> zones = FibreZones(engine.Arena().Access().Get());
    return !zones.empty() && engine.Photometry().GetPhotometryTracker()->AllChainsComplete(zones);
}

}  // namespace

// plot_ is declared before kind_ and is therefore initialised first, so its argument must come
// from the parameter; reading kind_ there would read an unset member.
PhotoGraph::PhotoGraph(int kind, int source, PhotoGraphLinks links)
    : plot_(!IsRawGraphKind(kind)), kind_(kind), source_(source), links_(std::move(links))
{
}

// Asked afresh on each call and not cached, so callers test the result for null each time.
ChannelEngine* PhotoGraph::Engine() const { return links_.engine ? links_.engine(source_) : nullptr; }
// Without a videoConfig link the graph behaves as a live one.
bool PhotoGraph::IsFiles() const { return links_.videoConfig && links_.videoConfig() == kPlotVideoFiles; }

// The link's answer takes precedence; the engine's own recorded data is consulted only when no
// link is set.
bool PhotoGraph::SessionLoaded() const
{
    if (links_.sessionLoaded) return links_.sessionLoaded(source_);
    ChannelEngine* e = Engine();
    return e && e->Photometry().HasRecordedPhotometryData();
}

void PhotoGraph::Repaint()
{
    if (plot_.repaint) plot_.repaint();
}

// Loads the limits even when auto-y is on, so that they are in place when it is switched off.
void PhotoGraph::SetPresetsFromSettings()
{
    const HZN_VisualizPhotoStruct& v = VisualizPhotoSettings(source_);
    plot_.SetAutoY(IsRawGraph() ? v.autoRawRange : v.autoNormalisedRange);
    plot_.SetPresetYMin(IsRawGraph() ? v.rawLow : v.normalisedLow);
    plot_.SetPresetYMax(IsRawGraph() ? v.rawHigh : v.normalisedHigh);
}

// Further calls do nothing until ClearGraph resets the flag.
void PhotoGraph::CreateGraph()
{
    if (created_) return;
    created_ = true;
    if (links_.videoConfig) plot_.videoConfig = links_.videoConfig();
    ChannelEngine* e = Engine();
    if (e) {
        std::lock_guard<ChannelEngine> guard(*e);
        // The settings come first because the auto-y test below depends on them, and the frame
        // rate comes before AlignXWindow because it sets the window width used there.
        SetPresetsFromSettings();
        if (plot_.IsAutoY()) plot_.ResetYRangeKeepPoints();
        // Four seconds of whole frames.
        if (e->Source().GetCameraFrameRate() > 0) plot_.SetXRangeForFrameRate(e->Source().GetCameraFrameRate());
        AlignXWindow(e->GetCurrentFrameTime() * 1000.0);
    } else {
        SetPresetsFromSettings();
    }
    AddZoneSeries();
    AddEventSeries();
    AddInputEventSeries();
    // Filling comes last, since recorded points need the series added above and the x window set
    // earlier.
    if (IsFiles() && SessionLoaded()) FillFromRecording();
}

// Does nothing for an index without a zone. Only raw graphs get a baseline series, and it shows
// only when the zone is visible and flag2 of the source's settings is on.
void PhotoGraph::AddZoneSeriesAt(int i)
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    const auto arena = e->Arena().Access();
    const HZN_BasicZOI* zone = arena ? arena->Zone(i) : nullptr;
    if (!zone) return;
    const std::uint32_t colour = ZoneColourRef(*zone);
    const bool visible = !zone->hidden;
    plot_.AddSignalSeries(kPlotPenSolid, colour, i, 0);
    plot_.SetSignalVisible(i, visible);
    if (IsRawGraph()) {
        plot_.AddBaselineSeries(kPlotPenSolid, colour, i, 0);
        plot_.SetBaselineVisible(i, visible && VisualizPhotoSettings(source_).flag2);
    }
}

void PhotoGraph::AddZoneSeries()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    const auto arena = e->Arena().Access();
    for (int i = 0; arena && i < arena->ZoneCount(); ++i) AddZoneSeriesAt(i);
}

// The line is added even when it will be hidden, which keeps line i matched to event i.
void PhotoGraph::AddEventSeriesAt(int i)
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    auto ev = e->Events().GetEvent(i);
    if (!ev) return;
    plot_.AddLevelLine(kPlotPenSolid, static_cast<std::uint32_t>(ev->color),
                       IsRawGraph() ? ev->rawThreshold : ev->dffThreshold, 0);
    // Raw graphs show the thresholds on the raw signal, normalised graphs
    // those on (F - F0)/F0.
    const bool onRaw = ev->dataSource == 0;
    // The line just added is the last one. An event with dataSource 0 is visible on the raw graph
    // and hidden on the normalised one; other events are the reverse.
    plot_.SetLevelVisible(plot_.LevelCount() - 1, onRaw == IsRawGraph());
}

int PhotoGraph::AddEventSeries()
{
    ChannelEngine* e = Engine();
    if (!e) return 0;
    std::lock_guard<ChannelEngine> guard(*e);
    const int n = e->Events().GetEventCount();
    for (int i = 0; i < n; ++i) AddEventSeriesAt(i);
    return n;
}

int PhotoGraph::AddInputEventSeries()
{
    if (!links_.context) return 0;
    ProgramEvents& events = links_.context->events;
    // Held for the whole loop, so the count and the event pointers stay consistent while the
    // series are added.
    std::lock_guard<platform::RecursiveLock> guard(events.Lock());
    const int n = events.InputEventCount();
    for (int j = 0; j < n; ++j) {
        const HZN_InputEvent* ev = events.InputEvent(j);
        plot_.AddInputSeries(kPlotPenSolid, static_cast<std::uint32_t>(ev->color));
    }
    return n;
}

// ---- Feeders -----------------------------------------------------------------------

void PhotoGraph::AddRawPoints(ChannelEngine& engine, bool repaint)
{
    auto photoAccess = engine.Photometry().GetPhotometryTracker();
    const HZN_TrackingFunctionPhoto& photo = *photoAccess;
    const double x = engine.GetCurrentFrameTime() * 1000.0;
    for (int i = 0; i < photo.ChainCount(); ++i) plot_.AddSignalPoint(i, x, photo.GetRaw(i));
    if (repaint) Repaint();
}

void PhotoGraph::AddBaselinePoints(ChannelEngine& engine, bool repaint)
{
    auto photoAccess = engine.Photometry().GetPhotometryTracker();
    const HZN_TrackingFunctionPhoto& photo = *photoAccess;
    const double x = engine.GetCurrentFrameTime() * 1000.0;
    // Fibres are tested one by one, so those without a baseline simply get no point at this time.
    for (int i = 0; i < photo.ChainCount(); ++i)
        if (BaselineReady(photo.Chain(i))) plot_.AddBaselinePoint(i, x, photo.GetBaseline(i));
    if (repaint) Repaint();
}

void PhotoGraph::AddNormalisedPoints(ChannelEngine& engine, bool repaint)
{
    auto photoAccess = engine.Photometry().GetPhotometryTracker();
    const HZN_TrackingFunctionPhoto& photo = *photoAccess;
    const double x = engine.GetCurrentFrameTime() * 1000.0;
    for (int i = 0; i < photo.ChainCount(); ++i)
        if (photo.Chain(i)->HasValues()) plot_.AddSignalPoint(i, x, photo.GetNormalised(i));
    if (repaint) Repaint();
}

// Locks the event list first and the trigger box second; code that needs both must keep that
// order.
void PhotoGraph::AddInputPoints(ChannelEngine& engine, bool repaint)
{
    if (!links_.context) return;
    const double x = engine.GetCurrentFrameTime() * 1000.0;
    ProgramEvents& events = links_.context->events;
    std::lock_guard<platform::RecursiveLock> guard(events.Lock());
    TriggerBoxInterface& box = links_.context->TriggerBox();
    std::lock_guard<platform::RecursiveLock> boxGuard(box.Lock());
    for (int j = 0; j < events.InputEventCount(); ++j) {
        const HZN_InputEvent* ev = events.InputEvent(j);
        // A closed box or a negative input line reads as off. A point is still added, so the trace
        // continues at 0 and does not stop.
        const bool on = box.IsOpen() && ev->inputLine >= 0 && box.GetDigitalInputState(ev->inputLine);
        plot_.AddInputPoint(j, x, on ? 1 : 0);
    }
    if (repaint) Repaint();
}

// Windows are whole multiples of the width, so the view turns pages and does not scroll: with a
// width of 4000 ms, t = 9500 gives floor(2.375) = 2 and the window 8000 to 12000. A zero width or
// a time that is not finite leaves everything as it was.
bool PhotoGraph::AlignXWindow(double t)
{
    const double width = plot_.XWidth();
    if (!(width > 0) || !std::isfinite(t)) return false;
    const double left = std::floor(t / width) * width;
    if (plot_.XAxis().minimum == left && plot_.XAxis().maximum == left + width) return false;
    // Only a jump back to an earlier window clears the points here.
    if (left < plot_.XAxis().minimum) plot_.ClearPoints();
    plot_.SetXRange(left, left + width, true);
    return true;
}

void PhotoGraph::FollowPlayback()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    plot_.videoConfig = kPlotVideoFiles;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        std::lock_guard<platform::RecursiveLock> series(plot_.SeriesLock());
        double t = e->GetCurrentFrameTime();
        // The cursor stops at the end of the data when the video runs longer: at engine time 12.5
        // s with data up to 12.0 s it stands at 12000 ms.
        if (e->Photometry().HasRecordedPhotometryData()) t = std::min(t, e->Photometry().RecordedPhotometryEndTime());
        t *= 1000.0;
        // The recording is read again only when the window changes; within one window a notice
        // just moves the cursor.
        if (AlignXWindow(t)) FillFromRecording();
        plot_.AddCursorPoint(t);
    }
    Repaint();
}

// Loads each frame of the window into the engine's tracker and then reads the tracker as for a
// live sample. The range must therefore be set on the x axis before the call.
void PhotoGraph::FillFromRecording()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    // The engine's fibre values are written by the load below while the
    // source's file thread may be processing a frame: engine lock first.
    std::lock_guard<ChannelEngine> guard(*e);
    std::lock_guard<platform::RecursiveLock> series(plot_.SeriesLock());
    if (!e->Photometry().HasRecordedPhotometryData()) {
        const std::string& error = e->Photometry().RecordedPhotometryDataError();
        // shownError_ keeps the same failure from opening a message on each refill; a different
        // error text is shown again.
        if (!error.empty() && error != shownError_ && links_.showMessage) {
            shownError_ = error;
            links_.showMessage(error);
        }
        return;
    }
    const auto arena = e->Arena().Access();
    if (!arena || arena->ZoneCount() == 0 || !arena->AnyZoneHasShape()) return;
    const double fps = e->Source().GetCameraFrameRate() > 0 ? e->Source().GetCameraFrameRate() : 30.0;
    // At 30 fps the window 8000 to 12000 ms gives first = 240, raised to 241, and end = 362, which
    // is exclusive. A window starting at 0 keeps frame 0. Negative limits are raised to 0 because
    // converting a negative value to unsigned would be undefined.
    unsigned first = static_cast<unsigned>(std::max(plot_.XAxis().minimum, 0.0) / 1000.0 * fps);
    if (first != 0) ++first;
    unsigned end = static_cast<unsigned>(std::max(plot_.XAxis().maximum, 0.0) / 1000.0 * fps + 2.0);
    const int frames = e->Files().GetFileFrameCount();
    // A negative frame count sets no upper bound; otherwise the window's end is cut to the frames
    // that the file has.
    if (frames >= 0) end = std::min(end, static_cast<unsigned>(frames));
    if (plot_.IsAutoY()) plot_.ResetYRangeKeepPoints();
    const std::vector<PhotometryFibreRegion> zones = FibreZones(arena.Get());
    auto photoAccess = e->Photometry().GetPhotometryTracker();
    const HZN_TrackingFunctionPhoto& photo = *photoAccess;
    for (unsigned f = first; f < end; ++f) {
        // Returns the frame's time in seconds and must run before the reads below, which take the
        // values it has just stored in the chains.
        const double t = e->Photometry().LoadPhotometryFrame(static_cast<int>(f));
        const double x = t * 1000.0;
        // A frame lacking values for some fibre is skipped entirely, its input states included.
        if (!photo.AllChainsComplete(zones)) continue;
        for (int i = 0; i < photo.ChainCount(); ++i) {
            const PhotometryChain* c = photo.Chain(i);
            if (IsNormalisedGraph()) {
                if (c->HasValues()) plot_.AddSignalPointFit(i, x, photo.GetNormalised(i));
            } else {
                plot_.AddSignalPointFit(i, x, photo.GetRaw(i));
                if (BaselineReady(c)) plot_.AddBaselinePointFit(i, x, photo.GetBaseline(i));
            }
        }
        // The input events as the session recorded them at this frame.
        if (links_.recordedInputStates) {
            const std::vector<std::uint8_t> states = links_.recordedInputStates(static_cast<int>(f));
            // The session may hold more or fewer input states than the graph has series, so only
            // the shared indices are used.
            const int n = std::min(static_cast<int>(states.size()), plot_.InputCount());
            for (int j = 0; j < n; ++j) plot_.AddInputPoint(j, x, states[static_cast<std::size_t>(j)] ? 1 : 0);
        }
    }
    if (plot_.IsAutoY()) plot_.RefreshLevelLines();
    Repaint();
}

// ---- Commands ----------------------------------------------------------------------

void PhotoGraph::SetAutoYScale(bool on)
{
    plot_.SetAutoY(on);
    if (!IsFiles()) {
        if (!on) {
            plot_.ApplyPresetYRange();
        } else {
            plot_.ResetYRange();
            plot_.RefreshLevelLines();
        }
        Repaint();
        return;
    }
    if (on) plot_.ResetYRange();
    if (ChannelEngine* e = Engine()) {
        std::lock_guard<ChannelEngine> guard(*e);
        if (SessionLoaded()) {
            plot_.ClearPoints();
            FillFromRecording();
            std::lock_guard<platform::RecursiveLock> series(plot_.SeriesLock());
            double t = std::min(e->GetCurrentFrameTime(), e->Photometry().RecordedPhotometryEndTime()) * 1000.0;
            AlignXWindow(t);
            plot_.AddCursorPoint(t);
        }
    }
    if (!on) {
        // The preset limits are applied after the refill so that they are the ones left standing,
        // and the cursor is then fitted to them.
        plot_.ApplyPresetYRange();
        plot_.FitCursorToRange();
    } else {
        plot_.RefreshLevelLines();
    }
    Repaint();
}

// Without an engine the setting is not stored, but the graph still changes and the link is still
// called.
void PhotoGraph::OnAutoYCheck(bool on)
{
    if (ChannelEngine* e = Engine()) {
        // The same setting as the visualisation window's auto-y row.
        e->Photometry().SetPhotoView(
            IsRawGraph() ? &HZN_VisualizPhotoStruct::autoRawRange : &HZN_VisualizPhotoStruct::autoNormalisedRange, on);
        std::lock_guard<ChannelEngine> guard(*e);
        SetAutoYScale(on);
    } else {
        SetAutoYScale(on);
    }
    // Called after the engine lock taken above has been released.
    if (links_.autoYChanged) links_.autoYChanged(source_, IsRawGraph(), on);
}

bool PhotoGraph::IsXRangeCommandShown() const { return !IsFiles(); }

void PhotoGraph::IncreaseXRange()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    if (IsFiles()) {
        // The range must change between clearing and filling, because FillFromRecording takes its
        // frames from the axis as it then stands.
        plot_.ClearPoints();
        plot_.IncreaseXRange();
        FillFromRecording();
    } else {
        plot_.IncreaseXRange();
    }
    Repaint();
}

void PhotoGraph::DecreaseXRange()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    if (IsFiles()) {
        plot_.ClearPoints();
        plot_.DecreaseXRange();
        FillFromRecording();
    } else {
        plot_.DecreaseXRange();
    }
    Repaint();
}

// Uses SetAutoYScale and not OnAutoYCheck, so neither the stored setting nor the autoYChanged link
// is touched. The engine's range is reset only for the kind of data this graph shows.
void PhotoGraph::ResetYRangeCommand()
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    SetAutoYScale(true);
    if (IsNormalisedGraph())
        e->Photometry().ResetPhotometryNormalizedRange();
    else
        e->Photometry().ResetPhotometryRawRange();
    if (IsFiles() && SessionLoaded()) FillFromRecording();
}

// ---- Forwarders --------------------------------------------------------------------

void PhotoGraph::SetZoneVisible(int i, bool on)
{
    plot_.SetSignalVisible(i, on);
    // Showing a zone does not bring back its baseline while flag2 is off; hiding a zone hides
    // both.
    if (IsRawGraph()) plot_.SetBaselineVisible(i, on && VisualizPhotoSettings(source_).flag2);
    Repaint();
}

void PhotoGraph::SetZoneColour(int i, std::uint32_t colour)
{
    plot_.SetSignalColour(i, colour);
    Repaint();
}

void PhotoGraph::SetBaselineVisible(int i, bool on)
{
    plot_.SetBaselineVisible(i, on);
    Repaint();
}

void PhotoGraph::RemoveZoneSeries(int i)
{
    plot_.RemoveSignalSeries(i);
    // Normalised graphs never received a baseline series for the zone, so there is none to remove.
    if (IsRawGraph()) plot_.RemoveBaselineSeries(i);
    Repaint();
}

void PhotoGraph::RemoveLevelLine(int i)
{
    plot_.RemoveLevelLine(i);
    Repaint();
}

// Brings an existing line up to date after its event changed. Value, colour and visibility are set
// under one series lock, so other holders of that lock never see a half-updated line.
void PhotoGraph::UpdateLevel(int i)
{
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    auto ev = e->Events().GetEvent(i);
    if (!ev) return;
    {
        std::lock_guard<platform::RecursiveLock> series(plot_.SeriesLock());
        plot_.SetLevel(i, IsRawGraph() ? ev->rawThreshold : ev->dffThreshold);
        plot_.SetLevelColour(i, static_cast<std::uint32_t>(ev->color));
        // A graph shows the threshold of the data the event is detected on.
        plot_.SetLevelVisible(i, (ev->dataSource == 0) == IsRawGraph());
    }
    Repaint();
}

void PhotoGraph::ClearGraph()
{
    plot_.ClearAll();
    // Allows the next CreateGraph to build the series again.
    created_ = false;
    Repaint();
}

void PhotoGraph::ResetRanges()
{
    plot_.ResetYRange();
    plot_.ResetXRange();
    Repaint();
}

void PhotoGraph::ResetForNewFile()
{
    plot_.ResetYRange();
    plot_.ResetXRange();
    plot_.SetShowZones(false);
    plot_.SetDataReady(false);
    Repaint();
}

// Without an engine the zone traces are hidden. The data-ready mark stays off until Dispatch finds
// the fibres ready again.
void PhotoGraph::OnStimulationSwitched()
{
    bool zones = false;
    if (ChannelEngine* e = Engine()) {
        std::lock_guard<ChannelEngine> guard(*e);
        zones = HasFibreWithShape(*e);
    }
    plot_.SetShowZones(zones);
    plot_.SetDataReady(false);
    if (plot_.IsAutoY()) plot_.ResetYRange();
    Repaint();
}

void PhotoGraph::RefitAfterFibreEdit()
{
    bool zones = false;
    if (ChannelEngine* e = Engine()) {
        std::lock_guard<ChannelEngine> guard(*e);
        zones = HasFibreWithShape(*e);
    }
    plot_.SetShowZones(zones);
    plot_.SetDataReady(false);
    if (plot_.IsAutoY()) {
        plot_.ResetYRangeKeepPoints();
        // The refill lets the recorded points set the new y range; a live graph gets it from the
        // samples that follow.
        if (IsFiles() && SessionLoaded()) FillFromRecording();
    }
    Repaint();
}

// The adders take their own locks, so the series are rebuilt before the guard below is acquired.
void PhotoGraph::PrepareForSession(bool rebuild)
{
    ChannelEngine* e = Engine();
    if (rebuild) {
        plot_.ClearAll();
        AddZoneSeries();
        AddEventSeries();
        AddInputEventSeries();
    }
    bool zones = false;
    {
        // Starts out owning nothing, so a source without an engine still gets its settings
        // applied.
        std::unique_lock<ChannelEngine> guard;
        if (e) guard = std::unique_lock<ChannelEngine>(*e);
        if (rebuild && e) plot_.SetXRangeForFrameRate(e->Source().GetCameraFrameRate());
        SetPresetsFromSettings();
        if (plot_.IsAutoY()) plot_.ResetYRangeKeepPoints();
        zones = e && HasFibreWithShape(*e);
    }
    plot_.SetShowZones(zones);
    Repaint();
}

void PhotoGraph::SetPresetYMin(double v)
{
    plot_.ClearPoints();
    plot_.SetPresetYMin(v);
}

void PhotoGraph::SetPresetYMax(double v)
{
    plot_.ClearPoints();
    plot_.SetPresetYMax(v);
}

// ---- The table and the notice --------------------------------------------------------

void PhotoGraphTable::Register(PhotoGraph* graph)
{
    if (graph && graph->Kind() >= 0 && graph->Kind() < 6) graphs_[static_cast<std::size_t>(graph->Kind())] = graph;
}

// Compares pointers and not kinds, so removing a graph that was already replaced leaves its
// successor in place.
void PhotoGraphTable::Unregister(const PhotoGraph* graph)
{
    for (PhotoGraph*& g : graphs_)
        if (g == graph) g = nullptr;
}

PhotoGraph* PhotoGraphTable::ByKind(int kind) const
{
    return kind >= 0 && kind < 6 ? graphs_[static_cast<std::size_t>(kind)] : nullptr;
}

// Holds the engine lock throughout, as the fibre feeders require. A source with neither graph open
// returns before locking.
void PhotoGraphTable::Dispatch(ChannelEngine& engine, int source, int notice)
{
    PhotoGraph* raw = RawOf(source);
    PhotoGraph* normalised = NormalisedOf(source);
    if (!raw && !normalised) return;
    std::lock_guard<ChannelEngine> guard(engine);
    const bool zones = HasFibreWithShape(engine);
    switch (notice) {
    case 0:
    case 1: {
        const bool repaint = notice == 1;
        // Input events do not depend on fibres, so they are still drawn without any shape, but
        // only on a notice that repaints.
        if (!zones) {
            if (repaint) {
                if (raw) raw->AddInputPoints(engine, true);
                if (normalised) normalised->AddInputPoints(engine, true);
            }
            return;
        }
        // Worked out once so that both graphs judge the same sample alike. Raw values need only
        // matching chains, baselines need each measured fibre's baseline, and normalised values
        // need complete chains.
        const bool baselines = BaselinesReady(engine);
        const bool all = AllFibresReady(engine);
        if (raw) {
            if (RawValuesReady(engine)) raw->AddRawPoints(engine, false);
            if (VisualizPhotoSettings(source).flag2 && baselines) raw->AddBaselinePoints(engine, false);
            if (repaint && (baselines || all)) raw->Plot().SetDataReady(true);
            // Only this last feeder is given the repaint, so the points added before it appear in
            // the same drawing.
            raw->AddInputPoints(engine, repaint);
        }
        if (normalised) {
            if (all) normalised->AddNormalisedPoints(engine, false);
            if (repaint && (baselines || all)) normalised->Plot().SetDataReady(true);
            normalised->AddInputPoints(engine, repaint);
        }
        break;
    }
    case 2:
        for (PhotoGraph* g : {raw, normalised}) {
            if (!g) continue;
            // Tested again for each graph, because FollowPlayback on the first may load recorded
            // frames and so change the chains.
            if (AllFibresReady(engine)) g->Plot().SetDataReady(true);
            g->FollowPlayback();
        }
        break;
    case 3:
        // Without a fibre shape the x axis is left as it is when the time base restarts.
        if (!zones) return;
        for (PhotoGraph* g : {raw, normalised})
            if (g) g->Plot().RestartXAxis();
        break;
    default: break;
    }
}

}  // namespace brennot::views
