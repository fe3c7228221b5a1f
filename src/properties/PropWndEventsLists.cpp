// The events window's choice lists that name what other editors own (the
// tracker's LEDs, markers and connections, the source's zones and
// sequences), their red marks, and the speed item's units.

#include <algorithm>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/tracking/CMrkConnect.h"
#include "properties/PropWndEvents.h"
#include "properties/PropWndEventsItems.h"

namespace brennot::properties {

using namespace event_items;

namespace {

using Field = EngineEvents::EventField;

/// The objects the tracker follows: "LED n" for the selected LEDs, "Marker
/// n" for the selected markers, each with its index.
std::vector<std::pair<std::string, int>> ObjectEntries(ChannelEngine& e, bool leds)
{
    // Texts count from 1 and references from 0: with LEDs 0 and 2 selected the result is "LED 1"
    // with 0 and "LED 3" with 2. The caller holds the engine's lock while the settings are read.
    std::vector<std::pair<std::string, int>> out;
    const int count = leds ? CMrkConnect::kLedCount : CMrkConnect::kMarkerCount;
    for (int k = 0; k < count; ++k)
        if (leds ? e.Tracking().LedSettings().IsLedSelected(k) : e.Tracking().MarkerSettings().IsMarkerSelected(k))
            out.emplace_back(formatC(leds ? "LED %d" : "Marker %d", k + 1), k);
    return out;
}

}  // namespace

void PropWndEvents::FillObjectLists(int i)
{
    // Outside the LED and marker modes, or without the event, the lists keep what they had.
    const int mode = host_.TrackingMode();
    if (!ObjectModes(mode)) return;
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    EngineEvents& ev = e->Events();
    if (!ev.GetEvent(i)) return;
    const bool leds = mode == 2;
    const auto entries = ObjectEntries(*e, leds);
    // A stored object that the tracker no longer follows shows as "Please Select" in red, but the
    // engine's field is not changed, so selecting the object again brings the choice back at the
    // next fill.
    const auto fill = [&](unsigned code, int stored) {
        if (PropItem* item = grid_.Find(EventItem(i, code))) FillRefChoices(*item, entries, stored);
    };
    fill(kEvAvailableObjects, leds ? ev.Params().GetEventActiveLed(i) : ev.Params().GetEventActiveMarker(i));
    fill(kEvStart, ev.Params().GetEventField(i, leds ? Field::kLedVectorStart : Field::kMarkerVectorStart));
    fill(kEvEnd, ev.Params().GetEventField(i, leds ? Field::kLedVectorEnd : Field::kMarkerVectorEnd));
    // The offsets 0 to 3 stand for left, right, neck and nose, so the codes of each set must stay
    // consecutive and in this order.
    const unsigned base = leds ? kEvLedLeft : kEvMarkerLeft;
    fill(base, ev.Params().GetEventField(i, leds ? Field::kLedHeadLeft : Field::kMarkerHeadLeft));
    fill(base + 1, ev.Params().GetEventField(i, leds ? Field::kLedHeadRight : Field::kMarkerHeadRight));
    fill(base + 2, ev.Params().GetEventField(i, leds ? Field::kLedHeadNeck : Field::kMarkerHeadNeck));
    fill(base + 3, ev.Params().GetEventField(i, leds ? Field::kLedHeadNose : Field::kMarkerHeadNose));
}

void PropWndEvents::FillConnectionLists(int i)
{
    const int mode = host_.TrackingMode();
    if (!ObjectModes(mode)) return;
    ChannelEngine* e = Engine();
    if (!e) return;
    std::lock_guard<ChannelEngine> guard(*e);
    EngineEvents& ev = e->Events();
    if (!ev.GetEvent(i)) return;
    const bool leds = mode == 2;
    const auto connections = leds ? e->Tracking().LedConnections() : e->Tracking().MarkerConnections();
    std::vector<std::string> entries;
    // A negative count would turn into a huge size_t and make reserve throw; the lower bound of 0
    // prevents that.
    entries.reserve(static_cast<std::size_t>(std::max(connections->GetCount(), 0)));
    // The text carries the source and the identifier, both counted from 1: source 0 with
    // identifier 2 gives "Connection 1.3". OnHeadItemChanged reads the number after the dot back,
    // so a change of this format has to be made there too.
    for (int k = 0; k < connections->GetCount(); ++k)
        entries.push_back(formatC("Connection %d.%d", source_ + 1, connections->GetId(k) + 1));
    // A connection is stored as its position in the list.
    if (PropItem* item = grid_.Find(EventItem(i, kEvConnection1)))
        FillChoices(*item, entries,
                    ev.Params().GetEventField(i, leds ? Field::kLedConnection1 : Field::kMarkerConnection1));
    if (PropItem* item = grid_.Find(EventItem(i, kEvConnection2)))
        FillChoices(*item, entries,
                    ev.Params().GetEventField(i, leds ? Field::kLedConnection2 : Field::kMarkerConnection2));
}

void PropWndEvents::ApplySpeedUnits(int i)
{
    ChannelEngine* e = Engine();
    PropItem* speed = grid_.Find(EventItem(i, kEvSpeedValue));
    if (!e || !speed) return;
    std::lock_guard<ChannelEngine> guard(*e);
    EngineEvents& ev = e->Events();
    // The event value is shared between targets and holds radians for the angle targets, so it may
    // be read as a speed only when the target is speed.
    if (!ev.GetEvent(i) || ev.Params().GetEventTarget(i) != kTargetSpeed) return;
    const double stored = ev.Params().GetEventValue(i);
    const EngineCalibration& c = e->Calibration();
    const double u = c.GetCalibUnitsPerPixel();
    // The slider moves in tenths of the shown unit.
    if (c.IsUseCalibration() && u > 0.0) {
        // The stored speed is in pixels per second. With u = 0.0532, a stored 100 gives 5.32 and
        // is shown as 5.3.
        const double shown = std::round(stored * u * 10.0) / 10.0;
        speed->SetCaption(c.GetCalibUnits() == 0 ? "     Value (cm/s)" : "     Value (in./s)");
        // The range is 1000 pixels per second in the shown unit, and the slider has ten steps per
        // unit: u = 0.05 gives 0 to 50 with 500 steps.
        speed->SetValueRange(0.0, 1000.0 * u);
        speed->SetSliderRange(0, static_cast<int>(std::lround(10000.0 * u)));
        speed->SetFloatValue(shown);
        // The threshold takes the rounded number in the shown unit, while the event value stays in
        // pixels per second and is not rounded.
        ev.Params().SetEventSpeedThreshold(i, shown);
    } else {
        // Without calibration, or with a factor that is not positive, the speed is shown as stored
        // and the threshold equals the event value.
        speed->SetCaption("     Value, pixel/s");
        speed->SetValueRange(0.0, 1000.0);
        speed->SetSliderRange(0, 10000);
        speed->SetFloatValue(stored);
        ev.Params().SetEventSpeedThreshold(i, stored);
    }
}

void PropWndEvents::ResetEventsOfZone(int zone)
{
    ChannelEngine* e = Engine();
    if (!e || zone < 0) return;
    // The affected events are collected under the lock and reported to the host after it is
    // released.
    std::vector<int> reset;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        for (int i = 0; i < ev.GetEventCount(); ++i) {
            const int target = ev.Params().GetEventTarget(i);
            const int watched = ev.Params().GetEventZone(i);
            // The zone field is a zone index for a zone event but a sequence index for a sequence
            // event, so the target decides how it is compared.
            bool uses = target == kTargetZone && watched == zone;
            // A sequence event counts as soon as one step uses the zone. For steps 1, 2, 4 and
            // zone 2 the loop ends after the second step, and the event is reset once even if the
            // zone occurs again.
            if (target == kTargetSequence && watched >= 0)
                for (int step = 0; step < ev.Params().GetZoneSeqZoneCount(watched) && !uses; ++step)
                    uses = ev.Params().GetZoneSeqZone(watched, step) == zone;
            if (!uses) continue;
            ev.ResetEvent(i, true);
            reset.push_back(i);
        }
    }
    for (int i : reset) host_.EventStatisticsChanged(source_, i);
}

void PropWndEvents::RefreshObjectLists()
{
    // One Quiet covers the fills of all events and the single redraw at the end. FillObjectLists
    // takes the engine's lock itself, once per event.
    Quiet quiet(*this);
    for (int i = 0; i < EventCountOf(source_); ++i) FillObjectLists(i);
    grid_.RedrawGrid();
}

void PropWndEvents::RefreshConnectionLists()
{
    Quiet quiet(*this);
    for (int i = 0; i < EventCountOf(source_); ++i) FillConnectionLists(i);
    grid_.RedrawGrid();
}

void PropWndEvents::RefreshSpeedUnits()
{
    // Call this when the calibration changes: captions, ranges and the speed threshold are worked
    // out again, and events with another target are passed over by ApplySpeedUnits.
    Quiet quiet(*this);
    for (int i = 0; i < EventCountOf(source_); ++i) ApplySpeedUnits(i);
    grid_.RedrawGrid();
}

}  // namespace brennot::properties
