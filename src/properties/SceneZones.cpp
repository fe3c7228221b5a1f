/*
 * Creates zones and photometry fibres in a source's arena and gives them their numbers, names,
 * colours and first shapes. Static and dynamic zones share one path that appends to the zone list
 * and then adds an analysis event for the new position. Fibres are instead inserted at the place
 * of their number, and their photometry chain is added at that same position. The public creators
 * hold the engine lock for their whole run and call one another under it, so that lock has to be
 * re-entrant.
 */
#include "properties/SceneZones.h"

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_CircleShape.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/events/HZN_TrackEvent.h"
#include "platform/CLocale.h"
#include "platform/NextNumber.h"
#include "properties/SceneRules.h"
#include "views/ArenaEditController.h"

namespace brennot::properties {

using platform::formatC;

namespace {

// Returns the position in the zone list, not the zone's number. The two can differ, and the
// analysis event is tied to the position.
int AppendZone(ChannelEngine& e, int source, bool dynamic)
{
    std::lock_guard<ChannelEngine> guard(e);
    auto arena = e.Arena().Access();
    if (!arena) return -1;
    // The number is taken before the zone is added, so the new zone's own number plays no part in
    // it.
    const std::int32_t number = NextNumber(arena->zones, [](const HZN_BasicZOI& zoi) { return zoi.number; });
    std::unique_ptr<HZN_BasicZOI> fresh;
    if (dynamic)
        fresh = std::make_unique<HZN_DynamicZOI>(e.GetChannelIndex());
    else
        fresh = std::make_unique<HZN_BasicZOI>(e.GetChannelIndex());
    // The arena owns the zone from here on; z is only a borrowed pointer for filling it in.
    HZN_BasicZOI* z = arena->AddZone(std::move(fresh));
    z->number = number;
    z->name = formatC("Zone %d.%lld", source + 1, ShownNumber(number));
    z->shortName = formatC(dynamic ? "ZD%d.%lld" : "ZS%d.%lld", source + 1, ShownNumber(number));
    z->fillOpacity = arena->fillOpacity;
    z->SetHandleSize(arena->handleSize);
    const int position = arena->ZoneCount() - 1;
    arena->AssignNewZoneColors(position, false);
    if (dynamic) {
        z->AddShape(
            std::make_unique<HZN_CircleShape>(e.GetChannelIndex(), 1.0f, 1.0f, 100.0f, 100.0f, 0.0f, 3, number, 3));
        e.Arena().ArenaChanged();
    }
    // This comes after the zone is in the list, because the event stores its position and the
    // per-zone event records are then resized.
    AddZoneAnalysisEvent(e, position);
    return position;
}

}  // namespace

ZoneColor ToZoneColor(Rgb c)
{
    c = DrawableColor(c);
    ZoneColor z;
    z.red = c.r;
    z.green = c.g;
    z.blue = c.b;
    z.alpha = 255;
    return z;
}

int ReservedBandHeight(int frameHeight) { return frameHeight >= 480 ? 30 : 20; }

void AddZoneAnalysisEvent(ChannelEngine& e, int zone)
{
    std::lock_guard<ChannelEngine> guard(e);
    if (auto a = e.Events().AddAnalysisEvent().Get()) {
        a->target = kTargetZone;
        a->zoneIndex = zone;
        a->useAveragedCentroid = true;
    }
    e.Events().Zones().ResizeEventZoneRecords();
}

int AddStaticZoneTo(ChannelEngine& e, int source) { return AppendZone(e, source, false); }
int AddDynamicZoneTo(ChannelEngine& e, int source) { return AppendZone(e, source, true); }

int AddFiberTo(ChannelEngine& e, int /*source*/, const FiberColors* colors)
{
    std::lock_guard<ChannelEngine> guard(e);
    auto arena = e.Arena().Access();
    if (!arena) arena = e.Arena().CreateArena();
    std::vector<int> numbers;
    for (const auto& z : arena->zones) numbers.push_back(z->number);
    // The slot carries both the number and the list position, so a gap left by a removed fibre is
    // filled in place.
    const views::FibreSlot slot = views::LowestFreeFibre(numbers);
    auto fresh = std::make_unique<HZN_BasicZOI>(e.GetChannelIndex());
    fresh->number = slot.number;
    fresh->name = formatC("Fiber %d", slot.number + 1);
    fresh->shortName = formatC("F%d", slot.number + 1);
    fresh->SetHandleSize(arena->handleSize);
    fresh->fillOpacity = arena->fillOpacity;
    HZN_BasicZOI* z = fresh.get();
    arena->zones.insert(arena->zones.begin() + slot.position, std::move(fresh));
    if (colors) {
        z->outlineColor = ToZoneColor(colors->outline);
        z->fillColor = ToZoneColor(colors->fill);
    } else {
        // The colours are drawn among the others as if the fibre were last.
        std::rotate(arena->zones.begin() + slot.position, arena->zones.begin() + slot.position + 1, arena->zones.end());
        // Example with a new fibre N at position 1 of A, N, B, C: the first rotation gives A, B,
        // C, N, colours are assigned to the last entry, and the second rotation restores A, N, B,
        // C.
        arena->AssignNewZoneColors(arena->ZoneCount() - 1, true);
        std::rotate(arena->zones.begin() + slot.position, arena->zones.end() - 1, arena->zones.end());
    }
    e.Photometry().AddPhotometryFiber(slot.position);
    e.Events().Zones().ResizeEventZoneRecords();
    return slot.position;
}

// Fibres 0 to 3 sit at the corners of a square: 0 and 1 at the larger x, 0 and 3 at the smaller y.
// For h = 480 and band = 30, cy is 30 + 420 / 2 = 240, so y is 186 or 294. Neighbouring centres
// are 108 apart, which leaves 18 pixels between circles of radius 45.
void DefaultFiberCentre(int k, int w, int h, int band, int& x, int& y)
{
    const int cy = band + (h - 2 * band) / 2;
    const int cx = (w - views::kFibreSideBand) / 2 + views::kFibreSideBand;
    x = (k == 0 || k == 1) ? cx + 54 : cx - 54;
    y = (k == 0 || k == 3) ? cy - 54 : cy + 54;
}

void AddFiberDefaultCircle(ChannelEngine& e, int fiber)
{
    std::lock_guard<ChannelEngine> guard(e);
    const int w = e.GetFrameWidth(), h = e.GetFrameHeight();
    int x = 0, y = 0;
    DefaultFiberCentre(fiber, w, h, ReservedBandHeight(h), x, y);
    // If the circle can't be added, the selection and the photometry data stay as they were.
    if (!e.Arena().AddZoneCircle(fiber, static_cast<float>(x), static_cast<float>(y), 45.0f, 45.0f, 0.0f, 3)) return;
    e.Arena().ArenaChanged();
    if (auto arena = e.Arena().Access()) {
        arena->ClearSelection();
        if (HZN_BasicZOI* z = arena->Zone(fiber)) z->handlesShown = true;
    }
    e.Photometry().ResetPhotometry();
    e.Arena().RedrawZoneLayer();
}

}  // namespace brennot::properties
