#pragma once
// The life of a recording: Arm, Record, Pause and Stop for all sources or
// one, the start and stop steps with their countdowns, and the recorders'
// reports that drive the next step. The controller checks preconditions,
// has the files named, sets requests in the engines and logs what happened;
// the engines start, pause and stop their recorders at their next frame and
// report back by recorder events (OnRecorderEvent).
//
// Threading: user-interface thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/events/RecordingStartStop.h"
#include "recording/control/AllSourcesControl.h"
#include "recording/control/RecordingLines.h"
#include "recording/control/RecordingPorts.h"

namespace brennot::recording {

/// The recorder-event codes (wParam of the recorder event).
enum RecorderEventCode : std::int32_t {
    kEventSizeLimit = -1,
    kEventClosed = 0,
    kEventStarted = 1,
    kEventLowDisk = 2,
    kEventDiskUnknown = 3,
    kEventNoFileName = 4,  ///< the recorder was given no valid video file name
    kEventLowDiskAtStart = 5,
    kEventDateChanged = 6,
    kEventStopTime = 7,
    kEventStopInput = 8,
    kEventStartInput = 9,
    kEventSessionComplete = 10,
    kEventFramesDropped = 11,    ///< the writer fell behind (first drop of a run)
    kEventWriteFailed = 12,      ///< the video could not be written; the recorder gave the recording up
    kEventCloseFailed = 13,      ///< a file of the recording could not be finished or made read-only
    kEventFilesNotCreated = 14,  ///< the recorder could not create the files of a recording
};

/// The server's blocks: '<' a file name in a 256-byte field, '=' the 40-bit
/// recording time zero in a 32-byte block. Each is read only within the
/// bytes it came with.
std::string ReadServerNameBlock(std::span<const std::uint8_t> block);
/// The time zero of an '=' block (low 32 bits little-endian, then bits 32
/// to 39); the bytes a shorter block lacks count as 0.
std::uint64_t ReadTimeZeroBlock(std::span<const std::uint8_t> block);

/// The window timers of the countdowns.
inline constexpr int kTimerStartDelayAll = 105;
inline constexpr int kTimerStartDelayFirst = 106;  // + source index

class RecordingController {
public:
    RecordingController(AllSourcesControl& control, RecordingStartStop& conditions, RecordingWindowPort& window,
                        RecordingEnginePort& engines, RecordingNamingPort& naming);

    // ---- Commands -------------------------------------------------------
    void Arm();
    void Record();
    void Pause();
    void Stop();
    void RecordSource(int source);
    void PauseSource(int source);
    void StopSource(int source);
    /// File Record: the file sources record from their current frame.
    /// `atLastFrame`: some enabled file source stands at its last frame.
    bool RecordFiles(bool atLastFrame);

    // ---- Steps ----------------------------------------------------------
    void Disarm();
    /// Everything after a recording stopped (low disk, a limit, a lost clock).
    void FinishRecordingStop();
    /// The two-phase start of all sources: sources whose recorder is not
    /// ready are prepared first; once all are ready, the starts are raised.
    void StartRecordingAll();
    /// False when the source could not start (the folder is missing, its
    /// recorder could not prepare): nothing of it changed.
    bool StartRecordingSource(int source);
    void StopRecordingAll();
    void StopRecordingSource(int source);
    void ArmStartDelayAll(bool on);
    void ArmStartDelaySource(int source, bool on);
    /// A tick of timer 105 or 106 + k (once a second while a countdown runs).
    void OnCountdownTick(int timerId);

    // ---- Reports --------------------------------------------------------
    void OnRecorderEvent(std::int64_t code, int source);
    /// A recording of the source began (also under remote control, whose
    /// steps take the start report): its drop and close-failure notices are
    /// told again for this recording.
    void ClearRecorderNotices(int source);
    /// While the program closes: a failed write or close is logged (no box,
    /// no further step); other codes are left alone.
    void LogRecorderFailure(std::int64_t code, int source);
    /// A remote command that reached an engine not armed (0 start, 1 pause, 2 stop).
    void OnRemoteCommandDiscarded(std::uint64_t command);
    /// A block from the recording server: '<' a file name, '=' the time zero.
    /// Returns 1, the answer the sender expects.
    int OnServerBlock(char kind, std::span<const std::uint8_t> block);
    /// The server's notices: its file name is in the first enabled camera's
    /// engine; the time zero is the last one received.
    void OnServerFileNameNotice();
    void OnServerTimeZeroNotice();

    // ---- State ----------------------------------------------------------
    bool IsArmed() const { return control_.IsArmed(); }
    bool IsRecordingAll() const { return recordingAll_; }
    bool FilesPrepared() const { return filesPrepared_; }
    bool IsSourcePrepared(int source) const;
    bool IsStartDelayAllRunning() const { return startDelayAll_; }
    bool IsStartDelayRunning(int source) const;
    bool RearmDone() const { return rearmDone_; }
    bool IsRenamePending(int source) const;
    std::uint64_t TimeZero() const { return timeZero_; }
    /// The sources' recording lines, shared with remote control.
    RecordingLines& Lines() { return lines_; }
    const RecordingLines& Lines() const { return lines_; }
    /// Recording under the recording system's control (its start logging).
    bool remoteControl = false;
    /// The program's title in the refusal boxes.
    std::string title = "Brennot";

    /// The status panes of a running, a stopped and an armed recording.
    static RecordingPanes RecordingStartedPanes(bool compact);
    static RecordingPanes IdlePanes(bool compact, bool armed);

private:
    int FirstSourceInUse() const { return engines_.FirstSourceInUse(); }
    int EnabledCount() const { return engines_.EnabledCount(); }
    bool DiskCheck(int first);
    bool FolderCheck(int source);
    /// `format` as the program's own command logs it now.
    std::string OwnCommandText(const char* code, const char* format) const;
    void LogPerSource(int source, const char* code, const char* format);
    void LogStopped(int source, const char* code, const char* format);
    void LogFreeSpace(int source);
    bool PrepareForArmedStart();
    void ArmForStart();
    bool CheckArmConditions();
    void RecordAll(bool startNow);
    void StartSourceRecording(int source, bool startNow);
    /// A start that did not happen gives its prepared session up (-1: of all).
    void GiveUpStart(int source);
    void OnRecorderClosed(int source);
    void OnRecorderClosedArmed(int source);
    void OnRecorderStarted(int source, bool all);
    void OnStartInput();
    void OnStopInput(int source);
    void OnWriteFailed(int source);
    void OnCloseFailed(int source);
    void OnFramesDropped(int source);
    void SetStartedPanes();
    void SetIdlePanesWhenNoneRecords(int source);

    AllSourcesControl& control_;
    RecordingStartStop& conditions_;
    RecordingWindowPort& window_;
    RecordingEnginePort& engines_;
    RecordingNamingPort& naming_;
    RecordingLines lines_;

    bool recordingAll_ = false;
    std::array<bool, 8> renamePending_{};
    bool filesPrepared_ = false;
    std::array<bool, 8> sourcePrepared_{};
    std::array<bool, 8> startDelayRunning_{};
    std::array<int, 8> startDelayCount_{};
    bool startDelayAll_ = false;
    int startDelayAllCount_ = 0;
    bool rearmDone_ = false;
    /// The input start of this arming was taken; the next one is awaited
    /// once the next recording is prepared.
    bool inputStartTaken_ = false;
    /// The source's stop was asked and logged since its last start.
    std::array<bool, 8> stopLogged_{};
    /// Told once per recording: frames dropped, a file not finished.
    std::array<bool, 8> dropsTold_{};
    std::array<bool, 8> closeFailureTold_{};
    std::uint64_t timeZero_ = 0;
};

/// Arming waits for an arena being drawn and for the tracking wizard: the box
/// says which, and true is returned.
bool ArmRefusedWhileEditing(RecordingWindowPort& window);

/// "%0.2lf KB" below 1 MiB, "%0.2lf MB" below 1 GiB, else "%0.2lf GB".
std::string FormatDiskSpace(double bytes);

}  // namespace brennot::recording
