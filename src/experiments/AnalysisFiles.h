#pragma once
// The analysis elements of an experiment (one global element, then one per
// zone, then one per zone sequence) and their two small files:
//
// Analysis parameters (".bnap"), int32 values: element count E (0 alone
// when no experiment or overlay is current), the averaged-object switch,
// LED index and marker index, then per element: its index i, its type
// (0 global: then three switches; 1 zone or 2 sequence: then the zone or
// sequence index, three switches and the two further switches).
// Excluded sessions (".bnes"): see SceneFiles.h.
//
// Threading: plain values; user-interface thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace brennot {

class HZN_Experiment;
class HZN_ExperimentList;

enum AnalysisElementType : std::int32_t { kElementGlobal = 0, kElementZone = 1, kElementSequence = 2 };

struct AnalysisElement {
    std::int32_t type = kElementGlobal;
    std::int32_t index = -1;  ///< zone or sequence index
    /// Parameters 0-2 (all elements), then 3 and 4 (zones and sequences).
    std::array<bool, 5> switches{true, true, true, true, true};
    bool averaged = true;  ///< the averaged centre of gravity is the tracked object
    std::int32_t led = -1;
    std::int32_t marker = -1;
    std::string name;  ///< the zone's or sequence's name, for titles
    bool operator==(const AnalysisElement&) const = default;
    int ParameterCount() const { return type == kElementGlobal ? 3 : 5; }
};

class AnalysisElements {
public:
    AnalysisElements();  ///< the global element alone
    std::vector<AnalysisElement> elements;

    /// A zone element after the last zone element, before the sequences.
    void AddZoneElement(std::int32_t zone, std::string name = {});
    /// A sequence element after the last one.
    void AddSequenceElement(std::int32_t sequence, std::string name = {});
    bool HasZoneElement(std::int32_t zone) const;
    bool HasSequenceElement(std::int32_t sequence) const;
    /// The position of the zone's or sequence's element (from 1), -1 when none.
    int FindZoneElementPos(std::int32_t zone) const;
    int FindSequenceElementPos(std::int32_t sequence) const;
    /// Removes the zone's (sequence's) element; every later zone (sequence)
    /// element's index moves down by one, as the arena's zones do. Nothing
    /// when there is none.
    void RemoveZoneElement(std::int32_t zone);
    void RemoveSequenceElement(std::int32_t sequence);
    /// The object choice (kept in every element) as one call.
    void SetObject(bool averaged, std::int32_t led, std::int32_t marker);
};

std::vector<std::uint8_t> EncodeAnalysisParameters(const AnalysisElements& list, bool current = true);
/// Applies a ".bnap" file to the list; a file for another number of
/// elements (or an empty one) changes nothing. False when nothing applied.
bool ApplyAnalysisParameters(std::span<const std::uint8_t> bytes, AnalysisElements& list);

/// Clears the included flag of every session the ascending identifier list
/// names (identifiers out of order clear only those found in order).
void ApplyExcludedSessions(std::span<const std::int32_t> ids, HZN_Experiment& e);
/// Reads a ".bnes" file into the current experiment's sessions. The file's
/// permissions are left as they are. False when it cannot be read.
bool ReadExcludedSessions(const std::filesystem::path& path, HZN_ExperimentList& list);
bool ReadAnalysisParameters(const std::filesystem::path& path, AnalysisElements& list);
bool WriteAnalysisParametersFile(const std::filesystem::path& path, const AnalysisElements& list, bool current);

}  // namespace brennot
