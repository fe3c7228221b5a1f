#pragma once
// The arena of a channel engine and its zones: creating, adopting and
// deleting the arena, adding shapes to it and its zones, the working copy an
// edit starts from, the scaling to a new frame size, and the tracking masks
// and the zone layer built from them.

#include <memory>

#include "engine/channel/EngineConcern.h"
#include "platform/ScopedAccess.h"

namespace brennot {

class HZN_Arena;
class HZN_Shape;

/// The arena concern of a ChannelEngine (`engine.Arena()`).
///
/// Threading: the operations and the frame path's steps take the engine lock
/// themselves; state is handed out as scoped accesses that hold it. The arena is handed out as a
/// scoped access (Access) that holds the engine lock while it lives; it is
/// read and edited through it, and an edit ends with ArenaChanged().
class EngineArena : public EngineConcern {
public:
    EngineArena(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock);
    ~EngineArena();

    /// The channel's arena (null inside when there is none) with the engine
    /// lock held for as long as the access lives:
    /// `auto arena = engine.Arena().Access();`. An edit through it ends with
    /// ArenaChanged().
    platform::ScopedAccess<HZN_Arena> Access()
    {
        return platform::ScopedAccess<HZN_Arena>(lock_, [this] { return arena_.get(); });
    }
    platform::ScopedAccess<const HZN_Arena> Access() const
    {
        return platform::ScopedAccess<const HZN_Arena>(lock_, [this] { return arena_.get(); });
    }
    /// Replaces the arena by a new empty one named "Arena" with the line width
    /// and handle size of the frame's size, and gives it to the animal; the
    /// new arena comes as Access() gives it.
    platform::ScopedAccess<HZN_Arena> CreateArena();
    /// Replaces the arena by a ready one (a session's fibre layout, a scene
    /// read from a file): line sizes of the frame, regions and masks rebuilt.
    /// An empty one is refused (the access then holds no arena).
    platform::ScopedAccess<HZN_Arena> AdoptArena(std::unique_ptr<HZN_Arena> arena);
    /// Empties the arena (masks and tracking areas of no arena), then deletes it.
    void DeleteArena();
    /// Shapes added to the arena or to zone `zone` of it (null without an
    /// arena or with an index out of range). Regions are not rebuilt: call
    /// ArenaChanged() when the shape is complete. A freehand shape is empty;
    /// its points are added with HZN_FreehandShape::AddPoint.
    HZN_Shape* AddArenaCircle(float centerX, float centerY, float radiusX, float radiusY, float angle, int op);
    HZN_Shape* AddArenaEllipse(float centerX, float centerY, float radiusX, float radiusY, float angle, int op);
    HZN_Shape* AddArenaRectangle(float centerX, float centerY, float halfWidth, float halfHeight, float angle, int op);
    HZN_Shape* AddArenaFreehand(float angle, int op);
    HZN_Shape* AddZoneCircle(int zone, float centerX, float centerY, float radiusX, float radiusY, float angle, int op);
    HZN_Shape* AddZoneEllipse(int zone, float centerX, float centerY, float radiusX, float radiusY, float angle,
                              int op);
    HZN_Shape* AddZoneRectangle(int zone, float centerX, float centerY, float halfWidth, float halfHeight, float angle,
                                int op);
    HZN_Shape* AddZoneFreehand(int zone, float angle, int op);
    /// The working copy of the arena (geometry only), built before an edit and
    /// copied back with RestoreArenaFromWorkingCopy.
    void RebuildWorkingArena();
    void RestoreArenaFromWorkingCopy();
    /// The working copy, with the engine lock held as by Access().
    platform::ScopedAccess<const HZN_Arena> WorkingAccess() const
    {
        return platform::ScopedAccess<const HZN_Arena>(lock_, [this] { return workingArena_.get(); });
    }
    /// The 8-bit, 32-bit and half-size arena masks from the arena's region
    /// (nothing before the track images exist).
    void RebuildArenaMask();
    /// The zone mask from the zones' regions.
    void RedrawZoneLayer();
    /// After an edit of the arena or its zones: their regions and frame
    /// bounds, then every mask.
    void ArenaChanged();
    /// Whether the trackers search only inside the arena mask.
    bool IsArenaMaskActive() const;
    void SetArenaMaskActive(bool on);
    /// The arena and the calibration scaled from the old to the new size.
    void ScaleGeometry(int newWidth, int newHeight, int oldWidth, int oldHeight);

    // Steps of the frame path (they take the engine lock too).
    /// The arena's line width and handle size for the frame's size.
    void ApplyLineSizes();
    /// The masks of RebuildArenaMask and the zone layer of RedrawZoneLayer.
    void RebuildMask();
    void RedrawZones();
    /// ArenaChanged's work.
    void Refresh();
    /// The arena and its working copy gone (the animal is told by the caller).
    void Release();

private:
    HZN_Shape* AddShape(int zone, int kind, float centerX, float centerY, float halfWidth, float halfHeight,
                        float angle, int combineOperation);

    std::unique_ptr<HZN_Arena> arena_;
    std::unique_ptr<HZN_Arena> workingArena_;
};

}  // namespace brennot
