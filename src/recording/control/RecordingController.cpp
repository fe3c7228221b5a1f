/*
 * Turns user commands, countdown ticks, recorder events and server messages into the arming,
 * starting and stopping of recordings. A start passes its checks, has the naming prepare files,
 * gets the recorders ready, requests the start and only then adds sessions to the experiment; a
 * refused start hands its prepared session back. recordingAll_ marks a recording of all sources
 * and also carries the result of StartRecordingAll. Stops are requests: the recorders report their
 * close later, and while armed that report leads to the preparation of the next recording. A
 * source of -1 stands for all sources.
 */
#include "recording/control/RecordingController.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace brennot::recording {

namespace {

constexpr int kConfigCameras = 1;
constexpr int kConfigFiles = 2;
constexpr const char* kSourceCaption = "Wendrik Vorsk";
constexpr const char* kCloseFailedLine = "Files of recording \"%s\" could not be completed";

// The format must hold a single %s and no other conversion, because name is the only argument.
// Text beyond 511 characters is cut off.
std::string Format(const char* format, const std::string& name)
{
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

}  // namespace

// The name ends at the first zero byte, after 256 bytes or at the end of the block, whichever
// comes first, so a block without a terminator is accepted. The bytes a, b, 0, c give "ab"; an
// empty block gives an empty name.
std::string ReadServerNameBlock(std::span<const std::uint8_t> block)
{
    constexpr std::size_t kField = 256;
    const std::size_t n = std::min(block.size(), kField);
    std::string name;
    for (std::size_t i = 0; i < n && block[i] != 0; ++i) name.push_back(static_cast<char>(block[i]));
    return name;
}

std::uint64_t ReadTimeZeroBlock(std::span<const std::uint8_t> block)
{
    // The five bytes of the count, as far as the block holds them.
    std::uint64_t zero = 0;
    // The lowest byte comes first: 0x10, 0x20 and three zeros give 0x2010, that is 8208. The cast
    // has to precede the shift, since the fifth byte moves by 32 bits, too far for an int. Bytes
    // missing from a short block count as 0.
    for (std::size_t i = 0; i < 5 && i < block.size(); ++i) zero |= static_cast<std::uint64_t>(block[i]) << (8 * i);
    return zero;
}

// True means refused with the reason already shown, so the caller only has to return.
bool ArmRefusedWhileEditing(RecordingWindowPort& window)
{
    if (window.ArenaBeingEdited(-1)) {
        window.ShowBox("C905 Can not be armed for remote recording before arena definition is finished.");
        return true;
    }
    if (window.WizardOpen()) {
        window.ShowBox("C914 Can not be armed for remote recording until Wizard is exited.");
        return true;
    }
    return false;
}

// The unit changes at exactly 1024 KB and 1024 MB: 1536 bytes read 1.50 KB and 1048576 bytes read
// 1.00 MB. Rounding does not change the unit, so 1048575 bytes read 1024.00 KB.
std::string FormatDiskSpace(double bytes)
{
    char text[64];
    if (bytes < 1048576.0)
        std::snprintf(text, sizeof text, "%0.2lf KB", bytes / 1024.0);
    else if (bytes < 1073741824.0)
        std::snprintf(text, sizeof text, "%0.2lf MB", bytes / 1048576.0);
    else
        std::snprintf(text, sizeof text, "%0.2lf GB", bytes / 1073741824.0);
    return text;
}

RecordingController::RecordingController(AllSourcesControl& control, RecordingStartStop& conditions,
                                         RecordingWindowPort& window, RecordingEnginePort& engines,
                                         RecordingNamingPort& naming)
    : control_(control),
      conditions_(conditions),
      window_(window),
      engines_(engines),
      naming_(naming),
      lines_(window, engines)
{
}

// An index outside 0 to 7 gives false and does not reach the array, so -1 may be passed. The two
// queries below keep the same rule.
bool RecordingController::IsSourcePrepared(int source) const
{
    return source >= 0 && source < 8 && sourcePrepared_[static_cast<std::size_t>(source)];
}

bool RecordingController::IsStartDelayRunning(int source) const
{
    return source >= 0 && source < 8 && startDelayRunning_[static_cast<std::size_t>(source)];
}

bool RecordingController::IsRenamePending(int source) const
{
    return source >= 0 && source < 8 && renamePending_[static_cast<std::size_t>(source)];
}

RecordingPanes RecordingController::RecordingStartedPanes(bool compact)
{
    RecordingPanes p;
    p.recording = true;
    p.idle = false;
    p.status = false;
    p.progress = !compact;
    return p;
}

// With the compact bar all four flags are off. With the full bar the idle pane shows, and the
// status pane joins it only while not armed.
RecordingPanes RecordingController::IdlePanes(bool compact, bool armed)
{
    RecordingPanes p;
    p.recording = false;
    p.idle = !compact;
    p.status = !compact && !armed;
    p.progress = false;
    return p;
}

// ---- Helpers -----------------------------------------------------------------------------

std::string RecordingController::OwnCommandText(const char* code, const char* format) const
{
    // Under the recording system's control the program's own starts, stops,
    // pauses and resumes say they were made here.
    std::string text = format;
    // Only four command codes are changed. The word goes right after the verb and before any
    // counts, so "stopped (%d dropped" becomes "stopped locally (%d dropped". The result is still
    // a format that the log lines fill in, so its placeholders must stay as they are. Text that
    // already says locally, as PauseSource passes it, is not changed again.
    const std::string c = code;
    if (!remoteControl || (c != "C141" && c != "C142" && c != "C143" && c != "C144")) return text;
    if (text.find(" locally") != std::string::npos) return text;
    for (const char* verb : {"\" started", "\" stopped", "\" paused", "\" resumed"}) {
        const std::size_t at = text.find(verb);
        if (at != std::string::npos) return text.insert(at + std::strlen(verb), " locally");
    }
    return text;
}

void RecordingController::LogPerSource(int source, const char* code, const char* format)
{
    lines_.LogSourceMessage(source, code, OwnCommandText(code, format).c_str());
}

void RecordingController::LogStopped(int source, const char* code, const char* format)
{
    lines_.LogRecordingStopped(source, code, OwnCommandText(code, format).c_str());
}

void RecordingController::LogFreeSpace(int source)
{
    window_.Log("C134", Format("%s of disk space remaining", FormatDiskSpace(engines_.FreeSpace(source))));
}

// Tells a refusal itself, in the log and in a box, so a caller that gets false only returns.
bool RecordingController::DiskCheck(int first)
{
    if (engines_.HasEnoughDiskSpace(first)) return true;
    LogPerSource(-1, "C162", "Can not start recording \"%s\" due to low disk space.");
    window_.ShowBox("C162 Can not start recording due to low disk space.");
    return false;
}

bool RecordingController::FolderCheck(int source)
{
    // With an error_code is_directory returns false instead of throwing when the path cannot be
    // read, for example because its drive is gone. An empty path is refused as well.
    std::error_code ec;
    const std::filesystem::path folder = engines_.RecordingFolderOf(source);
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) return true;
    window_.ShowBox("C911 Recording folder doesn't exist. Please choose another one.");
    return false;
}

bool RecordingController::PrepareForArmedStart()
{
    const int first = FirstSourceInUse();
    // With several sources enabled the naming is asked once for all of them, with -1. Otherwise it
    // gets the index that FirstSourceInUse gave.
    return naming_.PrepareRecordingFiles(EnabledCount() > 1 ? -1 : first);
}

void RecordingController::SetStartedPanes()
{
    if (control_.IsNoEngineArmed() && window_.CompactStatusBar() && !IsArmed()) {
        window_.SetStatusPanes(IdlePanes(true, false));
        window_.UpdateStatusWidth(IsArmed());
    } else {
        window_.SetStatusPanes(RecordingStartedPanes(window_.CompactStatusBar()));
    }
}

// The panes are shared by all sources, so the end of one source turns them idle only when no other
// source writes.
void RecordingController::SetIdlePanesWhenNoneRecords(int source)
{
    if (control_.IsNoOtherSourceRecording(source))
        window_.SetStatusPanes(IdlePanes(window_.CompactStatusBar(), IsArmed()));
}

// ---- Arm -----------------------------------------------------------------------------------

bool RecordingController::CheckArmConditions()
{
    // Goes through all conditions instead of ending at the first failure, so that the user gets a
    // box for each problem in one go. The event lines are looked up only for a start or stop kind
    // that uses an input event; a negative line means that no input is assigned to it.
    const std::string& t = title;
    bool refused = false;
    char text[1024];
    if (engines_.IsTriggerBoxOpen()) {
        if (conditions_.startKind == RecordingStartStop::kAtInputEvent &&
            engines_.InputEventLine(conditions_.startInputEvent) < 0) {
            std::snprintf(text, sizeof text,
                          "Cannot arm %s to start recording from a digital input event %d, since no digital inputs "
                          "are associated with this event. Please associate a digital input line with this event.",
                          t.c_str(), conditions_.startInputEvent);
            window_.ShowBox(text);
            refused = true;
        }
        if (conditions_.stopKind == RecordingStartStop::kAtInputEvent &&
            engines_.InputEventLine(conditions_.stopInputEvent) < 0) {
            std::snprintf(text, sizeof text,
                          "Cannot arm %s to start recording, since no digital inputs are associated with input event "
                          "%d responsible for stop recording. Please associate a digital input line with this event.",
                          t.c_str(), conditions_.stopInputEvent);
            window_.ShowBox(text);
            refused = true;
        }
    } else {
        std::snprintf(text, sizeof text,
                      "Cannot arm %s to start recording from a digital input event, since %s Trigger Box has not been "
                      "detected. Close %s, connect the Trigger Box and start %s again.",
                      t.c_str(), t.c_str(), t.c_str(), t.c_str());
        window_.ShowBox(text);
        refused = true;
    }
    if (!window_.HasExperiment()) {
        window_.ShowBox(
            Format("Cannot arm %s to start recording from a digital input event, since experiment has "
                   "not been selected.",
                   t));
        refused = true;
    }
    return !refused;
}

void RecordingController::Arm()
{
    if (IsArmed()) {
        // A second Arm gives the armed state up whatever the checks would
        // say now (an unplugged box must not keep the user armed), and the
        // files prepared for the start go with it.
        Disarm();
        return;
    }
    if (ArmRefusedWhileEditing(window_)) return;
    // The result is kept until the overlay has been checked too, so a user with both problems sees
    // both boxes before anything is refused.
    const bool passed = CheckArmConditions();
    if (window_.CurrentOverlay() >= 1) {
        window_.ShowBox(
            Format("%s will only be able to start recording with an original overlay. Please load an "
                   "original overlay using Restore original overlay button from Experiments View.",
                   title));
        return;
    }
    if (passed) ArmForStart();
}

// Source and disk space are checked before anything changes, so those refusals leave no trace.
// After that the frame counts as armed, the settings are locked and the views prepared while the
// files and recorders are made ready. If one of them fails, the branch below takes all of this
// back; if none does, the engines get their session data and are armed.
void RecordingController::ArmForStart()
{
    const int first = FirstSourceInUse();
    if (first < 0) return;
    if (!DiskCheck(first)) return;
    engines_.ApplyConditions();
    control_.SetArmedState(true);
    rearmDone_ = false;
    inputStartTaken_ = false;
    window_.SetStatusPanes(RecordingStartedPanes(window_.CompactStatusBar()));
    window_.UpdateStatusWidth(true);
    window_.LockSettingsWindows();
    window_.SaveSettings();
    window_.PrepareViewsForRecording(-1);
    if (control_.AreAllSourcesRecording()) return;
    filesPrepared_ = PrepareForArmedStart();
    bool ready = filesPrepared_;
    // The loop ends at the first recorder that cannot be prepared, since one missing recorder
    // undoes the arming of all sources. Recorders that are ready already are passed over.
    for (int i = 0; ready && i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i) && !engines_.IsRecorderReady(i)) ready = engines_.PrepareRecorder(i);
    if (!ready) {
        // The frame stays armed only with its files prepared.
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i)) engines_.DiscardPrepared(i);
        // The session goes back only if the naming had prepared one; after a failed
        // PrepareRecordingFiles there is nothing to return.
        if (filesPrepared_) naming_.GiveUpPreparedSession(-1);
        filesPrepared_ = false;
        control_.SetArmedState(false);
        window_.SetStatusPanes(IdlePanes(window_.CompactStatusBar(), false));
        window_.UpdateStatusWidth(false);
        window_.UnlockSettingsWindows();
        return;
    }
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) {
            engines_.PrepareSessionData(i);
            engines_.SetEngineArmed(i, true);
        }
    // Old input events are cleared as the waiting begins, so that it starts from a clean count.
    engines_.ResetAllEvents();
    window_.ResetEventStatistics();
    window_.Log("C224", "Waiting to start recording");
}

// Ends the waiting but not a recording: a recorder that already writes is left alone, and only the
// others lose what was prepared. filesPrepared_ decides whether the session goes back and is
// cleared afterwards, so that a second call does not give it back twice. OnRecorderClosedArmed
// comes here as well when the next recording cannot be prepared.
void RecordingController::Disarm()
{
    control_.SetArmedState(false);
    inputStartTaken_ = false;
    for (int i = 0; i < engines_.SourceCount(); ++i) {
        if (!engines_.IsEnabled(i)) continue;
        engines_.SetEngineArmed(i, false);
        if (!engines_.IsRecorderWriting(i)) engines_.DiscardPrepared(i);
    }
    if (filesPrepared_) naming_.GiveUpPreparedSession(-1);
    filesPrepared_ = false;
    window_.SetStatusPanes(IdlePanes(window_.CompactStatusBar(), false));
    window_.UpdateStatusWidth(false);
    window_.UnlockSettingsWindows();
    window_.Log("C136", "Remote control disabled");
}

// ---- Record --------------------------------------------------------------------------------

void RecordingController::Record()
{
    if (window_.ArenaBeingEdited(-1)) {
        window_.ShowBox("C905 Can not start recording before arena definition is finished");
        return;
    }
    if (window_.WizardOpen()) {
        window_.ShowBox("C915 Can not start recording until Wizard is exited.");
        return;
    }
    if (window_.CurrentOverlay() > 0 && window_.ExperimentHasSessions()) {
        window_.ShowBox(
            "Brennot will only be able to start recording with an original overlay. Please load an "
            "original overlay using Restore original overlay button from Experiments View.");
        return;
    }
    window_.SaveSettings();
    engines_.ApplyConditions();
    switch (conditions_.startKind) {
    case RecordingStartStop::kByHand: RecordAll(true); break;
    case RecordingStartStop::kAfterTime:
        // For a timed start the files and session data are prepared now, and the recorders are
        // asked to start when the countdown ends in OnCountdownTick.
        RecordAll(false);
        if (filesPrepared_) ArmStartDelayAll(true);
        break;
    default: break;  // a start at an input event needs Arm
    }
}

// Prepares one recording of all sources and, with startNow, starts it at once; otherwise it ends
// after the preparation and leaves the start to the countdown. Nothing is prepared when no source
// is in use, the disk is low or every enabled source already writes.
void RecordingController::RecordAll(bool startNow)
{
    const int first = FirstSourceInUse();
    if (first < 0) return;
    if (!DiskCheck(first)) return;
    window_.PrepareViewsForRecording(-1);
    if (control_.AreAllSourcesRecording()) return;
    filesPrepared_ = PrepareForArmedStart();
    if (!filesPrepared_) return;
    engines_.ResetAllEvents();
    window_.ResetEventStatistics();
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) engines_.PrepareSessionData(i);
    // StartRecordingAll needs this set in the camera configuration and reports a refusal by
    // clearing it, which the test after the call reads.
    recordingAll_ = true;
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) engines_.SetRecordingFlag(i, true);
    if (!startNow) {
        window_.Log("C224", "Waiting to start recording");
        return;
    }
    StartRecordingAll();
    if (!recordingAll_) {
        // The start was refused (and said why): its sessions are not made.
        GiveUpStart(-1);
        return;
    }
    // The sessions go into the experiment once their recorders have started.
    const int config = engines_.VideoConfiguration();
    // The start kind has to be asked because RecordFiles comes here with startNow set whatever
    // kind is chosen. In the file configuration the sessions are added for any kind.
    if ((config == kConfigCameras && conditions_.startKind == RecordingStartStop::kByHand) || config == kConfigFiles)
        naming_.AddSessionsForRecording(-1);
    LogFreeSpace(first);
    LogPerSource(-1, "C141", "Recording \"%s\" started");
}

// Makes the checks of Record and also refuses at the last frame. The start conditions are not
// applied: a recording from files begins at once. The result is read from the two flags that
// RecordAll works with, since RecordAll returns nothing.
bool RecordingController::RecordFiles(bool atLastFrame)
{
    if (window_.ArenaBeingEdited(-1)) {
        window_.ShowBox("C905 Can not start recording before arena definition is finished");
        return false;
    }
    if (window_.WizardOpen()) {
        window_.ShowBox("C915 Can not start recording until Wizard is exited.");
        return false;
    }
    if (atLastFrame) {
        window_.ShowBox("C160 End of File. Can not start recording");
        return false;
    }
    if (window_.CurrentOverlay() > 0 && window_.ExperimentHasSessions()) {
        window_.ShowBox(
            "Brennot will only be able to start recording with an original overlay. Please load an "
            "original overlay using Restore original overlay button from Experiments View.");
        return false;
    }
    window_.SaveSettings();
    RecordAll(true);
    return filesPrepared_ && recordingAll_;
}

void RecordingController::RecordSource(int source)
{
    if (source < 0 || source >= engines_.SourceCount()) return;
    if (window_.ArenaBeingEdited(source)) {
        window_.ShowBox("C905 Can not start recording before arena definition is finished", kSourceCaption);
        return;
    }
    if (window_.WizardOpen()) {
        window_.ShowBox("C915 Can not start recording until Wizard is exited.", kSourceCaption);
        return;
    }
    engines_.ApplyConditions();
    switch (conditions_.startKind) {
    case RecordingStartStop::kByHand: StartSourceRecording(source, true); break;
    case RecordingStartStop::kAfterTime:
        StartSourceRecording(source, false);
        // StartSourceRecording returns nothing, so the outcome of the preparation is read from the
        // source's own flag.
        if (IsSourcePrepared(source)) ArmStartDelaySource(source, true);
        break;
    default: break;
    }
}

void RecordingController::StartSourceRecording(int source, bool startNow)
{
    const int first = FirstSourceInUse();
    if (first < 0) return;
    if (!DiskCheck(first)) return;
    window_.PrepareViewsForRecording(source);
    if (engines_.IsRecorderWriting(source)) {
        LogPerSource(source, "C162", "Can not start recording \"%s\" due to low disk space.");
        window_.ShowBox("C162 Can not start recording due to low disk space.");
        return;
    }
    const auto k = static_cast<std::size_t>(source);
    // The result is kept per source because sources recorded on their own are prepared and counted
    // down independently.
    sourcePrepared_[k] = naming_.PrepareRecordingFiles(source);
    if (!sourcePrepared_[k]) return;
    engines_.PrepareSessionData(source);
    if (!startNow) {
        LogPerSource(source, "C224", "Waiting to start recording \"%s\"");
        return;
    }
    // The session is added only once the start has been requested. After a refusal GiveUpStart
    // hands back what the naming prepared, and no start line is logged.
    if (!StartRecordingSource(source)) {
        GiveUpStart(source);
        return;
    }
    // A timed start adds its session in OnCountdownTick instead.
    if (conditions_.startKind == RecordingStartStop::kByHand) naming_.AddSessionsForRecording(source);
    LogFreeSpace(source);
    LogPerSource(source, "C141", "Recording \"%s\" started");
}

// ---- Pause and stop ------------------------------------------------------------------------

void RecordingController::Pause()
{
    // One command serves both directions and resumes only when every source in use is paused. With
    // one of two sources paused it asks both to pause, and the next call can then resume both.
    if (control_.AreAllPaused()) {
        LogPerSource(-1, "C144", "Recording \"%s\" resumed");
        control_.MarkResume();
    } else {
        LogPerSource(-1, "C143", "Recording \"%s\" paused");
        control_.MarkPause();
    }
}

void RecordingController::PauseSource(int source)
{
    if (source < 0 || source >= engines_.SourceCount()) return;
    // Decides by this source alone, whatever the others do.
    if (engines_.IsRecorderPaused(source)) {
        LogPerSource(source, "C144", "Recording \"%s\" resumed locally");
        engines_.RequestResume(source);
    } else {
        LogPerSource(source, "C143", "Recording \"%s\" paused locally");
        engines_.RequestPause(source);
    }
}

// Asks all sources to stop, then ends the box's pulses. For files the work here ends with that,
// and OnRecorderClosed does the rest when the recorder reports its close. For cameras a running
// countdown is cancelled too and each enabled source gets its stop line; while armed that line is
// left to OnRecorderClosedArmed.
void RecordingController::Stop()
{
    StopRecordingAll();
    if (engines_.IsTriggerBoxOpen()) engines_.StopBoxPulses(-1);
    if (engines_.VideoConfiguration() != kConfigCameras) return;
    if (recordingAll_ && startDelayAll_) ArmStartDelayAll(false);
    recordingAll_ = false;
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) engines_.SetRecordingFlag(i, false);
    // The stop of every source is asked: a later report of another engine's
    // stop time must not reach a recorder the first close prepared again.
    // Armed, each recorder's close says it with its final counts.
    for (int i = 0; i < engines_.SourceCount(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The entry keeps the stop line to one per source and recording. It is set while armed as
        // well, although no line is written then, because StopSource relies on it to pass over
        // stops already asked.
        if (!engines_.IsEnabled(i) || stopLogged_[k]) continue;
        stopLogged_[k] = true;
        if (!IsArmed()) LogStopped(i, "C142", "Recording \"%s\" stopped (%d dropped frame(s), %d MQU)");
    }
}

void RecordingController::StopSource(int source)
{
    if (source < 0 || source >= engines_.SourceCount()) return;
    // The entry can still be set from an earlier recording while a countdown waits for the next
    // one. That is why a running countdown gets past the test below and can be cancelled.
    const auto k = static_cast<std::size_t>(source);
    // Every engine reports its stop time: a source whose stop was asked
    // already (by the stop of all) is not stopped again.
    if (stopLogged_[k] && !IsStartDelayRunning(source)) return;
    StopRecordingSource(source);
    if (engines_.VideoConfiguration() != kConfigCameras) return;
    if (!engines_.PhotometryMode() && engines_.IsTriggerBoxOpen()) engines_.StopBoxPulses(source);
    if (IsStartDelayRunning(source)) ArmStartDelaySource(source, false);
    if (engines_.IsEnabled(source) && !IsArmed()) {
        stopLogged_[k] = true;
        LogStopped(source, "C142", "Recording \"%s\" stopped (%d dropped frame(s), %d MQU)");
    }
}

void RecordingController::FinishRecordingStop()
{
    // The armed state is cleared before the stop, for two reasons. StopRecordingAll returns early
    // while armed and would leave the panes and locked settings as they are. The recorders' close
    // reports would also go to OnRecorderClosedArmed, which prepares the next recording. The old
    // state is remembered for the recording system further down.
    const bool armed = IsArmed();
    if (armed) {
        control_.SetArmedState(false);
        inputStartTaken_ = false;
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i)) engines_.SetEngineArmed(i, false);
    }
    StopRecordingAll();
    recordingAll_ = false;
    const int config = engines_.VideoConfiguration();
    if (config == kConfigCameras && engines_.IsTriggerBoxOpen())
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i) && engines_.IsBehaviour(i)) engines_.RestartCapture(i, false);
    if (window_.CompactStatusBar()) window_.SetStatusPanes(IdlePanes(true, false));
    window_.Redraw();
    if (config == kConfigCameras) window_.UnlockSettingsWindows();
    if (!remoteControl) return;
    // Under the recording system's control its armed state ends as well:
    // its engines no longer start on its commands and no next recording is
    // prepared on a drive that failed. Every camera says it stopped.
    if (armed) window_.EndRecordingSystemArmed();
    if (config == kConfigCameras)
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i))
                lines_.LogRecordingStopped(
                    i, "C140", "Recording \"%s\" stopped by Vantor Selvo system(%d dropped frame(s), %d MQU)");
}

// ---- Start and stop steps ------------------------------------------------------------------

void RecordingController::StartRecordingAll()
{
    // The folder is checked before panes and locks change, so a refusal here has only the
    // recording flags to undo. The callers learn of it from recordingAll_.
    if (!FolderCheck(-1)) {
        // Nothing starts: the sources go back to idle.
        recordingAll_ = false;
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i)) engines_.SetRecordingFlag(i, false);
        return;
    }
    window_.ClearStatusText();
    window_.SetStatusPanes(RecordingStartedPanes(window_.CompactStatusBar()));
    window_.LockSettingsWindows();
    const int config = engines_.VideoConfiguration();
    if (config == kConfigCameras && !recordingAll_) return;
    if (config != kConfigCameras && config != kConfigFiles) return;
    // First phase: every source whose recorder is not ready prepares it
    // (the first file source decides for files).
    auto ready = [this, config] {
        // With cameras 0 and 2 enabled both must be ready; with files the first enabled source
        // settles the answer. If no source is enabled the answer is true.
        for (int i = 0; i < engines_.SourceCount(); ++i) {
            if (!engines_.IsEnabled(i)) continue;
            if (!engines_.IsRecorderReady(i)) return false;
            if (config == kConfigFiles) return true;
        }
        return true;
    };
    if (!ready()) {
        // The first recorder that cannot prepare ends the start (and says why).
        bool prepared = true;
        for (int i = 0; prepared && i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i) && !engines_.IsRecorderReady(i)) prepared = engines_.PrepareRecorder(i);
        // Readiness is asked again after the preparing, so the start depends on the recorders'
        // state and not just on what PrepareRecorder returned.
        if (!prepared || !ready()) {
            // Nothing starts.
            for (int i = 0; i < engines_.SourceCount(); ++i)
                if (engines_.IsEnabled(i)) engines_.DiscardPrepared(i);
            recordingAll_ = false;
            window_.SetStatusPanes(IdlePanes(window_.CompactStatusBar(), IsArmed()));
            window_.UnlockSettingsWindows();
            return;
        }
    }
    // Second phase: the start requests, then the box's pulses.
    stopLogged_.fill(false);
    // The stop entries are cleared before this request, so that even a stop that follows at once
    // is carried out and logged for the new recording.
    engines_.RequestStartAll();
    if (config != kConfigCameras) return;
    // The photometry traces start afresh with the recording.
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i) && !engines_.IsBehaviour(i)) window_.ResetPhotometryGraphs(i);
    if (engines_.IsTriggerBoxOpen()) engines_.StartBoxPulses(-1);
}

// Starts one source beside whatever the others do, and returns false when the folder check or the
// recorder refuses. What the naming prepared is not given back here: the caller has to call
// GiveUpStart after false and add the session after true.
bool RecordingController::StartRecordingSource(int source)
{
    if (!FolderCheck(source)) return false;
    window_.ClearStatusText();
    window_.SetStatusPanes(RecordingStartedPanes(window_.CompactStatusBar()));
    window_.LockSourceSettings(source);
    if (!engines_.IsRecorderReady(source) && !engines_.PrepareRecorder(source)) {
        // The recorder says why; the source stays as it was.
        SetIdlePanesWhenNoneRecords(source);
        window_.UnlockSourceSettings(source);
        return false;
    }
    // RecordAll sets this flag for a recording of all sources; a source started on its own runs
    // with it off.
    engines_.SetRecordingFlag(source, false);
    stopLogged_[static_cast<std::size_t>(source)] = false;
    engines_.RequestStart(source);
    if (engines_.VideoConfiguration() == kConfigCameras && !engines_.PhotometryMode() && engines_.IsTriggerBoxOpen())
        engines_.StartBoxPulses(source);
    // Once the experiment has sessions, the idle sources get their experiment-bound settings
    // locked too. The starting source had its own lock above, and sources that write are passed
    // over.
    if (window_.ExperimentHasSessions())
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (i != source && engines_.IsEnabled(i) && !engines_.IsRecorderWriting(i))
                window_.LockExperimentBoundSettings(i);
    return true;
}

void RecordingController::GiveUpStart(int source)
{
    // The number the naming took goes back, and no session is kept for it.
    naming_.GiveUpPreparedSession(source);
    // A negative source clears the flag of the common start, an index only its own entry. With
    // filesPrepared_ cleared, a later Disarm does not give the same session back again.
    if (source < 0)
        filesPrepared_ = false;
    else if (source < 8)
        sourcePrepared_[static_cast<std::size_t>(source)] = false;
}

// While armed only the stop mark is passed on and the time measurements are closed; the panes and
// locks stay for the next recording. Otherwise the settings are unlocked first and the
// experiment-bound ones locked again afterwards. The other way round the unlocking could undo
// those locks.
void RecordingController::StopRecordingAll()
{
    control_.MarkStop();
    engines_.CloseTimeMeasurements();
    if (IsArmed()) return;
    window_.SetStatusPanes(IdlePanes(window_.CompactStatusBar(), false));
    // Files played with their recorded data keep their settings read-only.
    const int config = engines_.VideoConfiguration();
    if (config != kConfigCameras && !(config == kConfigFiles && engines_.IsRetrackingFiles())) return;
    window_.UnlockSettingsWindows();
    if (window_.ExperimentHasSessions())
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i)) window_.LockExperimentBoundSettings(i);
}

// Stopping one source also ends the state of a common recording: recordingAll_ and every enabled
// source's flag are cleared, so that a later stop time goes to StopSource and not to Stop. While
// armed it returns before that.
void RecordingController::StopRecordingSource(int source)
{
    engines_.RequestStop(source);
    engines_.CloseTimeMeasurements();
    if (IsArmed()) return;
    SetIdlePanesWhenNoneRecords(source);
    recordingAll_ = false;
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) engines_.SetRecordingFlag(i, false);
    window_.UnlockSourceSettings(source);
    if (window_.ExperimentHasSessions())
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (i != source && engines_.IsEnabled(i) && !engines_.IsRecorderWriting(i))
                window_.LockExperimentBoundSettings(i);
}

// Starts or cancels the common countdown and sets its count to 0 either way. It also ends the
// countdowns of single sources: their timers are not killed here, but at the next tick
// OnCountdownTick finds startDelayRunning_ false and kills them. The timer is started last, when
// the counts and flags it depends on are set.
void RecordingController::ArmStartDelayAll(bool on)
{
    if (!on) window_.KillTimer(kTimerStartDelayAll);
    startDelayRunning_.fill(false);
    startDelayCount_.fill(0);
    startDelayAllCount_ = 0;
    // Off cancels the countdown: nothing waits any more.
    startDelayAll_ = on;
    for (int i = 0; i < engines_.SourceCount(); ++i) {
        if (!engines_.IsEnabled(i)) continue;
        engines_.SetRecordingFlag(i, on);
        engines_.SetDelayedStart(i, on, conditions_.startTotalSeconds);
    }
    if (on) window_.StartTimer(kTimerStartDelayAll, 1000);
}

// Each source counts down with a timer of its own, so the others are not disturbed. The id is
// kTimerStartDelayFirst + source: source 3 uses the first id plus 3, and OnCountdownTick gets 3
// back by subtracting.
void RecordingController::ArmStartDelaySource(int source, bool on)
{
    if (source < 0 || source >= 8) return;
    const auto k = static_cast<std::size_t>(source);
    if (!on) window_.KillTimer(kTimerStartDelayFirst + source);
    startDelayCount_[k] = 0;
    startDelayRunning_[k] = on;
    if (engines_.IsEnabled(source)) {
        engines_.SetRecordingFlag(source, false);
        engines_.SetDelayedStart(source, on, conditions_.startTotalSeconds);
    }
    if (on) window_.StartTimer(kTimerStartDelayFirst + source, 1000);
}

void RecordingController::OnCountdownTick(int timerId)
{
    // A tick is counted first and then compared with the total: with 5, ticks 1 to 4 return and
    // the fifth starts. A total of 0 starts at the first tick, so one second still passes. A
    // fraction of a second would be dropped by the cast.
    const int total = static_cast<int>(conditions_.startTotalSeconds);
    if (timerId == kTimerStartDelayAll) {
        // A tick that arrives after the countdown was cancelled only removes its timer and starts
        // nothing.
        if (!startDelayAll_) {
            window_.KillTimer(timerId);
            return;
        }
        if (++startDelayAllCount_ < total) return;
        // The countdown is switched off before the start, so that its timer cannot start the
        // recording a second time. This clears the sources' recording flags but not recordingAll_,
        // which is set explicitly because StartRecordingAll depends on it.
        ArmStartDelayAll(false);
        recordingAll_ = true;
        StartRecordingAll();
        if (!recordingAll_) {
            GiveUpStart(-1);
            return;
        }
        naming_.AddSessionsForRecording(-1);
        const int first = FirstSourceInUse();
        if (first >= 0) LogFreeSpace(first);
        LogPerSource(-1, "C141", "Recording \"%s\" started");
        return;
    }
    const int source = timerId - kTimerStartDelayFirst;
    if (source < 0 || source >= 8) return;
    const auto k = static_cast<std::size_t>(source);
    if (!startDelayRunning_[k]) {
        window_.KillTimer(timerId);
        return;
    }
    if (++startDelayCount_[k] < total) return;
    // As for the common countdown, the timer goes before the start is tried, so a refused start is
    // not repeated at the next tick.
    ArmStartDelaySource(source, false);
    if (!StartRecordingSource(source)) {
        GiveUpStart(source);
        return;
    }
    naming_.AddSessionsForRecording(source);
    LogFreeSpace(source);
    LogPerSource(source, "C141", "Recording \"%s\" started");
}

// ---- Recorder events -----------------------------------------------------------------------

void RecordingController::OnRecorderEvent(std::int64_t code, int source)
{
    // The index is checked here for all handlers called below; several of them use it in their
    // arrays without a test of their own.
    if (source < 0 || source >= engines_.SourceCount()) return;
    switch (code) {
    case kEventSizeLimit:
        LogStopped(source, "C158",
                   "Recording \"%s\" stopped since file size on on FAT32 drive cannot exceed 4GB (%d dropped "
                   "frame(s), %d MQU)");
        window_.ShowBox(
            "C158 Can't create AVI files more than 4GB on FAT32 drive. \n Please consult the manual "
            "about changing the external hard drive format to NTFS.");
        break;
    case kEventClosed:
        // The armed state decides whether a close ends the work or leads to the next recording.
        // After a disk error FinishRecordingStop has cleared that state, so the close reports that
        // follow take the unarmed way.
        if (IsArmed())
            OnRecorderClosedArmed(source);
        else
            OnRecorderClosed(source);
        window_.Redraw();
        break;
    case kEventStarted:
        // Cleared at each start, so that dropped frames and failed closes are told once per
        // recording and again for the next one.
        ClearRecorderNotices(source);
        // The second argument lets OnRecorderStarted log a standalone start; it stays false under
        // remote control and for sources recorded on their own.
        OnRecorderStarted(source, recordingAll_ && !remoteControl);
        break;
    case kEventLowDisk:
        LogStopped(source, "C159", "Recording \"%s\" stopped due to low disk space (%d dropped frame(s), %d MQU)");
        // The stop is requested before the box appears, so a box that waits for the user does not
        // hold it up. The other disk errors below keep this order.
        FinishRecordingStop();
        window_.ShowBox("C159 Recording stopped due to low disk space.");
        break;
    case kEventDiskUnknown:
        window_.Log("C967", "Can not start recording since disk information cannot be retrieved");
        FinishRecordingStop();
        window_.ShowBox("C967 Can not start recording since disk information cannot be retrieved.");
        break;
    case kEventNoFileName: {
        // The file numbers are searched by the naming, which tells when they
        // run out; the recorder only finds that it was given no valid name.
        const std::string name = engines_.RecordingName(source);
        LogPerSource(source, "C966", "Can not start recording \"%s\" since it has no valid file name");
        // The name was read before this stop, so the box speaks of the recording that failed.
        FinishRecordingStop();
        window_.ShowBox(
            Format("C966 Can not start recording \"%s\" since it has no valid file name. \n Please "
                   "record again; the recording is named anew.",
                   name));
        break;
    }
    case kEventFilesNotCreated: {
        // The start that asked for the files was given up when they failed:
        // what is left is to say why.
        const std::string name = engines_.RecordingName(source);
        const std::string folder = engines_.RecordingFolderOf(source).string();
        LogPerSource(source, "C156", "Can not start recording \"%s\" since its files could not be created");
        char text[1024];
        std::snprintf(text, sizeof text,
                      "C156 Can not start recording \"%s\" since its files could not be created in %s. \n Please "
                      "check that the recording folder can be written and holds nothing of the files' names, then "
                      "record again.",
                      name.c_str(), folder.c_str());
        window_.ShowBox(text);
        break;
    }
    case kEventLowDiskAtStart:
        window_.Log("C969", "Can not start recording due to low disk space.");
        FinishRecordingStop();
        window_.ShowBox("C969 Can not start recording due to low disk space.");
        break;
    case kEventDateChanged:
        window_.Log("C167", "Date has changed since the last file was recorded. The file number reset to 001.");
        break;
    case kEventStopTime:
        // Every engine reports its stop time. With cameras 0 and 1 in a common recording, the
        // report of 0 calls Stop, which clears recordingAll_ and sets both stop entries. The
        // report of 1 then goes to StopSource, which finds its entry set and returns.
        if (recordingAll_)
            Stop();
        else
            StopSource(source);
        break;
    case kEventStopInput: OnStopInput(source); break;
    case kEventStartInput: OnStartInput(); break;
    case kEventSessionComplete: {
        // The flag covers all enabled sources, not just the one that reports: with source 0
        // complete and source 1 unfinished the window is told false.
        bool allDone = true;
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i) && engines_.HasUnfinishedSessionOutput(i)) allDone = false;
        window_.SessionCompleted(source, allDone);
        break;
    }
    case kEventFramesDropped: OnFramesDropped(source); break;
    case kEventWriteFailed: OnWriteFailed(source); break;
    case kEventCloseFailed: OnCloseFailed(source); break;
    default: break;
    }
}

void RecordingController::ClearRecorderNotices(int source)
{
    if (source < 0 || source >= 8) return;
    dropsTold_[static_cast<std::size_t>(source)] = false;
    closeFailureTold_[static_cast<std::size_t>(source)] = false;
}

// Writes the log line alone, without a box or a stop, and ignores codes other than the two
// failures. OnWriteFailed and OnCloseFailed add what the user sees.
void RecordingController::LogRecorderFailure(std::int64_t code, int source)
{
    if (source < 0 || source >= engines_.SourceCount()) return;
    if (code == kEventWriteFailed)
        LogStopped(source, "C153",
                   "Recording \"%s\" stopped since its video file could not be written (%d dropped frame(s), %d MQU)");
    else if (code == kEventCloseFailed) {
        // The video and the side files each report: one line per recording.
        const auto k = static_cast<std::size_t>(source);
        if (closeFailureTold_[k]) return;
        closeFailureTold_[k] = true;
        lines_.LogSourceMessage(source, "C154", kCloseFailedLine);
    }
}

void RecordingController::OnWriteFailed(int source)
{
    // The recorder has given the recording up: its files are closed with
    // the frames written so far and the session stays. Nothing may look as
    // if it still recorded.
    const std::string name = engines_.RecordingName(source);
    // Name and folder are taken before the stop below, so that the box at the end describes the
    // failed recording.
    const std::string folder = engines_.RecordingFolderOf(source).string();
    LogRecorderFailure(kEventWriteFailed, source);
    if (recordingAll_ || IsArmed()) {
        // One recording of all sources ends as a whole, as at low disk
        // space; the armed state goes too, so that no next recording is
        // prepared on a drive that fails.
        FinishRecordingStop();
    } else {
        // A source recorded on its own: the others' recordings go on.
        const auto k = static_cast<std::size_t>(source);
        StopRecordingSource(source);
        // This path does not go through StopSource, so the entry is set here: a stop time reported
        // later must not stop and log the source again. The line with the failure already serves
        // as its stop line.
        stopLogged_[k] = true;
        if (engines_.VideoConfiguration() == kConfigCameras) {
            if (!engines_.PhotometryMode() && engines_.IsTriggerBoxOpen()) engines_.StopBoxPulses(source);
            if (IsStartDelayRunning(source)) ArmStartDelaySource(source, false);
        }
        window_.Redraw();
    }
    char text[1024];
    std::snprintf(text, sizeof text,
                  "C153 Recording \"%s\" stopped since its video file could not be written in %s. \n The frames "
                  "recorded before are kept. Please check that the recording drive is connected and not full, then "
                  "record again.",
                  name.c_str(), folder.c_str());
    window_.ShowBox(text);
}

void RecordingController::OnCloseFailed(int source)
{
    // Tested before LogRecorderFailure, which sets the entry. Afterwards it would be true for the
    // first failure as well, and the box would not be shown.
    if (closeFailureTold_[static_cast<std::size_t>(source)]) return;
    LogRecorderFailure(kEventCloseFailed, source);
    const std::string name = engines_.RecordingName(source);
    const std::string folder = engines_.RecordingFolderOf(source).string();
    char text[1024];
    std::snprintf(text, sizeof text,
                  "C154 Files of recording \"%s\" in %s could not be completed. \n They may be incomplete or still "
                  "writable. Please check the recording drive and the files before using them.",
                  name.c_str(), folder.c_str());
    window_.ShowBox(text);
}

void RecordingController::OnFramesDropped(int source)
{
    // Reported at the first drop of each run: logged once a recording, the
    // count comes with the stop line.
    const auto k = static_cast<std::size_t>(source);
    if (dropsTold_[k]) return;
    dropsTold_[k] = true;
    lines_.LogSourceMessage(source, "C155", "Recording \"%s\" drops frames since the recording drive does not keep up");
}

void RecordingController::OnStopInput(int source)
{
    // Unless an input event is the chosen stop, only the reporting source is stopped. The chosen
    // event stops all sources, provided that its number is not negative and there are input
    // events; otherwise the notice is ignored.
    if (conditions_.stopKind != RecordingStartStop::kAtInputEvent) {
        StopSource(source);
        return;
    }
    if (conditions_.stopInputEvent >= 0 && engines_.InputEventCount() > 0) Stop();
}

void RecordingController::OnStartInput()
{
    // One start per arming. The notice may come late: after a Disarm, a
    // second time for a start already taken (its recorders have not begun
    // writing yet), or between a stop and the preparation of the next
    // recording, whose files are not ready. None of them starts anything.
    if (!IsArmed() || inputStartTaken_ || control_.IsAnySourceRecording() || naming_.NamingDialogOpen()) return;
    const int first = FirstSourceInUse();
    if (first < 0) return;
    // Lets OnRecorderClosedArmed prepare one further recording when this one has closed.
    rearmDone_ = false;
    if (engines_.VideoConfiguration() == kConfigCameras)
        for (int i = 0; i < engines_.SourceCount(); ++i)
            if (engines_.IsEnabled(i) && engines_.IsBehaviour(i)) engines_.RestartCapture(i, true);
    window_.ResetEventStatistics();
    RecordingPanes panes = RecordingStartedPanes(window_.CompactStatusBar());
    // The started panes leave the status pane off; for a start by input it is shown as well.
    panes.status = true;
    window_.SetStatusPanes(panes);
    window_.ClearStatusText();
    window_.Redraw();
    recordingAll_ = true;
    StartRecordingAll();
    // True makes further notices return at the top until the next recording is being prepared or
    // the state is disarmed. False lets the next input try again.
    inputStartTaken_ = recordingAll_;
    // A start that could not start (it said why) adds no session and stays
    // armed with its prepared files for the next input.
    if (!recordingAll_) return;
    naming_.AddSessionsForRecording(-1);
    LogFreeSpace(0 < engines_.SourceCount() && engines_.IsEnabled(0) ? 0 : first);
    LogPerSource(-1, "C141", "Recording \"%s\" started");
}

// Handles a close while the controller itself is not armed. The capture and panes go back to idle
// first; then come the cases of engines that are still armed, of files, and of a camera whose
// engine waits for another recording.
void RecordingController::OnRecorderClosed(int source)
{
    const int config = engines_.VideoConfiguration();
    if (config == kConfigCameras && engines_.IsBehaviour(source)) engines_.RestartCapture(source, false);
    SetIdlePanesWhenNoneRecords(source);
    if (control_.IsNoEngineArmed()) {
        if (window_.CompactStatusBar()) window_.UpdateStatusWidth(IsArmed());
    } else {
        // Some engine is still armed although the controller is not. With the clock or video
        // signal lost, the recordings prepared for it are discarded and the armed flag is passed
        // on as false.
        window_.UpdateStatusWidth(true);
        if (control_.clockLost || control_.videoLost) {
            for (int i = 0; i < engines_.SourceCount(); ++i)
                if (engines_.IsEnabled(i)) engines_.DiscardPrepared(i);
            control_.SetArmedState(false);
        }
    }
    if (config == kConfigFiles) {
        // Stop returns early for files, so their panes, flags and settings are put back here. The
        // window is told last, when that is done and the stop line is written.
        StopRecordingSource(source);
        LogStopped(source, "C142", "Recording \"%s\" stopped (%d dropped frame(s), %d MQU)");
        window_.FileRecordingEnded(source);
    }
    if (engines_.IsEngineArmed(source) && config == kConfigCameras) {
        // The recorder is rearmed only after the naming has prepared new files for it.
        if (naming_.PrepareRecordingFiles(source)) engines_.RearmRecorder(source);
    }
}

// Logs the stop and, after the last close, prepares the next recording of all sources. With
// cameras 0 and 1, the close of 0 returns while 1 still writes or closes; the close of 1 finds no
// other at work and prepares both. Each report still writes its own stop line and puts its capture
// back before that decision.
void RecordingController::OnRecorderClosedArmed(int source)
{
    LogStopped(source, "C142", "Recording \"%s\" stopped (%d dropped frame(s), %d MQU)");
    if (engines_.VideoConfiguration() == kConfigCameras && engines_.IsBehaviour(source))
        engines_.RestartCapture(source, false);
    if (rearmDone_ || !control_.IsNoOtherSourceRecording(source)) return;
    // A recorder that still closes cannot be prepared yet: the next
    // recording is prepared at its own close report, which is still to come.
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (i != source && engines_.IsEnabled(i) && engines_.IsRecorderClosing(i)) return;
    // Set before the preparing, so that another close report cannot prepare a second set of files.
    // OnStartInput and a new arming clear it.
    rearmDone_ = true;
    inputStartTaken_ = false;
    window_.SetStatusPanes(IdlePanes(window_.CompactStatusBar(), true));
    window_.UpdateStatusWidth(true);
    filesPrepared_ = PrepareForArmedStart();
    bool ready = filesPrepared_;
    // One recorder that cannot be rearmed ends the loop, because the next recording needs all of
    // them.
    for (int i = 0; ready && i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) ready = engines_.RearmRecorder(i);
    if (!ready) {
        // Disarm discards the recorders already rearmed, hands the session back if the naming had
        // prepared one, and unlocks the settings. Without it the frame would look armed with
        // nothing ready to start.
        Disarm();
        return;
    }
    for (int i = 0; i < engines_.SourceCount(); ++i)
        if (engines_.IsEnabled(i)) {
            engines_.PrepareSessionData(i);
            engines_.SetEngineArmed(i, true);
        }
    window_.ResetEventStatistics();
    window_.Log("C224", "Waiting to start recording");
}

void RecordingController::OnRecorderStarted(int source, bool all)
{
    if (all && engines_.IsEngineArmed(source) && engines_.IsStandaloneStart(source)) {
        // FirstSourceInUse can give a negative index; the free space is then asked for the source
        // that started.
        LogFreeSpace(FirstSourceInUse() < 0 ? source : FirstSourceInUse());
        LogPerSource(source, "C185", "Standalone recording \"%s\" started");
    }
    SetStartedPanes();
    window_.Redraw();
}

// ---- Remote commands and server messages ---------------------------------------------------

void RecordingController::OnRemoteCommandDiscarded(std::uint64_t command)
{
    if (command == 0)
        window_.Log("C127", "Remote start received and discarded");
    else if (command == 1)
        window_.Log("C129", "Remote pause received and discarded");
    else if (command == 2)
        window_.Log("C128", "Remote stop received and discarded");
    // Other command numbers write no line but still redraw.
    window_.Redraw();
}

// The kind decides how the block is read: '<' brings a file name and '=' a time zero. Other kinds
// are ignored, and the result is 1 in every case.
int RecordingController::OnServerBlock(char kind, std::span<const std::uint8_t> block)
{
    if (kind == '<') {
        const std::string name = ReadServerNameBlock(block);
        // The whole array is set, so IsRenamePending gives true for each source whether it is
        // enabled or not.
        renamePending_.fill(true);
        window_.Log("C186", Format("File name %s received from Vantor Server to rename temp files at the end of "
                                   "recording",
                                   name));
        naming_.ApplyServerFileName(name, true);
    } else if (kind == '=') {
        const std::uint64_t zero = ReadTimeZeroBlock(block);
        // Kept because OnServerTimeZeroNotice brings no number with it and logs this value. The
        // engines get the time zero only in the camera configuration.
        timeZero_ = zero;
        if (engines_.VideoConfiguration() == kConfigCameras)
            for (int i = 0; i < engines_.SourceCount(); ++i)
                if (engines_.IsEnabled(i)) engines_.StoreTimeZero(i, zero);
        char text[128];
        std::snprintf(text, sizeof text, "Recording time zero %" PRIu64 " received from Vantor Server", zero);
        window_.Log("C185", text);
    }
    return 1;
}

void RecordingController::OnServerFileNameNotice()
{
    // The marks are set even if no camera is configured or no source is in use. The notice itself
    // carries no name, so below the name is fetched from the first source in use.
    renamePending_.fill(true);
    if (engines_.VideoConfiguration() != kConfigCameras) return;
    const int first = FirstSourceInUse();
    if (first < 0) return;
    const std::string name = engines_.ServerFileName(first);
    window_.Log("C186",
                Format("File name %s received from Pelmar Server to rename temp files at the end of recording", name));
    naming_.ApplyServerFileName(name, true);
}

// Logs the time zero kept by OnServerBlock and changes nothing, so that block has to come first
// for the line to show its value.
void RecordingController::OnServerTimeZeroNotice()
{
    char text[128];
    std::snprintf(text, sizeof text, "Recording time zero %" PRIu64 " received from Pelmar Server", timeZero_);
    window_.Log("C187", text);
}

}  // namespace brennot::recording
