#pragma once
// The tracking type of a source: what its frames are tracked for.

#include <optional>

namespace brennot {

/// Tracking types, by the numbers settings files, recordings and the
/// synchronised-data packets carry for them.
enum class TrackingType : int {
    kNone = 0,
    kBody = 1,
    kLed = 2,
    kMarkers = 3,
    kExtendedMarkers = 4,
};

/// The number a file or a packet carries for `type`.
constexpr int StoredValue(TrackingType type) { return static_cast<int>(type); }

/// The tracking type a stored number names; nothing for a number no version
/// of the program wrote (such a file is refused, not read as another type).
constexpr std::optional<TrackingType> TrackingTypeFromStored(int value)
{
    if (value < StoredValue(TrackingType::kNone) || value > StoredValue(TrackingType::kExtendedMarkers))
        return std::nullopt;
    return static_cast<TrackingType>(value);
}

/// Both marker types (markers and extended markers).
constexpr bool IsMarkerTracking(TrackingType type)
{
    return type == TrackingType::kMarkers || type == TrackingType::kExtendedMarkers;
}

}  // namespace brennot
