#pragma once
// A recorder video sink for tests: Open leaves a one-byte file at the path
// (so the recording's files exist) and the sink reports itself open until
// Close; a test's sink gives WriteFrame what it does with the frames.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "engine/recorder/ChannelRecorderVideoSink.h"

namespace brennot::test {

class StubVideoSink : public RecorderVideoSink {
public:
    video::AviWriteStatus Open(const std::filesystem::path& path, const video::AviWriterSettings&,
                               std::span<const std::uint8_t>, std::span<const std::uint8_t>, std::uint32_t) override
    {
        std::ofstream(path).put('x');
        open_ = true;
        return video::AviWriteStatus::kOk;
    }
    video::AviWriteStatus Close() override
    {
        open_ = false;
        return video::AviWriteStatus::kOk;
    }
    bool IsOpen() const override { return open_; }
    std::uint64_t MovieDataSize() const override { return 0; }
    std::string LastError() const override { return {}; }

private:
    std::atomic<bool> open_{false};
};

}  // namespace brennot::test
