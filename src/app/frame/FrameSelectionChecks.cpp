// Making an experiment of the list the current one, with the checks that
// refuse an experiment whose recorded data do not fit the running set-up:
// old photometry experiments, the photometry sources an experiment needs,
// its settings file and its frame size. A refusal says why and leaves the
// previous experiment current as it was, without checking it again.

#include <mutex>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/sources/SourceChannel.h"
#include "engine/video/StructSet.h"
#include "experiments/AnalysisFiles.h"
#include "experiments/ExperimentFiles.h"
#include "experiments/SceneFiles.h"
#include "platform/CLocale.h"
#include "settings/BinarySettingsReader.h"
#include "settings/SettingsStaging.h"
#include "settings/TextSettingsLoader.h"

namespace brennot::frame {

using platform::formatC;

namespace {

/// The photometry sources of a session's three photometry fields, in their
/// stored order (465, 410 and 560 nm): sources 1, 3 and 2.
constexpr int kSourceOfField[kWavelengthCount] = {1, 3, 2};

}  // namespace

bool FrameExperiments::CheckExperimentSources(int index, bool& sourcesChanged)
{
    sourcesChanged = false;
    const HZN_Experiment* e = app_.experiments.Experiment(index);
    if (!e) return false;
    if (!e->HasSessions() && e->IsVersionUpTo4_1_4()) {
        ports_.ShowMessage(
            "Cannot select this experiment, since it has been created with an obsolete Photometry software.");
        return false;
    }
    SourceChannels& ch = app_.channels;
    auto set = [&](int source, bool on, bool notice) {
        if (ch.IsCameraEnabled(source) == on) return;
        ch.SetCameraEnabled(source, on);
        if (notice) sourcesChanged = true;
    };
    if (!e->HasSessions()) {
        // By the cameras found: the one at index 1 feeds sources 1 and 3,
        // the one at index 2 source 2.
        const bool first = app_.cameras.IsGrasshopper3(1), second = app_.cameras.IsGrasshopper3(2);
        set(1, first, first);
        set(3, first, first);
        set(2, second, true);
    } else {
        // Every photometry source a session recorded is on, and only those:
        // each field of the sessions sets its own source (a field that is
        // neither present nor absent in every session leaves it as it is).
        for (int field = 0; field < kWavelengthCount; ++field) {
            bool present = false, absent = false;
            for (const auto& s : e->sessions) {
                present |= s->photometrySources[static_cast<std::size_t>(field)] > 0;
                absent |= s->photometrySources[static_cast<std::size_t>(field)] < 0;
            }
            if (present || absent) set(kSourceOfField[field], present, true);
        }
    }
    if (sourcesChanged) ch.CountEnabledSources();
    return true;
}

bool FrameExperiments::CheckExperimentFrameSize(int index)
{
    const HZN_Experiment* e = app_.experiments.Experiment(index);
    if (!e) return false;
    const std::filesystem::path file = core_.SettingsFiles().ExperimentSettingsFileOf(index, 0);
    const bool binary = e->IsVersionAtLeast4_1_3();
    int result = 0, width = 0, height = 0;
    const settings::SettingsParseStage stage(core_.Settings());
    if (core_.SourceModes().VideoConfiguration() == kVideoConfigCameras ||
        (core_.SourceModes().VideoConfiguration() == kVideoConfigFiles && core_.photometryMode && binary)) {
        if (binary) {
            settings::BinaryLoadOptions check;
            check.checkOnly = true;
            const settings::BinaryLoadResult r = settings::LoadBinarySettingsFile(file, stage.Context(), nullptr,
                                                                                  check);
            if (!r.ok) return true;  // what cannot be read, the load refuses with its own message
            result = r.frameSizeResult;
            width = r.storedWidth;
            height = r.storedHeight;
            if (result == 0 && (width != core_.Views().FrameWidth() || height != core_.Views().FrameHeight()))
                result = 2;
        } else {
            settings::TextLoadOptions check;
            check.checkOnly = true;
            check.frameSize = settings::FrameSizeCheck::kExact;
            const settings::TextLoadResult r = settings::LoadTextSettingsFile(file, stage.Context(), check);
            result = r.frameSizeResult;
            width = r.storedWidth;
            height = r.storedHeight;
            if (!r.ok && result == 0) return true;
        }
    }
    if (core_.SourceModes().VideoConfiguration() == kVideoConfigFiles) {
        if (!(core_.photometryMode && binary) || result != 1) return true;
    }
    if (result == 2) {
        ports_.ShowMessage(
            formatC("Cannot load this experiment, since it has been created with a different frame "
                    "resolution (%dx%d) than current camera(s) (%dx%d).",
                    width, height, core_.Views().FrameWidth(), core_.Views().FrameHeight()));
        return false;
    }
    if (result == 1) {
        ports_.ShowMessage("Cannot load this experiment, since it doesn't contain information about frame resolution.");
        return false;
    }
    return true;
}

bool FrameExperiments::CheckVideoFileSource(int source, const StructSet* recorded, std::string& refusal) const
{
    // The recording source's record: its view and its kind, the wavelength
    // code of a photometry source (1 465 nm, 2 560 nm, 3 410 nm; 0 behaviour).
    constexpr std::int32_t kSourceKindRecord = 1099;
    const bool one = recorded && recorded->GetRecordCount(kSourceKindRecord) == 1;
    const int code = one ? recorded->GetRecord(kSourceKindRecord, 0)->I32(8) : -1;
    static constexpr const char* kNotRecorded =
        "Cannot load this video, since it has not been recorded usong Vantor Photometry System.";
    refusal.clear();
    if (app_.channels.IsPhotometrySourceAt(source)) {
        static constexpr const char* kWavelengths[] = {"465", "560", "410"};
        if (!one)
            refusal = kNotRecorded;
        else if (code >= 1 && code <= 3 && code != source)
            refusal = std::string("This video needs to be loaded to ") + kWavelengths[code - 1] +
                      " nm photometry source.";
    } else if (app_.channels.IsBehaviorSourceAt(source)) {
        if (!one)
            refusal = kNotRecorded;
        else if (code == 0 && source != 0)
            refusal = "This video needs to be loaded to Behavioral Video source.";
    }
    return refusal.empty();
}

bool FrameExperiments::SelectExperiment(int index, bool startup)
{
    HZN_ExperimentList& list = app_.experiments;
    HZN_Experiment* e = list.Experiment(index);
    if (index < 0 || !e) {
        list.ClearOpenedMarks();
        list.SetCurrentExperiment(-1);
        list.SetCurrentOverlay(-1);
        if (list.ExperimentCount() == 0) list.SetCurrentSession(-1);
        UpdateViewsForExperiment();
        return index < 0;
    }
    const int previous = list.GetCurrentExperiment();
    const int previousOverlay = list.GetCurrentOverlay();
    const int previousSession = list.GetCurrentSession();
    const std::int32_t previousMode = list.GetSessionMode();
    // A refusal leaves the previous experiment current, as it stands: it is
    // not checked again (it may no longer pass, and a second refusal would
    // select it again and again).
    auto refuse = [&](const std::string& message) {
        if (!message.empty()) ports_.ShowMessage(message);
        list.SetCurrentExperiment(list.Experiment(previous) ? previous : -1);
        list.SetCurrentOverlay(list.Experiment(previous) ? previousOverlay : -1);
        list.SetCurrentSession(list.Experiment(previous) ? previousSession : -1);
        list.SetSessionMode(previousMode);
        return false;
    };
    if (core_.photometryMode) {
        if (e->HasSessions()) {
            if (e->IsVersionUpTo4_1_4() && e->HasPhotometryData())
                return refuse(
                    "Cannot select this experiment, since it contains photometry data created using obsolete Tressil.");
            if (!e->HasPhotometryData())
                return refuse(
                    "Cannot select this experiment. This software can only load experiments containing both "
                    "photometry and behavioral data created by Morvane ver 1.0.0.");
        }
        bool sourcesChanged = false;
        if (!CheckExperimentSources(index, sourcesChanged)) return refuse({});
    }
    // The settings file must be there to be loaded.
    const std::filesystem::path settingsFile = core_.SettingsFiles().ExperimentSettingsFileOf(index, 0);
    std::error_code ec;
    const bool viewAsRecorded = core_.SourceModes().VideoConfiguration() == kVideoConfigFiles &&
                                list.GetDefaultSessionMode() == kViewSessionsAsRecorded && e->HasSessions();
    if (!viewAsRecorded && !std::filesystem::exists(settingsFile, ec))
        return refuse("Cannot apply Master overlay, since some of its files are missing");
    if (!CheckExperimentFrameSize(index)) return refuse({});

    // The experiment becomes current with its master overlay, whose
    // settings are loaded; a load that fails changes nothing.
    std::string refusal;
    if (!list.SelectExperiment(index, &refusal)) return refuse(refusal);
    if (e->IsVersionAtLeast4_1_2()) list.SetCurrentOverlay(0);
    if (!core_.SettingsFiles().LoadExperimentSettings(startup)) {
        list.SetCurrentOverlay(-1);
        return refuse({});
    }
    if (core_.SourceModes().VideoConfiguration() == kVideoConfigFiles)
        for (int i = 0; i < FrameCore::kSourceCount; ++i) core_.Playback().CloseVideoFileOfSource(i);
    list.ClearOpenedMarks();
    list.MarkExperimentOpened(index);
    list.SetCurrentSession(e->HasSessions() ? 0 : -1);
    if (e->IsVersionAtLeast4_1_3())
        core_.SettingsFiles().ReadOverlayAnalysisFiles(core_.SettingsFiles().OverlaySettingsFile());
    UpdateViewsForExperiment();
    return true;
}

void FrameExperiments::UpdateViewsForExperiment()
{
    HZN_ExperimentList& list = app_.experiments;
    const HZN_ExperimentList::PropertiesUpdate updating(list);
    list.ResetAnalysisInterval();
    if (core_.SourceModes().VideoConfiguration() == kVideoConfigFiles) {
        if (!list.CurrentExperiment() || !list.CurrentExperimentHasSessions())
            list.SetSessionMode(kAddNewSessions);
        else
            list.SetSessionMode(list.GetDefaultSessionMode());
    }
    ports_.ForgetEditSelections();
    // The last analysis was of the experiment before.
    core_.Analysis().ClearResults();
    for (int pane : {kPaneExperiments, kPaneAnalysisParameters, kPaneGroupTrack, kPaneReport, kPaneAnalysisChart})
        if (ports_.IsPaneOpen(pane)) ports_.RefreshPane(pane);
    ports_.RefreshTrackerWindows();  // what may be edited follows the experiment
}

void FrameExperiments::RestoreLastExperiment()
{
    const std::string name = core_.frameState.currentExperiment;
    HZN_ExperimentList& list = app_.experiments;
    // Without it the program starts with the defaults: no file to load.
    if (name.empty()) {
        core_.SettingsFiles().LoadSettingsAndRefresh({}, true);
        return;
    }
    if (list.ExperimentCount() == 0 && !list.Root().empty()) list.LoadFromFolder(list.Root());
    int index = -1;
    for (int i = 0; i < list.ExperimentCount() && index < 0; ++i)
        if (list.Experiment(i)->name == name) index = i;
    if (index < 0) {
        app_.log.SetLocation("mainfrm", __LINE__, 0);
        app_.log.Write("The experiment \"%s\" of the last run is not in the data folder", name.c_str());
        core_.SettingsFiles().LoadSettingsAndRefresh({}, true);
        return;
    }
    if (!SelectExperiment(index, true)) return;
    const HZN_Experiment* e = list.CurrentExperiment();
    const int overlay = core_.frameState.currentOverlay;
    if (!e || overlay <= 0 || !e->IsVersionAtLeast4_1_2() || overlay >= static_cast<int>(e->overlays.size())) return;
    // The overlay in use at the exit, or the master overlay when it cannot be loaded.
    // A file of that overlay that has gone is said of the overlay, and the
    // master overlay stays in use.
    list.SetCurrentOverlay(overlay);
    const bool wasLoading = list.IsLoadingSettings(), wasOverlay = list.IsLoadingOverlay();
    list.SetLoadingSettings(true);
    list.SetLoadingOverlay(true);
    const bool loaded = core_.SettingsFiles().LoadSettingsAndRefresh(core_.SettingsFiles().OverlaySettingsFile(), true);
    list.SetLoadingSettings(wasLoading);
    list.SetLoadingOverlay(wasOverlay);
    if (!loaded) core_.SettingsFiles().LoadExperimentSettings(true);
}

FrameExperiments::FrameExperiments(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core), app_(app), ports_(ports)
{
}

bool FrameExperiments::HasCurrentExperiment() const
{
    return experimentSelected || app_.experiments.CurrentExperiment() != nullptr;
}

}  // namespace brennot::frame
