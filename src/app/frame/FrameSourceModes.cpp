/*
 * Decides at start-up whether the sources are fed by cameras or by video files, and carries out
 * later changes of input, session mode and tracking mode. Identify matches the stored
 * configuration with the cameras and trigger box that were found, fills available_ and settles
 * videoConfig_, which the later steps read. A switch runs in a fixed order: playback stops, gates
 * go up, old inputs are released, new ones are opened, then the active range and the current
 * source are recomputed. Gates keep frames out of a source while it is changed. The trigger box
 * has its own lock, which is released before a message box opens.
 */
#include "app/frame/FrameSourceModes.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "app/frame/AppContext.h"
#include "app/frame/CommandBars.h"
#include "app/frame/Equipment.h"
#include "app/frame/FrameCore.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/SourceChannel.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "experiments/ExperimentFiles.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsContext.h"
#include "zorvui/AppPaths.h"

namespace brennot::frame {

namespace {
constexpr int kSlots = FrameCore::kSourceCount;
constexpr int kShapeUnion = 3;  // shape combine operation: union

/// Every engine's review flag: in the two session modes that review
/// recorded sessions a file shows what was recorded with it.
void SetEnginesShowRecorded(SourceChannels& channels, bool on)
{
    for (int i = 0; i < kSlots; ++i)
        if (SourceChannel* slot = channels.Slot(i); slot && slot->Engine())
            slot->Engine()->Source().SetViewSessionsAsRecorded(on);
}

}  // namespace

// Raises one gate for the lifetime of the object and lowers it in the destructor, so an early
// return or an exception cannot leave it up. A negative source means every slot, otherwise only
// that slot is touched.
ScopedCaptureGate::ScopedCaptureGate(SourceChannels& channels, int gate, int source)
    : channels_(channels), gate_(gate), source_(source)
{
    Set(true);
}

ScopedCaptureGate::~ScopedCaptureGate() { Set(false); }

void ScopedCaptureGate::Set(bool raised)
{
    // Under each engine lock, so that no frame is half processed when the
    // gate goes up.
    for (int i = 0; i < kSlots; ++i) {
        // With source_ 2 the loop skips every slot but 2; with -1 the first test fails and no slot
        // is skipped.
        if (source_ >= 0 && i != source_) continue;
        SourceChannel* slot = channels_.Slot(i);
        if (slot && slot->Engine()) {
            // The lock is taken for one engine at a time and dropped before the next slot, so this
            // loop never holds two engine locks at once.
            std::lock_guard<ChannelEngine> guard(*slot->Engine());
            channels_.SetGate(gate_, i, raised);
        } else {
            // A slot without an engine has no lock to take, but its gate must still follow, or the
            // gates would no longer agree across the slots.
            channels_.SetGate(gate_, i, raised);
        }
    }
}

// Two different minimums apply. A standard installation is content with one usable camera: no
// Firefly and one GenICam camera gives 0 + 1 >= 1. The photometry rig needs a Firefly and two
// cameras in GetFourthMember, so one Firefly and one of the others fails.
bool InstallationCamerasFound(const CameraList& cameras, bool photometryMode)
{
    const int fireflies = cameras.GetSecondMember() + cameras.GetThirdMember();
    // Outside the photometry rig a GenICam camera of another model (a
    // larger picture than a Firefly MV's) is a behaviour camera too.
    if (!photometryMode) return fireflies + cameras.GetGenICamCount() >= 1;
    return fireflies >= 1 && cameras.GetFourthMember() >= 2;
}

// The first Grasshopper3 found is taken as the 465/410 nm camera, so with one present only the 560
// nm entry is listed, and with none both are. The entries keep the order behavioural, 465/410 nm,
// 560 nm.
std::vector<InstallationCamera> MissingPhotometryCameras(const CameraList& cameras)
{
    std::vector<InstallationCamera> missing;
    if (!cameras.HasFireflyMv()) missing.push_back({"behavioural", "Firefly MV"});
    if (cameras.GetFourthMember() < 1) missing.push_back({"465/410 nm", "Grasshopper3"});
    if (cameras.GetFourthMember() < 2) missing.push_back({"560 nm", "Grasshopper3"});
    return missing;
}

FrameSourceModes::FrameSourceModes(FrameCore& core, AppContext& app, FramePorts& ports)
    : core_(core), app_(app), ports_(ports)
{
}

// ---- Start-up -----------------------------------------------------------------

void FrameSourceModes::OfferConfigurations(bool cameras)
{
    // The position in this list is the item number that ChooseVideoConfiguration receives. With
    // cameras the list is cameras, files, so files are item 1; without them files are item 0.
    // Files are added unconditionally, so the list is never empty.
    available_.clear();
    if (cameras && app_.cameras.GetCameraCount() > 0) available_.push_back(kVideoConfigCameras);
    available_.push_back(kVideoConfigFiles);
}

// Leaves available_ as it is, so cameras can still be on offer. Choosing them later then runs into
// cameraModeRefused_ in ChooseVideoConfiguration, which tells the user why and keeps files.
void FrameSourceModes::ForceFiles()
{
    videoConfig_ = kVideoConfigFiles;
    cameraModeRefused_ = true;
}

// Starts again from the configuration stored in the frame state and from "not refused"; the
// identification that follows may change both. The kind of box is read first, because the reports
// of a missing box choose their code and text by it.
void FrameSourceModes::Identify()
{
    videoConfig_ = core_.frameState.videoConfig;
    cameraModeRefused_ = false;
    {
        std::lock_guard<platform::RecursiveLock> guard(app_.triggerBox.Lock());
        boxKind_ = app_.triggerBox.OpenState();
    }
    if (core_.photometryMode)
        IdentifyPhotometrySystem();
    else
        IdentifyTriggerBox();
}

// With three cameras and a virtual one at index 3 the result is 4. The bound keeps the virtual
// camera within the slots, but the count of real cameras is not cut, so a caller that indexes
// slots must limit it itself.
int FrameSourceModes::CameraEntries() const
{
    // The cameras, and the virtual photometry camera that follows them.
    int n = app_.cameras.GetCameraCount();
    if (n < kSlots && app_.cameras.IsVirtualGrasshopper3(n)) ++n;
    return n;
}

// Tells whether a failure deserves a message box: somebody who works with stored file mode is not
// interrupted. Ask before ForceFiles runs, since afterwards videoConfig_ says files and the answer
// is false.
bool FrameSourceModes::CamerasWanted() const
{
    // The stored configuration, or the start-up choice of a first start with cameras.
    return videoConfig_ == kVideoConfigCameras ||
           (videoConfig_ == kVideoConfigNone && app_.cameras.GetCameraCount() > 0);
}

// Does not change videoConfig_ itself. With only files on offer, AutoSetVideoConfiguration no
// longer finds cameras in the list and falls back to files.
void FrameSourceModes::ReportNoLibrary(bool camerasWanted)
{
    OfferConfigurations(false);
    cameraModeRefused_ = true;
    if (camerasWanted)
        ports_.ShowMessage("C820 Cannot load " + zorvui::ProgramFile().parent_path().string() +
                           "/okFrontPanel.dll. Switching to File mode.");
}

void FrameSourceModes::ReportNoBox(bool camerasWanted)
{
    if (camerasWanted) {
        const char* code = boxKind_ == 2 ? "C827" : "C816";
        const char* text = boxKind_ == 2 ? source_texts::kRackMount : source_texts::kNoBox;
        core_.LogBoth(code, "%s", text);
        ports_.ShowMessage(std::string(code) + " " + text);
    }
    // No camera runs untriggered: files until the program restarts with a
    // usable box.
    ForceFiles();
}

// Does more than log: it also sets up the box's camera channels. Both callers hold the box lock
// and have seen the box open, and a new caller must do the same. The flags cover every slot,
// however many cameras were counted.
void FrameSourceModes::LogBoxFound()
{
    recording::HZN_TrigBox& box = app_.triggerBox;
    core_.LogBoth("C255", "Vantor Trigger Box (device ID = %s, serial # = %s, firmware ver = %s) is found.",
                  box.DeviceId().c_str(), box.SerialNumber().c_str(), box.FirmwareId().c_str());
    std::vector<bool> inUse(kSlots);
    for (int i = 0; i < kSlots; ++i) inUse[static_cast<std::size_t>(i)] = app_.channels.IsCameraEnabled(i);
    box.ConfigureCameraChannels(CameraEntries(), inUse);
}

// The checks go from the cameras to the library to the open box, and the first that fails decides
// the report. Without cameras or without the library the camera configuration is not even offered;
// without an open box it is offered but refused.
void FrameSourceModes::IdentifyTriggerBox()
{
    recording::HZN_TrigBox& box = app_.triggerBox;
    if (!InstallationCamerasFound(app_.cameras, false)) {
        OfferConfigurations(false);
        core_.LogBoth("C947", "No cameras found. Switching to File mode.");
        cameraModeRefused_ = true;
    } else if (!box.IsLibraryLoaded()) {
        ReportNoLibrary(CamerasWanted());
    } else {
        // The box lock is not held while a message box waits for the user.
        bool open = false;
        {
            std::lock_guard<platform::RecursiveLock> guard(box.Lock());
            open = box.IsOpen();
            if (open) {
                box.SetVariant(recording::HZN_TrigBox::kStandardVariant);
                LogBoxFound();
            }
        }
        OfferConfigurations(true);
        if (open)
            cameraModeRefused_ = false;
        else
            ReportNoBox(CamerasWanted());
    }
    // Must come last: it looks up videoConfig_ in the available_ list that the branch above has
    // just filled.
    AutoSetVideoConfiguration();
}

// Stricter than the standard installation: besides the cameras and an open box, the box must also
// supply its system information. An open box without it still leads to files, with camera mode
// refused.
void FrameSourceModes::IdentifyPhotometrySystem()
{
    recording::HZN_TrigBox& box = app_.triggerBox;
    // Taken once before any branch can call ForceFiles, so that all the reports below go by what
    // was wanted at the start.
    const bool wanted = CamerasWanted();
    missingCameras_.clear();
    if (!InstallationCamerasFound(app_.cameras, true)) {
        ReportMissingPhotometryCameras();
        // The list of missing cameras is logged in any case. This message box is narrower: it
        // appears only when fewer than two photometry cameras were found and cameras were wanted,
        // so a rig that lacks just its Firefly gets the log line alone.
        if (app_.cameras.GetFourthMember() < 2 && wanted) {
            core_.LogBoth("C821", "Photometry camera(s) not detected.");
            ports_.ShowMessage("C821 Photometry camera(s) not detected.");
        }
        OfferConfigurations(false);
        ForceFiles();
    } else if (!box.IsLibraryLoaded()) {
        ReportNoLibrary(wanted);
    } else {
        bool open = false;
        // The name and the serial number are copied under the box lock, so that the log line
        // further down can use them after the lock is gone.
        std::string name;
        double serial = 0.0;
        {
            std::lock_guard<platform::RecursiveLock> guard(box.Lock());
            open = box.IsOpen();
            if (open) {
                box.SetVariant(recording::HZN_TrigBox::kPhotometryVariant);
                LogBoxFound();
                photometryDetected_ = box.HasBoxInfo();
                name = box.BoxName();
                serial = box.BoxValue();
            }
        }
        OfferConfigurations(true);
        if (!open) {
            ReportNoBox(wanted);
        } else {
            if (photometryDetected_) {
                core_.LogBoth("C256",
                              "Vantor Multifiber Multi wavelength Photometry system (device ID = %s, serial # = %.1f) "
                              "is found.",
                              name.c_str(), serial);
                cameraModeRefused_ = false;
            } else {
                if (wanted) {
                    const char* text =
                        "Vantor Multifiber Multi wavelength Photometry system not detected. Switching to File mode.";
                    core_.LogBoth("C821", "%s", text);
                    ports_.ShowMessage(std::string("C821 ") + text);
                }
                ForceFiles();
            }
        }
    }
    AutoSetVideoConfiguration();
}

// Builds a short text for missingCameras_ and a longer one for the log in the same pass. With one
// Grasshopper3 and no Firefly the short one reads "Cameras not found: behavioural, 560 nm".
void FrameSourceModes::ReportMissingPhotometryCameras()
{
    // Said whatever the configuration was to be: without these cameras the
    // photometry sources only play files, and their views stay dark until
    // one is opened.
    std::string roles, cameras;
    for (const InstallationCamera& c : MissingPhotometryCameras(app_.cameras)) {
        // Chosen before roles grows, so both strings get no comma ahead of their first entry and
        // one ahead of each later entry.
        const char* comma = roles.empty() ? "" : ", ";
        roles += comma + std::string(c.role);
        cameras += comma + std::string(c.role) + " camera (" + c.model + ")";
    }
    missingCameras_ = "Cameras not found: " + roles;
    const std::string text = "Photometry installation without its cameras: " + cameras +
                             " not found. The photometry sources play files only.";
    core_.LogBoth("C824", "%s", text.c_str());
}

// An index of -1 says that the current configuration is not on offer. AutoSetVideoConfiguration
// takes that as its sign to choose another, so call this again after each change of videoConfig_
// or available_.
void FrameSourceModes::RefreshConfigurationIndex()
{
    configIndex_ = -1;
    const auto at = std::find(available_.begin(), available_.end(), videoConfig_);
    if (at != available_.end()) configIndex_ = static_cast<int>(at - available_.begin());
}

// Keeps a configuration that is on offer. Stored cameras that are not on offer become files, and
// no stored configuration becomes cameras if they are on offer, otherwise files. The source flags
// are set along with the choice, and the channels learn the result at the end.
void FrameSourceModes::AutoSetVideoConfiguration()
{
    SourceChannels& ch = app_.channels;
    const auto allFiles = [&ch] {
        for (int i = 0; i < kSlots; ++i) ch.SetFileEnabled(i, true);
    };
    RefreshConfigurationIndex();
    if (configIndex_ >= 0) {
        // A photometry rig that plays files uses all its sources together, so every file flag is
        // set even though the stored configuration itself stands.
        if (videoConfig_ == kVideoConfigFiles && core_.photometryMode) allFiles();
    } else if (videoConfig_ == kVideoConfigCameras) {
        videoConfig_ = kVideoConfigFiles;
        allFiles();
        RefreshConfigurationIndex();
        core_.LogBoth("C125", "Video configuration has been automatically reset to File");
    } else if (videoConfig_ == kVideoConfigNone) {
        const int found = CameraEntries();
        if (found > 0 && std::find(available_.begin(), available_.end(), kVideoConfigCameras) != available_.end()) {
            videoConfig_ = kVideoConfigCameras;
            // Two entries enable slots 0 and 1. The smaller of the two numbers is needed because
            // CameraEntries can exceed the slots when more cameras are connected.
            for (int i = 0; i < std::min(kSlots, found); ++i) ch.SetCameraEnabled(i, true);
            core_.LogBoth("C130", "Video configuration has been automatically set to connect all available cameras");
        } else {
            videoConfig_ = kVideoConfigFiles;
            allFiles();
            app_.log.SetLocation("mainfrm", __LINE__, 0);
            app_.log.WriteCoded("C132", "%s", "Video configuration has been automatically set to File");
            app_.captureLog.LogCoded("C132", "%s", "Video configuration has been automatically reset to File");
        }
        RefreshConfigurationIndex();
    }
    // A camera configuration needs a camera in use: the first.
    if (videoConfig_ == kVideoConfigCameras) {
        bool any = false;
        for (int i = 0; i < kSlots; ++i) any = any || ch.IsCameraEnabled(i);
        if (!any) ch.SetCameraEnabled(0, true);
    }
    // Counted only now, since the branches above may have changed the enabled flags.
    ch.CountEnabledSources();
    ch.SetVideoConfiguration(videoConfig_);
}

// ---- Queries ------------------------------------------------------------------

int FrameSourceModes::SourcesInUse() const
{
    // Counts the flags of the configuration in force alone: two enabled cameras count as 0 while
    // files are the configuration, and with no configuration the result is 0. The toggles use it
    // to keep the last source from being switched off.
    int n = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (videoConfig_ == kVideoConfigCameras) n += app_.channels.IsCameraEnabled(i) ? 1 : 0;
        if (videoConfig_ == kVideoConfigFiles) n += app_.channels.IsFileEnabled(i) ? 1 : 0;
    }
    return n;
}

int FrameSourceModes::LastCameraInUse() const
{
    // Reads the camera flags whatever the configuration is, so it can name a camera in file mode
    // too; -1 means that no camera is enabled.
    for (int i = kSlots - 1; i >= 0; --i)
        if (app_.channels.IsCameraEnabled(i)) return i;
    return -1;
}

// ---- Per-source steps ---------------------------------------------------------

void FrameSourceModes::AssignRoles()
{
    // Only slots 1 to 3 of a photometry rig get the photometry role. Slot 0 films the animal and,
    // like any slot from 4 on, has the behaviour role. SwitchToCameraMode calls this before it
    // opens the inputs.
    for (int i = 0; i < kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot) continue;
        const bool photometry = core_.photometryMode && i >= 1 && i <= 3;
        slot->SetSourceRole(photometry ? kRolePhotometry : kRoleBehavior);
    }
}

void FrameSourceModes::ReleaseSourceInput(int source)
{
    // Goes by the input the slot has now, not by videoConfig_, which already holds the new
    // configuration during a switch. The same call therefore closes a file or stops a camera, and
    // a slot without input is left alone.
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    ChannelEngine& e = *slot->Engine();
    if (slot->GetInputKind() == kInputFile) {
        e.Files().CloseVideoFile();
    } else if (slot->GetInputKind() == kInputCamera) {
        if (app_.cameras.GetCameraCount() > 0) slot->StopCameraCapture();
        slot->SetSourceKind(kInputNone);
        // The file threads' barrier does not wait for a source without input.
        app_.handOff.Barrier().Leave(source);
    }
}

void FrameSourceModes::OpenCameraSource(int source)
{
    // The caller has set the input kind and keeps the gate up. A camera that does not start is
    // logged and nothing more: the slot stays enabled and its window is refreshed all the same.
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    // While this object lives the experiment list counts the windows as being refilled, so the
    // refresh below writes nothing into the overlay's files.
    const HZN_ExperimentList::PropertiesUpdate updating(app_.experiments);
    bool opened = false;
    // The virtual camera is tried first, because its index can lie just past the real cameras,
    // where the count test of the second branch would turn it away.
    if (core_.photometryMode && source == SourceChannel::kVirtualCameraSlot &&
        app_.cameras.IsVirtualGrasshopper3(source))
        opened = slot->OpenVirtualCamera(app_.cameras, app_.handOff);
    else if (source < app_.cameras.GetCameraCount() && app_.cameras.IsSupportedModel(source))
        opened = slot->OpenCamera(app_.CameraBus(), app_.cameras, app_.handOff);
    if (!opened) core_.LogBoth("C110", "Camera %d could not be started", source + 1);
    slot->Engine()->Files().SetLastFileFrame(-1);
    ports_.RefreshPane(kSourcePanes[static_cast<std::size_t>(source)]);
}

void FrameSourceModes::OpenFileSource(int source)
{
    // The input kind is set before the window is refreshed, so that it is drawn for a file source,
    // and the play state and last frame are reset before the file is opened.
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    const HZN_ExperimentList::PropertiesUpdate updating(app_.experiments);
    slot->SetSourceKind(kInputFile);
    ports_.RefreshPane(kSourcePanes[static_cast<std::size_t>(source)]);
    slot->Engine()->Files().SetFilePlayState(1);
    slot->Engine()->Files().SetLastFileFrame(-1);
    // Opens the source's file when it names one that exists.
    slot->OpenFileSource();
}

void FrameSourceModes::DeactivateSource(int source)
{
    // Comes after ReleaseSourceInput, which closes the file or stops the camera; this marks the
    // slot as having no input. It also works on a slot without an engine, where only the engine's
    // frame position is skipped.
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot) return;
    slot->SetSourceKind(kInputNone);
    app_.handOff.Barrier().Leave(source);
    ports_.RefreshPane(kSourcePanes[static_cast<std::size_t>(source)]);
    if (slot->Engine()) {
        slot->Engine()->Files().SetLastFileFrame(-1);
    }
}

// Enabled in the configuration in force and backed by an existing slot. Without a configuration no
// source is in use, whatever the flags say.
bool FrameSourceModes::InUse(int source) const
{
    const SourceChannels& ch = app_.channels;
    const bool used = videoConfig_ == kVideoConfigCameras ? ch.IsCameraEnabled(source)
                      : videoConfig_ == kVideoConfigFiles ? ch.IsFileEnabled(source)
                                                          : false;
    return used && ch.Slot(source) != nullptr;
}

// Run this after any change of the enabled flags. With slots 1 and 3 in use the active range
// becomes 1 to 3, so slot 2 lies inside it without being in use.
void FrameSourceModes::RecomputeActiveSources()
{
    SourceChannels& ch = app_.channels;
    ch.CountEnabledSources();
    int first = -1, last = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (!InUse(i)) continue;
        if (first < 0) first = i;
        last = i;
    }
    // Kept as they were when no source is in use.
    if (first >= 0) ch.SetActiveSources(first, last);
    SettleCurrentSource();
}

// Keeps the current source if it is in use and either plays a file or no source does. Otherwise
// the first source with an open file wins, then the first in use. With slots 0 and 2 in use, a
// file open only in 2 and 0 current, the current source becomes 2.
void FrameSourceModes::SettleCurrentSource()
{
    const bool files = videoConfig_ == kVideoConfigFiles;
    const auto playsFile = [&](int i) {
        const SourceChannel* slot = app_.channels.Slot(i);
        return files && slot && slot->Engine() && slot->Engine()->Files().IsFileOpen();
    };
    int firstInUse = -1, firstPlaying = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (!InUse(i)) continue;
        if (firstInUse < 0) firstInUse = i;
        if (firstPlaying < 0 && playsFile(i)) firstPlaying = i;
    }
    if (firstInUse < 0) return;
    const int current = app_.engine.CurrentSource();
    if (current >= 0 && current < kSlots && InUse(current) && (firstPlaying < 0 || playsFile(current))) return;
    app_.engine.SetCurrentSource(firstPlaying >= 0 ? firstPlaying : firstInUse);
}

void FrameSourceModes::SetSlotTrigger(int source, bool on)
{
    // The trigger channels of a standard installation's camera slot; the
    // box lock is taken with no engine lock held.
    if (core_.photometryMode || source < 0 || source > 3) return;
    SourceChannel* slot = app_.channels.Slot(source);
    // Worked out before the box lock is taken. A slot whose sync interval is 0 gets its trigger
    // but not the additional output switched on below.
    const bool syncPulses = on && slot && slot->GetSyncPulseInterval() > 0;
    recording::HZN_TrigBox& box = app_.triggerBox;
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    if (!box.IsOpen()) return;
    box.SetCameraEnabled(source, on);
    box.UpdateChannelEnables();
    if (on) {
        box.StartChannelOutputs();
        if (syncPulses) box.SetSlotChannelOutput(source, true, false, true);
    } else {
        // Switching off clears all four combinations of group and parity, so the sync output is
        // covered too, whether or not it had been switched on.
        for (bool groupB : {false, true})
            for (bool odd : {false, true}) box.SetSlotChannelOutput(source, groupB, odd, false);
    }
}

// ---- Switching ----------------------------------------------------------------

void FrameSourceModes::SwitchToCameraMode(bool startup)
{
    // Despite the name this carries out a switch to either configuration: videoConfig_ already
    // holds the new one. At start-up the settings, the experiment and the layout are kept; a later
    // switch resets all three.
    SourceChannels& ch = app_.channels;
    const bool cameras = videoConfig_ == kVideoConfigCameras;
    {
        // Declared before the gate, so it is destroyed after it: the gates are down again by the
        // time the playback timer restarts. Keep the two in this order.
        ScopedPlaybackStop playback(playbackTimer);
        ScopedCaptureGate gate(ch, kGateModeSwitch);
        // Every old input is closed before the first new one opens, so sources of both
        // configurations never run side by side.
        for (int i = 0; i < kSlots; ++i) ReleaseSourceInput(i);
        AssignRoles();
        ch.SetVideoConfiguration(videoConfig_);
        for (int i = 0; i < kSlots; ++i) {
            SourceChannel* slot = ch.Slot(i);
            if (!slot) continue;
            const bool used = cameras ? ch.IsCameraEnabled(i) : ch.IsFileEnabled(i);
            if (used && cameras) {
                slot->SetSourceKind(kInputCamera);
                OpenCameraSource(i);
            } else if (used) {
                OpenFileSource(i);
            } else {
                DeactivateSource(i);
            }
            ports_.RefreshPane(kVideoPanes[static_cast<std::size_t>(i)]);
        }
        if (cameras) {
            // The box triggers the cameras in use.
            for (int i = 0; i < 4; ++i) SetSlotTrigger(i, ch.IsCameraEnabled(i));
            core_.LogBoth("C195", "Switched to Camera mode");
        } else {
            {
                std::lock_guard<platform::RecursiveLock> guard(app_.triggerBox.Lock());
                if (app_.triggerBox.IsOpen()) app_.triggerBox.AllOutputsOff();
            }
            core_.LogBoth("C198", "Switched to File mode");
        }
        if (!startup) {
            // A new configuration starts from the defaults, with no
            // experiment and the default arrangement of its sources.
            core_.SettingsFiles().RestoreFactorySettings();
            app_.experiments.ClearOpenedMarks();
            app_.experiments.SetCurrentExperiment(-1);
            app_.experiments.SetCurrentOverlay(-1);
            core_.Experiments().experimentSelected = false;
            // The factory reset has lowered this gate again on its way out, so it is raised anew
            // before the layout is rebuilt.
            StopCameraCapture();
            ports_.RebuildDefaultLayout();
            if (cameras) StartCameraCapture();
        }
        if (!cameras && ports_.IsPaneOpen(kPaneVideoEdit))
            ports_.EnableVideoEditControls(ch.AnyFileSourceWithoutRecordedData());
        RecomputeActiveSources();
        RearmSynchronisedData();
        // The playback timer restarts and the gates go down as the scope ends.
    }
    // Runs once the scope above has ended, so the Global Config window is refreshed with the gates
    // down and the new index in place.
    RefreshConfigurationIndex();
    ports_.RefreshPane(kPaneGlobalConfig);
}

// The item is a position in available_, not a configuration value. Choosing the configuration in
// force returns true without switching; a bad item or a refusal returns false and leaves
// videoConfig_ as it was.
bool FrameSourceModes::ChooseVideoConfiguration(int item)
{
    if (item < 0 || item >= static_cast<int>(available_.size())) return false;
    const int chosen = available_[static_cast<std::size_t>(item)];
    if (chosen == videoConfig_) return true;
    // Refuses only when the cameras are there but identification turned camera mode down, which
    // leaves the box as the cause. Kind 2 gets the rack-mount text, any other kind the text about
    // the missing box.
    if (chosen == kVideoConfigCameras && cameraModeRefused_ &&
        InstallationCamerasFound(app_.cameras, core_.photometryMode)) {
        if (boxKind_ == 2) {
            if (!core_.photometryMode) {
                app_.log.SetLocation("mainfrm", __LINE__, 0);
                app_.log.WriteCoded("C828", "%s", source_texts::kRackMountRefusal);
                app_.captureLog.LogCoded("C828", "%s", source_texts::kRackMountRefusalCapture);
            }
            ports_.ShowMessage(std::string("C828 ") + source_texts::kRackMountRefusal);
        } else {
            if (!core_.photometryMode) {
                app_.log.SetLocation("mainfrm", __LINE__, 0);
                app_.log.WriteCoded("C829", "%s", source_texts::kNoPhotometryBoxRefusal);
                app_.captureLog.LogCoded("C829", "%s", source_texts::kNoPhotometryBoxRefusalCapture);
            }
            ports_.ShowMessage(std::string("C829 ") + source_texts::kNoPhotometryBoxRefusalCapture);
        }
        return false;
    }
    videoConfig_ = chosen;
    configIndex_ = item;
    SwitchToCameraMode();
    return true;
}

bool FrameSourceModes::ToggleCameraSource(int source)
{
    // True means that the flag was toggled, not that the camera runs, since a failed start is only
    // logged. The guard for the last source applies in camera mode alone.
    SourceChannels& ch = app_.channels;
    SourceChannel* slot = ch.Slot(source);
    if (!slot || !slot->Engine()) return false;
    const bool active = ch.IsCameraEnabled(source);
    if (active && SourcesInUse() <= 1 && videoConfig_ == kVideoConfigCameras) {
        ports_.ShowMessage("The only active Camera source cannot be deactivated.");
        return false;
    }
    // Looked up before the flag changes, so that the camera being switched on cannot be taken as
    // its own model for rate and size.
    const int firstBefore = ch.FirstCameraSourceIndex();
    {
        ScopedPlaybackStop playback(playbackTimer);
        // Only this slot's gate goes up, so the other sources go on taking frames.
        ScopedCaptureGate gate(ch, kGateModeSwitch, source);
        ReleaseSourceInput(source);
        ch.SetCameraEnabled(source, !active);
        if (active) {
            DeactivateSource(source);
            core_.LogBoth("C197", "Camera %d stopped", source + 1);
            SetSlotTrigger(source, false);
        } else {
            slot->SetSourceKind(kInputCamera);
            OpenCameraSource(source);
            SourceChannel* other = firstBefore >= 0 && firstBefore != source ? ch.Slot(firstBefore) : nullptr;
            if (other && other->Engine() && app_.cameras.GetSecondMember() > 0) {
                const int rate = other->Engine()->Source().GetFrameRate();
                const int own = slot->Engine()->Source().GetFrameRate();
                // The new camera follows the one already running: with 30 there and 60 here it is
                // set to 30. A rate of 0 gives nothing to follow and is ignored, and equal rates
                // are left alone.
                if (rate > 0 && rate != own) slot->SetChannelFrameRate(rate, true);
                if (other->GetFrameWidth() != slot->GetFrameWidth() ||
                    other->GetFrameHeight() != slot->GetFrameHeight())
                    slot->Resize(other->GetFrameWidth(), other->GetFrameHeight(), slot->GetViewWidth(),
                                 slot->GetViewHeight());
            }
            SetSlotTrigger(source, true);
            core_.LogBoth("C196", "Camera %d started", source + 1);
        }
        RecomputeActiveSources();
        RearmSynchronisedData();
        ports_.RefreshPane(kVideoPanes[static_cast<std::size_t>(source)]);
    }
    return true;
}

void FrameSourceModes::RearmSynchronisedData()
{
    // Outside camera mode the list stays empty, so cameras that are still flagged from an earlier
    // configuration are not handed on.
    std::vector<int> cameras;
    if (videoConfig_ == kVideoConfigCameras)
        for (int i = 0; i < kSlots; ++i)
            if (app_.channels.IsCameraEnabled(i)) cameras.push_back(i);
    app_.realTime.SetCameras(cameras);
}

bool FrameSourceModes::ToggleFileSource(int source)
{
    // Follows the same steps as ToggleCameraSource without triggers, rate matching or rearming.
    // The role is set here because AssignRoles belongs to the full switch and does not run on this
    // path.
    SourceChannels& ch = app_.channels;
    SourceChannel* slot = ch.Slot(source);
    if (!slot || !slot->Engine()) return false;
    const bool active = ch.IsFileEnabled(source);
    if (active && SourcesInUse() <= 1 && videoConfig_ == kVideoConfigFiles) {
        ports_.ShowMessage("The only active File source cannot be deactivated.");
        return false;
    }
    {
        ScopedPlaybackStop playback(playbackTimer);
        ScopedCaptureGate gate(ch, kGateModeSwitch, source);
        ReleaseSourceInput(source);
        ch.SetFileEnabled(source, !active);
        if (active) {
            DeactivateSource(source);
            core_.LogBoth("C189", "File %d closed", source + 1);
        } else {
            OpenFileSource(source);
            slot->SetSourceRole(core_.photometryMode && source != 0 ? kRolePhotometry : kRoleBehavior);
            core_.LogBoth("C188", "File %d activated", source + 1);
        }
        RecomputeActiveSources();
        ports_.RefreshPane(kPaneGlobalConfig);
    }
    return true;
}

bool FrameSourceModes::OnSourceCommand(int id)
{
    // The slot is the distance from the first id of the range: 33035 toggles camera slot 2 and
    // 33043 file slot 2. The comma operator drops the toggle's result, so a refused toggle still
    // counts as a handled command.
    if (id >= 33033 && id <= 33040) return ToggleCameraSource(id - 33033), true;
    if (id >= 33041 && id <= 33048) return ToggleFileSource(id - 33041), true;
    const auto photometryDevice = [](int source) {
        // Indexed by slot. Entry 0 is empty because slot 0 is the behaviour source and has
        // messages of its own.
        static const char* kNames[] = {"", "465nm", "560nm", "410nm"};
        return std::string(kNames[source]) +
               " Photometry device cannot be deactivated in this version of Vantor Photometry system.";
    };
    switch (id) {
    case 33407:
        // Only switching off is refused; a camera that is not enabled passes the test and is
        // switched on.
        if (app_.channels.IsCameraEnabled(0) && app_.channels.IsBehaviorSourceAt(0)) {
            ports_.ShowMessage("Behavioral video camera cannot be deactivated.");
            return true;
        }
        ToggleCameraSource(0);
        return true;
    case 33460:
        if (app_.channels.IsFileEnabled(0) && app_.channels.IsBehaviorSourceAt(0)) {
            ports_.ShowMessage("Behavioral video file source cannot be deactivated.");
            return true;
        }
        ToggleFileSource(0);
        return true;
    case 33403: ports_.ShowMessage(photometryDevice(1)); return true;
    case 33406: ports_.ShowMessage(photometryDevice(2)); return true;
    case 33456: ports_.ShowMessage(photometryDevice(3)); return true;
    case 33457:
    case 33459:
    case 33458: {
        // The ids do not follow the slots: 33457 is slot 1, 33459 is slot 2 and 33458 is slot 3.
        const int source = id == 33457 ? 1 : id == 33459 ? 2 : 3;
        if (core_.Experiments().HasCurrentExperiment())
            ports_.ShowMessage(photometryDevice(source));
        else
            ToggleFileSource(source);
        return true;
    }
    default: return false;
    }
}

// ---- File data and session modes ----------------------------------------------

void FrameSourceModes::SwitchToDataFromAvi()
{
    ports_.SelectCombo(kComboFileData, 0);
    for (int i = 0; i < kSlots; ++i)
        if (SourceChannel* slot = app_.channels.Slot(i); slot && slot->Engine()) {
            slot->Engine()->Files().SetRetrackMode(false);
        }
    core_.LogBoth("C206", "Switched to 'Data from AVI' mode");
}

void FrameSourceModes::SwitchToRetrackAvi()
{
    // Sets every engine before the combo and the tracking windows, so that the windows are
    // refreshed with retracking already on.
    for (int i = 0; i < kSlots; ++i)
        if (SourceChannel* slot = app_.channels.Slot(i); slot && slot->Engine()) {
            slot->Engine()->Files().SetRetrackMode(true);
        }
    ports_.SelectCombo(kComboFileData, 1);
    for (int i = 0; i < kSlots; ++i) ports_.RefreshPane(kTrackingPanes[static_cast<std::size_t>(i)]);
    core_.LogBoth("C207", "Switched to 'Retrack AVI' mode");
}

bool FrameSourceModes::FilesPlayOrRecord() const
{
    for (int i = 0; i < kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || slot->GetInputKind() != kInputFile) continue;
        const int state = slot->Engine()->Files().GetFilePlayState();
        if (state == kPlayPlaying || state == kPlayRecordingFromFile) return true;
    }
    return false;
}

bool FrameSourceModes::ChooseSessionMode(int item)
{
    // Returns false for an item outside 0 to 2, for the mode in force and for a refusal. A refusal
    // also sets the combo again, because it already shows what the user picked.
    HZN_ExperimentList& list = app_.experiments;
    const int current = list.GetSessionMode();
    if (item < 0 || item > 2 || item == current) return false;
    // A new mode closes every file: not under a playing or recording file,
    // nor under a job that rewrites the sessions.
    if (FilesPlayOrRecord() || core_.Jobs().IsJobRunning()) {
        ports_.SelectCombo(kComboSessionMode, current);
        return false;
    }
    // Overlay 0 is the master and a negative number means none, so only overlays from 1 on block
    // the change.
    if (current == kAnalyzeSessionData && item == kAddNewSessions && list.GetCurrentOverlay() > 0) {
        ports_.ShowMessage(
            "Adding new sessions is possible only with Master Overlay. Please apply Master Overlay first.");
        ports_.SelectCombo(kComboSessionMode, 0);
        return false;
    }
    for (int i = 0; i < kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine()) continue;
        // Done for each source before the mode changes: photometry sources restart their filters,
        // the others hand their arena to the tracker again.
        if (slot->IsPhotometrySource()) {
            slot->Engine()->Photometry().ResetPhotometryFilters();
        } else {
            slot->ApplyArenaToTracker();
        }
    }
    if (item == kViewSessionsAsRecorded)
        SwitchToViewSessions();
    else if (item == kAnalyzeSessionData)
        SwitchToAnalyzeSessionData();
    else
        SwitchToAddNewSessions();
    // Comes after the mode function, which may have loaded a session, so events and statistics
    // start afresh for what the sources now hold.
    ResetAllEvents(app_.engine, true);
    ports_.ClearAllStatistics();
    for (int i = 0; i < kSlots; ++i) {
        ports_.RefreshPane(kSourcePanes[static_cast<std::size_t>(i)]);
        ports_.RefreshPane(kScenePanes[static_cast<std::size_t>(i)]);
    }
    return true;
}

void FrameSourceModes::SwitchToViewSessions()
{
    // The mode is set first because the session loaded at the end is read as this mode demands.
    // The files are closed before retracking and the review flag are set, so neither change meets
    // an open file of the old mode.
    app_.experiments.SetSessionMode(kViewSessionsAsRecorded);
    for (int i = 0; i < kSlots; ++i) core_.Playback().CloseVideoFileOfSource(i);
    core_.Sessions().ResetSessionOutputState();
    SwitchToRetrackAvi();
    SetEnginesShowRecorded(app_.channels, true);
    ports_.RefreshPane(kPaneExperiments);
    ports_.RefreshPane(kPaneAnalysisParameters);
    LoadCurrentSession();
    core_.LogBoth("C239", "Switched to 'View Sessions As Recorded' mode");
}

void FrameSourceModes::SwitchToAnalyzeSessionData()
{
    app_.experiments.SetSessionMode(kAnalyzeSessionData);
    for (int i = 0; i < kSlots; ++i) core_.Playback().CloseVideoFileOfSource(i);
    core_.Sessions().ResetSessionOutputState();
    ports_.RefreshPane(kPaneAnalysisParameters);
    ports_.ForgetEditSelections();
    SwitchToRetrackAvi();
    SetEnginesShowRecorded(app_.channels, true);
    ports_.RefreshPane(kPaneExperiments);
    LoadCurrentSession();
    core_.LogBoth("C239", "Switched to 'Data from Sessions' mode");
}

void FrameSourceModes::LoadCurrentSession()
{
    // The current session goes back into the sources as the new mode says.
    core_.Sessions().LoadSession(app_.experiments.GetCurrentSession());
}

void FrameSourceModes::SwitchToAddNewSessions()
{
    // Unlike the two review modes this loads no session and switches the review flag off, so the
    // sources are left with their files closed.
    app_.experiments.SetSessionMode(kAddNewSessions);
    for (int i = 0; i < kSlots; ++i) core_.Playback().CloseVideoFileOfSource(i);
    core_.Sessions().ResetSessionOutputState();
    SwitchToRetrackAvi();
    SetEnginesShowRecorded(app_.channels, false);
    ports_.RefreshPane(kPaneAnalysisParameters);
    ports_.RefreshPane(kPaneExperiments);
    ports_.ForgetEditSelections();
    for (int i = 0; i < kSlots; ++i) ports_.RefreshPane(kSourcePanes[static_cast<std::size_t>(i)]);
    core_.LogBoth("C240", "Switched to 'Add New Sessions' mode");
}

// ---- Tracking modes, capture and equipment ------------------------------------

void FrameSourceModes::StopCameraCapture()
{
    // Raises a gate on every slot and leaves the camera inputs open. It is not tied to a scope
    // and, unlike ScopedCaptureGate, takes no engine lock here; a path that returns before
    // StartCameraCapture leaves the gates up.
    for (int i = 0; i < kSlots; ++i) app_.channels.SetGate(kGateReconfigure, i, true);
}

void FrameSourceModes::StartCameraCapture()
{
    for (int i = 0; i < kSlots; ++i) app_.channels.SetGate(kGateReconfigure, i, false);
}

namespace {

// The name of a tracking mode as messages show it, with the log codes for its start and its stop.
struct TrackingTexts {
    const char* name;
    const char* startedCode;
    const char* stoppedCode;
};

const TrackingTexts* TextsOfMode(TrackingType mode)
{
    static const TrackingTexts kTexts[] = {{"Object Contour", "C145", "C146"},
                                           {"LED", "C148", "C149"},
                                           {"Color Markers", "C151", "C152"},
                                           {"Extended Color Markers", "C217", "C216"}};
    // The row is the stored value less one, so the first row belongs to the mode stored as 1. The
    // rows must keep the order of the stored values, and a new mode needs its row here. No mode
    // has no row and gives null.
    return mode == TrackingType::kNone ? nullptr : &kTexts[StoredValue(mode) - 1];
}

}  // namespace

void FrameSourceModes::OnTrackingCommand(TrackingType mode)
{
    const TrackingTexts* texts = TextsOfMode(mode);
    if (!texts) return;
    // The command works as a toggle: the one for the running mode stops tracking, any other
    // switches over. Stopping is allowed without an experiment, switching on is not.
    const bool stop = app_.control.GetTrackingMode() == mode;
    if (!stop && !core_.Experiments().HasCurrentExperiment()) {
        ports_.ShowMessage(std::string("Can not switch to ") + texts->name + " mode, since experiment is not selected");
        return;
    }
    // Keeps the overlay writers still while the windows are refreshed. There must be no return
    // between here and the line that clears the flag, or later edits would go unsaved.
    app_.experiments.SetSwitchingTrackingMode(true);
    StopCameraCapture();
    // File playback stops; the user starts it again.
    for (int i = 0; i < kSlots; ++i) {
        SourceChannel* slot = app_.channels.Slot(i);
        if (!slot || !slot->Engine() || slot->GetInputKind() != kInputFile) continue;
        slot->Engine()->Files().SetFileRunning(false);
    }
    app_.control.SetTrackingMode(stop ? TrackingType::kNone : mode);
    app_.channels.UpdateSentCoordinateCount();
    // Gets the mode of the command rather than the new mode. When LED tracking is stopped the new
    // mode is none, yet the scene windows with the LED items still have to be refreshed.
    RefreshWindowsForTrackingMode(mode);
    StartCameraCapture();
    if (stop)
        core_.LogBoth(texts->stoppedCode, "%s tracking stopped", texts->name);
    else
        core_.LogBoth(texts->startedCode, "Tracking switched to %s mode", texts->name);
    app_.experiments.SetSwitchingTrackingMode(false);
    ports_.RefreshTrackerWindows();
    // Called after the flag is cleared, as a record written while it is set would be blocked. The
    // callback may be empty, hence the test.
    if (core_.SettingsFiles().settingsRecordChanged) core_.SettingsFiles().settingsRecordChanged(10000);
}

void FrameSourceModes::RefreshWindowsForTrackingMode(TrackingType commandMode)
{
    // The windows that show items of a tracking mode: the Global Config
    // window, the analysis parameters, and each behaviour source's windows
    // (its scene window too when the command's mode is the LEDs' or the
    // markers').
    ports_.RefreshPane(kPaneGlobalConfig);
    ports_.RefreshPane(kPaneAnalysisParameters);
    const bool colours = commandMode == TrackingType::kLed || IsMarkerTracking(commandMode);
    for (int i = 0; i < kSlots; ++i) {
        if (!app_.channels.IsBehaviorSourceAt(i)) continue;
        const auto k = static_cast<std::size_t>(i);
        for (int pane : {kSourcePanes[k], kTrackingPanes[k], kTrackingEventPanes[k], kZoneSequencePanes[k]})
            ports_.RefreshPane(pane);
        if (colours) ports_.RefreshPane(kScenePanes[k]);
    }
    if (core_.Calibration().reconstruction && colours) core_.Calibration().reconstruction->RefreshSelections();
}

void FrameSourceModes::ApplyDefaultDesign(int source)
{
    // Gives a source a design it can track with at once: contour and centre shown, a track limited
    // to 150 points instead of the whole one, and an arena. The settings and the arena change
    // under the engine lock, so no frame sees half of them.
    SourceChannel* slot = app_.channels.Slot(source);
    if (!slot || !slot->Engine()) return;
    ChannelEngine& e = *slot->Engine();
    {
        std::lock_guard<ChannelEngine> guard(e);
        settings::SetSetting(settings::setting::kShowContour, e, 1);
        settings::SetSetting(settings::setting::kShowCentGrav, e, 1);
        settings::SetSetting(settings::setting::kConnectTrackPoints, e, 1);
        settings::SetSetting(settings::setting::kShowWholeTrack, e, 0);
        settings::SetSetting(settings::setting::kTrackPointsToShow, e, 150);
        auto arena = e.Arena().CreateArena();
        if (arena) {
            const float w = static_cast<float>(core_.Views().FrameWidth()),
                        h = static_cast<float>(core_.Views().FrameHeight());
            // For a frame of 640 by 480 the call passes 320, 240, 308 and 228: the middle of the
            // frame, and on each axis a size 12 smaller than that, which holds the arena off the
            // border.
            e.Arena().AddArenaRectangle(w / 2, h / 2, w / 2 - 12, h / 2 - 12, 0.0f, kShapeUnion);
        }
        e.Source().SetVideoViewOpen(app_.compositor && app_.compositor->IsDeviceReady());
    }
    // The scene layer's transparency is the program's one value (Global
    // Config's row): set through its record, so that the row and the next
    // save show it.
    settings::SetDecimalSettingOnEverySource(settings::setting::kSceneTransparency, core_.Settings(), 0.6);
    // Announced after the engine lock is released, and before contour tracking is switched on, so
    // that tracking starts with the new arena.
    e.Arena().ArenaChanged();
    app_.control.SetTrackingMode(TrackingType::kBody);
    core_.LogBoth("C145", "Tracking switched to Object Contour mode");
}

void FrameSourceModes::ApplyExternalEquipment(const std::string& choice)
{
    // Stored first, because EquipmentFlags derives the flags from the stored choice. Each engine
    // gets the same flags, and an engine created later has to be given them separately.
    core_.frameState.equipment = ValidEquipmentChoice(choice);
    const std::uint32_t flags = EquipmentFlags();
    for (int i = 0; i < kSlots; ++i)
        if (SourceChannel* slot = app_.channels.Slot(i); slot && slot->Engine())
            slot->Engine()->Recording().SetEquipmentFlags(flags);
    ports_.RefreshPane(kPaneGlobalConfig);
}

std::uint32_t FrameSourceModes::EquipmentFlags() const { return EquipmentFlagsOf(core_.frameState.equipment); }

}  // namespace brennot::frame
