#pragma once
// The program-wide objects, one owner for all of them: built in order by
// main() (each member after the ones it needs), torn down in reverse. The
// log store is the one process-wide store (it must outlive everything that
// logs, static objects included), so the context only refers to it. The
// display records are owned here and installed for the engines, which reach
// them without knowing the context.
//
// Threading: built and destroyed on the main thread before and after the
// user-interface loop; the members document their own threading.

#include <filesystem>
#include <memory>
#include <string>

#include "app/frame/ChannelExperimentSources.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/EventWordSender.h"
#include "engine/channel/display/ToneTables.h"
#include "engine/sources/AravisCameraBackend.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannels.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/PeriodicTimer.h"
#include "platform/PostedMessages.h"
#include "platform/SleepInhibitor.h"
#include "recording/control/AllSourcesControl.h"
#include "recording/remote/RecordingServerChannel.h"
#include "recording/udp/RealTimeSender.h"
#include "recording/trigbox/HZN_TrigBox.h"
#include "recording/trigbox/SimulatedFpgaBoard.h"
#include "experiments/HZN_ExperimentList.h"
#include "settings/CaptureLog.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsRecordIndex.h"
#include "views/LayerCompositor.h"
#include "engine/log/ZorvLog.h"

namespace brennot::threed {
class CalibrationSounds;
}

namespace brennot::frame {

struct AppOptions {
    /// The program file's base name: names the configuration folder and the
    /// layout files.
    std::string programName = "brennot";
    /// Configuration folder; empty: the per-user one of programName.
    std::filesystem::path configFolder;
    /// The folder the default data folder ("VantorData") is made in; empty:
    /// the configuration folder when one was given (so a run with its own
    /// configuration leaves the user's home alone), else $HOME.
    std::filesystem::path homeFolder;
    /// A simulated camera in source 0 (no hardware needed), of this picture
    /// size (one of SimulatedCamera::kOfferedSizes; the frame takes it),
    /// running at this rate until the program sets the camera's.
    bool simulatedCamera = false;
    int simulatedWidth = 640;
    int simulatedHeight = 480;
    int simulatedFps = 30;
    /// GenICam cameras (Aravis), looked for on USB3 Vision; also on GigE
    /// Vision only when asked, since its discovery broadcasts on every
    /// network interface. The program's arguments switch them on by default;
    /// options built in code (tests) leave them off.
    bool genicamCameras = false;
    bool gigEVisionCameras = false;
    /// A simulated trigger and photometry box on the board list (there is
    /// no board SDK on this platform). The program's arguments switch it on
    /// by default; options built in code leave it off.
    bool simulatedTriggerBox = false;
    /// The photometry installation: source 0 the behaviour camera, sources
    /// 1-3 the photometry devices.
    bool photometryMode = false;
    /// Where the recording system connects (a Unix-domain socket); empty:
    /// no link. The program's arguments set the user's runtime folder's
    /// socket; options built in code leave it empty.
    std::filesystem::path recordingLinkSocket;
    /// Recording under the recording system's control (it arms, starts,
    /// pauses and stops; numbered files renamed to its names) instead of
    /// the program's own control.
    bool remoteRecordingControl = false;
    // The program's arguments set these through CommandLine::Parse.
};

/// The program's visualisation records, display reduction factor and
/// square-root table, installed as the ones the engines, the settings files
/// and the views reach while this object lives.
class DisplayRecords {
public:
    DisplayRecords();
    ~DisplayRecords();
    DisplayRecords(const DisplayRecords&) = delete;
    DisplayRecords& operator=(const DisplayRecords&) = delete;

    VisualizRecords visualiz;
    const SquareRootTable squareRoots;
};

class AppContext {
public:
    explicit AppContext(AppOptions options);
    /// Stops every source first (so nothing draws into the compositor or
    /// posts to the queue while they go), then the members in reverse order.
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    /// Stops the frame threads and deletes the sources (idempotent).
    void ShutDownSources();
    /// The simulated board's pulse channels trigger the first `count`
    /// simulated cameras (stepped ones: each pulse releases a frame), its
    /// clock running in real time from now on. Nothing without a simulated
    /// board. Call once, after the cameras were added.
    void PaceSimulatedCameras(int count);
    /// The bus the camera sources are found on and connected to: the
    /// simulated cameras when asked for, else the GenICam bus when enabled,
    /// else the (empty) simulated bus.
    CameraBackend& CameraBus();

    const AppOptions options;
    zorvui::ZorvLog& log;
    std::filesystem::path configFolder;
    settings::CaptureLog captureLog;
    /// Before the engines, which read them, and after them at teardown.
    std::unique_ptr<DisplayRecords> display;
    /// The main window's message queue: engines post here; the window drains
    /// it on its event loop.
    platform::MessageQueue messages;
    /// The boards the trigger box is looked for on: simulated ones.
    recording::SimulatedFpgaLibrary boardLibrary;
    /// The simulated board when the options ask for one, else null.
    std::shared_ptr<recording::SimulatedFpgaBoard> simulatedBoard;
    /// The trigger and photometry box; the engines reach it through their
    /// context, so it is built before them and goes after them. Opened by
    /// the start-up check (CheckTriggerBox).
    recording::HZN_TrigBox triggerBox;
    /// The event words of the engines to the recording system; the engines
    /// reach it through their context, so it outlives them.
    EventWordSender eventWords;
    /// The link to the recording system: the engines' words go out through
    /// it, its commands reach the engines, its blocks the main frame.
    recording::RecordingServerChannel recordingLink{&messages};
    /// Why the link could not be opened (empty when it was or was not asked for).
    std::string recordingLinkError;
    EngineContext engine;
    /// Where the camera rig's calibration sounds go (the program beeps;
    /// tests record them); none: silent.
    std::shared_ptr<threed::CalibrationSounds> calibrationSounds;
    /// The per-frame packets to outside real-time equipment (its threads run
    /// from construction; it sends once the Global Config window connects it).
    recording::RealTimeSender realTime{engine, &messages};
    SimulatedCameraBackend simulatedCameras;
    /// Runs the simulated board's clock (see PaceSimulatedCameras).
    platform::PeriodicTimer boardClock{"brennot-board"};
    /// The GenICam bus when the options ask for it, else null.
    std::unique_ptr<AravisCameraBackend> genicamCameras;
    CameraList cameras;
    std::unique_ptr<views::LayerCompositor> compositor;
    SourceChannels channels;
    FrameHandOff handOff;
    std::unique_ptr<recording::SourceAccess> sourceAccess;
    recording::AllSourcesControl control;
    /// The settings that no engine keeps, and what the settings readers and
    /// writers work on.
    settings::ProgramRecords settingsRecords;
    settings::SettingsContext settingsContext{channels, settingsRecords};
    /// Where each record of the current experiment's binary settings file
    /// lies; rebuilt by every binary save and load of that file.
    settings::SettingsRecordIndex settingsIndex;
    /// The experiment database; it reaches the sources through
    /// experimentSources only.
    ChannelExperimentSources experimentSources{channels};
    HZN_ExperimentList experiments{&experimentSources};
    /// The second list: the experiments the overlay dialogs browse.
    HZN_ExperimentList browsingExperiments;
    /// Keeps the screen lit and the machine awake while the main frame runs
    /// (the program's assembly gives the desktop's); null: nothing to ask.
    std::unique_ptr<platform::SleepInhibitor> sleepInhibitor;

private:
    bool sourcesDown_ = false;
};

}  // namespace brennot::frame
