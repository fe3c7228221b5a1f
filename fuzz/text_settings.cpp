// A text settings file, checked (every other input) and then loaded into two
// small sources (a behaviour source and a photometry source).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "settings/TextSettingsLoader.h"
#include "support/SettingsSources.h"
#include "support/SettingsState.h"

namespace {

brennot::fuzz::SettingsSources& Sources()
{
    return brennot::fuzz::SharedSettingsSources({.filesConfiguration = false, .sender = true, .rig = false});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = Sources();
    const brennot::settings::SettingsContext ctx{s.channels, s.records};
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The check of another experiment's file (its frame size scaled) for one
    // input in four: the load below parses each input before applying it
    // anyway, so the check adds only its frame-size branch, which a quarter
    // of the inputs reach as well as a half did.
    if (size % 4 == 0) {
        brennot::settings::TextLoadOptions options;
        options.frameSize = brennot::settings::FrameSizeCheck::kScaled;
        options.checkOnly = true;
        brennot::settings::LoadTextSettings(text, ctx, options);
    }
    // A refused file changes nothing. The state before is the one the last
    // input left: kept while inputs are refused (they leave it as it was),
    // taken again after one was loaded.
    static std::string before;
    static bool known = false;
    if (!known) before = brennot::fuzz::SettingsState(ctx);
    known = !brennot::settings::LoadTextSettings(text, ctx).ok;
    if (known && brennot::fuzz::SettingsState(ctx) != before) std::abort();
    return 0;
}
