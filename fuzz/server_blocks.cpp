// The recording server's blocks: the first byte picks the kind ('<' a file
// name, '=' the time zero), the rest is the block as it came. The name goes
// through the namer's check into final names of two cameras.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "recording/control/RecordingController.h"
#include "recording/control/RecordingNaming.h"

namespace {

struct Port : brennot::recording::NamingPort {
    bool Exists(const std::filesystem::path&) const override { return false; }
    brennot::recording::LocalTime Now() const override { return {}; }
    void ShowBox(const std::string&) override {}
    void Log(const char*, const std::string&) override {}
    std::optional<std::string> AskFileName(const std::filesystem::path&, const std::string& p, bool) override
    {
        return p;
    }
    bool AskSessionValues(const std::string&) override { return true; }
    int SourceCount() const override { return 8; }
    int VideoConfiguration() const override { return 1; }
    bool IsEnabled(int s) const override { return s < 2; }
    std::filesystem::path DataFolder() const override { return "/data"; }
    bool SetRecorderNames(int, const brennot::recording::RecordingFileNames&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::span<const std::uint8_t> block(data + 1, size - 1);
    if (data[0] == '=') {
        (void)brennot::recording::ReadTimeZeroBlock(block);
        return 0;
    }
    static Port port;
    brennot::recording::RecordingNamer namer(port);
    namer.ApplyServerFileName(brennot::recording::ReadServerNameBlock(block), true);
    return 0;
}
