/*
 * Connects the player widget to the playback position shared by the file sources. State gathers a
 * new snapshot from the engines and the playback clock at each call, and Seek moves the clock and
 * then shows the frame it reached. Play and pause leave as main window commands, while the hold
 * hook works on the playback timer directly.
 */
#include "app/frame/ui/PlayerPane.h"

#include <algorithm>

#include "app/frame/FramePlayback.h"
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
    s.fileConfiguration = core.SourceModes().VideoConfiguration() == kVideoConfigFiles;
    const settings::SettingsContext ctx = core.Settings();
    for (int i = 0; i < FrameCore::kSourceCount; ++i) {
        ChannelEngine* e = ctx.Engine(i);
        if (!e || !e->Files().IsFileOpen()) continue;
        s.anyFileOpen = true;
        // The longest open file sets the count: files of 300 and 500 frames give 500.
        s.largestFrameCount = std::max(s.largestFrameCount, e->Files().GetFileFrameCount());
        s.playState = e->Files().GetFilePlayState();
    }
    s.fileWithoutRecordedData = ch.AnyFileSourceWithoutRecordedData();
    // Without an open file this is false, whatever the channels answer.
    s.allFilesOpen = s.anyFileOpen && ch.AllFileSourcesOpen();
    // A clock position below 0 is reported as frame 0.
    s.position = std::max(0, core.Playback().Clock().CurrentFrame());
    return s;
}

void PlayerPane::Seek(int frame)
{
    // The one way of moving the files: the playback clock's seek, whose next
    // tick has every file show the frame.
    FramePlayback& playback = main_.Core().Playback();
    playback.SeekPlaybackFrame(frame);
    // The frame is read back from the clock, as the seek may have clamped the requested one.
    if (player_) player_->ShowFrame(std::max(0, playback.Clock().CurrentFrame()));
}

QWidget* PlayerPane::CreateClientWindow(QWidget* parent)
{
    views::PlayerWidget::Hooks hooks;
    hooks.state = [this] { return State(); };
    hooks.seek = [this](int frame) { Seek(frame); };
    hooks.play = [this] { main_.RouteCommand(kCmdPlay); };
    hooks.pause = [this] { main_.RouteCommand(kCmdPause); };
    // The clock keeps still while a step or the slider moves the files.
    hooks.holdClock = [this](bool hold) {
        FramePlayback& playback = main_.Core().Playback();
        if (hold) {
            // A second hold can find the clock already stopped; without the "or" it would
            // overwrite true with false and the release would not restart playback.
            heldClockRunning_ = heldClockRunning_ || playback.Clock().Running();
            playback.StopPlaybackTimer();
        } else if (heldClockRunning_) {
            heldClockRunning_ = false;
            playback.StartPlaybackTimer();
        }
    };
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
