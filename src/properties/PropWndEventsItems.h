#pragma once
// The pieces the events window's files share: the red mark of an unset
// choice, the choice lists with "Please Select" first, the texts of zones
// and sequences in them, and the output list's order.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/design/HZN_Arena.h"
#include "engine/events/HZN_TrackEvent.h"
#include "platform/CLocale.h"
#include "properties/PropGridModel.h"
#include "properties/PropWndEvents.h"

namespace brennot::properties {

namespace event_items {

using platform::formatC;

constexpr std::uint32_t kUnsetText = 0xFF0000;
constexpr double kPulseDurations[] = {0.1, 0.2, 0.5, 1.0, 2.0, 5.0};
constexpr const char* kPleaseSelect = "Please Select";

inline void Mark(PropItem& item, bool unset)
{
    item.SetColors(std::nullopt, std::nullopt,
                   unset ? std::optional<std::uint32_t>(kUnsetText) : std::optional<std::uint32_t>());
}

inline bool ObjectModes(int mode) { return mode >= 2 && mode <= 4; }

/// The mask "000": at most three digits.
inline bool ThreeDigits(std::string& text)
{
    if (text.size() > 3) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

/// A zone or sequence in a choice list: its short name, a blank and its name in double quotes.
inline std::string EntryText(const std::string& shortName, const std::string& name)
{
    return shortName + " \"" + name + "\"";
}
inline std::string ZoneEntryText(const HZN_BasicZOI& zone) { return EntryText(zone.shortName, zone.name); }

/// "Please Select" (data 1), then the entries from data 2; the entry at
/// `stored` is chosen, "Please Select" in red when `stored` names none of
/// them (unset, or an index out of range from a settings file).
inline void FillChoices(PropItem& item, const std::vector<std::string>& entries, int stored)
{
    item.ClearOptions();
    item.AddOption(kPleaseSelect, 1);
    for (std::size_t k = 0; k < entries.size(); ++k) item.AddOption(entries[k], static_cast<int>(k) + 2);
    const bool set = stored >= 0 && stored < static_cast<int>(entries.size());
    item.SetEnum(set ? stored + 2 : 1);
    Mark(item, !set);
}

inline std::string SignalDescription(int signal, int line, const std::string& shortName)
{
    const char* sn = shortName.c_str();
    if (signal != kSignalLevel) return formatC("Digital output signal for Event %s is a pulse", sn);
    if (line < 0) return formatC("Digital output signal for Event %s is a continuous level.", sn);
    // The box's lines are active high.
    return formatC(
        "Digital output signal for Event %s is a continuous level. It changes from low to high when "
        "Event %s happens and stays high while the event is true",
        sn, sn);
}

/// The trigger-box line of an output list position (0-5 are lines 6-11,
/// 6-11 are lines 0-5) and back.
inline int LineOfPosition(int position) { return position < 6 ? position + 6 : position - 6; }
inline int PositionOfLine(int line) { return line >= 6 ? line - 6 : line + 6; }

/// A list of entries that name what the event stores by a reference of
/// their own (an LED or marker index): "Please Select", then the entries;
/// the entry whose reference is `stored` is chosen, else "Please Select"
/// in red.
inline void FillRefChoices(PropItem& item, const std::vector<std::pair<std::string, int>>& entries, int stored)
{
    item.ClearOptions();
    item.AddOption(kPleaseSelect, 1);
    int chosen = 1;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        item.AddOption(entries[k].first, static_cast<int>(k) + 2);
        if (stored >= 0 && entries[k].second == stored) chosen = static_cast<int>(k) + 2;
    }
    item.SetEnum(chosen);
    Mark(item, chosen == 1);
}

/// The object an "LED n" or "Marker n" entry names (n - 1); -1 for "Please
/// Select" or an entry without a number.
inline int ObjectOfChoice(const PropItem& item, int data)
{
    for (const auto& [text, value] : item.Options()) {
        if (value != data || data <= 1) continue;
        const std::size_t blank = text.rfind(' ');
        if (blank == std::string::npos) return -1;
        const int n = std::atoi(text.c_str() + blank + 1);
        return n >= 1 ? n - 1 : -1;
    }
    return -1;
}

/// The data of the choice that shows reference `stored` (1 when none does).
inline int ChoiceOfObject(const PropItem& item, int stored)
{
    if (stored < 0) return 1;
    for (const auto& [text, value] : item.Options())
        if (value > 1 && ObjectOfChoice(item, value) == stored) return value;
    return 1;
}

}  // namespace event_items
}  // namespace brennot::properties
