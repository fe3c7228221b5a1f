#pragma once
// The names of a recording's files before it starts: numbered recordings in
// the data folder (date, file number, camera number), copies of played files
// with a part number, and in local control the sessions of the current
// experiment (Session N, N = last session index + 2), with the photometry
// session's names; the recording server's final names; the disk-space text.
// What the names go into (the recorders, the session records), the clock,
// the file system and the dialogs are reached through NamingPort.
//
// Threading: user-interface thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recording/control/RecordingLines.h"
#include "recording/control/RecordingPorts.h"

namespace brennot::recording {

struct LocalTime {
    int year = 2000, month = 1, day = 1, dayOfWeek = 0, hour = 0, minute = 0, second = 0;
};

/// The names one recorder gets: plain file names in `folder`. `video` is the
/// AVI, `dvt` its per-frame data file, `data` the data file the experiment
/// reads (.bntk, .bnpt), `inputEvent` the input-event file (kept by the
/// recorder of source `owner`). All empty: the recorder's names are cleared.
struct RecordingFileNames {
    std::filesystem::path folder;
    std::string video, dvt, data, inputEvent;
    int owner = -1;
    bool Empty() const { return video.empty() && dvt.empty() && data.empty() && inputEvent.empty(); }
    friend bool operator==(const RecordingFileNames&, const RecordingFileNames&) = default;
};

/// What a source's session record receives.
struct SessionPlan {
    int source = 0;
    int sessionNumber = 1;
    LocalTime created;
    std::string video, track, scene, calibration, inputEvent;
    /// Photometry sessions: per wavelength (465, 410, 560 nm) the video and
    /// the photometry file, and the recording sources (-1 in other sessions).
    std::string photometryVideo[3], photometryFile[3];
    int photometrySources[3] = {-1, -1, -1};
    /// The values came from the values dialog (else one empty "Comment 1").
    bool valuesFromDialog = false;
};

class NamingPort {
public:
    virtual ~NamingPort() = default;
    virtual bool Exists(const std::filesystem::path& path) const = 0;
    virtual LocalTime Now() const = 0;
    virtual void ShowBox(const std::string& text) = 0;
    /// A numbered line (code empty: a plain line) to the log and capture log.
    virtual void Log(const char* code, const std::string& text) = 0;
    /// The file-name dialog (AVI or DVT mode); the chosen name, nullopt when
    /// cancelled or when the overwrite question was answered No.
    virtual std::optional<std::string> AskFileName(const std::filesystem::path& folder, const std::string& proposed,
                                                   bool aviMode) = 0;
    /// The values dialog with `title`; false when cancelled. The values stay
    /// with the port for the next SetSession.
    virtual bool AskSessionValues(const std::string& title) = 0;

    // Sources.
    virtual int SourceCount() const = 0;
    virtual int VideoConfiguration() const = 0;
    virtual bool IsEnabled(int source) const = 0;
    virtual bool IsArmed() const { return false; }
    virtual bool RecordsAvi(int /*source*/) const { return true; }
    virtual bool RecordsDvt(int /*source*/) const { return true; }
    virtual bool IsFileOpen(int /*source*/) const { return false; }
    /// The last path element of the source's video file, without extension.
    virtual std::string VideoBaseName(int /*source*/) const { return {}; }
    virtual bool IsPhotometrySource(int /*source*/) const { return false; }
    virtual bool IsPhotometryLayout() const { return false; }
    virtual int FirstCameraSource() const { return -1; }
    virtual bool IsTriggerBoxOpen() const { return false; }
    virtual int InputEventCount() const { return 0; }
    virtual std::filesystem::path DataFolder() const = 0;
    virtual bool UdpHeaderWanted() const { return false; }
    virtual bool ThreeDDataFileWanted() const { return false; }
    virtual double FreeSpace() const { return 0; }
    /// The name a source's log lines carry.
    virtual std::string RecordingName(int source) const { return "Source " + std::to_string(source + 1); }
    /// C137 for the source (once a recording, with the program's lines),
    /// and whether this recording was told started already.
    virtual void LogStartedByRecordingSystem(int source);
    virtual bool StartToldByRecordingSystem(int /*source*/) const { return false; }

    // The current experiment.
    virtual bool HasExperiment() const { return false; }
    virtual std::filesystem::path ExperimentFolder() const { return {}; }
    virtual bool HasDescriptors() const { return false; }
    virtual bool SessionCommentOption() const { return false; }
    /// K: the index of the experiment's last session, -1 without one.
    virtual int LastSessionIndex() const { return -1; }
    virtual void SetLastSessionIndex(int /*index*/) {}

    // Where the names go.
    virtual bool SetRecorderNames(int source, const RecordingFileNames& names) = 0;
    virtual void SetSession(int /*source*/, const SessionPlan& /*plan*/) {}
    /// The named sessions of `source` (-1: all) into the experiment.
    virtual void AddSessions(int /*source*/) {}
    /// The named sessions of `source` (-1: all) that will not be recorded.
    virtual void DropSessions(int /*source*/) {}
    virtual void SetUdpHeaderFileName(const std::filesystem::path& /*path*/) {}
    virtual void SetThreeDDataFileName(const std::filesystem::path& /*path*/) {}
    /// The names a remote recording's files get when it has closed.
    virtual void SetFinalNames(int /*source*/, const RecordingFileNames& /*names*/) {}
    virtual void SetThreeDFinalFileName(const std::filesystem::path& /*path*/) {}
};

/// "yyyymmdd".
std::string DatePrefix(const LocalTime& t);
/// The name up to its last "."; the whole name when it has none.
std::string StripExtension(const std::string& name);
/// `name` with its last three characters replaced by `ext` (3 characters).
std::string ReplaceLast3(const std::string& name, const char* ext);
/// The base of a recording's extra files (UDP header, 3D data): the video
/// path up to the last "_" before its ".AVI" with several cameras, else the
/// path less ".AVI".
std::string ExtraFileBase(const std::string& videoPath, bool severalCameras);

/// Which naming step a preparation runs.
enum class NamingStep {
    kNone,
    kCameraRecording,
    kCameraRecordings,
    kFileRecording,
    kFileRecordings,
    kSession,
    kSessionForSource,
    kSessionAllSources,
    kPhotometrySession,
    kOnlyPhotometryRefused,
};
NamingStep ChooseNamingStep(bool remote, int config, int sourcesInUse, int source, bool photometryLayout,
                            bool singlePhotometryFile);

class RecordingNamer : public RecordingNamingPort {
public:
    explicit RecordingNamer(NamingPort& port) : port_(port) {}

    /// Recording under the recording system's control: numbered names.
    bool remoteControl = false;

    // RecordingNamingPort
    bool PrepareRecordingFiles(int source) override;
    void AddSessionsForRecording(int source) override;
    void GiveUpPreparedSession(int source) override;
    bool ApplyServerFileName(const std::string& name, bool report) override;
    bool NamingDialogOpen() const override { return dialogOpen_; }

    /// The numbered recordings without a session (the recording system's
    /// control): cameras one by one with one camera in use, else together;
    /// files likewise; false in any other configuration.
    bool PrepareRecordingOutput(int source);

    // The steps.
    bool NameCameraRecording(int source, bool udpHeader);
    bool NameCameraRecordings(bool udpHeader, bool threeD);
    bool NameOneCameraRecording(int source, bool udpHeader);
    bool NameFileRecording(int source);
    bool NameFileRecordings();
    bool NameSession(int source);
    bool NameSessionForSource(int source);
    bool NameSessionAllSources();
    bool NamePhotometrySession();

private:
    std::vector<int> Enabled() const;
    bool NameCameras(const std::vector<int>& cameras, bool several, bool udpHeader, bool threeD, bool allStep);
    /// The file-name dialog for a recording named `names`; false when cancelled.
    bool AskNames(int source, RecordingFileNames& names);
    bool NameSessions(const std::vector<int>& sources, bool single);
    /// The values dialog; nullopt when none opens, else whether OK was pressed.
    std::optional<bool> AskValues(int sessionNumber, int number, bool single);
    void DiskSpaceLine();

    NamingPort& port_;
    bool dialogOpen_ = false;
    int sessionsGiven_ = 0;
};

}  // namespace brennot::recording
