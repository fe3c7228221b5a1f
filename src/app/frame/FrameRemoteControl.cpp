/*
 * Answers the remote recording control's questions about folders, file names and engines by asking
 * the frame core, the recording control and the channel engines at the moment of the call; no
 * answer is kept here. File names come in two sets: the temporary ones follow the paths the
 * recorder reports, and the final ones come from the naming, with the data file's extension
 * corrected to the written one. A source without a slot or an engine is no error: the call does
 * nothing or gives its plain default.
 */
#include "app/frame/FrameRemoteControl.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/FrameReconstruction.h"
#include "app/frame/FrameRecordingControl.h"
#include "app/frame/StartupChecks.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/recorder/ChannelRecorder.h"
#include "engine/sources/SourceChannel.h"
#include "platform/Processes.h"

namespace brennot::frame {

namespace {
ChannelEngine* EngineOf(FrameCore& core, int source)
{
    SourceChannel* slot = core.App().channels.Slot(source);
    return slot ? slot->Engine() : nullptr;
}
}  // namespace

// The two references are declared before the control in the class, so they are already bound when
// the control receives this object as its port.
FrameRemoteControl::FrameRemoteControl(FrameCore& core, FrameRecordingControl& recording)
    : core_(core),
      recording_(recording),
      control_(core.App().control, recording, recording, recording.Namer(), *this, recording.Controller().Lines())
{
    control_.title = kProgramTitle;
}

bool FrameRemoteControl::RecordingFolderExists(int /*source*/) const
{
    // With an error code, a lookup that fails counts as a missing folder instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(recording_.DataFolder(), ec);
}

void FrameRemoteControl::SetEngineArmed(int source, bool armed)
{
    ChannelEngine* e = EngineOf(core_, source);
    if (!e) return;
    e->Outputs().SetArmed(armed);
}

bool FrameRemoteControl::IsStandalone(int source) const
{
    ChannelEngine* e = EngineOf(core_, source);
    return e && e->Recording().IsStandalone();
}

bool FrameRemoteControl::ControlProgramRunning() const { return platform::IsProcessRunning("ZorvControl.exe"); }

std::filesystem::path FrameRemoteControl::ThreeDTemporaryFile() const
{
    // Only while the calibrated rig records its 3D data file.
    const FrameReconstruction& rec = core_.Reconstruction3D();
    if (!rec.IsCalibrated() || !rec.Metr().record) return {};
    std::lock_guard<platform::RecursiveLock> l(rec.Metr().Lock());
    return rec.Metr().DataFileName();
}

std::filesystem::path FrameRemoteControl::ThreeDFinalFile() const
{
    const FrameReconstruction& rec = core_.Reconstruction3D();
    std::lock_guard<platform::RecursiveLock> l(rec.Metr().Lock());
    return rec.Metr().ServerFileName();
}

recording::RecordingFileNames FrameRemoteControl::TemporaryNames(int source) const
{
    // The files the recorder wrote: its video and its data file.
    recording::RecordingFileNames names = recording_.NamesOf(source);
    ChannelEngine* e = EngineOf(core_, source);
    const ChannelRecorder* r = e ? e->Recording().Recorder() : nullptr;
    // Without a recorder the names from the naming stand as they are.
    if (!r) return names;
    const std::filesystem::path video = r->VideoPath(), data = r->DataPath();
    // A path of "D:/data/a.avi" gives the folder "D:/data" and the video "a.avi"; an empty path
    // keeps the naming's values.
    if (!video.empty()) {
        names.folder = video.parent_path();
        names.video = video.filename().string();
    }
    if (!data.empty()) names.dvt = data.filename().string();
    return names;
}

recording::RecordingFileNames FrameRemoteControl::FinalNames(int source) const
{
    // The data file keeps the kind it was written as.
    recording::RecordingFileNames names = recording_.FinalNamesOf(source);
    const std::string temp = TemporaryNames(source).dvt;
    // A final "trial.dvt" beside a written "tmp.dat" becomes "trial.dat". If either name is empty,
    // the final one stays unchanged.
    if (!names.dvt.empty() && !temp.empty())
        names.dvt = std::filesystem::path(names.dvt).stem().string() + std::filesystem::path(temp).extension().string();
    return names;
}

void FrameRemoteControl::ClearFinalNames(int source) { recording_.SetFinalNames(source, {}); }

void FrameRemoteControl::Sleep(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

}  // namespace brennot::frame
