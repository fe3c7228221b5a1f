#include "app/frame/FramePropertyWindows.h"

#include <mutex>

#include "app/frame/FrameCore.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"

namespace brennot::frame {

namespace {
/// Video configuration 1: live cameras.
constexpr int kCameraConfiguration = 1;
}  // namespace

settings::SettingsContext FrameWindowPorts::Settings() { return core_.Settings(); }

bool FrameWindowPorts::Ready() const { return core_.Activated() && !core_.IsClosePending(); }

bool FrameWindowPorts::PhotometryMode() const { return core_.photometryMode; }

bool FrameWindowPorts::CameraConfiguration() const { return core_.VideoConfiguration() == kCameraConfiguration; }

void FrameWindowPorts::SaveRecord(std::uint16_t type, int view, int sub) { core_.SaveSettingsRecord(type, view, sub); }

void FrameWindowPorts::SaveMpegQualityRecord() { core_.SaveMpegQualityRecord(); }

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
    return chooseFolder ? chooseFolder(title, start) : std::string();
}

std::string FrameWindowPorts::RecordingFolder() const { return core_.frameState.dataFolder.string(); }

void FrameWindowPorts::SetRecordingFolder(const std::string& folder)
{
    core_.frameState.dataFolder = folder;
    const settings::SettingsContext ctx = core_.Settings();
    for (int s = 0; s < FrameCore::kSourceCount; ++s)
        if (ChannelEngine* e = ctx.Engine(s)) e->Recording().SetRecordingFolder(folder);
    core_.CopyDataFolderToSources();
}

std::vector<int> FrameWindowPorts::CameraFrameRates()
{
    int most = 30;
    const settings::SettingsContext ctx = core_.Settings();
    for (int s = 0; s < FrameCore::kSourceCount; ++s)
        if (SourceChannel* slot = ctx.Slot(s); slot && slot->Camera()) most = slot->Camera()->GetMaxFrameRate();
    std::vector<int> rates;
    for (int fps : {1, 2, 5, 10, 15, 20, 25, 30, 40, 50, 60, 90, 120})
        if (fps <= most) rates.push_back(fps);
    return rates;
}

void FrameWindowPorts::ApplyCameraFrameRate(int fps)
{
    const settings::SettingsContext ctx = core_.Settings();
    for (int s = 0; s < FrameCore::kSourceCount; ++s) {
        SourceChannel* slot = ctx.Slot(s);
        if (!slot || !slot->Camera()) continue;
        slot->SetChannelFrameRate(fps, false);
        core_.SaveSettingsRecord(10103, s);
    }
}

std::vector<std::pair<int, int>> FrameWindowPorts::FrameSizes() { return {{320, 240}, {640, 480}, {1280, 960}}; }

void FrameWindowPorts::ApplyFrameResolution(int width, int height)
{
    core_.ChangeFrameResolution(-1, width, height);
    core_.SaveSettingsRecord(10039);
}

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

int FrameWindowPorts::ConnectSender(const std::string& node)
{
    // No sender on this build: the node cannot be reached.
    const int status = connectSender ? connectSender(node) : 3;
    senderConnected_ = status == 0;
    return status;
}

void FrameWindowPorts::DisconnectSender()
{
    if (disconnectSender) disconnectSender();
    senderConnected_ = false;
}

}  // namespace brennot::frame
