#pragma once
// What the property windows reach of the main frame: the engines and the
// settings records, the saves into the current overlay's file, the logs,
// the recording folder, the frame rate and size, the layers of the display
// and the external equipment's sender.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "properties/GlobalConfigWindow.h"
#include "properties/SourceWindow.h"

namespace brennot::frame {

class FrameCore;

class FrameWindowPorts : public properties::GlobalConfigPorts {
public:
    explicit FrameWindowPorts(FrameCore& core) : core_(core) {}

    settings::SettingsContext Settings() override;
    bool Ready() const override;
    bool PhotometryMode() const override;
    bool CameraConfiguration() const override;
    void SaveRecord(std::uint16_t type, int view = -1, int sub = -1) override;
    void SaveMpegQualityRecord() override;
    void LogBoth(const char* code, const std::string& text) override;
    void Beep() override;
    void Warn(const std::string& text) override;

    bool OlderRecordingSystem() const override { return olderRecordingSystem; }
    bool ExperimentHasSessions() const override;
    std::string ChooseFolder(const std::string& title, const std::string& start) override;
    std::string RecordingFolder() const override;
    void SetRecordingFolder(const std::string& folder) override;
    std::vector<int> CameraFrameRates() override;
    void CameraFrameRateApplied() override;
    std::vector<std::pair<int, int>> FrameSizes() override;
    void ApplyFrameResolution(int width, int height) override;
    void SetLayerTransparency(int layer, float transparency) override;
    void RefreshRecordingControls() override;
    std::vector<int> ProcessingThreadOptions() const override;
    int ProcessingThreadsAtNextStart() const override;
    void SetProcessingThreadsAtNextStart(int threads) override;
    bool SenderConnected() override { return senderConnected_; }
    int ConnectSender(const std::string& node) override;
    void DisconnectSender() override;

    // What the window shell fills in.
    std::function<void()> beep;
    std::function<std::string(const std::string& title, const std::string& start)> chooseFolder;
    std::function<void(const std::string&)> warn;
    std::function<void()> refreshRecordingControls;
    /// The Source window of a source shows its settings again (its shutter
    /// limits after a frame-rate change).
    std::function<void(int source)> refreshSourceWindow;
    /// The external equipment's sender (the UDP sender fills it in): the
    /// status of a connection attempt to the node, and the disconnect.
    std::function<int(const std::string& node)> connectSender;
    std::function<void()> disconnectSender;
    bool olderRecordingSystem = false;

private:
    FrameCore& core_;
    bool senderConnected_ = false;
};

/// The ports of a Source window: the common services through a
/// FrameWindowPorts, the trigger box, the files and the dialogs.
class FrameSourcePorts : public properties::SourceWindowPorts {
public:
    explicit FrameSourcePorts(FrameCore& core) : core_(core), common_(core) {}

    settings::SettingsContext Settings() override { return common_.Settings(); }
    bool Ready() const override { return common_.Ready(); }
    bool PhotometryMode() const override { return common_.PhotometryMode(); }
    bool CameraConfiguration() const override { return common_.CameraConfiguration(); }
    void SaveRecord(std::uint16_t type, int view = -1, int sub = -1) override { common_.SaveRecord(type, view, sub); }
    void SaveMpegQualityRecord() override { common_.SaveMpegQualityRecord(); }
    void LogBoth(const char* code, const std::string& text) override { common_.LogBoth(code, text); }
    void Beep() override { common_.Beep(); }
    void Warn(const std::string& text) override { common_.Warn(text); }

    bool BoxOpen() const override;
    bool IsLedOn(int led) const override;
    void SetLedOn(int led, bool on) override;
    void SetBoxSyncOutput(int n) override;
    bool ExperimentSelected() const override;
    bool ReviewMode() const override;
    bool OldFormatExperiment() const override;
    std::string ChooseVideoFile(const std::string& startFolder) override;
    /// FrameCore::OpenFileOnSource: the experiment's checks, C108 when the
    /// file stays open, the player at the first frame.
    bool OpenFile(int source, const std::string& path) override;
    void CloseFile(int source) override;
    bool ChooseColor(std::array<std::uint8_t, 3>& rgb) override;
    bool IsSourceEditLocked(int source) const override;
    bool RefuseWhileSessionsUpdate() override;
    void RestartCameraCapture(int source) override;
    bool CamerasStartedOrRecording() const override;
    void RefreshSourceWindow(int source) override;
    bool StartBarAdjustment(int source, int bar) override;
    void StopBarAdjustment(int source) override;
    void SaveSessionCalibration(int source) override;
    void SaveSessionCalibrations() override;
    void UpdateSessionCalibrationHeads() override;
    void ResetPhotometryGraphsForFile(int source) override;
    void OnStimulationSwitched(int source) override;
    void CalibrationChanged() override
    {
        if (calibrationChanged) calibrationChanged();
    }

    FrameWindowPorts& Common() { return common_; }
    // What the window shell fills in.
    std::function<std::string(const std::string& filter, const std::string& start)> chooseFile;
    std::function<bool(std::array<std::uint8_t, 3>&)> chooseColor;
    std::function<void(int source)> refreshWindow;
    std::function<bool(int source, int bar)> startBarAdjustment;
    std::function<void(int source)> stopBarAdjustment;
    /// The source's photometry graphs (the open ones).
    std::function<void(int source)> resetPhotometryGraphs;
    std::function<void(int source)> stimulationSwitched;
    /// The open events windows' speed units.
    std::function<void()> calibrationChanged;

private:
    FrameCore& core_;
    FrameWindowPorts common_;
};

/// The file filter of the video files, in either case of the extensions.
const char* VideoFileFilter();

}  // namespace brennot::frame
