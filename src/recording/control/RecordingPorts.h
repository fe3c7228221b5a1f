#pragma once
// What the recording controller asks of the program: the window (boxes, log,
// status panes, settings-window locks, timers), the sources' engines and the
// naming of output files and sessions. The program fills them from its frame
// and its source table; tests fill them with fakes.
//
// Threading: user-interface thread only. The engine port takes each engine's
// lock around its engine calls, and the trigger-box lock (never both at once)
// around the box calls.

#include <cstdint>
#include <filesystem>
#include <string>

namespace brennot::recording {

/// Which panes of the status bar show during a recording's life.
struct RecordingPanes {
    bool recording = false;  // the recording status pane
    bool idle = true;        // the idle pane
    bool status = true;      // the status text pane
    bool progress = false;   // the progress pane
    friend bool operator==(const RecordingPanes&, const RecordingPanes&) = default;
};

/// A source's recorder figures for its stop line.
struct RecordingCounts {
    int droppedFrames = 0;
    int mqu = 0;
};

/// The window side of recording control.
class RecordingWindowPort {
public:
    virtual ~RecordingWindowPort() = default;
    /// A warning box; an empty caption means the program's title.
    virtual void ShowBox(const std::string& text, const std::string& caption = {}) = 0;
    /// One numbered line to the log store and the capture log.
    virtual void Log(const char* code, const std::string& text) = 0;

    virtual void LockSettingsWindows() {}
    virtual void UnlockSettingsWindows() {}
    virtual void LockSourceSettings(int /*source*/) {}
    virtual void UnlockSourceSettings(int /*source*/) {}
    /// The experiment-bound settings of a source that does not record go
    /// read-only again (an experiment with sessions).
    virtual void LockExperimentBoundSettings(int /*source*/) {}
    /// Under the recording system's control, a recording stopped on a
    /// failure: the armed state for its commands ends (no line, no box).
    virtual void EndRecordingSystemArmed() {}
    virtual void SetStatusPanes(const RecordingPanes& /*panes*/) {}
    virtual void ClearStatusText() {}
    virtual void UpdateStatusWidth(bool /*armed*/) {}
    virtual bool CompactStatusBar() const { return false; }
    virtual void Redraw() {}
    /// Before a recording: a source's video view drops its edit state, its
    /// arena window is rebuilt and its drawing flags copied (-1: every source).
    virtual void PrepareViewsForRecording(int /*source*/) {}
    /// A shown video view of `source` (-1: of any enabled source) edits its arena.
    virtual bool ArenaBeingEdited(int /*source*/) const { return false; }
    /// The tracking wizard's pane is shown.
    virtual bool WizardOpen() const { return false; }
    /// Save Settings into the current experiment.
    virtual void SaveSettings() {}
    /// The event statistics start afresh (when their view is shown).
    virtual void ResetEventStatistics() {}
    /// The photometry graph views of `source` reset their ranges and redraw.
    virtual void ResetPhotometryGraphs(int /*source*/) {}
    /// The sessions view takes the new session of `source`; the group view
    /// lays out its groups again.
    virtual void SessionCompleted(int /*source*/, bool /*allSessionsDone*/) {}
    /// A file source's recording ended: its playback stands stopped and the
    /// Video Edit view takes input again.
    virtual void FileRecordingEnded(int /*source*/) {}
    /// Window timers (ids 105, 106 + k) with their period.
    virtual void StartTimer(int /*id*/, int /*milliseconds*/) {}
    virtual void KillTimer(int /*id*/) {}

    // What the rules read of the program.
    virtual bool HasExperiment() const { return false; }
    virtual int CurrentOverlay() const { return 0; }
    virtual bool ExperimentHasSessions() const { return false; }
};

/// The sources' engines, recorders and trigger box.
class RecordingEnginePort {
public:
    virtual ~RecordingEnginePort() = default;
    virtual int SourceCount() const = 0;
    /// 1 cameras, 2 files, else none.
    virtual int VideoConfiguration() const = 0;
    /// The slot holds a source that is enabled in the configured kind.
    virtual bool IsEnabled(int source) const = 0;
    virtual bool IsBehaviour(int /*source*/) const { return true; }
    /// In the file configuration, the files are tracked again (not shown
    /// with their recorded data).
    virtual bool IsRetrackingFiles() const { return false; }
    /// The first enabled source (-1 none) and the number enabled.
    int FirstSourceInUse() const
    {
        for (int i = 0; i < SourceCount(); ++i)
            if (IsEnabled(i)) return i;
        return -1;
    }
    int EnabledCount() const
    {
        int n = 0;
        for (int i = 0; i < SourceCount(); ++i) n += IsEnabled(i) ? 1 : 0;
        return n;
    }
    /// The source's recorder has room to record (measured now).
    virtual bool HasEnoughDiskSpace(int source) = 0;
    /// The recorder is prepared or writing.
    virtual bool IsRecorderReady(int source) const = 0;
    virtual bool IsRecorderWriting(int source) const = 0;
    virtual bool IsRecorderPaused(int source) const = 0;
    /// The recorder stopped writing but has not closed its files yet (its
    /// close report is still to come).
    virtual bool IsRecorderClosing(int /*source*/) const { return false; }
    /// Prepares the recorder's files under the names it has: false when it
    /// could not (the recorder reports why).
    virtual bool PrepareRecorder(int source) = 0;
    /// After a recording closed while armed: the next one prepared.
    virtual bool RearmRecorder(int source) = 0;
    virtual void DiscardPrepared(int source) = 0;
    /// The start request of every source in use (each recorder first gets
    /// its source's settings record set), or of one source.
    virtual void RequestStartAll() = 0;
    virtual void RequestStart(int source) = 0;
    virtual void RequestStop(int source) = 0;
    virtual void RequestPause(int source) = 0;
    virtual void RequestResume(int source) = 0;
    /// The engine's recording flag and its delayed start with its time.
    virtual void SetRecordingFlag(int /*source*/, bool /*on*/) {}
    virtual void SetDelayedStart(int /*source*/, bool /*on*/, double /*seconds*/) {}
    /// The engine's armed state (a start at the input event).
    virtual void SetEngineArmed(int /*source*/, bool /*armed*/) {}
    virtual bool IsEngineArmed(int /*source*/) const { return false; }
    virtual RecordingCounts Counts(int /*source*/) const { return {}; }
    /// The bytes the source's recorder can still use, measured now.
    virtual double FreeSpace(int /*source*/) { return 0; }
    virtual std::string RecordingName(int source) const = 0;
    /// The folder the recording of `source` goes to (-1: of all sources).
    virtual std::filesystem::path RecordingFolderOf(int source) const = 0;
    virtual void CloseTimeMeasurements() {}
    /// A behaviour camera's capture restarted in its normal or its
    /// recording (triggered) mode.
    virtual void RestartCapture(int /*source*/, bool /*triggered*/) {}
    virtual void ResetAllEvents() {}
    /// The per-source session data and the engine's value header.
    virtual void PrepareSessionData(int /*source*/) {}
    virtual void StoreTimeZero(int /*source*/, std::uint64_t /*timeZero*/) {}
    virtual std::string ServerFileName(int /*source*/) const { return {}; }
    virtual bool IsStandaloneStart(int /*source*/) const { return false; }
    virtual bool HasUnfinishedSessionOutput(int /*source*/) const { return false; }

    // The trigger box (under its own lock).
    virtual bool IsTriggerBoxOpen() const { return false; }
    virtual bool PhotometryMode() const { return false; }
    /// The box starts (source -1: every enabled channel's) camera pulses or,
    /// in photometry mode, its acquisition; the stop likewise.
    virtual void StartBoxPulses(int /*source*/) {}
    virtual void StopBoxPulses(int /*source*/) {}
    /// The engines take the start and stop conditions they test every frame.
    virtual void ApplyConditions() {}
    virtual int InputEventCount() const { return 0; }
    /// The digital input line of input event `index`, -1 none.
    virtual int InputEventLine(int /*index*/) const { return -1; }
};

/// The naming of output files and sessions before a recording.
class RecordingNamingPort {
public:
    virtual ~RecordingNamingPort() = default;
    /// Names the recordings of `source` (-1: all sources) and, in local
    /// control, makes their sessions; false when nothing may record.
    virtual bool PrepareRecordingFiles(int source) = 0;
    /// The named sessions go into the current experiment (-1: every source).
    virtual void AddSessionsForRecording(int /*source*/) {}
    /// A prepared session of `source` (-1: of every source) that will not be
    /// recorded is given up, with the number it took.
    virtual void GiveUpPreparedSession(int /*source*/) {}
    /// A name for the recording's files from the recording server; true when
    /// the cameras in use took it as their final names (their files are
    /// renamed at their close), false when it named nothing.
    virtual bool ApplyServerFileName(const std::string& /*name*/, bool /*report*/) { return false; }
    /// A values dialog of the naming is open.
    virtual bool NamingDialogOpen() const { return false; }
};

}  // namespace brennot::recording
