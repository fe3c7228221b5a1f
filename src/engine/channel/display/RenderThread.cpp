#include "engine/channel/display/RenderThread.h"

namespace brennot {

RenderThread::~RenderThread() { Stop(); }

bool RenderThread::Start(SourceLookup lookup)
{
    if (thread_.Joinable()) return false;
    lookup_ = std::move(lookup);
    stopEvent_.Reset();
    rendEvent_.Reset();
    if (!thread_.Start("brennot-render", [this] { Run(); })) return false;
    running_.store(true);
    return true;
}

void RenderThread::Stop()
{
    stopEvent_.Set();
    thread_.Join();
    running_.store(false);
}

void RenderThread::SetWindow(ViewCompositor* window)
{
    std::unique_lock<std::mutex> lock(windowMutex_);
    window_ = window;
    // A render that took the previous window ends without waiting for any
    // lock; the render thread itself never waits for its own render.
    if (std::this_thread::get_id() == renderThreadId_.load()) return;
    windowFree_.wait(lock, [this] { return !windowInUse_; });
}

void RenderThread::Wake() { rendEvent_.Set(); }

bool RenderThread::WakeFrom(int channel)
{
    if (channel < 0 || channel != currentSource_.load()) return false;
    Wake();
    return true;
}

void RenderThread::Run()
{
    renderThreadId_.store(std::this_thread::get_id());
    platform::Event* const events[] = {&stopEvent_, &rendEvent_};
    for (;;) {
        // On a time-out the thread simply waits again.
        const int signalled = platform::waitAny(events, waitTimeout_);
        if (signalled == 0) return;
        if (signalled == 1) RenderOnce();
    }
}

void RenderThread::RenderOnce()
{
    RenderSource* source = lookup_ ? lookup_(currentSource_.load()) : nullptr;
    if (source == nullptr) return;
    {
        // Cheap check first, so a missing or failed window never takes an engine lock.
        std::lock_guard<std::mutex> guard(windowMutex_);
        if (window_ == nullptr || !window_->IsDeviceReady()) return;
    }
    ViewCompositor* window = nullptr;
    {
        // Composed under the engine lock into the window's own picture.
        struct EngineGuard {
            RenderSource* s;
            explicit EngineGuard(RenderSource* source) : s(source) { s->LockEngine(); }
            ~EngineGuard() { s->UnlockEngine(); }
        } engineGuard(source);
        {
            std::lock_guard<std::mutex> guard(windowMutex_);
            if (window_ == nullptr || !window_->IsDeviceReady()) return;
            window = window_;
            windowInUse_ = true;
        }
        window->ComposeViews(source->TakeViewReset());
    }
    // Presented with no lock held: the presenter is the user interface.
    window->PresentViews();
    renders_.fetch_add(1);
    {
        std::lock_guard<std::mutex> guard(windowMutex_);
        windowInUse_ = false;
    }
    windowFree_.notify_all();
}

}  // namespace brennot
