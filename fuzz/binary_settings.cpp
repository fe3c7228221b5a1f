// A binary settings file: its record index scanned, then checked and loaded
// into two small sources (a behaviour source and a photometry source).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "settings/BinarySettingsReader.h"
#include "support/SettingsSources.h"
#include "support/SettingsState.h"

namespace {

brennot::fuzz::SettingsSources& Sources()
{
    return brennot::fuzz::SharedSettingsSources({.filesConfiguration = true, .sender = true, .rig = true});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& s = Sources();
    const brennot::settings::SettingsContext ctx{s.channels, s.records};
    const std::span<const std::uint8_t> bytes(data, size);
    brennot::settings::SettingsRecordIndex index;
    index.Scan(bytes);
    brennot::settings::BinaryLoadOptions options;
    options.checkOnly = true;
    brennot::settings::LoadBinarySettings(bytes, ctx, nullptr, options);
    // Recorded sessions under review: the photometry LEDs take what the file holds.
    brennot::settings::BinaryLoadOptions review;
    review.reviewMode = true;
    // A refused file changes nothing. The state before is the one the last
    // input left: kept while inputs are refused (they leave it as it was),
    // taken again after one was loaded.
    static std::string before;
    static bool known = false;
    if (!known) before = brennot::fuzz::SettingsState(ctx);
    known = !brennot::settings::LoadBinarySettings(bytes, ctx, &index, review).ok;
    if (known && brennot::fuzz::SettingsState(ctx) != before) std::abort();
    return 0;
}
