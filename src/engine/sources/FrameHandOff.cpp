#include "engine/sources/FrameHandOff.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot {

FrameHandOff::FrameHandOff(SourceChannels& channels) : channels_(channels) {}

FrameHandOff::~FrameHandOff() { Shutdown(); }

bool FrameHandOff::CameraUsable(int index) const
{
    const SourceChannel* s = channels_.Slot(index);
    return s && s->Engine() && (s->HasConnectedCamera() || s->IsVirtualCamera());
}

bool FrameHandOff::StartCameraFrameThread(int index)
{
    if (index < 0 || index >= SourceChannels::kSlots || stopping_) return false;
    if (channels_.VideoConfiguration() != kVideoConfigCameras || !CameraUsable(index)) return false;
    Slot& slot = slots_[Clamp(index)];
    if (slot.capture.Joinable()) return true;
    return slot.capture.Start(
        "capture-" + std::to_string(index), [this, index] { CaptureLoop(index); },
        platform::ThreadPriority::kTimeCritical);
}

CameraImageCallback FrameHandOff::ImageCallbackFor(int cameraIndex)
{
    return [this, cameraIndex](const CameraImage& image) { OnCameraImage(cameraIndex, image); };
}

void FrameHandOff::OnCameraImage(int cameraIndex, const CameraImage& image)
{
    const SourceChannel* source = channels_.Slot(cameraIndex);
    if (!source || !source->HasConnectedCamera()) return;
    if (channels_.AnyCaptureShutdownGate() || channels_.VideoConfiguration() != kVideoConfigCameras) return;
    if (channels_.AnyGateSet(cameraIndex)) return;
    if (image.data == nullptr || image.rows <= 0 || image.columns <= 0) return;

    // In a photometry rig camera 1 carries two excitation channels; bit 28
    // tells them apart.
    int target = cameraIndex;
    if (cameraIndex == 1 && channels_.IsPhotometrySourceAt(1))
        target = (image.gpioPinState & kGpioStrobeBit) ? 1 : SourceChannel::kVirtualCameraSlot;
    SourceChannel* targetSource = channels_.Slot(target);
    if (!targetSource || !targetSource->Engine()) return;

    // The copy goes into the slot's fill buffer, which only this camera's
    // callback writes: no lock is held while it runs, so a capture thread
    // busy with the previous frame never holds the camera up. The finished
    // image is then swapped in as the slot's newest.
    Slot& slot = slots_[Clamp(target)];
    CameraFrame& record = records_[Clamp(target)];
    const int bpp = image.bytesPerPixel == 2 ? 2 : 1;
    const std::size_t bytes = static_cast<std::size_t>(image.rows) * static_cast<std::size_t>(image.columns) *
                              static_cast<std::size_t>(bpp);
    slot.capacity = std::max(slot.capacity, record.image.size());
    if (bytes > slot.capacity) {
        ++record.oversizedImages;
        return;
    }
    if (record.image.size() < slot.capacity) record.image.Allocate(slot.capacity);
    std::memcpy(record.image.data(), image.data, bytes);
    record.rows = image.rows;
    record.columns = image.columns;
    record.bytesPerPixel = bpp;
    record.timeStamp = image.timeStamp;
    record.frameCounter = image.frameCounter;
    record.gpioPinState = image.gpioPinState;
    std::lock_guard<std::mutex> swap(slot.swapMutex);
    std::swap(record.image, slot.newest.image);
    slot.newest.rows = record.rows;
    slot.newest.columns = record.columns;
    slot.newest.bytesPerPixel = record.bytesPerPixel;
    slot.newest.timeStamp = record.timeStamp;
    slot.newest.frameCounter = record.frameCounter;
    slot.newest.gpioPinState = record.gpioPinState;
    if (slot.newest.fresh) slot.passedOver.fetch_add(1);
    slot.newest.fresh = true;  // an image not yet taken is replaced by the newer one
    slot.frameReady.Set();
}

void FrameHandOff::CaptureLoop(int index)
{
    Slot& slot = slots_[Clamp(index)];
    while (!stopping_) {
        const auto timeout = std::chrono::milliseconds(std::max(1, channels_.CameraWaitTimeoutMs()));
        const bool signalled = slot.frameReady.Wait(timeout);
        if (stopping_) break;
        SourceChannel* source = channels_.Slot(index);
        const bool usable = !channels_.IsGateSet(kGateShutdown, index) && CameraUsable(index);
        if (!signalled) {
            // A camera that stopped delivering: nothing new to hand over.
            if (usable && source->GetInputKind() == kInputCamera && !channels_.AnyGateSet(index)) {
                slot.timeouts.fetch_add(1);
                if (!slot.silenceReported.exchange(true))
                    channels_.Context().Post(engine_message::kCameraSilent, static_cast<std::uint64_t>(index),
                                             channels_.CameraWaitTimeoutMs());
            }
            continue;
        }
        if (!usable) {
            slot.frameReady.Reset();
            continue;
        }
        bool taken = false;
        {
            std::lock_guard<std::mutex> swap(slot.swapMutex);
            if (slot.newest.fresh && source->GetInputKind() == kInputCamera && !channels_.AnyGateSet(index)) {
                std::swap(slot.newest.image, slot.working.image);
                slot.working.rows = slot.newest.rows;
                slot.working.columns = slot.newest.columns;
                slot.working.bytesPerPixel = slot.newest.bytesPerPixel;
                slot.working.timeStamp = slot.newest.timeStamp;
                slot.working.frameCounter = slot.newest.frameCounter;
                slot.working.gpioPinState = slot.newest.gpioPinState;
                slot.newest.fresh = false;
                taken = true;
            }
            slot.frameReady.Reset();
        }
        if (!taken) continue;
        slot.silenceReported = false;
        // The working image is this thread's until it takes the next one.
        CameraFrame& w = slot.working;
        const std::size_t bytes = static_cast<std::size_t>(w.rows) * static_cast<std::size_t>(w.columns) *
                                  static_cast<std::size_t>(w.bytesPerPixel);
        const auto start = std::chrono::steady_clock::now();
        {
            ChannelEngine& engine = *source->Engine();
            // A recorder whose writer is behind is waited for here, before
            // the engine lock, never under it.
            engine.Recording().WaitForRecorderRoom();
            std::lock_guard<ChannelEngine> guard(engine);
            engine.OnCameraFrame(w.image.data(), bytes, w.frameCounter, w.timeStamp, w.gpioPinState);
        }
        const auto micros = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        if (micros > slot.longestFrameMicros.load(std::memory_order_relaxed))
            slot.longestFrameMicros.store(micros, std::memory_order_relaxed);  // this thread is its only writer
        slot.handedOver.fetch_add(1);
    }
}

bool FrameHandOff::StartFileFrameThreads()
{
    if (fileThreadsStarted_ || stopping_) return fileThreadsStarted_;
    showFileFrame_.Reset();
    for (int i = 0; i < channels_.SourceCount(); ++i) {
        if (!slots_[Clamp(i)].file.Start("playback-" + std::to_string(i), [this, i] { FileLoop(i); })) return false;
    }
    fileThreadsStarted_ = true;
    return true;
}

std::uint32_t FrameHandOff::OpenFileMask() const
{
    std::uint32_t mask = 0;
    for (int i = 0; i < SourceChannels::kSlots; ++i) {
        const SourceChannel* s = channels_.Slot(i);
        if (s && s->Engine() && s->Engine()->Files().IsFileOpen()) mask |= 1u << i;
    }
    return mask;
}

void FrameHandOff::RestartPlayback()
{
    for (Slot& slot : slots_) slot.showFile.Reset();
    barrier_.Reset(OpenFileMask());
}

void FrameHandOff::ReleaseFileFrame(int index)
{
    if (index >= 0 && index < SourceChannels::kSlots) slots_[Clamp(index)].showFile.Set();
}

void FrameHandOff::FileLoop(int index)
{
    Slot& slot = slots_[Clamp(index)];
    // The file's frames are worked out beside its decoder's threads, which
    // the frames after them wait for: woken, this thread takes its turn
    // rather than preempting one of them.
    platform::setCurrentThreadThroughput(true);
    while (!stopping_) {
        // A file thread wakes only for a frame to show or the shutdown
        // (which sets both events).
        showFileFrame_.Wait();
        slot.showFile.Wait();
        if (stopping_ || !barrier_.BeginFrame(index)) break;
        SourceChannel* source = channels_.Slot(index);
        if (!source || !source->Engine()) {
            barrier_.Leave(index);
            continue;
        }
        ChannelEngine& engine = *source->Engine();
        engine.Recording().WaitForRecorderRoom();  // before the engine lock, never under it
        {
            std::lock_guard<ChannelEngine> guard(engine);
            if (!engine.Files().IsFileOpen()) {
                barrier_.Leave(index);
                continue;
            }
            engine.OnFileFrame();
        }
        slot.fileFrames.fetch_add(1);
        barrier_.FrameShown(index);
    }
}

void FrameHandOff::Shutdown()
{
    channels_.ShutDownCaptureGates();
    // No callback may run once the threads are gone.
    for (int i = 0; i < SourceChannels::kSlots; ++i)
        if (SourceChannel* s = channels_.Slot(i); s && s->Camera()) s->StopCameraCapture();
    stopping_ = true;
    barrier_.Cancel();
    showFileFrame_.Set();
    for (Slot& slot : slots_) {
        slot.frameReady.Set();
        slot.showFile.Set();
    }
    for (Slot& slot : slots_) {
        slot.capture.Join();
        slot.file.Join();
    }
}

}  // namespace brennot
