/*
 * Puts the AVI writer behind the recorder's sink interface and chooses the sink a recorder gets.
 * The sink passes its calls to the writer and publishes the movie size through an atomic after
 * each frame. makeRecorderSink asks the installed hook first and takes the AVI sink when there is
 * no hook or the hook returns null.
 */
#include <atomic>
#include <mutex>
#include <utility>

#include "engine/video/AviWriter.h"
#include "engine/recorder/ChannelRecorderVideoSink.h"

namespace brennot {

namespace {

class AviWriterSink final : public RecorderVideoSink {
public:
    video::AviWriteStatus Open(const std::filesystem::path& path, const video::AviWriterSettings& settings,
                               std::span<const std::uint8_t> settingsBlock, std::span<const std::uint8_t> headerBlock,
                               std::uint32_t dataRecordSize) override
    {
        // Reset before the open, so a sink used again does not report the previous movie's size,
        // even when this open fails.
        movieBytes_.store(0);
        return writer_.Open(path, settings, settingsBlock, headerBlock, dataRecordSize);
    }
    video::AviWriteStatus WriteFrame(std::span<const std::uint8_t> yuv420Frame,
                                     std::span<const std::uint8_t> dataRecord) override
    {
        auto status = writer_.WriteYuv420Frame(yuv420Frame, dataRecord);
        // Stored whether or not the write succeeded. Close does not refresh it, so the last
        // frame's size stays readable until the next Open.
        movieBytes_.store(writer_.MovieDataSize());
        return status;
    }
    video::AviWriteStatus Close() override
    {
        auto status = writer_.Close();
        return status;
    }
    bool IsOpen() const override { return writer_.IsOpen(); }
    // Kept in an atomic so that the remaining-time estimate can read it while
    // the writer thread writes.
    std::uint64_t MovieDataSize() const override { return movieBytes_.load(); }
    std::string LastError() const override { return writer_.LastError(); }

private:
    video::AviWriter writer_;
    std::atomic<std::uint64_t> movieBytes_{0};
};

std::mutex& sinkHookMutex()
{
    static std::mutex m;  // a leaf lock: only the hook is copied under it
    return m;
}

RecorderSinkHook& sinkHook()
{
    static RecorderSinkHook hook;
    return hook;
}

}  // namespace

std::unique_ptr<RecorderVideoSink> makeAviWriterSink() { return std::make_unique<AviWriterSink>(); }

std::unique_ptr<RecorderVideoSink> makeRecorderSink(int channel)
{
    RecorderSinkHook hook;
    {
        std::lock_guard<std::mutex> l(sinkHookMutex());
        // Copied so that the hook runs after the lock is released: a hook that calls
        // setRecorderSinkHookForTesting would otherwise lock this non-recursive mutex twice.
        hook = sinkHook();
    }
    if (hook)
        if (std::unique_ptr<RecorderVideoSink> sink = hook(channel)) return sink;
    return makeAviWriterSink();
}

void setRecorderSinkHookForTesting(RecorderSinkHook hook)
{
    std::lock_guard<std::mutex> l(sinkHookMutex());
    sinkHook() = std::move(hook);
}

}  // namespace brennot
