// The channel's arena and its zones: creating and deleting the arena, adding
// shapes, the working copy, and the tracking masks built from them.

#include "engine/channel/scene/EngineArena.h"

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/design/ArenaEditing.h"
#include "engine/design/ArenaMasks.h"
#include "engine/design/HZN_Arena.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionPhoto.h"

namespace brennot {

namespace {

// Both the arena masks and the zone mask take their inside and outside values from here, so they
// follow the same settings.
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

EngineArena::EngineArena(ChannelEngine& engine, EngineContext& context, platform::RecursiveLock& lock)
    : EngineConcern(engine, context, lock)
{
}

// Defined here because the header only forward-declares HZN_Arena, and the unique_ptr members need
// the complete type to delete it.
EngineArena::~EngineArena() = default;

void EngineArena::ApplyLineSizes()
{
    auto guard = Guard();
    if (!arena_) return;
    // Thin lines on small frames; the two small cameras draw thin up to 376.
    const int model = engine_.Source().Values().cameraModel;
    const int width = engine_.GetFrameWidth();
    const bool smallCamera = model == kCameraFireflyMvColor || model == kCameraFireflyMvMono;
    // The limits are inclusive: a small camera is thin at 376 and not at 377, any other source
    // thin at 320 and not at 321.
    const bool thin = smallCamera ? width < 377 : width <= 320;
    arena_->lineWidth = thin ? 2 : 3;
    arena_->SetLineWidth(arena_->lineWidth);
    arena_->SetHandleSize(thin ? 3 : 4);
}

platform::ScopedAccess<HZN_Arena> EngineArena::CreateArena()
{
    auto guard = Guard();
    const auto rat = engine_.GetAnimal();
    // The animal keeps a plain pointer to the arena, so it is cleared before the old arena is
    // destroyed and set again once the new one has its sizes and bounds.
    if (rat) rat->arena = nullptr;
    arena_.reset();
    arena_ = std::make_unique<HZN_Arena>(engine_.GetChannelIndex(), "Arena");
    arena_->number = 0;
    ApplyLineSizes();
    arena_->UpdateFrameBounds(engine_.GetFrameWidth(), engine_.GetFrameHeight());
    if (rat) rat->arena = arena_.get();
    engine_.Events().Zones().ResizeEventZoneRecords();
    RebuildMask();
    RedrawZones();
    // The access takes the recursive lock again before the guard lets go, so no other thread can
    // get at the arena between its creation and the caller's use of it.
    return Access();
}

platform::ScopedAccess<HZN_Arena> EngineArena::AdoptArena(std::unique_ptr<HZN_Arena> arena)
{
    auto guard = Guard();
    // Refused before anything is touched: the current arena and the animal's pointer to it stay as
    // they were.
    if (!arena) return platform::ScopedAccess<HZN_Arena>(lock_, [] { return static_cast<HZN_Arena*>(nullptr); });
    // The move below destroys the old arena, so the animal must let go of it first; Refresh then
    // points it at the adopted one.
    if (engine_.GetAnimal()) engine_.GetAnimal()->arena = nullptr;
    arena_ = std::move(arena);
    ApplyLineSizes();
    Refresh();
    return Access();
}

void EngineArena::DeleteArena()
{
    auto guard = Guard();
    if (!arena_) return;
    const int width = engine_.GetFrameWidth();
    const int height = engine_.GetFrameHeight();
    // An empty arena first, so that the masks and the tracking areas are
    // those of no arena before it goes.
    arena_->RemoveAllShapes();
    arena_->RebuildRegion();
    arena_->UpdateFrameBounds(width, height);
    // The arena is still there but has no shapes, so the masks are built from its empty region.
    RebuildMask();
    if (const auto rat = engine_.GetAnimal()) {
        const AreaRect whole{0, 0, width, height};
        rat->MoveTrackingAreaLeds(whole);
        rat->MoveTrackingAreaMarkers(whole);
        rat->MoveTrackingAreaBody(whole);
        rat->arena = nullptr;
    }
    // Only now, with the animal's pointer cleared, may the arena go; RedrawZones then builds the
    // zone mask from a null arena. The working copy is left alone.
    arena_.reset();
    RedrawZones();
}

void EngineArena::Release()
{
    auto guard = Guard();
    workingArena_.reset();
    arena_.reset();
}

HZN_Shape* EngineArena::AddShape(int zone, int kind, float centerX, float centerY, float halfWidth, float halfHeight,
                                 float angle, int combineOperation)
{
    auto guard = Guard();
    if (!arena_) return nullptr;
    // A negative index means the arena itself, which is how the AddArena functions reach it;
    // otherwise a zone that is not found ends the call with null.
    HZN_BasicZOI* target = zone < 0 ? arena_.get() : arena_->Zone(zone);
    if (target == nullptr) return nullptr;
    return design::AddShape(*arena_, *target, kind, centerX, centerY, halfWidth, halfHeight, angle, combineOperation);
}

HZN_Shape* EngineArena::AddArenaCircle(float cx, float cy, float rx, float ry, float angle, int op)
{
    return AddShape(-1, kShapeCircle, cx, cy, rx, ry, angle, op);
}
HZN_Shape* EngineArena::AddArenaEllipse(float cx, float cy, float rx, float ry, float angle, int op)
{
    return AddShape(-1, kShapeEllipse, cx, cy, rx, ry, angle, op);
}
HZN_Shape* EngineArena::AddArenaRectangle(float cx, float cy, float hw, float hh, float angle, int op)
{
    return AddShape(-1, kShapeRectangle, cx, cy, hw, hh, angle, op);
}
HZN_Shape* EngineArena::AddArenaFreehand(float angle, int op)
{
    // Centre and half sizes are zero because the outline comes entirely from points added later.
    return AddShape(-1, kShapePolygon, 0.0f, 0.0f, 0.0f, 0.0f, angle, op);
}
HZN_Shape* EngineArena::AddZoneCircle(int zone, float cx, float cy, float rx, float ry, float angle, int op)
{
    // A negative zone has to be stopped here, as AddShape would take it for the arena and put the
    // shape there. The other AddZone functions do the same.
    return zone < 0 ? nullptr : AddShape(zone, kShapeCircle, cx, cy, rx, ry, angle, op);
}
HZN_Shape* EngineArena::AddZoneEllipse(int zone, float cx, float cy, float rx, float ry, float angle, int op)
{
    return zone < 0 ? nullptr : AddShape(zone, kShapeEllipse, cx, cy, rx, ry, angle, op);
}
HZN_Shape* EngineArena::AddZoneRectangle(int zone, float cx, float cy, float hw, float hh, float angle, int op)
{
    return zone < 0 ? nullptr : AddShape(zone, kShapeRectangle, cx, cy, hw, hh, angle, op);
}
HZN_Shape* EngineArena::AddZoneFreehand(int zone, float angle, int op)
{
    return zone < 0 ? nullptr : AddShape(zone, kShapePolygon, 0.0f, 0.0f, 0.0f, 0.0f, angle, op);
}

void EngineArena::RebuildWorkingArena()
{
    auto guard = Guard();
    if (!arena_) return;
    // Replaces any earlier working copy; without an arena the earlier one is kept.
    workingArena_ = design::BuildWorkingArena(*arena_, engine_.GetFrameWidth(), engine_.GetFrameHeight());
}

void EngineArena::RestoreArenaFromWorkingCopy()
{
    auto guard = Guard();
    if (!arena_ || !workingArena_) return;
    // The geometry is written into the existing arena object, so the animal's pointer to it stays
    // valid and only the masks have to follow.
    design::RestoreArenaFromWorkingCopy(*arena_, *workingArena_, engine_.GetFrameWidth(), engine_.GetFrameHeight());
    RebuildMask();
    RedrawZones();
}

void EngineArena::RebuildArenaMask()
{
    auto guard = Guard();
    RebuildMask();
}

void EngineArena::RebuildMask()
{
    auto guard = Guard();
    const auto overlayAccess = engine_.GetTrackOverlay();
    TrackOverlay& overlay = *overlayAccess;
    HZN_TrackImages& full = overlay.trackImages;
    // With no mask allocated there is nothing to fill, and arenaValid keeps its last value.
    if (full.arenaMask.empty()) return;
    // A null arena is passed on as it is. One call fills the full-size 8-bit and 32-bit masks and
    // the half-size one, so they can't drift apart, and its result tells the overlay whether the
    // arena is valid.
    overlay.arenaValid = design::RebuildArenaMasks(arena_.get(), full.arenaMask, &full.arenaMask32,
                                                   overlay.trackImagesHalf.arenaMask, MaskValues(overlay.Vis()));
}

void EngineArena::RedrawZoneLayer()
{
    auto guard = Guard();
    RedrawZones();
}

void EngineArena::RedrawZones()
{
    auto guard = Guard();
    const auto overlayAccess = engine_.GetTrackOverlay();
    TrackOverlay& overlay = *overlayAccess;
    HZN_TrackImages& full = overlay.trackImages;
    if (full.fibreMask.empty()) return;
    // The zone mask goes into the fibre mask, so the photometry tracker's ranges are reset along
    // with it.
    engine_.Photometry().Tracker()->ResetRanges();
    design::BuildZoneMask(arena_.get(), full.fibreMask, MaskValues(overlay.Vis()));
}

void EngineArena::ArenaChanged()
{
    auto guard = Guard();
    Refresh();
}

// Regions and bounds come first because the masks are built from them. With no arena the rest
// still runs: the animal gets a null pointer and the masks are rebuilt for no arena.
void EngineArena::Refresh()
{
    auto guard = Guard();
    const int width = engine_.GetFrameWidth();
    const int height = engine_.GetFrameHeight();
    if (arena_) {
        arena_->RebuildRegion();
        arena_->UpdateFrameBounds(width, height);
        for (const auto& zone : arena_->zones) {
            zone->RebuildRegion();
            zone->UpdateFrameBounds(width, height);
        }
    }
    if (engine_.GetAnimal()) engine_.GetAnimal()->arena = arena_.get();
    engine_.Events().Zones().ResizeEventZoneRecords();  // a zone added or deleted: every event's records follow
    RebuildMask();
    RedrawZones();
}

bool EngineArena::IsArenaMaskActive() const
{
    auto guard = Guard();
    return VisualizSettings(engine_.GetChannelIndex()).maskActive;
}

void EngineArena::SetArenaMaskActive(bool on)
{
    auto guard = Guard();
    // The flag lives in the channel's display settings, not in this object, and switching it
    // rebuilds no mask.
    VisualizSettings(engine_.GetChannelIndex()).maskActive = on;
}

// ---- Design scaling -------------------------------------------------------------

void EngineArena::ScaleGeometry(int newWidth, int newHeight, int oldWidth, int oldHeight)
{
    auto guard = Guard();
    // Rules out a division by zero as well as a scale of zero or below, which would collapse or
    // mirror the shapes.
    if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0) return;
    // Each axis has its own factor: going from 640x480 to 1280x480 gives sx = 2 and sy = 1, so
    // proportions may change.
    const float sx = static_cast<float>(newWidth) / static_cast<float>(oldWidth);
    const float sy = static_cast<float>(newHeight) / static_cast<float>(oldHeight);
    if (arena_) {
        arena_->Scale(sx, sy);
        // Refresh reads the frame size from the engine, not from newWidth and newHeight, so the
        // bounds and masks match the new size only if the engine already reports it.
        Refresh();
    }
    // The calibration is scaled even when there is no arena.
    engine_.Calibration().Scale(sx, sy);
}

}  // namespace brennot
