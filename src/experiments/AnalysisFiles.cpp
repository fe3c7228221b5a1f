/*
 * Keeps an experiment's analysis elements in order and moves them, and the list of excluded
 * sessions, between memory and disk. The constructor puts the global element at position 0, zones
 * are inserted ahead of the sequences, and removing one closes the gap in the numbering of its
 * type. Encoding and applying mirror each other value by value, so a change to one needs the same
 * change in the other.
 */
#include "experiments/AnalysisFiles.h"

#include <algorithm>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "experiments/SceneFiles.h"

namespace brennot {

AnalysisElements::AnalysisElements() { elements.push_back(AnalysisElement{}); }

void AnalysisElements::AddZoneElement(std::int32_t zone, std::string name)
{
    AnalysisElement e;
    e.type = kElementZone;
    e.index = zone;
    e.name = std::move(name);
    // With no sequence in the list this gives end(), so the zone is appended. From global, zone 0,
    // sequence 0, adding zone 1 gives global, zone 0, zone 1, sequence 0.
    auto at = std::find_if(elements.begin(), elements.end(), [](const auto& x) { return x.type == kElementSequence; });
    elements.insert(at, e);
}

void AnalysisElements::AddSequenceElement(std::int32_t sequence, std::string name)
{
    AnalysisElement e;
    e.type = kElementSequence;
    e.index = sequence;
    e.name = std::move(name);
    elements.push_back(e);
}

bool AnalysisElements::HasZoneElement(std::int32_t zone) const
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const auto& e) { return e.type == kElementZone && e.index == zone; });
}

bool AnalysisElements::HasSequenceElement(std::int32_t sequence) const
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const auto& e) { return e.type == kElementSequence && e.index == sequence; });
}

namespace {

int FindElementPos(const std::vector<AnalysisElement>& elements, std::int32_t type, std::int32_t index)
{
    // Starts past the global element, so a match is at least 1 and RemoveElement cannot erase
    // position 0.
    for (std::size_t i = 1; i < elements.size(); ++i)
        if (elements[i].type == type && elements[i].index == index) return static_cast<int>(i);
    return -1;
}

void RemoveElement(std::vector<AnalysisElement>& elements, std::int32_t type, std::int32_t index)
{
    const int at = FindElementPos(elements, type, index);
    if (at < 0) return;
    // Removing zone 1 from zones 0, 1 and 2 leaves 0 and the old 2, now renumbered to 1. Elements
    // of the other type keep their index.
    for (std::size_t i = static_cast<std::size_t>(at) + 1; i < elements.size(); ++i)
        if (elements[i].type == type && elements[i].index > index) --elements[i].index;
    elements.erase(elements.begin() + at);
}

}  // namespace

int AnalysisElements::FindZoneElementPos(std::int32_t zone) const
{
    return FindElementPos(elements, kElementZone, zone);
}

int AnalysisElements::FindSequenceElementPos(std::int32_t sequence) const
{
    return FindElementPos(elements, kElementSequence, sequence);
}

void AnalysisElements::RemoveZoneElement(std::int32_t zone) { RemoveElement(elements, kElementZone, zone); }

void AnalysisElements::RemoveSequenceElement(std::int32_t sequence)
{
    RemoveElement(elements, kElementSequence, sequence);
}

void AnalysisElements::SetObject(bool averaged, std::int32_t led, std::int32_t marker)
{
    for (AnalysisElement& e : elements) {
        e.averaged = averaged;
        e.led = led;
        e.marker = marker;
    }
}

// A list of the global element and one zone takes 68 bytes: 4 for the count, 12 for the object
// choice, 20 for the global element and 32 for the zone.
std::vector<std::uint8_t> EncodeAnalysisParameters(const AnalysisElements& list, bool current)
{
    platform::ByteWriter w;
    if (!current || list.elements.empty()) {
        w.I32(0);
        return w.Take();
    }
    w.I32(static_cast<std::int32_t>(list.elements.size()));
    // The object choice is stored once, taken from the first element; ApplyAnalysisParameters
    // copies it back into every element.
    const AnalysisElement& global = list.elements.front();
    w.I32(global.averaged ? 1 : 0);
    w.I32(global.led);
    w.I32(global.marker);
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
        const AnalysisElement& e = list.elements[i];
        w.I32(static_cast<std::int32_t>(i));
        if (e.type == kElementGlobal) {
            w.I32(0);
            for (int k = 0; k < 3; ++k) w.I32(e.switches[static_cast<std::size_t>(k)] ? 1 : 0);
        } else {
            // Sequences keep their own type, so that a reader can tell them from zones.
            w.I32(e.type);
            w.I32(e.index);
            for (bool s : e.switches) w.I32(s ? 1 : 0);
        }
    }
    return w.Take();
}

bool ApplyAnalysisParameters(std::span<const std::uint8_t> bytes, AnalysisElements& list)
{
    platform::ByteReader r(bytes);
    const std::int32_t count = r.I32();
    // The count must match before anything is changed, since records are paired with elements by
    // position. The single 0 written when nothing is current is refused here too.
    if (!r.Ok() || count <= 0 || count != static_cast<std::int32_t>(list.elements.size())) return false;
    const bool averaged = r.I32() != 0;
    const std::int32_t led = r.I32();
    const std::int32_t marker = r.I32();
    if (!r.Ok()) return false;
    for (AnalysisElement& e : list.elements) {
        e.averaged = averaged;
        e.led = led;
        e.marker = marker;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t index = r.I32();
        const std::int32_t type = r.I32();
        // A bad record ends the loop, but what was applied before it stays and the result is still
        // true.
        if (!r.Ok() || (index == 0 && type != 0) || index < 0 || index >= count) break;
        AnalysisElement& e = list.elements[static_cast<std::size_t>(i)];
        if (type == kElementGlobal) {
            // Read into a local array first, so that a file cut short within a record leaves the
            // element's switches as they were.
            std::array<bool, 3> s{};
            for (bool& v : s) v = r.I32() != 0;
            if (!r.Ok()) break;
            std::copy(s.begin(), s.end(), e.switches.begin());
        } else if (type == kElementZone || type == kElementSequence) {
            const std::int32_t target = r.I32();
            std::array<bool, 5> s{};
            for (bool& v : s) v = r.I32() != 0;
            if (!r.Ok()) break;
            e.index = target;
            e.switches = s;
        }
    }
    return true;
}

// One forward walk over both lists, which needs the sessions in ascending identifier order. With
// sessions 1, 3, 5 and ids 3, 5 it passes 1, clears 3, then clears 5. An id without a session, or
// one given twice, clears nothing more.
void ApplyExcludedSessions(std::span<const std::int32_t> ids, HZN_Experiment& e)
{
    std::size_t at = 0;
    for (std::int32_t id : ids) {
        while (at < e.sessions.size() && e.sessions[at]->identifier < id) ++at;
        if (at < e.sessions.size() && e.sessions[at]->identifier == id) e.sessions[at++]->included = false;
    }
}

bool ReadExcludedSessions(const std::filesystem::path& path, HZN_ExperimentList& list)
{
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> ids;
    if (!ReadWholeFile(path, bytes, nullptr) || !DecodeExcludedSessions(bytes, ids)) return false;
    // Without a current experiment the decoded list is dropped and the result is still true.
    if (HZN_Experiment* e = list.CurrentExperiment()) ApplyExcludedSessions(ids, *e);
    return true;
}

bool ReadAnalysisParameters(const std::filesystem::path& path, AnalysisElements& list)
{
    std::vector<std::uint8_t> bytes;
    return ReadWholeFile(path, bytes, nullptr) && ApplyAnalysisParameters(bytes, list);
}

bool WriteAnalysisParametersFile(const std::filesystem::path& path, const AnalysisElements& list, bool current)
{
    return SaveStoreFile(path, EncodeAnalysisParameters(list, current), nullptr);
}

}  // namespace brennot
