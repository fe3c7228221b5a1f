/*
 * Maps channel indices to engines and runs the two threads that serve them. An engine registers
 * under its index, and the render thread reaches it through a slot that takes the registry lock
 * and then the engine lock, holding both until it is done. The result thread sleeps on an event
 * and runs the installed handler after a wake-up. Starting and stopping share one mutex, and once
 * StopThreads has set the stop flag no thread is started again.
 */
#include "engine/channel/EngineContext.h"

#include <chrono>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/ParallelImageOps.h"

namespace brennot {

EngineContext::EngineContext() { imageKernelThreadCount = ImageKernelThreadCount(); }

EngineContext::~EngineContext() { StopThreads(); }

void EngineContext::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) const
{
    if (mainWindow_) mainWindow_->Post(message, wParam, lParam);
}

void EngineContext::RegisterEngine(int index, ChannelEngine* engine)
{
    if (index < 0 || index >= kMaxSources) return;
    std::lock_guard<platform::RecursiveLock> guard(registryLock_);
    engines_[static_cast<std::size_t>(index)] = engine;
}

void EngineContext::UnregisterEngine(int index, const ChannelEngine* engine)
{
    if (index < 0 || index >= kMaxSources) return;
    std::lock_guard<platform::RecursiveLock> guard(registryLock_);
    // Clears the entry only if it still holds this engine, so a late call from an old engine
    // leaves its successor at the same index registered.
    if (engines_[static_cast<std::size_t>(index)] == engine) engines_[static_cast<std::size_t>(index)] = nullptr;
}

void EngineContext::WithEngine(int index, const std::function<void(ChannelEngine*)>& fn) const
{
    std::lock_guard<platform::RecursiveLock> guard(registryLock_);
    // An index out of range still calls `fn`, with null, so `fn` has to test its argument.
    fn(index >= 0 && index < kMaxSources ? engines_[static_cast<std::size_t>(index)] : nullptr);
}

bool EngineContext::EnsureRenderThread()
{
    std::lock_guard guard(threadMutex_);
    if (renderThread_.IsRunning()) return true;
    if (stopping_) return false;
    // The slots need their context before the thread starts, because LockEngine dereferences it at
    // once.
    for (int i = 0; i < kMaxSources; ++i) slots_[static_cast<std::size_t>(i)].Bind(this, i);
    renderThread_.SetWindow(renderWindow_.load());
    return renderThread_.Start([this](int channel) -> RenderSource* {
        if (channel < 0 || channel >= kMaxSources) return nullptr;
        return &slots_[static_cast<std::size_t>(channel)];
    });
}

void EngineContext::SetRenderWindow(ViewCompositor* window)
{
    renderWindow_.store(window);
    renderThread_.SetWindow(window);
}

void EngineContext::WakeRenderFrom(int channel)
{
    if (renderThread_.WakeFrom(channel)) renderWakeUps_.fetch_add(1);
}

void EngineContext::EngineSlot::LockEngine()
{
    context_->registryLock_.lock();
    // An empty slot keeps the registry lock too, so UnlockEngine must follow in either case. The
    // pointer is remembered so that the same engine is unlocked.
    locked_ = context_->engines_[static_cast<std::size_t>(index_)];
    if (locked_) locked_->lock();
}

void EngineContext::EngineSlot::UnlockEngine()
{
    if (locked_) locked_->unlock();
    locked_ = nullptr;
    context_->registryLock_.unlock();
}

bool EngineContext::EngineSlot::TakeViewReset() { return locked_ ? locked_->Source().TakeViewResetFlag() : false; }

bool EngineContext::EnsureResultReadyThread()
{
    std::lock_guard guard(threadMutex_);
    if (resultStarted_) return true;
    if (stopping_) return false;
    if (!resultThread_.Start("brennot-results", [this] { ResultReadyLoop(); })) return false;
    resultStarted_ = true;
    return true;
}

void EngineContext::SetResultReadyHandler(std::function<void()> handler)
{
    // A handler already copied by the loop may still be running when this returns, so what it
    // captures must outlive that run.
    std::lock_guard guard(handlerMutex_);
    resultHandler_ = std::move(handler);
}

void EngineContext::StopThreads()
{
    std::lock_guard guard(threadMutex_);
    // Set before the event: a loop woken first would see the flag down and wait up to another 500
    // ms, holding up the join.
    stopping_ = true;
    resultEvent_.Set();
    renderThread_.Stop();
    resultThread_.Join();
}

void EngineContext::ResultReadyLoop()
{
    using namespace std::chrono_literals;
    while (!stopping_) {
        // A timeout only tests the stop flag again. The event is auto-reset, so three signals
        // during one handler run lead to one further run, while the signal counter rises by three.
        if (!resultEvent_.Wait(500ms)) continue;
        if (stopping_) break;
        std::function<void()> handler;
        {
            std::lock_guard guard(handlerMutex_);
            handler = resultHandler_;
        }
        if (handler) handler();
    }
}

}  // namespace brennot
