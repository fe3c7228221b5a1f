// The channel's arena and its zones: creating and deleting the arena, adding
// shapes, the working copy, and the tracking masks built from them.

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/ArenaEditing.h"
#include "engine/design/ArenaMasks.h"
#include "engine/design/HZN_Arena.h"

namespace brennot {

namespace {

// Both mask builders below take their inside and outside values from here, so the arena masks and
// the zone mask are drawn from the same settings.
design::ArenaMaskValues MaskValues(const HZN_VisualizStruct& vis)
{
    design::ArenaMaskValues v;
    v.outside32 = vis.mask32Outside;
    v.outside8 = vis.mask8Outside;
    v.inside32 = vis.mask32Inside;
    v.inside8 = vis.mask8Inside;
    return v;
}

}  // namespace

// Takes no lock itself; CreateArena and AdoptArena call it with the engine already locked. Does
// nothing without an arena.
void ChannelEngine::ApplyArenaLineSizes()
{
    if (!arena_) return;
    // Thin lines on small frames; the two small cameras draw thin up to 376.
    const bool smallCamera = cameraModel_ == kCameraFireflyMvColor || cameraModel_ == kCameraFireflyMvMono;
    // The limit depends on the camera: a width of 376 is thin on the two small cameras but thick
    // on the others, where 320 is the last thin width.
    const bool thin = smallCamera ? width_ < 377 : width_ <= 320;
    arena_->lineWidth = thin ? 2 : 3;
    arena_->SetLineWidth(arena_->lineWidth);
    arena_->SetHandleSize(thin ? 3 : 4);
}

HZN_Arena* ChannelEngine::CreateArena()
{
    // The engine is its own lock. RebuildArenaMask and RedrawZoneLayer lock it again further down
    // on the same thread, so the lock has to be re-entrant.
    std::lock_guard<ChannelEngine> guard(*this);
    // rat_ holds a plain pointer to the arena, so it is cleared before the reset frees the object
    // and set again only once the new arena has its sizes and bounds.
    if (rat_) rat_->arena = nullptr;
    arena_.reset();
    arena_ = std::make_unique<HZN_Arena>(channelIndex_, "Arena");
    arena_->number = 0;
    ApplyArenaLineSizes();
    arena_->UpdateFrameBounds(width_, height_);
    if (rat_) rat_->arena = arena_.get();
    ResizeEventZoneRecords();
    RebuildArenaMask();
    RedrawZoneLayer();
    return arena_.get();
}

// Takes ownership of a finished arena. A null argument returns null and leaves the current arena
// in place.
HZN_Arena* ChannelEngine::AdoptArena(std::unique_ptr<HZN_Arena> arena)
{
    if (!arena) return nullptr;
    std::lock_guard<ChannelEngine> guard(*this);
    if (rat_) rat_->arena = nullptr;
    // The move destroys the former arena, which is why rat_ was cleared first; ArenaChanged then
    // points rat_ at the new one.
    arena_ = std::move(arena);
    ApplyArenaLineSizes();
    ArenaChanged();
    return arena_.get();
}

void ChannelEngine::DeleteArena()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!arena_) return;
    // An empty arena first, so that the masks and the tracking areas are
    // those of no arena before it goes.
    arena_->RemoveAllShapes();
    arena_->RebuildRegion();
    arena_->UpdateFrameBounds(width_, height_);
    RebuildArenaMask();
    // With no arena to limit tracking, the LED, marker and body areas are set to the full frame,
    // from 0, 0 to the frame's width and height.
    if (rat_) {
        const AreaRect whole{0, 0, width_, height_};
        rat_->MoveTrackingAreaLeds(whole);
        rat_->MoveTrackingAreaMarkers(whole);
        rat_->MoveTrackingAreaBody(whole);
        rat_->arena = nullptr;
    }
    arena_.reset();
    // Runs after the reset, so the zone mask is built from a null arena.
    RedrawZoneLayer();
}

// A negative zone means the arena itself; 0 and up selects one of its zones. Returns null if there
// is no arena or the zone lookup finds nothing.
HZN_Shape* ChannelEngine::AddArenaShape(int zone, int kind, float centerX, float centerY, float halfWidth,
                                        float halfHeight, float angle, int combineOperation)
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!arena_) return nullptr;
    HZN_BasicZOI* target = zone < 0 ? arena_.get() : arena_->Zone(zone);
    if (target == nullptr) return nullptr;
    return design::AddShape(*arena_, *target, kind, centerX, centerY, halfWidth, halfHeight, angle, combineOperation);
}

HZN_Shape* ChannelEngine::AddArenaCircle(float cx, float cy, float rx, float ry, float angle, int op)
{
    return AddArenaShape(-1, kShapeCircle, cx, cy, rx, ry, angle, op);
}
HZN_Shape* ChannelEngine::AddArenaEllipse(float cx, float cy, float rx, float ry, float angle, int op)
{
    return AddArenaShape(-1, kShapeEllipse, cx, cy, rx, ry, angle, op);
}
HZN_Shape* ChannelEngine::AddArenaRectangle(float cx, float cy, float hw, float hh, float angle, int op)
{
    return AddArenaShape(-1, kShapeRectangle, cx, cy, hw, hh, angle, op);
}
// A freehand shape starts as a polygon with centre and half sizes of zero; only the angle and the
// combine operation are passed on.
HZN_Shape* ChannelEngine::AddArenaFreehand(float angle, int op)
{
    return AddArenaShape(-1, kShapePolygon, 0.0f, 0.0f, 0.0f, 0.0f, angle, op);
}
// The zone calls refuse negative numbers themselves, because AddArenaShape would read -1 as the
// arena and put the shape there.
HZN_Shape* ChannelEngine::AddZoneCircle(int zone, float cx, float cy, float rx, float ry, float angle, int op)
{
    return zone < 0 ? nullptr : AddArenaShape(zone, kShapeCircle, cx, cy, rx, ry, angle, op);
}
HZN_Shape* ChannelEngine::AddZoneEllipse(int zone, float cx, float cy, float rx, float ry, float angle, int op)
{
    return zone < 0 ? nullptr : AddArenaShape(zone, kShapeEllipse, cx, cy, rx, ry, angle, op);
}
HZN_Shape* ChannelEngine::AddZoneRectangle(int zone, float cx, float cy, float hw, float hh, float angle, int op)
{
    return zone < 0 ? nullptr : AddArenaShape(zone, kShapeRectangle, cx, cy, hw, hh, angle, op);
}
HZN_Shape* ChannelEngine::AddZoneFreehand(int zone, float angle, int op)
{
    return zone < 0 ? nullptr : AddArenaShape(zone, kShapePolygon, 0.0f, 0.0f, 0.0f, 0.0f, angle, op);
}

// Replaces any earlier working copy with one built from the current arena. Without an arena the
// earlier copy stays.
void ChannelEngine::RebuildWorkingArena()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!arena_) return;
    workingArena_ = design::BuildWorkingArena(*arena_, width_, height_);
}

// Needs an arena and an earlier RebuildWorkingArena, otherwise it changes nothing. The working
// copy is kept afterwards, and both masks are rebuilt to match the restored shapes.
void ChannelEngine::RestoreArenaFromWorkingCopy()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (!arena_ || !workingArena_) return;
    design::RestoreArenaFromWorkingCopy(*arena_, *workingArena_, width_, height_);
    RebuildArenaMask();
    RedrawZoneLayer();
}

void ChannelEngine::RebuildArenaMask()
{
    std::lock_guard<ChannelEngine> guard(*this);
    HZN_TrackImages& full = trackOverlay_.trackImages;
    // With no mask image to fill, arenaValid keeps its previous value.
    if (full.arenaMask.empty()) return;
    // One call fills the full-size mask, its 32-bit form and the half-size mask, so they come from
    // the same arena state. The arena may be null here.
    trackOverlay_.arenaValid = design::RebuildArenaMasks(arena_.get(), full.arenaMask, &full.arenaMask32,
                                                         trackOverlay_.trackImagesHalf.arenaMask,
                                                         MaskValues(trackOverlay_.Vis()));
}

void ChannelEngine::RedrawZoneLayer()
{
    std::lock_guard<ChannelEngine> guard(*this);
    HZN_TrackImages& full = trackOverlay_.trackImages;
    if (full.fibreMask.empty()) return;
    // The photo tracker's ranges are reset whenever the zone mask is about to be redrawn, but not
    // when the early return above is taken.
    photoTracker_.ResetRanges();
    design::BuildZoneMask(arena_.get(), full.fibreMask, MaskValues(trackOverlay_.Vis()));
}

// Brings everything derived from the arena up to date after an edit. Regions and frame bounds come
// first, for the arena and then each zone, since the masks at the end are built from the arena. It
// also runs without an arena, giving rat_ a null pointer.
void ChannelEngine::ArenaChanged()
{
    std::lock_guard<ChannelEngine> guard(*this);
    if (arena_) {
        arena_->RebuildRegion();
        arena_->UpdateFrameBounds(width_, height_);
        for (const auto& zone : arena_->zones) {
            zone->RebuildRegion();
            zone->UpdateFrameBounds(width_, height_);
        }
    }
    if (rat_) rat_->arena = arena_.get();
    ResizeEventZoneRecords();  // a zone added or deleted: every event's records follow
    RebuildArenaMask();
    RedrawZoneLayer();
}

bool ChannelEngine::IsArenaMaskActive() const { return VisualizSettings(channelIndex_).maskActive; }
// The flag is kept in the settings looked up by channel index, not in the engine. Setting it takes
// no engine lock and calls no mask rebuild.
void ChannelEngine::SetArenaMaskActive(bool on) { VisualizSettings(channelIndex_).maskActive = on; }

}  // namespace brennot
