/*
 * Builds and runs the property grid in which one source's events are edited, as tracking events or
 * as photometry events. RebuildGrid turns the engine's stored values into items. An edit comes
 * back through OnGridNotify and OnValueChanged to DispatchValueChange, which stores it under the
 * engine's lock. Many edits then go through Propagate, which repeats them on the partner sources
 * and saves only when all agree; name, colour, output line and signal type stay with their own
 * source. Item ids carry the event's index, so the grid is built again whenever an event is added
 * or deleted.
 */
#include "properties/PropWndEvents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/events/GlobalEventOps.h"
#include "engine/design/HZN_Arena.h"
#include "engine/events/EventFactory.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "platform/CLocale.h"
#include "properties/PropWndEventsItems.h"

namespace brennot::properties {

using namespace event_items;
using events::UnpackEventColor;
using platform::formatC;
using zorvui::PropItemId;

namespace {
// The position in this table is the source number. The ids have a gap after 910, so the source
// can't be computed from the id.
constexpr std::array<int, 8> kEventsPaneIds{909, 910, 940, 941, 942, 943, 944, 945};
}  // namespace

// Searches the table for the pane and returns its position: 941 stands at position 3 and gives
// source 3. A pane that isn't in the table gives no value.
std::optional<int> EventsPaneSource(int paneId)
{
    for (std::size_t k = 0; k < kEventsPaneIds.size(); ++k)
        if (kEventsPaneIds[k] == paneId) return static_cast<int>(k);
    return std::nullopt;
}

// Photometry sources are titled by wavelength, and one outside 1 to 3 gets an empty title. The
// others are counted from 1 for the user, so source 4 reads "Events 5"; source 0 in photometry
// mode has a name of its own.
std::string EventsPaneTitle(int source, bool photometryMode, bool photometrySource)
{
    if (photometrySource) {
        switch (source) {
        case 1: return "Events 465nm";
        case 2: return "Events 560nm";
        case 3: return "Events 410nm";
        default: return {};
        }
    }
    if (photometryMode && source == 0) return "Behav Events";
    return formatC("Events %d", source + 1);
}

// Gives the option number in the Target list, which must match the numbers AddTrackingEventItems
// adds. Speed is option 4 with the object modes and option 3 without them. A target the current
// list doesn't offer gives -1, and the caller then shows Zone.
int TargetChoiceOf(int target, bool objectModes)
{
    if (objectModes) {
        switch (target) {
        case kTargetZone: return 1;
        case kTargetSequence: return 2;
        case kTargetConnectionAngle: return 3;
        case kTargetSpeed: return 4;
        case kTargetHeadDirection: return 5;
        case kTargetHeadToZone: return 6;
        default: return -1;
        }
    }
    switch (target) {
    case kTargetZone: return 1;
    case kTargetSequence: return 2;
    case kTargetSpeed: return 3;
    default: return -1;
    }
}

// The reverse of TargetChoiceOf, and it needs the same objectModes value: choice 3 is the
// connection angle with the object modes but speed without them. An unknown choice falls back to
// Zone instead of reporting an error.
int TargetOfChoice(int choice, bool objectModes)
{
    if (objectModes) {
        switch (choice) {
        case 2: return kTargetSequence;
        case 3: return kTargetConnectionAngle;
        case 4: return kTargetSpeed;
        case 5: return kTargetHeadDirection;
        case 6: return kTargetHeadToZone;
        default: return kTargetZone;
        }
    }
    switch (choice) {
    case 2: return kTargetSequence;
    case 3: return kTargetSpeed;
    default: return kTargetZone;
    }
}

PropWndEvents::PropWndEvents(int source, SceneHost& host) : source_(source), host_(host)
{
    // The callback keeps a plain pointer to this window, so the window must stay at the same
    // address for as long as its grid can notify.
    grid_.SetNotify([this](int code, PropItemId id) { OnGridNotify(code, id); });
}

std::vector<int> PropWndEvents::Partners() const { return host_.TrackingPartners(source_); }

std::vector<int> PropWndEvents::SavedSources() const { return host_.SourceAndTrackingPartners(source_); }

// A missing engine gives -1, which keeps it apart from an engine with an empty list (0).
// CountsAgree relies on this: a partner without an engine never matches a source that has one.
int PropWndEvents::EventCountOf(int source) const
{
    ChannelEngine* e = host_.Engine(source);
    return e ? e->Events().GetEventCount() : -1;
}

bool PropWndEvents::CountsAgree() const
{
    const int mine = EventCountOf(source_);
    for (int t : Partners())
        if (EventCountOf(t) != mine) return false;
    return true;
}

// ---- Building -------------------------------------------------------------------------------

void PropWndEvents::RebuildGrid()
{
    // The grid is filled in silence, because setting an item's value must not come back through
    // OnGridNotify as if the user had edited it.
    SaveHold hold(host_);
    Quiet quiet(*this);
    // Selection and expansion are kept as ids, since Clear discards the items themselves. An id
    // names an event by index, so after a deletion the state of index 3 passes to whichever event
    // has index 3 now.
    const PropItemId selected = grid_.SelectedId();
    std::set<PropItemId> expanded;
    for (const auto& cat : grid_.TopItems())
        if (cat->IsExpanded()) expanded.insert(cat->Id());
    // An empty grid gets all its categories expanded. In later builds only those open before are
    // opened again, so a newly added event stays closed until SelectEvent expands it.
    const bool first = grid_.TopItems().empty();
    grid_.BeginUpdate();
    grid_.Clear();
    const int count = Engine() ? EventCountOf(source_) : 0;
    for (int i = 0; i < count; ++i) ShowsPhotometryEvents() ? AddPhotometryEventItems(i) : AddTrackingEventItems(i);
    for (const auto& cat : grid_.TopItems()) cat->SetExpanded(first || expanded.count(cat->Id()) > 0);
    grid_.Select(selected);
    grid_.EndUpdate();
    // The chosen event is forgotten even though the grid's selection was restored. A caller that
    // wants an event chosen must call SelectEvent after the rebuild; the other way round its
    // choice would be lost.
    event_ = -1;
    // The read-only state belongs to the items, and these are new, so it has to be applied again
    // after each build.
    const SceneEditInputs in = host_.EditInputs(source_);
    EnableItems(!in.sourceEditLocked && in.sceneEditAllowed);
}

// Makes the items of every target whatever the event's own target is, and leaves it to
// ApplyTargetVisibility at the end to show the ones that fit. The engine's lock is held for the
// whole build, so the values shown belong together.
void PropWndEvents::AddTrackingEventItems(int i)
{
    ChannelEngine* e = Engine();
    std::lock_guard<ChannelEngine> guard(*e);
    EngineEvents& ev = e->Events();
    auto event = ev.GetEvent(i).Get();
    if (!event) return;
    const std::string shortName = ev.Params().GetEventShortName(i);
    const char* sn = shortName.c_str();
    const auto id = [i](unsigned code) { return EventItem(i, code); };
    const bool later = source_ > 0;  // sources 2 to 8 hide the time threshold and the value condition
    const int mode = host_.TrackingMode();
    const bool objects = ObjectModes(mode);

    PropItem& cat = grid_.AddCategory(id(kEvCategory), host_.PhotometryMode() ? shortName : formatC("Event %s", sn));
    AddNameAndColorItems(cat, i, ev, shortName);

    PropItem& target = grid_.AddEnum(&cat, id(kEvTarget), "Target", 1);
    target.SetDescription(formatC("Target for Event %s", sn));

    const auto arena = e->Arena().Access();
    // Without an arena the number of zones is 0, so the zone lists hold just the "please select"
    // entry and the loop below never touches the arena.
    const int zones = arena ? arena->ZoneCount() : 0;
    // Option 1 means no zone, and zone z is option z + 2, so zone 0 is option 2.
    // DispatchValueChange undoes this with choice - 2, which turns option 1 into -1. A stored zone
    // that no longer exists shows as option 1 and is marked.
    const auto zoneChoices = [&](PropItem& item, int zone, bool named) {
        item.AddOption(kPleaseSelect, 1);
        for (int z = 0; z < zones; ++z) {
            const HZN_BasicZOI& zn = *arena->Zone(z);
            item.AddOption(named ? formatC("%s \"%s\"", zn.shortName.c_str(), zn.name.c_str()) : zn.name, z + 2);
        }
        const bool set = zone >= 0 && zone < zones;
        item.SetEnum(set ? zone + 2 : 1);
        Mark(item, !set);
    };
    // Zone and sequence numbers share one stored field, and the target tells which is meant. Each
    // list therefore gets -1 unless the target is its own; otherwise an event on sequence 2 would
    // also show zone 2 as chosen.
    const int stored = ev.Params().GetEventTarget(i);
    PropItem& zone = grid_.AddEnum(&cat, id(kEvZone), "     Zone", 1);
    zone.SetDescription(formatC("Zone for Event %s", sn));
    zoneChoices(zone, stored == kTargetZone ? ev.Params().GetEventZone(i) : -1, true);

    PropItem& sequence = grid_.AddEnum(&cat, id(kEvSequence), "     Sequence", 1);
    sequence.SetDescription(formatC("Zone squence for Event %s", sn));
    sequence.AddOption(kPleaseSelect, 1);
    const int sequences = ev.GetZoneSeqCount();
    for (int q = 0; q < sequences; ++q) {
        auto s = ev.GetZoneSeq(q).Get();
        sequence.AddOption(formatC("%s \"%s\"", s->shortName.c_str(), s->name.c_str()), q + 2);
    }
    // The same shared field read as a sequence number. It counts only when the target is a
    // sequence and the number is still within the list.
    const int storedSequence = stored == kTargetSequence ? ev.Params().GetEventZone(i) : -1;
    const bool sequenceSet = storedSequence >= 0 && storedSequence < sequences;
    sequence.SetEnum(sequenceSet ? storedSequence + 2 : 1);
    Mark(sequence, !sequenceSet);

    PropItem& speed = grid_.AddSlider(&cat, id(kEvSpeedValue), "     Value (pixel/s)", 0.0, 1000.0, false);
    speed.SetSliderRange(0, 10000);  // tenths of the shown unit
    speed.SetPageSize(10);
    speed.SetDescription(formatC(
        "The Event %s will be considered to happen if averaged speed of the object is lower or higher than this "
        "value during at least period of time set by Time Threshold",
        sn));

    const std::string headText = formatC(
        "The Event %s will be considered to happen if head direction angle is within the Tolerance during at least "
        "period of time set by Time Threshold",
        sn);
    PropItem& head = grid_.AddSlider(&cat, id(kEvHeadValue), "     Value (degrees)", -180.0, 180.0, false);
    head.SetSliderRange(-180, 180);
    head.SetPageSize(10);
    head.SetIntegerDisplay(true);
    head.SetDescription(headText);
    PropItem& tolerance = grid_.AddSlider(&cat, id(kEvTolerance), "     \u00B1 Tolerance", 1.0, 180.0, false);
    tolerance.SetSliderRange(1, 180);
    tolerance.SetPageSize(10);
    tolerance.SetIntegerDisplay(true);
    tolerance.SetDescription(headText);
    // The angles are stored in radians and shown in degrees.
    const double degrees = ev.Params().GetEventValue(i) * 180.0 / static_cast<double>(3.14159265358979323846f);
    // The event's value is also one field for several targets: an angle in radians or a speed. It
    // goes into the head or angle slider only when the target matches, because a speed converted
    // to degrees would be meaningless.
    if (stored == kTargetHeadDirection) head.SetFloatValue(degrees);
    // The slider starts at 1 degree, so a smaller stored tolerance is shown as 1. This changes
    // what is displayed, not what is stored. A stored 0.5236 shows as about 30 degrees.
    tolerance.SetFloatValue(
        std::max(1.0, ev.Params().GetEventTolerance(i) * 180.0 / static_cast<double>(3.14159265358979323846f)));
    PropItem& angle = grid_.AddSlider(&cat, id(kEvAngleValue), "     Value (degrees)", 0.0, 180.0, false);
    angle.SetSliderRange(0, 180);
    angle.SetPageSize(10);
    angle.SetIntegerDisplay(true);
    if (stored == kTargetConnectionAngle) angle.SetFloatValue(degrees);
    angle.SetDescription(formatC(
        "The Event %s will be considered to happen if angle between two connections <= Threshold value during at "
        "least period of time set by Time Threshold",
        sn));

    // Makes a list that so far has only the "please select" entry and is marked as unset.
    // FillObjectLists and FillConnectionLists run at the end of the function, when all these items
    // exist.
    const auto pleaseSelect = [&](unsigned code, const char* caption, const std::string& description) {
        PropItem& item = grid_.AddEnum(&cat, id(code), caption, 1);
        item.SetDescription(description);
        item.AddOption(kPleaseSelect, 1);
        Mark(item, true);
        return &item;
    };
    const std::string startText =
        "Select one of the available objects to use its position as point 1 of of head direction vector";
    const std::string endText =
        "Select one of the available objects to use its position as point 2 of of head direction vector";
    pleaseSelect(kEvStart, "     Start", startText);
    pleaseSelect(kEvEnd, "     End", endText);
    PropItem& onHead = grid_.AddEnum(&cat, id(kEvLedOnHead), "     LED on Head", 0);
    onHead.SetDescription("Select if LEDs are mounted on the head from left to right side or from neck to nose");
    onHead.AddOption("Left/Right", 1);
    onHead.AddOption("Neck/Nose", 2);
    // The LED and marker variants are made by the same loop, so in each set the codes for left,
    // right, neck and nose must stay consecutive, in this order.
    for (unsigned base : {kEvLedLeft, kEvMarkerLeft}) {
        pleaseSelect(base, "     Left",
                     "Select one of the available objects to use its position as a left side of the head");
        pleaseSelect(base + 1, "     Right",
                     "Select one of the available objects to use its position as left side of the head");
        pleaseSelect(base + 2, "     Neck", startText);
        pleaseSelect(base + 3, "     Nose", endText);
    }
    PropItem& correction = grid_.AddEditFloat(&cat, id(kEvCorrection), "     Correction, degrees", -180.0, 180.0, 6, 2);
    correction.SetDescription("Correction angle for the head direction vector");
    const float storedCorrection = ev.Params().GetEventLedHeadCorrection(i);
    // A correction of exactly 0 is shown as an empty cell, not as "0.0".
    correction.SetValueText(storedCorrection == 0.0f ? std::string() : formatC("%.1f", storedCorrection));
    PropItem& headZone = grid_.AddEnum(&cat, id(kEvHeadZone), "     Zone", 1);
    headZone.SetDescription(formatC("Zone for Head Direction (Event %s)", sn));
    // Tracking mode 2 keeps its head zone in a field of its own, and the other modes read the
    // marker field. The list shows just the zone's name, without the short name used in the Zone
    // list above.
    zoneChoices(headZone,
                ev.Params().GetEventField(
                    i, mode == 2 ? EngineEvents::EventField::kLedHeadZone : EngineEvents::EventField::kMarkerHeadZone),
                false);
    pleaseSelect(kEvConnection1, "     1st Connection", "Select one of the available connections as Connection 1");
    pleaseSelect(kEvConnection2, "     2nd Connection", "Select one of the available connections as Connection 2");

    PropItem& time = grid_.AddPlain(&cat, id(kEvTimeThreshold), "     Time Threshold (frames)",
                                    formatC("%d", ev.Params().GetEventTimeThreshold(i)));
    time.SetPlainEdit(true);
    time.SetValidator(ThreeDigits);
    time.SetDescription(formatC("Time threshold (in frames) to determine Event %s", sn));
    time.SetHidden(later);

    // One stored condition feeds both lists below. Each recognises its own second option and shows
    // its first for anything else: with "Less than" stored, the zone list reads "Present in Zone".
    const int condition = ev.Params().GetEventCondition(i);
    PropItem& zoneCondition = grid_.AddEnum(&cat, id(kEvZoneCondition), "     Condition", 1);
    zoneCondition.SetDescription(formatC("Condition for Event %s to happen", sn));
    zoneCondition.AddOption("Present in Zone", 1);
    zoneCondition.AddOption("Absent from Zone", 2);
    zoneCondition.SetEnum(condition == kConditionAbsent ? 2 : 1);
    PropItem& valueCondition = grid_.AddEnum(&cat, id(kEvValueCondition), "     Condition", 1);
    valueCondition.SetDescription(formatC("Condition for Event %s to happen", sn));
    valueCondition.AddOption("Higher than value threshold", 1);
    valueCondition.AddOption("Less than value threshold", 2);
    valueCondition.SetEnum(condition == kConditionBelow ? 2 : 1);
    valueCondition.SetHidden(later);

    const bool averaged = ev.Params().IsEventUseAvgCentGrav(i);
    // When the averaged centre of gravity is used there is no single object to pick, so the list
    // of available objects is hidden. Both items are hidden outside the object modes.
    PropItem& object = grid_.AddEnum(&cat, id(kEvObject), "Object", averaged ? 1 : 2);
    object.AddOption("Averaged Cent.Grav.", 1);
    object.AddOption("Position of Object", 2);
    object.SetDescription(averaged ? formatC("The computations for Event %s are made using center of gravity of all "
                                             "active objects",
                                             sn)
                                   : formatC("The computations for Event %s are made using center of gravity of a "
                                             "selected object",
                                             sn));
    PropItem* available = pleaseSelect(
        kEvAvailableObjects, "Available Objects",
        formatC("Select one of the available objects to use its position for the Event %s computations", sn));
    object.SetHidden(!objects);
    available->SetHidden(!objects || averaged);

    AddOutputItems(cat, i, ev, shortName);

    // The target list of the tracking mode; a target that list lacks shows as Zone.
    target.AddOption("Zone", 1);
    target.AddOption("Sequence", 2);
    if (objects) {
        target.AddOption("Connection Angle", 3);
        target.AddOption("Speed", 4);
        target.AddOption("Head Direction To Object", 5);
        target.AddOption("Head Direction To Zone", 6);
    } else {
        target.AddOption("Speed", 3);
    }
    // A connection angle stored earlier gives -1 when the mode has no objects, so the list shows
    // Zone. The same fallback goes to ApplyTargetVisibility so that the visible items fit the
    // shown target, while the stored target is left alone.
    const int choice = TargetChoiceOf(stored, objects);
    target.SetEnum(choice > 0 ? choice : 1);
    ApplyTargetVisibility(i, choice > 0 ? stored : kTargetZone);
    FillObjectLists(i);
    FillConnectionLists(i);
    ApplySpeedUnits(i);
}

void PropWndEvents::AddNameAndColorItems(PropItem& cat, int i, EngineEvents& ev, const std::string& shortName)
{
    const char* sn = shortName.c_str();
    grid_.AddEditText(&cat, EventItem(i, kEvName), "Name", kMaxNameLength, ev.Params().GetEventName(i))
        .SetDescription(formatC("Name of Event %s", sn));
    PropItem& color = grid_.AddColorCheckBox(&cat, EventItem(i, kEvColor), "Color");
    color.SetDescription(formatC("Animation color for Event %s", sn));
    std::uint8_t r = 0, g = 0, b = 0;
    // The engine holds the colour as one packed number, which is split into its parts for the
    // item. The check box beside it is the event's animate flag, so an unchecked event still shows
    // its colour.
    UnpackEventColor(ev.Params().GetEventColor(i), r, g, b);
    color.SetColor(r, g, b);
    color.SetCheck(ev.Params().IsEventAnimate(i));
}

// Used for both kinds of events. Besides making the items it also programs the trigger box, so
// each rebuild of the grid writes mode and duration to the box again. Both callers hold the
// engine's lock, so the box's lock is taken second; code that needs both must keep this order.
void PropWndEvents::AddOutputItems(PropItem& cat, int i, EngineEvents& ev, const std::string& shortName)
{
    const char* sn = shortName.c_str();
    const bool photometry = ShowsPhotometryEvents();
    const int line = ev.Params().GetEventOutputLine(i);
    PropItem& output = grid_.AddEnum(&cat, EventItem(i, kEvOutputLine), photometry ? "Output" : "OutputLine", 1);
    output.SetDescription(formatC("TTL Output for Event %s", sn));
    output.AddOption(kPleaseSelect, 1);
    EngineContext* context = host_.SharedContext();
    // With the box closed the list has no lines to offer, and a stored line shows as not selected
    // although it stays stored.
    const bool boxOpen = context && context->TriggerBox().IsOpen();
    if (boxOpen)
        for (int p = 0; p < 12; ++p)
            output.AddOption(TriggerBoxInterface::GetDigitalOutputName(LineOfPosition(p)), p + 2);
    // Options are numbered by position in the list, not by line: position 0 is option 2.
    // DispatchValueChange goes back with LineOfPosition(choice - 2), so the two conversions must
    // remain inverse to each other.
    const bool lineShown = TriggerBoxInterface::IsOutputLine(line) && boxOpen;
    output.SetEnum(lineShown ? PositionOfLine(line) + 2 : 1);
    Mark(output, !lineShown);
    const int signal = ev.Params().GetEventSignalType(i);
    PropItem& signalType = grid_.AddEnum(&cat, EventItem(i, kEvSignalType), "Signal Type",
                                         signal == kSignalLevel ? 2 : 1);
    signalType.AddOption("Pulse", 1);
    signalType.AddOption("Level", 2);
    signalType.SetDescription(SignalDescription(signal, line, shortName));
    PropItem& pulse = grid_.AddEnum(&cat, EventItem(i, kEvPulseDuration), "Pulse Duration (s)", 0);
    pulse.SetDescription(formatC("Duration of the digital pulse for Event %s (in seconds)", sn));
    // The texts must stay in the same order as kPulseDurations, because the option number serves
    // as the index into that table, both here and when an edit is stored.
    const char* pulseTexts[] = {"0.1", "0.2", "0.5", "1.0", "2.0", "5.0"};
    const double duration = ev.Params().GetEventPulseDuration(i);
    for (int k = 0; k < 6; ++k) {
        pulse.AddOption(pulseTexts[k], k + 1);
        // Compared with a small tolerance, as the duration is a floating-point value. A duration
        // outside the table, such as 0.3, leaves the item at 0 with nothing chosen.
        if (std::fabs(duration - kPulseDurations[k]) < 0.00001) pulse.SetEnum(k + 1);
    }
    // This depends on the stored line, not on whether the box is open. The signal type of an event
    // with a line stays visible while the box is closed. A level has no duration, so its pulse
    // item is hidden.
    signalType.SetHidden(line < 0);
    pulse.SetHidden(line < 0 || signal == kSignalLevel);
    // The box's line follows the event's signal (the engine programs it the
    // same way when either changes).
    if (context && TriggerBoxInterface::IsOutputLine(line)) {
        TriggerBoxInterface& box = context->TriggerBox();
        std::lock_guard<platform::RecursiveLock> lock(box.Lock());
        box.SetDigitalOutputMode(line, signal == kSignalLevel ? 1 : 0);
        box.SetDigitalOutputDuration(line, static_cast<float>(duration));
    }
}

// The photometry form of an event. It reuses the zone field for the fiber and the value condition
// for the threshold's direction, so both are handled by the same cases of DispatchValueChange as
// in a tracking event.
void PropWndEvents::AddPhotometryEventItems(int i)
{
    ChannelEngine* e = Engine();
    std::lock_guard<ChannelEngine> guard(*e);
    EngineEvents& ev = e->Events();
    if (!ev.GetEvent(i)) return;
    const std::string shortName = ev.Params().GetEventShortName(i);
    const char* sn = shortName.c_str();
    const auto id = [i](unsigned code) { return EventItem(i, code); };

    PropItem& cat = grid_.AddCategory(id(kEvCategory), shortName);
    AddNameAndColorItems(cat, i, ev, shortName);

    PropItem& fiber = grid_.AddEnum(&cat, id(kEvZone), "Fiber", 1);
    fiber.SetDescription(formatC("Fiber for Event %s", sn));
    {
        // The access to the arena is limited to this block and ends before the remaining items are
        // made. Without an arena the list of names is empty.
        const auto arena = e->Arena().Access();
        std::vector<std::string> names;
        for (int z = 0; arena && z < arena->ZoneCount(); ++z) names.push_back(ZoneEntryText(*arena->Zone(z)));
        FillChoices(fiber, names, ev.Params().GetEventZone(i));
    }

    // Data source 0 is the raw data and becomes option 1; any other value is shown as computed
    // data.
    const int dataSource = ev.Params().GetEventField(i, EngineEvents::EventField::kDataSource);
    PropItem& data = grid_.AddEnum(&cat, id(kEvDataSource), "Data Source", dataSource == 0 ? 1 : 2);
    data.SetDescription(formatC("Data on which Event %s is detected", sn));
    data.AddOption("Raw Data", 1);
    data.AddOption("Computed Data", 2);
    PropItem& raw = grid_.AddEditFloat(&cat, id(kEvRawThreshold), "Raw Data Threshold", 0.0, 300.0, 10, 4);
    raw.SetDescription(formatC("Threshold on the raw data for Event %s", sn));
    raw.SetDouble(ev.Params().GetEventRawThreshold(i));
    PropItem& dff = grid_.AddEditFloat(&cat, id(kEvDffThreshold), "(F - F0)/F0 Threshold", -1.0, 10.0, 10, 5);
    dff.SetDescription(formatC("Threshold on (F - F0)/F0 for Event %s", sn));
    dff.SetDouble(ev.Params().GetEventDffThreshold(i));

    PropItem& condition = grid_.AddEnum(&cat, id(kEvValueCondition), "Condition",
                                        ev.Params().GetEventCondition(i) == kConditionBelow ? 2 : 1);
    condition.SetDescription(formatC("Condition for Event %s to happen", sn));
    condition.AddOption("Higher than value threshold", 1);
    condition.AddOption("Less than value threshold", 2);
    PropItem& time = grid_.AddPlain(&cat, id(kEvTimeThreshold), "Time Threshold (frames)",
                                    formatC("%d", ev.Params().GetEventTimeThreshold(i)));
    time.SetPlainEdit(true);
    time.SetValidator(ThreeDigits);
    time.SetDescription(formatC("Time threshold (in frames) to determine Event %s", sn));
    AddOutputItems(cat, i, ev, shortName);
    // Must come after both threshold items have been made, since it finds them by id.
    ApplyDataSource(i, dataSource);
}

// Leaves one threshold editable and locks the other: data source 0 opens the raw threshold, any
// other opens the (F - F0)/F0 threshold.
void PropWndEvents::ApplyDataSource(int i, int dataSource)
{
    if (PropItem* raw = grid_.Find(EventItem(i, kEvRawThreshold))) raw->SetReadOnly(dataSource != 0);
    if (PropItem* dff = grid_.Find(EventItem(i, kEvDffThreshold))) dff->SetReadOnly(dataSource == 0);
}

// Stores one of the three photometry settings and resets the event, so that it isn't left in a
// state reached under the old setting. These values are not passed on to partner sources: just
// this source's record is saved.
void PropWndEvents::OnPhotometryValueChanged(int i, unsigned code, PropItem& item)
{
    ChannelEngine* e = Engine();
    if (code == kEvDataSource) {
        const int dataSource = item.GetEnum() == 1 ? 0 : 1;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().Params().SetEventField(i, EngineEvents::EventField::kDataSource, dataSource);
            e->Events().ResetEvent(i, true);
        }
        {
            Quiet quiet(*this);
            ApplyDataSource(i, dataSource);
        }
    } else {
        const double value = item.GetDouble();
        std::lock_guard<ChannelEngine> guard(*e);
        // The caller passes three codes and the data source was handled above, so the else branch
        // can only be the (F - F0)/F0 threshold.
        if (code == kEvRawThreshold)
            e->Events().Params().SetEventRawThreshold(i, value);
        else
            e->Events().Params().SetEventDffThreshold(i, value);
        e->Events().ResetEvent(i, true);
    }
    host_.EventLineChanged(source_, i);
    host_.SaveRecord(kRecordTrackEvent, source_, i, -1);
}

// Locks or unlocks the items by their caption: "Color" and every caption containing "Time
// Threshold" are left out and keep their state. Changing one of those captions would therefore
// also change what can be edited while the rest is locked.
void PropWndEvents::EnableItems(bool enabled)
{
    Quiet quiet(*this);
    for (const auto& cat : grid_.TopItems())
        for (const auto& item : cat->Children())
            if (item->Caption() != "Color" && item->Caption().find("Time Threshold") == std::string::npos)
                item->SetReadOnly(!enabled);
    // The loop above has just made both photometry thresholds editable, so the one not in use must
    // be locked again. When disabling, everything is read-only already and nothing needs
    // restoring.
    if (enabled && ShowsPhotometryEvents())
        if (ChannelEngine* e = Engine()) {
            std::lock_guard<ChannelEngine> guard(*e);
            for (int i = 0; i < e->Events().GetEventCount(); ++i)
                ApplyDataSource(i, e->Events().Params().GetEventField(i, EngineEvents::EventField::kDataSource));
        }
    grid_.RedrawGrid();
}

// Selects on the program's behalf, with notifications muted, so OnGridNotify won't record the
// event and event_ is set here. If the event has no category in the grid, the earlier choice
// stays.
void PropWndEvents::SelectEvent(int event)
{
    Quiet quiet(*this);
    if (ExpandAndSelectOwner(grid_, event, kEvCategory)) event_ = event;
    grid_.RedrawGrid();
}

// ---- Notifications ---------------------------------------------------------------------------

void PropWndEvents::OnGridNotify(int code, PropItemId id)
{
    // Changes made by the code itself run with quiet_ raised and stop here. Without this test,
    // putting back a refused value would be handled as a new edit.
    if (quiet_ > 0 || !Engine()) return;
    if (code == kNotifySelectionChanged) {
        // While everything is recording, a click may move the grid's selection but event_ keeps
        // its value, so the two can differ.
        if (host_.EditInputs(source_).allRecording) return;
        event_ = EventOfItem(id);
    } else if (code == kNotifyTextEdited) {
        // Runs while the name is being typed and only limits its length. The name is checked and
        // stored later, when the value change arrives.
        if (CodeOfItem(id) == kEvName && CutLongName(grid_.Find(id))) host_.Beep();
        return;
    } else if (code == kNotifyValueChanged) {
        OnValueChanged(id);
    }
    grid_.RedrawGrid();
}

// Repeats an edit on the partner sources and then saves it. The caller must have stored the value
// in this source first, because that stored value is what the partners are compared with. A source
// that doesn't track with others is just saved.
void PropWndEvents::Propagate(int i, const std::function<double(EngineEvents&)>& get,
                              const std::function<void(EngineEvents&)>& set)
{
    if (!Tracks()) {
        host_.SaveRecord(kRecordTrackEvent, source_, i, -1);
        return;
    }
    // The own value is copied and its lock released before a partner is locked, so this function
    // never holds two engines' locks at once.
    double mine = 0;
    {
        ChannelEngine* e = Engine();
        std::lock_guard<ChannelEngine> guard(*e);
        mine = get(e->Events());
    }
    bool agree = true;
    for (int t : Partners()) {
        ChannelEngine* te = host_.Engine(t);
        bool changed = false;
        {
            std::lock_guard<ChannelEngine> guard(*te);
            // A partner whose list is too short to have this event is passed over and doesn't
            // count as a disagreement.
            if (i >= te->Events().GetEventCount()) continue;
            // A partner that already has the value is not written to, so its event isn't reset for
            // nothing.
            if (get(te->Events()) != mine) {
                set(te->Events());
                te->Events().ResetEvent(i, true);
                changed = true;
            }
            // The value is read again after the write, so what counts is what the partner really
            // holds, not what it was given.
            agree = agree && get(te->Events()) == mine;
        }
        // Done after the partner's lock is released, since the rebuild takes that lock itself. The
        // rebuild is silent, so the partner's window doesn't pass the edit back.
        if (changed)
            if (PropWndEvents* w = host_.EventsWindow(t)) w->RebuildGrid();
    }
    // A single partner that differs stops the save for all sources, this one included. The new
    // value is then in the engines but not in the saved records.
    if (!agree) {
        host_.Log("C977", formatC("Event #%d differs between the views: not saved", i + 1));
        return;
    }
    for (int t : SavedSources()) host_.SaveRecord(kRecordTrackEvent, t, i, -1);
}

void PropWndEvents::OnValueChanged(PropItemId id)
{
    // The work is in a function of its own because it returns early in many places; this way the
    // statistics row is refreshed after each of them, even when the edit was refused.
    DispatchValueChange(id);
    // The event's statistics row follows whatever was stored.
    host_.EventStatisticsChanged(source_, EventOfItem(id));
}

void PropWndEvents::DispatchValueChange(PropItemId id)
{
    PropItem* item = grid_.Find(id);
    if (!item) return;
    const int i = EventOfItem(id);
    ChannelEngine* e = Engine();
    // An id whose event no longer exists is ignored. The codes that aren't plain lists (name,
    // colour, thresholds) are sent off before the item is read as a list below.
    if (i < 0 || i >= EventCountOf(source_)) return;
    const unsigned code = CodeOfItem(id);
    if (code == kEvName) return OnNameChanged(i, id);
    if (code == kEvColor) return OnColorChanged(i, id);
    if (code == kEvRawThreshold || code == kEvDffThreshold || code == kEvDataSource) {
        if (ShowsPhotometryEvents()) OnPhotometryValueChanged(i, code, *item);
        return;
    }
    // A range test: every code from kEvHeadValue to kEvConnection2 goes to OnHeadItemChanged, so a
    // new code placed between them would go there too.
    if (code >= kEvHeadValue && code <= kEvConnection2) return OnHeadItemChanged(i, code, *item);
    if (code == kEvObject || code == kEvAvailableObjects) return OnObjectItemChanged(i, code, *item);
    const int choice = item->GetEnum();
    switch (code) {
    case kEvTarget: return OnTargetChanged(i, choice);
    case kEvZone: {
        // Option 1 gives -1 and clears the zone; option 4 gives zone 2. In a photometry window the
        // same number is the fiber.
        const int zone = choice - 2;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().Params().SetEventZone(i, zone);
            e->Events().ResetEvent(i, true);
        }
        {
            Quiet quiet(*this);
            Mark(*item, zone < 0);
        }
        Propagate(
            i, [i](EngineEvents& ev) { return ev.Params().GetEventZone(i); },
            [i, zone](EngineEvents& ev) { ev.Params().SetEventZone(i, zone); });
        return;
    }
    case kEvSequence: {
        const int k = choice - 2;
        bool empty = false;
        int stored = -1;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            // A sequence without zones is refused. Clearing the choice (k = -1) skips the test and
            // is always stored. The old number is read under the same lock so that the list can be
            // put back to it.
            empty = k >= 0 && e->Events().Params().GetZoneSeqZoneCount(k) <= 0;
            stored = e->Events().Params().GetEventZone(i);
            if (!empty) {
                e->Events().Params().SetEventZone(i, k);
                e->Events().ResetEvent(i, true);
            }
        }
        if (empty) {
            {
                Quiet quiet(*this);
                item->SetEnum(stored >= 0 ? stored + 2 : 1);
                Mark(*item, stored < 0);
            }
            host_.Warn(
                "C929 Sequence can't be used in tracking event since it doesn't contain zones. Add zones to the "
                "sequence and try again.");
            return;
        }
        {
            Quiet quiet(*this);
            Mark(*item, k < 0);
        }
        Propagate(
            i, [i](EngineEvents& ev) { return ev.Params().GetEventZone(i); },
            [i, k](EngineEvents& ev) { ev.Params().SetEventZone(i, k); });
        return;
    }
    case kEvZoneCondition:
    case kEvValueCondition: {
        // Both condition lists write the same stored field; the item that was changed decides
        // which pair of constants its options 1 and 2 stand for.
        const int condition = code == kEvZoneCondition ? (choice == 1 ? kConditionPresent : kConditionAbsent)
                                                       : (choice == 1 ? kConditionAbove : kConditionBelow);
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().Params().SetEventCondition(i, condition);
            e->Events().ResetEvent(i, true);
        }
        Propagate(
            i, [i](EngineEvents& ev) { return ev.Params().GetEventCondition(i); },
            [i, condition](EngineEvents& ev) { ev.Params().SetEventCondition(i, condition); });
        return;
    }
    case kEvSpeedValue: {
        // The value is in the unit shown, while the engine compares speeds in pixels. With
        // calibration on and 0.05 units per pixel, a shown 10 is stored as 200 pixels per second,
        // and the 10 is kept as the speed threshold. Without calibration the number is stored as
        // it is.
        const double v = item->GetFloatValue();
        const auto store = [v](ChannelEngine& engine, int event) {
            if (engine.Calibration().IsUseCalibration() && engine.Calibration().GetCalibUnitsPerPixel() > 0.0) {
                engine.Events().Params().SetEventValue(event, v / engine.Calibration().GetCalibUnitsPerPixel());
                engine.Events().Params().SetEventSpeedThreshold(event, v);
            } else {
                engine.Events().Params().SetEventValue(event, v);
            }
            engine.Events().ResetEvent(event, true);
        };
        bool calibrated = false;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            // A speed is written only while the target is speed, because the field also holds the
            // angles of other targets.
            if (e->Events().Params().GetEventTarget(i) != kTargetSpeed) return;
            store(*e, i);
            calibrated = e->Calibration().IsUseCalibration();
        }
        // Propagate isn't used here. Each source divides by its own units per pixel, so the same
        // speed can give different stored values, and a test for equality would fail. Partners
        // with another target, or with calibration switched differently, are left alone.
        for (int t : Partners()) {
            ChannelEngine* te = host_.Engine(t);
            {
                std::lock_guard<ChannelEngine> guard(*te);
                if (i >= te->Events().GetEventCount() || te->Events().Params().GetEventTarget(i) != kTargetSpeed ||
                    te->Calibration().IsUseCalibration() != calibrated)
                    continue;
                store(*te, i);
            }
            if (PropWndEvents* w = host_.EventsWindow(t)) w->RebuildGrid();
        }
        for (int t : SavedSources()) host_.SaveRecord(kRecordTrackEvent, t, i, -1);
        return;
    }
    case kEvTimeThreshold: {
        // atoi reads an empty text as 0, so clearing the cell stores a threshold of 0 frames.
        const int frames = std::atoi(item->ValueText().c_str());
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().Params().SetEventTimeThreshold(i, frames);
            e->Events().ResetEvent(i, true);
        }
        Propagate(
            i, [i](EngineEvents& ev) { return ev.Params().GetEventTimeThreshold(i); },
            [i, frames](EngineEvents& ev) { ev.Params().SetEventTimeThreshold(i, frames); });
        return;
    }
    case kEvOutputLine: {
        // The line is this source's own: it is not repeated on the other sources.
        const int line = choice <= 1 ? -1 : LineOfPosition(choice - 2);
        std::string message;
        EngineContext* context = host_.SharedContext();
        // Checked before anything is stored and with no engine lock held here. Releasing the line
        // (-1) needs no check. On a conflict the list goes back to the stored line and the warning
        // names the reason.
        if (line >= 0 && context && IsOutputLineInUse(*context, line, i, kEventKindTrack, source_, &message)) {
            int stored = -1;
            {
                std::lock_guard<ChannelEngine> guard(*e);
                stored = e->Events().Params().GetEventOutputLine(i);
            }
            {
                Quiet quiet(*this);
                item->SetEnum(stored >= 0 ? PositionOfLine(stored) + 2 : 1);
            }
            host_.Warn(message);
            return;
        }
        // The signal type is read back after the line is stored, and the Signal Type item is set
        // from it, so the two items show what the engine has now.
        int signal = 0;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().Params().SetEventOutputLine(i, line);
            signal = e->Events().Params().GetEventSignalType(i);
            e->Events().ResetEvent(i, true);
        }
        {
            Quiet quiet(*this);
            Mark(*item, line < 0);
            if (PropItem* s = grid_.Find(EventItem(i, kEvSignalType))) {
                s->SetHidden(line < 0);
                s->SetEnum(signal == kSignalLevel ? 2 : 1);
            }
            if (PropItem* p = grid_.Find(EventItem(i, kEvPulseDuration)))
                p->SetHidden(line < 0 || signal == kSignalLevel);
        }
        host_.SaveRecord(kRecordTrackEvent, source_, i, -1);
        return;
    }
    case kEvSignalType: {
        // A level needs a line; the signal is this source's own, like its line.
        const int signal = choice == 2 ? kSignalLevel : kSignalPulse;
        int line = -1;
        std::string shortName;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            line = e->Events().Params().GetEventOutputLine(i);
            shortName = e->Events().Params().GetEventShortName(i);
            // A pulse may be stored without a line, a level may not. For a level without a line
            // nothing is stored or saved, and the list is set back to Pulse below.
            if (signal == kSignalPulse || line >= 0) {
                e->Events().Params().SetEventSignalType(i, signal);
                e->Events().ResetEvent(i, true);
            }
        }
        Quiet quiet(*this);
        if (signal == kSignalLevel && line < 0) {
            item->SetEnum(1);
            return;
        }
        item->SetDescription(signal == kSignalPulse ? std::string("Digital output signal is a pulse")
                                                    : SignalDescription(signal, line, shortName));
        if (PropItem* p = grid_.Find(EventItem(i, kEvPulseDuration))) p->SetHidden(signal == kSignalLevel);
        host_.SaveRecord(kRecordTrackEvent, source_, i, -1);
        return;
    }
    case kEvPulseDuration: {
        // Only the six durations of the table are accepted; option 0, which the item has when the
        // stored duration matched none, would index before its start.
        if (choice < 1 || choice > 6) return;
        const double seconds = kPulseDurations[choice - 1];
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().Params().SetEventPulseDuration(i, seconds);
            e->Events().ResetEvent(i, true);
        }
        Propagate(
            i,
            [i](EngineEvents& ev) {
                // Compared in whole milliseconds, so 0.1 becomes 100 and tiny rounding differences
                // between two sources don't count as a disagreement.
                return static_cast<int>(std::lround(ev.Params().GetEventPulseDuration(i) * 1000.0));
            },
            [i, seconds](EngineEvents& ev) { ev.Params().SetEventPulseDuration(i, seconds); });
        return;
    }
    default: return;
    }
}

// Accepts a name that is neither empty nor used by another event; without a shared context the
// uniqueness test is skipped. The event isn't reset, as a name doesn't affect detection.
void PropWndEvents::OnNameChanged(int i, PropItemId id)
{
    ChannelEngine* e = Engine();
    PropItem* item = grid_.Find(id);
    const std::string name = item->ValueText();
    std::string old;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        old = e->Events().Params().GetEventName(i);
    }
    EngineContext* context = host_.SharedContext();
    const bool unique = !context || IsEventNameUnique(*context, source_, i, name, kEventKindTrack);
    if (name.empty() || !unique) {
        host_.Warn(name.empty() ? "Event name can't be blank." : "Event name must be unique.");
        Quiet quiet(*this);
        // The item is looked up again because a pointer taken before the warning would dangle if
        // the grid had been rebuilt in the meantime.
        if (PropItem* again = grid_.Find(id)) again->SetValueText(old);
        return;
    }
    {
        std::lock_guard<ChannelEngine> guard(*e);
        e->Events().Params().SetEventName(i, name);
    }
    // A name is each source's own: it is saved for this source only.
    host_.SaveRecord(kRecordTrackEvent, source_, i, -1);
}

// One item reports two kinds of edit: a click on the colour, which opens the dialog, and a change
// of the check box, which switches the animation. Neither resets the event.
void PropWndEvents::OnColorChanged(int i, PropItemId id)
{
    ChannelEngine* e = Engine();
    PropItem* item = grid_.Find(id);
    if (item->IsColorClicked()) {
        // The mark is cleared at once, or the next change of the check box would be taken for
        // another click on the colour.
        item->SetColorClicked(false);
        Rgb initial;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            UnpackEventColor(e->Events().Params().GetEventColor(i), initial.r, initial.g, initial.b);
        }
        // The dialog is asked with no lock held.
        const std::optional<Rgb> chosen = host_.ChooseColor(initial);
        // A cancelled dialog leaves both the engine and the saved record untouched.
        if (!chosen) return;
        {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Events().Params().SetEventColor(i, chosen->r, chosen->g, chosen->b);
        }
        Quiet quiet(*this);
        if (PropItem* again = grid_.Find(id)) again->SetColor(chosen->r, chosen->g, chosen->b);
    } else {
        std::lock_guard<ChannelEngine> guard(*e);
        e->Events().Params().SetEventAnimate(i, item->GetCheck());
        // The item's colour is stored along with the check only when it is set; clearing the check
        // leaves the stored colour alone.
        if (item->GetCheck()) e->Events().Params().SetEventColor(i, item->GetRed(), item->GetGreen(), item->GetBlue());
    }
    if (ShowsPhotometryEvents()) host_.EventLineChanged(source_, i);
    host_.SaveRecord(kRecordTrackEvent, source_, i, -1);
}

// ---- Commands ------------------------------------------------------------------------------

CommandState PropWndEvents::StateOf(int command) const
{
    // Only the two event commands belong to this window; any other gets a state with everything
    // off and no text.
    if (command != kCmdAddEvent && command != kCmdDeleteEvent) return {false, false, false, {}};
    CommandState st;
    st.tooltip = CommandText(command);
    if (!Engine()) return st;
    const SceneEditInputs in = host_.EditInputs(source_);
    const int count = EventCountOf(source_);
    // Delete is enabled as soon as there is an event, even with none chosen. DeleteSelectedEvent
    // then does nothing when event_ is -1.
    st.enabled = command == kCmdAddEvent ? count < kMaxEvents : count > 0;
    if (in.armed || in.allRecording || !in.sceneEditAllowed) st.enabled = false;
    return st;
}

void PropWndEvents::RunCommand(int command)
{
    // The state is worked out again at this moment, so a command shown as enabled earlier doesn't
    // run if recording has begun since.
    if (!StateOf(command).enabled) return;
    if (command == kCmdAddEvent) AddEvent();
    if (command == kCmdDeleteEvent) DeleteSelectedEvent();
}

void PropWndEvents::OnDeleteKey()
{
    const SceneEditInputs in = host_.EditInputs(source_);
    // Stricter than the Delete command: the key also needs a selected item and a chosen event, and
    // it is refused while the recorder is prepared. DeleteSelectedEvent doesn't test these states
    // itself.
    if (grid_.SelectedId() == 0 || event_ < 0 || in.armed || in.recorderPrepared || in.allRecording ||
        !in.sceneEditAllowed)
        return;
    DeleteSelectedEvent();
}

// Adds an event here and on the partners that can keep the same index for it. True means the event
// was added in this source, even when differing counts kept it from being saved.
bool PropWndEvents::AddEvent()
{
    ChannelEngine* e = Engine();
    if (!e) return false;
    std::string refusal;
    if (!host_.IsPhotometrySource(source_)) {
        const int mode = host_.TrackingMode();
        if (mode == 0)
            refusal = "C937 Can't add event since tracking mode is not selected.";
        else if (mode == 2 && e->Tracking().LedSettings().GetSelectedLedCount() == 0)
            refusal = "C938 Can't add event since no LEDs selected.";
        else if ((mode == 3 || mode == 4) && e->Tracking().MarkerSettings().GetSelectedMarkerCount() == 0)
            refusal = "C939 Can't add event since no markers selected.";
    }
    // Taken before the event is added, so n is both the old count and the new event's index.
    const int n = EventCountOf(source_);
    if (refusal.empty() && n >= kMaxEvents) refusal = "C923 The number of events can't exceed 100.";
    if (!refusal.empty()) {
        host_.Warn(refusal);
        return false;
    }
    SaveHold hold(host_);
    int color = 0;
    {
        std::lock_guard<ChannelEngine> guard(*e);
        e->Events().AddTrackEvent();
        // The engine gave the new event this colour; it is copied to the partners so that the
        // event looks the same in every view.
        color = e->Events().Params().GetEventColor(n);
    }
    RebuildGrid();
    SelectEvent(n);
    if (ShowsPhotometryEvents()) host_.EventLineAdded(source_, n);
    // The -1 stands for the whole list, as opposed to the index of one changed event.
    host_.EventStatisticsChanged(source_, -1);
    if (!Tracks()) {
        hold.Release();
        host_.SaveRecord(kRecordTrackEvent, source_, n, -1);
        return true;
    }
    std::uint8_t r = 0, g = 0, b = 0;
    UnpackEventColor(color, r, g, b);
    for (int t : Partners()) {
        ChannelEngine* te = host_.Engine(t);
        {
            std::lock_guard<ChannelEngine> guard(*te);
            // A partner gets the event only if it ends up at the same index n. With n = 2, a
            // partner that already has 3 events is skipped and the counts then agree; one with 4
            // is skipped too, and the test below prevents the save.
            if (te->Events().GetEventCount() != n) continue;
            te->Events().AddTrackEvent();
            te->Events().Params().SetEventColor(n, r, g, b);
        }
        if (PropWndEvents* w = host_.EventsWindow(t)) {
            w->RebuildGrid();
            w->SelectEvent(n);
        }
    }
    // The hold is released before the records are saved, on this path as on the one for a source
    // without partners.
    hold.Release();
    if (!CountsAgree()) {
        host_.Log("C977",
                  formatC("The events of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    for (int t : SavedSources()) {
        host_.SaveRecord(kRecordTrackEvent, t, n, -1);
        host_.SaveRecord(kRecordSourceSummary, t, -1, -1);
    }
    return true;
}

// Returns the reason why the event can't be deleted, or an empty text when no combination uses it.
// An operand counts only if it is set and its kind, source and index all match.
std::string PropWndEvents::CombinationRefusal(int event) const
{
    const auto names = [&](const HZN_EventComb& c) {
        return (c.operand1 && c.operand1Type == kEventKindTrack && c.operand1Source == source_ &&
                c.operand1Index == event) ||
               (c.operand2 && c.operand2Type == kEventKindTrack && c.operand2Source == source_ &&
                c.operand2Index == event);
    };
    // Only the position is carried out of this block, so the lock on the program's events is
    // released before the engine's lock is taken. If both kinds of combination use the event, the
    // source's own one is reported.
    int global = -1;
    if (EngineContext* context = host_.SharedContext()) {
        std::lock_guard<platform::RecursiveLock> lock(context->events.Lock());
        const auto& list = context->events.globalCombinations;
        for (std::size_t k = 0; k < list.size() && global < 0; ++k)
            if (names(*list[k])) global = static_cast<int>(k);
    }
    ChannelEngine* e = Engine();
    std::lock_guard<ChannelEngine> guard(*e);
    for (int k = 0; k < e->Events().Combinations().GetCombEventCount(); ++k)
        if (auto c = e->Events().Combinations().GetCombEvent(k).Get(); c && names(*c))
            return formatC(
                "Cannot delete selected event, since it is included into the Combination Event #%d of this video "
                "source.",
                k + 1);
    if (global >= 0)
        return formatC("Cannot delete selected event, since it is included into the Combination Event EC%d.",
                       global + 1);
    return {};
}

bool PropWndEvents::DeleteSelectedEvent()
{
    // Copied because RebuildGrid sets event_ to -1, while the index is still needed for the
    // partners afterwards.
    const int d = event_;
    ChannelEngine* e = Engine();
    if (!e || d < 0 || d >= EventCountOf(source_)) return false;
    if (const std::string refusal = CombinationRefusal(d); !refusal.empty()) {
        host_.Warn(refusal);
        return false;
    }
    SaveHold hold(host_);
    // The engine unsets or renumbers every operand naming the event, in the
    // source's and the program's combinations.
    e->Events().DeleteTrackEvent(d);
    if (ShowsPhotometryEvents()) host_.EventLineRemoved(source_, d);
    host_.EventStatisticsChanged(source_, -1);
    {
        Quiet quiet(*this);
        // Without this, RebuildGrid would select the same id again, which after the deletion
        // belongs to the event that moved up into index d.
        grid_.ClearSelection();
    }
    RebuildGrid();
    if (Tracks()) {
        const int now = EventCountOf(source_);
        for (int t : Partners()) {
            // A partner loses the event only while it has more events than this source has left.
            // After going from 4 to 3 here, a partner with 4 deletes too, and one that already has
            // 3 is left alone.
            if (EventCountOf(t) <= now || d >= EventCountOf(t)) continue;
            host_.Engine(t)->Events().DeleteTrackEvent(d);
            if (PropWndEvents* w = host_.EventsWindow(t)) {
                {
                    Quiet quiet(*w);
                    w->grid_.ClearSelection();
                }
                w->RebuildGrid();
            }
        }
    }
    hold.Release();
    event_ = -1;
    if (Tracks() && !CountsAgree()) {
        host_.Log("C977",
                  formatC("The events of View #%d differ from the other views' in number: not saved", source_ + 1));
        return true;
    }
    // Deleting moves every later event down one index, so saving a single event's record would not
    // be enough and the whole settings are saved.
    host_.SaveExperimentSettings();
    return true;
}

}  // namespace brennot::properties
