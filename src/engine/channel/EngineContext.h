#pragma once
// Program-wide state and services shared by the channel engines.

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/channel/display/RenderThread.h"
#include "engine/channel/display/ViewCompositor.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/channel/outputs/OutputWordState.h"
#include "engine/events/ProgramEvents.h"
#include "engine/frames/FileFrameReader.h"
#include "platform/Event.h"
#include "platform/PostedMessages.h"
#include "platform/RecursiveLock.h"
#include "platform/Thread.h"

namespace brennot {

class RigFrameSink;

class ChannelEngine;
class EventWordSenderInterface;

inline constexpr int kMaxSources = 8;

/// Play states of file playback.
enum FilePlayState : int { kPlayPlaying = 0, kPlayStopped = 1, kPlayPaused = 2, kPlayRecordingFromFile = 3 };

/// File playback as the playback timer drives it: the frame every playing
/// source is to show and the last frame to play. Written by the playback
/// timer, read by the file frame threads.
struct SharedPlayback {
    std::atomic<int> targetFrame{0};
    std::atomic<int> endFrame{INT_MAX};
    /// Sources with an open file: a single one lets its decoder use threads.
    std::atomic<int> openFiles{0};
};

/// Recording start and stop conditions with their notice latches. The
/// recording control sets the conditions and clears the latches for a new
/// recording; the first engine that posts a notice sets its latch.
struct RecordingConditions {
    static constexpr int kStartByInput = 2;
    static constexpr int kStopByTime = 1;
    static constexpr int kStopByInput = 2;

    std::atomic<int> startKind{0};
    std::atomic<int> startInputIndex{-1};
    std::atomic<int> stopKind{0};
    std::atomic<double> stopTimeSeconds{0.0};
    std::atomic<int> stopInputIndex{-1};
    std::atomic<bool> stopLatch{false};
    std::atomic<bool> startLatch{false};

    /// The engines test `schedule`'s conditions from now on (its totals
    /// computed), their notices not yet posted.
    void Arm(const RecordingStartStop& schedule)
    {
        startKind.store(schedule.startKind);
        startInputIndex.store(schedule.startInputEvent);
        stopKind.store(schedule.stopKind);
        stopTimeSeconds.store(schedule.stopTotalSeconds);
        stopInputIndex.store(schedule.stopInputEvent);
        stopLatch.store(false);
        startLatch.store(false);
    }
};

/// Everything the engines share with each other and with the program: the
/// main window's message queue, the trigger box, the event-word sender,
/// the render window, the program-wide playback and recording values, the
/// engines by channel index, and the two program threads that the first
/// engine starts (render and result-ready).
///
/// Threading: the service pointers are set before any engine is initialised
/// and not changed while frames flow (the render window may change at any
/// time). The values are atomics. The engine registry is guarded by its own
/// ranked lock, always taken before an engine lock (the render thread and
/// WithEngine hold it around one): an engine registers and unregisters
/// without holding its own lock, nobody calls WithEngine while holding an
/// engine lock, and nobody destroys an engine while holding that engine's
/// lock.
class EngineContext {
public:
    EngineContext();
    /// Stops and joins the render and result-ready threads.
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Services (not owned; each may be null).
    void SetMainWindow(platform::MessagePoster* poster) { mainWindow_ = poster; }
    platform::MessagePoster* MainWindow() const { return mainWindow_; }
    /// Posts to the main window when there is one. Payloads are values.
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) const;

    void SetTriggerBox(TriggerBoxInterface* box) { triggerBox_ = box; }
    /// The trigger box, or a box that is never open.
    TriggerBoxInterface& TriggerBox() { return triggerBox_ ? *triggerBox_ : closedBox_; }

    void SetEventWordSender(EventWordSenderInterface* sender) { eventWordSender_ = sender; }
    EventWordSenderInterface* EventWordSender() const { return eventWordSender_; }

    /// The display window (or none); handed to the render thread as well.
    void SetRenderWindow(ViewCompositor* window);
    ViewCompositor* RenderWindow() const { return renderWindow_.load(); }

    /// The camera rig's frame sink (or none): where the engines deliver the
    /// frames it asks for.
    void SetRigFrameSink(RigFrameSink* sink) { rigFrameSink_.store(sink); }
    RigFrameSink* RigFrames() const { return rigFrameSink_.load(); }

    /// How engines open video files (the video reader's adapter, or a test's
    /// synthetic files). Without one, OpenVideoFile by path fails.
    void SetFileReaderFactory(FileFrameReaderFactory factory) { readerFactory_ = std::move(factory); }
    const FileFrameReaderFactory& FileReaderFactory() const { return readerFactory_; }

    // Program-wide values.
    /// Global combinations, input events, the global event settings and the
    /// recording schedule.
    ProgramEvents events;
    SharedPlayback playback;
    RecordingConditions recording;
    OutputWordState outputs;
    /// The last enabled source closes each processing cycle (result-ready).
    std::atomic<int> lastEnabledSourceIndex{-1};
    std::atomic<int> firstEnabledCameraSourceIndex{-1};
    /// Thread count of the parallel image kernels: min(cores, 6).
    std::atomic<int> imageKernelThreadCount{1};
    std::atomic<std::int64_t> perfFrequency{0};
    std::atomic<std::uint64_t> programClock{0};
    std::atomic<bool> programClockFlag{false};
    std::atomic<std::uint16_t> programClockFlagPair{0};
    /// Playback speed shared by all file sources (0-5).
    std::atomic<int> playbackSpeed{0};
    std::atomic<int> playbackIntervalMs{50};
    /// The application's setting that a file opened in modes 6 and 7 sets
    /// the tracking and capture rates to the file's rate (other modes always
    /// track at the file's rate).
    std::atomic<bool> fileRateSetsEngineRate{false};

    // Engines by channel index.
    void RegisterEngine(int index, ChannelEngine* engine);
    void UnregisterEngine(int index, const ChannelEngine* engine);
    /// Calls `fn` with the engine of `index` (or null) while the registry
    /// cannot change. Never called with an engine lock held (the registry
    /// comes first); `fn` may take the engine's lock and call WithEngine again.
    void WithEngine(int index, const std::function<void(ChannelEngine*)>& fn) const;

    // Render thread: woken by the current source's engine; renders the views.
    bool EnsureRenderThread();
    bool RenderThreadStarted() const { return renderThread_.IsRunning(); }
    /// The source whose view is current; only its engine wakes the render thread.
    void SetCurrentSource(int channel) { renderThread_.SetCurrentSource(channel); }
    int CurrentSource() const { return renderThread_.CurrentSource(); }
    /// Wakes the render thread when `channel` is the current source.
    void WakeRenderFrom(int channel);
    std::uint64_t RenderWakeUps() const { return renderWakeUps_.load(); }
    std::uint64_t RenderPasses() const { return renderThread_.RenderCount(); }

    // Result-ready thread: woken by the last enabled source after its frame.
    bool EnsureResultReadyThread();
    bool ResultReadyThreadStarted() const { return resultStarted_.load(); }
    void SignalResultReady()
    {
        resultReadySignals_.fetch_add(1);
        resultEvent_.Set();
    }
    /// Called on the result-ready thread after each wake-up (the main frame
    /// refreshes its event statistics from there).
    void SetResultReadyHandler(std::function<void()> handler);
    std::uint64_t ResultReadySignals() const { return resultReadySignals_.load(); }

    /// Per source: set after the source wrote a slot of its result ring
    /// (auto-reset); the synchronised-data thread waits for the sources in use.
    platform::Event& SynDataEvent(int channel) { return synDataEvents_[static_cast<std::size_t>(channel)]; }
    void SignalSynData(int channel) { synDataEvents_[static_cast<std::size_t>(channel)].Set(); }

    /// Stops and joins both program threads (idempotent).
    void StopThreads();

private:
    /// The render thread's view of one engine slot: the registry stays
    /// locked from LockEngine to UnlockEngine, so the engine cannot go away
    /// while the thread renders with its lock.
    class EngineSlot final : public RenderSource {
    public:
        void Bind(EngineContext* context, int index)
        {
            context_ = context;
            index_ = index;
        }
        void LockEngine() override;
        void UnlockEngine() override;
        bool TakeViewReset() override;

    private:
        EngineContext* context_ = nullptr;
        int index_ = 0;
        ChannelEngine* locked_ = nullptr;
    };

    void ResultReadyLoop();

    platform::MessagePoster* mainWindow_ = nullptr;
    TriggerBoxInterface* triggerBox_ = nullptr;
    ClosedTriggerBox closedBox_;
    EventWordSenderInterface* eventWordSender_ = nullptr;
    std::array<platform::Event, kMaxSources> synDataEvents_;
    std::atomic<ViewCompositor*> renderWindow_{nullptr};
    std::atomic<RigFrameSink*> rigFrameSink_{nullptr};
    FileFrameReaderFactory readerFactory_;

    mutable platform::RecursiveLock registryLock_{platform::LockRank::kEngineRegistry, "engine registry"};
    std::array<ChannelEngine*, kMaxSources> engines_{};
    std::array<EngineSlot, kMaxSources> slots_{};

    // Ranked: the render thread's window lock (a leaf) is taken under it.
    platform::RecursiveLock threadMutex_{platform::LockRank::kProgramThreads, "program threads"};
    std::atomic<bool> stopping_{false};
    RenderThread renderThread_;
    std::atomic<std::uint64_t> renderWakeUps_{0};

    platform::Event resultEvent_{platform::EventReset::kAuto};
    platform::Thread resultThread_;
    std::atomic<bool> resultStarted_{false};
    std::atomic<std::uint64_t> resultReadySignals_{0};
    std::mutex handlerMutex_;  // a leaf lock: the handler is copied under it and runs outside it
    std::function<void()> resultHandler_;
};

}  // namespace brennot
