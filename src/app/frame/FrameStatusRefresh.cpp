/*
 * Turns the state of the engines, the recorders and the shared recording control into status bar
 * texts, and carries out what the watchdog decides. Refresh writes the panes first, then hands the
 * watchdog one sample of the first camera source and acts on its report: log lines, stop, boxes,
 * sync check. OnClockSignal reaches the same stop and sync check from the engines' side. Between
 * ticks the object remembers what it last showed or saw, so that the idle line and the pause log
 * lines are written on a change. A pause made by the program has to be noted before the tick that
 * would see it.
 */
#include "app/frame/FrameStatusRefresh.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameTimers.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/ChannelRecorder.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "platform/Volume.h"
#include "recording/control/RecordingNaming.h"

namespace brennot::frame {

namespace {

constexpr int kPaneFrameRate = 50156;
constexpr int kPaneDrops = 50152;
constexpr int kPaneRecordingText = 50158;
constexpr int kPaneRecordingState = 50149;
constexpr int kPaneQueued = 50159;
constexpr int kPaneTiming = 50151;
constexpr int kPaneRecordingEnabled = 50153;
constexpr int kPaneCaptions = 50154;

}  // namespace

// The steady clock does not follow corrections of the system time, so setting the clock cannot
// look like a gap between frames. The core, the context and the ports are kept by reference and
// must outlive this object.
FrameStatusRefresh::FrameStatusRefresh(FrameCore& core, AppContext& app, FramePorts& ports)
    : now([] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }),
      core_(core),
      app_(app),
      ports_(ports),
      watchdog_(app.control)
{
}

// Reads the first camera source alone. When it has no slot, engine or camera, the sample goes back
// with just the configuration and the time filled in, and Refresh then leaves the timing and frame
// rate panes as they are.
recording::WatchdogSample FrameStatusRefresh::Sample() const
{
    recording::WatchdogSample s;
    s.cameraConfiguration = app_.channels.VideoConfiguration() == kVideoConfigCameras;
    s.now = now();
    const int first = app_.channels.FirstCameraSourceIndex();
    SourceChannel* slot = app_.channels.Slot(first);
    if (!s.cameraConfiguration || !slot || !slot->Engine() || !slot->Camera()) return s;
    s.camera = true;
    const EngineFrameStats stats = slot->Engine()->FrameStats();
    // Dropped frames count as taken: 500 processed and 20 dropped give 520. A camera that still
    // delivers to an overloaded engine therefore does not look silent.
    s.framesTaken = stats.cameraFramesProcessed + stats.cameraFramesDropped;
    s.frameCounter = stats.lastCameraCounter;
    s.nominalRate = slot->Engine()->Source().GetCameraFrameRate();
    return s;
}

void FrameStatusRefresh::StopRecordings()
{
    // An armed recording is ended too, although nothing is being written yet. With neither state
    // there is nothing to finish, so a repeated loss does not run the stop again.
    if (!app_.control.IsAnySourceRecording() && !app_.control.IsArmed()) return;
    core_.Recording().Controller().FinishRecordingStop();
}

void FrameStatusRefresh::Refresh()
{
    // Dropped frames of the enabled cameras, and the first source's rates.
    std::uint64_t drops = 0;
    // Without the camera configuration the sum stays 0 and the pane reads "Drops: 0".
    if (app_.channels.VideoConfiguration() == kVideoConfigCameras) {
        for (int i = 0; i < SourceChannels::kSlots; ++i) {
            SourceChannel* slot = app_.channels.Slot(i);
            if (!slot || !slot->Engine() || !app_.channels.IsCameraEnabled(i)) continue;
            if (ChannelRecorder* r = slot->Engine()->Recording().Recorder()) drops += r->GetDroppedFrameCount();
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "Drops: %llu", static_cast<unsigned long long>(drops));
    ports_.SetStatusText(kPaneDrops, text);
    ports_.SetStatusText(kPaneRecordingEnabled, RecordingEnabledText());

    // The recording state, and the frames queued for the writers.
    const recording::AllSourcesControl& control = app_.control;
    const char* state = "Ready to record...";
    // Being armed does not change this text; the captions tell that apart.
    if (control.IsAnySourceRecording()) state = control.AreAllPaused() ? "Recording paused..." : "Recording...";
    ports_.SetStatusText(kPaneRecordingState, state);
    RefreshCaptions();
    // Compared before the watchdog runs, so a stop ordered further down in this tick cannot hide a
    // pause that came before it.
    LogOutsidePauses();
    long long queued = 0;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        // Any enabled source counts here, video files included, unlike the drops above, which are
        // summed for cameras alone.
        if (!slot || !slot->Engine() || !app_.channels.IsSourceEnabled(i)) continue;
        if (ChannelRecorder* r = slot->Engine()->Recording().Recorder()) queued += r->GetBacklog();
    }
    std::snprintf(text, sizeof text, "MQU: %lld", queued);
    ports_.SetStatusText(kPaneQueued, text);

    RefreshRecordedText();

    // One sample serves both the watchdog and the panes, so the nominal rate shown is the one that
    // was judged.
    const recording::WatchdogSample sample = Sample();
    const recording::WatchdogReport report = watchdog_.Tick(sample);
    if (sample.camera) {
        // The frame timing: the measured and the nominal time between
        // frames, in milliseconds; only the label while no frame came.
        const double measured = watchdog_.MeasuredRate();
        // Both rates are divisors and must be above zero. 25 measured and 30 nominal frames per
        // second give "FDM: 40.00/33.33".
        if (measured > 0.0 && sample.nominalRate > 0.0)
            std::snprintf(text, sizeof text, "FDM: %3.2f/%3.2f", 1000.0 / measured, 1000.0 / sample.nominalRate);
        else
            std::snprintf(text, sizeof text, "FDM: ");
        ports_.SetStatusText(kPaneTiming, text);
        std::snprintf(text, sizeof text, "FPS: %3.1f/%3.1f", measured, sample.nominalRate);
        ports_.SetStatusText(kPaneFrameRate, text);
    }
    // The finished text goes through "%s", so a percent sign in it is not taken for a format.
    for (const auto& line : report.lines) core_.LogBoth(line.code.c_str(), "%s", line.text.c_str());
    // The stop comes before the boxes, so a box that waits for an answer cannot hold it up.
    if (report.stopRecordings) StopRecordings();
    for (const std::string& box : report.boxes) ports_.ShowMessage(box);
    if (report.checkSync) CheckRecordingSync();
}

void FrameStatusRefresh::RefreshRecordedText()
{
    const recording::AllSourcesControl& c = app_.control;
    const bool recordingNow = c.IsAnySourceRecording();
    if (recordingNow) {
        // What is recorded, and what room is left: none left, the recorders
        // write no more video.
        const double free = c.GetFreeSpace();
        const std::string recorded = FormatTimeSpan(c.GetMaximumStatus(), 0);
        const std::string line = free > 0.0 ? recorded + " (" + FormatDiskSize(c.GetByteSum()) + ") recorded - est. " +
                                                  FormatTimeSpan(c.GetMinimumStatus(), 0) + " (" +
                                                  FormatDiskSize(free) + ") remaining"
                                            : recorded + " recorded - Video recording disabled";
        ports_.SetStatusText(kPaneRecordingText, line);
        // The share of the room the recording had at its start that it used.
        for (int i = 0; i < SourceChannels::kSlots; ++i) {
            // The first enabled source whose recorder is writing supplies the progress; the break
            // leaves the later ones out.
            SourceChannel* slot = app_.channels.Slot(i);
            ChannelRecorder* r = slot && slot->Engine() && app_.channels.IsSourceEnabled(i)
                                     ? slot->Engine()->Recording().Recorder()
                                     : nullptr;
            if (!r || !r->IsWriting()) continue;
            const std::uint64_t atStart = r->GetRecordableBytesAtStart(), now = r->GetRecordableBytesNow();
            // The minimum keeps the unsigned difference from wrapping when space was freed during
            // the recording. From 200 GB at the start, 150 GB now gives 25 and 250 GB now gives 0.
            // A start of zero counts as fully used, which also avoids dividing by zero.
            const int used = atStart == 0 ? 100
                                          : static_cast<int>(static_cast<double>(atStart - std::min(now, atStart)) *
                                                             100.0 / static_cast<double>(atStart));
            ports_.SetRecordingProgress(used);
            break;
        }
        // IdleText never returns an empty text, so the first idle tick after a recording finds a
        // difference and writes its line.
        idleText_.clear();  // the end of the recording is said
    } else {
        // The message pane keeps what others write there (the current
        // overlay) while nothing records: it is written when what it says
        // changes.
        const std::string idle = IdleText();
        // The comparison is with the last idle text, not with what the pane holds, so a text
        // written there by others stays until the idle text itself changes.
        if (idle != idleText_) ports_.SetStatusText(kPaneRecordingText, idle);
        idleText_ = idle;
    }
}

std::string FrameStatusRefresh::IdleText() const
{
    // Asks for the folder with -1 instead of a source number; the checks below go from the folder
    // to its volume to the room on it.
    const std::filesystem::path folder = core_.Recording().RecordingFolderOf(-1);
    std::error_code ec;
    // With the error code a failed query counts as no directory instead of throwing. No volume is
    // looked up then, and the plain idle text is returned.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return "No files being recorded";
    const std::optional<platform::VolumeInfo> volume = platform::queryVolume(folder);
    if (!volume) return "No free space available - recording disabled";
    // A recording keeps the recorder's reserve free.
    std::uint64_t reserve = 0;
    // The reserve is taken from the first enabled source that has an engine; without a recorder
    // there it stays 0.
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || !app_.channels.IsSourceEnabled(i)) continue;
        if (ChannelRecorder* r = slot->Engine()->Recording().Recorder()) reserve = r->GetSpaceSettings().reserveBytes;
        break;
    }
    // Free space equal to the reserve already counts as none, because a recording could not use
    // any of it.
    if (volume->freeBytes <= reserve) return "No free space - Video recording disabled";
    return "No files being recorded";
}

std::string FrameStatusRefresh::RecordingEnabledText() const
{
    // Each engine disables its recording while the objects it finds are
    // larger than their limit, and allows it again after a run of good
    // frames; the pane names the first camera that holds a recording back.
    std::string enabled = "Recording enabled";
    const bool cameras = app_.channels.VideoConfiguration() == kVideoConfigCameras;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine()) continue;
        // The configuration decides which enabled flag applies, so a camera is judged by its own
        // flag and other sources by the general one.
        if (!(cameras ? app_.channels.IsCameraEnabled(i) : app_.channels.IsSourceEnabled(i))) continue;
        if (slot->Engine()->GetRecordingAllowedState() == 0) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Recording disabled: the objects detected by source %d are unreasonably large, please "
                          "adjust the threshold",
                          i + 1);
            return text;
        }
        // Slots count from 0 and the pane from 1: cameras in slots 0 and 2 give "Recording
        // enabled, 1, 3". Without cameras no numbers are added.
        if (cameras) enabled += ", " + std::to_string(i + 1);
    }
    return enabled;
}

std::string FrameStatusRefresh::CaptionName(int source) const
{
    FrameRecordingControl& recording = core_.Recording();
    const std::string& data = recording.NamesOf(source).data;
    if (!data.empty()) {
        SourceChannel* slot = app_.channels.Slot(source);
        // A missing slot or engine counts as recording video, so the data file's name is used just
        // when an engine is there and says that it writes no video.
        const bool videoRecorded = !slot || !slot->Engine() || slot->Engine()->Source().IsRecordAviFile();
        if (!videoRecorded) return recording::StripExtension(data);
    }
    return recording.RecordingName(source);
}

void FrameStatusRefresh::RefreshCaptions()
{
    const recording::AllSourcesControl& control = app_.control;
    FrameRecordingControl& recording = core_.Recording();
    if (!control.IsArmed() && !control.IsAnySourceRecording()) {
        // Back to the pane's blank once the last recording or arming ended.
        if (captionsShown_) ports_.SetStatusText(kPaneCaptions, "   ");
        captionsShown_ = false;
        return;
    }
    std::string captions;
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        if (!recording.IsEnabled(i)) continue;
        const char* format = "Ready to record %s";
        if (recording.IsRecorderWriting(i))
            format = recording.IsRecorderPaused(i) ? "Paused recording %s" : "Recording %s";
        char caption[600];
        // A caption longer than the buffer is cut, not overrun. Two sources may read "Recording a;
        // Ready to record b".
        std::snprintf(caption, sizeof caption, format, CaptionName(i).c_str());
        if (!captions.empty()) captions += "; ";
        captions += caption;
    }
    ports_.SetStatusText(kPaneCaptions, captions.empty() ? std::string("   ") : captions);
    // Set even when no source is enabled and the pane got its blank.
    captionsShown_ = true;
}

// The mark lasts until the next LogOutsidePauses, which consumes it. A number past the last source
// is ignored.
void FrameStatusRefresh::NoteOwnPause(int source)
{
    if (source < 0)
        ownPause_.fill(true);
    else if (source < static_cast<int>(ownPause_.size()))
        ownPause_[static_cast<std::size_t>(source)] = true;
}

void FrameStatusRefresh::LogOutsidePauses()
{
    FrameRecordingControl& recording = core_.Recording();
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        signed char& seen = seenPaused_[k];
        const bool own = ownPause_[k];
        // Cleared before the writing test, so a mark on a source that is not writing cannot
        // survive and hide a later pause from outside.
        ownPause_[k] = false;
        if (!recording.IsRecorderWriting(i)) {
            // Forgets the old state, so the first tick of the next recording just sets a baseline;
            // a recording first seen paused logs nothing.
            seen = -1;
            continue;
        }
        const bool paused = recording.IsRecorderPaused(i);
        const signed char now = paused ? 1 : 0;
        // A line needs a known earlier state, a change and no own mark. Going from 0 to 1 without
        // a mark logs a pause; with a mark it is skipped, but the state is still stored below, so
        // the next tick does not report it late. A pause and resume between two ticks leaves no
        // trace.
        if (seen >= 0 && seen != now && !own) {
            SourceChannel* slot = app_.channels.Slot(i);
            const bool standalone = slot && slot->Engine() && slot->Engine()->Recording().IsStandalone();
            const char* code = standalone ? (paused ? "C191" : "C192") : (paused ? "C138" : "C139");
            const char* format = standalone ? (paused ? "Standalone recording \"%s\" paused"
                                                      : "Standalone recording \"%s\" resumed")
                                            : (paused ? "Recording \"%s\" paused by Vantor Selvo system"
                                                      : "Recording \"%s\" resumed by Vantor Selvo system");
            char line[600];
            std::snprintf(line, sizeof line, format, recording.RecordingName(i).c_str());
            core_.LogBoth(code, "%s", line);
        }
        seen = now;
    }
}

void FrameStatusRefresh::OnClockSignal(std::uint64_t state)
{
    switch (state) {
    case 0:
    // State 1 raises the flag and state 0 lowers it; the clock states leave it alone.
    case 1: app_.control.objectAbsent = state == 1; break;
    case 2: {
        core_.LogBoth("C900", "Clock signal not detected");
        // Every recording stops without its clock, and each says so.
        FrameRecordingControl& recording = core_.Recording();
        for (int i = 0; i < FrameCore::kSourceCount; ++i)
            if (recording.IsEnabled(i) && recording.IsRecorderWriting(i))
                recording.Controller().Lines().LogSourceMessage(i, "C902",
                                                                "Recording \"%s\" stopped due to loss of clock");
        StopRecordings();
        ports_.ShowMessage(watchdog_.ClockBoxText());
        break;
    }
    // A returning clock does not restart the recordings that its loss ended.
    case 3:
        core_.LogBoth("C901", "Clock signal detected");
        CheckRecordingSync();
        break;
    default: break;
    }
}

void FrameStatusRefresh::CheckRecordingSync()
{
    const bool cameras = app_.channels.VideoConfiguration() == kVideoConfigCameras;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        // A slot without an input is passed over even if it has an engine.
        if (!slot || !slot->Engine() || slot->GetInputKind() == kInputNone) continue;
        if (!(cameras ? app_.channels.IsCameraEnabled(i) : app_.channels.IsFileEnabled(i))) continue;
        if (!slot->Engine()->Recording().IsStandalone()) continue;
        core_.LogBoth("C898", "Ruvo and Wendrik out of synch.");
        ports_.ShowMessage(
            "C898 Ruvo and Wendrik out of synch. DVR has probably been stopped prematurely.\n"
            "Make sure Ruvo is powered on and all cable connections are secure. Press stop\n"
            "function on Ruvo to resynch. Please contact Vantor if problem persists.");
        // One standalone source is enough: the return keeps several of them from each raising the
        // same box.
        return;
    }
}

}  // namespace brennot::frame
