#pragma once
// The main frame's recording control: the recording controller and the
// namer over the program's sources, experiment and window. It answers the
// DVR commands, the recorder events, the remote notices and the countdown
// timers the frame core passes on, and keeps what the recordings it named
// need until they start: the session records and the server's final names.
//
// Threading: user-interface thread only; every engine call takes its
// engine's lock, the trigger-box calls take the box's lock.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/frame/FrameCore.h"
#include "app/frame/FrameRemoteLink.h"
#include "experiments/HZN_Experiment.h"
#include "recording/control/RecordingController.h"
#include "recording/control/RecordingNaming.h"

namespace brennot::recording {
struct ServerBlock;
}  // namespace brennot::recording

namespace brennot::frame {

class FrameRecordingControl final : public recording::RecordingWindowPort,
                                    public recording::RecordingEnginePort,
                                    public recording::NamingPort {
public:
    FrameRecordingControl(FrameCore& core, AppContext& app, FramePorts& ports);

    recording::RecordingController& Controller() { return controller_; }
    const recording::RecordingController& Controller() const { return controller_; }
    recording::RecordingNamer& Namer() { return namer_; }

    /// Recording under the recording system's control (numbered names).
    void SetRemoteControl(bool remote);
    bool RemoteControl() const { return controller_.remoteControl; }

    /// Starts recording on every source in use; each recorder first gets the
    /// record set of its source's current settings, which its video carries.
    void BeginRecording();
    /// Restores a recording's settings on `source` from the record set its
    /// video carries. A recording of another source is refused with its
    /// message and changes nothing; false then.
    bool RestoreRecordingSettings(int source, std::span<const std::uint8_t> block);
    /// The recording system's link: its notes are logged, its blocks and
    /// notices handled in order (FrameRemoteLinkHandlers.cpp).
    void OnRecordingLink();
    void OnServerBlock(const recording::ServerBlock& block);
    const RemoteLinkState& RemoteLink() const { return remoteLink_; }
    /// Source k took final names from the recording system (or gave them
    /// up): its files are renamed at their close while set.
    void SetRenamePending(int source, bool pending);
    /// A block the recording server sends ('<' its file name, '=' the time
    /// zero); answers 1.
    int OnServerBlock(char kind, std::span<const std::uint8_t> block);
    /// The DVR, per-source recording, conditions and equipment commands;
    /// false for any other command.
    bool HandleCommand(int id);
    /// A recorder event as posted (wParam the code, lParam the source).
    void OnRecorderEvent(std::uint64_t code, std::int64_t source);
    /// A recorder event while the window waits for the recorders to close:
    /// failures are still logged, nothing else happens.
    void OnRecorderEventWhileClosing(std::uint64_t code, std::int64_t source);
    /// A window timer of the recording (105, 106 + k).
    void OnTimer(int id);
    /// File Record: the file sources record from their current frame; the
    /// playback clock stops first and, once the files are prepared, plays
    /// the files into the recorders (set by the playback).
    void RecordFiles();
    std::function<void()> stopFilePlayback;
    std::function<void()> startFileRecordingPlayback;
    /// The start/stop conditions dialog; on OK the conditions are stored.
    void EditStartStopConditions();
    /// The external equipment dialog; on OK the choice applies (C106).
    void EditExternalEquipment();

    /// A source's delayed start waits, or the common countdown runs.
    bool StartPending(int source) const;
    /// The names given to source k's recorder by the last naming.
    const recording::RecordingFileNames& NamesOf(int source) const;
    /// The final names the recording server gave source k (empty: none).
    const recording::RecordingFileNames& FinalNamesOf(int source) const;

    // ---- RecordingWindowPort
    void ShowBox(const std::string& text, const std::string& caption = {}) override;
    void Log(const char* code, const std::string& text) override;
    /// The settings windows while a recording is armed, starts or runs:
    /// the Global Config window's recording items and every source's
    /// Source and Tracking windows are read-only (one source's for its own
    /// recording) until the stop unlocks them.
    void LockSettingsWindows() override;
    void UnlockSettingsWindows() override;
    void LockSourceSettings(int source) override;
    void UnlockSourceSettings(int source) override;
    /// The windows' lock as the recording set it: of all settings windows,
    /// or of source `source`'s (also while all are locked).
    bool SettingsWindowsLocked() const;
    bool SourceSettingsLocked(int source) const;
    /// The Global Config and Source windows that exist take their items'
    /// state again (the frame's refresh of them).
    void RefreshSettingsWindows();
    /// What source k's sessions were recorded with stays: the Global Config
    /// rows bound to them, and the source's own windows take their items'
    /// states again.
    void LockExperimentBoundSettings(int source) override;
    void EndRecordingSystemArmed() override;
    void SetStatusPanes(const recording::RecordingPanes& panes) override;
    void ClearStatusText() override;
    void UpdateStatusWidth(bool armed) override;
    bool CompactStatusBar() const override;
    void Redraw() override;
    void PrepareViewsForRecording(int source) override;
    bool ArenaBeingEdited(int source) const override;
    bool WizardOpen() const override;
    void SaveSettings() override;
    void ResetEventStatistics() override;
    void ResetPhotometryGraphs(int source) override;
    void SessionCompleted(int source, bool allSessionsDone) override;
    void FileRecordingEnded(int source) override;
    void StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    bool HasExperiment() const override;
    int CurrentOverlay() const override;
    bool ExperimentHasSessions() const override;

    // ---- RecordingEnginePort
    int SourceCount() const override { return FrameCore::kSourceCount; }
    int VideoConfiguration() const override;
    bool IsEnabled(int source) const override;
    bool IsBehaviour(int source) const override;
    bool IsRetrackingFiles() const override;
    bool HasEnoughDiskSpace(int source) override;
    bool IsRecorderReady(int source) const override;
    bool IsRecorderWriting(int source) const override;
    bool IsRecorderPaused(int source) const override;
    bool IsRecorderClosing(int source) const override;
    bool PrepareRecorder(int source) override;
    bool RearmRecorder(int source) override;
    void DiscardPrepared(int source) override;
    void RequestStartAll() override;
    void RequestStart(int source) override;
    void RequestStop(int source) override;
    void RequestPause(int source) override;
    void RequestResume(int source) override;
    void SetRecordingFlag(int source, bool on) override;
    void SetEngineArmed(int source, bool armed) override;
    bool IsEngineArmed(int source) const override;
    recording::RecordingCounts Counts(int source) const override;
    double FreeSpace(int source) override;
    std::string RecordingName(int source) const override;
    std::filesystem::path RecordingFolderOf(int source) const override;
    void ResetAllEvents() override;
    void StoreTimeZero(int source, std::uint64_t timeZero) override;
    /// The plain file name the recording system's link last brought.
    std::string ServerFileName(int source) const override;
    /// The real-time output's description goes beside a recording while the
    /// output is connected.
    bool UdpHeaderWanted() const override;
    void SetUdpHeaderFileName(const std::filesystem::path& path) override;
    bool IsTriggerBoxOpen() const override;
    bool PhotometryMode() const override;
    void StartBoxPulses(int source) override;
    void StopBoxPulses(int source) override;
    void ApplyConditions() override;
    int InputEventCount() const override;
    int InputEventLine(int index) const override;

    // ---- NamingPort
    bool Exists(const std::filesystem::path& path) const override;
    recording::LocalTime Now() const override;
    void ShowBox(const std::string& text) override { ShowBox(text, std::string()); }
    std::optional<std::string> AskFileName(const std::filesystem::path& folder, const std::string& proposed,
                                           bool aviMode) override;
    bool AskSessionValues(const std::string& title) override;
    bool IsArmed() const override { return controller_.IsArmed(); }
    bool RecordsAvi(int source) const override;
    bool RecordsDvt(int source) const override;
    bool IsFileOpen(int source) const override;
    std::string VideoBaseName(int source) const override;
    bool IsPhotometrySource(int source) const override;
    bool IsPhotometryLayout() const override;
    int FirstCameraSource() const override;
    std::filesystem::path DataFolder() const override { return core_.frameState.dataFolder; }
    double FreeSpace() const override;
    bool HasDescriptors() const override;
    bool SessionCommentOption() const override;
    std::filesystem::path ExperimentFolder() const override;
    int LastSessionIndex() const override;
    void SetLastSessionIndex(int index) override;
    bool SetRecorderNames(int source, const recording::RecordingFileNames& names) override;
    /// The 3D data file: wanted while the rig is calibrated, the
    /// reconstruction records and more than one camera is in use; opened
    /// when the recording is named (its start or arming), closed when it
    /// stops, deleted when the armed state ends without a recording.
    bool ThreeDDataFileWanted() const override;
    void SetThreeDDataFileName(const std::filesystem::path& path) override;
    void SetThreeDFinalFileName(const std::filesystem::path& path) override;
    void SetSession(int source, const recording::SessionPlan& plan) override;
    /// The sessions of a recording into the current experiment: of every
    /// source that records one (-1), or of one source; the experiments and
    /// sessions views show them.
    void AddSessions(int source) override;
    void DropSessions(int source) override;
    void AddRecordedSessions();
    /// The sessions view reads the durations of the track files just closed.
    void RefreshSessionDurations();
    /// The source's fill-all drawing into the recording's setting, once a
    /// start; and back when its windows unlock.
    void CopyFillAll(int source);
    void RestoreFillAll(int source);
    void AddSourceSession(int source);
    void SetFinalNames(int source, const recording::RecordingFileNames& names) override;
    void LogStartedByRecordingSystem(int source) override { controller_.Lines().LogStartedByRecordingSystem(source); }
    bool StartToldByRecordingSystem(int source) const override { return controller_.Lines().IsStartTold(source); }

private:
    ChannelEngine* EngineOf(int source) const;
    /// Source k's named session into the experiment; false when it had none.
    bool AddSession(int source);
    void RefreshSessionViews();
    /// Where a recording made now goes: the experiment's folder in local
    /// control, the data folder under the recording system.
    std::filesystem::path RecordingFolder() const;

    RemoteLinkState remoteLink_;
    FrameCore& core_;
    AppContext& app_;
    FramePorts& ports_;
    recording::RecordingNamer namer_;
    recording::RecordingController controller_;
    std::array<recording::RecordingFileNames, 8> names_{};
    std::array<recording::RecordingFileNames, 8> finalNames_{};
    std::array<std::unique_ptr<HZN_Trial>, 8> sessions_{};
    std::array<bool, 8> fillAllCopied_{};
    std::array<bool, 8> engineArmed_{};
    /// A recording started since the 3D data file was opened.
    bool threeDRecorded_ = false;
    /// The configuration each source's recording started in (-1: none), and
    /// the one a recorder's close is handled in: a camera recording whose
    /// close arrives after the switch to files ends as a camera recording.
    std::array<int, 8> recordedIn_{-1, -1, -1, -1, -1, -1, -1, -1};
    int closingIn_ = -1;
    /// The values of the last values dialog, for the session named after it.
    DescriptorSet dialogValues_;
    bool windowsLocked_ = false;
    std::array<bool, 8> sourceWindowsLocked_{};
};

}  // namespace brennot::frame
