#pragma once
// What the settings readers and writers work on: the program's sources with
// their engines, and the settings records that no engine keeps yet.
//
// Threading: user-interface thread only. Per-source values are read and set
// under the source's engine lock, one section at a time.

#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "settings/SettingsRecords.h"

namespace brennot {
class ChannelEngine;
class SourceChannel;
class SourceChannels;
}  // namespace brennot

namespace brennot::settings {

struct SettingsContext {
    SourceChannels& sources;
    ProgramRecords& records;

    /// Sources in use (at most eight).
    int SourceCount() const;
    /// The source's slot and engine, or null when it is not in use.
    SourceChannel* Slot(int index) const;
    ChannelEngine* Engine(int index) const;
    bool IsSourceInUse(int index) const { return Engine(index) != nullptr; }
    bool IsTriggerBoxOpen() const;
    /// The trigger box's photometry LED `led` (0-2): its name, current,
    /// maximum current and enabled flag, as the box keeps them.
    TriggerBoxInterface::PhotoLed PhotoLed(int led) const;
    /// The LED's current, under the box's lock taken once: it drives the
    /// LED with live cameras and the box open; else the box keeps it in its
    /// table without driving the LED (a review of recorded sessions).
    void SetLedCurrent(int led, double milliamperes) const;
    /// Keeps the LED's enabled flag in the box's table without switching it.
    void StoreLedOn(int led, bool on) const;
    /// Video configuration is live cameras.
    bool IsCameraConfiguration() const;
    /// Photometry mode: a source in use is a photometry source.
    bool IsPhotometryMode() const;

    /// The program's common event options, as the files carry them: events
    /// computed while armed, events interrupted when their object is lost,
    /// and the wait before interrupting in whole seconds.
    bool ComputeEventsWhenArmed() const;
    bool InterruptEventsWhenLost() const;
    int InterruptWaitSeconds() const;
    void SetComputeEventsWhenArmed(bool on) const;
    void SetInterruptEventsWhenLost(bool on) const;
    /// A negative wait is out of range and changes nothing.
    void SetInterruptWaitSeconds(int seconds) const;
};

}  // namespace brennot::settings
