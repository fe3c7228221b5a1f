#pragma once
// The arena of a channel: the area of the frame in which the animal is
// observed, built from shapes like any zone, and the owner of the channel's
// zones of interest. A zone's index in the list is the zone index used by
// events, sequences and the engine accessors.
//
// Threading: not synchronised; the channel's engine lock guards the arena,
// its zones and their shapes.

#include "engine/design/HZN_BasicZOI.h"

#include <memory>
#include <string>
#include <vector>

namespace brennot {

/// What a dynamic zone follows: the LED index in LED tracking or the marker
/// index in colour-marker tracking.
enum class FollowedObject { kLed, kMarker };

class HZN_Arena : public HZN_BasicZOI {
public:
    /// An empty arena of the given source with the arena defaults: line
    /// width 3, red outline, lighter red fill.
    HZN_Arena(std::int32_t channel, std::string arenaName);
    ~HZN_Arena() override;

    /// Sets the line width of every arena shape and of every zone; the
    /// arena's own line width is not changed.
    void SetLineWidth(std::int32_t width) override;
    /// Sets the handle size of the arena, its shapes and every zone.
    void SetHandleSize(std::int32_t size) override;
    /// Scales the arena's shapes and region, then every zone.
    void Scale(float fx, float fy) override;

    // Zones.
    int ZoneCount() const { return static_cast<int>(zones.size()); }
    /// Zone n, or null for an index out of range (indices from settings files
    /// and editors are checked here).
    HZN_BasicZOI* Zone(int n) const;
    /// Appends a zone (the arena owns it) and returns it.
    HZN_BasicZOI* AddZone(std::unique_ptr<HZN_BasicZOI> zone);
    /// Deletes zone n; later zones move down one index. False when out of range.
    bool DeleteZone(int n);
    /// Deletes every zone, last first.
    void DeleteAllZones();
    bool AnyZoneHasShape() const;

    /// Gives zone n (normally the last) a random outline colour that differs
    /// by more than 5 in some channel from every other zone's, and its
    /// lighter companion as fill. False for an index out of range.
    bool AssignNewZoneColors(int n, bool bright);

    /// Clears the selected flag of every shape of the arena and its zones,
    /// and the handles-shown flag of the arena and every zone.
    void ClearSelection();

    /// right > 0, bottom > 0, left >= 0, top >= 0, left < right, top < bottom.
    bool HasValidBounds() const;

    /// Whether a side of the axis-parallel rectangle crosses an edge of the
    /// arena region (coordinates truncated to 16 bits).
    bool RectCrossesBoundary(int left, int top, int right, int bottom) const;

    /// Moves every dynamic zone that follows object `index` of the given kind
    /// and has a shape to (x, y). Returns how many zones moved.
    int MoveFollowingZones(FollowedObject kind, int index, float x, float y);

    std::vector<std::unique_ptr<HZN_BasicZOI>> zones;
};

}  // namespace brennot
