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
    std::lock_guard<std::mutex> guard(windowMutex_);
    window_ = window;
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
    struct EngineGuard {
        RenderSource* s;
        explicit EngineGuard(RenderSource* source) : s(source) { s->LockEngine(); }
        ~EngineGuard() { s->UnlockEngine(); }
    } engineGuard(source);
    std::lock_guard<std::mutex> guard(windowMutex_);
    if (window_ == nullptr || !window_->IsDeviceReady()) return;
    const bool reset = source->TakeViewReset();
    window_->RenderViews(reset);
    renders_.fetch_add(1);
}

}  // namespace brennot
