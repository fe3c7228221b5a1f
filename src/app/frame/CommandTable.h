#pragma once
// The main frame's command table: every command with its menu text and the
// update rule that shows, checks and enables it, as pure predicates over a
// snapshot of the frame's state; and the presentation lines of the View
// commands. A command whose handler belongs to a part of the program that
// is not built yet is listed and stays disabled.

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/frames/TrackingType.h"

namespace brennot::frame {

/// What the update rules read, filled by the frame before menus show.
struct FrameState {
    int videoConfig = 0;  // 1 cameras, 2 files, else none
    int sourceCount = 8;
    int cameraCount = 0;  // cameras present
    bool photometryMode = false;
    bool armed = false;
    bool anyCameraStarted = false;
    bool allCamerasStarted = false;
    bool anySourceRecording = false;
    bool allSourcesRecording = false;
    bool rigCalibrating = false;
    /// A delayed start waits (the common countdown or a source's).
    bool startPending = false;
    // Recording control.
    int startKind = 0;             // 0 by hand, 1 after a time, 2 at an input event
    bool recordingAll = false;     // a recording of all sources was started
    bool startDelayAll = false;    // the common countdown runs
    bool objectAbsentFlag = true;  // the controller's object-absent flag
    bool allObjectsAbsent = true;  // every enabled camera shows no object
    bool allPaused = false;
    bool signalLost = false;  // the clock or the video is lost
    bool experimentListBusy = false;
    bool jobRunning = false;          // a background job rewrites the experiment's sessions
    bool extracting = false;          // an export of a recorded file runs
    bool filesPlayOrRecord = false;   // a file source plays or records from its file
    bool equipmentBlocksArm = false;  // an equipment choice records outside the program
    /// Recording under the recording system's control, and every enabled
    /// camera's recorder prepared (remote Arm is then checked).
    bool remoteControl = false;
    bool allCamerasPrepared = false;
    bool allFilesOpen = false;
    int filePlayState = 1;  // 0 playing, 1 stopped, 2 paused, 3 recording from file
    bool experimentSelected = false;
    bool experimentHasSessions = false;
    bool sessionMode = false;         // the experiment list has a session mode
    bool analyzeSessionData = false;  // the session mode is Analyze Session Data
    bool reviewMode = false;
    /// The current experiment's camera count and, per source index, how
    /// many of its sessions use that index.
    int experimentCameraCount = 0;
    std::array<int, 8> experimentCameraCounters{};
    TrackingType trackingMode = TrackingType::kNone;  // the shared tracking mode
    bool monochromeCameras = false;                   // monochrome cameras are present
    bool sourcesCreated = false;                      // the source slots exist
    bool shrunk = false;
    struct Source {
        bool engine = false;
        bool inUse = false;
        bool prepared = false;
        bool writing = false;
        bool paused = false;
        bool photometry = false;  // a photometry (LED) source
        bool behaviourRole = true;
        bool startPending = false;
        bool recordingAllowed = true;  // the engine accepts a recording now
        bool fileOpen = false;         // a file source with its file open
        bool recordedData = false;     // that file holds this program's recorded data
        bool retrack = false;          // its engine tracks the file again
    };
    std::array<Source, 8> sources{};
    std::set<int> openPanes;
};

struct CommandUi {
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    /// A caption (and prompt) that replaces the menu text, when set.
    std::optional<std::string> text;
    std::optional<std::string> prompt;
    friend bool operator==(const CommandUi&, const CommandUi&) = default;
};

/// The rule terms: N no camera started and no source recording; A not all
/// cameras started and not all sources recording; S(i) source i has an
/// engine, not armed, its recorder not prepared, not all sources recording;
/// F(i) a file source above the first needs the experiment list's session mode.
bool TermN(const FrameState& s);
bool TermA(const FrameState& s);
bool TermS(const FrameState& s, int i);
bool TermF(const FrameState& s, int i);

/// The source the Extractor works on: the first file source with its file
/// open; -1 when there is none.
int ExtractorSource(const FrameState& s);

/// The session-mode combo 33353 can be chosen from: files that neither
/// play nor record, a current experiment with sessions, no experiment save
/// step or job running (a choice closes every file).
bool SessionModeChoiceEnabled(const FrameState& s);

enum class MenuGroup { kFile, kDvr, kTracker, kView, kViewSource, kTools, kWindow, kHelp };

struct CommandEntry {
    int id;
    const char* text;
    MenuGroup menu;
    int source;      // per-source commands: the source index, else -1
    int paneId;      // View commands: the pane presented, else 0
    bool available;  // its handler is built
};

/// Every command of the table, in menu order.
const std::vector<CommandEntry>& Commands();
const CommandEntry* FindCommandEntry(int id);

/// The tracking mode a tracking command starts (32820 contour, 32821 LEDs,
/// 32822 colour markers, 33272 extended colour markers); 0 for any other.
TrackingType TrackingModeOfCommand(int id);

/// The update rule of `id`; an unknown ID stays visible and disabled. A
/// command whose handler is not built yet is disabled whatever its rule says.
CommandUi UpdateCommand(int id, const FrameState& state);

/// The numbered line a View command logs when it presents its pane.
struct PresentationLine {
    int paneId = 0;
    const char* code = "";
    std::string logText;
    std::string captureText;
    const char* location = "hznviewsupd";
};
/// For a View command; nullopt for any other command.
std::optional<PresentationLine> PresentationFor(int commandId, const FrameState& state);

/// The messages of the User Manual command by the opener's result: 0 none,
/// else the C907, C906 or C908 box text.
std::string ManualOpenMessage(int result, const std::string& path);
/// The manual's path beside the program folder.
std::string ManualPath(const std::string& programFolder, bool photometryMode, const std::string& title);

}  // namespace brennot::frame
