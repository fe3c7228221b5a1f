#pragma once
// The threads that carry frames to the engines: one capture thread per
// camera source, one file-playback thread per source slot, the frame
// records the camera callbacks fill and the barrier of file playback.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/sources/CameraBackend.h"
#include "engine/frames/CameraFrame.h"
#include "engine/sources/FileFrameBarrier.h"
#include "platform/Event.h"
#include "platform/Thread.h"

namespace brennot {

class SourceChannels;

/// Frame hand-off for all source slots.
///
/// Live frames: each slot has three image buffers that change hands. A
/// camera's image callback (on the camera layer's thread) copies the image
/// into the slot's fill buffer (the CameraFrame the camera was connected
/// with) holding no lock, swaps it in as the slot's newest image under the
/// slot's swap mutex (held for a few pointer moves only) and signals the
/// slot's frame event; camera 1 sends the images of a photometry rig with
/// GPIO bit 28 clear to slot 3. The slot's capture thread (time-critical)
/// waits for the event with the capture time-out, swaps the newest image
/// into its working buffer and hands it to ChannelEngine::OnCameraFrame
/// under the engine lock, exactly once. The callback never waits for an
/// engine lock, so a frame being tracked never holds a camera up; an image
/// not yet taken when the next arrives is replaced by it. A time-out hands
/// nothing over: it is counted, and the first time-out of a silence posts
/// kCameraSilent once.
///
/// File frames: the playback timer releases the slots with an open file
/// each tick; each slot's file thread then waits at the barrier until all
/// playing slots have shown the previous frame, and calls
/// ChannelEngine::OnFileFrame under the engine lock.
///
/// Threading: the capture and file threads run until Shutdown (called by
/// the destructor at the latest), which must come before the sources are
/// destroyed. Everything else may be called from the user-interface thread
/// or the playback timer; the counters from any thread.
class FrameHandOff {
public:
    explicit FrameHandOff(SourceChannels& channels);
    /// Runs Shutdown.
    ~FrameHandOff();
    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;

    CameraFrame& Record(int index) { return records_[Clamp(index)]; }

    /// Starts the capture thread of a camera source (once) when the video
    /// configuration is cameras and the source has a connected or virtual
    /// camera. False when the thread could not be created.
    bool StartCameraFrameThread(int index);
    /// The image callback that camera `cameraIndex` captures into.
    CameraImageCallback ImageCallbackFor(int cameraIndex);
    void OnCameraImage(int cameraIndex, const CameraImage& image);

    /// Starts the file threads of every slot below the source count (once).
    bool StartFileFrameThreads();
    /// After files were (re)opened: the barrier starts over with the slots
    /// that have an open file.
    void RestartPlayback();
    /// The playback timer's tick: begin, release each playing slot, end.
    void BeginPlaybackTick() { showFileFrame_.Reset(); }
    void ReleaseFileFrame(int index);
    void EndPlaybackTick() { showFileFrame_.Set(); }
    FileFrameBarrier& Barrier() { return barrier_; }
    /// Slots that have an open file, as a bit mask.
    std::uint32_t OpenFileMask() const;

    /// Sets the shutdown gates, stops every camera's capture and stops and
    /// joins every thread. Safe to repeat. Call it holding no engine lock: a
    /// capture thread may be waiting for one.
    void Shutdown();

    std::uint64_t CaptureTimeouts(int index) const { return slots_[Clamp(index)].timeouts.load(); }
    std::uint64_t FramesHandedOver(int index) const { return slots_[Clamp(index)].handedOver.load(); }
    std::uint64_t FileFramesShown(int index) const { return slots_[Clamp(index)].fileFrames.load(); }
    /// Camera images replaced by a newer one before the capture thread took
    /// them: frames its engine was too late for.
    std::uint64_t ImagesPassedOver(int index) const { return slots_[Clamp(index)].passedOver.load(); }
    /// The longest time the capture thread took to hand one frame to its
    /// engine (the engine lock's wait and the frame's work), in microseconds.
    std::uint64_t LongestFrameMicros(int index) const { return slots_[Clamp(index)].longestFrameMicros.load(); }
    /// The longest frames are measured afresh from now on.
    void ResetLongestFrames()
    {
        for (Slot& s : slots_) s.longestFrameMicros.store(0);
    }
    bool IsCaptureThreadRunning(int index) const { return slots_[Clamp(index)].capture.Joinable(); }

private:
    struct Slot {
        platform::Event frameReady{platform::EventReset::kManual};
        platform::Event showFile{platform::EventReset::kAuto};
        platform::Thread capture;
        platform::Thread file;
        std::atomic<std::uint64_t> timeouts{0};
        std::atomic<std::uint64_t> handedOver{0};
        std::atomic<std::uint64_t> fileFrames{0};
        std::atomic<std::uint64_t> passedOver{0};
        std::atomic<std::uint64_t> longestFrameMicros{0};
        std::atomic<bool> silenceReported{false};
        // The newest complete image (guarded by swapMutex) and the one the
        // capture thread is handing over (that thread's own).
        std::mutex swapMutex;  // a leaf lock: nothing else is taken under it
        CameraFrame newest;
        CameraFrame working;
        std::size_t capacity = 0;  // the camera's image buffer size (callback thread)
    };

    static std::size_t Clamp(int index) { return index < 0 ? 0u : (index >= 8 ? 7u : static_cast<std::size_t>(index)); }
    void CaptureLoop(int index);
    void FileLoop(int index);
    bool CameraUsable(int index) const;

    SourceChannels& channels_;
    std::array<CameraFrame, 8> records_{};
    std::array<Slot, 8> slots_{};
    platform::Event showFileFrame_{platform::EventReset::kManual};
    FileFrameBarrier barrier_;
    std::atomic<bool> stopping_{false};
    bool fileThreadsStarted_ = false;
};

}  // namespace brennot
