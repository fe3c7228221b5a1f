#pragma once
// The video configuration (cameras or files) of the main frame and the
// sources in use within it: the start-up identification of the cameras and
// of the trigger and photometry box that decides which configurations can
// run, the start-up choice, the switch between the configurations, the
// toggles of single sources and the session modes of the file
// configuration.
//
// Threading: user-interface thread only. Each engine is reached under its
// own lock, one engine at a time; the trigger box under its lock, taken
// only after the engine lock was released.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frames/TrackingType.h"
#include "engine/sources/SourceChannels.h"

namespace brennot {
class CameraList;
}

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

/// The file playback timer as the switches stop and restart it (the
/// playback clock fills it; none: nothing to stop).
class PlaybackTimerPort {
public:
    virtual ~PlaybackTimerPort() = default;
    virtual void StopPlaybackTimer() = 0;
    virtual void StartPlaybackTimer() = 0;
};

/// Raises a capture gate of some sources for as long as it lives: their
/// frames are dropped meanwhile, and no early return can leave it raised.
class ScopedCaptureGate {
public:
    /// `source` -1: every slot.
    ScopedCaptureGate(SourceChannels& channels, int gate, int source = -1);
    ~ScopedCaptureGate();
    ScopedCaptureGate(const ScopedCaptureGate&) = delete;
    ScopedCaptureGate& operator=(const ScopedCaptureGate&) = delete;

private:
    void Set(bool raised);
    SourceChannels& channels_;
    int gate_;
    int source_;
};

/// Holds the playback timer stopped for as long as it lives.
class ScopedPlaybackStop {
public:
    explicit ScopedPlaybackStop(PlaybackTimerPort* timer) : timer_(timer)
    {
        if (timer_) timer_->StopPlaybackTimer();
    }
    ~ScopedPlaybackStop()
    {
        if (timer_) timer_->StartPlaybackTimer();
    }
    ScopedPlaybackStop(const ScopedPlaybackStop&) = delete;
    ScopedPlaybackStop& operator=(const ScopedPlaybackStop&) = delete;

private:
    PlaybackTimerPort* timer_;
};

/// Whether the cameras an installation needs were found: a Firefly MV
/// camera or a GenICam camera of another model, and in photometry mode a
/// Firefly MV and two Grasshopper3 cameras (camera 1 feeds the 465 nm and
/// 410 nm sources, camera 2 the 560 nm source).
bool InstallationCamerasFound(const CameraList& cameras, bool photometryMode);

/// A camera of the photometry installation by what it feeds and its model.
struct InstallationCamera {
    const char* role;
    const char* model;
    friend bool operator==(const InstallationCamera&, const InstallationCamera&) = default;
};
/// The cameras of the photometry installation that were not found: the
/// "behavioural" camera (Firefly MV), the "465/410 nm" camera (the first
/// Grasshopper3) and the "560 nm" camera (the second); none when all are
/// there.
std::vector<InstallationCamera> MissingPhotometryCameras(const CameraList& cameras);

/// The texts of the identification and of the refused camera configuration.
namespace source_texts {
inline constexpr const char* kNoBox =
    "Vantor Trigger Box not detected. Please check if it is connected and turned on. Switching to File mode.";
inline constexpr const char* kRackMount =
    "Rack Mount Trigger Box (part number \"Vantor 07-12-A-20\") detected at the software start is not "
    "supported.Please connect Vantor Trigger Box with part number starting from \"Vantor 07-12-A-00\". Switching "
    "to File mode.";
inline constexpr const char* kRackMountRefusal =
    "Cannot switch to Camera mode, since Rack Mount Trigger Box (part number \"Vantor 07-12-A-20\") detected at the "
    "software start is not supported.Please exit the software, connect correct Trigger Box (part number starting "
    "from \"Vantor 07-12-A-00\"), turn it on and restart the software.";
inline constexpr const char* kRackMountRefusalCapture =
    "Cannot switch to Camera mode, since Rack Mount Trigger Box(part number \"Vantor 07-12-A-20\") detected at the "
    "software start is not supported.Please exit the software, connect correct Trigger Box (part number starting "
    "from \"Vantor 07-12-A-00\"), turn it on and restart the software.";
inline constexpr const char* kNoPhotometryBoxRefusal =
    "Cannot switch to Camera mode, since Vantor Photometry Box(part number starting from \"Vantor 07-12-A-00\") is "
    "not detected.";
inline constexpr const char* kNoPhotometryBoxRefusalCapture =
    "Cannot switch to Camera mode, since Vantor Photometry Box (part number starting from \"Vantor 07-12-A-00\") is "
    "not detected.";
}  // namespace source_texts

class FrameSourceModes {
public:
    FrameSourceModes(FrameCore& core, AppContext& app, FramePorts& ports);

    // ---- Start-up
    /// Identifies the cameras and the box (the standard installation's or
    /// photometry mode's check), fills the configurations offered and
    /// settles the configuration. Once, after the frame state was restored.
    void Identify();
    void IdentifyTriggerBox();
    void IdentifyPhotometrySystem();
    /// The start-up choice: the stored configuration when it can run, else
    /// files (C125); nothing stored: the cameras found (C130) or files (C132).
    void AutoSetVideoConfiguration();
    /// What the "Video Source" combo offers, in its order (1 cameras, 2 files).
    const std::vector<int>& AvailableConfigurations() const { return available_; }
    /// The current configuration's item there, -1 when not offered.
    int ConfigurationIndex() const { return configIndex_; }
    /// The camera configuration cannot run (no usable box at start-up).
    bool CameraModeRefused() const { return cameraModeRefused_; }
    /// The box found at start: 0 none, 1 the supported box, 2 a rack-mount box.
    int BoxKind() const { return boxKind_; }
    bool PhotometrySystemDetected() const { return photometryDetected_; }
    /// Photometry mode without all its cameras: the status bar's short word
    /// on them ("Cameras not found: 465/410 nm, 560 nm"), logged whole as
    /// C824; empty otherwise.
    const std::string& MissingCamerasNotice() const { return missingCameras_; }

    // ---- Switching
    /// Applies the current configuration to every source (both
    /// configurations). `startup`: the first activation, which has no
    /// experiment or layout to reset yet.
    void SwitchToCameraMode(bool startup = false);
    /// The "Video Source" combo's choice of item `item`; false when refused
    /// (C828, C829) or not a configuration, the configuration unchanged.
    bool ChooseVideoConfiguration(int item);
    /// Activates a source not in use, deactivates one in use; the only
    /// source in use is refused (a box says so). False when refused.
    bool ToggleCameraSource(int source);
    bool ToggleFileSource(int source);
    /// The source buttons (33033-33048 and the photometry mode's); false
    /// for any other command.
    bool OnSourceCommand(int commandId);

    // ---- File data and session modes
    void SwitchToDataFromAvi();
    void SwitchToRetrackAvi();
    /// The session-mode combo's choice; false when refused or unchanged.
    bool ChooseSessionMode(int item);
    void SwitchToViewSessions();
    void SwitchToAnalyzeSessionData();
    void SwitchToAddNewSessions();

    /// The current source, whose refreshed frames wake the render thread
    /// (every view is drawn at its rate) and whose results ask for the
    /// event statistics: kept while it is in use (in the file
    /// configuration, while it plays a file or no source does), else the
    /// first source in use that plays a file, else the first in use.
    /// Unchanged while no source is in use.
    void SettleCurrentSource();

    /// The real-time output combines the results of the cameras in use now
    /// (none outside the camera configuration): at its connection and after
    /// every switch and camera toggle.
    void RearmSynchronisedData();

    /// A file source plays or records from its file.
    bool FilesPlayOrRecord() const;

    /// Sources in use in the current configuration.
    int SourcesInUse() const;
    /// The index of the last camera in use, -1 for none.
    int LastCameraInUse() const;

    /// The current configuration: 1 cameras, 2 files, 0 none yet (Identify
    /// takes the stored one).
    int VideoConfiguration() const { return videoConfig_; }

    // ---- Tracking modes, capture and equipment
    /// The embedded default design of live cameras: the contour of camera
    /// source `source` tracked inside an arena over the frame.
    void ApplyDefaultDesign(int source);
    /// The tracking commands: choosing the running mode stops tracking on
    /// every source; any other mode (1 contour, 2 LEDs, 3 colour markers,
    /// 4 extended colour markers) replaces it on every source, refused
    /// without a current experiment. No frame reaches an engine while the
    /// mode changes, and the settings writers skip their work meanwhile.
    void OnTrackingCommand(TrackingType mode);
    /// Holds back and reopens the frame hand-over of every source (the
    /// cameras keep running; their frames are dropped meanwhile).
    void StopCameraCapture();
    void StartCameraCapture();
    /// Stores the outside equipment choice (an unknown one becomes the
    /// default) and gives every engine its equipment flags; the Global
    /// Config window shows it again.
    void ApplyExternalEquipment(const std::string& choice);
    /// The equipment flags of the current choice: 0, or 3 when the
    /// recording is started only from the program (no Arm then).
    std::uint32_t EquipmentFlags() const;

    /// Where the switches stop and restart file playback (null: nowhere).
    PlaybackTimerPort* playbackTimer = nullptr;

private:
    void OfferConfigurations(bool cameras);
    void ForceFiles();
    void AssignRoles();
    void ReleaseSourceInput(int source);
    void OpenCameraSource(int source);
    void OpenFileSource(int source);
    void DeactivateSource(int source);
    /// The first and last source in use, and the current source.
    void RecomputeActiveSources();
    /// The source is in use in the current configuration.
    bool InUse(int source) const;
    void SetSlotTrigger(int source, bool on);
    /// The current session's videos onto their sources (the review modes).
    void LoadCurrentSession();
    void LogBoxFound();
    /// The camera list's entries, the virtual photometry camera's included.
    int CameraEntries() const;
    /// The configuration would have been the cameras.
    bool CamerasWanted() const;
    /// No board library, no usable box: files, with the box saying why
    /// when the cameras were wanted.
    void ReportNoLibrary(bool camerasWanted);
    void ReportNoBox(bool camerasWanted);
    /// C824 with the photometry cameras that are missing.
    void ReportMissingPhotometryCameras();
    void RefreshConfigurationIndex();
    /// The windows that show a tracking mode's items show them again after
    /// the command of `commandMode` started or stopped it.
    void RefreshWindowsForTrackingMode(TrackingType commandMode);

    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    std::vector<int> available_;
    int videoConfig_ = 0;
    int configIndex_ = -1;
    bool cameraModeRefused_ = false;
    int boxKind_ = 0;
    bool photometryDetected_ = false;
    std::string missingCameras_;
};

}  // namespace brennot::frame
