#pragma once
// Everything a settings load can change, as one string: what a refused
// input must leave exactly as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channel/EngineContext.h"
#include "engine/sources/SourceChannels.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingsContext.h"
#include "settings/TextSettingsWriter.h"

namespace brennot::fuzz {

inline std::string SettingsState(const settings::SettingsContext& ctx)
{
    std::string s = settings::BuildTextSettings(ctx);
    const std::vector<std::uint8_t> binary = settings::BuildBinarySettings(ctx);
    s.append(binary.begin(), binary.end());
    const auto& events = ctx.sources.Context().events.settings;
    s += std::to_string(events.computeWhenArmed) + std::to_string(events.interruptWhenLost) +
         std::to_string(events.interruptDelay) + std::to_string(ctx.sources.Context().playbackSpeed.load());
    return s;
}

}  // namespace brennot::fuzz
