#include "engine/channel/RenderThread.h"

#include <pthread.h>

#include <system_error>

namespace brennot {

RenderThread::~RenderThread() { stop(); }

bool RenderThread::start(SourceLookup lookup) {
  if (thread_.joinable()) return false;
  lookup_ = std::move(lookup);
  {
    std::lock_guard<std::mutex> guard(wakeMutex_);
    stopping_ = false;
    signalled_ = false;
  }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    return false;
  }
  pthread_setname_np(thread_.native_handle(), "brennot-render");
  running_.store(true);
  return true;
}

void RenderThread::stop() {
  {
    std::lock_guard<std::mutex> guard(wakeMutex_);
    stopping_ = true;
  }
  wakeCondition_.notify_all();
  if (thread_.joinable()) thread_.join();
  running_.store(false);
}

void RenderThread::setWindow(RenderViews* window) {
  std::lock_guard<std::mutex> guard(windowMutex_);
  window_ = window;
}

void RenderThread::wake() {
  {
    std::lock_guard<std::mutex> guard(wakeMutex_);
    signalled_ = true;
  }
  wakeCondition_.notify_one();
}

bool RenderThread::wakeFrom(int channel) {
  if (channel < 0 || channel != currentSource_.load()) return false;
  wake();
  return true;
}

void RenderThread::run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(wakeMutex_);
      // On a time-out the thread simply waits again.
      while (!signalled_ && !stopping_) wakeCondition_.wait_for(lock, kWaitTimeout);
      if (stopping_) return;
      signalled_ = false;  // auto-reset
    }
    renderOnce();
  }
}

void RenderThread::renderOnce() {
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
  std::lock_guard<std::mutex> guard(windowMutex_);
  if (window_ == nullptr || !window_->isDeviceReady()) return;
  const bool reset = source->takeViewReset();
  window_->renderViews(reset);
  renders_.fetch_add(1);
}

}  // namespace brennot
