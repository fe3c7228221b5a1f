/*
 * Runs the events property window against a fake scene host and checks what reaches the engines,
 * the other tracking sources' windows and the save log. A test fills the engines first, then calls
 * Window(), which builds a window and its grid from the engine's current state, and finally acts
 * through the grid or the window's own methods. The window calls back into the fake, which records
 * saves, warnings, beeps and statistics updates, so a test compares these records with the engine
 * parameters. Much of the checking concerns mirroring: evaluation settings go to the other source
 * as well, while names stay with their own. List items are chosen by one-based entry numbers, not
 * by the values stored in the engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/events/EventFactory.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "engine/tracking/CMrkConnect.h"
#include "properties/PropWndEvents.h"
#include "support/SceneHostFake.h"

namespace brennot::properties {
namespace {

/// The scene host's fake with the events windows, the colour a dialog
/// chooses, and the statistics lines the windows changed.
struct FakeHost : test::SceneHostFake {
    explicit FakeHost(int sources = 3) : SceneHostFake(sources) {}
    std::optional<Rgb> ChooseColor(Rgb) override
    {
        // The dialog runs with no engine lock held.
        for (auto& e : engines) EXPECT_FALSE(e->Lock().HeldByCurrentThread());
        return chosen;
    }
    PropWndEvents* EventsWindow(int s) override
    {
        // Null comes back for an index out of range and also for a slot that Window() created only
        // to reach a higher index.
        return s >= 0 && s < static_cast<int>(windows.size()) ? windows[static_cast<std::size_t>(s)].get() : nullptr;
    }
    void EventLineAdded(int s, int event) override { lines.push_back("add " + Key(s, event)); }
    void EventLineRemoved(int s, int event) override { lines.push_back("remove " + Key(s, event)); }
    void EventLineChanged(int s, int event) override { lines.push_back("change " + Key(s, event)); }
    void EventStatisticsChanged(int, int) override { ++statistics; }
    // Source first, then event, both zero-based: source 1 and event 0 give "1.0".
    static std::string Key(int s, int event) { return std::to_string(s) + "." + std::to_string(event); }

    // Replaces any window the source already had, so a reference from an earlier call for the same
    // source must not be used afterwards. References to other sources' windows stay valid when the
    // vector grows, since only the owning pointers move. Events should be added before this call
    // if the grid is to show them.
    PropWndEvents& Window(int s)
    {
        // Taking the maximum keeps a call for a low source from cutting off windows with higher
        // indices. Window(2) on an empty list makes three slots and leaves 0 and 1 null.
        windows.resize(std::max<std::size_t>(windows.size(), static_cast<std::size_t>(s) + 1));
        windows[static_cast<std::size_t>(s)] = std::make_unique<PropWndEvents>(s, *this);
        windows[static_cast<std::size_t>(s)]->RebuildGrid();
        return *windows[static_cast<std::size_t>(s)];
    }
    int Count(int s) { return Engine(s)->Events().GetEventCount(); }
    // Adds straight to the engine, past the window, so that the setup leaves no saves or warnings
    // behind that a test would mistake for the window's work.
    void AddEvents(int s, int n)
    {
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        for (int k = 0; k < n; ++k) Engine(s)->Events().AddTrackEvent();
    }

    // Each window holds a reference to this host. As members of the derived struct they are
    // destroyed before the base part, so the inherited engines outlive them.
    std::vector<std::unique_ptr<PropWndEvents>> windows;
    int statistics = 0;
    // Kept in call order, so a test can check the sequence of additions, removals and changes as
    // well as their number.
    std::vector<std::string> lines;
    std::optional<Rgb> chosen;
};

TEST(EventsWindow, ItemIdsAreNeverZeroAndEventZeroStaysSelectedAcrossARebuild)
{
    FakeHost host(1);
    host.AddEvents(0, 2);
    PropWndEvents& w = host.Window(0);
    EXPECT_EQ(EventOfItem(EventItem(0, kEvCategory)), 0);
    // The code is read back from event 7 rather than event 0, so a packing that lets the event
    // number spill into the code would show here.
    EXPECT_EQ(CodeOfItem(EventItem(7, kEvPulseDuration)), kEvPulseDuration);
    ASSERT_NE(EventItem(0, kEvCategory), 0u);
    ASSERT_EQ(w.Grid().TopItems().size(), 2u);
    EXPECT_EQ(w.Grid().TopItems()[0]->Caption(), "Event EV1.1");
    EXPECT_EQ(w.Grid().TopItems()[0]->Children().size(), 32u);  // 33 items with the category

    w.Grid().Select(EventItem(0, kEvCategory));
    EXPECT_EQ(w.SelectedEvent(), 0);
    // Collapsing just the second event makes the two differ, so the checks after the rebuild prove
    // that expansion is kept for each event and not set to one default.
    w.Grid().TopItems()[1]->SetExpanded(false);
    w.RebuildGrid();
    EXPECT_EQ(w.Grid().SelectedId(), EventItem(0, kEvCategory));
    EXPECT_FALSE(w.Grid().Find(EventItem(1, kEvCategory))->IsExpanded());
    EXPECT_TRUE(w.Grid().Find(EventItem(0, kEvCategory))->IsExpanded());

    // Event 0 is expanded and event 1 collapsed at this point, so picking event 1 has to flip both
    // states.
    w.SelectEvent(1);  // the statistics table's pick
    EXPECT_EQ(w.SelectedEvent(), 1);
    EXPECT_TRUE(w.Grid().Find(EventItem(1, kEvCategory))->IsExpanded());
    EXPECT_FALSE(w.Grid().Find(EventItem(0, kEvCategory))->IsExpanded());
}

TEST(EventsWindow, TargetListFollowsTheTrackingMode)
{
    struct Case {
        int mode, target;
        std::size_t entries;
        // The entry number shown, counted from 1. Speed is entry 3 in mode 1 but entry 4 in mode
        // 2, where the longer list has other targets before it. Head direction has no entry in
        // mode 1 and falls back to entry 1, which is Zone.
        int shown;
    } cases[] = {
        {1, kTargetSpeed, 3, 3},           {1, kTargetHeadDirection, 3, 1}, {2, kTargetSpeed, 6, 4},
        {2, kTargetConnectionAngle, 6, 3}, {3, kTargetHeadToZone, 6, 6},    {0, kTargetSequence, 3, 2},
    };
    for (const Case& c : cases) {
        FakeHost host(1);
        host.mode = c.mode;
        host.AddEvents(0, 1);
        // Set in the engine before the window exists, so the grid has to work out the entry from
        // the stored target and the mode.
        host.Engine(0)->Events().Params().SetEventTarget(0, c.target);
        PropWndEvents& w = host.Window(0);
        const PropItem* target = w.Grid().Find(EventItem(0, kEvTarget));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->Options().size(), c.entries) << c.mode << " " << c.target;
        EXPECT_EQ(target->GetEnum(), c.shown) << c.mode << " " << c.target;
        // The two speed rows expect the value item to be visible; the other four expect it hidden.
        EXPECT_EQ(w.Grid().Find(EventItem(0, kEvSpeedValue))->IsHidden(), c.target != kTargetSpeed || c.shown == 1);
    }
}

TEST(EventsWindow, AnEventWithoutLineShowsPleaseSelectInRedAndNoSignalItems)
{
    FakeHost host(1);
    host.AddEvents(0, 1);
    PropWndEvents& w = host.Window(0);
    const PropItem* output = w.Grid().Find(EventItem(0, kEvOutputLine));
    // Entry 1 is the "Please Select" line. The signal items below depend on an output line, so
    // they stay hidden while none is chosen.
    EXPECT_EQ(output->GetEnum(), 1);
    EXPECT_EQ(output->TextColor(), std::optional<std::uint32_t>(0xFF0000));
    EXPECT_TRUE(w.Grid().Find(EventItem(0, kEvSignalType))->IsHidden());
    EXPECT_TRUE(w.Grid().Find(EventItem(0, kEvPulseDuration))->IsHidden());
    EXPECT_EQ(w.Grid().Find(EventItem(0, kEvTolerance))->Caption(), "     \u00B1 Tolerance");
}

TEST(EventsWindow, AddIsRepeatedOnEveryTrackingSourceWithOneColourAndSavedOnce)
{
    FakeHost host(3);
    PropWndEvents& w = host.Window(0);
    // Opening windows 0 and 2 leaves source 1 without one, which shows that the repeated add works
    // on the engines and does not need a window on each source.
    PropWndEvents& other = host.Window(2);
    ASSERT_TRUE(w.AddEvent());
    for (int s = 0; s < 3; ++s) EXPECT_EQ(host.Count(s), 1) << s;
    // Source 0's colour is the reference: the others must take the same one, so an event looks
    // alike on all sources.
    const int colour = host.Engine(0)->Events().Params().GetEventColor(0);
    for (int s = 1; s < 3; ++s) EXPECT_EQ(host.Engine(s)->Events().Params().GetEventColor(0), colour);
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventName(0), "Event 2.1");  // names stay each source's own
    EXPECT_EQ(other.Grid().TopItems().size(), 1u);
    EXPECT_EQ(w.Grid().SelectedId(), EventItem(0, kEvCategory));
    // The order counts too: source by source, the event's record comes first and the source
    // summary after it. The summary belongs to no single event and carries -1.
    const std::vector<FakeHost::Save> expected{{kRecordTrackEvent, 0, 0}, {kRecordSourceSummary, 0, -1},
                                               {kRecordTrackEvent, 1, 0}, {kRecordSourceSummary, 1, -1},
                                               {kRecordTrackEvent, 2, 0}, {kRecordSourceSummary, 2, -1}};
    EXPECT_EQ(host.saves, expected);
    EXPECT_EQ(host.holds, 0);

    // Counts that disagree are not saved.
    host.AddEvents(1, 1);
    host.saves.clear();
    // Source 1 already holds two events while source 0 holds one. The add brings source 0 to two,
    // and source 1 must not get a third.
    ASSERT_TRUE(w.AddEvent());
    EXPECT_EQ(host.Count(1), 2);  // already had the second event
    EXPECT_TRUE(host.saves.empty() || host.Count(0) == host.Count(1));
}

TEST(EventsWindow, AddRefusalsChangeNothing)
{
    struct Case {
        // The first three rows fail on the tracking mode: none chosen, or a mode whose LEDs or
        // markers are not selected in a fresh host. The last row sits exactly on the limit, so
        // with 100 events the 101st is refused.
        int mode, events;
        const char* message;
    } cases[] = {
        {0, 0, "C937 Can't add event since tracking mode is not selected."},
        {2, 0, "C938 Can't add event since no LEDs selected."},
        {3, 0, "C939 Can't add event since no markers selected."},
        {1, 100, "C923 The number of events can't exceed 100."},
    };
    for (const Case& c : cases) {
        FakeHost host(2);
        host.mode = c.mode;
        host.AddEvents(0, c.events);
        // Both sources start with the same count, so an event leaking into either one would show
        // in the counts below.
        host.AddEvents(1, c.events);
        PropWndEvents& w = host.Window(0);
        EXPECT_FALSE(w.AddEvent());
        // One message for the whole request, not one for each source it would have been repeated
        // on.
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_EQ(host.warnings[0], c.message);
        EXPECT_EQ(host.Count(0), c.events);
        EXPECT_EQ(host.Count(1), c.events);
        EXPECT_TRUE(host.saves.empty());
    }
}

TEST(EventsWindow, DeleteIsRepeatedAndAGlobalOperandIsRenumberedOnce)
{
    FakeHost host(2);
    host.AddEvents(0, 5);
    host.AddEvents(1, 5);
    {
        // The engine's lock is taken before the events lock, since the operand is read from the
        // engine while the shared combination list is being changed.
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        std::lock_guard<platform::RecursiveLock> lock(host.context.events.Lock());
        HZN_EventComb* c = host.context.events.AddGlobalComboEvent();
        // The operand is held both as a pointer and as type, source and index. The index has to
        // follow when an earlier event of that source is deleted.
        c->operand1 = host.Engine(0)->Events().GetEvent(4).Get();
        c->operand1Type = kEventKindTrack;
        c->operand1Source = 0;
        c->operand1Index = 4;
    }
    PropWndEvents& w = host.Window(0);
    PropWndEvents& other = host.Window(1);
    // Selecting the name item rather than the category shows that the selected event is derived
    // from any item belonging to it.
    w.Grid().Select(EventItem(2, kEvName));
    ASSERT_EQ(w.SelectedEvent(), 2);
    ASSERT_TRUE(w.DeleteSelectedEvent());
    EXPECT_EQ(host.Count(0), 4);
    EXPECT_EQ(host.Count(1), 4);
    EXPECT_EQ(other.Grid().TopItems().size(), 4u);
    // The deleted event's items are gone and the selection does not move to a neighbour, so -1 is
    // reported.
    EXPECT_EQ(w.SelectedEvent(), -1);
    // The event leaves two sources, yet the experiment is saved a single time.
    EXPECT_EQ(host.experimentSaves, 1);
    EXPECT_EQ(host.heldSaves, 0);
    {
        std::lock_guard<platform::RecursiveLock> lock(host.context.events.Lock());
        // Deleting event 2 moves event 4 down to 3. The same deletion on source 1 must not move
        // the operand again, which would give 2.
        EXPECT_EQ(host.context.events.globalCombinations[0]->operand1Index, 3);
    }

    // An event that is an operand is not deleted.
    w.Grid().Select(EventItem(3, kEvCategory));
    EXPECT_FALSE(w.DeleteSelectedEvent());
    EXPECT_EQ(host.warnings.back(),
              "Cannot delete selected event, since it is included into the Combination Event EC1.");
    EXPECT_EQ(host.Count(0), 4);
    EXPECT_EQ(host.Count(1), 4);
}

TEST(EventsWindow, ARebuildOrRefillWritesNothingAndTouchesNoOtherSource)
{
    FakeHost host(2);
    host.AddEvents(0, 2);
    host.AddEvents(1, 2);
    // Makes event 1 differ between the sources. If filling the grid were taken for a user's edit
    // and mirrored, source 1 would end up with Speed instead of the Zone checked at the end.
    host.Engine(0)->Events().Params().SetEventTarget(1, kTargetSpeed);
    PropWndEvents& w = host.Window(0);
    host.Window(1);
    w.RebuildGrid();
    w.EnableItems(false);
    w.SelectEvent(1);
    EXPECT_TRUE(host.saves.empty());
    EXPECT_EQ(host.heldSaves, 0);
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventTarget(1), kTargetZone);
}

TEST(EventsWindow, ValueChangesReachTheEngineAndEvaluationFieldsAreMirrored)
{
    FakeHost host(2);
    host.AddEvents(0, 1);
    host.AddEvents(1, 1);
    PropWndEvents& w = host.Window(0);
    host.Window(1);

    // Entry 1 of the condition list is present and entry 2 absent.
    w.Grid().UserChooseEnum(EventItem(0, kEvZoneCondition), 2);
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventCondition(0), kConditionAbsent);
    EXPECT_EQ(host.statistics, 1);  // the event's statistics row follows
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventCondition(0), kConditionAbsent);
    // The other source's open grid must show the new entry as well, not just its engine.
    EXPECT_EQ(host.windows[1]->Grid().Find(EventItem(0, kEvZoneCondition))->GetEnum(), 2);
    const std::vector<FakeHost::Save> both{{kRecordTrackEvent, 0, 0}, {kRecordTrackEvent, 1, 0}};
    EXPECT_EQ(host.saves, both);

    host.saves.clear();
    w.Grid().UserChooseEnum(EventItem(0, kEvTarget), 3);  // Speed outside the LED and marker modes
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventTarget(0), kTargetSpeed);
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventTarget(0), kTargetSpeed);
    EXPECT_FALSE(w.Grid().Find(EventItem(0, kEvSpeedValue))->IsHidden());
    EXPECT_EQ(host.saves, both);

    // A name is each source's own, refused when blank or taken.
    host.saves.clear();
    EXPECT_TRUE(w.Grid().UserCommitText(EventItem(0, kEvName), "Entry"));
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventName(0), "Entry");
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventName(0), "Event 2.1");
    const std::vector<FakeHost::Save> mine{{kRecordTrackEvent, 0, 0}};
    EXPECT_EQ(host.saves, mine);
    // Uniqueness reaches across sources: "Entry" belongs to an event of source 0 and is therefore
    // refused on source 1. The grid then goes back to the stored name.
    host.windows[1]->Grid().UserCommitText(EventItem(0, kEvName), "Entry");
    EXPECT_EQ(host.warnings.back(), "Event name must be unique.");
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventName(0), "Event 2.1");
    EXPECT_EQ(host.windows[1]->Grid().Find(EventItem(0, kEvName))->ValueText(), "Event 2.1");

    // Typing is cut at 50 characters with a beep.
    PropItem* name = w.Grid().Find(EventItem(0, kEvName));
    // Setting the edit text does not stand in for typing by itself, so the notification is sent by
    // hand. The 51st character is dropped and one beep is heard.
    name->SetEditText(std::string(51, 'x'));
    w.OnGridNotify(kNotifyTextEdited, EventItem(0, kEvName));
    EXPECT_EQ(name->EditText().size(), 50u);
    EXPECT_EQ(host.beeps, 1);

    // The colour is asked with no lock held and stays this source's.
    host.chosen = Rgb{10, 20, 30};
    PropItem* colour = w.Grid().Find(EventItem(0, kEvColor));
    colour->SetColorClicked(true);
    w.OnGridNotify(kNotifyValueChanged, EventItem(0, kEvColor));
    // The expected value is built with the same packing function, so the test does not depend on
    // the order of the colour parts.
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventColor(0), PackEventColor(10, 20, 30));
}

// The object, head-point and connection lists hold what the tracker
// follows; an unset reference, or one a settings file gave out of range or
// to a deselected LED, shows "Please Select" in red.
TEST(EventsWindow, ChoiceListsFollowTheTrackerAndMarkStaleReferencesRed)
{
    using F = EngineEvents::EventField;
    FakeHost host(1);
    host.mode = 2;
    host.AddEvents(0, 1);
    ChannelEngine& e = *host.Engine(0);
    // LED indices 0 and 2 are selected and 1 is not, so the list holds "Please Select", "LED 1"
    // and "LED 3". A stored index is not a list position: index 2 is shown as entry 3 here, but
    // would be entry 4 with all three selected.
    e.Tracking().LedSettings().SetLedSelected(0, true);
    e.Tracking().LedSettings().SetLedSelected(1, false);
    e.Tracking().LedSettings().SetLedSelected(2, true);
    int secondId = 0;
    {
        std::lock_guard<ChannelEngine> guard(e);
        e.Tracking().LedConnections()->AddConnection();
        e.Tracking().LedConnections()->AddConnection();
        // The caption is made from the connection's id, not from its place in the list, so the id
        // is read while the lock is still held.
        secondId = e.Tracking().LedConnections()->GetId(1);
    }
    EngineEvents& ev = e.Events();
    ev.Params().SetEventTarget(0, kTargetZone);
    ev.Params().SetEventZone(0, 7);  // no such zone
    ev.Params().SetEventActiveLed(0, 2);
    ev.Params().SetEventField(0, F::kLedVectorStart, 1);  // a deselected LED
    ev.Params().SetEventField(0, F::kLedVectorEnd, 0);
    ev.Params().SetEventField(0, F::kLedHeadRight, 2);
    ev.Params().SetEventField(0, F::kLedConnection1, 1);
    ev.Params().SetEventField(0, F::kLedConnection2, 5);  // out of range
    PropWndEvents& w = host.Window(0);
    // Looks the item up anew on each call, so no pointer is kept across the list refresh further
    // down.
    const auto item = [&](unsigned code) { return w.Grid().Find(EventItem(0, code)); };
    ASSERT_EQ(item(kEvAvailableObjects)->Options().size(), 3u);
    EXPECT_EQ(item(kEvAvailableObjects)->Options()[2].first, "LED 3");
    const std::string second = "Connection 1." + std::to_string(secondId + 1);
    EXPECT_EQ(item(kEvConnection1)->Options().back().first, second);
    struct Case {
        unsigned code;
        // Entry 1 means unset or stale and is the one shown in red. Connection index 1 is entry 3,
        // after "Please Select" and the first connection, while index 5 matches no connection and
        // falls back to 1. The left point was not set at all.
        int shown;
    } cases[] = {{kEvAvailableObjects, 3}, {kEvStart, 1},       {kEvEnd, 2},         {kEvLedRight, 3},
                 {kEvLedLeft, 1},          {kEvConnection1, 3}, {kEvConnection2, 1}, {kEvZone, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(item(c.code)->GetEnum(), c.shown) << c.code;
        EXPECT_EQ(item(c.code)->TextColor().has_value(), c.shown == 1) << c.code;
    }

    e.Tracking().LedSettings().SetLedSelected(2, false);
    // Deselecting the LED in the engine takes effect in the grid through this call. The event
    // still refers to LED index 2, which has left the list, so its item turns to "Please Select"
    // without a save.
    w.RefreshObjectLists();
    EXPECT_EQ(item(kEvAvailableObjects)->GetEnum(), 1);
    EXPECT_TRUE(item(kEvAvailableObjects)->TextColor().has_value());
    EXPECT_TRUE(host.saves.empty());
}

// Two points or connections of an event that would be the same are
// refused with their message, the stored choice comes back and nothing is
// stored or repeated; an accepted one reaches the other tracking source.
TEST(EventsWindow, HeadPointsAndConnectionsThatCoincideAreRefused)
{
    using F = EngineEvents::EventField;
    struct Case {
        int target;
        unsigned code;
        int data;  // LED n has data n + 1
        const char* refusal;
        F field;
        // The zero-based index expected in the engine afterwards, or -1 when the choice was
        // refused and the field stays unset.
        int stored;
    } cases[] = {
        {kTargetHeadDirection, kEvEnd, 2, "C958 Start and end point of head direction vector should be different.",
         F::kLedVectorEnd, -1},
        {kTargetHeadDirection, kEvEnd, 4,
         "C959 Start point of head direction vector and end point of reference vector should be different.",
         F::kLedVectorEnd, -1},
        {kTargetHeadDirection, kEvEnd, 3, nullptr, F::kLedVectorEnd, 1},
        {kTargetHeadToZone, kEvLedRight, 3, "C800 Left and right point of head direction vector should be different.",
         F::kLedHeadRight, -1},
        {kTargetHeadToZone, kEvLedNose, 4, "C801 Neck and nose point of head direction vector should be different.",
         F::kLedHeadNose, -1},
        {kTargetConnectionAngle, kEvConnection2, 2, "C983 Connections should be different.", F::kLedConnection2, -1},
        {kTargetConnectionAngle, kEvConnection2, 3, nullptr, F::kLedConnection2, 1},
    };
    for (const Case& c : cases) {
        FakeHost host(2);
        host.mode = 2;
        for (int s = 0; s < 2; ++s) {
            host.AddEvents(s, 1);
            ChannelEngine& e = *host.Engine(s);
            // With all three LEDs selected, entries 2, 3 and 4 are LED indices 0, 1 and 2. This
            // gives the table its meaning: end point entry 2 is index 0, the same as the start
            // point, entry 4 is index 2, the same as the active LED, and entry 3 is index 1, which
            // is free.
            for (int led = 0; led < 3; ++led) e.Tracking().LedSettings().SetLedSelected(led, true);
            {
                std::lock_guard<ChannelEngine> guard(e);
                for (int k = 0; k < 2; ++k) e.Tracking().LedConnections()->AddConnection();
            }
            EngineEvents& ev = e.Events();
            ev.Params().SetEventTarget(0, c.target);
            // With the centre of gravity average off, the event's active LED takes part in the
            // comparison behind the C959 row.
            ev.Params().SetEventUseAvgCentGrav(0, false);
            ev.Params().SetEventActiveLed(0, 2);
            ev.Params().SetEventField(0, F::kLedVectorStart, 0);
            ev.Params().SetEventField(0, F::kLedHeadLeft, 1);
            ev.Params().SetEventField(0, F::kLedHeadNeck, 2);
            ev.Params().SetEventField(0, F::kLedConnection1, 0);
        }
        PropWndEvents& w = host.Window(0);
        w.Grid().UserChooseEnum(EventItem(0, c.code), c.data);
        const PropItem* item = w.Grid().Find(EventItem(0, c.code));
        if (c.refusal) {
            ASSERT_EQ(host.warnings.size(), 1u) << c.code;
            EXPECT_EQ(host.warnings[0], c.refusal);
            EXPECT_EQ(item->GetEnum(), 1) << c.code;
            EXPECT_TRUE(host.saves.empty());
        } else {
            // The message is streamed only when the check fails, that is when a warning exists, so
            // reading the first element is valid there.
            EXPECT_TRUE(host.warnings.empty()) << host.warnings[0];
            EXPECT_FALSE(item->TextColor().has_value());
            EXPECT_EQ(host.saves.size(), 2u);
        }
        // Covers both outcomes on both sources: a refused choice leaves -1 everywhere, an accepted
        // one is mirrored.
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(host.Engine(s)->Events().Params().GetEventField(0, c.field), c.stored) << c.code;
    }
}

TEST(EventsWindow, AnglesAreStoredInRadiansAndTheCorrectionInBothSets)
{
    FakeHost host(2);
    host.mode = 2;
    for (int s = 0; s < 2; ++s) {
        host.AddEvents(s, 1);
        host.Engine(s)->Events().Params().SetEventTarget(0, kTargetHeadDirection);
    }
    PropWndEvents& w = host.Window(0);
    PropWndEvents& other = host.Window(1);
    w.Grid().UserMoveSlider(EventItem(0, kEvHeadValue), 90);
    // This is half of pi rounded to single precision and widened to double, compared exactly, so
    // the conversion must pass through a float. A full double result, 1.5707963267948966, would
    // fail.
    for (int s = 0; s < 2; ++s) EXPECT_EQ(host.Engine(s)->Events().Params().GetEventValue(0), 1.5707963705062866) << s;
    // Converted back, the stored value is about 90.0000025 degrees, so the shown value must be
    // rounded again to count as 90.
    EXPECT_DOUBLE_EQ(other.Grid().Find(EventItem(0, kEvHeadValue))->GetFloatValue(), 90.0);

    EXPECT_TRUE(w.Grid().UserCommitText(EventItem(0, kEvCorrection), "12.34"));
    for (int s = 0; s < 2; ++s) {
        EXPECT_FLOAT_EQ(host.Engine(s)->Events().Params().GetEventLedHeadCorrection(0), 12.34f) << s;
        EXPECT_FLOAT_EQ(host.Engine(s)->Events().Params().GetEventMarkerHeadCorrection(0), 12.34f) << s;
    }
    // The grid shows one decimal, while the engine keeps 12.34. The shown text must not be written
    // back, or the second digit would be lost.
    EXPECT_EQ(other.Grid().Find(EventItem(0, kEvCorrection))->ValueText(), "12.3");
}

// A new target resets what the old one used, and only then; every tracking
// source holding the event with another target takes it.
TEST(EventsWindow, ATargetChangeResetsTheOldTargetsFieldsOnEverySource)
{
    FakeHost host(2);
    for (int s = 0; s < 2; ++s) {
        host.AddEvents(s, 1);
        host.Engine(s)->Events().Params().SetEventTarget(0, kTargetSpeed);
        // A condition that belongs to speed, so the reset to present below can be seen.
        host.Engine(s)->Events().Params().SetEventCondition(0, kConditionBelow);
    }
    PropWndEvents& w = host.Window(0);
    w.Grid().UserChooseEnum(EventItem(0, kEvTarget), 1);  // Zone
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(host.Engine(s)->Events().Params().GetEventTarget(0), kTargetZone) << s;
        EXPECT_EQ(host.Engine(s)->Events().Params().GetEventCondition(0), kConditionPresent) << s;
        EXPECT_EQ(host.Engine(s)->Events().Params().GetEventZone(0), -1) << s;
    }
    EXPECT_FALSE(w.Grid().Find(EventItem(0, kEvZone))->IsHidden());
    EXPECT_TRUE(w.Grid().Find(EventItem(0, kEvSpeedValue))->IsHidden());
    EXPECT_EQ(w.Grid().Find(EventItem(0, kEvZoneCondition))->GetEnum(), 1);
    EXPECT_EQ(host.saves.size(), 2u);

    // Zone again: nothing stored changes.
    host.Engine(0)->Events().Params().SetEventCondition(0, kConditionAbsent);
    host.Engine(0)->Events().Params().SetEventZone(0, 3);
    // Choosing the entry already in force must not run the reset, which would turn absent back
    // into present and zone 3 into -1.
    w.Grid().UserChooseEnum(EventItem(0, kEvTarget), 1);
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventCondition(0), kConditionAbsent);
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventZone(0), 3);

    // Outside the LED and marker modes a head-direction event becomes a zone event.
    host.Engine(0)->Events().Params().SetEventTarget(0, kTargetHeadDirection);
    // The mode check applies the same reset as a user's change of target: zone 3, left from the
    // step above, becomes -1.
    w.UpdateForTrackingMode();
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventTarget(0), kTargetZone);
    EXPECT_EQ(host.Engine(0)->Events().Params().GetEventZone(0), -1);
}

// An edited zone restarts the events that watch it, directly or through a
// sequence, and no other.
TEST(EventsWindow, AnEditedZoneRestartsTheEventsWatchingIt)
{
    FakeHost host(1);
    host.AddEvents(0, 3);
    EngineEvents& ev = host.Engine(0)->Events();
    {
        std::lock_guard<ChannelEngine> guard(*host.Engine(0));
        // The sequence covers zones 0 and 1. For an event with the sequence target the zone field
        // holds the sequence's index, so event 2's value 0 means this sequence and not zone 0.
        ev.AddZoneSequence()->zones = {0, 1};
        ev.Params().SetEventZone(0, 1);
        ev.Params().SetEventZone(1, 0);
        ev.Params().SetEventTarget(2, kTargetSequence);
        ev.Params().SetEventZone(2, 0);
        // A count other than zero makes a restart visible, since it sets the occurrences back to
        // 0.
        for (int i = 0; i < 3; ++i) ev.GetEvent(i)->computeBasic.occurrences = 4;
    }
    PropWndEvents& w = host.Window(0);
    // Zone 1 is watched directly by event 0 and through the sequence by event 2. Event 1 watches
    // zone 0 and keeps its count of 4. The two restarts account for the two statistics updates.
    w.ResetEventsOfZone(1);
    std::lock_guard<ChannelEngine> guard(*host.Engine(0));
    EXPECT_EQ(ev.GetEvent(0)->computeBasic.occurrences, 0);
    EXPECT_EQ(ev.GetEvent(1)->computeBasic.occurrences, 4);
    EXPECT_EQ(ev.GetEvent(2)->computeBasic.occurrences, 0);
    EXPECT_EQ(host.statistics, 2);
}

// The slider moves in tenths of the shown unit, calibrated or in pixels.
TEST(EventsWindow, ACalibratedSpeedIsStoredInPixelsPerSecond)
{
    FakeHost host(2);
    host.AddEvents(0, 1);
    host.AddEvents(1, 1);
    ChannelEngine& e = *host.Engine(0);
    for (int s = 0; s < 2; ++s) host.Engine(s)->Events().Params().SetEventTarget(0, kTargetSpeed);
    // The bar is 100 pixels long and stands for 10 cm, which gives 0.1 cm for a pixel.
    e.Calibration().SetCalibBar(0, 0, 100, 0);
    e.Calibration().SetCalibBarLength(10.0);  // 0.1 cm a pixel
    e.Calibration().SetCalibrated(true);
    e.Calibration().SetUseCalibration(true);
    ASSERT_NEAR(e.Calibration().GetCalibUnitsPerPixel(), 0.1, 1e-9);
    PropWndEvents& w = host.Window(0);
    const PropItem* speed = w.Grid().Find(EventItem(0, kEvSpeedValue));
    EXPECT_EQ(speed->Caption(), "     Value (cm/s)");
    EXPECT_DOUBLE_EQ(speed->ValueMaximum(), 100.0);
    // Position 50 is 5.0 cm/s in tenths, and 5.0 divided by 0.1 cm a pixel gives the 50 pixels per
    // second that are stored.
    w.Grid().UserMoveSlider(EventItem(0, kEvSpeedValue), 50);
    EXPECT_NEAR(e.Events().Params().GetEventValue(0), 50.0, 1e-9);
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventValue(0), 0.0);  // the uncalibrated source keeps its value

    e.Calibration().SetUseCalibration(false);
    // The units change in place: the item pointer taken before this call is read again afterwards,
    // so the refresh must not rebuild the grid. The stored speed stays at 50, and the slider's
    // 10000 tenths now reach 1000 pixels per second.
    w.RefreshSpeedUnits();
    EXPECT_EQ(speed->Caption(), "     Value, pixel/s");
    EXPECT_DOUBLE_EQ(speed->GetFloatValue(), 50.0);
    EXPECT_EQ(speed->SliderMax(), 10000);
}

// A photometry source's events: fibre, data source and the two thresholds
// (only the data source's editable), kept in the source's graphs; nothing
// reaches the behaviour source.
TEST(EventsWindow, PhotometryEventsHaveTheirThresholdsAndDriveTheGraphLines)
{
    FakeHost host(2);
    host.photometry = true;
    host.AddEvents(1, 1);
    PropWndEvents& w = host.Window(1);
    ASSERT_EQ(w.Grid().TopItems().size(), 1u);
    std::vector<std::string> captions;
    for (const auto& item : w.Grid().TopItems()[0]->Children()) captions.push_back(item->Caption());
    const std::vector<std::string> expected{"Name",
                                            "Color",
                                            "Fiber",
                                            "Data Source",
                                            "Raw Data Threshold",
                                            "(F - F0)/F0 Threshold",
                                            "Condition",
                                            "Time Threshold (frames)",
                                            "Output",
                                            "Signal Type",
                                            "Pulse Duration (s)"};
    EXPECT_EQ(captions, expected);
    const PropItem* raw = w.Grid().Find(EventItem(0, kEvRawThreshold));
    const PropItem* dff = w.Grid().Find(EventItem(0, kEvDffThreshold));
    EXPECT_EQ(w.Grid().Find(EventItem(0, kEvDataSource))->GetEnum(), 2);  // computed data by default
    EXPECT_TRUE(raw->IsReadOnly());
    EXPECT_FALSE(dff->IsReadOnly());
    EXPECT_EQ(w.Grid().Find(EventItem(0, kEvZone))->TextColor(), std::optional<std::uint32_t>(0xFF0000));

    w.Grid().UserChooseEnum(EventItem(0, kEvDataSource), 1);
    // Entries count from 1 and the stored data source from 0, so entry 1 is stored as 0. The two
    // thresholds swap their read-only state with it.
    EXPECT_EQ(host.Engine(1)->Events().Params().GetEventField(0, EngineEvents::EventField::kDataSource), 0);
    EXPECT_FALSE(raw->IsReadOnly());
    EXPECT_TRUE(dff->IsReadOnly());
    EXPECT_TRUE(w.Grid().UserCommitText(EventItem(0, kEvRawThreshold), "12.5"));
    EXPECT_DOUBLE_EQ(host.Engine(1)->Events().Params().GetEventRawThreshold(0), 12.5);
    // A read-only grid gives the data source's threshold back when it is editable again.
    w.EnableItems(false);
    w.EnableItems(true);
    EXPECT_TRUE(dff->IsReadOnly());
    EXPECT_FALSE(raw->IsReadOnly());

    ASSERT_TRUE(w.AddEvent());
    // Adding moves the selection to the new event, so event 0 has to be selected again before it
    // can be deleted.
    w.Grid().Select(EventItem(0, kEvCategory));
    ASSERT_TRUE(w.DeleteSelectedEvent());
    // The two changes come from the data source and the threshold edit. Then event 1 is added and
    // event 0 removed. Switching the items off and on adds no entry.
    EXPECT_EQ(host.lines, (std::vector<std::string>{"change 1.0", "change 1.0", "add 1.1", "remove 1.0"}));
    EXPECT_EQ(host.Count(0), 0);
    for (const FakeHost::Save& save : host.saves) EXPECT_EQ(save.source, 1);
}

}  // namespace
}  // namespace brennot::properties
