/*
 * Keeps three things in agreement while video files play: the play state and position held by each
 * file source's engine, the hand-off that feeds the frames, and the playback clock. A new state or
 * position goes to the engines first and to the clock after them, and a position is moved only
 * under the engine's lock. Starting settles the rate and the states before the clock is started,
 * while stopping or opening a file ends in a seek that puts all of them on one frame. The clock
 * calls back on its own thread through two hooks, one posting the position and one deciding
 * between stopping and looping. Activate sets these hooks before the timer runs, and Shutdown
 * removes them after its last tick.
 */
#include "app/frame/FramePlayback.h"

#include <algorithm>
#include <mutex>

#include "app/frame/AppContext.h"
#include "app/frame/FrameCore.h"
#include "app/frame/PaneIds.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot::frame {

namespace {

/// The file sources in use with an engine.
template <class F>
void ForEachFileSource(SourceChannels& channels, F&& f)
{
    // Takes no lock and does not ask whether a file is open; a callback that needs either sees to
    // it itself.
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        SourceChannel* slot = channels.Slot(i);
        if (!slot || !slot->Engine() || slot->GetInputKind() != kInputFile) continue;
        f(i, *slot->Engine());
    }
}

}  // namespace

FramePlayback::FramePlayback(AppContext& app, FramePorts& ports, FrameCore& core)
    : app_(app), ports_(ports), core_(core), clock_(app.channels, app.handOff)
{
    clock_.SetState(PlaybackClock::kStopped);
}

// The clock's hooks use this object, and loop_ and period_ are destroyed before clock_, so the
// ticks must have ended before any member goes.
FramePlayback::~FramePlayback() { Shutdown(); }

bool FramePlayback::Activate()
{
    if (activated_) return true;
    activated_ = true;
    // Both hooks are in place before Start, so the first tick already finds them.
    clock_.SetEndOfPlay([this] { return OnPlaybackEnd(); });
    // One position message a tick, for the Video Edit view.
    clock_.SetAfterTick(
        [this](int frame) { app_.engine.Post(kMsgPlaybackPosition, 0, static_cast<std::int64_t>(frame)); });
    if (!app_.handOff.StartFileFrameThreads()) {
        core_.LogBoth("C508", "File playback threads could not be started");
        return false;
    }
    if (!clock_.Start(period_)) {
        core_.LogBoth("C508", "The playback timer could not be started");
        return false;
    }
    return true;
}

void FramePlayback::Shutdown()
{
    // Waits for a tick in progress before the hooks are cleared, as that tick may be calling one
    // of them.
    clock_.StopAndWait();
    clock_.SetEndOfPlay(nullptr);
    clock_.SetAfterTick(nullptr);
}

bool FramePlayback::AllFilesOpen() const
{
    return app_.channels.VideoConfiguration() == kVideoConfigFiles && app_.channels.AllFileSourcesOpen();
}

double FramePlayback::PlaybackRate() const
{
    const int first = app_.channels.FindOpenFileSource();
    SourceChannel* slot = app_.channels.Slot(first);
    // With no open file the rate is 20, which is one frame for each 50 ms tick.
    if (!slot || !slot->Engine()) return 20.0;
    ChannelEngine& e = *slot->Engine();
    e.Files().ApplyPlaybackSpeed();
    return e.Files().GetPlaybackRate();
}

void FramePlayback::SetRate(double rate)
{
    clock_.SetRate(rate);
    // A rate of 15 gives 1000 / 15, cut to 66 ms, with one frame a tick. A rate of 30 keeps the 50
    // ms tick and steps 1.5 frames on average. Zero and negative rates also fall back to the 50 ms
    // tick, so there is no division by zero.
    const auto period = rate > 0.0 && rate < 21.0
                            ? std::chrono::milliseconds(std::max(1, static_cast<int>(1000.0 / rate)))
                            : PlaybackClock::kTickPeriod;
    if (period == period_) return;
    period_ = period;
    // A running clock takes the new period at once.
    if (clock_.Running()) {
        clock_.Stop();
        clock_.Start(period_);
    }
}

// The running flags are only ever cleared here, never set. Starting and pausing pass false and
// leave them as they are; stopping passes true.
void FramePlayback::SetFileStates(int state, bool clearRunning)
{
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        e.Files().SetFilePlayState(state);
        if (clearRunning) e.Files().SetFileRunning(false);
    });
    clock_.SetState(state);
}

void FramePlayback::OnFilePlayback()
{
    if (app_.channels.VideoConfiguration() != kVideoConfigFiles) return;
    if (!AllFilesOpen()) {
        ports_.ShowMessage("Cannot play until video files are loaded for all active sources.");
        return;
    }
    if (clock_.GetState() == PlaybackClock::kPlaying) {
        // OnFilePause has already put a recording back on the current frame, say 120; the seek
        // below then moves it to 121.
        OnFilePause();
        // A recording of this program steps on to the next frame.
        if (!core_.Playback().AnyOpenFileWithoutRecordedData()) SeekPlaybackFrame(clock_.CurrentFrame() + 1);
        ports_.RefreshPane(kPaneVideoEdit);
        return;
    }
    const int next = clock_.NextFrame();
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        if (!e.Files().IsFileOpen()) return;
        // Played from its start again: its events start over.
        if (next == 0 || e.Files().GetFileFrameCount() == next + 1) {
            e.Events().ResetEvents(false);
            e.Events().Combinations().ResetComboEvents(false);
        }
    });
    StartPlaying();
    ports_.RefreshPane(kPaneVideoEdit);
}

// Works in two passes: the first only looks for a reason to refuse, so that no file has been
// rewound or marked running when one is found.
bool FramePlayback::StartPlaying()
{
    int atEnd = 0;
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        // Only files with recorded data refuse: one of 300 frames does so at position 300, not at
        // 299. A single such file holds back all the others.
        if (e.Files().IsFileOpen() && e.Files().HasRecordedFileData() &&
            e.Files().GetFilePosition() >= e.Files().GetFileFrameCount())
            ++atEnd;
    });
    if (atEnd > 0) {
        core_.LogBoth("C161", "End of File. Can not start playing");
        ports_.ShowMessage("C161 End of File. Can not start playing");
        return false;
    }
    core_.LogBoth("C118", "Play file started");
    // A file played to its end starts again from its first frame.
    bool rewound = false;
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        if (!e.Files().IsFileOpen()) return;
        if (e.Files().GetFilePosition() >= e.Files().GetFileFrameCount()) {
            e.Files().SetFilePosition(0);
            // Set together with the position wherever a file is moved, so the engine does not keep
            // the number of a frame from before the move.
            e.Files().SetLastFileFrame(-1);
            rewound = true;
        }
        e.Files().SetFileRunning(true);
    });
    // Runs after the engine locks are released, and once however many files were rewound.
    if (rewound) {
        app_.handOff.RestartPlayback();
        clock_.Seek(0);
    }
    // Must come before Start, as it sets the period_ that Start is given.
    SetRate(PlaybackRate());
    SetFileStates(PlaybackClock::kPlaying, false);
    return clock_.Start(period_);
}

void FramePlayback::OnFilePause()
{
    // The timer itself is not stopped; only the play state changes. Files without recorded data
    // stay where they are, since the seek below is for recordings.
    SetFileStates(PlaybackClock::kPaused, false);
    if (app_.channels.VideoConfiguration() != kVideoConfigFiles || core_.Playback().AnyOpenFileWithoutRecordedData())
        return;
    // A recording of this program shows the frame it paused on again.
    SeekPlaybackFrame(clock_.CurrentFrame());
    ports_.RefreshPane(kPaneVideoEdit);
}

void FramePlayback::OnFileStop()
{
    // While every source records, the play states are not touched here; ending the recording is
    // left to the callback or, until one is set, to MarkStop.
    if (app_.control.AreAllSourcesRecording()) {
        if (stopAllRecordings)
            stopAllRecordings();
        else
            app_.control.MarkStop();
    } else {
        SetFileStates(PlaybackClock::kStopped, true);
    }
    SeekPlaybackFrame(clock_.CurrentFrame());
    if (ports_.IsPaneOpen(kPaneVideoEdit))
        ports_.EnableVideoEditControls(core_.Playback().AnyOpenFileWithoutRecordedData());
}

void FramePlayback::SeekPlaybackFrame(int frame)
{
    int last = -1;
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        // Finds the last frame of the longest file: with 250 and 300 frames, last goes from 249 to
        // 299, in either order of the slots ending at 299.
        if (e.Files().IsFileOpen() && e.Files().GetFileFrameCount() > last) last = e.Files().GetFileFrameCount() - 1;
    });
    // With no open file, or only files of no frames, neither the clock nor the 3D view is moved.
    if (last < 0) return;
    if (frame > last) frame = last;
    if (frame < 0) frame = 0;
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        if (!e.Files().IsFileOpen()) return;
        e.Files().SetFilePosition(frame);
        e.Files().SetLastFileFrame(-1);
    });
    clock_.Seek(frame);
    ports_.Show3DFrame(frame);
}

// The states are stopped first, so the hand-off restarts and the files move to frame 0 with no
// file marked as running.
void FramePlayback::OnFileOpened()
{
    SetFileStates(PlaybackClock::kStopped, true);
    app_.handOff.RestartPlayback();
    SeekPlaybackFrame(0);
}

// Unlike StartPlaying, this neither rewinds a file nor refuses one at its end; the files are
// recorded from where they stand.
void FramePlayback::StartFileRecordingPlayback()
{
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        if (e.Files().IsFileOpen()) e.Files().SetFileRunning(true);
    });
    SetRate(PlaybackRate());
    SetFileStates(PlaybackClock::kRecordingFromFile, false);
    clock_.Start(period_);
}

bool FramePlayback::OnPlaybackEnd()
{
    // A Stop may have come before the clock reached the end; it wins, even with the loop option
    // on.
    if (clock_.GetState() == PlaybackClock::kStopped) return false;
    if (!loop_) {
        bool withoutData = false;
        ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
            e.Files().SetFilePlayState(PlaybackClock::kStopped);
            e.Files().SetFileRunning(false);
            if (e.Files().IsFileOpen() && !e.Files().HasRecordedFileData()) withoutData = true;
        });
        clock_.SetState(PlaybackClock::kStopped);
        // A file without recorded data goes back to its first frame.
        if (withoutData) {
            ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
                std::lock_guard<ChannelEngine> guard(e);
                if (e.Files().IsFileOpen()) {
                    e.Files().SetFilePosition(0);
                    e.Files().SetLastFileFrame(-1);
                }
            });
            clock_.Seek(0);
        }
        return false;
    }
    // Played again from the start: the track and every event start over.
    ForEachFileSource(app_.channels, [&](int, ChannelEngine& e) {
        std::lock_guard<ChannelEngine> guard(e);
        if (!e.Files().IsFileOpen()) return;
        e.Display().ClearTrackLayer(false);
        e.Events().ResetEvents(false);
        e.Events().Combinations().ResetComboEvents(false);
    });
    return true;
}

}  // namespace brennot::frame
