#pragma once
// Recording under the recording system's control: the Arm toggle, the
// recorder's start and close reports while armed, the renaming of the
// temporary files to the names the recording system sent, and the boxes
// for its commands that found the program not armed.
//
// Threading: user-interface thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "recording/control/AllSourcesControl.h"
#include "recording/control/RecordingLines.h"
#include "recording/control/RecordingNaming.h"
#include "recording/control/RecordingPorts.h"

namespace brennot::recording {

/// What remote control needs beyond the recording ports.
class RemoteControlPort {
public:
    virtual ~RemoteControlPort() = default;
    /// The recording folder of `source` exists.
    virtual bool RecordingFolderExists(int source) const = 0;
    /// The engine's and its recorder's armed flag (the engine carries the
    /// recording system's commands out while set).
    virtual void SetEngineArmed(int source, bool armed) = 0;
    /// The recorder started its recording by itself (the recording system's
    /// start, not the program's).
    virtual bool IsStandalone(int source) const = 0;
    /// The recording system's own control program runs on this machine.
    virtual bool ControlProgramRunning() const = 0;
    /// The names the recorder writes under, and the final names.
    virtual RecordingFileNames TemporaryNames(int source) const = 0;
    virtual RecordingFileNames FinalNames(int source) const = 0;
    /// The final names served their recording: the next one keeps its own
    /// names until the recording system sends new ones.
    virtual void ClearFinalNames(int source) = 0;
    /// The 3D data file the recording writes and the name it takes at the
    /// close (empty: no 3D data file is recorded).
    virtual std::filesystem::path ThreeDTemporaryFile() const { return {}; }
    virtual std::filesystem::path ThreeDFinalFile() const { return {}; }
    virtual void Sleep(std::chrono::milliseconds time) = 0;
};

class RemoteRecordingControl {
public:
    RemoteRecordingControl(AllSourcesControl& control, RecordingWindowPort& window, RecordingEnginePort& engines,
                           RecordingNamingPort& naming, RemoteControlPort& remote, RecordingLines& lines);

    /// Arm (32812) in remote control: the arena and wizard checks, then the
    /// toggle.
    void Arm();
    /// Disarms while every enabled camera is prepared, arms (again) otherwise.
    void ArmRemoteControl();
    /// Recorder event 1 and 0 in remote control.
    void OnRecorderStarted(int source);
    void OnRecorderClosed(int source);
    /// A command of the recording system that found the program not armed:
    /// the warning box (the log line is the controller's), unless one is
    /// open already.
    void OnRemoteCommandDiscarded(std::uint64_t command);
    /// A recording stopped on a failure: the armed state ends without a
    /// line (the stop's own lines tell it); the engines no longer take the
    /// recording system's commands.
    void EndArmed();
    /// Source k took final names (or gave them up): its files are renamed
    /// at their close.
    void SetRenamePending(int source, bool pending);
    /// Renames source k's temporary video and data files and the cameras'
    /// 3D data file (the first close finds it) to the final names
    /// (one rename each, inside the data folder, never over a file of that
    /// name, which keeps the temporary name; retried for at most
    /// `renameBound`).
    void RenameTemporaryFiles(int source);

    bool IsArmed() const { return armed_; }
    bool IsRenamePending(int source) const { return renamePending_[static_cast<std::size_t>(source)]; }
    bool IsAwaitingClose(int source) const { return awaitingClose_[static_cast<std::size_t>(source)]; }
    std::string title = "Brennot";
    std::chrono::milliseconds renameBound{3000};

private:
    int FirstSourceInUse() const { return engines_.FirstSourceInUse(); }
    bool AllCamerasPrepared() const;
    int EnabledCount() const { return engines_.EnabledCount(); }
    void PrepareNext(int source);
    void Disarm();
    void CheckRecordingSync();
    void DiscardAll();
    bool RenameOne(const std::filesystem::path& from, const std::filesystem::path& to);

    AllSourcesControl& control_;
    RecordingWindowPort& window_;
    RecordingEnginePort& engines_;
    RecordingNamingPort& naming_;
    RemoteControlPort& remote_;
    RecordingLines& lines_;
    bool armed_ = false;
    std::array<bool, 8> renamePending_{};
    std::array<bool, 8> awaitingClose_{};
    bool discardBoxOpen_ = false;
};

}  // namespace brennot::recording
