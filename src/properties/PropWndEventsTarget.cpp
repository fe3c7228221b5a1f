// The target of a tracking event: which items it shows, what changing it
// resets in the engine (on this source and every tracking source that
// holds the event with another target), and the target lists of the
// tracking mode.

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "properties/PropWndEvents.h"
#include "properties/PropWndEventsItems.h"

namespace brennot::properties {

using namespace event_items;

namespace {

using Field = EngineEvents::EventField;

/// What taking a target resets on an event whose target was another.
void TakeTarget(EngineEvents& ev, int i, int target)
{
    // The old target has to be read before the new one is stored below, since the cases compare
    // against it. The caller holds the lock of the engine that owns ev.
    const int old = ev.Params().GetEventTarget(i);
    switch (target) {
    case kTargetZone:
        // Taking the zone target again keeps the chosen zone and its condition.
        if (old != kTargetZone) {
            ev.Params().SetEventZone(i, -1);
            ev.Params().SetEventCondition(i, kConditionPresent);
        }
        break;
    case kTargetSequence:
        // Zones and sequences share one field. Without this reset, an event that watched zone 3
        // would go on to watch sequence 3.
        if (old != kTargetSequence) ev.Params().SetEventZone(i, -1);
        ev.Params().SetEventCondition(i, kConditionPresent);
        break;
    case kTargetSpeed:
        // The value may hold radians from an angle target, which would be wrong as a speed, so it
        // starts at 0. A speed event that takes speed again keeps its value.
        if (old != kTargetSpeed) ev.Params().SetEventValue(i, 0.0);
        // Above and below stay as they are; any other condition, such as present, means nothing
        // for a speed and becomes above.
        if (ev.Params().GetEventCondition(i) != kConditionAbove && ev.Params().GetEventCondition(i) != kConditionBelow)
            ev.Params().SetEventCondition(i, kConditionAbove);
        break;
    // The value goes back to 0 even when the event already had this target.
    case kTargetHeadDirection: ev.Params().SetEventValue(i, 0.0); break;
    case kTargetConnectionAngle:
        ev.Params().SetEventValue(i, 0.0);
        ev.Params().SetEventCondition(i, kConditionAbove);
        break;
    // Other targets, head to zone among them, reset none of these fields; only the target is
    // stored and the event reset.
    default: break;
    }
    ev.Params().SetEventTarget(i, target);
    // Comes last, so that the event restarts with its new target and fields.
    ev.ResetEvent(i, true);
}

}  // namespace

void PropWndEvents::ApplyTargetVisibility(int i, int target)
{
    // The grid alone is changed here. The target is a parameter and not read from the engine
    // because RefreshEventItems passes the zone target when the mode does not offer the stored
    // one.
    const int mode = host_.TrackingMode();
    const bool objects = ObjectModes(mode);
    const bool led = mode == 2;
    // These values apply when there is no engine: center of gravity of all objects, left to right,
    // no active object.
    bool averaged = true;
    int headMode = 0;
    bool activeSet = false;
    if (ChannelEngine* e = Engine()) {
        // The event's state is copied under the lock, and the grid is worked on after the lock is
        // released.
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        if (!ev.GetEvent(i)) return;
        averaged = ev.Params().IsEventUseAvgCentGrav(i);
        headMode = ev.Params().GetEventField(i, led ? Field::kLedHeadMode : Field::kMarkerHeadMode);
        activeSet = (led ? ev.Params().GetEventActiveLed(i) : ev.Params().GetEventActiveMarker(i)) >= 0;
    }
    const auto find = [&](unsigned code) { return grid_.Find(EventItem(i, code)); };
    // Items that the grid does not have are skipped, so every code can be passed in any mode.
    const auto show = [&](unsigned code, bool shown) {
        if (PropItem* item = find(code)) item->SetHidden(!shown);
    };
    const bool head = target == kTargetHeadDirection;
    const bool angle = target == kTargetConnectionAngle;
    const bool toZone = target == kTargetHeadToZone;
    show(kEvZone, target == kTargetZone);
    show(kEvZoneCondition, target == kTargetZone);
    show(kEvSequence, target == kTargetSequence);
    show(kEvSpeedValue, target == kTargetSpeed);
    show(kEvValueCondition, target == kTargetSpeed || angle);
    show(kEvTimeThreshold, target == kTargetSpeed || head || angle || toZone);
    // With a chosen object the vector ends at that object, not at a value.
    show(kEvHeadValue, head && (averaged || !activeSet));
    show(kEvTolerance, head);
    show(kEvAngleValue, angle);
    show(kEvStart, head);
    show(kEvEnd, head);
    show(kEvLedOnHead, toZone);
    show(kEvHeadZone, toZone);
    show(kEvCorrection, toZone);
    const bool leftRight = headMode == 0;
    // Offsets 0 and 1 are left and right, 2 and 3 are neck and nose. With head mode 1 in a marker
    // mode, only the marker neck and nose show. Both sets are set on every pass, so the items of
    // the other set are hidden.
    for (unsigned k = 0; k < 4; ++k) {
        const bool point = toZone && (k < 2 ? leftRight : !leftRight);
        show(kEvLedLeft + k, point && led);
        show(kEvMarkerLeft + k, point && !led && objects);
    }
    show(kEvConnection1, angle);
    show(kEvConnection2, angle);
    if (PropItem* onHead = find(kEvLedOnHead)) {
        onHead->SetCaption(led || !objects ? "LEDs on Head" : "     Markers on Head");
        onHead->SetDescription(
            led || !objects ? "Select if LEDs are mounted on the head from left to right side or from neck to nose"
                            : "Select if markers are mounted on the head from left to right side or from neck "
                              "to nose");
        // The reverse of the mapping in OnHeadItemChanged: mode 1 is choice 2, any other is choice
        // 1.
        onHead->SetEnum(headMode == 1 ? 2 : 1);
    }

    // The object items: only where the tracker follows LEDs or markers.
    show(kEvObject, objects);
    // An object can be picked only when the event follows a single object and not the center of
    // gravity of all.
    show(kEvAvailableObjects, objects && !averaged);
    if (PropItem* object = find(kEvObject)) {
        std::string shortName;
        if (ChannelEngine* e = Engine()) {
            std::lock_guard<ChannelEngine> guard(*e);
            shortName = e->Events().Params().GetEventShortName(i);
        }
        // The pointer belongs to shortName, which has to stay alive and unchanged until the
        // descriptions are formatted.
        const char* n = shortName.c_str();
        // For the angle targets and head to zone the object matters for the track length, which
        // the caption and description say; for the others it drives the event's computations.
        const bool trackLength = target == kTargetHeadDirection || angle || toZone;
        object->SetCaption(trackLength ? "Object for Track Length" : "Object");
        object->SetEnum(averaged ? 1 : 2);
        if (trackLength)
            object->SetDescription(
                averaged
                    ? formatC("Track Length for Event %s is computed using center of gravity of all active objects", n)
                    : formatC("Track Length for Event %s is computed using center of gravity of a selected object", n));
        else
            object->SetDescription(
                averaged
                    ? formatC("The computations for Event %s are made using center of gravity of all active objects", n)
                    : formatC("The computations for Event %s are made using center of gravity of a selected object",
                              n));
    }
}

void PropWndEvents::RefreshEventItems(int i)
{
    ChannelEngine* e = Engine();
    if (!e) return;
    Quiet quiet(*this);
    // Everything needed is copied in one locked block. The helpers called at the end take the lock
    // themselves, so the block is closed before them.
    int target = kTargetZone, zone = -1, condition = 0, sequences = 0, zones = 0;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        if (!ev.GetEvent(i)) return;
        target = ev.Params().GetEventTarget(i);
        zone = ev.Params().GetEventZone(i);
        condition = ev.Params().GetEventCondition(i);
        sequences = ev.GetZoneSeqCount();
        const auto arena = e->Arena().Access();
        // Without an arena the count is 0, and any stored zone is then shown as unset.
        zones = arena ? arena->ZoneCount() : 0;
    }
    // Follows the numbering of FillChoices: entry n is data n + 2. A stored 4 with 3 zones gives
    // "Please Select" in red, while the engine keeps the 4.
    const auto choose = [&](unsigned code, int stored, int count) {
        if (PropItem* item = grid_.Find(EventItem(i, code))) {
            const bool set = stored >= 0 && stored < count;
            item->SetEnum(set ? stored + 2 : 1);
            Mark(*item, !set);
        }
    };
    // The one stored index is given to the list that fits the target; the other list, and both for
    // any other target, get -1.
    choose(kEvZone, target == kTargetZone ? zone : -1, zones);
    choose(kEvSequence, target == kTargetSequence ? zone : -1, sequences);
    // The condition is one field for both items. Each shows its second choice for its own value,
    // absent or below, and the first for everything else.
    if (PropItem* item = grid_.Find(EventItem(i, kEvZoneCondition)))
        item->SetEnum(condition == kConditionAbsent ? 2 : 1);
    if (PropItem* item = grid_.Find(EventItem(i, kEvValueCondition)))
        item->SetEnum(condition == kConditionBelow ? 2 : 1);
    // A result that is not positive means that the target list of this mode lacks the stored
    // target. The grid then shows the first entry and the zone items, and the engine's target
    // stays.
    const int choice = TargetChoiceOf(target, ObjectModes(host_.TrackingMode()));
    if (PropItem* item = grid_.Find(EventItem(i, kEvTarget))) item->SetEnum(choice > 0 ? choice : 1);
    ApplyTargetVisibility(i, choice > 0 ? target : kTargetZone);
    FillObjectLists(i);
    FillConnectionLists(i);
    ApplySpeedUnits(i);
}

void PropWndEvents::OnTargetChanged(int i, int choice)
{
    // The same choice number can mean another target in another mode, so the mode must be the one
    // the list was built for.
    const int target = TargetOfChoice(choice, ObjectModes(host_.TrackingMode()));
    ChannelEngine* e = Engine();
    {
        std::lock_guard<ChannelEngine> guard(*e);
        TakeTarget(e->Events(), i, target);
    }
    // The grid is filled from the engine, so the new target has to be stored first.
    RefreshEventItems(i);
    // Every tracking source holding the event with another target takes it.
    Propagate(
        i, [i](EngineEvents& ev) { return ev.Params().GetEventTarget(i); },
        [i, target](EngineEvents& ev) { TakeTarget(ev, i, target); });
}

void PropWndEvents::OnObjectItemChanged(int i, unsigned code, PropItem& item)
{
    ChannelEngine* e = Engine();
    const int mode = host_.TrackingMode();
    if (!ObjectModes(mode)) return;
    const bool leds = mode == 2;
    // The target is needed both for the conflict tests and for ApplyTargetVisibility after a
    // change.
    int target = kTargetZone;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        target = e->Events().Params().GetEventTarget(i);
    }
    if (code == kEvObject) {
        const bool averaged = item.GetEnum() == 1;
        const auto set = [i, averaged](EngineEvents& ev) { ev.Params().SetEventUseAvgCentGrav(i, averaged); };
        {
            std::lock_guard<ChannelEngine> guard(*e);
            set(e->Events());
            e->Events().ResetEvent(i, true);
        }
        {
            // The stored choice decides whether the object list is visible, so this runs after the
            // write; the list is then filled for the case that it has just appeared.
            Quiet quiet(*this);
            ApplyTargetVisibility(i, target);
            FillObjectLists(i);
        }
        Propagate(
            i, [i](EngineEvents& ev) { return ev.Params().IsEventUseAvgCentGrav(i) ? 1 : 0; }, set);
        return;
    }

    // The active object: the LED or marker the event's computations follow.
    const int k = ObjectOfChoice(item, item.GetEnum());
    // Kept so that a refused choice can be put back.
    int previous = -1;
    // The text is set under the lock and shown after it. Empty means that the choice is accepted.
    std::string refusal;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        previous = leds ? ev.Params().GetEventActiveLed(i) : ev.Params().GetEventActiveMarker(i);
        // Clearing the object is never refused, since the tests need k to be at least 0. Targets
        // other than zone and head direction have no test either.
        if (k >= 0 && target == kTargetZone) {
            const auto arena = e->Arena().Access();
            // The cast gives null for a zone that is not dynamic, and such a zone cannot conflict.
            // A dynamic zone is compared by its LED or marker index, depending on the mode.
            const auto* zone = arena ? dynamic_cast<const HZN_DynamicZOI*>(arena->Zone(ev.Params().GetEventZone(i)))
                                     : nullptr;
            if (zone && (leds ? zone->ledIndex : zone->markerIndex) == k)
                refusal = leds ? "C960 Can't associate selected LED with event since this LED is associated with "
                                 "dynamic zone used for generation of this event. Select another LED."
                               : "C806 Can't associate selected Marker with event since this marker is associated "
                                 "with dynamic zone used for generation of this event. Select another Marker.";
        } else if (k >= 0 && target == kTargetHeadDirection) {
            // The active object ends the reference vector, so it may be neither end of the
            // head-direction vector. Start and end may still be -1, which never equals k here.
            const int start = ev.Params().GetEventField(i, leds ? Field::kLedVectorStart : Field::kMarkerVectorStart);
            const int end = ev.Params().GetEventField(i, leds ? Field::kLedVectorEnd : Field::kMarkerVectorEnd);
            if (k == start || k == end)
                refusal =
                    "C959 Start point of head direction vector and end point of reference vector should be different.";
        }
    }
    if (!refusal.empty()) {
        {
            Quiet quiet(*this);
            // The previous index is looked up among the entries; if none shows it, the choice goes
            // back to "Please Select".
            item.SetEnum(ChoiceOfObject(item, previous));
            Mark(item, previous < 0);
        }
        host_.Warn(refusal);
        return;
    }
    const auto set = [i, k, leds](EngineEvents& ev) {
        leds ? ev.Params().SetEventActiveLed(i, k) : ev.Params().SetEventActiveMarker(i, k);
    };
    {
        std::lock_guard<ChannelEngine> guard(*e);
        set(e->Events());
        e->Events().ResetEvent(i, true);
    }
    {
        Quiet quiet(*this);
        Mark(item, k < 0);
        // The item for the head value is hidden once an object is chosen and shown again when it
        // is cleared, so the visibility is worked out again after each change.
        ApplyTargetVisibility(i, target);
    }
    Propagate(
        i,
        [i, leds](EngineEvents& ev) {
            return leds ? ev.Params().GetEventActiveLed(i) : ev.Params().GetEventActiveMarker(i);
        },
        set);
}

void PropWndEvents::UpdateForTrackingMode()
{
    ChannelEngine* e = Engine();
    if (!e || ShowsPhotometryEvents()) return;
    if (!ObjectModes(host_.TrackingMode())) {
        // The head-direction and connection targets need LEDs or markers:
        // such an event watches a zone again, with none chosen.
        std::lock_guard<ChannelEngine> guard(*e);
        // All events are changed under one lock, whose scope ends with this block, before the grid
        // is rebuilt.
        EngineEvents& ev = e->Events();
        for (int i = 0; i < ev.GetEventCount(); ++i) {
            const int target = ev.Params().GetEventTarget(i);
            // Events with other targets keep their target and their zone.
            if (target != kTargetHeadDirection && target != kTargetConnectionAngle) continue;
            // The zone field may still hold an index from an earlier target, which would start
            // watching that zone without the user choosing it.
            ev.Params().SetEventZone(i, -1);
            ev.Params().SetEventTarget(i, kTargetZone);
        }
    }
    // Needed in every mode, since the target choices and the object items depend on the mode.
    RebuildGrid();
}

}  // namespace brennot::properties
