#include "settings/SettingsContext.h"

#include <algorithm>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/TriggerBoxInterface.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"

namespace brennot::settings {

int SettingsContext::SourceCount() const { return std::clamp(sources.SourceCount(), 0, kMaxSources); }

SourceChannel* SettingsContext::Slot(int index) const
{
    if (index < 0 || index >= SourceCount()) return nullptr;
    return sources.Slot(index);
}

ChannelEngine* SettingsContext::Engine(int index) const
{
    SourceChannel* slot = Slot(index);
    return slot ? slot->Engine() : nullptr;
}

bool SettingsContext::IsTriggerBoxOpen() const { return sources.Context().TriggerBox().IsOpen(); }

bool SettingsContext::IsCameraConfiguration() const { return sources.VideoConfiguration() == kVideoConfigCameras; }

}  // namespace brennot::settings
