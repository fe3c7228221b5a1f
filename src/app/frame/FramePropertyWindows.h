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
    std::string ChooseFolder(const std::string& title, const std::string& start) override;
    std::string RecordingFolder() const override;
    void SetRecordingFolder(const std::string& folder) override;
    std::vector<int> CameraFrameRates() override;
    void ApplyCameraFrameRate(int fps) override;
    std::vector<std::pair<int, int>> FrameSizes() override;
    void ApplyFrameResolution(int width, int height) override;
    void SetLayerTransparency(int layer, float transparency) override;
    void RefreshRecordingControls() override;
    bool SenderConnected() override { return senderConnected_; }
    int ConnectSender(const std::string& node) override;
    void DisconnectSender() override;

    // What the window shell fills in.
    std::function<void()> beep;
    std::function<std::string(const std::string& title, const std::string& start)> chooseFolder;
    std::function<void(const std::string&)> warn;
    std::function<void()> refreshRecordingControls;
    /// The external equipment's sender (the UDP sender fills it in): the
    /// status of a connection attempt to the node, and the disconnect.
    std::function<int(const std::string& node)> connectSender;
    std::function<void()> disconnectSender;
    bool olderRecordingSystem = false;

private:
    FrameCore& core_;
    bool senderConnected_ = false;
};

}  // namespace brennot::frame
