#include "app/frame/CommandTable.h"

#include <algorithm>
#include <map>

#include "app/frame/PaneIds.h"
#include "app/frame/StartupChecks.h"

namespace brennot::frame {

bool TermN(const FrameState& s) { return !s.anyCameraStarted && !s.anySourceRecording; }
bool TermA(const FrameState& s) { return !s.allCamerasStarted && !s.allSourcesRecording; }

bool TermS(const FrameState& s, int i)
{
    if (i < 0 || i >= 8) return false;
    const FrameState::Source& src = s.sources[static_cast<std::size_t>(i)];
    return src.engine && !s.armed && !src.prepared && !s.allSourcesRecording;
}

bool TermF(const FrameState& s, int i) { return !(i > 0 && s.videoConfig == 2 && !s.sessionMode); }

namespace {

bool Configured(const FrameState& s) { return s.videoConfig == 1 || s.videoConfig == 2; }

enum class Rule {
    PerSourceView,  // Video, Source, Tracking, Scene, Tracking Events, Combination Events
    ZoneSequences,
    PhotometryVisual,
    LedSourceView,
    LedSourceEvents,
    PhotometryGraph,
    GlobalN,
    Global3D,
    GlobalNNotArmed,
    ExperimentView,
    AOnly,
    CloseVideoFiles,
    WindowOption,
    About,
    Settings,
    FactorySettings,
    ExternalEquipment,
    Extractor,
    CameraActivation,
    FileActivation,
    DuplicateCamera,
    DuplicateFile,
    Overlays,
    FilePlayback,
    FilePause,
    FileStop,
    SourceRecord,
    SourcePause,
    SourceStop,
    Tracking,
    Hidden,
    Arm,
    Record,
    Pause,
    Stop,
    Conditions,
    FileRecord,
    Always,     // enabled and visible (Exit)
    LaterRule,  // its rule comes with its handler (recording, tracking, source modes)
};

struct Row {
    CommandEntry entry;
    Rule rule;
    int kind;  // per-source views: 0 video, 1 source, 2 tracking, 3 scene, 4 events, 5 sequences, 6 combination
};

constexpr std::array<const SourcePaneIds*, 7> kViewTables{
    &kVideoPanes,         &kSourcePanes,       &kTrackingPanes,        &kScenePanes,
    &kTrackingEventPanes, &kZoneSequencePanes, &kCombinationEventPanes};
constexpr const char* kViewTexts[] = {"Video",           "Source",         "Tracking",          "Scene",
                                      "Tracking Events", "Zone Sequences", "Combination Events"};

std::vector<Row> BuildRows()
{
    std::vector<Row> rows;
    auto add = [&rows](int id, const char* text, MenuGroup menu, Rule rule, bool available, int source = -1,
                       int pane = 0, int kind = -1) {
        rows.push_back({{id, text, menu, source, pane, available}, rule, kind});
    };
    // Source activation buttons.
    static const char* kCam[] = {"Cam 1", "Cam 2", "Cam 3", "Cam 4", "Cam 5", "Cam 6", "Cam 7", "Cam 8"};
    static const char* kFile[] = {"File 1", "File 2", "File 3", "File 4", "File 5", "File 6", "File 7", "File 8"};
    for (int i = 0; i < 8; ++i) add(33033 + i, kCam[i], MenuGroup::File, Rule::CameraActivation, true, i, 0, 0);
    for (int i = 0; i < 8; ++i) add(33041 + i, kFile[i], MenuGroup::File, Rule::FileActivation, true, i, 0, 0);
    // The photometry mode's buttons for sources 0-3: the behaviour source and
    // the three LED sources (465 nm 1, 560 nm 2, 410 nm 3), as cameras and as files.
    add(33403, "465nm camera", MenuGroup::File, Rule::CameraActivation, true, 1, 0, 1);
    add(33456, "410nm camera", MenuGroup::File, Rule::CameraActivation, true, 3, 0, 1);
    add(33406, "560nm camera", MenuGroup::File, Rule::CameraActivation, true, 2, 0, 1);
    add(33407, "Behav Cam", MenuGroup::File, Rule::CameraActivation, true, 0, 0, 1);
    add(33457, "465nm file", MenuGroup::File, Rule::FileActivation, true, 1, 0, 1);
    add(33458, "410nm file", MenuGroup::File, Rule::FileActivation, true, 3, 0, 1);
    add(33459, "560nm file", MenuGroup::File, Rule::FileActivation, true, 2, 0, 1);
    add(33460, "Behav File", MenuGroup::File, Rule::FileActivation, true, 0, 0, 1);
    // File.
    add(32773, "Save Settings", MenuGroup::File, Rule::Settings, true);
    add(33365, "Save Settings", MenuGroup::File, Rule::Hidden, true);
    add(32774, "Save Settings As...", MenuGroup::File, Rule::Settings, true);
    add(32775, "Load Settings ...", MenuGroup::File, Rule::Settings, true);
    add(32776, "Restore Factory Settings", MenuGroup::File, Rule::FactorySettings, true);
    add(32973, "Extractor...", MenuGroup::File, Rule::Extractor, false);
    add(32830, "External Equipment ...", MenuGroup::File, Rule::ExternalEquipment, true);
    add(57665, "Exit", MenuGroup::File, Rule::Always, true);
    // DVR.
    add(32812, "Arm", MenuGroup::Dvr, Rule::Arm, true);
    add(32813, "Record", MenuGroup::Dvr, Rule::Record, true);
    add(32814, "Pause", MenuGroup::Dvr, Rule::Pause, true);
    add(32815, "Stop", MenuGroup::Dvr, Rule::Stop, true);
    add(32938, "Record (file)", MenuGroup::Dvr, Rule::FileRecord, true);
    add(32939, "Playback", MenuGroup::Dvr, Rule::FilePlayback, true);
    add(32940, "Pause (file)", MenuGroup::Dvr, Rule::FilePause, true);
    add(32941, "Stop (file)", MenuGroup::Dvr, Rule::FileStop, true);
    add(33278, "Start/Stop Conditions", MenuGroup::Dvr, Rule::Conditions, true);
    static const int kArm[] = {33146, 33151, 33157, 33162, 33171, 33176, 33181, 33186};
    static const int kRecord[] = {33147, 33152, 33158, 33163, 33172, 33177, 33182, 33187};
    static const int kPause[] = {33148, 33154, 33159, 33164, 33173, 33178, 33183, 33188};
    static const int kStop[] = {33149, 33155, 33160, 33165, 33174, 33179, 33184, 33189};
    for (int i = 0; i < 8; ++i) {
        add(kArm[i], "Arm", MenuGroup::Dvr, Rule::Hidden, false, i);
        add(kRecord[i], "Record", MenuGroup::Dvr, Rule::SourceRecord, true, i);
        add(kPause[i], "Pause", MenuGroup::Dvr, Rule::SourcePause, true, i);
        add(kStop[i], "Stop", MenuGroup::Dvr, Rule::SourceStop, true, i);
    }
    // Tracker.
    add(32820, "Object Contour", MenuGroup::Tracker, Rule::Tracking, true);
    add(32821, "LED", MenuGroup::Tracker, Rule::Tracking, true);
    add(32822, "Color Markers", MenuGroup::Tracker, Rule::Tracking, true);
    add(33272, "Extended Color Markers", MenuGroup::Tracker, Rule::Tracking, true);
    add(32823, "Wizard", MenuGroup::Tracker, Rule::Hidden, true);
    // View: global panes.
    add(kPaneGlobalConfig, "Global Configuration", MenuGroup::View, Rule::GlobalNNotArmed, true, -1, kPaneGlobalConfig);
    add(kPaneGlobalCombo, "Global Combo", MenuGroup::View, Rule::GlobalN, true, -1, kPaneGlobalCombo);
    add(kPaneInputEvents, "Input Events", MenuGroup::View, Rule::GlobalNNotArmed, true, -1, kPaneInputEvents);
    add(kPaneEventStatistics, "Event Statistics", MenuGroup::View, Rule::GlobalN, true, -1, kPaneEventStatistics);
    add(kPane3DProperties, "3D Properties", MenuGroup::View, Rule::Global3D, true, -1, kPane3DProperties);
    add(kPane3DView, "3D View", MenuGroup::View, Rule::Global3D, true, -1, kPane3DView);
    add(kPaneVideoEdit, "Video Edit", MenuGroup::View, Rule::AOnly, true, -1, kPaneVideoEdit);
    add(kPaneBehaviourDefinitions, "Behavior Definitions", MenuGroup::View, Rule::AOnly, true, -1,
        kPaneBehaviourDefinitions);
    add(kPaneBehaviourOccurrences, "Behavior Ocurrences", MenuGroup::View, Rule::AOnly, true, -1,
        kPaneBehaviourOccurrences);
    add(kPaneExperiments, "Experiments", MenuGroup::View, Rule::ExperimentView, true, -1, kPaneExperiments);
    add(kPaneSessions, "Sessions", MenuGroup::View, Rule::ExperimentView, true, -1, kPaneSessions);
    add(kPaneAnalysisParameters, "Analysis Parameters", MenuGroup::View, Rule::ExperimentView, true, -1,
        kPaneAnalysisParameters);
    add(kPaneMessages, "Messages", MenuGroup::View, Rule::GlobalNNotArmed, true, -1, kPaneMessages);
    // View, Source n.
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 7; ++k) {
            const int id = (*kViewTables[static_cast<std::size_t>(k)])[static_cast<std::size_t>(i)];
            add(id, kViewTexts[k], MenuGroup::ViewSource, k == 5 ? Rule::ZoneSequences : Rule::PerSourceView, true, i,
                id, k);
        }
        add(33049 + i, "All Windows", MenuGroup::ViewSource, Rule::Hidden, true, i);
    }
    // View, the LED sources (465, 410, 560 nm: sources 1, 3, 2).
    struct Led {
        int base, source;
        std::array<int, 5> panes;  // video, source, fibres, events, combination
        int visual, raw, computed, all;
    };
    const Led leds[] = {{33462, 1, {904, 908, 906, 910, 1021}, 1051, 1040, 1041, 33480},
                        {33472, 3, {923, 935, 929, 941, 1023}, 1053, 1042, 1043, 33481},
                        {33482, 2, {922, 934, 928, 940, 1022}, 1052, 1044, 1045, 33490}};
    for (const Led& l : leds) {
        add(l.base, "Video", MenuGroup::ViewSource, Rule::LedSourceView, true, l.source, l.panes[0]);
        add(l.base + 1, "Source", MenuGroup::ViewSource, Rule::LedSourceView, true, l.source, l.panes[1]);
        add(l.base + 2, "Fibers", MenuGroup::ViewSource, Rule::LedSourceView, true, l.source, l.panes[2]);
        add(l.base + 3, "Events", MenuGroup::ViewSource, Rule::LedSourceEvents, true, l.source, l.panes[3]);
        add(l.base + 4, "Combination Events", MenuGroup::ViewSource, Rule::LedSourceView, true, l.source, l.panes[4]);
        add(l.base + 5, "Photometry Visualizations", MenuGroup::ViewSource, Rule::PhotometryVisual, true, l.source,
            l.visual);
        add(l.base + 6, "Raw and Baseline Graph", MenuGroup::ViewSource, Rule::PhotometryGraph, true, l.source, l.raw);
        add(l.base + 7, "Computed Graph", MenuGroup::ViewSource, Rule::PhotometryGraph, true, l.source, l.computed);
        add(l.all, "All Windows", MenuGroup::ViewSource, Rule::Hidden, true, l.source);
    }
    // Tools.
    add(33016, "Close Video Files", MenuGroup::Tools, Rule::CloseVideoFiles, true);
    static const char* kCamera[] = {"Camera 1", "Camera 2", "Camera 3", "Camera 4",
                                    "Camera 5", "Camera 6", "Camera 7", "Camera 8"};
    for (int i = 0; i < 8; ++i) add(33223 + i, kCamera[i], MenuGroup::Tools, Rule::DuplicateCamera, true, i);
    for (int i = 0; i < 8; ++i) add(33231 + i, kFile[i], MenuGroup::Tools, Rule::DuplicateFile, true, i);
    add(33363, "Overlays ...", MenuGroup::Tools, Rule::Overlays, true);
    // Window (handlers in the base frame).
    for (auto [id, text] : {std::pair{46010, "Vantor Blue"},
                            {46062, "Vantor Blue Vista"},
                            {46009, "Icy Gray"},
                            {46005, "Text Below Toolbar Icons"},
                            {46067, "Hide Window Title Bars"},
                            {46011, "Reset to Default Layout"},
                            {46014, "Apply Layout 1"},
                            {46015, "Apply Layout 2"},
                            {46013, "Load Layout From File..."},
                            {46065, "Save As Layout 1"},
                            {46066, "Save As Layout 2"},
                            {46012, "Save Layout to File..."}})
        add(id, text, MenuGroup::Window, Rule::WindowOption, true);
    add(46004, "Customize...", MenuGroup::Window, Rule::WindowOption, true);
    // Help.
    add(32891, "User Manual", MenuGroup::Help, Rule::AOnly, true);
    add(57664, "About", MenuGroup::Help, Rule::About, true);
    add(32897, "Shrink", MenuGroup::Help, Rule::Hidden, true);
    return rows;
}

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = BuildRows();
    return rows;
}

const Row* FindRow(int id)
{
    static const std::map<int, std::size_t> index = [] {
        std::map<int, std::size_t> m;
        for (std::size_t i = 0; i < Rows().size(); ++i) m.emplace(Rows()[i].entry.id, i);
        return m;
    }();
    auto it = index.find(id);
    return it == index.end() ? nullptr : &Rows()[it->second];
}

const FrameState::Source& Src(const FrameState& s, int i)
{
    static const FrameState::Source none;
    return i >= 0 && i < 8 ? s.sources[static_cast<std::size_t>(i)] : none;
}

/// The relabels of source 0's views in photometry mode: caption and prompt.
void BehaviouralLabels(int kind, CommandUi& ui)
{
    static const char* kCaptions[] = {"Behavioral Video", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    static const char* kPrompts[] = {
        "\nShow video view for Behavioral Source\nBehav Video",
        "\nShow properties for Behavioral Source\nBeh Source",
        "\nShow view with tracking properties for Behavioral Source\nTracking",
        "\nShow view with properties of Arena and zones for Behavioral source\nScenes",
        "\nShow view with properties of tracking events for Behavioral source\nTracking Events",
        "\nShow view with properties of zone sequences for Behavioral Source\nZone Seq",
        "\nShow view with properties of combination events for Behavioral source\nBehav Combo"};
    if (kind < 0 || kind > 6) return;
    if (kCaptions[kind]) ui.text = kCaptions[kind];
    ui.prompt = kPrompts[kind];
}

CommandUi Evaluate(const Row& row, const FrameState& s)
{
    CommandUi ui;
    const int i = row.entry.source;
    const FrameState::Source& src = Src(s, i);
    if (row.entry.paneId != 0) ui.checked = s.openPanes.count(row.entry.paneId) != 0;
    const bool recorderFree = src.engine && !s.armed && !src.prepared && !s.allSourcesRecording;
    switch (row.rule) {
    case Rule::PerSourceView:
        ui.visible = Configured(s) && i < s.sourceCount && !(row.kind == 2 && src.photometry);
        ui.enabled = TermS(s, i) && TermF(s, i);
        if (s.photometryMode && i == 0) BehaviouralLabels(row.kind, ui);
        if (row.kind == 4 && src.photometry) {
            ui.text = "Events";
            ui.prompt = "Photometry Events";
        }
        break;
    case Rule::ZoneSequences:
        ui.visible = Configured(s) && i < s.sourceCount && !src.photometry;
        ui.enabled = src.engine && !src.prepared && !s.allSourcesRecording && TermF(s, i);
        if (s.photometryMode && i == 0) BehaviouralLabels(row.kind, ui);
        break;
    case Rule::PhotometryVisual:
        ui.visible = Configured(s);
        ui.enabled = recorderFree;
        break;
    case Rule::LedSourceView:
        ui.visible = Configured(s);
        ui.enabled = recorderFree;
        break;
    case Rule::LedSourceEvents:
        ui.visible = Configured(s) && s.photometryMode;
        ui.enabled = recorderFree;
        break;
    case Rule::PhotometryGraph:
        ui.visible = s.photometryMode;
        ui.enabled = TermA(s);
        break;
    case Rule::GlobalN: ui.enabled = TermN(s); break;
    case Rule::Global3D:
        ui.visible = !s.photometryMode;
        ui.enabled = TermN(s);
        break;
    case Rule::GlobalNNotArmed: ui.enabled = !s.armed && TermN(s); break;
    case Rule::ExperimentView:
        ui.visible = Configured(s);
        ui.enabled = TermA(s);
        break;
    case Rule::AOnly: ui.enabled = TermA(s); break;
    case Rule::CloseVideoFiles:
        ui.visible = s.videoConfig == 2;
        ui.enabled = TermA(s) && !s.reviewMode;
        break;
    case Rule::WindowOption: ui.enabled = TermN(s); break;
    case Rule::About:
        ui.enabled = TermN(s);
        ui.text = std::string("About ") + kProgramTitle + " ...";
        break;
    case Rule::Settings: ui.enabled = TermN(s) && !s.rigCalibrating && !s.startPending; break;
    case Rule::FactorySettings:
        ui.enabled = !s.anyCameraStarted && !s.rigCalibrating && !s.experimentHasSessions;
        break;
    case Rule::ExternalEquipment:
        ui.visible = s.videoConfig == 1;
        ui.enabled = TermA(s);
        break;
    case Rule::Extractor:
        ui.visible = s.videoConfig == 2;
        ui.enabled = false;  // needs the file sources' recorded data checks
        break;
    case Rule::CameraActivation:
    case Rule::FileActivation: {
        // In photometry mode sources 0-3 have their own buttons (kind 1) in
        // place of the numbered ones; sources 4-7 keep the numbered ones.
        const bool photometryButton = row.kind == 1;
        const bool shownInMode = s.photometryMode ? (photometryButton || i >= 4) : !photometryButton;
        if (row.rule == Rule::CameraActivation) {
            // Cameras found; in photometry mode up to the last camera in use.
            int lastInUse = -1;
            for (int k = 0; k < 8; ++k)
                if (s.sources[static_cast<std::size_t>(k)].inUse) lastInUse = k;
            const bool slotShown = s.photometryMode ? i <= lastInUse : i < s.cameraCount;
            ui.visible = s.videoConfig == 1 && shownInMode && slotShown;
            ui.enabled = !s.armed && TermN(s) && !s.rigCalibrating && !s.startPending;
        } else {
            // The slots the current experiment's sessions use.
            const bool used = i < s.experimentCameraCount &&
                              s.experimentCameraCounters[static_cast<std::size_t>(i)] > 0;
            ui.visible = s.videoConfig == 2 && shownInMode && s.experimentSelected && used;
            ui.enabled = TermN(s);
        }
        ui.checked = src.inUse;
        break;
    }
    case Rule::DuplicateCamera:
    case Rule::DuplicateFile: {
        const bool camera = row.rule == Rule::DuplicateCamera;
        ui.visible = s.videoConfig == (camera ? 1 : 2) && i < s.sourceCount && src.inUse;
        int used = 0;
        for (const auto& other : s.sources) used += other.inUse;
        ui.enabled = !s.armed && TermN(s) && s.experimentSelected && used > 1 && (camera || i == 0 || s.sessionMode);
        break;
    }
    case Rule::Overlays:
        // The experiments view offers it while sessions are analysed.
        ui.visible = s.experimentSelected;
        ui.enabled = s.experimentSelected && s.analyzeSessionData && TermN(s);
        break;
    case Rule::FilePlayback:
        ui.visible = s.videoConfig == 2;
        ui.enabled = s.allFilesOpen && s.filePlayState != 0 && s.filePlayState != 3;
        break;
    case Rule::FilePause:
        ui.visible = s.videoConfig == 2;
        ui.enabled = s.allFilesOpen && s.filePlayState == 0;
        break;
    case Rule::FileStop:
        ui.visible = s.videoConfig == 2;
        ui.enabled = s.allFilesOpen && s.filePlayState != 1 && s.filePlayState != 2;
        break;
    case Rule::SourceRecord:
        ui.visible = s.videoConfig == 1 && src.engine;
        ui.checked = src.writing;
        ui.enabled = !src.writing && !src.prepared && src.inUse && src.recordingAllowed && !s.armed &&
                     !s.anySourceRecording && s.experimentSelected && !s.rigCalibrating && !s.startPending &&
                     !src.startPending;
        break;
    case Rule::SourcePause:
        ui.visible = s.videoConfig == 1 && src.engine && (src.writing || src.prepared || s.armed);
        ui.checked = src.paused;
        ui.enabled = src.writing;
        break;
    case Rule::SourceStop:
        ui.visible = s.videoConfig == 1 && src.engine;
        ui.enabled = src.writing || src.startPending;
        break;
    case Rule::Tracking: {
        const TrackingType mode = TrackingModeOfCommand(row.entry.id);
        ui.checked = s.trackingMode == mode;
        bool photometryRole = false, anyInUse = false;
        for (const auto& other : s.sources) {
            anyInUse |= other.inUse;
            photometryRole |= other.photometry;
        }
        // Colour tracking needs colour cameras; in photometry mode the
        // photometry sources leave no room for a tracking mode.
        ui.visible = !(mode != TrackingType::kBody && s.videoConfig == 1 && s.monochromeCameras) &&
                     !(s.photometryMode && anyInUse && photometryRole);
        ui.enabled = s.sourcesCreated && !s.armed && TermN(s) && !s.rigCalibrating && !s.startPending &&
                     !s.experimentHasSessions;
        for (const auto& other : s.sources) ui.enabled = ui.enabled && !other.startPending;
        break;
    }
    case Rule::Hidden:
        ui.visible = false;
        ui.enabled = false;
        break;
    case Rule::Arm:
        // Under the recording system's control Arm is always there with the
        // cameras, and checked while every camera is prepared.
        ui.visible = s.videoConfig == 1 && (s.startKind == 2 || s.remoteControl);
        ui.checked = s.remoteControl ? s.allCamerasPrepared : s.armed;
        ui.enabled = (s.objectAbsentFlag || s.armed) && !s.anySourceRecording && !s.signalLost &&
                     !s.experimentListBusy && s.experimentSelected && !s.rigCalibrating && !s.equipmentBlocksArm;
        break;
    case Rule::Record:
        ui.visible = s.videoConfig == 1 && s.startKind != 2;
        ui.checked = s.anySourceRecording;
        ui.enabled = !s.anySourceRecording && !s.armed && s.allObjectsAbsent && !s.signalLost && !s.startPending &&
                     !s.startDelayAll && !s.experimentListBusy && s.experimentSelected && !s.rigCalibrating;
        break;
    case Rule::Pause:
        ui.visible = s.videoConfig == 1;
        ui.checked = s.allPaused;
        ui.enabled = s.allSourcesRecording && !s.armed;
        break;
    case Rule::Stop:
        ui.visible = s.videoConfig == 1;
        ui.enabled = s.recordingAll ? (s.anySourceRecording || s.startDelayAll) : (s.anySourceRecording && !s.armed);
        break;
    case Rule::Conditions:
        ui.visible = s.videoConfig == 1;
        ui.enabled = !s.anyCameraStarted && !s.armed && s.allObjectsAbsent && !s.signalLost && !s.startPending &&
                     !s.startDelayAll && !s.experimentListBusy && s.experimentSelected && !s.rigCalibrating;
        break;
    case Rule::FileRecord:
        ui.visible = s.videoConfig == 2;
        ui.enabled = s.allFilesOpen && (s.filePlayState == 1 || s.filePlayState == 2) && s.objectAbsentFlag &&
                     !s.reviewMode && s.experimentSelected;
        break;
    case Rule::Always: break;
    case Rule::LaterRule: ui.enabled = false; break;
    }
    // Visibility first: a hidden command stops there.
    if (!ui.visible) ui.enabled = false;
    if (!row.entry.available) ui.enabled = false;
    return ui;
}

}  // namespace

TrackingType TrackingModeOfCommand(int id)
{
    switch (id) {
    case 32820: return TrackingType::kBody;
    case 32821: return TrackingType::kLed;
    case 32822: return TrackingType::kMarkers;
    case 33272: return TrackingType::kExtendedMarkers;
    default: return TrackingType::kNone;
    }
}

const std::vector<CommandEntry>& Commands()
{
    static const std::vector<CommandEntry> entries = [] {
        std::vector<CommandEntry> out;
        for (const Row& r : Rows()) out.push_back(r.entry);
        return out;
    }();
    return entries;
}

const CommandEntry* FindCommandEntry(int id)
{
    const Row* row = FindRow(id);
    return row ? &row->entry : nullptr;
}

CommandUi UpdateCommand(int id, const FrameState& state)
{
    const Row* row = FindRow(id);
    if (!row) return {true, false, false, std::nullopt, std::nullopt};
    return Evaluate(*row, state);
}

// ---- Presentation lines --------------------------------------------------------------

std::optional<PresentationLine> PresentationFor(int commandId, const FrameState& state)
{
    const Row* row = FindRow(commandId);
    if (!row || row->entry.paneId == 0) return std::nullopt;
    PresentationLine line;
    line.paneId = row->entry.paneId;
    auto text = [&line](const char* code, std::string log, std::string capture = {}) {
        line.code = code;
        line.captureText = capture.empty() ? log : capture;
        line.logText = std::move(log);
    };
    const int i = row->entry.source;
    if (row->rule == Rule::PerSourceView || row->rule == Rule::ZoneSequences) {
        const bool behavioural = state.photometryMode && i == 0 && Src(state, 0).behaviourRole;
        const std::string n = std::to_string(i + 1);
        switch (row->kind) {
        case 0:
            text("C120", behavioural ? "Video view for Behavioral source presented"
                                     : "Video view for source " + n + " presented");
            break;
        case 1:
            if (behavioural)
                text("C121", "Properties for Behaviorla source presented",
                     "Properties for Behavioral source presented");
            else
                text("C121", "Properties for source " + n + " presented");
            break;
        case 2:
            text("C171", behavioural ? "Tracker Properties for Behavioral source presented"
                                     : "Tracker Properties for source " + n + " presented");
            break;
        case 3:
            text("C122", behavioural ? "Area Properties for Behavioral source presented"
                                     : "Area Properties for source " + n + " presented");
            break;
        case 4:
            text("C176", behavioural ? "Track Events properties for Behavioral source presented"
                                     : "Track Events properties for source " + n + " presented");
            break;
        case 5:
            text("C190", behavioural ? "Properties for ZoneSequences for Behavioral source presented"
                                     : "Properties for ZoneSequences for source " + n + " presented");
            break;
        case 6:
            if (behavioural)
                text("C230", "Combination Events properties for Behavioral sourcepresented",
                     "Combination Events properties for Behavioral source presented");
            else
                text("C230", "Combination Events properties for source " + n + " presented");
            break;
        default: return std::nullopt;
        }
        return line;
    }
    // The LED sources.
    const int base = commandId >= 33482 ? 33482 : commandId >= 33472 ? 33472 : 33462;
    if (commandId >= 33462 && commandId <= 33489) {
        const char* nm = base == 33462 ? "465nm" : base == 33472 ? "410nm" : "560nm";
        const std::string led = nm;
        const int offset = commandId - base;
        switch (offset) {
        case 0:
            text("C120", led == "560nm" ? "Video view for 5600nm LED source presented"
                                        : "Video view for " + led + " LED source presented");
            break;
        case 1: text("C121", "Properties for " + led + " LED source presented"); break;
        case 2: text("C254", "Fiber Properties for " + led + " LED source presented"); break;
        case 3:
            text("C176", "Events properties for " + led + " LED source " +
                             std::to_string(base == 33462   ? 2
                                            : base == 33472 ? 4
                                                            : 3) +
                             " presented");
            break;
        case 4: text("C230", "Combination Events properties for " + led + " LED source presented"); break;
        case 5: text("C244", "Photometry visualizations view presented"); break;
        case 6:
            text(base == 33462   ? "C248"
                 : base == 33472 ? "C250"
                                 : "C252",
                 "View with raw phtotometry signal and computed baseline for " + led + " LED presented");
            break;
        case 7:
            text(base == 33462   ? "C249"
                 : base == 33472 ? "C251"
                                 : "C253",
                 "View with computed phtotometry signal (F - F0)/F0 for " + led + " LED presented");
            break;
        default: return std::nullopt;
        }
        return line;
    }
    switch (commandId) {
    case kPaneEventStatistics: text("C177", "Event Statistics view presented"); break;
    case kPaneGlobalConfig: text("C193", "Video properties view presented"); break;
    case kPaneGlobalCombo: text("C119", "Event Combinations view presented"); break;
    case kPaneInputEvents: text("C231", "Input events view presented"); break;
    case kPaneExperiments: text("C226", "Experiments view presented"); break;
    case kPaneSessions: text("C227", "Trials view presented"); break;
    case kPaneAnalysisParameters: text("C242", "View with analysis parameters presented"); break;
    case kPane3DProperties:
        if (state.photometryMode) return PresentationLine{line.paneId, "", "", "", line.location};
        text("C200", "View with 3D calibration settings presented");
        break;
    case kPane3DView: text("C201", "3D data view presented"); break;
    case kPaneBehaviourDefinitions: text("C206", "Behavior Definitions view presented"); break;
    case kPaneBehaviourOccurrences: text("C208", "Behavior occurrences view presented"); break;
    case kPaneVideoEdit: text("C207", "Video Edit view presented"); break;
    case kPaneMessages: text("C123", "Messages view presented"); break;
    default: return std::nullopt;
    }
    return line;
}

std::string ManualOpenMessage(int result, const std::string& path)
{
    // xdg-open: 0 done, 2 file not found, 3 no program for the file type.
    if (result == 0) return {};
    if (result == 2) return "C907 Cannot find the manual at: " + path;
    if (result == 3)
        return "C906 Apparently Adobe Acrobat Reader is not installed on this system.This is required to display the "
               "help file.\nPlease download and install the latest version of Adobe Acrobat Reader.";
    return "C908 Error code " + std::to_string(result) + " has occurred while trying to open " + path + ".";
}

std::string ManualPath(const std::string& programFolder, bool photometryMode, const std::string& title)
{
    std::string folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
    return parent + (parent == "/" ? "" : "/") + "Manual/" +
           (photometryMode ? "PhotometryV1Manual.pdf" : title + "V4Manual.pdf");
}

}  // namespace brennot::frame
