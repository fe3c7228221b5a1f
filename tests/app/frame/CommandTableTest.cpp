/*
 * Checks the rules that turn a FrameState, a plain snapshot of the program, into what a command
 * shows: visible, enabled, checked and relabelled. Most tests are tables whose rows start from a
 * fresh base state, change a few fields through a small function and compare the result, so rows
 * do not depend on each other. The basic terms N, A, S and F are tested first, then the commands
 * built on them through UpdateCommand. The last tests cover the log lines written when a pane
 * comes forward and the texts for opening the manual.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/frame/CommandTable.h"
#include "app/frame/PaneIds.h"

namespace brennot::frame {
namespace {

/// Cameras, two sources with engines, nothing recording.
FrameState Idle()
{
    // Rows in the tables below state only their difference from this state, so a change here moves
    // the expected result of many rows at once.
    FrameState s;
    s.videoConfig = 1;
    s.cameraCount = 2;
    for (int i = 0; i < 2; ++i) {
        s.sources[static_cast<std::size_t>(i)].engine = true;
        s.sources[static_cast<std::size_t>(i)].inUse = true;
    }
    return s;
}

/// File playback with source 0's file open and holding recorded data.
void RecordedFile(FrameState& s)
{
    // Works on top of Idle(), so source 1 stays in use with an engine but has no open file.
    s.videoConfig = 2;
    s.allFilesOpen = true;
    s.sources[0].fileOpen = true;
    s.sources[0].recordedData = true;
}

// N fails as soon as one camera has started; A holds until all have started or all sources record.
// S(i) looks at one source: preparing source 1 or taking its engine away turns off S(1) and leaves
// S(0), while arming turns off both.
TEST(CommandTable, RuleTerms)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(FrameState&);
        bool n, a, s0, s1;
    };
    const Case cases[] = {
        {"idle", [](FrameState&) {}, true, true, true, true},
        {"a camera started", [](FrameState& s) { s.anyCameraStarted = true; }, false, true, true, true},
        {"all cameras started", [](FrameState& s) { s.allCamerasStarted = s.anyCameraStarted = true; }, false, false,
         true, true},
        {"all recording", [](FrameState& s) { s.allSourcesRecording = s.anySourceRecording = true; }, false, false,
         false, false},
        {"armed", [](FrameState& s) { s.armed = true; }, true, true, false, false},
        {"source 1 prepared", [](FrameState& s) { s.sources[1].prepared = true; }, true, true, true, false},
        {"source 1 without engine", [](FrameState& s) { s.sources[1].engine = false; }, true, true, true, false},
    };
    for (const Case& c : cases) {
        // A fresh state per row, so that one row's change cannot leak into the next.
        FrameState s = Idle();
        c.change(s);
        EXPECT_EQ(TermN(s), c.n) << c.name;
        EXPECT_EQ(TermA(s), c.a) << c.name;
        EXPECT_EQ(TermS(s, 0), c.s0) << c.name;
        EXPECT_EQ(TermS(s, 1), c.s1) << c.name;
    }
    // F: file sources above the first need the session mode.
    FrameState files = Idle();
    // With files, source 0 passes at once and source 1 only after sessionMode is set.
    files.videoConfig = 2;
    EXPECT_TRUE(TermF(files, 0));
    EXPECT_FALSE(TermF(files, 1));
    files.sessionMode = true;
    EXPECT_TRUE(TermF(files, 1));
    // With cameras F holds for any index: source 5 passes although Idle() has only two sources in
    // use. The source count is checked elsewhere, not by F.
    EXPECT_TRUE(TermF(Idle(), 5));
}

// The session-mode combo closes every file when chosen.
TEST(CommandTable, TheSessionModeComboWaitsForStillFilesAndNoJob)
{
    struct Case {
        const char* name;
        void (*change)(FrameState&);
        bool enabled;
    };
    // The first row changes nothing and is the one enabled case. Each later row breaks a single
    // condition, which shows that each of them is enough to disable the combo.
    const Case cases[] = {
        {"files of an experiment with sessions", [](FrameState&) {}, true},
        {"files play or record", [](FrameState& s) { s.filesPlayOrRecord = true; }, false},
        {"a job runs", [](FrameState& s) { s.jobRunning = true; }, false},
        {"a save step runs", [](FrameState& s) { s.experimentListBusy = true; }, false},
        {"no sessions", [](FrameState& s) { s.experimentHasSessions = false; }, false},
        {"no experiment", [](FrameState& s) { s.experimentSelected = false; }, false},
        {"cameras", [](FrameState& s) { s.videoConfig = 1; }, false},
    };
    for (const Case& c : cases) {
        // Starts from a default FrameState, not Idle(), since the combo needs files, an experiment
        // and sessions together.
        FrameState s;
        s.videoConfig = 2;
        s.experimentSelected = s.experimentHasSessions = true;
        c.change(s);
        EXPECT_EQ(SessionModeChoiceEnabled(s), c.enabled) << c.name;
    }
}

// Visible and enabled are checked apart, because a command may be shown greyed. In these rows a
// hidden command is also disabled, so its shortcut cannot run it.
TEST(CommandTable, UpdateRulesByFamily)
{
    struct Case {
        const char* name;
        int id;
        void (*change)(FrameState&);
        bool visible, enabled;
    };
    // Neighbouring rows often differ in one field to isolate a rule. Arming disables video 2 (904)
    // but not the zone sequences (911), and it disables the global config (914) but not the global
    // combo (915). Without a video configuration the source views vanish, while Messages (46063)
    // stays usable.
    const Case cases[] = {
        // Per-source views: visible with a configuration, enabled by S(i) and F(i).
        {"video 1", 903, [](FrameState&) {}, true, true},
        {"video 1, no configuration", 903, [](FrameState& s) { s.videoConfig = 0; }, false, false},
        {"video 2, armed", 904, [](FrameState& s) { s.armed = true; }, true, false},
        {"video 2, file without session mode", 904, [](FrameState& s) { s.videoConfig = 2; }, true, false},
        {"video 1, file without session mode", 903, [](FrameState& s) { s.videoConfig = 2; }, true, true},
        {"source 8 beyond the count", 939, [](FrameState& s) { s.sourceCount = 2; }, false, false},
        {"tracking of a photometry source", 902, [](FrameState& s) { s.sources[1].photometry = true; }, false, false},
        {"zone sequences while armed", 911, [](FrameState& s) { s.armed = true; }, true, true},
        // Global views.
        {"event statistics, N", 913, [](FrameState& s) { s.anySourceRecording = true; }, true, false},
        {"global config while armed", 914, [](FrameState& s) { s.armed = true; }, true, false},
        {"global combo while armed", 915, [](FrameState& s) { s.armed = true; }, true, true},
        {"messages, no configuration", 46063, [](FrameState& s) { s.videoConfig = 0; }, true, true},
        {"3D in photometry mode", 33242, [](FrameState& s) { s.photometryMode = true; }, false, false},
        {"experiments, no configuration", 1010, [](FrameState& s) { s.videoConfig = 0; }, false, false},
        {"sessions, A", 1011, [](FrameState& s) { s.allCamerasStarted = true; }, true, false},
        {"user manual, A", 32891, [](FrameState& s) { s.allSourcesRecording = true; }, true, false},
        {"close video files, cameras", 33016, [](FrameState&) {}, false, false},
        {"close video files, files", 33016, [](FrameState& s) { s.videoConfig = 2; }, true, true},
        {"close video files, review", 33016,
         [](FrameState& s) {
             // The same state without reviewMode is the row above, where the command is enabled.
             s.videoConfig = 2;
             s.reviewMode = true;
         },
         true, false},
        {"apply layout, N", 46014, [](FrameState& s) { s.anyCameraStarted = true; }, true, false},
        {"graph outside photometry", 33468, [](FrameState&) {}, false, false},
        {"graph in photometry", 33468, [](FrameState& s) { s.photometryMode = true; }, true, true},
        {"LED events outside photometry", 33465, [](FrameState&) {}, false, false},
        // Hidden commands.
        {"wizard", 32823, [](FrameState&) {}, false, false},
        {"shrink", 32897, [](FrameState&) {}, false, false},
        {"save to overlay", 33365, [](FrameState&) {}, false, false},
        {"all windows", 33049, [](FrameState&) {}, false, false},
        {"per-source arm", 33146, [](FrameState&) {}, false, false},
        // Settings files.
        {"save settings", 32773, [](FrameState&) {}, true, true},
        {"save settings, start pending", 32773, [](FrameState& s) { s.startPending = true; }, true, false},
        {"load settings", 32775, [](FrameState&) {}, true, true},
        {"save settings as, rig calibrating", 32774, [](FrameState& s) { s.rigCalibrating = true; }, true, false},
        {"load settings, start pending", 32775, [](FrameState& s) { s.startPending = true; }, true, false},
        {"restore factory settings", 32776, [](FrameState&) {}, true, true},
        {"restore factory settings, sessions", 32776, [](FrameState& s) { s.experimentHasSessions = true; }, true,
         false},
        // Photometry and LED-source views: the source's own recorder.
        {"photometry visualisation", 33467, [](FrameState&) {}, true, true},
        {"photometry visualisation, its recorder prepared", 33467, [](FrameState& s) { s.sources[1].prepared = true; },
         true, false},
        {"LED video, armed", 33462, [](FrameState& s) { s.armed = true; }, true, false},
        {"LED video, no configuration", 33462, [](FrameState& s) { s.videoConfig = 0; }, false, false},
        // Equipment and extraction by configuration.
        {"external equipment, cameras", 32830, [](FrameState&) {}, true, true},
        {"external equipment, all recording", 32830, [](FrameState& s) { s.allSourcesRecording = true; }, true, false},
        {"external equipment, files", 32830, [](FrameState& s) { s.videoConfig = 2; }, false, false},
        {"extractor, cameras", 32973, [](FrameState&) {}, false, false},
        {"extractor, files", 32973, [](FrameState& s) { s.videoConfig = 2; }, true, false},
        {"extractor, a recorded file", 32973, [](FrameState& s) { RecordedFile(s); }, true, true},
        {"extractor, a plain video beside it", 32973,
         [](FrameState& s) {
             // Begins from the recorded file that enables the extractor in the row above, so the
             // added open file alone causes the refusal.
             RecordedFile(s);
             // Source 2 is opened without recordedData being set. One such file is enough to
             // disable the command, though source 0 still qualifies.
             s.sources[2].fileOpen = true;
         },
         true, false},
        {"extractor, retracking", 32973,
         [](FrameState& s) {
             RecordedFile(s);
             // The file holds recorded data, but a source set to retrack disables extraction.
             s.sources[0].retrack = true;
         },
         true, false},
        {"extractor, a file not open", 32973,
         [](FrameState& s) {
             RecordedFile(s);
             // Source 0 itself stays open; the flag covers all files and is tested on its own.
             s.allFilesOpen = false;
         },
         true, false},
        {"extractor, recording", 32973,
         [](FrameState& s) {
             RecordedFile(s);
             // A recording on any source blocks extraction, even with a suitable file open.
             s.anySourceRecording = true;
         },
         true, false},
        {"duplicate from camera 2, no experiment", 33224, [](FrameState&) {}, true, false},
        {"duplicate from camera 2", 33224, [](FrameState& s) { s.experimentSelected = true; }, true, true},
        {"duplicate from camera 2, armed", 33224,
         [](FrameState& s) {
             // Needed so that arming is the only reason for the refusal: without an experiment the
             // command is disabled anyway, as two rows above.
             s.experimentSelected = true;
             s.armed = true;
         },
         true, false},
        {"duplicate from camera 3, not in use", 33225, [](FrameState&) {}, false, false},
        {"duplicate from file 1, cameras", 33231, [](FrameState&) {}, false, false},
        // Per-source recording: Pause shows only while something records or is armed.
        {"source 2 pause, idle", 33154, [](FrameState&) {}, false, false},
        {"source 2 pause, armed", 33154, [](FrameState& s) { s.armed = true; }, true, false},
        {"source 1 stop", 33149, [](FrameState&) {}, true, false},
        {"source 1 record, files", 33147, [](FrameState& s) { s.videoConfig = 2; }, false, false},
        {"source 1 record", 33147, [](FrameState& s) { s.experimentSelected = true; }, true, true},
        {"source 1 record, its engine refuses", 33147,
         [](FrameState& s) {
             s.experimentSelected = true;
             // The source's own engine can refuse a recording even when the experiment and the
             // global state allow it.
             s.sources[0].recordingAllowed = false;
         },
         true, false},
        {"source 1 record, its countdown runs", 33147,
         [](FrameState& s) {
             s.experimentSelected = true;
             // Set on source 0 alone. During its countdown Record is disabled and Stop (33149,
             // next row) is enabled, so the countdown can be cancelled.
             s.sources[0].startPending = true;
         },
         true, false},
        {"source 1 stop, its countdown runs", 33149, [](FrameState& s) { s.sources[0].startPending = true; }, true,
         true},
        // The DVR commands by the start condition and the recording state.
        {"record, no experiment", 32813, [](FrameState&) {}, true, false},
        {"record", 32813, [](FrameState& s) { s.experimentSelected = true; }, true, true},
        {"record, start at an input", 32813,
         [](FrameState& s) {
             s.experimentSelected = true;
             // With this start kind Record is hidden and Arm (32812) is shown; with the default
             // kind it is the other way round. A new start kind has to fit both rules.
             s.startKind = 2;
         },
         false, false},
        {"record, countdown runs", 32813,
         [](FrameState& s) {
             s.experimentSelected = true;
             // The countdown of all sources greys Record but keeps it visible, unlike the start
             // kind above.
             s.startDelayAll = true;
         },
         true, false},
        {"record, clock lost", 32813,
         [](FrameState& s) {
             s.experimentSelected = true;
             // A lost signal blocks a new start even though an experiment is selected.
             s.signalLost = true;
         },
         true, false},
        {"arm, start by hand", 32812, [](FrameState& s) { s.experimentSelected = true; }, false, false},
        {"arm", 32812,
         [](FrameState& s) {
             // Arm needs an experiment and a start kind other than by hand; the row above has the
             // experiment alone and the command is hidden.
             s.experimentSelected = true;
             s.startKind = 2;
         },
         true, true},
        {"arm, an object in view", 32812,
         [](FrameState& s) {
             s.experimentSelected = true;
             s.startKind = 2;
             // Arming is refused until the object is absent. The row above leaves the flag at its
             // default and is enabled.
             s.objectAbsentFlag = false;
         },
         true, false},
        {"disarm with an object in view", 32812,
         [](FrameState& s) {
             s.experimentSelected = true;
             s.startKind = 2;
             s.objectAbsentFlag = false;
             // The same command disarms once armed, and then the object in view no longer matters.
             // Without this exception the user could not disarm while the object is present.
             s.armed = true;
         },
         true, true},
        {"arm, equipment records outside", 32812,
         [](FrameState& s) {
             s.experimentSelected = true;
             s.startKind = 2;
             // Blocks arming by itself, with the experiment and the start kind both in order.
             s.equipmentBlocksArm = true;
         },
         true, false},
        {"pause, all recording", 32814, [](FrameState& s) { s.allSourcesRecording = s.anySourceRecording = true; },
         true, true},
        {"pause, armed", 32814,
         [](FrameState& s) {
             s.allSourcesRecording = s.anySourceRecording = true;
             // Arming disables Pause even while all sources record, the state that enables it in
             // the row above.
             s.armed = true;
         },
         true, false},
        {"stop, idle", 32815, [](FrameState&) {}, true, false},
        {"stop, recording all armed", 32815,
         [](FrameState& s) {
             // recordingAll is what keeps Stop enabled while armed. In the row "one source records
             // while armed" the other two flags are the same but recordingAll is not set, and Stop
             // is disabled.
             s.recordingAll = s.anySourceRecording = s.armed = true;
         },
         true, true},
        {"stop, countdown of all", 32815, [](FrameState& s) { s.recordingAll = s.startDelayAll = true; }, true, true},
        {"stop, one source records while armed", 32815,
         [](FrameState& s) { s.anySourceRecording = s.armed = true; }, true, false},
        {"conditions", 33278, [](FrameState& s) { s.experimentSelected = true; }, true, true},
        {"conditions, a camera prepared", 33278,
         [](FrameState& s) {
             s.experimentSelected = true;
             // One started camera is enough to close the conditions, which the row above leaves
             // open.
             s.anyCameraStarted = true;
         },
         true, false},
        {"file record, cameras", 32938, [](FrameState& s) { s.experimentSelected = true; }, false, false},
        {"file record", 32938,
         [](FrameState& s) {
             s.videoConfig = 2;
             // File recording needs the file configuration, an experiment and all files open.
             s.experimentSelected = s.allFilesOpen = true;
         },
         true, true},
        {"file record, playing", 32938,
         [](FrameState& s) {
             s.videoConfig = 2;
             s.experimentSelected = s.allFilesOpen = true;
             // Play state 0 counts as playing here and disables the command; the row above keeps
             // the default state and is enabled.
             s.filePlayState = 0;
         },
         true, false},
        {"file record, review", 32938,
         [](FrameState& s) {
             s.videoConfig = 2;
             // Review mode disables file recording although every other condition is met.
             s.experimentSelected = s.allFilesOpen = s.reviewMode = true;
         },
         true, false},
        {"exit", 57665, [](FrameState& s) { s.allSourcesRecording = true; }, true, true},
    };
    for (const Case& c : cases) {
        FrameState s = Idle();
        c.change(s);
        // UpdateCommand works from the id and the state alone, so no window or menu is needed to
        // test it.
        const CommandUi ui = UpdateCommand(c.id, s);
        EXPECT_EQ(ui.visible, c.visible) << c.name;
        EXPECT_EQ(ui.enabled, c.enabled) << c.name;
    }
    // An unknown id comes back disabled and does not fail.
    EXPECT_FALSE(UpdateCommand(12345, Idle()).enabled);
}

TEST(CommandTable, TrackingCommandsFormARadioGroupGuardedByRecordingAndSessions)
{
    FrameState idle = Idle();
    // Idle() does not set this, and the commands stay disabled without it, as the first row of the
    // table below shows.
    idle.sourcesCreated = true;
    idle.trackingMode = TrackingType::kLed;
    for (int id : {32820, 32821, 32822, 33272}) {
        const CommandUi ui = UpdateCommand(id, idle);
        EXPECT_TRUE(ui.visible && ui.enabled) << id;
        // Over the four ids this holds for exactly one radio mark: the command whose mode equals
        // the current one is checked and the others must not be.
        EXPECT_EQ(ui.checked, TrackingModeOfCommand(id) == TrackingType::kLed) << id;
    }
    // 32823 follows the tracking ids directly but is no tracking mode, so it must give kNone and
    // not the next mode in line.
    EXPECT_EQ(TrackingModeOfCommand(32823), TrackingType::kNone);
    struct Case {
        const char* name;
        void (*change)(FrameState&);
        // Contour tracking (32820) has its own visibility because it does not depend on colour;
        // the other three commands share the second flag.
        bool contourVisible, colourVisible, enabled;
    };
    const Case cases[] = {
        {"no source slots yet", [](FrameState& s) { s.sourcesCreated = false; }, true, true, false},
        {"armed", [](FrameState& s) { s.armed = true; }, true, true, false},
        {"a camera started", [](FrameState& s) { s.anyCameraStarted = true; }, true, true, false},
        {"a source records", [](FrameState& s) { s.anySourceRecording = true; }, true, true, false},
        {"rig calibrating", [](FrameState& s) { s.rigCalibrating = true; }, true, true, false},
        {"all sources wait to start", [](FrameState& s) { s.startPending = true; }, true, true, false},
        {"one source waits to start", [](FrameState& s) { s.sources[1].startPending = true; }, true, true, false},
        {"experiment holds sessions", [](FrameState& s) { s.experimentHasSessions = true; }, true, true, false},
        {"monochrome cameras", [](FrameState& s) { s.monochromeCameras = true; }, true, false, true},
        {"monochrome cameras, files",
         [](FrameState& s) {
             s.monochromeCameras = true;
             // Monochrome cameras hide the colour modes only while cameras are the source. With
             // files the colour commands come back.
             s.videoConfig = 2;
         },
         true, true, true},
        {"photometry source in use",
         [](FrameState& s) {
             s.photometryMode = true;
             // Source 1 is in use in Idle(), so this makes it a photometry source in use, and all
             // four commands vanish. Photometry mode alone, in the last row, hides nothing.
             s.sources[1].photometry = true;
         },
         false, false, false},
        {"photometry mode, behaviour only", [](FrameState& s) { s.photometryMode = true; }, true, true, true},
    };
    for (const Case& c : cases) {
        FrameState s = idle;
        c.change(s);
        const CommandUi contour = UpdateCommand(32820, s);
        EXPECT_EQ(contour.visible, c.contourVisible) << c.name;
        // Visible and enabled are combined because a hidden command must be disabled too. In the
        // monochrome row enabled is true and colourVisible false, so contour is expected enabled
        // and the colour commands disabled.
        EXPECT_EQ(contour.enabled, c.contourVisible && c.enabled) << c.name;
        for (int id : {32821, 32822, 33272}) {
            const CommandUi colour = UpdateCommand(id, s);
            EXPECT_EQ(colour.visible, c.colourVisible) << c.name << " " << id;
            EXPECT_EQ(colour.enabled, c.colourVisible && c.enabled) << c.name << " " << id;
        }
    }
}

TEST(CommandTable, SourceButtonsFollowTheConfigurationAndTheMode)
{
    // Which buttons show: cameras by the cameras found, files by the slots
    // the current experiment's sessions use; in photometry mode sources 0-3
    // have their own buttons. The handlers come with the source modes, so
    // every button stays disabled.
    FrameState cameras = Idle();
    cameras.cameraCount = 2;
    FrameState photometryCameras = cameras;
    photometryCameras.photometryMode = true;
    // Idle() has already marked sources 0 and 1.
    photometryCameras.sources[2].inUse = photometryCameras.sources[3].inUse = true;  // 0-3 in use
    FrameState files = Idle();
    files.videoConfig = 2;
    files.experimentSelected = true;
    files.experimentCameraCount = 3;
    // Sessions counted per camera slot. Slots 0 and 2 are nonzero, so buttons 33041 and 33043
    // show, and slot 1 gets none even though it lies below the camera count of 3.
    files.experimentCameraCounters = {4, 0, 2, 0, 0, 0, 0, 0};
    FrameState photometryFiles = files;
    photometryFiles.photometryMode = true;
    struct Case {
        const char* name;
        // Points at the local states above, so these must not change before the loop has run.
        const FrameState* state;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"cameras", &cameras, {33033, 33034}},
        {"photometry cameras", &photometryCameras, {33407, 33403, 33406, 33456}},
        {"files", &files, {33041, 33043}},
        {"photometry files", &photometryFiles, {33460, 33459}},
    };
    // All 24 source buttons are asked in each state, so a button that shows where it should not
    // fails as surely as a missing one.
    std::vector<int> buttons;
    for (int id = 33033; id <= 33048; ++id) buttons.push_back(id);
    for (int id : {33403, 33406, 33407, 33456, 33457, 33458, 33459, 33460}) buttons.push_back(id);
    for (const Case& c : cases)
        for (int id : buttons) {
            const CommandUi ui = UpdateCommand(id, *c.state);
            // An id missing from the row's list must be hidden.
            const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            EXPECT_EQ(ui.visible, expected) << c.name << " " << id;
            if (expected) {
                EXPECT_TRUE(ui.enabled) << c.name << " " << id;
            }
        }
    // Armed sources keep their cameras; a recording keeps the files too.
    FrameState armed = cameras;
    // Arming disables the camera button of a source in use.
    armed.armed = true;
    EXPECT_FALSE(UpdateCommand(33034, armed).enabled);
    FrameState recording = files;
    // A recording on any source also disables the file buttons, so that no source changes while
    // data is written.
    recording.anySourceRecording = true;
    EXPECT_FALSE(UpdateCommand(33041, recording).enabled);
    // The mark follows the source's use: source 1 is in use and its button checked, while source 2
    // is not in use.
    EXPECT_TRUE(UpdateCommand(33034, cameras).checked);
    EXPECT_FALSE(UpdateCommand(33035, cameras).checked);
    // No experiment: no file buttons.
    files.experimentSelected = false;
    EXPECT_FALSE(UpdateCommand(33041, files).visible);
}

TEST(CommandTable, ChecksAndPhotometryRelabels)
{
    FrameState s = Idle();
    EXPECT_FALSE(UpdateCommand(1015, s).checked);
    // The check mark of a view command comes from the list of open panes, by the same id. 914 is
    // not in the list and stays unchecked.
    s.openPanes = {1015};
    EXPECT_TRUE(UpdateCommand(1015, s).checked);
    EXPECT_FALSE(UpdateCommand(914, s).checked);

    s.photometryMode = true;
    // The new label and prompt belong to photometry mode. Outside it the optional text is meant to
    // be empty so the command keeps its own.
    const CommandUi video = UpdateCommand(903, s);
    EXPECT_EQ(video.text, "Behavioral Video");
    EXPECT_EQ(video.prompt, "\nShow video view for Behavioral Source\nBehav Video");
    EXPECT_EQ(UpdateCommand(1020, s).prompt,
              "\nShow view with properties of combination events for Behavioral source\nBehav Combo");
    EXPECT_FALSE(UpdateCommand(904, s).text.has_value());  // only source 1 is relabelled
    // The relabelling of 910 needs source 1 to have the photometry role, not just the mode.
    s.sources[1].photometry = true;
    EXPECT_EQ(UpdateCommand(910, s).text, "Events");
    EXPECT_EQ(UpdateCommand(910, s).prompt, "Photometry Events");
    EXPECT_EQ(UpdateCommand(57664, s).text, "About Brennot ...");
}

TEST(CommandTable, PresentationLines)
{
    FrameState s = Idle();
    struct Case {
        int id;
        bool photometry;
        const char* code;
        const char* log;
        // Null when the capture text equals the log text; the loop then compares against log.
        const char* capture;
        // The pane that comes forward, which is not always the command's own id: 33475 brings up
        // pane 941, and 33464 brings up 906.
        int pane;
    };
    // Texts are compared letter for letter. The log and capture texts are separate strings and can
    // differ, as for 907 and 1020, so an edit to one does not reach the other.
    const Case cases[] = {
        {903, false, "C120", "Video view for source 1 presented", nullptr, 903},
        {927, false, "C120", "Video view for source 8 presented", nullptr, 927},
        {907, true, "C121", "Properties for Behaviorla source presented", "Properties for Behavioral source presented",
         907},
        {908, true, "C121", "Properties for source 2 presented", nullptr, 908},
        {1020, true, "C230", "Combination Events properties for Behavioral sourcepresented",
         "Combination Events properties for Behavioral source presented", 1020},
        {33475, true, "C176", "Events properties for 410nm LED source 4 presented", nullptr, 941},
        {33482, true, "C120", "Video view for 5600nm LED source presented", nullptr, 922},
        {33479, true, "C251", "View with computed phtotometry signal (F - F0)/F0 for 410nm LED presented", nullptr,
         1043},
        {901, true, "C171", "Tracker Properties for Behavioral source presented", nullptr, 901},
        {928, false, "C122", "Area Properties for source 3 presented", nullptr, 928},
        {909, true, "C176", "Track Events properties for Behavioral source presented", nullptr, 909},
        {1008, false, "C190", "Properties for ZoneSequences for source 8 presented", nullptr, 1008},
        {33464, true, "C254", "Fiber Properties for 465nm LED source presented", nullptr, 906},
        {33486, true, "C230", "Combination Events properties for 560nm LED source presented", nullptr, 1022},
        {33487, true, "C244", "Photometry visualizations view presented", nullptr, 1052},
        {33488, true, "C252", "View with raw phtotometry signal and computed baseline for 560nm LED presented", nullptr,
         1044},
        // The global panes.
        {913, false, "C177", "Event Statistics view presented", nullptr, 913},
        {914, false, "C193", "Video properties view presented", nullptr, 914},
        {915, false, "C119", "Event Combinations view presented", nullptr, 915},
        {1015, false, "C231", "Input events view presented", nullptr, 1015},
        {1010, false, "C226", "Experiments view presented", nullptr, 1010},
        {1011, false, "C227", "Trials view presented", nullptr, 1011},
        {1016, false, "C242", "View with analysis parameters presented", nullptr, 1016},
        {33242, false, "C200", "View with 3D calibration settings presented", nullptr, 33242},
        {33244, true, "C201", "3D data view presented", nullptr, 33244},
        {33249, false, "C206", "Behavior Definitions view presented", nullptr, 33249},
        {33260, false, "C208", "Behavior occurrences view presented", nullptr, 33260},
        {33253, false, "C207", "Video Edit view presented", nullptr, 33253},
        {46063, false, "C123", "Messages view presented", nullptr, 46063},
    };
    for (const Case& c : cases) {
        // Only the mode changes between rows; the sources keep their roles from Idle() throughout.
        s.photometryMode = c.photometry;
        const auto line = PresentationFor(c.id, s);
        // Must be an ASSERT: the lines below read through the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(line.has_value()) << c.id;
        EXPECT_STREQ(line->code, c.code) << c.id;
        EXPECT_EQ(line->logText, c.log) << c.id;
        EXPECT_EQ(line->captureText, c.capture ? c.capture : c.log) << c.id;
        EXPECT_EQ(line->paneId, c.pane) << c.id;
    }
    // Exit brings no pane forward, so there is no line at all.
    EXPECT_FALSE(PresentationFor(57665, s).has_value());
    // In photometry mode 3D Properties comes forward without a line.
    s.photometryMode = true;
    // The line exists but its code is empty, which differs from having no line. Outside photometry
    // mode the same command gives C200, as in the table.
    ASSERT_TRUE(PresentationFor(33242, s).has_value());
    EXPECT_STREQ(PresentationFor(33242, s)->code, "");
    // Source 1 has its numbered texts once another source has the behaviour role.
    s.sources[0].behaviourRole = false;
    // Photometry mode is still on here, so the numbered text comes from the lost role alone.
    EXPECT_EQ(PresentationFor(903, s)->logText, "Video view for source 1 presented");
}

TEST(CommandTable, UserManual)
{
    // The manual lies beside the program's folder: "bin" is dropped and "Manual" added. The folder
    // may end in a slash or not, as this call and the next show, and the flag picks the photometry
    // manual.
    EXPECT_EQ(ManualPath("/opt/brennot/bin/", false, "Brennot"), "/opt/brennot/Manual/BrennotV4Manual.pdf");
    EXPECT_EQ(ManualPath("/opt/brennot/bin", true, "Brennot"), "/opt/brennot/Manual/PhotometryV1Manual.pdf");
    // Code 0 gives an empty text, meaning there is nothing to report.
    EXPECT_EQ(ManualOpenMessage(0, "/m.pdf"), "");
    EXPECT_EQ(ManualOpenMessage(2, "/m.pdf"), "C907 Cannot find the manual at: /m.pdf");
    // Only the start of this text is checked, so its remainder may change freely.
    EXPECT_EQ(ManualOpenMessage(3, "/m.pdf").rfind("C906 Apparently Adobe Acrobat Reader", 0), 0u);
    // A code without a text of its own falls back to a general message that names the number and
    // the path.
    EXPECT_EQ(ManualOpenMessage(4, "/m.pdf"), "C908 Error code 4 has occurred while trying to open /m.pdf.");
}

}  // namespace
}  // namespace brennot::frame
