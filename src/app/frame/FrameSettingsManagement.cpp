// The settings of the main frame as a whole: factory defaults for every
// source or one, and the writers that keep the current experiment's overlay
// files up to date after a change made in a window or an editor (single
// records of its settings file, its analysis parameters, its excluded
// sessions). The writers do nothing while the experiment list or the frame
// says that windows are being refilled (a load, a tracking-mode switch, a
// refresh of the property windows, a layout rebuild).

#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/design/HZN_Arena.h"
#include "engine/sources/SourceChannel.h"
#include "app/frame/SettingsConversionHooks.h"
#include "experiments/AnalysisFiles.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SceneFiles.h"
#include "settings/BinarySettingsReader.h"
#include "settings/SettingsEngineElements.h"
#include "settings/SettingsGates.h"

namespace brennot::frame {

bool FrameSettingsFiles::OverlayWritesBlocked() const
{
    return !app_.experiments.CurrentExperiment() || app_.experiments.IsSettingsUpdateBlocked() || rebuildingLayout;
}

// ---- factory defaults -------------------------------------------------------

bool FrameSettingsFiles::RestoreFactorySettings()
{
    // The windows refilled with the defaults write nothing back; the
    // experiment is forgotten, so that its settings file keeps what it
    // holds and no later edit writes defaults into it.
    const HZN_ExperimentList::PropertiesUpdate refill(app_.experiments);
    return ApplyFactoryDefaults(true);
}

bool FrameSettingsFiles::ApplyFactoryDefaults(bool forgetExperiment)
{
    SourceChannels& ch = app_.channels;
    const std::vector<std::uint8_t> defaults = BuildFactorySettings(core_.Settings());
    // No frame reaches a source while it is reset; the gates come down
    // however this ends.
    settings::SourceGateHold gates(ch, kGateReset, FrameCore::kSourceCount);
    const bool cameras = core_.SourceModes().VideoConfiguration() == kVideoConfigCameras;
    core_.SourceModes().StopCameraCapture();
    app_.control.SetTrackingMode(TrackingType::kNone);
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (SourceChannel* slot = ch.Slot(i)) slot->Reset(&app_.handOff);
    ClearAllSourceDefinitions(FrameCore::kSourceCount, true);
    // Every source's design and the program's records as fresh sources have them.
    const settings::BinaryLoadResult r = settings::LoadBinarySettings(defaults, core_.Settings());
    if (core_.SourceModes().VideoConfiguration() == kVideoConfigFiles) {
        const bool retrack = core_.Playback().AnyOpenFileWithoutRecordedData();
        for (int i = 0; i < FrameCore::kSourceCount; ++i) {
            SourceChannel* s = ch.Slot(i);
            if (!s || !s->Engine()) continue;
            s->Engine()->Files().SetRetrackMode(retrack);
        }
        if (retrack)
            core_.LogBoth("C207", "Switched to 'Retrack AVI' mode");
        else
            core_.LogBoth("C206", "Switched to 'Data from AVI' mode");
        for (int i = 0; i < FrameCore::kSourceCount; ++i) core_.Playback().CloseVideoFileOfSource(i);
    }
    // The reference source keeps the configured frame size.
    if (core_.Views().FrameWidth() != core_.Views().ConfiguredFrameWidth() ||
        core_.Views().FrameHeight() != core_.Views().ConfiguredFrameHeight())
        core_.Views().ChangeFrameResolution(-1, core_.Views().ConfiguredFrameWidth(),
                                            core_.Views().ConfiguredFrameHeight());
    app_.engine.events.settings.ResetGlobalEventSettings();
    if (forgetExperiment) {
        app_.experiments.ClearOpenedMarks();
        app_.experiments.SetCurrentOverlay(-1);
        core_.Experiments().experimentSelected = false;
        core_.Experiments().SelectExperiment(-1);
    }
    // What the views showed of the old design goes: the contour, the track
    // and the arena of every source's cell (its picture too with cameras).
    if (app_.compositor)
        for (int i = 0; i < FrameCore::kSourceCount; ++i) {
            if (cameras)
                app_.compositor->ClearViewLayers(i);
            else
                app_.compositor->ClearViewOverlays(i);
        }
    ports_.ForgetEditSelections();
    gates.Release();
    core_.SourceModes().StartCameraCapture();
    settingsPath_.clear();
    if (!r.ok) {
        ports_.ShowMessage("Cannot load the factory default settings: " + r.message);
        return false;
    }
    core_.LogBoth("C107", "Factory default settings loaded");
    // Live cameras track again as the program starts: the first source's
    // contour in an arena over the frame.
    if (cameras && app_.channels.FirstCameraSourceIndex() >= 0)
        core_.SourceModes().ApplyDefaultDesign(app_.channels.FirstCameraSourceIndex());
    app_.channels.UpdateSentCoordinateCount();
    ports_.RefreshVideoViews();
    ports_.RefreshTrackerWindows();
    RefreshSettingsWindows();
    return true;
}

bool FrameSettingsFiles::ApplySourceFactoryDefaults(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    ChannelEngine* e = slot ? slot->Engine() : nullptr;
    if (!e) return false;
    settings::SourceGateHold gate(app_.channels, kGateReset, source, 1);
    slot->Reset(&app_.handOff);
    // The source's own design goes: its events, sequences, combinations,
    // connections and arena (a photometry source keeps an empty arena).
    settings::SettingsContext ctx = core_.Settings();
    ctx.records.sources[static_cast<std::size_t>(source)] = settings::SourceRecords{};
    {
        std::lock_guard<ChannelEngine> lock(*e);
        e->Events().DeleteAllAnalysisEvents();
        e->Arena().DeleteArena();
        if (e->Source().GetSourceRole() == kRolePhotometry) e->Arena().CreateArena();
        settings::ApplySourceElements(ctx.records.sources[static_cast<std::size_t>(source)], *e);
    }
    e->Arena().ArenaChanged();
    app_.engine.events.settings.ResetGlobalEventSettings();
    if (app_.compositor) {
        if (core_.SourceModes().VideoConfiguration() == kVideoConfigCameras)
            app_.compositor->ClearViewLayers(source);
        else
            app_.compositor->ClearViewOverlays(source);
    }
    gate.Release();
    ports_.RefreshVideoViews();
    return true;
}

// ---- writers of the current overlay -----------------------------------------

bool FrameSettingsFiles::SaveOverlayRecords(const std::vector<OverlayRecordKey>& records)
{
    if (OverlayWritesBlocked() || records.empty()) return false;
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    // An experiment before 4.1.3 keeps its settings as one file: saved once.
    if (!e->IsVersionAtLeast4_1_3()) return SaveExperimentSettings();
    bool ok = true;
    for (const OverlayRecordKey& k : records)
        ok = SaveSettingsRecord(k.type, k.view, k.first, k.second) != settings::RecordSaveResult::kFailed && ok;
    return ok;
}

namespace {

bool IsBehaviourSource(const settings::SettingsContext& ctx, int s)
{
    ChannelEngine* e = ctx.Engine(s);
    return e && e->Source().GetSourceRole() == kRoleBehavior;
}

// `visit`(source, arena) for every source of the role (behaviour or not) that
// has an arena, under its engine lock.
template <class Visit>
void ForEachArena(const settings::SettingsContext& ctx, bool behavioural, Visit&& visit)
{
    for (int s = 0; s < ctx.SourceCount(); ++s) {
        ChannelEngine* e = ctx.Engine(s);
        if (!e || IsBehaviourSource(ctx, s) != behavioural) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        if (const auto arena = e->Arena().Access()) visit(s, *arena);
    }
}

// The record of a shape of kind 0 to 3 (circle, ellipse, rectangle,
// freehand: records 10025 to 10028); false, and no record, for any other kind.
template <class Records>
bool AddShapeRecord(Records& records, int kind, int s, int zone, int shape)
{
    if (kind < 0 || kind > 3) return false;
    records.push_back({static_cast<std::uint16_t>(10025 + kind), s, zone, shape});
    return true;
}

}  // namespace

bool FrameSettingsFiles::SaveArenaRecords()
{
    const settings::SettingsContext ctx = core_.Settings();
    std::vector<OverlayRecordKey> records;
    for (int s = 0; s < ctx.SourceCount(); ++s) {
        if (!IsBehaviourSource(ctx, s)) continue;
        bool arena = false;
        {
            std::lock_guard<ChannelEngine> lock(*ctx.Engine(s));
            arena = ctx.Engine(s)->Arena().Access().Get() != nullptr;
        }
        // A source without an arena keeps no arena record.
        if (arena) records.push_back({10022, s, -1, -1});
        records.push_back({10103, s, -1, -1});
    }
    return SaveOverlayRecords(records);
}

bool FrameSettingsFiles::SaveArenaShapeRecord(int shape)
{
    std::vector<OverlayRecordKey> records;
    ForEachArena(core_.Settings(), true, [&](int s, const HZN_Arena& arena) {
        if (arena.ShapeCount() == 0) return;
        const int k = shape < 0 ? arena.ShapeCount() - 1 : shape;
        if (k >= arena.ShapeCount()) return;
        if (!AddShapeRecord(records, arena.shapes[static_cast<std::size_t>(k)]->kind, s, -1, k)) return;
        records.push_back({10022, s, -1, -1});
    });
    return SaveOverlayRecords(records);
}

bool FrameSettingsFiles::SaveZoneShapeRecord(int zone, int shape, bool behavioural)
{
    std::vector<OverlayRecordKey> records;
    ForEachArena(core_.Settings(), behavioural, [&](int s, const HZN_Arena& arena) {
        if (zone < 0 || zone >= arena.ZoneCount()) return;
        const HZN_BasicZOI& z = *arena.zones[static_cast<std::size_t>(zone)];
        if (shape < 0 || shape >= z.ShapeCount()) return;
        // A fibre's shape is its circle.
        const int kind = behavioural ? z.shapes[static_cast<std::size_t>(shape)]->kind : 0;
        if (!AddShapeRecord(records, kind, s, zone, shape)) return;
        records.push_back({static_cast<std::uint16_t>(z.kind == kZoneDynamic ? 10077 : 10076), s, zone, -1});
    });
    return SaveOverlayRecords(records);
}

bool FrameSettingsFiles::SaveZoneRecords(bool dynamicZone, bool behavioural)
{
    std::vector<OverlayRecordKey> records;
    ForEachArena(core_.Settings(), behavioural, [&](int s, const HZN_Arena& arena) {
        if (arena.ZoneCount() == 0) return;
        const int c = arena.ZoneCount() - 1;
        const HZN_BasicZOI& z = *arena.zones[static_cast<std::size_t>(c)];
        if (behavioural && dynamicZone) {
            records.push_back({10077, s, c, -1});
            if (z.ShapeCount() > 0) AddShapeRecord(records, z.shapes[0]->kind, s, c, 0);
        } else if (behavioural) {
            records.push_back({10076, s, c, -1});
            for (int k = 0; k < z.ShapeCount(); ++k)
                AddShapeRecord(records, z.shapes[static_cast<std::size_t>(k)]->kind, s, c, k);
        } else {
            // A fibre: its zone, its circle and its signal windows.
            records.push_back({10076, s, c, -1});
            if (z.ShapeCount() > 0) AddShapeRecord(records, 0, s, c, 0);
            records.push_back({10098, s, c, -1});
        }
        records.push_back({10022, s, -1, -1});
    });
    return SaveOverlayRecords(records);
}

void FrameSettingsFiles::ReadOverlayAnalysisFiles(const std::filesystem::path& settingsFile)
{
    // The overlay's own sessions out of the analysis.
    ReadExcludedSessions(std::filesystem::path(settingsFile).replace_extension(".bnes"), app_.experiments);
    // Its analysis parameters over the elements its settings made: what the
    // next save of them writes back.
    ReadAnalysisParameters(std::filesystem::path(settingsFile).replace_extension(".bnap"),
                           app_.settingsRecords.analysisElements);
}

bool FrameSettingsFiles::SaveAnalysisParameters()
{
    if (OverlayWritesBlocked()) return false;
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e->IsVersionAtLeast4_1_3()) return SaveExperimentSettings();
    const std::filesystem::path file = OverlaySettingsFile().replace_extension(".bnap");
    if (WriteAnalysisParametersFile(file, app_.settingsRecords.analysisElements, true)) return true;
    core_.LogBoth("C270", "Analysis parameters could not be saved in \"%s\"", file.string().c_str());
    return false;
}

bool FrameSettingsFiles::SaveExcludedSessions()
{
    if (OverlayWritesBlocked()) return false;
    HZN_ExperimentList& list = app_.experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    if (!e->IsVersionAtLeast4_1_3()) return SaveExperimentSettings();
    const std::filesystem::path file = OverlaySettingsFile().replace_extension(".bnes");
    std::string error;
    if (WriteExcludedSessions(file, list, list.GetCurrentExperiment(), std::max(0, list.GetCurrentOverlay()), &error))
        return true;
    core_.LogBoth("C270", "Excluded sessions could not be saved in \"%s\": %s", file.string().c_str(), error.c_str());
    return false;
}

}  // namespace brennot::frame
