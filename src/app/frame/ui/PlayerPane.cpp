#include "app/frame/ui/PlayerPane.h"

#include <algorithm>
#include <mutex>

#include "app/frame/PaneIds.h"
#include "app/frame/ui/MainWindow.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"

namespace brennot::frame {

namespace {
constexpr int kVideoConfigFiles = 2;
constexpr int kCmdPlay = 32939;
constexpr int kCmdPause = 32940;
}  // namespace

PlayerPane::PlayerPane(MainWindow& main) : ZorvPane(kPaneVideoEdit), main_(main) {}

views::PlayerState PlayerPane::State() const
{
    views::PlayerState s;
    FrameCore& core = main_.Core();
    const SourceChannels& ch = core.App().channels;
    s.fileConfiguration = core.VideoConfiguration() == kVideoConfigFiles;
    const settings::SettingsContext ctx = core.Settings();
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        ChannelEngine* e = ctx.Engine(i);
        if (!e || !e->IsFileOpen()) continue;
        s.anyFileOpen = true;
        s.largestFrameCount = std::max(s.largestFrameCount, e->GetFileFrameCount());
        s.playState = e->GetFilePlayState();
    }
    s.fileWithoutRecordedData = ch.AnyFileSourceWithoutRecordedData();
    s.allFilesOpen = s.anyFileOpen && ch.AllFileSourcesOpen();
    s.position = ch.PlaybackFrameNumber();
    return s;
}

void PlayerPane::Seek(int frame)
{
    FrameCore& core = main_.Core();
    frame = std::max(frame, 0);
    const settings::SettingsContext ctx = core.Settings();
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        ChannelEngine* e = ctx.Engine(i);
        if (!e || !e->IsFileOpen()) continue;
        std::lock_guard<ChannelEngine> lock(*e);
        e->SetFilePosition(std::min(frame, std::max(0, e->GetFileFrameCount() - 1)));
    }
    core.App().channels.SetPlaybackFrameNumber(frame);
    core.App().engine.playback.targetFrame.store(frame);
    if (player_) player_->ShowFrame(frame);
}

QWidget* PlayerPane::CreateClientWindow(QWidget* parent)
{
    views::PlayerWidget::Hooks hooks;
    hooks.state = [this] { return State(); };
    hooks.seek = [this](int frame) { Seek(frame); };
    hooks.play = [this] { main_.RouteCommand(kCmdPlay); };
    hooks.pause = [this] { main_.RouteCommand(kCmdPause); };
    hooks.repeat = [this](bool on) {
        repeat_ = on;
        // Playback starts over at the end of the files while repeat is on.
        main_.Core().Playback().SetLoop(on);
    };
    hooks.warn = [this](const std::string& text) { main_.ShowMessage(text); };
    player_ = new views::PlayerWidget(std::move(hooks), parent);
    return player_;
}

}  // namespace brennot::frame
