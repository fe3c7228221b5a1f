#pragma once
// The main frame without its window: the start-up steps and their log lines,
// the display grid, the first activation that creates the sources and
// applies the start-up configuration, the closing rules, the posted messages
// of the engines, and the teardown. The Qt main window is a thin shell that
// forwards to it and fills its ports.
//
// Threading: user-interface thread only; engines reach it through the
// message queue of the AppContext, drained on the user-interface loop.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/frame/CameraRig.h"
#include "app/frame/FrameCalibration.h"
#include "app/frame/FrameExperiments.h"
#include "app/frame/FrameAnalysis.h"
#include "app/frame/FrameJobs.h"
#include "app/frame/FrameMessages.h"
#include "app/frame/FramePlayback.h"
#include "app/frame/FramePorts.h"
#include "app/frame/FrameSessions.h"
#include "app/frame/FrameSettingsFiles.h"
#include "app/frame/FrameSourceModes.h"
#include "app/frame/FrameState.h"
#include "app/frame/FrameStatusRefresh.h"
#include "app/frame/FrameTimers.h"
#include "app/frame/FrameViews.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/scene/EngineCalibration.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsFileCheck.h"
#include "platform/SleepInhibitor.h"
#include "views/LayerCompositor.h"

namespace brennot {
class ChannelEngine;
class StructSet;
}  // namespace brennot
namespace brennot::frame {

class OverlayJobRunner;
class FrameRecordingControl;
class FrameRemoteControl;
class FrameReconstruction;
class FrameSceneDesign;
class AppContext;

/// The background image file of `source` beside a settings file: the path
/// without its five-character extension, the source number from 1, ".bnbg".
std::filesystem::path BackgroundFileName(const std::filesystem::path& settingsFile, int source);

/// The status-bar pane of the frame's messages (the current overlay ...).
inline constexpr int kStatusPaneMessage = 50158;

/// Video configuration names: "Cameras" (1), "Files" (2), else "No Video Config".
std::string VideoConfigName(int config);

class FrameCore {
public:
    static constexpr int kSourceCount = 8;
    static constexpr int kSimulatedCameraSerial = 7001;

    FrameCore(AppContext& app, FramePorts& ports);
    ~FrameCore();
    FrameCore(const FrameCore&) = delete;
    FrameCore& operator=(const FrameCore&) = delete;

    /// The construction steps: capture log, thread count, start-up lines
    /// (C100, C194, C101, C183), cameras and frame size, display grid (C103).
    void Construct();
    /// C812 when there is no layout file, C811 when it was obsolete.
    void ReportLayout(bool layoutFileExists, bool layoutObsolete);
    /// The one-time set-up of the first activation: the eight source
    /// channels and the start-up configuration. Later calls do nothing.
    void FirstActivation();
    bool Activated() const { return activated_; }

    /// The close request: true when the window may close now. While
    /// anything records, is prepared or armed, every source is told to stop
    /// and the close waits for the recorders to report back.
    bool OnClose();
    bool IsClosePending() const { return closePending_; }
    /// Drains the message queue (call on the user-interface loop).
    void DeliverMessages();
    void OnMessage(const platform::PostedMessage& message);
    /// The teardown steps (C225, sources stopped and deleted).
    void Teardown();
    /// Arm, record, pause and stop; the recorders' reports and the
    /// recording server's messages (see FrameRecordingControl).
    FrameRecordingControl& Recording() { return *recording_; }
    /// The remote recording control when the program records under the
    /// recording system's control, else null.
    FrameRemoteControl* RemoteControl() { return remote_.get(); }
    const FrameRecordingControl& Recording() const { return *recording_; }
    /// A tick of window timer `id`.
    void OnTimer(int id);

    /// The state kept across runs, as restored by Construct and saved by
    /// SaveFrameState; the values no part of the program uses yet (the
    /// equipment choice, the new-experiment camera count, the experiment
    /// options) are kept here for the parts that will.
    PersistentFrameState frameState;
    /// Saves the frame state (the close of the main window); the sources in
    /// use and the configuration are taken from the source table as they
    /// stand. False when the store could not be written (logged).
    bool SaveFrameState();
    /// The data folder becomes the root of the experiment lists, under which
    /// the experiments and their recordings go, and every source's
    /// recording folder.
    void CopyDataFolderToSources();
    /// A new recording folder: every source records under it, no experiment
    /// is current, the experiment list is read from it (the Experiments pane
    /// lists it) and the factory settings are restored.
    void ChangeRecordingFolder(const std::filesystem::path& folder);
    /// The folder the default data folder is made in.
    std::filesystem::path HomeFolder() const;
    /// The video configuration, the sources in use and the source modes.
    FrameSourceModes& SourceModes() { return *modes_; }
    /// The sessions of the current experiment brought into the sources.
    FrameSessions& Sessions() { return *sessions_; }
    const FrameSourceModes& SourceModes() const { return *modes_; }

    /// Installation values the message handlers read (photometry mode from
    /// the program's options).
    bool photometryMode = false;
    /// Tracking settings edited for one source apply to every source that
    /// tracks (always so in photometry mode).
    bool commonSettingsMode = false;
    AppContext& App() { return app_; }
    /// The window's timers by identifier (status refresh, date check,
    /// countdowns, calibration steps).
    WindowTimers& Timers() { return timers_; }
    /// The once-a-second status refresh with the clock and video watchdog.
    FrameStatusRefresh& StatusRefresh() { return *status_; }
    /// File playback: the playback clock and the file commands.
    FramePlayback& Playback() { return *playback_; }
    const FramePlayback& Playback() const { return *playback_; }
    /// Save and Load Settings, the factory defaults, the current
    /// experiment's settings files and the records of each change.
    FrameSettingsFiles& SettingsFiles() { return *settingsFiles_; }
    const FrameSettingsFiles& SettingsFiles() const { return *settingsFiles_; }

    /// The choice of the current experiment and its checks.
    FrameExperiments& Experiments() { return *experiments_; }
    const FrameExperiments& Experiments() const { return *experiments_; }
    /// The background jobs that rewrite the session files, and their progress.
    FrameJobs& Jobs() { return *jobs_; }
    const FrameJobs& Jobs() const { return *jobs_; }
    /// The analysis of the sessions: its elements, its run and its results.
    FrameAnalysis& Analysis() { return *analysis_; }
    const FrameAnalysis& Analysis() const { return *analysis_; }
    /// The 3D calibration of the camera rig and the reconstruction's colours.
    FrameCalibration& Calibration() { return *calibration_; }
    const FrameCalibration& Calibration() const { return *calibration_; }
    /// The 3D reconstruction of the calibrated cameras (the program's one).
    FrameReconstruction& Reconstruction3D() { return *reconstruction3D_; }
    const FrameReconstruction& Reconstruction3D() const { return *reconstruction3D_; }
    /// The frame size, the display grid and the compositor built for it.
    FrameViews& Views() { return *views_; }
    const FrameViews& Views() const { return *views_; }
    /// The scene design: the views' edits carried to the other sources, the
    /// deletions, Copy Zone and Copy Fiber, Duplicate All Settings.
    FrameSceneDesign& SceneDesign() { return *sceneDesign_; }
    const FrameSceneDesign& SceneDesign() const { return *sceneDesign_; }
    /// What the settings readers and writers work on, with the 3D records
    /// brought up to the rig and the reconstruction first. The 3D sections
    /// are written once a file that had them was loaded or a 3D setting
    /// changed, so that a set-up that never used 3D saves as before.
    settings::SettingsContext Settings();
    /// Around a settings file's or recording's read: the readers take the
    /// 3D sections (the rig exists), and a read that applied some hands
    /// them to the rig and the reconstruction. Begin gives what End needs.
    bool Begin3DSettingsRead();
    void End3DSettingsRead(bool writtenBefore, bool applied);
    /// "Start" of the offline reconstruction (the 3D Properties pane): once
    /// it ran, the files and the 3D view go to the shared playback frame.
    /// The message told, empty when it ran or was cancelled.
    std::string StartOfflineReconstruction();

private:
    void CreateSourceChannels();
    void ApplyStartupConfiguration();
    /// Reads the frame state and gives the values to the source table and
    /// the engines' context.
    void RestoreFrameState(int camerasFound);
    /// True while a source in use is being reset to factory settings.
    bool AnyDefaultsGateSet() const;
    // The message handlers that do more than pass a notice on.
    void OnBackgroundReady(int source);
    void OnStatisticsRowChosen(std::int64_t row);
    void OnStatisticsRowReset(std::int64_t row);
    void OnBackgroundComputed(int source);
    void OnSelectExperiment(int index);

public:
    void LogBoth(const char* code, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    /// The window's timers reach the window through the ports.
    struct TimerPorts final : WindowTimerBackend {
        explicit TimerPorts(FramePorts& p) : ports(p) {}
        void SetTimer(int id, int periodMs) override { ports.StartFrameTimer(id, periodMs); }
        void KillTimer(int id) override { ports.KillFrameTimer(id); }
        FramePorts& ports;
    };
    void OnDateChanged(const std::string& date);

    AppContext& app_;
    FramePorts& ports_;
    TimerPorts timerPorts_{ports_};
    WindowTimers timers_;
    std::unique_ptr<FramePlayback> playback_;
    std::unique_ptr<FrameStatusRefresh> status_;
    std::unique_ptr<FrameSourceModes> modes_;
    std::unique_ptr<FrameSessions> sessions_;
    std::unique_ptr<FrameRecordingControl> recording_;
    std::unique_ptr<FrameRemoteControl> remote_;
    bool activated_ = false;
    bool closePending_ = false;
    bool tornDown_ = false;
    /// What the start-up inhibition holds (the teardown gives it back).
    platform::Inhibition inhibition_;
    std::unique_ptr<FrameSettingsFiles> settingsFiles_;
    std::unique_ptr<FrameViews> views_;
    std::unique_ptr<FrameCalibration> calibration_;
    std::unique_ptr<FrameReconstruction> reconstruction3D_;
    std::unique_ptr<FrameJobs> jobs_;
    /// After the jobs: its end waits for their worker.
    std::unique_ptr<FrameAnalysis> analysis_;
    std::unique_ptr<FrameExperiments> experiments_;
    std::unique_ptr<FrameSceneDesign> sceneDesign_;

public:
};

}  // namespace brennot::frame
