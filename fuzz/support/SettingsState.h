#pragma once
// Everything a settings load can change, as one string: what a refused
// input must leave exactly as it was.
//
// The state is built by the two settings writers, which reach every source's
// engine; their coverage is muted (support/CoverageMute.h), so that the
// fuzzer spends its per-input work on the readers under test, and
// SettingsStateSeesChanges() shows once per process that the state still
// sees a change of each of its parts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/SourceRole.h"
#include "engine/sources/SourceChannels.h"
#include "settings/BinarySettingsWriter.h"
#include "settings/SettingRecord.h"
#include "settings/SettingsContext.h"
#include "settings/TextSettingsWriter.h"
#include "support/CoverageMute.h"

namespace brennot::fuzz {

inline std::string SettingsState(const settings::SettingsContext& ctx)
{
    CoverageMute mute;
    std::string s = settings::BuildTextSettings(ctx);
    const std::vector<std::uint8_t> binary = settings::BuildBinarySettings(ctx);
    s.append(binary.begin(), binary.end());
    const auto& events = ctx.sources.Context().events.settings;
    s += std::to_string(events.computeWhenArmed) + std::to_string(events.interruptWhenLost) +
         std::to_string(events.interruptDelay) + std::to_string(ctx.sources.Context().playbackSpeed.load());
    return s;
}

/// Changes one value of each part of the state in turn (every declared
/// setting of the first source's engine, a settings record, the common event
/// options, the play speed) and aborts, naming it, when SettingsState() does
/// not tell the change, or does not come back once it is undone. Each target
/// runs it once, when it makes its sources.
inline void SettingsStateSeesChanges(const settings::SettingsContext& ctx)
{
    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    EngineContext& common = ctx.sources.Context();
    const float transparency = ctx.records.sceneTransparency;
    const bool armed = ctx.ComputeEventsWhenArmed();
    const int speed = common.playbackSpeed.load();
    std::vector<Change> changes = {
        {"the scene transparency record", [&] { ctx.records.sceneTransparency = transparency + 0.25f; },
         [&] { ctx.records.sceneTransparency = transparency; }},
        {"the events computed while armed", [&] { ctx.SetComputeEventsWhenArmed(!armed); },
         [&] { ctx.SetComputeEventsWhenArmed(armed); }},
        {"the play speed", [&] { common.playbackSpeed.store(speed + 1); }, [&] { common.playbackSpeed.store(speed); }},
    };
    if (ChannelEngine* engine = ctx.Engine(0)) {
        for (const settings::SettingRecord* setting : settings::AllSettings()) {
            if (!setting->set || setting->minimum == setting->maximum) continue;
            // A photometry view's values are a photometry source's sections only.
            if (setting->window == settings::SettingWindow::kPhotoVisual &&
                engine->Source().GetSourceRole() != kRolePhotometry)
                continue;
            const int value = settings::GetSetting(*setting, *engine);
            const int other = value != setting->maximum ? setting->maximum : setting->minimum;
            changes.push_back({setting->name, [=] { settings::SetSetting(*setting, *engine, other); },
                               [=] { settings::SetSetting(*setting, *engine, value); }});
        }
    }
    const std::string before = SettingsState(ctx);
    for (const Change& c : changes) {
        c.make();
        const bool seen = SettingsState(ctx) != before;
        c.undo();
        if (!seen || SettingsState(ctx) != before) {
            std::fprintf(stderr, "settings state: %s %s\n", c.what, seen ? "does not come back" : "goes unseen");
            std::abort();
        }
    }
}

}  // namespace brennot::fuzz
