#pragma once
// What the channel recorder needs of its video writer. The program's writer
// is AviWriter (makeAviWriterSink); tests put in writers that are slow on
// purpose, fail on purpose or count what they get.
//
// Threading: the recorder serialises every call (Open from the thread that
// prepares a recording, WriteFrame from its writer thread, Close under its
// lock); a sink needs no lock of its own. MovieDataSize may be read while
// another call runs and must therefore be safe to read concurrently.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/video/AviWriter.h"

namespace brennot {

class RecorderVideoSink {
public:
    virtual ~RecorderVideoSink() = default;
    virtual video::AviWriteStatus Open(const std::filesystem::path& path, const video::AviWriterSettings& settings,
                                       std::span<const std::uint8_t> settingsBlock,
                                       std::span<const std::uint8_t> headerBlock, std::uint32_t dataRecordSize) = 0;
    /// One frame as planar 4:2:0 (luma, U, V, tightly packed), made by the
    /// recorder's writer thread from what the ring holds.
    virtual video::AviWriteStatus WriteFrame(std::span<const std::uint8_t> yuv420Frame,
                                             std::span<const std::uint8_t> dataRecord) = 0;
    virtual video::AviWriteStatus Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual std::uint64_t MovieDataSize() const = 0;
    virtual std::string LastError() const = 0;
};

/// The program's writer: an AviWriter behind the sink interface.
std::unique_ptr<RecorderVideoSink> makeAviWriterSink();

/// The writer of a recorder made without one: the program's, unless a test
/// hook gives another for the channel (a hook that returns null gives the
/// program's writer).
std::unique_ptr<RecorderVideoSink> makeRecorderSink(int channel);
using RecorderSinkHook = std::function<std::unique_ptr<RecorderVideoSink>(int channel)>;
/// Tests: the writer of every recorder made from now on (for recorders the
/// engines make, which take no writer of their own); empty gives the
/// program's writer back.
void setRecorderSinkHookForTesting(RecorderSinkHook hook);

}  // namespace brennot
