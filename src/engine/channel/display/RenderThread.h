#pragma once

// The single render thread shared by all channels. The engine of the
// current source (the source whose view is being shown) wakes it after each
// refreshed frame; the thread then composes all views once into the window's
// own picture, holding that engine's lock so that its frame thread cannot
// copy into the layers meanwhile, and tells the window's presenter (the user
// interface) only after it has released every lock. Other sources copy into
// their tiles and are shown at the rate of the current source.
//
// Threading:
// - Wake(), WakeFrom(), SetCurrentSource() and CurrentSource() may be called
//   from any thread, also with an engine lock held.
// - SetWindow() may be called from any thread, also with an engine lock
//   held (the render thread never waits for an engine lock while it holds
//   the window); after it returns, the render thread no longer uses the
//   previous window: it waits for a render that took that window to end
//   (its composition and its presenting, neither of which waits for a lock
//   the caller may hold).
// - The wake event is auto-reset: several wakes before the thread runs give
//   one render.
// - The source lookup is called on the render thread; the RenderSource it
//   returns must stay valid while the thread runs.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/channel/display/ViewCompositor.h"
#include "platform/Event.h"
#include "platform/Thread.h"

namespace brennot {

/// What the render thread needs of a channel engine.
class RenderSource {
public:
    virtual ~RenderSource() = default;
    /// Enter and leave the engine lock (recursive).
    virtual void LockEngine() = 0;
    virtual void UnlockEngine() = 0;
    /// Reads and clears the view-reset flag; called with the engine lock held.
    virtual bool TakeViewReset() = 0;
};

class RenderThread {
public:
    using SourceLookup = std::function<RenderSource*(int channel)>;

    /// How long the thread waits for a wake before it waits again.
    static constexpr std::chrono::milliseconds kWaitTimeout{500};

    /// `waitTimeout`: how long one wait lasts (tests give a long one to show
    /// that Stop() never waits for it).
    explicit RenderThread(std::chrono::milliseconds waitTimeout = kWaitTimeout) : waitTimeout_(waitTimeout) {}
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;
    /// Stops and joins the thread.
    ~RenderThread();

    /// Starts the thread; false when it is already running or could not be
    /// created.
    bool Start(SourceLookup lookup);
    /// Ends the thread after its current render and joins it.
    void Stop();
    bool IsRunning() const { return running_.load(); }

    /// The display window, or none.
    void SetWindow(ViewCompositor* window);

    /// The source whose view is current (set by the main frame); -1 none.
    void SetCurrentSource(int channel) { currentSource_.store(channel); }
    int CurrentSource() const { return currentSource_.load(); }

    /// Sets the wake event.
    void Wake();
    /// Sets the wake event when channel is the current source; returns whether
    /// it did. Engines call this after presenting a refreshed frame.
    bool WakeFrom(int channel);

    /// Renders done so far (for diagnostics and tests).
    std::uint64_t RenderCount() const { return renders_.load(); }

private:
    void Run();
    void RenderOnce();

    const std::chrono::milliseconds waitTimeout_;
    SourceLookup lookup_;
    platform::Thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> currentSource_{-1};
    std::atomic<std::uint64_t> renders_{0};

    platform::Event rendEvent_{platform::EventReset::kAuto};
    platform::Event stopEvent_{platform::EventReset::kManual};

    // A leaf lock: nothing else is taken under it (the window composes and
    // presents outside it). Guards the members below.
    std::mutex windowMutex_;
    std::condition_variable windowFree_;  // the window in use by a render no more
    ViewCompositor* window_ = nullptr;
    bool windowInUse_ = false;  // a render took window_ and has not ended
    std::atomic<std::thread::id> renderThreadId_{};
};

}  // namespace brennot
