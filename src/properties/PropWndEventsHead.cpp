// The events window's head-direction and connection-angle items: the
// points of the head-direction vector and of the head, the connections,
// the angles (typed in degrees, stored in radians), the correction and the
// mounting of the LEDs or markers on the head. A choice that makes two
// points or connections the same is refused and the stored one comes back.

#include <cstdlib>
#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "properties/PropWndEvents.h"
#include "properties/PropWndEventsItems.h"

namespace brennot::properties {

using namespace event_items;

namespace {

using Field = EngineEvents::EventField;

/// pi as a single-precision number, the angles' factor.
constexpr double kPi = static_cast<double>(3.14159265358979323846f);

/// The point fields of a code in the LED or the marker set.
std::optional<Field> PointField(unsigned code, bool leds)
{
    // The start and end items have one code for both sets, so leds alone picks the field. The head
    // points have a code per set, but both codes share a case here: kEvMarkerLeft with leds true
    // still gives the LED field. The caller therefore has to turn away an item of the wrong set
    // itself.
    switch (code) {
    case kEvStart: return leds ? Field::kLedVectorStart : Field::kMarkerVectorStart;
    case kEvEnd: return leds ? Field::kLedVectorEnd : Field::kMarkerVectorEnd;
    case kEvLedLeft:
    case kEvMarkerLeft: return leds ? Field::kLedHeadLeft : Field::kMarkerHeadLeft;
    case kEvLedRight:
    case kEvMarkerRight: return leds ? Field::kLedHeadRight : Field::kMarkerHeadRight;
    case kEvLedNeck:
    case kEvMarkerNeck: return leds ? Field::kLedHeadNeck : Field::kMarkerHeadNeck;
    case kEvLedNose:
    case kEvMarkerNose: return leds ? Field::kLedHeadNose : Field::kMarkerHeadNose;
    // A code that is no point item gives no field, and OnHeadItemChanged then returns without
    // writing.
    default: return std::nullopt;
    }
}

/// The point a point must differ from, and the message when it does not.
std::pair<Field, const char*> PartnerPoint(unsigned code, bool leds)
{
    // The pairs work both ways: start with end, left with right, neck with nose. Whichever of the
    // two is edited, the other one is looked up and the same message is shown.
    switch (code) {
    case kEvStart:
        return {leds ? Field::kLedVectorEnd : Field::kMarkerVectorEnd,
                "C958 Start and end point of head direction vector should be different."};
    case kEvEnd:
        return {leds ? Field::kLedVectorStart : Field::kMarkerVectorStart,
                "C958 Start and end point of head direction vector should be different."};
    case kEvLedLeft:
    case kEvMarkerLeft:
        return {leds ? Field::kLedHeadRight : Field::kMarkerHeadRight,
                "C800 Left and right point of head direction vector should be different."};
    case kEvLedRight:
    case kEvMarkerRight:
        return {leds ? Field::kLedHeadLeft : Field::kMarkerHeadLeft,
                "C800 Left and right point of head direction vector should be different."};
    case kEvLedNeck:
    case kEvMarkerNeck:
        return {leds ? Field::kLedHeadNose : Field::kMarkerHeadNose,
                "C801 Neck and nose point of head direction vector should be different."};
    // Everything left over is treated as a nose item, so call this only with a code that
    // PointField accepts.
    default:
        return {leds ? Field::kLedHeadNeck : Field::kMarkerHeadNeck,
                "C801 Neck and nose point of head direction vector should be different."};
    }
}

// The product is formed before the division: 90 gives 90 * kPi / 180, about 1.5708.
double DegreesToRadians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace

// Each branch writes the new value and resets the event under the engine's lock, closes that
// scope, and only then calls Propagate with the setter it used here. Setters capture plain values
// and take the EngineEvents as a parameter, so the same one can run on another source's events.
void PropWndEvents::OnHeadItemChanged(int i, unsigned code, PropItem& item)
{
    const int mode = host_.TrackingMode();
    ChannelEngine* e = Engine();
    const PropItemId id = item.Id();
    // Puts the stored choice back after a refused one. Data 1 is "Please Select" and gets the red
    // mark again. The Quiet scope closes before the host shows the warning.
    const auto refuse = [&](const std::string& text, int data) {
        {
            Quiet quiet(*this);
            item.SetEnum(data);
            Mark(item, data == 1);
        }
        host_.Warn(text);
    };

    // These three items share one path because all are typed in degrees. The tolerance has a field
    // of its own, while the head value and the connection angle use the same event value.
    if (code == kEvHeadValue || code == kEvAngleValue || code == kEvTolerance) {
        const double radians = DegreesToRadians(item.GetFloatValue());
        const bool tolerance = code == kEvTolerance;
        const auto get = [i, tolerance](EngineEvents& ev) {
            return tolerance ? ev.Params().GetEventTolerance(i) : ev.Params().GetEventValue(i);
        };
        const auto set = [i, tolerance, radians](EngineEvents& ev) {
            tolerance ? ev.Params().SetEventTolerance(i, radians) : ev.Params().SetEventValue(i, radians);
        };
        {
            std::lock_guard<ChannelEngine> guard(*e);
            set(e->Events());
            e->Events().ResetEvent(i, true);
        }
        Propagate(i, get, set);
        return;
    }
    // The correction is stored as typed, without conversion to radians. strtod takes the leading
    // number, so "12.5x" gives 12.5 and text without a number gives 0.
    if (code == kEvCorrection) {
        const float degrees = static_cast<float>(std::strtod(item.ValueText().c_str(), nullptr));
        // Both sets get the correction, so it stays the same when the tracking mode changes
        // between LEDs and markers. That is also why reading the LED field alone is enough for
        // Propagate below.
        const auto set = [i, degrees](EngineEvents& ev) {
            ev.Params().SetEventLedHeadCorrection(i, degrees);
            ev.Params().SetEventMarkerHeadCorrection(i, degrees);
        };
        {
            std::lock_guard<ChannelEngine> guard(*e);
            set(e->Events());
            e->Events().ResetEvent(i, true);
        }
        Propagate(
            i, [i](EngineEvents& ev) { return static_cast<double>(ev.Params().GetEventLedHeadCorrection(i)); }, set);
        return;
    }
    if (code == kEvLedOnHead) {
        // Choice 2 is mode 1, neck to nose; any other choice is mode 0, left to right.
        const int headMode = item.GetEnum() == 2 ? 1 : 0;
        const auto set = [i, headMode](EngineEvents& ev) {
            ev.Params().SetEventField(i, Field::kLedHeadMode, headMode);
            ev.Params().SetEventField(i, Field::kMarkerHeadMode, headMode);
        };
        {
            std::lock_guard<ChannelEngine> guard(*e);
            set(e->Events());
            e->Events().ResetEvent(i, true);
        }
        {
            // ApplyTargetVisibility takes the lock itself and reads the stored head mode to decide
            // which pair of points to show, so it has to come after the locked block that writes
            // the mode.
            Quiet quiet(*this);
            ApplyTargetVisibility(i, kTargetHeadToZone);
        }
        const Field kept = mode == 2 ? Field::kLedHeadMode : Field::kMarkerHeadMode;
        Propagate(
            i, [i, kept](EngineEvents& ev) { return ev.Params().GetEventField(i, kept); }, set);
        return;
    }
    if (code == kEvHeadZone) {
        // Zones start at data 2 after "Please Select" at 1. Data 5 is zone 3, and data 1 becomes
        // -1, which stands for unset and is marked red below.
        const int zone = item.GetEnum() - 2;
        const Field field = mode == 2 ? Field::kLedHeadZone : Field::kMarkerHeadZone;
        const auto set = [i, field, zone](EngineEvents& ev) { ev.Params().SetEventField(i, field, zone); };
        {
            std::lock_guard<ChannelEngine> guard(*e);
            set(e->Events());
            e->Events().ResetEvent(i, true);
        }
        {
            Quiet quiet(*this);
            Mark(item, zone < 0);
        }
        Propagate(
            i, [i, field](EngineEvents& ev) { return ev.Params().GetEventField(i, field); }, set);
        return;
    }

    // Points and connections belong to the LED or the marker set of the mode.
    if (!ObjectModes(mode)) return;
    const bool leds = mode == 2;
    if (code == kEvConnection1 || code == kEvConnection2) {
        const bool first = code == kEvConnection1;
        const Field field = first ? (leds ? Field::kLedConnection1 : Field::kMarkerConnection1)
                                  : (leds ? Field::kLedConnection2 : Field::kMarkerConnection2);
        const Field other = first ? (leds ? Field::kLedConnection2 : Field::kMarkerConnection2)
                                  : (leds ? Field::kLedConnection1 : Field::kMarkerConnection1);
        // "Connection s.n" names the connection with identifier n - 1; the
        // event stores its position in the source's list.
        int id = -1;
        // The number after the last dot is used, not the choice's position: "Connection 1.3" gives
        // identifier 2. "Please Select" is passed over by value > 1 and leaves -1. Inside this
        // block id is that identifier and hides the item's id declared at the top.
        for (const auto& [text, value] : item.Options())
            if (value == item.GetEnum() && value > 1 && text.rfind('.') != std::string::npos)
                id = std::atoi(text.c_str() + text.rfind('.') + 1) - 1;
        int k = -1, stored = -1, otherStored = -1;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            // Turns the identifier into the position that the event stores. It stays -1 when
            // nothing was chosen.
            if (id >= 0) k = leds ? e->Events().FindLedConnection(id) : e->Events().FindMarkerConnection(id);
            stored = e->Events().Params().GetEventField(i, field);
            otherStored = e->Events().Params().GetEventField(i, other);
        }
        // The test on k lets both connections be unset at once. The stored position becomes a
        // choice by adding 2, so -1 leads back to 1, "Please Select".
        if (k >= 0 && k == otherStored) return refuse("C983 Connections should be different.", stored + 2);
        const int value = k < 0 ? -1 : k;
        const auto set = [i, field, value](EngineEvents& ev) { ev.Params().SetEventField(i, field, value); };
        {
            std::lock_guard<ChannelEngine> guard(*e);
            set(e->Events());
            e->Events().ResetEvent(i, true);
        }
        {
            Quiet quiet(*this);
            Mark(item, value < 0);
        }
        Propagate(
            i, [i, field](EngineEvents& ev) { return ev.Params().GetEventField(i, field); }, set);
        return;
    }
    const std::optional<Field> field = PointField(code, leds);
    // An LED item in a marker mode, or a marker item in LED mode, is not shown.
    const bool ledItem = code >= kEvLedLeft && code <= kEvLedNose;
    // These range tests rely on the left, right, neck and nose codes being consecutive in each
    // set.
    const bool markerItem = code >= kEvMarkerLeft && code <= kEvMarkerNose;
    if (!field || (ledItem && !leds) || (markerItem && leds)) return;
    // The list holds only the selected objects, so the index comes from the entry's text. With
    // LEDs 1 and 3 selected, data 3 is "LED 3" and gives index 2, not 1.
    const int k = ObjectOfChoice(item, item.GetEnum());
    int stored = -1, partner = -1, active = -1;
    const auto [partnerField, message] = PartnerPoint(code, leds);
    {
        // The old value, the partner and the active object are read in one locked block, and the
        // lock is released before a refusal can open a message.
        std::lock_guard<ChannelEngine> guard(*e);
        EngineEvents& ev = e->Events();
        stored = ev.Params().GetEventField(i, *field);
        partner = ev.Params().GetEventField(i, partnerField);
        active = leds ? ev.Params().GetEventActiveLed(i) : ev.Params().GetEventActiveMarker(i);
    }
    // Two unset points do not count as equal, so a point can be cleared at any time.
    if (k >= 0 && k == partner) return refuse(message, ChoiceOfObject(item, stored));
    // With a chosen active object the reference vector ends at that object, so neither end of the
    // head-direction vector may be the same one. OnObjectItemChanged makes the same test from the
    // other side.
    if ((code == kEvStart || code == kEvEnd) && k >= 0 && k == active)
        return refuse(
            "C959 Start point of head direction vector and end point of reference vector should be different.",
            ChoiceOfObject(item, stored));
    const Field f = *field;
    const auto set = [i, f, k](EngineEvents& ev) { ev.Params().SetEventField(i, f, k); };
    {
        std::lock_guard<ChannelEngine> guard(*e);
        set(e->Events());
        e->Events().ResetEvent(i, true);
    }
    {
        Quiet quiet(*this);
        // The item is looked up again by the id taken on entry, and the mark is skipped if the
        // grid no longer has it.
        if (PropItem* again = grid_.Find(id)) Mark(*again, k < 0);
    }
    // Only the field of the current set is passed on; the point stored for the other set keeps its
    // value.
    Propagate(
        i, [i, f](EngineEvents& ev) { return ev.Params().GetEventField(i, f); }, set);
}

}  // namespace brennot::properties
