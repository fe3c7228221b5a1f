/*
 * Decides, for a command ID and a snapshot of the frame's state, whether the command shows, is
 * enabled or checked and what it is called, and which text reports its pane as presented.
 * BuildRows fills one table that gives each command a Rule; Rows builds it once, FindRow looks a
 * command up by ID, and Evaluate applies the row's rule to the FrameState. Nothing but these
 * tables is kept between calls, so an answer is only as current as the state passed in. A new
 * command needs a row, and a new sort of condition also needs a Rule value and a case in Evaluate.
 * PresentationFor reads the same rows but depends on fixed ID ranges as well, so IDs must be
 * changed in both places.
 */
#include "app/frame/CommandTable.h"

#include <algorithm>
#include <map>

#include "app/frame/PaneIds.h"
#include "app/frame/StartupChecks.h"

namespace brennot::frame {

// Gives the lowest source index with an open file, or -1 when there is none. The Extractor rule
// tests this source's `retrack`, so -1 has to be ruled out before it is used as an index.
int ExtractorSource(const FrameState& s)
{
    for (std::size_t i = 0; i < s.sources.size(); ++i)
        if (s.sources[i].fileOpen) return static_cast<int>(i);
    return -1;
}

// All the conditions must hold at once: the file configuration, a selected experiment that has
// sessions, and no playback, recording, list work or job under way.
bool SessionModeChoiceEnabled(const FrameState& s)
{
    return s.videoConfig == 2 && !s.filesPlayOrRecord && s.experimentSelected && s.experimentHasSessions &&
           !s.experimentListBusy && !s.jobRunning;
}

// The stricter of the two general tests: a single started camera or recording source is enough to
// make it false.
bool TermN(const FrameState& s) { return !s.anyCameraStarted && !s.anySourceRecording; }
// Becomes false only when one of the "all" flags is set. With anyCameraStarted set and
// allCamerasStarted clear, this can be true while TermN is false, so commands using it stay
// enabled longer.
bool TermA(const FrameState& s) { return !s.allCamerasStarted && !s.allSourcesRecording; }

// An index outside 0-7 gives false, which covers the -1 of commands that belong to no source.
bool TermS(const FrameState& s, int i)
{
    if (i < 0 || i >= 8) return false;
    const FrameState::Source& src = s.sources[static_cast<std::size_t>(i)];
    return src.engine && !s.armed && !src.prepared && !s.allSourcesRecording;
}

// False only for sources 1-7 in the file configuration outside session mode. With videoConfig 2
// and sessionMode off, source 0 passes and source 2 does not; with cameras both pass.
bool TermF(const FrameState& s, int i) { return !(i > 0 && s.videoConfig == 2 && !s.sessionMode); }

namespace {

// Any other value of videoConfig counts as no configuration, and the views that ask for one are
// then hidden.
bool Configured(const FrameState& s) { return s.videoConfig == 1 || s.videoConfig == 2; }

// Rows with the same conditions share a value. The switch in Evaluate has no default, so a value
// added here without a case there would leave the command with the defaults of CommandUi.
enum class Rule {
    kPerSourceView,  // Video, Source, Tracking, Scene, Tracking Events, Combination Events
    kZoneSequences,
    kPhotometryVisual,
    kLedSourceView,
    kLedSourceEvents,
    kPhotometryGraph,
    kGlobalN,
    kGlobal3D,
    kGlobalNNotArmed,
    kExperimentView,
    kAOnly,
    kCloseVideoFiles,
    kWindowOption,
    kAbout,
    kSettings,
    kFactorySettings,
    kExternalEquipment,
    kExtractor,
    kCameraActivation,
    kFileActivation,
    kDuplicateCamera,
    kDuplicateFile,
    kOverlays,
    kFilePlayback,
    kFilePause,
    kFileStop,
    kSourceRecord,
    kSourcePause,
    kSourceStop,
    kTracking,
    kHidden,
    kArm,
    kRecord,
    kPause,
    kStop,
    kConditions,
    kFileRecord,
    kAlways,     // enabled and visible (Exit)
    kLaterRule,  // its rule comes with its handler (recording, tracking, source modes)
};

struct Row {
    CommandEntry entry;
    Rule rule;
    // The activation buttons use this field differently: 0 marks a numbered button and 1 one of
    // the photometry mode's own. Rows that need no kind hold -1.
    int kind;  // per-source views: 0 video, 1 source, 2 tracking, 3 scene, 4 events, 5 sequences, 6 combination
};

// The order is the numbering of Row::kind. BuildRows indexes this array and kViewTexts with the
// same number, and Evaluate, BehaviouralLabels and PresentationFor select by it, so all of them
// must change together.
constexpr std::array<const SourcePaneIds*, 7> kViewTables{
    &kVideoPanes,         &kSourcePanes,       &kTrackingPanes,        &kScenePanes,
    &kTrackingEventPanes, &kZoneSequencePanes, &kCombinationEventPanes};
constexpr const char* kViewTexts[] = {"Video",           "Source",         "Tracking",          "Scene",
                                      "Tracking Events", "Zone Sequences", "Combination Events"};

// The order of the add calls is the order in which Commands() lists the entries.
std::vector<Row> BuildRows()
{
    std::vector<Row> rows;
    // The defaults describe a plain command: source -1 for none and pane 0 for a command that
    // opens no pane, which makes Evaluate skip the open-pane lookup and PresentationFor return
    // nothing.
    auto add = [&rows](int id, const char* text, MenuGroup menu, Rule rule, bool available, int source = -1,
                       int pane = 0, int kind = -1) {
        rows.push_back({{id, text, menu, source, pane, available}, rule, kind});
    };
    // Source activation buttons.
    static const char* kCam[] = {"Cam 1", "Cam 2", "Cam 3", "Cam 4", "Cam 5", "Cam 6", "Cam 7", "Cam 8"};
    static const char* kFile[] = {"File 1", "File 2", "File 3", "File 4", "File 5", "File 6", "File 7", "File 8"};
    // The IDs run on without gaps: "Cam 3" is 33035 with source 2. The last two arguments are pane
    // 0 and kind 0, a numbered button.
    for (int i = 0; i < 8; ++i) add(33033 + i, kCam[i], MenuGroup::kFile, Rule::kCameraActivation, true, i, 0, 0);
    for (int i = 0; i < 8; ++i) add(33041 + i, kFile[i], MenuGroup::kFile, Rule::kFileActivation, true, i, 0, 0);
    // The photometry mode's buttons for sources 0-3: the behaviour source and
    // the three LED sources (465 nm 1, 560 nm 2, 410 nm 3), as cameras and as files.
    add(33403, "465nm camera", MenuGroup::kFile, Rule::kCameraActivation, true, 1, 0, 1);
    add(33456, "410nm camera", MenuGroup::kFile, Rule::kCameraActivation, true, 3, 0, 1);
    add(33406, "560nm camera", MenuGroup::kFile, Rule::kCameraActivation, true, 2, 0, 1);
    add(33407, "Behav Cam", MenuGroup::kFile, Rule::kCameraActivation, true, 0, 0, 1);
    add(33457, "465nm file", MenuGroup::kFile, Rule::kFileActivation, true, 1, 0, 1);
    add(33458, "410nm file", MenuGroup::kFile, Rule::kFileActivation, true, 3, 0, 1);
    add(33459, "560nm file", MenuGroup::kFile, Rule::kFileActivation, true, 2, 0, 1);
    add(33460, "Behav File", MenuGroup::kFile, Rule::kFileActivation, true, 0, 0, 1);
    // File.
    add(32773, "Save Settings", MenuGroup::kFile, Rule::kSettings, true);
    // Shares its text with 32773 but is hidden by its rule, so only the other one can show.
    add(33365, "Save Settings", MenuGroup::kFile, Rule::kHidden, true);
    add(32774, "Save Settings As...", MenuGroup::kFile, Rule::kSettings, true);
    add(32775, "Load Settings ...", MenuGroup::kFile, Rule::kSettings, true);
    add(32776, "Restore Factory Settings", MenuGroup::kFile, Rule::kFactorySettings, true);
    add(32973, "Extractor...", MenuGroup::kFile, Rule::kExtractor, true);
    add(32830, "External Equipment ...", MenuGroup::kFile, Rule::kExternalEquipment, true);
    // The one row with kAlways: no state hides or disables it.
    add(57665, "Exit", MenuGroup::kFile, Rule::kAlways, true);
    // DVR.
    add(32812, "Arm", MenuGroup::kDvr, Rule::kArm, true);
    add(32813, "Record", MenuGroup::kDvr, Rule::kRecord, true);
    add(32814, "Pause", MenuGroup::kDvr, Rule::kPause, true);
    add(32815, "Stop", MenuGroup::kDvr, Rule::kStop, true);
    add(32938, "Record (file)", MenuGroup::kDvr, Rule::kFileRecord, true);
    add(32939, "Playback", MenuGroup::kDvr, Rule::kFilePlayback, true);
    add(32940, "Pause (file)", MenuGroup::kDvr, Rule::kFilePause, true);
    add(32941, "Stop (file)", MenuGroup::kDvr, Rule::kFileStop, true);
    add(33278, "Start/Stop Conditions", MenuGroup::kDvr, Rule::kConditions, true);
    // The IDs have gaps, so they are written out instead of computed. The four arrays are read
    // with the same index and must stay in step: source 1 takes 33151, 33152, 33154 and 33155.
    static const int kArm[] = {33146, 33151, 33157, 33162, 33171, 33176, 33181, 33186};
    static const int kRecord[] = {33147, 33152, 33158, 33163, 33172, 33177, 33182, 33187};
    static const int kPause[] = {33148, 33154, 33159, 33164, 33173, 33178, 33183, 33188};
    static const int kStop[] = {33149, 33155, 33160, 33165, 33174, 33179, 33184, 33189};
    for (int i = 0; i < 8; ++i) {
        // Hidden by its rule and also marked unavailable. The row still matters, because
        // FindCommandEntry finds the ID through it.
        add(kArm[i], "Arm", MenuGroup::kDvr, Rule::kHidden, false, i);
        add(kRecord[i], "Record", MenuGroup::kDvr, Rule::kSourceRecord, true, i);
        add(kPause[i], "Pause", MenuGroup::kDvr, Rule::kSourcePause, true, i);
        add(kStop[i], "Stop", MenuGroup::kDvr, Rule::kSourceStop, true, i);
    }
    // Tracker.
    add(32820, "Object Contour", MenuGroup::kTracker, Rule::kTracking, true);
    // The IDs of the four kTracking rows are repeated in TrackingModeOfCommand. One missing there
    // would count as kNone and be checked whenever no tracking mode is set.
    add(32821, "LED", MenuGroup::kTracker, Rule::kTracking, true);
    add(32822, "Color Markers", MenuGroup::kTracker, Rule::kTracking, true);
    add(33272, "Extended Color Markers", MenuGroup::kTracker, Rule::kTracking, true);
    add(32823, "Wizard", MenuGroup::kTracker, Rule::kHidden, true);
    // View: global panes.
    add(kPaneGlobalConfig, "Global Configuration", MenuGroup::kView, Rule::kGlobalNNotArmed, true, -1,
        kPaneGlobalConfig);
    // In this group the pane constant serves as both command ID and pane ID, which is why it is
    // passed twice.
    add(kPaneGlobalCombo, "Global Combo", MenuGroup::kView, Rule::kGlobalN, true, -1, kPaneGlobalCombo);
    add(kPaneInputEvents, "Input Events", MenuGroup::kView, Rule::kGlobalNNotArmed, true, -1, kPaneInputEvents);
    add(kPaneEventStatistics, "Event Statistics", MenuGroup::kView, Rule::kGlobalN, true, -1, kPaneEventStatistics);
    add(kPane3DProperties, "3D Properties", MenuGroup::kView, Rule::kGlobal3D, true, -1, kPane3DProperties);
    add(kPane3DView, "3D View", MenuGroup::kView, Rule::kGlobal3D, true, -1, kPane3DView);
    add(kPaneVideoEdit, "Video Edit", MenuGroup::kView, Rule::kAOnly, true, -1, kPaneVideoEdit);
    add(kPaneBehaviourDefinitions, "Behavior Definitions", MenuGroup::kView, Rule::kAOnly, true, -1,
        kPaneBehaviourDefinitions);
    add(kPaneBehaviourOccurrences, "Behavior Ocurrences", MenuGroup::kView, Rule::kAOnly, true, -1,
        kPaneBehaviourOccurrences);
    add(kPaneExperiments, "Experiments", MenuGroup::kView, Rule::kExperimentView, true, -1, kPaneExperiments);
    add(kPaneSessions, "Sessions", MenuGroup::kView, Rule::kExperimentView, true, -1, kPaneSessions);
    add(kPaneAnalysisParameters, "Analysis Parameters", MenuGroup::kView, Rule::kExperimentView, true, -1,
        kPaneAnalysisParameters);
    add(kPaneMessages, "Messages", MenuGroup::kView, Rule::kGlobalNNotArmed, true, -1, kPaneMessages);
    // View, Source n.
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 7; ++k) {
            // The pane tables are indexed by view kind first and source second; the number found
            // is used as command ID and pane ID alike.
            const int id = (*kViewTables[static_cast<std::size_t>(k)])[static_cast<std::size_t>(i)];
            // Zone sequences have a rule of their own because they stay enabled while armed and
            // are hidden for a photometry source; of the other views only tracking is hidden
            // there.
            add(id, kViewTexts[k], MenuGroup::kViewSource, k == 5 ? Rule::kZoneSequences : Rule::kPerSourceView, true,
                i, id, k);
        }
        add(33049 + i, "All Windows", MenuGroup::kViewSource, Rule::kHidden, true, i);
    }
    // View, the LED sources (465, 410, 560 nm: sources 1, 3, 2).
    struct Led {
        // `base` starts a run of eight command IDs, base to base + 7, one for each view of the
        // source.
        int base, source;
        std::array<int, 5> panes;  // video, source, fibres, events, combination
        // The first three are pane IDs, while `all` is the command ID of "All Windows", which lies
        // outside the run.
        int visual, raw, computed, all;
    };
    // The runs are 33462-33469, 33472-33479 and 33482-33489. PresentationFor works out the LED
    // from these starting numbers, so moving a run means changing it there too.
    const Led leds[] = {{33462, 1, {904, 908, 906, 910, 1021}, 1051, 1040, 1041, 33480},
                        {33472, 3, {923, 935, 929, 941, 1023}, 1053, 1042, 1043, 33481},
                        {33482, 2, {922, 934, 928, 940, 1022}, 1052, 1044, 1045, 33490}};
    // The offset added to `base` tells PresentationFor which view is meant; the order 0 to 7 here
    // must match its switch.
    for (const Led& l : leds) {
        add(l.base, "Video", MenuGroup::kViewSource, Rule::kLedSourceView, true, l.source, l.panes[0]);
        add(l.base + 1, "Source", MenuGroup::kViewSource, Rule::kLedSourceView, true, l.source, l.panes[1]);
        add(l.base + 2, "Fibers", MenuGroup::kViewSource, Rule::kLedSourceView, true, l.source, l.panes[2]);
        add(l.base + 3, "Events", MenuGroup::kViewSource, Rule::kLedSourceEvents, true, l.source, l.panes[3]);
        add(l.base + 4, "Combination Events", MenuGroup::kViewSource, Rule::kLedSourceView, true, l.source, l.panes[4]);
        add(l.base + 5, "Photometry Visualizations", MenuGroup::kViewSource, Rule::kPhotometryVisual, true, l.source,
            l.visual);
        add(l.base + 6, "Raw and Baseline Graph", MenuGroup::kViewSource, Rule::kPhotometryGraph, true, l.source,
            l.raw);
        add(l.base + 7, "Computed Graph", MenuGroup::kViewSource, Rule::kPhotometryGraph, true, l.source, l.computed);
        add(l.all, "All Windows", MenuGroup::kViewSource, Rule::kHidden, true, l.source);
    }
    // Tools.
    add(33016, "Close Video Files", MenuGroup::kTools, Rule::kCloseVideoFiles, true);
    static const char* kCamera[] = {"Camera 1", "Camera 2", "Camera 3", "Camera 4",
                                    "Camera 5", "Camera 6", "Camera 7", "Camera 8"};
    for (int i = 0; i < 8; ++i) add(33223 + i, kCamera[i], MenuGroup::kTools, Rule::kDuplicateCamera, true, i);
    // Reuses the captions of the file activation buttons under other IDs: "File 1" is 33231 here
    // and 33041 there.
    for (int i = 0; i < 8; ++i) add(33231 + i, kFile[i], MenuGroup::kTools, Rule::kDuplicateFile, true, i);
    add(33363, "Overlays ...", MenuGroup::kTools, Rule::kOverlays, true);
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
        add(id, text, MenuGroup::kWindow, Rule::kWindowOption, true);
    add(46004, "Customize...", MenuGroup::kWindow, Rule::kWindowOption, true);
    // Help.
    add(32891, "User Manual", MenuGroup::kHelp, Rule::kAOnly, true);
    // This text is only the table's entry; Evaluate replaces it with one that holds the program's
    // title.
    add(57664, "About", MenuGroup::kHelp, Rule::kAbout, true);
    add(32897, "Shrink", MenuGroup::kHelp, Rule::kHidden, true);
    return rows;
}

// Built on the first call and never changed afterwards, so the pointers FindRow hands out stay
// valid while the program runs.
const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = BuildRows();
    return rows;
}

const Row* FindRow(int id)
{
    static const std::map<int, std::size_t> index = [] {
        std::map<int, std::size_t> m;
        // emplace keeps an existing key, so if an ID were entered twice the earlier row would be
        // the one found.
        for (std::size_t i = 0; i < Rows().size(); ++i) m.emplace(Rows()[i].entry.id, i);
        return m;
    }();
    auto it = index.find(id);
    return it == index.end() ? nullptr : &Rows()[it->second];
}

// Returns a default source for an index outside 0-7. Evaluate can then bind a source for every
// row, also for commands whose source is -1.
const FrameState::Source& Src(const FrameState& s, int i)
{
    static const FrameState::Source none;
    return i >= 0 && i < 8 ? s.sources[static_cast<std::size_t>(i)] : none;
}

/// The relabels of source 0's views in photometry mode: caption and prompt.
void BehaviouralLabels(int kind, CommandUi& ui)
{
    // Only the video view gets a new caption; a null entry leaves the text alone, while the prompt
    // is replaced for all seven kinds.
    static const char* kCaptions[] = {"Behavioral Video", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    static const char* kPrompts[] = {
        "\nShow video view for Behavioral Source\nBehav Video",
        "\nShow properties for Behavioral Source\nBeh Source",
        "\nShow view with tracking properties for Behavioral Source\nTracking",
        "\nShow view with properties of Arena and zones for Behavioral source\nScenes",
        "\nShow view with properties of tracking events for Behavioral source\nTracking Events",
        "\nShow view with properties of zone sequences for Behavioral Source\nZone Seq",
        "\nShow view with properties of combination events for Behavioral source\nBehav Combo"};
    // Keeps rows without a view kind (-1) from indexing the arrays.
    if (kind < 0 || kind > 6) return;
    if (kCaptions[kind]) ui.text = kCaptions[kind];
    ui.prompt = kPrompts[kind];
}

// Starts from the defaults of CommandUi, and a case sets only what its rule decides; kAlways
// depends on those defaults being visible and enabled. A case may leave a hidden command enabled,
// since the lines after the switch clear that.
CommandUi Evaluate(const Row& row, const FrameState& s)
{
    CommandUi ui;
    const int i = row.entry.source;
    const FrameState::Source& src = Src(s, i);
    // Rows with a pane are checked while it is open. The cases that set `checked` themselves
    // belong to rows with pane 0, so the two do not collide.
    if (row.entry.paneId != 0) ui.checked = s.openPanes.count(row.entry.paneId) != 0;
    // The same test as TermS, worked out from the source already bound; the LED cases below use
    // it.
    const bool recorderFree = src.engine && !s.armed && !src.prepared && !s.allSourcesRecording;
    switch (row.rule) {
    case Rule::kPerSourceView:
        // With a sourceCount of 2 only sources 0 and 1 show their views. The tracking view (kind
        // 2) is left out for a photometry source.
        ui.visible = Configured(s) && i < s.sourceCount && !(row.kind == 2 && src.photometry);
        ui.enabled = TermS(s, i) && TermF(s, i);
        if (s.photometryMode && i == 0) BehaviouralLabels(row.kind, ui);
        // Comes after BehaviouralLabels, so the event texts win if source 0 is itself a photometry
        // source.
        if (row.kind == 4 && src.photometry) {
            ui.text = "Events";
            ui.prompt = "Photometry Events";
        }
        break;
    case Rule::kZoneSequences:
        ui.visible = Configured(s) && i < s.sourceCount && !src.photometry;
        // TermS without its test of `armed`, hence written out here.
        ui.enabled = src.engine && !src.prepared && !s.allSourcesRecording && TermF(s, i);
        if (s.photometryMode && i == 0) BehaviouralLabels(row.kind, ui);
        break;
    case Rule::kPhotometryVisual:
    case Rule::kLedSourceView:
        // Photometry mode is not tested here: hiding the LED popups outside that mode is the job
        // of ViewPopupShown, declared in CommandBars.h.
        ui.visible = Configured(s);
        ui.enabled = recorderFree;
        break;
    case Rule::kLedSourceEvents:
        ui.visible = Configured(s) && s.photometryMode;
        ui.enabled = recorderFree;
        break;
    case Rule::kPhotometryGraph:
        // Depends on the mode alone, not on the video configuration. With TermA the graphs can
        // still be opened while only some of the sources record.
        ui.visible = s.photometryMode;
        ui.enabled = TermA(s);
        break;
    case Rule::kGlobalN: ui.enabled = TermN(s); break;
    case Rule::kGlobal3D:
        // PresentationFor has a matching exception: for 3D Properties it returns empty texts in
        // photometry mode.
        ui.visible = !s.photometryMode;
        ui.enabled = TermN(s);
        break;
    // Adds `armed` to TermN, because a system can be armed before any camera has started or any
    // source records.
    case Rule::kGlobalNNotArmed: ui.enabled = !s.armed && TermN(s); break;
    case Rule::kExperimentView:
        ui.visible = Configured(s);
        ui.enabled = TermA(s);
        break;
    case Rule::kAOnly: ui.enabled = TermA(s); break;
    case Rule::kCloseVideoFiles:
        ui.visible = s.videoConfig == 2;
        ui.enabled = TermA(s) && !s.reviewMode;
        break;
    case Rule::kWindowOption: ui.enabled = TermN(s); break;
    case Rule::kAbout:
        ui.enabled = TermN(s);
        ui.text = std::string("About ") + kProgramTitle + " ...";
        break;
    case Rule::kSettings: ui.enabled = TermN(s) && !s.rigCalibrating && !s.startPending; break;
    case Rule::kFactorySettings:
        // As with the tracking mode under kTracking, an experiment that already has sessions rules
        // this out.
        ui.enabled = !s.anyCameraStarted && !s.rigCalibrating && !s.experimentHasSessions;
        break;
    case Rule::kExternalEquipment:
        ui.visible = s.videoConfig == 1;
        ui.enabled = TermA(s);
        break;
    case Rule::kExtractor: {
        // Every file source open, each holding recorded data, the first not
        // tracking its file again, and nothing recording.
        ui.visible = s.videoConfig == 2;
        const int first = ExtractorSource(s);
        bool allRecorded = true;
        // Sources without an open file do not count. With files open in sources 0 and 2, missing
        // data in source 2 alone is enough to disable the command. This `src` hides the outer one
        // inside the loop.
        for (const FrameState::Source& src : s.sources)
            if (src.fileOpen && !src.recordedData) allRecorded = false;
        // `first >= 0` has to stand before the sources are indexed with it. It is also needed
        // because allRecorded stays true when no file is open at all.
        ui.enabled = s.videoConfig == 2 && s.allFilesOpen && first >= 0 && allRecorded &&
                     !s.sources[static_cast<std::size_t>(first)].retrack && !s.anySourceRecording && !s.jobRunning;
        break;
    }
    case Rule::kCameraActivation:
    case Rule::kFileActivation: {
        // In photometry mode sources 0-3 have their own buttons (kind 1) in
        // place of the numbered ones; sources 4-7 keep the numbered ones.
        const bool photometryButton = row.kind == 1;
        // In photometry mode source 3 shows "410nm camera" and not "Cam 4", while source 4 shows
        // "Cam 5". Outside that mode only the numbered buttons pass.
        const bool shownInMode = s.photometryMode ? (photometryButton || i >= 4) : !photometryButton;
        if (row.rule == Rule::kCameraActivation) {
            // Cameras found; in photometry mode up to the last camera in use.
            int lastInUse = -1;
            for (int k = 0; k < 8; ++k)
                if (s.sources[static_cast<std::size_t>(k)].inUse) lastInUse = k;
            // With sources 0 and 3 in use, lastInUse is 3 and slots 0 to 3 show, the unused ones
            // between them included. With none in use it stays -1 and no slot shows.
            const bool slotShown = s.photometryMode ? i <= lastInUse : i < s.cameraCount;
            ui.visible = s.videoConfig == 1 && shownInMode && slotShown;
            ui.enabled = !s.armed && TermN(s) && !s.rigCalibrating && !s.startPending;
        } else {
            // The slots the current experiment's sessions use.
            const bool used = i < s.experimentCameraCount &&
                              s.experimentCameraCounters[static_cast<std::size_t>(i)] > 0;
            // With an experimentCameraCount of 2 and counters 4 and 0, only source 0 gets a
            // button. The count is tested before the counter, so counters beyond it are not looked
            // at.
            ui.visible = s.videoConfig == 2 && shownInMode && s.experimentSelected && used;
            ui.enabled = TermN(s);
        }
        ui.checked = src.inUse;
        break;
    }
    case Rule::kDuplicateCamera:
    case Rule::kDuplicateFile: {
        const bool camera = row.rule == Rule::kDuplicateCamera;
        ui.visible = s.videoConfig == (camera ? 1 : 2) && i < s.sourceCount && src.inUse;
        int used = 0;
        // Adding a bool counts the sources in use; the next line asks for at least two.
        for (const auto& other : s.sources) used += other.inUse;
        // For files, sources other than 0 need session mode, the same restriction as in TermF.
        // Cameras are free of it.
        ui.enabled = !s.armed && TermN(s) && s.experimentSelected && used > 1 && (camera || i == 0 || s.sessionMode);
        break;
    }
    case Rule::kOverlays:
        // The experiments view offers it while sessions are analysed.
        ui.visible = s.experimentSelected;
        ui.enabled = s.experimentSelected && s.analyzeSessionData && TermN(s);
        break;
    case Rule::kFilePlayback:
        ui.visible = s.videoConfig == 2;
        // The file commands divide filePlayState between them, given that all files are open: 0
        // allows pause and stop, 1 and 2 allow playback and recording, and 3 allows only stop.
        ui.enabled = s.allFilesOpen && s.filePlayState != 0 && s.filePlayState != 3;
        break;
    case Rule::kFilePause:
        ui.visible = s.videoConfig == 2;
        ui.enabled = s.allFilesOpen && s.filePlayState == 0;
        break;
    case Rule::kFileStop:
        ui.visible = s.videoConfig == 2;
        ui.enabled = s.allFilesOpen && s.filePlayState != 1 && s.filePlayState != 2;
        break;
    case Rule::kSourceRecord:
        ui.visible = s.videoConfig == 1 && src.engine;
        ui.checked = src.writing;
        // anySourceRecording covers the other sources too, so a second source cannot be started on
        // its own while one is recording.
        ui.enabled = !src.writing && !src.prepared && src.inUse && src.recordingAllowed && !s.armed &&
                     !s.anySourceRecording && s.experimentSelected && !s.rigCalibrating && !s.startPending &&
                     !src.startPending;
        break;
    case Rule::kSourcePause:
        // Unlike Record and Stop, Pause appears only once the source is writing or prepared or the
        // system is armed, and it is enabled only while writing.
        ui.visible = s.videoConfig == 1 && src.engine && (src.writing || src.prepared || s.armed);
        ui.checked = src.paused;
        ui.enabled = src.writing;
        break;
    case Rule::kSourceStop:
        ui.visible = s.videoConfig == 1 && src.engine;
        // A start that is still pending can be stopped too, before the source writes anything.
        ui.enabled = src.writing || src.startPending;
        break;
    case Rule::kTracking: {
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
        // Sessions in the experiment fix the tracking mode: once there are some, none of the four
        // commands is enabled.
        ui.enabled = s.sourcesCreated && !s.armed && TermN(s) && !s.rigCalibrating && !s.startPending &&
                     !s.experimentHasSessions;
        // One pending start in any source is enough to disable the command; ANDing with the old
        // value keeps an earlier false.
        for (const auto& other : s.sources) ui.enabled = ui.enabled && !other.startPending;
        break;
    }
    case Rule::kHidden:
        ui.visible = false;
        ui.enabled = false;
        break;
    case Rule::kArm:
        // Under the recording system's control Arm is always there with the
        // cameras, and checked while every camera is prepared.
        ui.visible = s.videoConfig == 1 && (s.startKind == 2 || s.remoteControl);
        ui.checked = s.remoteControl ? s.allCamerasPrepared : s.armed;
        // While armed, objectAbsentFlag no longer counts, so Arm stays enabled if that flag drops.
        // The remaining terms still apply, and any one of them can disable it.
        ui.enabled = (s.objectAbsentFlag || s.armed) && !s.anySourceRecording && !s.signalLost &&
                     !s.experimentListBusy && s.experimentSelected && !s.rigCalibrating && !s.equipmentBlocksArm;
        break;
    case Rule::kRecord:
        // startKind 2 puts Arm in the place of Record. With another value Record shows, and Arm
        // joins it only under remote control.
        ui.visible = s.videoConfig == 1 && s.startKind != 2;
        ui.checked = s.anySourceRecording;
        ui.enabled = !s.anySourceRecording && !s.armed && s.allObjectsAbsent && !s.signalLost && !s.startPending &&
                     !s.startDelayAll && !s.experimentListBusy && s.experimentSelected && !s.rigCalibrating;
        break;
    case Rule::kPause:
        ui.visible = s.videoConfig == 1;
        ui.checked = s.allPaused;
        // Needs every source recording; with only some of them running, the per-source Pause
        // commands have to be used.
        ui.enabled = s.allSourcesRecording && !s.armed;
        break;
    case Rule::kStop:
        ui.visible = s.videoConfig == 1;
        // In a recording of all sources, a start still being delayed can be stopped as well, and
        // `armed` does not matter. Otherwise something must be recording and the system must not
        // be armed.
        ui.enabled = s.recordingAll ? (s.anySourceRecording || s.startDelayAll) : (s.anySourceRecording && !s.armed);
        break;
    case Rule::kConditions:
        ui.visible = s.videoConfig == 1;
        // The same terms as for Record, except that a started camera already blocks it, not just a
        // recording source.
        ui.enabled = !s.anyCameraStarted && !s.armed && s.allObjectsAbsent && !s.signalLost && !s.startPending &&
                     !s.startDelayAll && !s.experimentListBusy && s.experimentSelected && !s.rigCalibrating;
        break;
    case Rule::kFileRecord:
        ui.visible = s.videoConfig == 2;
        ui.enabled = s.allFilesOpen && (s.filePlayState == 1 || s.filePlayState == 2) && s.objectAbsentFlag &&
                     !s.reviewMode && s.experimentSelected;
        break;
    case Rule::kAlways: break;
    case Rule::kLaterRule: ui.enabled = false; break;
    }
    // Visibility first: a hidden command stops there.
    if (!ui.visible) ui.enabled = false;
    // Availability comes from the table and has the last word over whatever the rule allowed.
    if (!row.entry.available) ui.enabled = false;
    return ui;
}

}  // namespace

// Any other ID gives kNone, so callers need not check first whether a command belongs to the
// tracking group.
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

// Copies the entries out of the rows once, leaving rule and kind behind. FindCommandEntry points
// into the rows instead, so entries from the two must be matched by ID, not by address.
const std::vector<CommandEntry>& Commands()
{
    static const std::vector<CommandEntry> entries = [] {
        std::vector<CommandEntry> out;
        for (const Row& r : Rows()) out.push_back(r.entry);
        return out;
    }();
    return entries;
}

// Returns null for an ID that has no row; otherwise the pointer stays valid while the program
// runs.
const CommandEntry* FindCommandEntry(int id)
{
    const Row* row = FindRow(id);
    return row ? &row->entry : nullptr;
}

CommandUi UpdateCommand(int id, const FrameState& state)
{
    const Row* row = FindRow(id);
    // An ID without a row gets this fixed answer, with no text or prompt, and no rule is run. The
    // values are given by position, so they depend on the order of the fields in CommandUi.
    if (!row) return {true, false, false, std::nullopt, std::nullopt};
    return Evaluate(*row, state);
}

// ---- Presentation lines --------------------------------------------------------------

std::optional<PresentationLine> PresentationFor(int commandId, const FrameState& state)
{
    const Row* row = FindRow(commandId);
    // Commands that open no pane have no presentation line, and neither have unknown IDs.
    if (!row || row->entry.paneId == 0) return std::nullopt;
    PresentationLine line;
    line.paneId = row->entry.paneId;
    // Without a separate capture text the log text serves for both. It must be copied into
    // captureText before it is moved into logText, or the copy would find it emptied.
    auto text = [&line](const char* code, std::string log, const std::string& capture = {}) {
        line.code = code;
        line.captureText = capture.empty() ? log : capture;
        line.logText = std::move(log);
    };
    const int i = row->entry.source;
    if (row->rule == Rule::kPerSourceView || row->rule == Rule::kZoneSequences) {
        // Stricter than the relabelling in Evaluate: source 0 must also hold the behaviour role,
        // or the text uses its number.
        const bool behavioural = state.photometryMode && i == 0 && Src(state, 0).behaviourRole;
        // Sources count from 0 in the state and from 1 in the texts, so source 0 reads "source 1".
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
    // `base` is the start of the run the ID falls into: 33474 gives 33472 and offset 2, the fibres
    // of the 410 nm source. For IDs outside this range `base` means nothing, so it is used only
    // inside.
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
            // The number is the table's source index plus one: sources 1, 3 and 2 become 2, 4 and
            // 3 for 465, 410 and 560 nm.
            text("C176", "Events properties for " + led + " LED source " +
                             std::to_string(base == 33462   ? 2
                                            : base == 33472 ? 4
                                                            : 3) +
                             " presented");
            break;
        case 4: text("C230", "Combination Events properties for " + led + " LED source presented"); break;
        case 5: text("C244", "Photometry visualizations view presented"); break;
        case 6:
            // The codes go in pairs, raw then computed: C248 and C249 for 465 nm, C250 and C251
            // for 410 nm, C252 and C253 for 560 nm.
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
    // Only the global panes are left at this point; their command IDs are the pane constants
    // themselves.
    switch (commandId) {
    case kPaneEventStatistics: text("C177", "Event Statistics view presented"); break;
    case kPaneGlobalConfig: text("C193", "Video properties view presented"); break;
    case kPaneGlobalCombo: text("C119", "Event Combinations view presented"); break;
    case kPaneInputEvents: text("C231", "Input events view presented"); break;
    case kPaneExperiments: text("C226", "Experiments view presented"); break;
    case kPaneSessions: text("C227", "Trials view presented"); break;
    case kPaneAnalysisParameters: text("C242", "View with analysis parameters presented"); break;
    case kPane3DProperties:
        // Returns a line with empty code and texts instead of no line at all, so the caller still
        // receives the pane and its location.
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

// An empty string means the manual was opened; anything else is a message. Codes without a case of
// their own end up in the last line with their number.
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

// The manual lies in a "Manual" folder beside the program's folder: "/opt/app/bin/" leads to
// "/opt/app/Manual/". The title matters only outside photometry mode, where it begins the file
// name.
std::string ManualPath(const std::string& programFolder, bool photometryMode, const std::string& title)
{
    // Trailing slashes are removed first, or the search for the last slash would find the one at
    // the end and give back the same folder. A lone "/" is kept.
    std::string folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    // For "/bin" the slash is at 0, and keeping one character gives "/" as the parent; a bare
    // "bin" has no slash and gives ".".
    const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
    // The root already ends in a slash, so none is added: "/" gives "/Manual/" and "." gives
    // "./Manual/".
    return parent + (parent == "/" ? "" : "/") + "Manual/" +
           (photometryMode ? "PhotometryV1Manual.pdf" : title + "V4Manual.pdf");
}

}  // namespace brennot::frame
