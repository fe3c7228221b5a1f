#pragma once
// The main frame's remote recording control: recording under the recording
// system's control over the program's engines and files.
//
// Threading: user-interface thread only; engine calls take the engine's lock.

#include <chrono>
#include <cstdint>

#include "recording/control/RemoteRecordingControl.h"

namespace brennot::frame {

class FrameCore;
class FrameRecordingControl;
class AppContext;

class FrameRemoteControl final : public recording::RemoteControlPort {
public:
    FrameRemoteControl(FrameCore& core, FrameRecordingControl& recording);

    recording::RemoteRecordingControl& Control() { return control_; }

    // RemoteControlPort.
    bool RecordingFolderExists(int source) const override;
    void SetEngineArmed(int source, bool armed) override;
    bool IsStandalone(int source) const override;
    bool ControlProgramRunning() const override;
    recording::RecordingFileNames TemporaryNames(int source) const override;
    recording::RecordingFileNames FinalNames(int source) const override;
    void ClearFinalNames(int source) override;
    std::filesystem::path ThreeDTemporaryFile() const override;
    std::filesystem::path ThreeDFinalFile() const override;
    void Sleep(std::chrono::milliseconds time) override;

private:
    FrameCore& core_;
    FrameRecordingControl& recording_;
    recording::RemoteRecordingControl control_;
};

}  // namespace brennot::frame
