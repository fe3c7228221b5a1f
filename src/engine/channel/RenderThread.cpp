/*
 * Draws the window's views on a thread of its own, once for each wake-up it takes. Callers signal
 * rendEvent_, run() waits for it, and renderOnce() looks up the current source and draws with the
 * engine lock held and windowMutex_ taken inside it.
 */
#include "engine/channel/RenderThread.h"

namespace brennot {

RenderThread::~RenderThread() { stop(); }

bool RenderThread::start(SourceLookup lookup)
{
    if (thread_.joinable()) return false;
    lookup_ = std::move(lookup);
    // Cleared before the thread exists: a stopEvent_ still set from an earlier stop() would end
    // run() at once.
    stopEvent_.reset();
    rendEvent_.reset();
    if (!thread_.start("brennot-render", [this] { run(); })) return false;
    running_.store(true);
    return true;
}

void RenderThread::stop()
{
    stopEvent_.set();
    thread_.join();
    running_.store(false);
}

void RenderThread::setWindow(RenderViews* window)
{
    // Waits for a draw in progress, since renderOnce() holds this mutex through renderViews();
    // after the return this thread no longer uses the former window.
    std::lock_guard<std::mutex> guard(windowMutex_);
    window_ = window;
}

void RenderThread::wake() { rendEvent_.set(); }

bool RenderThread::wakeFrom(int channel)
{
    if (channel < 0 || channel != currentSource_.load()) return false;
    wake();
    return true;
}

void RenderThread::run()
{
    platform::Event* const events[] = {&stopEvent_, &rendEvent_};
    for (;;) {
        // On a time-out the thread simply waits again.
        const int signalled = platform::waitAny(events, kWaitTimeout);
        if (signalled == 0) return;
        if (signalled == 1) renderOnce();
    }
}

void RenderThread::renderOnce()
{
    RenderSource* source = lookup_ ? lookup_(currentSource_.load()) : nullptr;
    if (source == nullptr) return;
    {
        // Cheap check first, so a missing or failed window never takes an engine lock.
        std::lock_guard<std::mutex> guard(windowMutex_);
        if (window_ == nullptr || !window_->isDeviceReady()) return;
    }
    struct EngineGuard {
        RenderSource* s;
        explicit EngineGuard(RenderSource* source) : s(source) { s->lockEngine(); }
        ~EngineGuard() { s->unlockEngine(); }
    } engineGuard(source);
    // Tested again because the mutex was free while the engine lock was awaited, and setWindow()
    // may have run meanwhile.
    std::lock_guard<std::mutex> guard(windowMutex_);
    if (window_ == nullptr || !window_->isDeviceReady()) return;
    const bool reset = source->takeViewReset();
    window_->renderViews(reset);
    renders_.fetch_add(1);
}

}  // namespace brennot
