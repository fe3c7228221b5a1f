#pragma once
// Item identifiers of the tracker window: kind (the category) in bits 28-31,
// the object (LED 0-2, marker 0-11, connection number; 0 for single items)
// in bits 20-27 and the property number in bits 0-19. A category of kind k
// is (k, 0, k). Pure definitions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "zorvui/PropItemId.h"

namespace brennot::properties {

/// The categories of the tracker window, in grid order.
enum TrackerKind : std::uint32_t {
    kTrkNoMode = 1,
    kTrkContour = 2,
    kTrkLedProperties = 3,
    kTrkLedColors = 4,
    kTrkLedConnections = 5,
    kTrkMarkerProperties = 6,
    kTrkMarkerColors = 7,      ///< markers 1-5
    kTrkMoreMarkerColors = 8,  ///< markers 6-12
    kTrkMarkerConnections = 9,
    kTrkVisualizations = 10,
};

/// The property numbers of tracker window items that carry no declared
/// setting (a declared setting's number is its record's `item`,
/// settings/SettingRecord.h).
enum TrackerProperty : std::uint32_t {
    kTrackerBackgroundImage = 801,
    kTrackerMarkerAdjustHsv = 914,
    kTrackerMarkerHsvIntersects = 921,
    kTrackerObjectColors = 1003,
};

inline constexpr int kTrackerLeds = 3;
inline constexpr int kTrackerMarkers = 12;
/// Connections per list: the object field of an item id holds 0-255, and no
/// other list of the program is longer than 100.
inline constexpr int kMaxConnections = 100;

constexpr zorvui::PropItemId TrackerId(std::uint32_t kind, int object, std::uint32_t property)
{
    return zorvui::GroupCodeIndex(kind, static_cast<std::uint32_t>(object), property);
}
constexpr zorvui::PropItemId TrackerCategoryId(std::uint32_t kind) { return TrackerId(kind, 0, kind); }
/// The category holding marker m (0-11): kind 7 below 5, else 8.
constexpr std::uint32_t MarkerKind(int marker) { return marker < 5 ? kTrkMarkerColors : kTrkMoreMarkerColors; }
constexpr zorvui::PropItemId MarkerItemId(int marker, std::uint32_t property)
{
    return TrackerId(MarkerKind(marker), marker, property);
}

/// The tracking panes of sources 1-8.
inline constexpr std::array<int, 8> kTrackerPaneIds{901, 902, 916, 917, 918, 919, 920, 921};
/// The source (0-7) of a tracking pane; none for any other id, so that no
/// two windows can share a source's slot.
std::optional<int> TrackerPaneSource(int paneId);
/// "Tracking %d", or "Tracking" in photometry mode (a single tracking pane).
std::string TrackerPaneTitle(int source, bool photometryMode);

}  // namespace brennot::properties
