/*
 * Connects the property windows to the main frame: requests go on to the frame core and its
 * concerns, or to callbacks the window shell fills in. Questions are answered from the core's
 * present state; what is kept here is one flag, whether the external equipment's sender is
 * connected. Callbacks are tested before use, and without one the request does nothing, answers
 * empty or false, or, for the sender, falls back on the program's own real-time output. Methods
 * that touch the trigger box hold its lock until they return. The last method makes the open
 * settings panes show their data again.
 */
#include "app/frame/FramePropertyWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameSourceModes.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "platform/Processes.h"

namespace brennot::frame {

namespace {
/// Video configuration 1: live cameras.
constexpr int kCameraConfiguration = 1;
}  // namespace

settings::SettingsContext FrameWindowPorts::Settings() { return core_.Settings(); }

// False before the frame is activated and again once a close is pending, so a window that asks
// first does not act on a core that is starting up or going away.
bool FrameWindowPorts::Ready() const { return core_.Activated() && !core_.IsClosePending(); }

bool FrameWindowPorts::PhotometryMode() const { return core_.photometryMode; }

bool FrameWindowPorts::CameraConfiguration() const
{
    return core_.SourceModes().VideoConfiguration() == kCameraConfiguration;
}

void FrameWindowPorts::SaveRecord(std::uint16_t type, int view, int sub)
{
    core_.SettingsFiles().SaveSettingsRecord(type, view, sub);
}

void FrameWindowPorts::SaveMpegQualityRecord() { core_.SettingsFiles().SaveMpegQualityRecord(); }

void FrameWindowPorts::LogBoth(const char* code, const std::string& text)
{
    // The messages pane shows the program's log.
    core_.LogBoth(code, "%s", text.c_str());
}

void FrameWindowPorts::Beep()
{
    if (beep) beep();
}

void FrameWindowPorts::Warn(const std::string& text)
{
    if (warn) warn(text);
}

std::string FrameWindowPorts::ChooseFolder(const std::string& title, const std::string& start)
{
    // An empty string stands for no folder, so a shell that installed no dialog gives the caller a
    // result it can test like any other.
    return chooseFolder ? chooseFolder(title, start) : std::string();
}

bool FrameWindowPorts::ExperimentHasSessions() const
{
    // The list is asked about sessions only when an experiment is current; the order of the two
    // tests matters.
    return core_.Experiments().HasCurrentExperiment() && core_.App().experiments.CurrentExperimentHasSessions();
}

std::string FrameWindowPorts::RecordingFolder() const { return core_.frameState.dataFolder.string(); }

void FrameWindowPorts::SetRecordingFolder(const std::string& folder) { core_.ChangeRecordingFolder(folder); }

std::vector<int> FrameWindowPorts::CameraFrameRates()
{
    // The cameras run at one rate (the box's): the rates every camera is
    // offered.
    std::vector<int> rates;
    // Tells "no camera met yet" from "no common rate left". Testing rates for emptiness instead
    // would let a third camera refill a list that the first two had already reduced to nothing.
    bool first = true;
    const settings::SettingsContext ctx = core_.Settings();
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        SourceChannel* slot = ctx.Slot(s);
        if (!slot || !slot->Camera()) continue;
        const std::vector<int> offered = slot->Camera()->OfferedFrameRates();
        // The first camera's rates are copied and later cameras can only remove from them. With
        // {10, 15, 30} and then {15, 30, 60}, the 10 is erased and 60 is never added, which leaves
        // {15, 30} in the first camera's order.
        if (first)
            rates = offered;
        else
            std::erase_if(rates,
                          [&](int fps) { return std::find(offered.begin(), offered.end(), fps) == offered.end(); });
        first = false;
    }
    // The fixed list is for a setup without any camera. Cameras that share no rate give an empty
    // list here, not this one.
    if (first) rates = {1, 2, 5, 10, 15, 20, 25, 30};
    return rates;
}

void FrameWindowPorts::CameraFrameRateApplied()
{
    // Without the callback there is nothing to tell, so the slots are not walked at all.
    if (!refreshSourceWindow) return;
    const settings::SettingsContext ctx = core_.Settings();
    for (int s = 0; s < FrameCore::kSourceCount; ++s)
        if (SourceChannel* slot = ctx.Slot(s); slot && slot->Camera()) refreshSourceWindow(s);
}

std::vector<std::pair<int, int>> FrameWindowPorts::FrameSizes() { return {{320, 240}, {640, 480}, {1280, 960}}; }

void FrameWindowPorts::ApplyFrameResolution(int width, int height)
{
    core_.Views().ChangeFrameResolution(-1, width, height);
    core_.SettingsFiles().SaveSettingsRecord(10039);
}

// Layer 0 is the arena, 1 the trajectory, and any other number falls to the contour. Without a
// compositor the value is dropped, not kept for later.
void FrameWindowPorts::SetLayerTransparency(int layer, float transparency)
{
    views::LayerCompositor* c = core_.App().compositor.get();
    if (!c) return;
    if (layer == 0)
        c->SetArenaTransparency(transparency);
    else if (layer == 1)
        c->SetTrajectoryTransparency(transparency);
    else
        c->SetContourTransparency(transparency);
}

void FrameWindowPorts::RefreshRecordingControls()
{
    if (refreshRecordingControls) refreshRecordingControls();
}

std::vector<int> FrameWindowPorts::ProcessingThreadOptions() const
{
    // Every count the next start keeps: below the processor count, and the
    // default the start gives a count at or above it.
    const int processors = std::max(1, platform::GetProcessorCoreCount());
    std::vector<int> counts;
    // With 8 processors the counts run from 1 to 7, or further if ImageKernelThreads(8) is above
    // 7. With a single processor the first operand is 0, so the length of the list comes from
    // ImageKernelThreads alone.
    for (int n = 1; n <= std::max(processors - 1, ImageKernelThreads(processors)); ++n) counts.push_back(n);
    return counts;
}

int FrameWindowPorts::ProcessingThreadsAtNextStart() const { return core_.frameState.imageThreads; }

void FrameWindowPorts::SetProcessingThreadsAtNextStart(int threads)
{
    // A count below 1 is ignored and the earlier choice stays. The value goes into the frame
    // state; nothing here changes the threads now running.
    if (threads >= 1) core_.frameState.imageThreads = threads;
}

// Status 0 means connected; any other value is handed back unchanged for the caller to interpret.
// An installed connectSender replaces the built-in output completely, including its logging.
int FrameWindowPorts::ConnectSender(const std::string& node)
{
    int status = 0;
    if (connectSender) {
        status = connectSender(node);
    } else {
        // The program's real-time output: any host that resolves, over any
        // network interface the machine has (loopback too).
        AppContext& app = core_.App();
        std::string error;
        status = static_cast<int>(app.realTime.Open(node, &error));
        if (status == 0) {
            // Follows a successful opening only, so a failed attempt leaves the synchronised data
            // as it was.
            core_.SourceModes().RearmSynchronisedData();
        } else if (!error.empty()) {
            core_.LogBoth("C516", "%s", error.c_str());
        }
    }
    // Set on both paths and after failures too: a failed second attempt turns an earlier
    // "connected" into "not connected".
    senderConnected_ = status == 0;
    return status;
}

void FrameWindowPorts::DisconnectSender()
{
    // connectSender and disconnectSender have to be installed as a pair. With just one of them,
    // connecting and disconnecting would act on different senders.
    if (disconnectSender)
        disconnectSender();
    else
        core_.App().realTime.Close();
    senderConnected_ = false;
}

}  // namespace brennot::frame

// ---------------------------------------------------------------------------
// The Source windows

namespace brennot::frame {

const char* VideoFileFilter() { return "All Video (*.avi *.mpg *.mp4 *.wmv *.mpeg *.AVI *.MPG *.MP4 *.WMV *.MPEG)"; }

bool FrameSourcePorts::BoxOpen() const
{
    recording::HZN_TrigBox& box = core_.App().triggerBox;
    // Held until the return, so the answer is not read in the middle of a change made by another
    // holder of the lock.
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    return box.IsOpen();
}
bool FrameSourcePorts::IsLedOn(int led) const
{
    recording::HZN_TrigBox& box = core_.App().triggerBox;
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    return box.LedRecord(led).on;
}
void FrameSourcePorts::SetLedOn(int led, bool on)
{
    // The LEDs are numbered 0 to 2; other numbers are dropped before the lock is taken.
    if (led < 0 || led > 2) return;
    recording::HZN_TrigBox& box = core_.App().triggerBox;
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.SetLedOn(led, on);
}
void FrameSourcePorts::SetBoxSyncOutput(int n)
{
    // The sync pulses are the odd outputs of the cameras' second pulse
    // channels, one pulse every n camera periods. The photometry
    // configuration times its cameras with those channels: left as it is.
    if (core_.photometryMode) return;
    recording::HZN_TrigBox& box = core_.App().triggerBox;
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    // Tested under the same lock as the writes below, so the box cannot be closed in between by
    // code that takes this lock.
    if (!box.IsOpen()) return;
    // The multiplier is set before the outputs go on, so they do not start with the previous
    // spacing. For n = 5 there is one pulse in five camera periods; a following n = 0 switches the
    // outputs off and leaves the multiplier at 5.
    if (n > 0) box.SetPeriodMultiplier(n);
    box.SetGroupBOddOutputs(n > 0);
}
bool FrameSourcePorts::ExperimentSelected() const { return core_.Experiments().HasCurrentExperiment(); }
bool FrameSourcePorts::ReviewMode() const { return core_.App().experiments.IsReviewMode(); }
bool FrameSourcePorts::OldFormatExperiment() const
{
    const HZN_Experiment* e = core_.App().experiments.CurrentExperiment();
    // Without a current experiment the answer is false, so "not old" does not imply that an
    // experiment is there.
    return e && !e->IsVersionAtLeast4_1_4();
}
std::string FrameSourcePorts::ChooseVideoFile(const std::string& startFolder)
{
    return chooseFile ? chooseFile(VideoFileFilter(), startFolder) : std::string();
}

bool FrameSourcePorts::OpenFile(int source, const std::string& path)
{
    return core_.Playback().OpenFileOnSource(source, path);
}

void FrameSourcePorts::CloseFile(int source) { core_.Playback().CloseVideoFileOfSource(source); }

// False covers both a missing dialog and one that returned false; without the dialog rgb is left
// untouched.
bool FrameSourcePorts::ChooseColor(std::array<std::uint8_t, 3>& rgb) { return chooseColor && chooseColor(rgb); }

// One reason is enough to lock: the recording control's own lock, this source writing, a different
// source recording, or a running job. The third test is a double negative, so a recording on
// source 1 also locks the window of source 0.
bool FrameSourcePorts::IsSourceEditLocked(int source) const
{
    const recording::AllSourcesControl& c = core_.App().control;
    // Read-only too while a job rewrites the sessions' files: the calibration
    // it writes there stays the one in force.
    return core_.Recording().SourceSettingsLocked(source) || c.IsSourceWriting(source) ||
           !c.IsNoOtherSourceRecording(source) || core_.Jobs().IsJobRunning();
}

bool FrameSourcePorts::RefuseWhileSessionsUpdate() { return core_.Jobs().RefuseWhileJobRuns(); }

void FrameSourcePorts::RestartCameraCapture(int source)
{
    if (SourceChannel* slot = core_.App().channels.Slot(source)) slot->StartCameraCapture(core_.App().handOff);
}

bool FrameSourcePorts::CamerasStartedOrRecording() const
{
    const recording::AllSourcesControl& c = core_.App().control;
    // Armed counts as well, before a camera has started or a source records.
    return c.IsArmed() || c.IsAnyCameraStarted() || c.IsAnySourceRecording();
}

void FrameSourcePorts::RefreshSourceWindow(int source)
{
    if (refreshWindow) refreshWindow(source);
}

bool FrameSourcePorts::StartBarAdjustment(int source, int bar)
{
    return startBarAdjustment && startBarAdjustment(source, bar);
}

void FrameSourcePorts::StopBarAdjustment(int source)
{
    if (stopBarAdjustment) stopBarAdjustment(source);
}

void FrameSourcePorts::SaveSessionCalibration(int source)
{
    // Only a session loaded for analysis takes the edited calibration: in
    // the other modes the current session is a recorded one, whose
    // calibration is what it was recorded with.
    HZN_ExperimentList& list = core_.App().experiments;
    const HZN_Experiment* e = list.CurrentExperiment();
    const int session = list.GetCurrentSession();
    // The session index is checked against the list before it is used, which covers a negative
    // index and one past the end.
    if (!e || !list.IsAnalyzeSessionDataMode() || session < 0 || session >= static_cast<int>(e->sessions.size()))
        return;
    // A session belongs to one source. An edit in another source's window must not write its
    // calibration into this session.
    if (e->sessions[static_cast<std::size_t>(session)]->sourceIndex != source) return;
    // A failure is logged and not returned, so the caller does not learn of it. The log names the
    // session's own number, not its index in the list.
    if (!list.SaveSessionCalibration(session))
        core_.LogBoth("C270", "The calibration of session %d could not be saved",
                      e->sessions[static_cast<std::size_t>(session)]->sessionNumber);
}

void FrameSourcePorts::SaveSessionCalibrations() { core_.Jobs().StartOverlayJob(kSaveAllCalibrations); }

void FrameSourcePorts::UpdateSessionCalibrationHeads() { core_.Jobs().StartOverlayJob(kUpdateCalibrationHeads); }

void FrameSourcePorts::ResetPhotometryGraphsForFile(int source)
{
    if (resetPhotometryGraphs) resetPhotometryGraphs(source);
}

void FrameSourcePorts::OnStimulationSwitched(int source)
{
    if (stimulationSwitched) stimulationSwitched(source);
}

void FrameSettingsFiles::RefreshSettingsWindows()
{
    // A pane whose window was never made has nothing to show again.
    ports_.RefreshPane(kPaneGlobalConfig);
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        // The pane tables are indexed by source, so each needs an entry for every source up to
        // kSourceCount.
        const auto k = static_cast<std::size_t>(i);
        ports_.RefreshPane(kSourcePanes[k]);
        // The photometry pane is refreshed just for sources that are photometry sources at this
        // moment.
        if (app_.channels.IsPhotometrySourceAt(i)) ports_.RefreshPane(kPhotometryVisualPanes[k]);
        for (int pane : {kScenePanes[k], kTrackingEventPanes[k], kZoneSequencePanes[k], kCombinationEventPanes[k]})
            ports_.RefreshPane(pane);
    }
    for (int pane : {kPaneGlobalCombo, kPaneInputEvents, kPaneEventStatistics}) ports_.RefreshPane(pane);
}

}  // namespace brennot::frame
