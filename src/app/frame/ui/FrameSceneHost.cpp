/*
 * Connects the scene, sequence and events windows with the rest of the frame. Requests from those
 * windows go out to the engine slots, the settings files, the scene design, the dialogs and the
 * photometry graphs; notices about shapes come in from the video views and are passed to the scene
 * window of their source. Three tables indexed by source hold the open windows, and an empty entry
 * means that a notice for it is dropped. A view reports to this host only after ViewEditor has
 * linked its editor, unless the link was set elsewhere.
 */
#include "app/frame/ui/FrameSceneHost.h"

#include <QApplication>
#include <QColorDialog>

#include <algorithm>

#include "app/frame/AppContext.h"
#include "properties/PropWndEvents.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameSceneDesign.h"
#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "app/frame/ui/SessionsPane.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "properties/PropWndScene.h"
#include "properties/PropWndTracker.h"
#include "properties/PropWndZoneSeq.h"
#include "views/PhotoGraph.h"
#include "views/ui/VideoView.h"

namespace brennot::frame {

FrameSceneHost::FrameSceneHost(AppContext& app, FrameCore& core, MainWindow& window, views::VideoViewRegistry& views,
                               FrameSceneDesign& scene)
    : app_(app), core_(core), window_(window), views_(views), scene_(scene)
{
}

FrameSceneHost::~FrameSceneHost() = default;

void FrameSceneHost::RefreshWindows()
{
    // The events table is read directly here, without the pane test that EventsWindow makes, so a
    // window is refreshed whenever its entry is filled.
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        if (properties::PropWndScene* w = scenes_.At(s)) {
            w->RebuildGrid();
            w->RefreshObjectChoices();
        }
        if (properties::PropWndZoneSeq* w = sequences_.At(s)) w->RebuildGrid();
        if (properties::PropWndEvents* w = events_.At(s)) w->RebuildGrid();
    }
}

properties::PropWndEvents* FrameSceneHost::EventsWindow(int source)
{
    // The table is asked only through the pane's open test, as every
    // other user of a source's events window does.
    return window_.IsTrackEventsWndOpen(source) ? events_.At(source) : nullptr;
}

void FrameSceneHost::RefreshEventChoices(int source)
{
    // Rebuilds whatever window the table holds, even if EventsWindow would answer null because the
    // pane's open test fails.
    if (properties::PropWndEvents* w = events_.At(source)) w->RebuildGrid();
}

EngineContext* FrameSceneHost::SharedContext() { return &app_.engine; }

bool FrameSceneHost::IsDrawing(int source) const
{
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        // A negative source checks the views in turn until one is drawing; 2 checks view 2 only. A
        // source outside the range matches no view and gives false.
        if (source >= 0 && s != source) continue;
        const views::VideoView* v = views_.View(s);
        // A hidden view does not count, even if its editor is still in a drawing mode.
        if (!v || !v->isVisible()) continue;
        const views::ArenaEditState& st = const_cast<views::VideoView*>(v)->Editor().State();
        // Either sign is enough: a creation mode that is set, or a polygon under way while the
        // mode is kCreateNone.
        if (st.mode != views::kCreateNone || st.drawingPolygon) return true;
    }
    return false;
}

ChannelEngine* FrameSceneHost::Engine(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    // Null stands for a missing slot as well as for a slot without an engine, so callers test one
    // pointer for both.
    return slot ? slot->Engine() : nullptr;
}

bool FrameSceneHost::SourceSupportsTracking(int source) const
{
    // The slot is tested first, so the other two questions are asked only for a source that has
    // one. A disabled source counts as not supporting tracking here, while the tracker host's
    // method of the same name leaves the enabled state out.
    return app_.channels.Slot(source) != nullptr && app_.channels.SourceSupportsTracking(source) &&
           app_.channels.IsSourceEnabled(source);
}

bool FrameSceneHost::IsPhotometrySource(int source) const
{
    return app_.channels.Slot(source) != nullptr && app_.channels.IsPhotometrySourceAt(source);
}

bool FrameSceneHost::PhotometryMode() const { return core_.photometryMode; }

int FrameSceneHost::TrackingMode() const { return StoredValue(app_.control.GetTrackingMode()); }

properties::SceneEditInputs FrameSceneHost::EditInputs(int source) const { return scene_.EditInputsOf(source); }

void FrameSceneHost::HoldSaves(bool on) { scene_.HoldSaves(on); }

void FrameSceneHost::SaveRecord(int type, int source, int sub, int third)
{
    // The type is narrowed to 16 bits, so it must lie in 0 to 65535; 65536 would be saved as type
    // 0.
    core_.SettingsFiles().SaveSettingsRecord(static_cast<std::uint16_t>(type), source, sub, third);
}

void FrameSceneHost::SaveExperimentSettings() { core_.SettingsFiles().SaveExperimentSettings(); }
void FrameSceneHost::SaveArenaRecords() { core_.SettingsFiles().SaveArenaRecords(); }
void FrameSceneHost::SaveZoneAdded(bool dynamic, bool behavioural)
{
    core_.SettingsFiles().SaveZoneRecords(dynamic, behavioural);
}
void FrameSceneHost::StartSceneJob(int kind, int zone) { core_.Jobs().StartOverlayJob(kind, zone); }
void FrameSceneHost::SaveReviewedSessionScene()
{
    // When the scene design reports that nothing was saved, the sessions grid keeps its current
    // cell.
    if (!scene_.SaveSessionSceneIfAnalysing()) return;
    auto* sessions = dynamic_cast<SessionsPane*>(window_.FindPane(kPaneSessions));
    // By now the scene is saved; without an open sessions view only the selection of the row is
    // skipped.
    if (!sessions || !sessions->View()) return;
    experviews::UGTrialsGrid& grid = sessions->View()->Grid();
    const int session = app_.experiments.GetCurrentSession();
    // The current cell moves to the row of the current session and stays in its column. A column
    // of -1, as with no current cell, is raised to 0, while 3 stays 3. The loop does not stop at a
    // match, so the last matching row would win.
    for (int row = 0; row < grid.Model().GetNumberRows(); ++row)
        if (grid.SessionOfRow(row) == session)
            grid.Model().SetCurrentCell(std::max(grid.Model().GetCurrentCol(), 0), row);
}

void FrameSceneHost::Log(const char* code, const std::string& text) { core_.LogBoth(code, "%s", text.c_str()); }
void FrameSceneHost::Warn(const std::string& text) { window_.ShowMessage(text); }
bool FrameSceneHost::AskYesNo(const std::string& text) { return window_.AskYesNo(text); }

std::optional<properties::Rgb> FrameSceneHost::ChooseColor(properties::Rgb initial)
{
    // With dialogs off the hook answers in place of the user, and without a hook the answer is the
    // same as for a cancelled dialog.
    if (!dialogsShown) return chosenColor ? chosenColor() : std::nullopt;
    const QColor c = QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), &window_);
    if (!c.isValid()) return std::nullopt;
    return properties::Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                           static_cast<std::uint8_t>(c.blue())};
}

void FrameSceneHost::Beep() { QApplication::beep(); }

views::ArenaEditController* FrameSceneHost::ViewEditor(int source)
{
    views::VideoView* v = views_.View(source);
    if (!v) return nullptr;
    // The link is set on each request, so an editor handed out here sends its shape notices to
    // this host.
    v->Editor().SetEditor(this);
    return &v->Editor();
}

void FrameSceneHost::RedrawView(int source) { window_.RedrawArena(source); }

bool FrameSceneHost::DeleteArenaShape(int source, int shape) { return scene_.DeleteArenaShape(source, shape); }
bool FrameSceneHost::DeleteZoneShape(int source, int zone, int shape)
{
    return scene_.DeleteZoneShape(source, zone, shape);
}
bool FrameSceneHost::DeleteAllArenaShapes(int source) { return scene_.DeleteAllArenaShapes(source); }
bool FrameSceneHost::DeleteAllZoneShapes(int source, int zone) { return scene_.DeleteAllZoneShapes(source, zone); }
bool FrameSceneHost::CopyZone(int target, int source, int zone)
{
    return scene_.Copier().CopyZone(target, source, zone);
}

void FrameSceneHost::FiberAdded(int source, int fiber)
{
    views::PhotoGraphTable& graphs = window_.PhotoGraphs();
    // The raw and the normalised graph get the series at the same index, so that one fibre number
    // addresses its trace in both. Either graph may be null.
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) g->AddZoneSeriesAt(fiber);
}

void FrameSceneHost::FiberRemoved(int source, int fiber)
{
    views::PhotoGraphTable& graphs = window_.PhotoGraphs();
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) {
            // The series goes first, so that the refit works on the traces that remain.
            g->RemoveZoneSeries(fiber);
            g->RefitAfterFibreEdit();
        }
}

void FrameSceneHost::FiberLook(int source, int fiber, properties::Rgb c, bool shown)
{
    views::PhotoGraphTable& graphs = window_.PhotoGraphs();
    // Packs the channels as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. The casts widen
    // red and green before the shift.
    const std::uint32_t colour = static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) {
            // The old visibility must be read before SetZoneVisible, or the comparison below would
            // no longer see a change.
            const views::PlotSeries* trace = g->Plot().Signal(fiber);
            const bool wasShown = trace && trace->visible;
            g->SetZoneColour(fiber, colour);
            g->SetZoneVisible(fiber, shown);
            // Only a trace that was shown or hidden calls for a refit; a new colour alone leaves
            // the graph's fit as it is. A fibre without a trace is not refitted either.
            if (trace && wasShown != shown) g->RefitAfterFibreEdit();
        }
}

void FrameSceneHost::EventLineAdded(int source, int event)
{
    views::PhotoGraphTable& graphs = window_.PhotoGraphs();
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) g->AddEventSeriesAt(event);
}

void FrameSceneHost::EventLineRemoved(int source, int event)
{
    views::PhotoGraphTable& graphs = window_.PhotoGraphs();
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) g->RemoveLevelLine(event);
}

void FrameSceneHost::EventLineChanged(int source, int event)
{
    views::PhotoGraphTable& graphs = window_.PhotoGraphs();
    for (views::PhotoGraph* g : {graphs.RawOf(source), graphs.NormalisedOf(source)})
        if (g) g->UpdateLevel(event);
}

// The whole statistics table is refreshed, so neither the source nor the event is needed.
void FrameSceneHost::EventStatisticsChanged(int /*source*/, int /*event*/) { window_.RefreshEventStatistics(); }

void FrameSceneHost::RepaintTrackViews()
{
    // While any source is recording the request is dropped, not kept for later, so a caller that
    // needs the redraw must ask again afterwards.
    if (app_.control.IsAnySourceRecording()) return;
    // The groups are drawn again from the sessions' scenes.
    window_.ResetGroupTrackView();
}

void FrameSceneHost::ShowStaticZoneColor(int source, bool shown)
{
    if (properties::PropWndTracker* w = window_.TrackerHost().TrackerWindow(source)) w->ShowStaticZoneColor(shown);
}

void FrameSceneHost::NamesChanged(int /*source*/)
{
    // The rows' conditions are texts of the definitions, which a results
    // pass leaves as they are.
    if (properties::EventStatView* v = window_.CombHost().Statistics()) v->RefreshDefinitions();
}

void FrameSceneHost::ShapeAdded(int source, int zone, int shape)
{
    if (properties::PropWndScene* w = scenes_.At(source)) w->OnShapeAdded(zone, shape);
}

void FrameSceneHost::ItemSelected(int source, int zone, int shape)
{
    if (properties::PropWndScene* w = scenes_.At(source)) w->OnItemSelected(zone, shape);
}

void FrameSceneHost::ShapeRemoved(int source, int zone, int shape)
{
    if (properties::PropWndScene* w = scenes_.At(source)) w->OnShapeRemoved(zone, shape);
}

// The new zone's number is not needed because the source's grid is rebuilt as a whole.
void FrameSceneHost::ZoneAdded(int source, int /*zone*/) { Rebuild(source); }

void FrameSceneHost::AnalysisElementAdded(int kind, int index) { core_.Analysis().ElementAdded(kind, index); }

void FrameSceneHost::AnalysisElementRemoved(int kind, int index) { core_.Analysis().ElementRemoved(kind, index); }

void FrameSceneHost::Rebuild(int source)
{
    // The scene window gets a new grid, but the sequence window only new zone choices, which is
    // narrower than RefreshWindows. Events windows are not touched here; RefreshEventChoices
    // serves them.
    if (properties::PropWndScene* w = scenes_.At(source)) w->RebuildGrid();
    if (properties::PropWndZoneSeq* w = sequences_.At(source)) w->RefreshZoneChoices();
}

}  // namespace brennot::frame
