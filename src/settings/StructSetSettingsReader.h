#pragma once
// Applies the settings record set stored in a recording to the source it is
// opened on. The set's view record names the source it was recorded from;
// nothing of the source changes until that check has passed, so a recording
// opened on the wrong source leaves its events, zones and arena as they were.
//
// Threading: user-interface thread; every change to a source is made under
// its engine lock.

#include <cstdint>
#include <string_view>

#include "settings/SettingsContext.h"

namespace brennot {
class StructSet;
class StructSetRecord;
}  // namespace brennot

namespace brennot::settings {

enum class StructSetApplyResult { Applied = 0, WrongSource = 1, NoSourceInformation = 2 };

/// The message shown for a refused application (empty for Applied).
std::string_view StructSetApplyMessage(StructSetApplyResult result);

class StructSetSettingsReader {
public:
    /// Forgets what the previous application kept.
    void Reset();

    /// Checks the set's view record (the older 1004 first, then 1101) against
    /// `source`, then applies it: camera frame rate, a new arena when the
    /// recording had one (the source's arena, events and zone sequences are
    /// replaced only after the check) and the scene transparency.
    /// `filesWithExperiment`: the sources play files and an experiment is
    /// open, where a recording of any source may be opened on any other.
    StructSetApplyResult ApplyToSource(SettingsContext ctx, int source, const StructSet& set, bool filesWithExperiment);
    /// The recording's background (1036), when present, becomes the source's
    /// background, ready and in use.
    bool ApplyBackground(SettingsContext ctx, int source, const StructSet& set);

    /// What the view record announced, kept for the zone sequences and events.
    int ZoneSequenceCount() const { return zoneSequences_; }
    int TrackingEventCount() const { return trackingEvents_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }

private:
    int zoneSequences_ = 0;
    int trackingEvents_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
};

}  // namespace brennot::settings
