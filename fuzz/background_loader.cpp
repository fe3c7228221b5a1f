// A channel's background image file, loaded into a 64 x 48 channel.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "support/FuzzFile.h"

namespace {

// One engine is built on first use and kept for the whole run, so state left by one input carries
// over to the next; each input goes through both background loaders, whatever the first returns.
brennot::ChannelEngine& Engine()
{
    // Declared before the engine built from it: statics are destroyed in reverse order, so the
    // context outlives it.
    static brennot::EngineContext context;
    static std::unique_ptr<brennot::ChannelEngine> engine = [] {
        auto e = std::make_unique<brennot::ChannelEngine>(context);
        e->Init(6, 64, 48);
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static brennot::fuzz::FuzzFile file(".bnbg");
    if (!file.Write(data, size)) return 0;
    brennot::ChannelEngine& engine = Engine();
    std::string error;
    engine.Background().LoadBackgroundFile(file.path().string(), &error);
    engine.Background().LoadExperimentBackgroundFile(file.path().string(), &error);
    return 0;
}
