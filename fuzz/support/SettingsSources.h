#pragma once
// The two small sources (a behaviour source and a photometry source) that the
// settings readers' targets load into, built once per process.
#include <memory>

#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "settings/SettingsContext.h"
#include "support/SettingsState.h"

namespace brennot::fuzz {

struct SettingsSourcesOptions {
    bool filesConfiguration = true;  ///< the video configuration set to files
    bool sender = false;             ///< a real-time output peer exists
    bool rig = false;                ///< a 3D rig exists
};

struct SettingsSources {
    EngineContext context;
    SourceChannels channels{context};
    settings::ProgramRecords records;
    explicit SettingsSources(const SettingsSourcesOptions& options)
    {
        channels.SetSourceCount(2);
        if (options.filesConfiguration) channels.SetVideoConfiguration(kVideoConfigFiles);
        for (int i = 0; i < 2; ++i) {
            SourceChannel* s = channels.CreateSource(i, 64, 48);
            s->SetSourceKind(kInputFile);
            s->SetSourceRole(i == 0 ? kRoleBehavior : kRolePhotometry);
        }
        records.sender.exists = options.sender;
        records.threeD.rigExists = options.rig;
    }
    ~SettingsSources() { channels.DestroyAll(); }
    SettingsSources(const SettingsSources&) = delete;
    SettingsSources& operator=(const SettingsSources&) = delete;
};

/// The process's sources for one target; the options of its first call hold.
/// Made with the check that the settings state tells their changes.
inline SettingsSources& SharedSettingsSources(const SettingsSourcesOptions& options)
{
    static std::unique_ptr<SettingsSources> sources = [&options] {
        auto made = std::make_unique<SettingsSources>(options);
        SettingsStateSeesChanges(settings::SettingsContext{made->channels, made->records});
        return made;
    }();
    return *sources;
}

}  // namespace brennot::fuzz
