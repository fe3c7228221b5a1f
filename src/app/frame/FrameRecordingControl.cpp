/*
 * Turns the recording commands, timer ticks and recorder events of the main window into calls on
 * controller_, which was given this object and works back through it on the engines, the panes,
 * the 3D data file, the trigger box and the experiment. What the recorders report returns through
 * OnRecorderEvent, or goes to the remote control when one is there. Naming comes before the
 * outcome: file names and a prepared session are kept per source until the session is added to the
 * experiment or dropped. Per-source flags remember which windows are locked, which engines are
 * armed and which fill-all settings were copied, so that the end of a recording undoes just what
 * its start did. In several methods a negative source stands for all sources.
 */
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameReconstruction.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <system_error>

#include "app/frame/AppContext.h"
#include "app/frame/FrameRemoteControl.h"
#include "app/frame/PaneIds.h"
#include "app/frame/RecordingForms.h"
#include "app/frame/StartupChecks.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/recorder/ChannelRecorder.h"
#include "engine/sources/SourceChannel.h"
#include "experiments/ExperimentFiles.h"
#include "settings/SettingRecord.h"
#include "settings/StructSetSettingsBuilder.h"
#include "settings/StructSetSettingsReader.h"

namespace brennot::frame {

namespace {

constexpr int kRecordingMessagePane = 50158;  // the status bar's recording message

// The DVR commands.
constexpr int kCmdArm = 32812, kCmdRecord = 32813, kCmdPause = 32814, kCmdStop = 32815;
// The position of an id in the three source tables below is its source index, so the order of the
// entries matters. The ids are not evenly spaced, which is why they are looked up and not
// computed.
constexpr int kCmdFileRecord = 32938;
constexpr int kCmdConditions = 33278;
constexpr int kCmdEquipment = 32830;
constexpr int kSourceRecord[] = {33147, 33152, 33158, 33163, 33172, 33177, 33182, 33187};
constexpr int kSourcePause[] = {33148, 33154, 33159, 33164, 33173, 33178, 33183, 33188};
constexpr int kSourceStop[] = {33149, 33155, 33160, 33165, 33174, 33179, 33184, 33189};

// Gives the zero-based source of a per-source command, or -1 for an id that is not in the table.
// For example, 33158 stands third in kSourceRecord and gives 2, the third source.
int IndexIn(const int (&ids)[8], int id)
{
    for (int i = 0; i < 8; ++i)
        if (ids[i] == id) return i;
    return -1;
}

}  // namespace

// The namer and the controller receive a reference to this object while it is still being built,
// so their constructors must not call back into it.
FrameRecordingControl::FrameRecordingControl(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core),
      app_(app),
      ports_(ports),
      namer_(*this),
      controller_(app.control, app.engine.events.schedule, *this, *this, namer_)
{
    controller_.title = kProgramTitle;
}

void FrameRecordingControl::SetRemoteControl(bool remote)
{
    // Both flags have to change together: RecordingFolder() reads the controller's, while the
    // namer goes by its own copy.
    controller_.remoteControl = remote;
    namer_.remoteControl = remote;
}

ChannelEngine* FrameRecordingControl::EngineOf(int source) const
{
    // Null when the slot is missing or has no engine. Callers test the result and then do nothing
    // or return a neutral value, so a source without an engine is not an error here.
    SourceChannel* slot = app_.channels.Slot(source);
    return slot ? slot->Engine() : nullptr;
}

// ---- Commands ------------------------------------------------------------------------------

bool FrameRecordingControl::HandleCommand(int id)
{
    // True means that the id belongs to the recording commands, not that the action succeeded; an
    // id found neither here nor in the source tables is left to the caller with false.
    switch (id) {
    case kCmdArm:
        // Arming is the one command here that takes a different path when a remote control exists;
        // record, pause and stop go to the controller in both cases.
        if (FrameRemoteControl* remote = core_.RemoteControl())
            remote->Control().Arm();
        else
            controller_.Arm();
        return true;
    case kCmdRecord: controller_.Record(); return true;
    case kCmdPause:
        // The pause is noted with -1, for all sources, before the controller acts, so whatever the
        // pause sets off already finds the note. RequestPause adds a note for the single source.
        core_.StatusRefresh().NoteOwnPause(-1);
        controller_.Pause();
        return true;
    case kCmdStop: controller_.Stop(); return true;
    case kCmdFileRecord: RecordFiles(); return true;
    case kCmdConditions: EditStartStopConditions(); return true;
    case kCmdEquipment: EditExternalEquipment(); return true;
    default: break;
    }
    // The lookup result is the source index itself. Id 33164, for instance, fails in the record
    // table, is found fourth in the pause table and pauses source 3.
    if (const int k = IndexIn(kSourceRecord, id); k >= 0) {
        controller_.RecordSource(k);
        return true;
    }
    if (const int k = IndexIn(kSourcePause, id); k >= 0) {
        controller_.PauseSource(k);
        return true;
    }
    if (const int k = IndexIn(kSourceStop, id); k >= 0) {
        controller_.StopSource(k);
        return true;
    }
    return false;
}

void FrameRecordingControl::RecordFiles()
{
    // The two playback callbacks may be unset, and calling an empty std::function throws, so each
    // is tested first. Playback is stopped before the play states below are changed.
    if (stopFilePlayback) stopFilePlayback();
    // Every enabled file source records from where it stands.
    auto setPlayState = [this](int state) {
        for (int i = 0; i < FrameCore::kSourceCount; ++i) {
            SourceChannel* slot = app_.channels.Slot(i);
            // Passes over slots without an engine, sources whose input is not a file and files
            // that are not enabled; their play state stays as it is.
            if (!slot || !slot->Engine() || slot->GetInputKind() != kInputFile || !app_.channels.IsFileEnabled(i))
                continue;
            ChannelEngine& e = *slot->Engine();
            std::lock_guard<ChannelEngine> guard(e);
            // Tracking is reset under the same engine lock and before the play state changes, so
            // the first frame recorded does not continue the tracking of an earlier playback.
            // Going back to stopped needs no reset.
            if (state == kPlayRecordingFromFile) e.Tracking().ResetTracking();
            e.Files().SetFilePlayState(state);
        }
    };
    // Read once, before a play state is touched. With a source at its end the states stay
    // unchanged, yet the controller is still called and told so, and the same value decides below
    // whether there is something to undo.
    const bool atEnd = app_.channels.AnyFileSourceAtEnd();
    if (!atEnd) setPlayState(kPlayRecordingFromFile);
    if (controller_.RecordFiles(atEnd)) {
        if (startFileRecordingPlayback) startFileRecordingPlayback();
        return;
    }
    // The controller refused the recording: the sources set to record from file above go back to
    // stopped. Without this they would stay in the recording play state although no recording
    // runs.
    if (!atEnd) setPlayState(kPlayStopped);
}

void FrameRecordingControl::OnRecorderEvent(std::uint64_t code, std::int64_t source)
{
    // The recorder posts the size limit as the unsigned form of -1.
    const std::int64_t signedCode = code == recorder_message::kSmallVolumeCapReached ? -1
                                                                                     : static_cast<std::int64_t>(code);
    // The source arrives as a 64-bit message value. It is checked before it indexes recordedIn_ or
    // is narrowed to int, and an event for no known source is dropped.
    if (source < 0 || source >= FrameCore::kSourceCount) return;
    // A close is handled in the configuration its recording ran in, even
    // when it is told after a switch (a stop, then at once Files).
    const auto k = static_cast<std::size_t>(source);
    // Remembered per source at the start, because the close may be told after the program has
    // switched between cameras and files.
    if (signedCode == recording::kEventStarted) recordedIn_[k] = app_.channels.VideoConfiguration();
    // Sets closingIn_ back to -1 on each way out of the method, the early returns of the remote
    // branch and an exception included. A value left behind would make VideoConfiguration() go on
    // answering with the configuration of a recording that is over.
    struct ClosingIn {
        int& slot;
        ~ClosingIn() { slot = -1; }
    } closing{closingIn_};
    if (signedCode == recording::kEventClosed) {
        // From here to the end of the method VideoConfiguration() answers with the configuration
        // of the start. A recording begun with cameras and closed after a switch to files is thus
        // still finished as a camera recording. The stored value is used up, so a close without a
        // start finds -1 and gets the present configuration.
        closingIn_ = recordedIn_[k];
        recordedIn_[k] = -1;
    }
    // Under the recording system's control the starts and closes take the
    // remote steps.
    if (FrameRemoteControl* remote = core_.RemoteControl()) {
        // Starts and closes end in this branch and do not reach the controller's own handler, so
        // the notices of the source are cleared here. Other codes, such as the size limit, fall
        // through to the controller even under remote control.
        if (signedCode == recording::kEventStarted) {
            controller_.ClearRecorderNotices(static_cast<int>(source));
            remote->Control().OnRecorderStarted(static_cast<int>(source));
            return;
        }
        if (signedCode == recording::kEventClosed) {
            remote->Control().OnRecorderClosed(static_cast<int>(source));
            RefreshSettingsWindows();
            RefreshSessionDurations();
            return;
        }
    }
    // The controller comes first because its handling of the close is what unlocks the windows;
    // refreshed earlier, the panes would still be drawn as locked.
    controller_.OnRecorderEvent(signedCode, static_cast<int>(source));
    // The windows unlocked at the stop still showed the recorder writing;
    // the session's duration is in its closed track file.
    if (signedCode == recording::kEventClosed) {
        RefreshSettingsWindows();
        RefreshSessionDurations();
    }
}

void FrameRecordingControl::RefreshSessionDurations()
{
    if (ports_.IsPaneOpen(kPaneSessions)) ports_.RefreshPane(kPaneSessions);
}

void FrameRecordingControl::OnRecorderEventWhileClosing(std::uint64_t code, std::int64_t source)
{
    // While the program closes, a recorder event is only logged: no window is refreshed, no
    // session added and no configuration remembered.
    if (source < 0 || source >= FrameCore::kSourceCount) return;
    controller_.LogRecorderFailure(static_cast<std::int64_t>(code), static_cast<int>(source));
}

void FrameRecordingControl::OnTimer(int id)
{
    // One range covers the countdown for all sources and the eight countdowns of single sources.
    // It relies on the id for all standing below the first source id, with no foreign timer id
    // between them.
    if (id >= recording::kTimerStartDelayAll && id <= recording::kTimerStartDelayFirst + 7)
        controller_.OnCountdownTick(id);
}

void FrameRecordingControl::EditStartStopConditions()
{
    std::vector<std::string> events;
    {
        // The names are copied and the lock is released before the form opens, so the events stay
        // usable for other threads while the user edits.
        std::lock_guard<platform::RecursiveLock> guard(app_.engine.events.Lock());
        for (const auto& e : app_.engine.events.inputEvents) events.push_back(e->name);
    }
    const settings::SettingsContext ctx = core_.Settings();
    StartStopForm form(settings::GetRecordingConditions(ctx), std::move(events));
    // The form works on a copy of the conditions, so leaving it without confirming changes and
    // saves nothing.
    if (!ports_.EditStartStopConditions(form)) return;
    // Each value through its record's set path, which re-arms the conditions.
    settings::SetRecordingConditions(ctx, form.copy);
    core_.SettingsFiles().SaveSettingsRecord(settings::setting::kStartCondition.binaryRecord);
}

void FrameRecordingControl::EditExternalEquipment()
{
    EquipmentForm form(core_.frameState.equipment);
    if (!ports_.EditExternalEquipment(form)) return;
    core_.SourceModes().ApplyExternalEquipment(form.choice);
    core_.LogBoth("C106", "External equipment now configured as \"%s\"", form.choice.c_str());
}

bool FrameRecordingControl::StartPending(int source) const
{
    // A running countdown for all sources counts as pending for each source, whatever source is
    // asked for.
    return controller_.IsStartDelayAllRunning() || controller_.IsStartDelayRunning(source);
}

const recording::RecordingFileNames& FrameRecordingControl::NamesOf(int source) const
{
    // An index outside 0 to 7, such as the -1 for all sources, yields a shared empty set and not
    // an error. The result is a reference: for a valid source, the next SetRecorderNames changes
    // what the holder sees.
    static const recording::RecordingFileNames kNone;
    return source >= 0 && source < 8 ? names_[static_cast<std::size_t>(source)] : kNone;
}

const recording::RecordingFileNames& FrameRecordingControl::FinalNamesOf(int source) const
{
    static const recording::RecordingFileNames kNone;
    return source >= 0 && source < 8 ? finalNames_[static_cast<std::size_t>(source)] : kNone;
}

// ---- Window --------------------------------------------------------------------------------

void FrameRecordingControl::ShowBox(const std::string& text, const std::string& caption)
{
    if (caption.empty())
        ports_.ShowMessage(text);
    else
        ports_.ShowCaptionedMessage(text, caption);
}

void FrameRecordingControl::Log(const char* code, const std::string& text)
{
    // A null or empty code means a line without a code, which is written to both logs here instead
    // of through LogBoth. The text is passed as an argument of "%s", so a percent sign in a file
    // name is not read as a format.
    if (code && *code) {
        core_.LogBoth(code, "%s", text.c_str());
        return;
    }
    app_.log.SetLocation("mainfrm", __LINE__, 0);
    app_.log.Write("%s", text.c_str());
    app_.captureLog.LogCoded("", "%s", text.c_str());
}

void FrameRecordingControl::LockSettingsWindows()
{
    // The fill-all settings are copied before the windows are locked, because locked windows draw
    // without them. The flag is set before the refresh, so that a pane asking
    // SettingsWindowsLocked() while it refreshes gets the new answer.
    for (int i = 0; i < FrameCore::kSourceCount; ++i) CopyFillAll(i);
    windowsLocked_ = true;
    ports_.LockTrackerWindows(-1, true);
    RefreshSettingsWindows();
}

void FrameRecordingControl::RestoreFillAll(int source)
{
    ChannelEngine* e = EngineOf(source);
    // Acts only on a source whose setting was copied, and clears the mark so that the next
    // recording copies afresh. A second unlock therefore leaves the drawing alone.
    if (!e || !fillAllCopied_[static_cast<std::size_t>(source)]) return;
    fillAllCopied_[static_cast<std::size_t>(source)] = false;
    std::lock_guard<ChannelEngine> guard(*e);
    e->Display().SetFillAllObjects(e->Display().GetFillAllObjectsSetting());
}

void FrameRecordingControl::UnlockSettingsWindows()
{
    windowsLocked_ = false;
    // Unlocking everything also drops the locks of single sources; otherwise
    // SettingsWindowsLocked() would stay true after a recording that had locked a source by
    // itself.
    sourceWindowsLocked_.fill(false);
    for (int i = 0; i < FrameCore::kSourceCount; ++i) RestoreFillAll(i);
    ports_.LockTrackerWindows(-1, false);
    RefreshSettingsWindows();
}

void FrameRecordingControl::LockSourceSettings(int source)
{
    // The lock for all sources is the separate flag windowsLocked_, so a negative index is not
    // taken as "all" here.
    if (source < 0 || source >= 8) return;
    CopyFillAll(source);
    sourceWindowsLocked_[static_cast<std::size_t>(source)] = true;
    ports_.LockTrackerWindows(source, true);
    RefreshSettingsWindows();
}

void FrameRecordingControl::UnlockSourceSettings(int source)
{
    if (source < 0 || source >= 8) return;
    sourceWindowsLocked_[static_cast<std::size_t>(source)] = false;
    RestoreFillAll(source);
    // The recording of all file sources ends source by source: the last
    // one to stop unlocks the windows of all.
    if (app_.control.IsNoOtherSourceRecording(source)) windowsLocked_ = false;
    ports_.LockTrackerWindows(source, false);
    RefreshSettingsWindows();
}

void FrameRecordingControl::LockExperimentBoundSettings(int source)
{
    // Neither windowsLocked_ nor a source's lock flag changes here; the tracker windows are told
    // false and the panes are refreshed. The global pane is refreshed even for an index outside 0
    // to 7, which ends the method before it is used in the pane tables.
    ports_.LockTrackerWindows(source, false);
    ports_.RefreshPane(kPaneGlobalConfig);
    if (source < 0 || source >= 8) return;
    const auto k = static_cast<std::size_t>(source);
    ports_.RefreshPane(kSourcePanes[k]);
    if (app_.channels.IsPhotometrySourceAt(source)) ports_.RefreshPane(kPhotometryVisualPanes[k]);
}

bool FrameRecordingControl::SettingsWindowsLocked() const
{
    // True as soon as one source is locked, so it serves for settings shared by the sources.
    // SourceSettingsLocked() is the narrower question for a single source.
    if (windowsLocked_) return true;
    for (bool locked : sourceWindowsLocked_)
        if (locked) return true;
    return false;
}

bool FrameRecordingControl::SourceSettingsLocked(int source) const
{
    return windowsLocked_ || (source >= 0 && source < 8 && sourceWindowsLocked_[static_cast<std::size_t>(source)]);
}

void FrameRecordingControl::RefreshSettingsWindows()
{
    // A window not made yet takes the lock when it is made.
    ports_.RefreshPane(kPaneGlobalConfig);
    for (int pane : kSourcePanes) ports_.RefreshPane(pane);
    // The scene, sequence and events panes' items follow the lock (read-only
    // while it holds; a source's end of recording may free the others' too).
    for (const SourcePaneIds* table : {&kScenePanes, &kZoneSequencePanes, &kTrackingEventPanes})
        for (int pane : *table) ports_.RefreshPane(pane);
}

void FrameRecordingControl::EndRecordingSystemArmed()
{
    if (FrameRemoteControl* remote = core_.RemoteControl()) remote->Control().EndArmed();
}

void FrameRecordingControl::SetStatusPanes(const recording::RecordingPanes& panes) { ports_.SetRecordingPanes(panes); }

void FrameRecordingControl::ClearStatusText() { ports_.SetStatusText(kRecordingMessagePane, std::string()); }

void FrameRecordingControl::UpdateStatusWidth(bool armed) { ports_.UpdateRecordingStatusWidth(armed); }

bool FrameRecordingControl::CompactStatusBar() const { return core_.frameState.shrunk; }

void FrameRecordingControl::Redraw() {}

void FrameRecordingControl::PrepareViewsForRecording(int source)
{
    // Edit selections are forgotten in all views even when one source starts; only the copying of
    // the fill-all setting is limited to that source.
    ports_.ForgetEditSelections();
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (source < 0 || i == source) CopyFillAll(i);
}

void FrameRecordingControl::CopyFillAll(int source)
{
    // The recording reports the fill-all drawing the source has as it
    // starts (before its locked windows draw without it); the unlock gives
    // the drawing that setting back.
    ChannelEngine* e = EngineOf(source);
    // The first copy wins until RestoreFillAll clears the mark. When PrepareViewsForRecording(-1)
    // has copied source 0, a later LockSettingsWindows() returns here for that source, and the
    // value copied before the lock is not overwritten by the one of the locked drawing.
    if (!e || fillAllCopied_[static_cast<std::size_t>(source)]) return;
    fillAllCopied_[static_cast<std::size_t>(source)] = true;
    std::lock_guard<ChannelEngine> guard(*e);
    e->Display().SetRecordedFillAll(e->Display().IsFillAllContours());
}

bool FrameRecordingControl::ArenaBeingEdited(int source) const { return ports_.IsArenaBeingEdited(source); }

bool FrameRecordingControl::WizardOpen() const { return ports_.IsPaneOpen(kPaneWizard); }

void FrameRecordingControl::SaveSettings()
{
    if (app_.experiments.CurrentExperiment()) core_.SettingsFiles().SaveExperimentSettings();
}

void FrameRecordingControl::ResetEventStatistics()
{
    if (ports_.IsPaneOpen(kPaneEventStatistics)) ports_.ClearAllStatistics();
}

void FrameRecordingControl::ResetPhotometryGraphs(int source) { ports_.ResetPhotometryGraphs(source); }

void FrameRecordingControl::SessionCompleted(int /*source*/, bool allSessionsDone)
{
    if (ports_.IsPaneOpen(kPaneSessions)) ports_.RefreshPane(kPaneSessions);
    if (allSessionsDone && ports_.IsPaneOpen(kPaneGroupTrack)) ports_.RefreshPane(kPaneGroupTrack);
}

void FrameRecordingControl::FileRecordingEnded(int source)
{
    if (ChannelEngine* e = EngineOf(source)) {
        e->Files().SetFilePlayState(kPlayStopped);
        e->Files().SetFileRunning(false);
    }
    // The editing controls come back only when some open file has no recorded data, and only if
    // their pane is open.
    if (ports_.IsPaneOpen(kPaneVideoEdit))
        ports_.EnableVideoEditControls(core_.Playback().AnyOpenFileWithoutRecordedData());
}

void FrameRecordingControl::StartTimer(int id, int milliseconds) { ports_.StartFrameTimer(id, milliseconds); }

void FrameRecordingControl::KillTimer(int id) { ports_.KillFrameTimer(id); }

bool FrameRecordingControl::HasExperiment() const { return app_.experiments.CurrentExperiment() != nullptr; }

// A negative overlay number is turned into 0, so callers can use the result without testing for
// "none".
int FrameRecordingControl::CurrentOverlay() const { return std::max(0, app_.experiments.GetCurrentOverlay()); }

bool FrameRecordingControl::ExperimentHasSessions() const { return app_.experiments.CurrentExperimentHasSessions(); }

// ---- Engines -------------------------------------------------------------------------------

int FrameRecordingControl::VideoConfiguration() const
{
    // While a close event is being handled, the configuration its recording started in takes the
    // place of the present one. Methods here that depend on cameras or files should ask this
    // method and not app_.channels, or a late close would be treated as the wrong kind.
    return closingIn_ >= 0 ? closingIn_ : app_.channels.VideoConfiguration();
}

bool FrameRecordingControl::IsEnabled(int source) const
{
    SourceChannel* slot = app_.channels.Slot(source);
    // Enabled means more than the user's switch: the slot must have an engine and some input as
    // well. The switch is asked last, after the slot is known to exist.
    return slot && slot->Engine() && slot->GetInputKind() != kInputNone && app_.channels.IsSourceEnabled(source);
}

bool FrameRecordingControl::IsBehaviour(int source) const
{
    SourceChannel* slot = app_.channels.Slot(source);
    // Looks only at the kind of the slot. A source that is switched off or has no engine can still
    // be a behaviour source, so combine this with IsEnabled() to find the ones that record.
    return slot && !slot->IsPhotometrySource();
}

bool FrameRecordingControl::IsRetrackingFiles() const { return app_.channels.IsRetrackingFiles(); }

std::filesystem::path FrameRecordingControl::RecordingFolder() const
{
    // The experiment's folder applies to local recordings only. Under remote control, or with no
    // experiment open, files go to the data folder of the frame state.
    if (!controller_.remoteControl) {
        if (const HZN_Experiment* e = app_.experiments.CurrentExperiment())
            return ExperimentPaths(app_.experiments.Root(), e->name).folder;
    }
    return core_.frameState.dataFolder;
}

bool FrameRecordingControl::HasEnoughDiskSpace(int source)
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return false;
    EngineRecording& r = e->Recording();
    // The folder has to be set before the volume is checked, since the check concerns the place
    // the recording would go to. A recorder already prepared or writing keeps its folder; moving
    // it then would part the folder from the files in use.
    if (!r.IsRecorderPreparedOrWriting()) r.SetRecordingFolder(RecordingFolder());
    return r.CheckRecordingVolume() && r.GetRecordableSpace() > 0;
}

bool FrameRecordingControl::IsRecorderReady(int source) const
{
    ChannelEngine* e = EngineOf(source);
    return e && e->Recording().IsRecorderPreparedOrWriting();
}

bool FrameRecordingControl::IsRecorderWriting(int source) const
{
    ChannelEngine* e = EngineOf(source);
    return e && e->Recording().IsRecorderWriting();
}

bool FrameRecordingControl::IsRecorderClosing(int source) const
{
    ChannelEngine* e = EngineOf(source);
    return e && e->Recording().IsRecorderClosing();
}

bool FrameRecordingControl::IsRecorderPaused(int source) const
{
    ChannelEngine* e = EngineOf(source);
    return e && e->Recording().IsRecorderPaused();
}

bool FrameRecordingControl::PrepareRecorder(int source)
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return false;
    // The record set of the source's settings goes into the video's header.
    settings::HandSettingsSetToRecorder(core_.Settings(), source);
    return e->Recording().PrepareRecordingFiles() == kPrepareReady;
}

bool FrameRecordingControl::RearmRecorder(int source)
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return false;
    // Handed over again at each rearm, so the next recording carries the settings in force now and
    // not those of the earlier preparation.
    settings::HandSettingsSetToRecorder(core_.Settings(), source);
    return e->Recording().RearmRecording() == kPrepareReady;
}

void FrameRecordingControl::DiscardPrepared(int source)
{
    if (ChannelEngine* e = EngineOf(source)) e->Recording().DropPreparedRecording();
}

void FrameRecordingControl::RequestStartAll()
{
    // Marks the 3D data file as belonging to a recording. SetThreeDDataFileName clears the mark,
    // and SetEngineArmed deletes the file only while it is clear: armed and then disarmed, the
    // file goes; armed, started and then disarmed, it stays.
    threeDRecorded_ = true;
    core_.Recording().BeginRecording();
}

void FrameRecordingControl::RequestStart(int source)
{
    threeDRecorded_ = true;
    ChannelEngine* e = EngineOf(source);
    if (!e) return;
    // A prepared recorder received its settings in PrepareRecorder. Only a start without
    // preparation has to hand them over here, before StartRecordingNow makes use of them.
    if (!e->Recording().IsRecorderPreparedOrWriting()) settings::HandSettingsSetToRecorder(core_.Settings(), source);
    // The strobe goes on before the recording starts, and RequestStop turns it off only after the
    // stop, so the strobe spans the whole recording.
    if (SourceChannel* slot = app_.channels.Slot(source)) slot->SetRecordingStrobe(true);
    e->Recording().StartRecordingNow();
}

void FrameRecordingControl::RequestStop(int source)
{
    // There is one 3D data file for all cameras, so the stop of a single source closes it. This
    // comes before the engine test and happens even for a source without an engine.
    core_.Reconstruction3D().CloseDataFile();
    ChannelEngine* e = EngineOf(source);
    if (!e) return;
    e->Recording().StopRecording();
    if (SourceChannel* slot = app_.channels.Slot(source)) slot->SetRecordingStrobe(false);
}

void FrameRecordingControl::RequestPause(int source)
{
    core_.StatusRefresh().NoteOwnPause(source);
    if (ChannelEngine* e = EngineOf(source)) e->Recording().PauseRecording();
}

void FrameRecordingControl::RequestResume(int source)
{
    core_.StatusRefresh().NoteOwnPause(source);
    if (ChannelEngine* e = EngineOf(source)) e->Recording().ResumeRecording();
}

void FrameRecordingControl::SetRecordingFlag(int source, bool on)
{
    if (ChannelEngine* e = EngineOf(source)) e->Recording().SetRecording(on);
}

void FrameRecordingControl::SetEngineArmed(int source, bool armed)
{
    if (source < 0 || source >= 8) return;
    // Remembered here even when the source has no engine, so IsEngineArmed() repeats what was last
    // asked for, not what the engine reports.
    engineArmed_[static_cast<std::size_t>(source)] = armed;
    // Leaving the armed state removes a 3D data file that no recording has used. The file is
    // shared, so the first source disarmed deletes it, and for the following sources
    // DataFileOpen() should no longer hold.
    if (!armed && !threeDRecorded_ && core_.Reconstruction3D().Metr().DataFileOpen())
        core_.Reconstruction3D().DeleteDataFile();
    ChannelEngine* e = EngineOf(source);
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    // Set under the engine's lock, as the frame side may be working with the same engine. The
    // latch released below belongs to all sources together, not to this engine.
    e->Source().SetStartArmedByInput(armed);
    // The next input start must find the latch open.
    if (armed) app_.engine.recording.startLatch.store(false);
}

bool FrameRecordingControl::IsEngineArmed(int source) const
{
    return source >= 0 && source < 8 && engineArmed_[static_cast<std::size_t>(source)];
}

recording::RecordingCounts FrameRecordingControl::Counts(int source) const
{
    recording::RecordingCounts c;
    ChannelEngine* e = EngineOf(source);
    if (!e) return c;
    // The recorder may not exist yet. The counts then keep their initial values, so callers need
    // no separate test.
    if (const ChannelRecorder* r = e->Recording().Recorder()) {
        c.droppedFrames = static_cast<int>(r->GetDroppedFrameCount());
        c.mqu = r->GetLargestBacklog();
    }
    return c;
}

double FrameRecordingControl::FreeSpace(int source)
{
    ChannelEngine* e = EngineOf(source);
    return e ? static_cast<double>(e->Recording().GetRecordableSpace()) : 0.0;
}

std::string FrameRecordingControl::RecordingName(int source) const
{
    const recording::RecordingFileNames& n = NamesOf(source);
    // The name the source was last given comes first. Without one, the name is built from the kind
    // of input and a number counted from 1: source 2 becomes "Camera 3", or "File 3" when files
    // are in use. During a close the kind is that of the recording being closed.
    if (!n.video.empty()) return recording::StripExtension(n.video);
    const bool files = VideoConfiguration() == kVideoConfigFiles;
    return (files ? "File " : "Camera ") + std::to_string(source + 1);
}

std::filesystem::path FrameRecordingControl::RecordingFolderOf(int source) const
{
    // The folder the last naming gave the source (the first one in use for
    // all), else where a recording would go now.
    if (source < 0)
        for (int i = 0; i < FrameCore::kSourceCount && source < 0; ++i)
            if (IsEnabled(i)) source = i;
    // If no source is enabled, the index is still -1 here. NamesOf(-1) then gives the empty set,
    // and the answer falls through to the general recording folder.
    const recording::RecordingFileNames& n = NamesOf(source);
    if (source >= 0 && !n.folder.empty()) return n.folder;
    return RecordingFolder();
}

// The namespace is needed: inside the class the plain name finds this member, which takes no
// arguments, and hides the free function of the same name.
void FrameRecordingControl::ResetAllEvents() { brennot::ResetAllEvents(app_.engine, true); }

void FrameRecordingControl::StoreTimeZero(int source, std::uint64_t timeZero)
{
    // Every camera in use learns that the time zero came; the recordings
    // and the event words take it from the engines.
    if (ChannelEngine* e = EngineOf(source)) e->Recording().SetTimeZero(timeZero);
}

std::string FrameRecordingControl::ServerFileName(int /*source*/) const
{
    return core_.Recording().RemoteLink().serverFileName;
}

bool FrameRecordingControl::ThreeDDataFileWanted() const
{
    // The enabled sources are counted, not the highest index: with sources 0, 1 and 3 enabled,
    // DataFileWanted is asked about 3 cameras.
    if (VideoConfiguration() != kVideoConfigCameras) return false;
    int cameras = 0;
    for (int s = 0; s < 8; ++s) cameras += IsEnabled(s) ? 1 : 0;
    return core_.Reconstruction3D().DataFileWanted(cameras);
}

void FrameRecordingControl::SetThreeDDataFileName(const std::filesystem::path& path)
{
    // An empty path leaves the previous name and file as they are. A relative path is placed under
    // RecordingFolder(), so the 3D file lands beside the recordings and not in the working
    // directory.
    if (path.empty()) return;
    const std::filesystem::path file = path.is_absolute() ? path : RecordingFolder() / path;
    FrameReconstruction& rec = core_.Reconstruction3D();
    rec.SetDataFileName(file.string());
    // A file that cannot be made leaves the live solve writing nothing.
    rec.OpenDataFile();
    // The new file counts as unused until RequestStart or RequestStartAll sets the flag. Until
    // then, disarming an engine may delete it.
    threeDRecorded_ = false;
}

void FrameRecordingControl::SetThreeDFinalFileName(const std::filesystem::path& path)
{
    core_.Reconstruction3D().SetServerFileName(path.string());
}

bool FrameRecordingControl::UdpHeaderWanted() const { return app_.realTime.IsOpen(); }

void FrameRecordingControl::SetUdpHeaderFileName(const std::filesystem::path& path)
{
    if (path.empty()) return;
    const std::filesystem::path file = path.is_absolute() ? path : RecordingFolder() / path;
    std::string error;
    // The description is written at once, using the layout in force now. A failure is logged and
    // not returned, so the recording is not held up by it.
    if (!recording::WritePacketDescription(file, app_.realTime.Layout(), &error))
        core_.LogBoth("C518", "%s", error.c_str());
}

bool FrameRecordingControl::IsTriggerBoxOpen() const
{
    std::lock_guard<platform::RecursiveLock> guard(app_.triggerBox.Lock());
    return app_.triggerBox.IsOpen();
}

bool FrameRecordingControl::PhotometryMode() const { return core_.photometryMode; }

void FrameRecordingControl::StartBoxPulses(int source)
{
    // One lock spans the test and the calls below, so the box cannot be closed by another holder
    // of this lock in between.
    std::lock_guard<platform::RecursiveLock> guard(app_.triggerBox.Lock());
    if (!app_.triggerBox.IsOpen()) return;
    if (source < 0) {
        // Every camera's recording counts its frames from the start.
        app_.triggerBox.RestartFrameCounter();
        app_.triggerBox.StartRecordingOutputs();
    } else
        app_.triggerBox.StartRecordingOutputs(source);
}

void FrameRecordingControl::StopBoxPulses(int source)
{
    std::lock_guard<platform::RecursiveLock> guard(app_.triggerBox.Lock());
    if (!app_.triggerBox.IsOpen()) return;
    if (source < 0) {
        // The reverse of the start: the outputs end first, then the counter. The stop of a single
        // source does not touch the counter.
        app_.triggerBox.StopRecordingOutputs();
        app_.triggerBox.StopFrameCounter();
    } else
        app_.triggerBox.StopRecordingOutputs(source);
}

void FrameRecordingControl::ApplyConditions()
{
    RecordingStartStop schedule;
    {
        std::lock_guard<platform::RecursiveLock> guard(app_.engine.events.Lock());
        // The seconds are brought up to date before the copy is taken, so the copy carries them.
        // Arm() then works on the copy after the lock is released, and later edits of the schedule
        // do not reach it until this method runs again.
        app_.engine.events.schedule.UpdateSeconds();
        schedule = app_.engine.events.schedule;
    }
    app_.engine.recording.Arm(schedule);
}

int FrameRecordingControl::InputEventCount() const
{
    std::lock_guard<platform::RecursiveLock> guard(app_.engine.events.Lock());
    return static_cast<int>(app_.engine.events.inputEvents.size());
}

int FrameRecordingControl::InputEventLine(int index) const
{
    std::lock_guard<platform::RecursiveLock> guard(app_.engine.events.Lock());
    const auto& list = app_.engine.events.inputEvents;
    // The list can change between InputEventCount() and this call, since each takes the lock by
    // itself. The index is therefore checked again, and -1 means that there is no such event.
    if (index < 0 || index >= static_cast<int>(list.size())) return -1;
    return list[static_cast<std::size_t>(index)]->inputLine;
}

// ---- Naming --------------------------------------------------------------------------------

bool FrameRecordingControl::Exists(const std::filesystem::path& path) const
{
    // The overload with an error code does not throw for a file system error. A path that cannot
    // be examined counts as not existing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

recording::LocalTime FrameRecordingControl::Now() const
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    recording::LocalTime out;
    // The C library counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become
    // 2000 and 1. The day of the week stays as it is, with 0 for Sunday.
    out.year = t.tm_year + 1900;
    out.month = t.tm_mon + 1;
    out.day = t.tm_mday;
    out.dayOfWeek = t.tm_wday;
    out.hour = t.tm_hour;
    out.minute = t.tm_min;
    out.second = t.tm_sec;
    return out;
}

std::optional<std::string> FrameRecordingControl::AskFileName(const std::filesystem::path& folder,
                                                              const std::string& proposed, bool aviMode)
{
    return ports_.AskRecordingFileName(folder, proposed, aviMode);
}

bool FrameRecordingControl::AskSessionValues(const std::string& title)
{
    // The answers go to dialogValues_ only when the form is confirmed, and SetSession() reads them
    // from there. The question must therefore come before the session is set; a cancelled form
    // leaves the earlier values in place.
    SessionValuesForm form;
    if (const HZN_Experiment* e = app_.experiments.CurrentExperiment()) form.FillFromExperiment(e->templates);
    form.title = title;
    if (!ports_.AskSessionValues(form)) return false;
    dialogValues_.CopyFrom(form.values);
    return true;
}

bool FrameRecordingControl::RecordsAvi(int source) const
{
    ChannelEngine* e = EngineOf(source);
    return e && e->Source().IsRecordAviFile();
}

bool FrameRecordingControl::RecordsDvt(int source) const
{
    ChannelEngine* e = EngineOf(source);
    return e && e->Source().IsRecordDvtFile();
}

bool FrameRecordingControl::IsFileOpen(int source) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return false;
    return e->Files().IsFileOpen();
}

std::string FrameRecordingControl::VideoBaseName(int source) const
{
    ChannelEngine* e = EngineOf(source);
    if (!e) return {};
    // Drops the folder and only the last extension: "day/run.1.avi" gives "run.1".
    return std::filesystem::path(e->Files().GetVideoFileName()).stem().string();
}

bool FrameRecordingControl::IsPhotometrySource(int source) const { return app_.channels.IsPhotometrySourceAt(source); }

bool FrameRecordingControl::IsPhotometryLayout() const
{
    if (!core_.photometryMode) return false;
    // Sources 1 to 3, the second to fourth, must all be photometry sources. Source 0 is not
    // tested, and one that does not match is enough for false.
    for (int i = 1; i <= 3; ++i)
        if (!app_.channels.IsPhotometrySourceAt(i)) return false;
    return true;
}

int FrameRecordingControl::FirstCameraSource() const { return app_.channels.FirstCameraSourceIndex(); }

double FrameRecordingControl::FreeSpace() const { return app_.control.GetFreeSpace(); }

bool FrameRecordingControl::HasDescriptors() const
{
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    return e && !e->templates.values.empty();
}

bool FrameRecordingControl::SessionCommentOption() const { return core_.frameState.sessionCommentDialog; }

std::filesystem::path FrameRecordingControl::ExperimentFolder() const
{
    // Unlike RecordingFolder(), this ignores remote control and gives an empty path when no
    // experiment is open.
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    return e ? ExperimentPaths(app_.experiments.Root(), e->name).folder : std::filesystem::path();
}

int FrameRecordingControl::LastSessionIndex() const
{
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    if (!e) return -1;
    // Session numbers count from 1 and the index from 0. The larger of the stored number and the
    // numbers in the list is taken, so a stored value that lags behind cannot lead to a number
    // already used: stored 4 with a session 6 in the list gives index 5. A stored 0 with no
    // sessions gives -1, the same as no experiment.
    int last = e->lastSessionNumber;
    for (const auto& s : e->sessions) last = std::max(last, s->sessionNumber);
    return std::max(-1, last - 1);
}

void FrameRecordingControl::SetLastSessionIndex(int index)
{
    // The inverse of the step in LastSessionIndex(): index 5 is stored as number 6. Without an
    // experiment there is nowhere to keep it, and the call does nothing.
    if (HZN_Experiment* e = app_.experiments.CurrentExperiment()) e->lastSessionNumber = index + 1;
}

bool FrameRecordingControl::SetRecorderNames(int source, const recording::RecordingFileNames& names)
{
    ChannelEngine* e = EngineOf(source);
    if (!e || source < 0 || source >= 8) return false;
    // Kept before the recorder is asked, so NamesOf() returns these names even if the recorder
    // refuses them and the method returns false.
    names_[static_cast<std::size_t>(source)] = names;
    EngineRecording& r = e->Recording();
    // The folder is set before the file names, which are meant for it. An empty folder keeps the
    // one the engine has.
    if (!names.folder.empty()) r.SetRecordingFolder(names.folder);
    bool ok = r.SetOutputFileNames(names.video, names.data, names.inputEvent);
    // The call stands to the left of && on purpose: the track file name is set even when the other
    // names were refused, and the result is still false if either call failed.
    ok = r.SetTrackFileName(names.dvt) && ok;
    return ok;
}

void FrameRecordingControl::SetSession(int source, const recording::SessionPlan& plan)
{
    if (source < 0 || source >= 8) return;
    // The session is only prepared here. It waits in sessions_ until AddSession() passes it to the
    // experiment or DropSessions() discards it, and a session still waiting for the same source is
    // replaced.
    auto s = std::make_unique<HZN_Trial>();
    s->sessionNumber = plan.sessionNumber;
    s->sourceIndex = static_cast<std::uint16_t>(source);
    s->recordingTime.year = static_cast<std::uint16_t>(plan.created.year);
    s->recordingTime.month = static_cast<std::uint16_t>(plan.created.month);
    s->recordingTime.day = static_cast<std::uint16_t>(plan.created.day);
    s->recordingTime.dayOfWeek = static_cast<std::uint16_t>(plan.created.dayOfWeek);
    s->recordingTime.hour = static_cast<std::uint16_t>(plan.created.hour);
    s->recordingTime.minute = static_cast<std::uint16_t>(plan.created.minute);
    s->recordingTime.second = static_cast<std::uint16_t>(plan.created.second);
    s->videoFile = plan.video;
    s->trackFile = plan.track;
    s->sceneFile = plan.scene;
    s->calibrationFile = plan.calibration;
    s->displayFile = plan.inputEvent;
    // Limited by the number of wavelengths and by 3, so neither a larger nor a smaller
    // kWavelengthCount makes the loop read past the third entry of the plan.
    for (int w = 0; w < kWavelengthCount && w < 3; ++w) {
        s->photometrySources[static_cast<std::size_t>(w)] = plan.photometrySources[w];
        s->photometryFiles[static_cast<std::size_t>(w)] = {plan.photometryVideo[w], plan.photometryFile[w]};
    }
    s->included = true;
    // With the dialog used, the session takes the values confirmed in AskSessionValues();
    // otherwise it gets just a comment variable.
    if (plan.valuesFromDialog)
        s->variables.CopyFrom(dialogValues_);
    else
        s->AddCommentVariable();
    sessions_[static_cast<std::size_t>(source)] = std::move(s);
}

void FrameRecordingControl::AddSessions(int source)
{
    if (source < 0)
        AddRecordedSessions();
    else
        AddSourceSession(source);
}

void FrameRecordingControl::DropSessions(int source)
{
    for (int i = 0; i < FrameCore::kSourceCount; ++i)
        if (source < 0 || i == source) sessions_[static_cast<std::size_t>(i)].reset();
}

void FrameRecordingControl::AddRecordedSessions()
{
    // The naming made a session for each source that records one (the
    // behaviour sources; a photometry session is its behaviour source's).
    bool added = false;
    // AddSession(i) has to stand before the ||. With the operands swapped, the first session added
    // would make the rest of the loop skip its calls, and the later sources' sessions would stay
    // behind.
    for (int i = 0; i < FrameCore::kSourceCount; ++i) added = AddSession(i) || added;
    if (added) RefreshSessionViews();
}

void FrameRecordingControl::AddSourceSession(int source)
{
    if (AddSession(source)) RefreshSessionViews();
}

bool FrameRecordingControl::AddSession(int source)
{
    // True means that a session was waiting, not that the experiment accepted it. A refusal is
    // logged and the session is released all the same, so a second call for this source finds
    // nothing and cannot add it twice.
    if (source < 0 || source >= FrameCore::kSourceCount) return false;
    std::unique_ptr<HZN_Trial>& s = sessions_[static_cast<std::size_t>(source)];
    if (!s) return false;
    std::string error;
    if (!app_.experiments.AddRecordedSession(*s, &error))
        Log("", "Session " + std::to_string(s->sessionNumber) + " could not be added to the experiment: " + error);
    s.reset();
    return true;
}

void FrameRecordingControl::RefreshSessionViews()
{
    ports_.RefreshPane(kPaneExperiments);
    ports_.RefreshPane(kPaneSessions);
}

void FrameRecordingControl::SetFinalNames(int source, const recording::RecordingFileNames& names)
{
    if (source < 0 || source >= 8) return;
    ChannelEngine* e = EngineOf(source);
    if (!e) return;
    {
        // The engine's lock covers just the storing of the names. The pending mark is set
        // afterwards, so whoever sees the mark finds the names already in place.
        std::lock_guard<ChannelEngine> guard(*e);
        finalNames_[static_cast<std::size_t>(source)] = names;
    }
    // The source's files are renamed at their close exactly while it has
    // final names: a name that named nothing leaves nothing pending.
    core_.Recording().SetRenamePending(source, !names.video.empty() || !names.dvt.empty());
}

void FrameRecordingControl::BeginRecording()
{
    // The settings, and for LED tracking the LED selection, are handed over before the beginning
    // is marked, so the recording does not begin with those of an earlier one.
    const settings::SettingsContext ctx = core_.Settings();
    for (int s = 0; s < ctx.SourceCount(); ++s)
        if (ctx.IsSourceInUse(s)) settings::HandSettingsSetToRecorder(ctx, s);
    // A recording tracked by LEDs reconstructs the LEDs each source tracks.
    if (app_.control.GetTrackingMode() == TrackingType::kLed) core_.Calibration().PushLedSelectionTo3D();
    app_.control.MarkRecordingBegin();
}

bool FrameRecordingControl::RestoreRecordingSettings(int source, std::span<const std::uint8_t> block)
{
    settings::RecordingSettingsOptions options;
    options.experimentOpen = core_.Experiments().experimentSelected;
    // Needs both an open experiment and files as the source of the video; with cameras, or without
    // an experiment, it stays false.
    options.filesWithExperiment = core_.Experiments().experimentSelected &&
                                  core_.SourceModes().VideoConfiguration() == kVideoConfigFiles;
    // Every source tracks as the recording did before the source's own
    // settings arrive (tracking by contour, LEDs or markers decides what
    // they mean); a recording that names no tracking type leaves tracking off.
    options.prepareSource = [this](std::optional<TrackingType> trackingType) {
        app_.control.SetTrackingMode(trackingType.value_or(TrackingType::kNone));
    };
    // The value returned must be given back to End3DSettingsRead on each way out. The catch does
    // this with false, for "not applied", and then passes the exception on; without it, a block
    // that throws would leave the 3D settings read open.
    const bool threeDWritten = core_.Begin3DSettingsRead();
    settings::RecordingSettingsResult r;
    try {
        r = settings::ApplyRecordingSettings(core_.Settings(), source, block, options);
    } catch (...) {
        core_.End3DSettingsRead(threeDWritten, false);
        throw;
    }
    core_.End3DSettingsRead(threeDWritten, r.result == settings::StructSetApplyResult::kApplied);
    // The notes are logged before the result is tested, so a refused block also leaves its
    // explanation in the log. Only the refusal itself is shown to the user.
    for (const std::string& note : r.notes) core_.LogBoth("C229", "Recording settings: %s", note.c_str());
    for (const settings::CodedNote& line : r.coded) core_.LogBoth(line.code.c_str(), "%s", line.text.c_str());
    if (r.result != settings::StructSetApplyResult::kApplied) {
        ports_.ShowMessage(r.message);
        return false;
    }
    return true;
}

int FrameRecordingControl::OnServerBlock(char kind, std::span<const std::uint8_t> block)
{
    return controller_.OnServerBlock(kind, block);
}

}  // namespace brennot::frame
