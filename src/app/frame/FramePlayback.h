#pragma once
// File playback as the main window drives it: the playback clock that plays
// every file source in step, and the Playback, Pause and Stop commands of
// the file configuration, the seek to a frame and the end of play.
//
// Threading: the commands run on the user-interface thread; the clock ticks
// on its own thread and reaches the window only by the posted playback
// position (WM_USER+12), once a tick.

#include <atomic>
#include <chrono>
#include <functional>

#include "app/frame/FrameSourceModes.h"
#include "engine/sources/PlaybackClock.h"

namespace brennot::frame {

class AppContext;
class FrameCore;
class FramePorts;

class FramePlayback final : public PlaybackTimerPort {
public:
    FramePlayback(AppContext& app, FramePorts& ports, FrameCore& core);
    ~FramePlayback() override;
    FramePlayback(const FramePlayback&) = delete;
    FramePlayback& operator=(const FramePlayback&) = delete;

    /// The first activation: the file threads and the playback timer
    /// (50 ms), the frame listening once. False when either cannot start.
    bool Activate();
    /// The close: the timer stops and its last tick is waited for.
    void Shutdown();
    /// A switch of the source modes holds the timer meanwhile (a tick that
    /// already began may still finish).
    void StopPlaybackTimer() override { clock_.Stop(); }
    void StartPlaybackTimer() override
    {
        if (activated_) clock_.Start(period_);
    }

    /// Playback (32939): starts playing every open file from where they
    /// stand; while playing, pauses. Nothing unless every file source in use
    /// has its file open (a box says so).
    void OnFilePlayback();
    /// Pause (32940): every source pauses on the frame it shows.
    void OnFilePause();
    /// Stop (32941): a recording of every source stops; else playback
    /// stops and the files are shown at the position again.
    void OnFileStop();
    /// Rewinds the files at their end, marks them running and starts the
    /// clock playing (C118); a file source at its last frame refuses (C161).
    bool StartPlaying();
    /// Every file source shows frame `frame` (clamped to the files), playing
    /// going on after it.
    void SeekPlaybackFrame(int frame);
    /// After a file was opened: playback stops, the barrier takes the open
    /// files, and every file shows its first frame.
    void OnFileOpened();
    /// A recording from files: the clock plays in the recording state.
    void StartFileRecordingPlayback();
    /// The end of play (on the clock's thread): true when playback starts
    /// over (the loop option), else every file source stops.
    bool OnPlaybackEnd();

    /// What follows a video file opened on `source`: playback stopped; a
    /// recording of this program has its settings restored and its per-frame
    /// values read, and when they cannot be restored the file is closed
    /// again (C109); the display takes the file's frame size when it differs;
    /// every file source then shows the recorded data ("Data from
    /// AVI", C206) or, for a file without them, tracks the video again
    /// ("Retrack AVI", C207). False when the source keeps no file.
    bool OnFileSourceOpened(int source);
    /// Opens the video file `path` on `source` (a file source, stopped) and
    /// follows with OnFileSourceOpened; C108 when the file stays open. Before
    /// the file's frame size is taken it is checked: unreadable (a box and
    /// C109), and while the experiment holds sessions, another frame size
    /// (C802) or rate (C803) than the experiment's, and in photometry mode a
    /// photometry file not of 640 x 480 (C814, C109); a refused file is
    /// closed again. False when the source keeps no file.
    bool OpenFileOnSource(int source, const std::string& path);
    /// Closes the video file of file source `source` under its engine lock
    /// and logs C109 with the file's name; false (nothing done) for a source
    /// that is not a file source with an engine and an open file. A
    /// recording of every source is stopped first; afterwards the source's
    /// view is cleared and redrawn, another source playing a file becomes
    /// the current one, the source's window is refreshed and an open Video
    /// Edit view enables its controls.
    bool CloseVideoFileOfSource(int source);
    /// Some file source has a file open that holds no recorded data.
    bool AnyOpenFileWithoutRecordedData();
    void OnPlaybackPosition();
    /// The shared play state (PlaybackClock::State).
    int State() const { return clock_.GetState(); }
    bool IsPlaying() const { return clock_.IsPlaying(); }
    /// Playback starts over at the end of the files.
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    PlaybackClock& Clock() { return clock_; }
    /// The clock's period: 1000 / rate ms for playback below 21 frames a
    /// second (a frame a tick), else 50 ms (rate / 20 frames a tick).
    std::chrono::milliseconds Period() const { return period_; }

    /// Every enabled file source has its file open.
    bool AllFilesOpen() const;

    /// Stops a recording of every source (the recording control sets it;
    /// until then the sources are told to stop).
    std::function<void()> stopAllRecordings;

private:
    /// Play state of every file source's engine and of the clock.
    void SetFileStates(int state, bool clearRunning);
    /// The playback rate: the first open file's, at the playback speed.
    double PlaybackRate() const;
    /// Plays at `rate`: the step and the period the rate asks for.
    void SetRate(double rate);

    AppContext& app_;
    FramePorts& ports_;
    FrameCore& core_;
    PlaybackClock clock_;
    std::atomic<bool> loop_{false};
    bool activated_ = false;
    std::chrono::milliseconds period_ = PlaybackClock::kTickPeriod;
};

}  // namespace brennot::frame
