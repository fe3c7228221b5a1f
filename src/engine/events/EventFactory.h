#pragma once
// Creation of events, combinations, input events and zone sequences: their
// numbers, default names and colours.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/HZN_EventComb.h"
#include "engine/frames/ProcessingMode.h"
#include "engine/frames/SourceRole.h"
#include "engine/events/HZN_InputEvent.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "platform/NextNumber.h"

namespace brennot::events {

/// The number of a new element (see platform/NextNumber.h).
template <class List>
std::int32_t NextNumber(const List& list)
{
    return brennot::NextNumber(list, [](const auto& element) { return element.number; });
}

struct EventNames {
    std::string name;
    std::string shortName;
};

/// What decides the names and presets of a source's new event.
struct SourceNaming {
    int sourceIndex = 0;
    ProcessingMode processingMode = ProcessingMode::kBasic;
    int sourceRole = kRolePlain;  ///< a SourceRole
};

/// "Event s.n" / "EVs.n"; in processing mode 7 the photometry forms
/// ("465nm Event n", "Behav Event n", ...) or empty names. n = number + 1,
/// in 64 bits: a number read from a file may be the largest int.
EventNames TrackEventNames(const SourceNaming& source, std::int64_t n);
/// "Comb s.n" / "ECs.n", with the same mode-7 forms.
EventNames ComboEventNames(const SourceNaming& source, std::int64_t n);
EventNames AnalysisEventNames(int sourceIndex, std::int64_t n);
EventNames GlobalComboNames(std::int64_t n);
EventNames InputEventNames(std::int64_t n);
/// "Sequence s.n", "SQs.n" and the label "Sequence n".
struct SequenceNames {
    std::string name, shortName, label;
};
SequenceNames ZoneSequenceNames(int sourceIndex, std::int64_t n);
/// The short name "EVs.n" of the source's event `number` (n = number + 1,
/// worked out in 64 bits: a number read from a file may be the largest int).
std::string TrackEventShortName(int sourceIndex, int number);
/// The short name of combination `number`, "ECs.n" of a source's or "ECn"
/// of the program's own (sourceIndex < 0); n as above.
std::string CombinationShortName(int sourceIndex, int number);

/// A random colour at least 6 away, in some channel, from each given one.
/// `colors` are packed red | green << 8 | blue << 16.
std::int32_t DistinctEventColor(const std::vector<std::int32_t>& colors);
ZoneColor DistinctSequenceColor(const std::vector<ZoneColor>& colors);

/// A new tracking event of a source with `zoneCount` arena zones (-1: no
/// arena). Photometry sources in mode 7 get the photometry presets.
std::unique_ptr<HZN_TrackEvent> MakeTrackEvent(const std::vector<std::unique_ptr<HZN_TrackEvent>>& list,
                                               const SourceNaming& source, int zoneCount);
std::unique_ptr<HZN_TrackEventAnal> MakeAnalysisEvent(const std::vector<std::unique_ptr<HZN_TrackEventAnal>>& list,
                                                      int sourceIndex, int zoneCount);
std::unique_ptr<HZN_EventComb> MakeSourceCombination(const std::vector<std::unique_ptr<HZN_EventComb>>& list,
                                                     const SourceNaming& source);
std::unique_ptr<HZN_EventComb> MakeGlobalCombination(const std::vector<std::unique_ptr<HZN_EventComb>>& list);
std::unique_ptr<HZN_InputEvent> MakeInputEvent(const std::vector<std::unique_ptr<HZN_InputEvent>>& list);
std::unique_ptr<HZN_ZoneSeq> MakeZoneSequence(const std::vector<std::unique_ptr<HZN_ZoneSeq>>& list, int sourceIndex);

/// Unpacks an event colour.
void UnpackEventColor(std::int32_t color, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

}  // namespace brennot::events
