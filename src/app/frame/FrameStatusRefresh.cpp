#include "app/frame/FrameStatusRefresh.h"

#include <cstdio>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameTimers.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/ChannelRecorder.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot::frame {

namespace {

constexpr int kPaneFrameRate = 50156;
constexpr int kPaneDrops = 50152;
constexpr int kPaneRecordingText = 50158;
constexpr int kPaneRecordingState = 50149;
constexpr int kPaneQueued = 50159;

}  // namespace

FrameStatusRefresh::FrameStatusRefresh(FrameCore& core, AppContext& app, FramePorts& ports)
    : now([] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }),
      core_(core),
      app_(app),
      ports_(ports),
      watchdog_(app.control)
{
}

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
    s.framesTaken = stats.cameraFramesProcessed + stats.cameraFramesDropped;
    s.frameCounter = stats.lastCameraCounter;
    std::lock_guard<ChannelEngine> guard(*slot->Engine());
    s.nominalRate = slot->Engine()->GetCameraFrameRate();
    return s;
}

void FrameStatusRefresh::StopRecordings()
{
    if (!app_.control.IsAnySourceRecording() && !app_.control.IsArmed()) return;
    core_.Recording().Controller().FinishRecordingStop();
}

void FrameStatusRefresh::Refresh()
{
    // Dropped frames of the enabled cameras, and the first source's rates.
    std::uint64_t drops = 0;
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

    // The recording state, and the frames queued for the writers.
    const recording::AllSourcesControl& control = app_.control;
    const char* state = "Ready to record...";
    if (control.IsAnySourceRecording()) state = control.AreAllPaused() ? "Recording paused..." : "Recording...";
    ports_.SetStatusText(kPaneRecordingState, state);
    long long queued = 0;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || !app_.channels.IsSourceEnabled(i)) continue;
        if (ChannelRecorder* r = slot->Engine()->Recording().Recorder()) queued += r->GetBacklog();
    }
    std::snprintf(text, sizeof text, "MQU: %lld", queued);
    ports_.SetStatusText(kPaneQueued, text);

    // What is recorded, and what room is left.
    const recording::AllSourcesControl& c = control;
    // The message pane keeps what others write there (the current overlay)
    // while nothing records; the end of a recording is said once.
    const bool recordingNow = c.IsAnySourceRecording();
    if (recordingNow) {
        const std::string line = FormatTimeSpan(c.GetMaximumStatus(), 0) + " (" + FormatDiskSize(c.GetByteSum()) +
                                 ") recorded - est. " + FormatTimeSpan(c.GetMinimumStatus(), 0) + " (" +
                                 FormatDiskSize(c.GetFreeSpace()) + ") remaining";
        ports_.SetStatusText(kPaneRecordingText, line);
    } else if (wasRecording_) {
        ports_.SetStatusText(kPaneRecordingText, "No files being recorded");
    }
    wasRecording_ = recordingNow;

    const recording::WatchdogSample sample = Sample();
    const recording::WatchdogReport report = watchdog_.Tick(sample);
    if (sample.camera) {
        std::snprintf(text, sizeof text, "FPS: %3.1f/%3.1f", watchdog_.MeasuredRate(), sample.nominalRate);
        ports_.SetStatusText(kPaneFrameRate, text);
    }
    for (const auto& line : report.lines) core_.LogBoth(line.code.c_str(), "%s", line.text.c_str());
    if (report.stopRecordings) StopRecordings();
    for (const std::string& box : report.boxes) ports_.ShowMessage(box);
    if (report.checkSync) CheckRecordingSync();
}

void FrameStatusRefresh::OnClockSignal(std::uint64_t state)
{
    switch (state) {
    case 0:
    case 1: app_.control.objectAbsent = state == 1; break;
    case 2:
        core_.LogBoth("C900", "Clock signal not detected");
        StopRecordings();
        ports_.ShowMessage(watchdog_.ClockBoxText());
        break;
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
        if (!slot || !slot->Engine() || slot->GetInputKind() == kInputNone) continue;
        if (!(cameras ? app_.channels.IsCameraEnabled(i) : app_.channels.IsFileEnabled(i))) continue;
        if (!slot->Engine()->Recording().IsStandalone()) continue;
        core_.LogBoth("C898", "Ruvo and Wendrik out of synch.");
        ports_.ShowMessage(
            "C898 Ruvo and Wendrik out of synch. DVR has probably been stopped prematurely.\n"
            "Make sure Ruvo is powered on and all cable connections are secure. Press stop\n"
            "function on Ruvo to resynch. Please contact Vantor if problem persists.");
        return;
    }
}

}  // namespace brennot::frame
