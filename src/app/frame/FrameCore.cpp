#include "app/frame/FrameCore.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>

#include "BrennotVersion.h"
#include "app/frame/AppContext.h"
#include "app/frame/Equipment.h"
#include "app/frame/OverlayJobRunner.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/FrameRemoteControl.h"
#include "app/frame/FrameSceneDesign.h"
#include "app/frame/PaneIds.h"
#include "app/frame/SettingsConversionHooks.h"
#include "app/frame/StartupChecks.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "engine/recorder/ChannelRecorder.h"
#include "experiments/ExperimentFiles.h"
#include "platform/CLocale.h"
#include "platform/Processes.h"
#include "settings/BinarySettingsReader.h"
#include "settings/SettingsFileCheck.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsRecordIndex.h"
#include "settings/TextSettingsLoader.h"
#include "settings/TextSettingsWriter.h"
#include "platform/PerfCounter.h"

namespace brennot::frame {

namespace {

// The start-up line says what was held and why the rest was not.
std::string InhibitionText(const platform::Inhibition& got)
{
    if (got.All()) return "Screen saver and power management disabled";
    auto part = [](const std::string& name, bool held, const std::string& why) {
        return held ? name + " disabled" : name + " not disabled (" + why + ")";
    };
    return part("Screen saver", got.screenSaver, got.screenSaverFailure) + "; " +
           part("power management", got.sleep, got.sleepFailure);
}

std::string ReleaseText(const platform::Inhibition& held)
{
    if (held.All()) return "Screen saver and power management enabled";
    if (held.screenSaver) return "Screen saver enabled";
    if (held.sleep) return "Power management enabled";
    return "Screen saver and power management were not disabled";
}
}  // namespace

std::string VideoConfigName(int config)
{
    if (config == kVideoConfigCameras) return "Cameras";
    if (config == kVideoConfigFiles) return "Files";
    return "No Video Config";
}

FrameCore::FrameCore(AppContext& app, FramePorts& ports)
    : photometryMode(app.options.photometryMode),
      app_(app),
      ports_(ports),
      timers_(timerPorts_, SystemLocalClock(), [this](const std::string& date) { OnDateChanged(date); }),
      playback_(std::make_unique<FramePlayback>(app, ports, *this)),
      status_(std::make_unique<FrameStatusRefresh>(*this, app, ports)),
      modes_(std::make_unique<FrameSourceModes>(*this, app, ports)),
      sessions_(std::make_unique<FrameSessions>(*this, app, ports)),
      recording_(std::make_unique<FrameRecordingControl>(*this, app, ports)),
      settingsFiles_(std::make_unique<FrameSettingsFiles>(*this, app, ports)),
      views_(std::make_unique<FrameViews>(*this, app, ports)),
      calibration_(std::make_unique<FrameCalibration>(*this, app, ports)),
      reconstruction3D_(std::make_unique<FrameReconstruction>(app)),
      jobs_(std::make_unique<FrameJobs>(*this, app, ports)),
      analysis_(std::make_unique<FrameAnalysis>(*this, app, ports)),
      experiments_(std::make_unique<FrameExperiments>(*this, app, ports)),
      sceneDesign_(std::make_unique<FrameSceneDesign>(*this, app, ports))
{
    calibration_->reconstruction = reconstruction3D_.get();
    // The recording control setting holds from start-up on.
    recording_->SetRemoteControl(app.options.remoteRecordingControl);
    if (app.options.remoteRecordingControl) remote_ = std::make_unique<FrameRemoteControl>(*this, *recording_);
    // The experiment list's jobs report their progress and end to the frame.
    app_.experiments.SetNotificationWindow(&app_.messages);
    // The camera rig lives as long as the frame (its calibration threads idle
    // until a calibration starts).
    calibration_->MakeRig();
    // The settings' 3D records start as the rig and the reconstruction are
    // (no 3D setting changed yet).
    calibration_->SyncSettingsRecord();
    reconstruction3D_->StoreSettings(app_.settingsRecords.threeD);
    // The calibration steps and the start countdowns tick on the window's timers.
    timers_.OnCalibrationStep([this] { calibration_->OnCalibrationTimer(); });
    timers_.OnStatusRefresh([this] { status_->Refresh(); });
    // A recording from files plays the files on the frame's clock; Stop (file)
    // stops a recording of every source.
    recording_->stopFilePlayback = [this] { playback_->Clock().SetState(PlaybackClock::kStopped); };
    recording_->startFileRecordingPlayback = [this] { playback_->StartFileRecordingPlayback(); };
    playback_->stopAllRecordings = [this] { recording_->Controller().StopRecordingAll(); };
    modes_->playbackTimer = playback_.get();
    timers_.OnStartAllCountdown([this] { recording_->OnTimer(kTimerStartAll); });
    timers_.OnSourceCountdown([this](int source) { recording_->OnTimer(kTimerStartSource + source); });
    // A settings file's session list takes the listed sessions of the
    // selected experiment out of the analysis.
    app_.settingsRecords.clearSessionFlags = [this](const std::vector<int>& numbers) {
        HZN_Experiment* e = app_.experiments.CurrentExperiment();
        if (!e) return;
        for (const auto& session : e->sessions)
            if (std::find(numbers.begin(), numbers.end(), session->sessionNumber) != numbers.end())
                session->included = false;
    };
}

FrameCore::~FrameCore() { Teardown(); }

settings::SettingsContext FrameCore::Settings()
{
    settings::Reconstruction3DRecord& threeD = app_.settingsRecords.threeD;
    const bool rigChanged = calibration_->SyncSettingsRecord();
    if (reconstruction3D_->StoreSettings(threeD) || rigChanged) threeD.rigExists = true;
    return app_.settingsContext;
}

std::string FrameCore::StartOfflineReconstruction()
{
    std::string refused = reconstruction3D_->StartOffline(ports_);
    if (refused.empty() && reconstruction3D_->Metr().HasData())
        playback_->SeekPlaybackFrame(std::max(app_.channels.PlaybackFrameNumber() - 1, 0));
    return refused;
}

bool FrameCore::Begin3DSettingsRead()
{
    settings::Reconstruction3DRecord& threeD = app_.settingsRecords.threeD;
    const bool written = threeD.rigExists;
    threeD.rigExists = true;
    threeD.fromFile = false;
    return written;
}

void FrameCore::End3DSettingsRead(bool writtenBefore, bool applied)
{
    settings::Reconstruction3DRecord& threeD = app_.settingsRecords.threeD;
    const bool taken = applied && threeD.fromFile;
    threeD.fromFile = false;
    threeD.rigExists = writtenBefore || taken;
    if (!taken) return;
    calibration_->TakeSettingsRecord();
    reconstruction3D_->TakeSettings(threeD);
    ports_.RefreshPane(kPane3DProperties);
    ports_.Redraw3D();
}

void FrameCore::LogBoth(const char* code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    app_.log.SetLocation("mainfrm", __LINE__, 0);
    app_.log.AppendCoded(0, code, format, args);
    app_.captureLog.VLogCoded(code, format, again);
    va_end(again);
    va_end(args);
}

void FrameCore::Construct()
{
    // Source table defaults: eight sources, none enabled, nothing current.
    app_.channels.SetSourceCount(kSourceCount);
    for (int i = 0; i < kSourceCount; ++i) {
        app_.channels.SetCameraEnabled(i, false);
        app_.channels.SetFileEnabled(i, false);
    }
    app_.channels.CountEnabledSources();

    if (!app_.configFolder.empty()) app_.captureLog.Open(app_.configFolder);
    app_.engine.perfFrequency.store(platform::perfFrequency());

    LogBoth("C100", "%s version %s Starting...", kProgramTitle, version::kProductVersion);

    // Cameras: the simulated camera when asked for. It carries a model the
    // camera list keeps.
    // With the simulated box, the box's pulses trigger it (a frame a pulse).
    // In photometry mode the rig's two photometry cameras follow it: the
    // 465/410 nm camera at twice the rate, its frames alternating between
    // the two LEDs, and the 560 nm camera.
    if (app_.options.simulatedCamera && app_.simulatedCameras.CameraCount().value_or(0) == 0) {
        const int fps = std::max(1, app_.options.simulatedFps);
        SimulatedCamera::Description camera = SimulatedCamera::MonoCamera(
            app_.options.simulatedWidth, app_.options.simulatedHeight, kSimulatedCameraSerial, fps);
        camera.stepped = app_.simulatedBoard != nullptr && !photometryMode;
        app_.simulatedCameras.AddCamera(camera);
        if (photometryMode) {
            app_.simulatedCameras.AddCamera({std::string(kGrasshopper3), kSimulatedCameraSerial + 1, 2 * fps, 0, true});
            app_.simulatedCameras.AddCamera({std::string(kGrasshopper3), kSimulatedCameraSerial + 2, fps});
        }
        if (camera.stepped) app_.PaceSimulatedCameras(1);
    }
    const int found = EnumerateCameras(app_.CameraBus(), kSourceCount, app_.cameras);
    // The frame is the cameras' picture. The camera layer runs every camera
    // it takes at one image size: a Firefly MV in its 640 x 480 image mode
    // (not the 752 columns of its sensor), a GenICam camera set to that size
    // or resized to it, a photometry camera's larger picture resized to it.
    // A frame of any other size would not match what the cameras deliver.
    // The simulated camera's picture, of the size the user chose, is the
    // frame's instead.
    int width = CameraDevice::kImageWidth;
    int height = CameraDevice::kImageHeight;
    if (app_.options.simulatedCamera &&
        SimulatedCamera::IsOfferedSize(app_.options.simulatedWidth, app_.options.simulatedHeight)) {
        width = app_.options.simulatedWidth;
        height = app_.options.simulatedHeight;
    }
    views_->SetStartFrameSize(width, height);

    RestoreFrameState(found);
    LogBoth("C194", "Previous video configuration was \"%s\"", VideoConfigName(frameState.videoConfig).c_str());
    // Which configurations can run with the cameras and the box found, and
    // the one the program starts in.
    modes_->Identify();

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LogBoth("C101", "Current date: %d.%d.%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    // A long unattended recording must not be cut by a blanked screen or a
    // suspend: both stay off until the teardown.
    if (platform::SleepInhibitor* inhibitor = app_.sleepInhibitor.get())
        inhibition_ = inhibitor->Inhibit(kProgramTitle, "Tracking and recording video");
    else
        inhibition_ = {false, false, "nothing to ask", "nothing to ask"};
    LogBoth("C183", "%s", InhibitionText(inhibition_).c_str());
    views_->SetUpDisplayGrid();
}

std::filesystem::path FrameCore::HomeFolder() const
{
    if (!app_.options.homeFolder.empty()) return app_.options.homeFolder;
    if (!app_.options.configFolder.empty()) return app_.options.configFolder;
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return app_.configFolder;
}

void FrameCore::RestoreFrameState(int camerasFound)
{
    FrameStateLimits limits;
    limits.processors = platform::GetProcessorCoreCount();
    limits.sourceCount = kSourceCount;
    limits.camerasFound = camerasFound;
    limits.photometryMode = photometryMode;
    limits.home = HomeFolder();
    MemoryFrameStateStore none;
    FrameStateStore* store = ports_.StateStore();
    frameState = frame::RestoreFrameState(store ? *store : none, limits);

    app_.engine.imageKernelThreadCount.store(frameState.imageThreads);
    app_.experiments.SetDefaultSessionMode(frameState.defaultSessionMode);
    SourceChannels& ch = app_.channels;
    for (int i = 0; i < kSourceCount; ++i) {
        ch.SetCameraEnabled(i, frameState.camerasInUse[static_cast<std::size_t>(i)]);
        ch.SetFileEnabled(i, frameState.filesInUse[static_cast<std::size_t>(i)]);
    }
    ch.CountEnabledSources();
}

bool FrameCore::SaveFrameState()
{
    FrameStateStore* store = ports_.StateStore();
    if (!store) return true;
    SourceChannels& ch = app_.channels;
    frameState.videoConfig = modes_->VideoConfiguration();
    // frameState.imageThreads is the count the next start takes (the engines
    // read theirs once, as they start; Global Config changes this one).
    frameState.defaultSessionMode = app_.experiments.GetDefaultSessionMode();
    // The experiment and overlay in use come back at the next start.
    const HZN_Experiment* current = app_.experiments.CurrentExperiment();
    frameState.currentExperiment = current ? current->name : std::string();
    frameState.currentOverlay = current ? std::max(0, app_.experiments.GetCurrentOverlay()) : 0;
    for (int i = 0; i < kSourceCount; ++i) {
        frameState.camerasInUse[static_cast<std::size_t>(i)] = ch.IsCameraEnabled(i);
        frameState.filesInUse[static_cast<std::size_t>(i)] = ch.IsFileEnabled(i);
    }
    // A state that could not be written costs only the next start-up's
    // choices, which then take their defaults.
    return frame::SaveFrameState(frameState, *store);
}

void FrameCore::CopyDataFolderToSources()
{
    app_.experiments.SetRoot(frameState.dataFolder);
    app_.browsingExperiments.SetRoot(frameState.dataFolder);
    // Every source records under it.
    for (int i = 0; i < kSourceCount; ++i)
        if (SourceChannel* slot = app_.channels.Slot(i); slot && slot->Engine())
            slot->Engine()->Recording().SetRecordingFolder(frameState.dataFolder);
}

void FrameCore::ChangeRecordingFolder(const std::filesystem::path& folder)
{
    frameState.dataFolder = folder;
    CopyDataFolderToSources();
    experiments_->SelectExperiment(-1);
    app_.experiments.ClearExperiments();
    if (!app_.experiments.Root().empty()) app_.experiments.LoadFromFolder(app_.experiments.Root());
    settingsFiles_->RestoreFactorySettings();
    ports_.RefreshPane(kPaneExperiments);
}

void FrameCore::ReportLayout(bool layoutFileExists, bool layoutObsolete)
{
    if (!layoutFileExists)
        LogBoth("C812", "No layout found. Default layout is created.");
    else if (layoutObsolete)
        LogBoth("C811", "Obsolete layout format. Default layout format added instead.");
}

void FrameCore::FirstActivation()
{
    if (activated_) return;
    activated_ = true;
    CreateSourceChannels();
    CopyDataFolderToSources();
    // The data folder's experiments, for the Experiments pane to list.
    if (app_.experiments.ExperimentCount() == 0 && !app_.experiments.Root().empty())
        app_.experiments.LoadFromFolder(app_.experiments.Root());
    modes_->ApplyExternalEquipment(frameState.equipment);
    ApplyStartupConfiguration();
    experiments_->RestoreLastExperiment();
    app_.engine.EnsureRenderThread();
    playback_->Activate();
    timers_.StartFrameTimers();
    ports_.RefreshVideoViews();
    ports_.RefreshTrackerWindows();
    ports_.RefreshPane(kPaneExperiments);
}

void FrameCore::OnDateChanged(const std::string& date)
{
    // The two logs have always spelled this line apart.
    app_.log.SetLocation("mainfrm", __LINE__, 0);
    app_.log.WriteCoded("C102", "Date changed. Current date: %s", date.c_str());
    app_.captureLog.LogCoded("C102", "Date Changed. Current date: %s", date.c_str());
}

void FrameCore::CreateSourceChannels()
{
    SourceChannels& ch = app_.channels;
    ch.SetVideoConfiguration(modes_->VideoConfiguration());
    ch.CountEnabledSources();
    for (int i = 0; i < kSourceCount; ++i) {
        SourceChannel* slot = ch.CreateSource(i, views_->FrameWidth(), views_->FrameHeight());
        if (!slot || !slot->Engine()) continue;
        slot->Engine()->Source().SetCoordsSendMode(2);
    }
}

void FrameCore::ApplyStartupConfiguration()
{
    // The configuration settled at start-up goes to every source (and the
    // first source in use becomes the current one); in the camera
    // configuration the first camera in use then gets the embedded default:
    // tracked by its contour, with an arena over the frame.
    modes_->SwitchToCameraMode(true);
    if (modes_->VideoConfiguration() != kVideoConfigCameras) return;
    SourceChannels& ch = app_.channels;
    const int first = ch.FirstCameraSourceIndex();
    SourceChannel* slot = first >= 0 ? ch.Slot(first) : nullptr;
    if (!slot || !slot->Engine() || !slot->HasConnectedCamera()) return;
    modes_->ApplyDefaultDesign(first);
}

bool FrameCore::OnClose()
{
    // Anything recording, prepared or armed would be cut: disarm, stop the
    // recordings, drop the prepared files that never started (after the
    // stop, so a start that was only requested goes too), and wait for the
    // recorders that wrote to report their files closed. What was only
    // armed or prepared ends here and now: no recorder reports on it, and
    // the close goes on at once.
    if (app_.control.IsAnyRecordingActive()) {
        if (!closePending_) {
            closePending_ = true;
            if (app_.control.IsArmed()) app_.control.DisarmAll();
            app_.control.MarkStop();
            app_.control.DiscardPreparedFiles();
        }
        if (app_.control.IsAnyRecordingActive()) return false;
    }
    closePending_ = false;
    if (app_.control.IsArmed()) app_.control.DisarmAll();
    app_.channels.ShutDownCaptureGates();
    return true;
}

void FrameCore::DeliverMessages()
{
    for (const platform::PostedMessage& m : app_.messages.TakeAll()) OnMessage(m);
}

int ProgressPercent(std::int64_t done, std::int64_t total)
{
    return total <= 0 ? 0 : static_cast<int>(done * 100 / total);
}

bool FrameCore::AnyDefaultsGateSet() const
{
    for (int i = 0; i < kSourceCount; ++i) {
        const int config = modes_->VideoConfiguration();
        const bool used = config == kVideoConfigCameras ? app_.channels.IsCameraEnabled(i)
                          : config == kVideoConfigFiles ? app_.channels.IsFileEnabled(i)
                                                        : false;
        if (used && app_.channels.IsGateSet(kGateReset, i)) return true;
    }
    return false;
}

void FrameCore::OnMessage(const platform::PostedMessage& message)
{
    const std::uint64_t w = message.wParam;
    const std::int64_t l = message.lParam;
    switch (message.message) {
    case kMsgRecorderEvent:
        if (closePending_) {
            recording_->OnRecorderEventWhileClosing(w, l);
            if (w == recorder_message::kStopFinished || w == recorder_message::kClosed) {
                // A recorder that made its next files ready after the stop
                // drops them: nothing starts any more.
                app_.control.DiscardPreparedFiles();
                if (!app_.control.IsAnyRecordingActive()) ports_.CloseWindow();
            }
            break;
        }
        recording_->OnRecorderEvent(w, l);
        break;
    case kMsgBackgroundReady: OnBackgroundReady(static_cast<int>(w)); break;
    case kMsgTrackingState: status_->OnClockSignal(w); break;
    case kMsgRemoteRequest:
        // A command an engine reported before the equipment choice turned
        // remote control off is dropped with the others.
        if ((modes_->EquipmentFlags() & 2u) != 0) break;
        recording_->Controller().OnRemoteCommandDiscarded(w);
        if (remote_) remote_->Control().OnRemoteCommandDiscarded(w);
        break;
    case recording::kLayoutRefusedMessage: {
        const std::string why = app_.realTime.TakeRefusal();
        if (!why.empty()) LogBoth("C517", "%s", why.c_str());
        break;
    }
    case recording::link_message::kBlocks:
    case kMsgServerFileName:
    case kMsgServerTimeZero: recording_->OnRecordingLink(); break;
    case kMsgWizardFinished:
        ports_.ClosePane(kPaneWizard);
        LogBoth("C164", "Wizard finished");
        break;
    case kMsgResultsReady:
        if (!AnyDefaultsGateSet()) ports_.RefreshEventStatistics();
        break;
    case kMsgEventEnded:
        if (!AnyDefaultsGateSet()) ports_.EventStatisticsNotice(7, l, w);
        break;
    case kMsgSequenceCompleted: ports_.EventStatisticsNotice(8, l, w); break;
    case kMsgStatisticsRowChosen: OnStatisticsRowChosen(l); break;
    case kMsgStatisticsRowReset: OnStatisticsRowReset(l); break;
    case kMsgStatisticsResetAll:
        ResetAllEvents(app_.engine, true);
        ports_.ClearAllStatistics();
        break;
    case kMsgPlaybackPosition: playback_->OnPlaybackPosition(); break;
    case kMsgExportProgress: ports_.RecordingExportNotice(w); break;
    case kMsgBoardDriverError: {
        // No part of this program posts it: it comes from an I/O board
        // driver outside.
        static const char* const kTexts[] = {
            "Error in handling IRQ by AccesIO board driver. Please stop Wendrik and restart the computer",
            "Pending IRQ error in AccesIO board driver. Please stop Wendrik and restart the computer",
            "Some AccesIO driver error. Please stop Wendrik and restart the computer"};
        static const char* const kCodes[] = {"C984", "C985", "C986"};
        if (w > 2) break;
        LogBoth(kCodes[w], "%s", kTexts[w]);
        ports_.ShowMessage(std::string(kCodes[w]) + " " + kTexts[w] + ".");
        break;
    }
    case kMsgJobProgress: jobs_->OnJobProgress(false, w, l); break;
    case kMsgSaveProgress: jobs_->OnJobProgress(true, w, l); break;
    case kMsgBackgroundComputed: OnBackgroundComputed(static_cast<int>(l)); break;
    case kMsgCalibrationDone: calibration_->OnCalibrationDone(w); break;
    case kMsgRedraw3D:
        if (ports_.IsPaneOpen(kPane3DView)) ports_.Redraw3D();
        break;
    case kMsgSelectExperiment: OnSelectExperiment(static_cast<int>(l)); break;
    case kMsgSourceDataUpdate:
        // Photometry traces only in photometry mode with an experiment and
        // an overlay; anything else changes nothing.
        if (photometryMode && experiments_->HasCurrentExperiment() &&
            (experiments_->overlaySelected || app_.experiments.GetCurrentOverlay() >= 0) && w <= 3)
            ports_.PhotometryUpdate(static_cast<int>(l), static_cast<int>(w));
        break;
    case engine_message::kCameraSilent: LogBoth("C117", "Camera %d delivers no frames", static_cast<int>(w) + 1); break;
    case engine_message::kFileCorrupted:
        // The engine reports each opened file once; the box has the
        // program's name as its caption.
        ports_.ShowMessage(engine_message::kCorruptedFileText);
        break;
    default: break;
    }
}

void FrameCore::OnBackgroundReady(int source)
{
    SourceChannel* slot = app_.channels.Slot(source);
    if (slot && slot->Engine()) {
        std::lock_guard<ChannelEngine> guard(*slot->Engine());
        slot->Engine()->Tracking().ResetTracking();
        slot->Engine()->Source().SetViewReset();  // the view shows the source afresh
    }
    ports_.BackgroundReady(source);
}

void FrameCore::OnStatisticsRowChosen(std::int64_t row)
{
    if (row < 0) return;
    const std::optional<StatisticsRowItem> item = ports_.DecodeStatisticsRow(row);
    if (!item) return;
    if (item->source < 0) {
        ports_.BringPaneForward(kPaneGlobalCombo);
        ports_.SelectPaneItem(kPaneGlobalCombo, item->item);
        return;
    }
    if (item->source >= kSourceCount) return;
    const auto s = static_cast<std::size_t>(item->source);
    const int pane = item->kind == kEventKindSourceCombination ? kCombinationEventPanes[s] : kTrackingEventPanes[s];
    ports_.BringPaneForward(pane);
    if (ports_.IsPaneOpen(pane)) ports_.SelectPaneItem(pane, item->item);
}

void FrameCore::OnStatisticsRowReset(std::int64_t row)
{
    if (row < 0) return;
    const std::optional<StatisticsRowItem> item = ports_.DecodeStatisticsRow(row);
    if (!item) return;
    if (item->kind == kEventKindGlobalCombination && item->source == -1) {
        {
            std::lock_guard<platform::RecursiveLock> events(app_.engine.events.Lock());
            auto& list = app_.engine.events.globalCombinations;
            if (item->item < 0 || item->item >= static_cast<int>(list.size())) return;
            list[static_cast<std::size_t>(item->item)]->ResetState();
        }
        ports_.ClearStatistics(*item);
        return;
    }
    if (item->kind != kEventKindTrack && item->kind != kEventKindSourceCombination) return;
    SourceChannel* slot = app_.channels.Slot(item->source);
    if (!slot || !slot->Engine()) return;
    if (item->kind == kEventKindTrack)
        slot->Engine()->Events().ResetEvent(item->item, false);
    else
        slot->Engine()->Events().Combinations().ResetComboEvent(item->item, false);
    ports_.ClearStatistics(*item);
}

void FrameCore::OnBackgroundComputed(int source)
{
    // Only into the current overlay of the current experiment.
    const HZN_Experiment* e = app_.experiments.CurrentExperiment();
    const int overlay = app_.experiments.GetCurrentOverlay();
    if (!e || overlay < 0 || source < 0 || source >= kSourceCount) return;
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    const ExperimentPaths paths(app_.experiments.Root(), e->name);
    const std::filesystem::path file = paths.OverlayFolder(overlay) / (e->name + std::to_string(source + 1) + ".bnbg");
    ChannelEngine& engine = *slot->Engine();
    std::string error;
    if (!engine.Background().IsBackgroundReady()) return;
    if (engine.Background().SaveBackgroundFile(file.string(), &error)) return;
    LogBoth("C270", "Background of source %d could not be saved in \"%s\": %s", source + 1, file.string().c_str(),
            error.c_str());
}

void FrameCore::OnSelectExperiment(int index) { experiments_->SelectExperiment(index); }

void FrameCore::OnTimer(int id) { timers_.OnTimer(id); }

void FrameCore::Teardown()
{
    if (tornDown_) return;
    tornDown_ = true;
    // A job still rewriting session files ends before the sources go.
    jobs_->Runner().Finish();
    timers_.KillAll();
    playback_->Shutdown();
    // The screen saver and sleep come back before the sources stop.
    if (inhibition_.Any() && app_.sleepInhibitor) app_.sleepInhibitor->Release();
    LogBoth("C225", "%s", ReleaseText(inhibition_).c_str());
    inhibition_ = {};
    app_.ShutDownSources();
}

}  // namespace brennot::frame
