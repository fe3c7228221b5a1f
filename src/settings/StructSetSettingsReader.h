#pragma once
// Applies the settings record set stored in a recording to the source it is
// opened on. The set's view record names the source it was recorded from;
// nothing of the source changes until that check has passed, so a recording
// opened on the wrong source leaves its events, zones and arena as they were.
//
// Threading: user-interface thread; every change to a source is made under
// its engine lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frames/TrackingType.h"
#include "settings/SettingsContext.h"
#include "settings/StructSetRigRecords.h"

namespace brennot {
class StructSet;
class StructSetRecord;
}  // namespace brennot

namespace brennot::settings {

class SettingsTextReader;

/// Damaged: the block holds a record that cannot be read (cut short, an id
/// outside the set's, a count out of its range); nothing was applied.
enum class StructSetApplyResult { kApplied = 0, kWrongSource = 1, kNoSourceInformation = 2, kDamaged = 3 };

/// The message shown for a refused application (empty for Applied).
std::string_view StructSetApplyMessage(StructSetApplyResult result);

class StructSetSettingsReader {
public:
    /// Forgets what the previous application kept.
    void Reset();

    /// The common record (when the set holds exactly one): the camera frame
    /// rate and play speed of the sources. Returns the recording's tracking
    /// type for the all-sources controller (nothing without a common record).
    std::optional<TrackingType> ApplyCommon(SettingsContext ctx, const StructSet& set);

    /// Checks the set's view record (the older 1004 first, then 1101) against
    /// `source`, then applies it: camera frame rate, a new arena when the
    /// recording had one (the source's arena, events and zone sequences are
    /// replaced only after the check) and the scene transparency.
    /// `filesWithExperiment`: the sources play files and an experiment is
    /// open, where a recording of any source may be opened on any other.
    /// After the check every section of the source follows: camera, file,
    /// output and calibration settings, trackers, drawing, the scene, fibres,
    /// zone sequences, tracking events and combinations, each applied by the
    /// text settings reader's rules.
    StructSetApplyResult ApplyToSource(SettingsContext ctx, int source, const StructSet& set, bool filesWithExperiment);
    /// The recording's background (1036), when present, becomes the source's
    /// background, ready and in use.
    bool ApplyBackground(SettingsContext ctx, int source, const StructSet& set);
    /// The program-wide combinations (records 1098), replacing the current ones.
    void ApplyGlobalCombinations(SettingsContext ctx, const StructSet& set);
    /// The trigger box's input events (records 1086), replacing the current ones.
    void ApplyInputEvents(SettingsContext ctx, const StructSet& set);
    /// Computing events while armed and interrupting them when the object is lost.
    void ApplyEventOptions(SettingsContext ctx, const StructSet& set);

    /// The camera rig's settings, reconstruction settings, 3D connections and
    /// calibration, when the program has a rig. A calibration of cameras the
    /// sources do not have (C221) or without its matrices (C222) is passed
    /// over and logged; the rest applies.
    void Apply3D(SettingsContext ctx, const StructSet& set);
    /// Lines to log with their own codes.
    const std::vector<CodedNote>& CodedNotes() const { return coded_; }

    /// Values passed over while applying (out of range, damaged records).
    const std::vector<std::string>& Notes() const { return notes_; }

    /// What the view record announced, kept for the zone sequences and events.
    int ZoneSequenceCount() const { return zoneSequences_; }
    int TrackingEventCount() const { return trackingEvents_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }

private:
    /// The first of `ids` the set holds a record of (0: none). An older id
    /// whose layout this program never wrote is passed over with a note.
    std::int32_t FirstPresent(const StructSet& set, std::initializer_list<std::int32_t> ids);
    /// Notes once per set that the older records of `id` were passed over.
    void NoteOlderRecord(std::int32_t id);
    void ApplyRecords(SettingsTextReader& text, int source, const StructSet& set, std::int32_t id, bool every);
    void ApplyFibres(SourceRecords& records, const StructSet& set);
    void FinishText(const SettingsTextReader& text);

    std::vector<std::string> notes_;
    std::vector<CodedNote> coded_;
    int zoneSequences_ = 0;
    int trackingEvents_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
};

struct RecordingSettingsOptions {
    /// The sources play files and an experiment is open.
    bool filesWithExperiment = false;
    /// An experiment is open (the program-wide combinations and input events
    /// of the first source's recording are then taken over).
    bool experimentOpen = false;
    /// The caller's own preparation of the sources, after the common values
    /// and before the source's settings, given the recording's tracking type
    /// (nothing without a common record).
    std::function<void(std::optional<TrackingType> trackingType)> prepareSource;
};

struct RecordingSettingsResult {
    StructSetApplyResult result = StructSetApplyResult::kNoSourceInformation;
    /// The message to show when the set was refused (empty when applied).
    std::string message;
    /// The recording's tracking type for the all-sources controller (nothing
    /// without a common record).
    std::optional<TrackingType> trackingType;
    bool background = false;
    std::vector<std::string> notes;
    /// Lines to log with their own codes (the 3D calibration's C221, C222).
    std::vector<CodedNote> coded;
};

/// The damage of a record set, found by parsing every record without
/// applying anything (empty for a sound set).
std::string RecordSetDamage(const SettingsContext& ctx, const StructSet& set);

/// The whole sequence of restoring a recording's settings on `source` from
/// the record-set block the recording carries. A damaged block is refused
/// whole before anything changes; otherwise: the common values, the
/// source's settings (nothing further when the source check fails), the
/// background, the program-wide combinations and input events (first source
/// with an experiment open), the event options and the 3D settings.
RecordingSettingsResult ApplyRecordingSettings(SettingsContext ctx, int source, std::span<const std::uint8_t> block,
                                               const RecordingSettingsOptions& options = {});

}  // namespace brennot::settings
