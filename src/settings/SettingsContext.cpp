/*
 * Answers the settings code's questions about the running program by going through `sources` on
 * each call, so nothing is cached here. Index checks sit in Slot(), which Engine() builds on, and
 * the photometry query asks Engine() in turn. The LED calls take the trigger box's own lock, while
 * the event options are read and written with no lock taken here. The setters can be const because
 * they change what the references point at, not this object.
 */
#include "settings/SettingsContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineConstants.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/events/ProgramEvents.h"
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

TriggerBoxInterface::PhotoLed SettingsContext::PhotoLed(int led) const
{
    // The LED is returned by value, so the caller's copy is made while the box is still locked.
    TriggerBoxInterface& box = sources.Context().TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    return box.PhotoLedOf(led);
}

void SettingsContext::SetLedCurrent(int led, double milliamperes) const
{
    const bool cameras = IsCameraConfiguration();
    TriggerBoxInterface& box = sources.Context().TriggerBox();
    // The open check and the call it selects run under one hold of the lock.
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    if (cameras && box.IsOpen())
        box.SetLedPower(led, milliamperes);
    else
        box.StoreLedPower(led, milliamperes);
}

void SettingsContext::StoreLedOn(int led, bool on) const
{
    TriggerBoxInterface& box = sources.Context().TriggerBox();
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    box.StoreLedOn(led, on);
}

bool SettingsContext::IsCameraConfiguration() const { return sources.VideoConfiguration() == kVideoConfigCameras; }

bool SettingsContext::IsPhotometryMode() const
{
    // A slot in use may still have no engine; such a source is skipped.
    for (int s = 0; s < SourceCount(); ++s)
        if (const ChannelEngine* e = Engine(s); e && e->Source().GetSourceRole() == kRolePhotometry) return true;
    return false;
}

bool SettingsContext::ComputeEventsWhenArmed() const { return sources.Context().events.settings.computeWhenArmed; }

bool SettingsContext::InterruptEventsWhenLost() const { return sources.Context().events.settings.interruptWhenLost; }

int SettingsContext::InterruptWaitSeconds() const
{
    // The whole part; a delay the files cannot hold is written as their nearest value.
    const double delay = sources.Context().events.settings.interruptDelay;
    // The negated test also catches NaN, which fails any comparison: -2.5 and NaN give 0, while
    // 3.9 passes on and gives 3.
    if (!(delay > 0.0)) return 0;
    // The limit is tested before the cast because converting a double outside int's range is
    // undefined.
    return delay >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(std::trunc(delay));
}

void SettingsContext::SetComputeEventsWhenArmed(bool on) const
{
    sources.Context().events.settings.computeWhenArmed = on;
}

void SettingsContext::SetInterruptEventsWhenLost(bool on) const
{
    sources.Context().events.settings.interruptWhenLost = on;
}

void SettingsContext::SetInterruptWaitSeconds(int seconds) const
{
    if (seconds >= 0) sources.Context().events.settings.interruptDelay = static_cast<double>(seconds);
}

}  // namespace brennot::settings
