/*
 * Pins what newly made events look like, how the program-wide event lists renumber and guard
 * themselves, and how the recording schedule turns times into text. The factory functions receive
 * the list built so far and pick the next number and colour from it, while the test appends the
 * result itself, so calls and appends must alternate. The program-wide lists are used under the
 * lock that ProgramEvents hands out, and a debug-only test collects the calls made without it. The
 * last tests work on plain structs and free functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "engine/events/EventFactory.h"
#include "engine/events/ProgramEvents.h"
#include "engine/events/RecordingStartStop.h"

namespace brennot {
namespace {

TEST(EventModel, DefaultsOfANewTrackingEvent)
{
    std::vector<std::unique_ptr<HZN_TrackEvent>> list;
    // The last argument is the number of zones: 3 here becomes the three slots that SlotCount
    // reports below.
    auto e = events::MakeTrackEvent(list, {0, ProcessingMode::kBasic, 1}, 3);
    // The stored number counts from 0 and the names count from 1, so number 0 of source 0 reads as
    // 1.1.
    EXPECT_EQ(e->number, 0);
    EXPECT_EQ(e->name, "Event 1.1");
    EXPECT_EQ(e->shortName, "EV1.1");
    EXPECT_EQ(e->kind, kEventKindTrack);
    EXPECT_EQ(e->outputLine, -1);
    EXPECT_EQ(e->signalType, kSignalPulse);
    EXPECT_DOUBLE_EQ(e->pulseDuration, 1.0);
    EXPECT_EQ(e->timeThreshold, 10);
    EXPECT_EQ(e->target, kTargetZone);
    EXPECT_EQ(e->zoneIndex, -1);
    EXPECT_DOUBLE_EQ(e->rawThreshold, 10.0);
    EXPECT_DOUBLE_EQ(e->dffThreshold, 0.02);
    EXPECT_EQ(e->dataSource, 1);
    EXPECT_FALSE(e->computeBasic.active);
    EXPECT_EQ(e->computeBasic.lastX, -1.0f);
    EXPECT_EQ(e->compute.step, -1);
    EXPECT_EQ(e->compute.SlotCount(), 3);
    EXPECT_TRUE(e->computeLite.flag);
}

TEST(EventModel, NumbersFollowTheLastAndNamesFollowModeAndRole)
{
    std::vector<std::unique_ptr<HZN_TrackEvent>> list;
    list.push_back(events::MakeTrackEvent(list, {0, ProcessingMode::kBasic, 1}, -1));
    list.push_back(events::MakeTrackEvent(list, {0, ProcessingMode::kBasic, 1}, -1));
    // Two events are in the list, but the last one now has number 4. The next number is the last
    // one plus one, giving 5; taking the list size would give 2, which could collide with later
    // numbers.
    list.back()->number = 4;  // a gap after deletions
    auto next = events::MakeTrackEvent(list, {0, ProcessingMode::kBasic, 1}, -1);
    EXPECT_EQ(next->number, 5);
    EXPECT_EQ(next->name, "Event 1.6");

    struct Case {
        events::SourceNaming source;
        const char* event;
        const char* eventShort;
        const char* comb;
        const char* combShort;
    };
    // In basic mode the source index plus one goes into the name, so index 2 gives 3.1. In
    // standard mode the index selects a prefix instead, and only together with a matching third
    // value: index 1 with 2 is 465nm, but index 1 with 1 has no name. The last two rows have no
    // match and expect empty text.
    const Case cases[] = {
        {{2, ProcessingMode::kBasic, 2}, "Event 3.1", "EV3.1", "Comb 3.1", "EC3.1"},
        {{1, ProcessingMode::kStandard, 2}, "465nm Event 1", "465.EV1", "465nm Comb 1", "465.EC1"},
        {{2, ProcessingMode::kStandard, 2}, "560nm Event 1", "560.EV1", "560nm Comb 1", "560.EC1"},
        {{3, ProcessingMode::kStandard, 2}, "410nm Event 1", "410.EV1", "410nm Comb 1", "410.EC1"},
        {{0, ProcessingMode::kStandard, 1}, "Behav Event 1", "Beh.EV1", "Behav Comb 1", "Beh.EC1"},
        {{4, ProcessingMode::kStandard, 2}, "", "", "", ""},
        {{1, ProcessingMode::kStandard, 1}, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The count passed here is already the one shown in the name, unlike the event's number
        // field, which starts at 0.
        const auto ev = events::TrackEventNames(c.source, 1);
        const auto co = events::ComboEventNames(c.source, 1);
        EXPECT_EQ(ev.name, c.event);
        EXPECT_EQ(ev.shortName, c.eventShort);
        EXPECT_EQ(co.name, c.comb);
        EXPECT_EQ(co.shortName, c.combShort);
    }
}

TEST(EventModel, PhotometrySourcesGetThePhotometryPresets)
{
    std::vector<std::unique_ptr<HZN_TrackEvent>> list;
    // Neither event is appended, so the list stays empty and both are made as a first event.
    auto p = events::MakeTrackEvent(list, {2, ProcessingMode::kStandard, 2}, -1);
    EXPECT_EQ(p->name, "560nm Event 1");
    EXPECT_EQ(p->target, kTargetPhotometry);
    EXPECT_EQ(p->condition, kConditionAbove);
    EXPECT_DOUBLE_EQ(p->currentValue, -2.0);
    // A behaviour camera in the same mode keeps zone events.
    auto b = events::MakeTrackEvent(list, {0, ProcessingMode::kStandard, 1}, -1);
    EXPECT_EQ(b->target, kTargetZone);
}

TEST(EventModel, NewColoursKeepAwayFromEveryOtherColour)
{
    std::vector<std::unique_ptr<HZN_TrackEvent>> made;
    std::vector<std::unique_ptr<HZN_ZoneSeq>> sequences;
    for (int i = 0; i < 60; ++i) {
        // The maker runs before push_back appends its result, so it sees the earlier entries and
        // not the one being made.
        made.push_back(events::MakeTrackEvent(made, {0, ProcessingMode::kBasic, 1}, -1));
        sequences.push_back(events::MakeZoneSequence(sequences, 0));
    }
    // Two colours are distinct when at least one channel differs by more than 5. (100, 50, 50) and
    // (106, 50, 50) pass, while (105, 55, 45) against the first does not, although all three
    // channels differ.
    auto far = [](int a, int b) { return std::abs(a - b) > 5; };
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Starting below i compares each pair once: 60 entries give 1770 pairs.
        for (std::size_t j = 0; j < i; ++j) {
            std::uint8_t r1, g1, b1, r2, g2, b2;
            events::UnpackEventColor(made[i]->color, r1, g1, b1);
            events::UnpackEventColor(made[j]->color, r2, g2, b2);
            EXPECT_TRUE(far(r1, r2) || far(g1, g2) || far(b1, b2));
            const ZoneColor& a = sequences[i]->outlineColor;
            const ZoneColor& c = sequences[j]->outlineColor;
            EXPECT_TRUE(far(a.red, c.red) || far(a.green, c.green) || far(a.blue, c.blue));
        }
    }
    EXPECT_EQ(sequences[2]->name, "Sequence 1.3");
    EXPECT_EQ(sequences[2]->shortName, "SQ1.3");
    EXPECT_EQ(sequences[2]->label, "Sequence 3");
    EXPECT_EQ(sequences[2]->fillColor.alpha, 255);
}

TEST(EventModel, ProgramWideListsNumberAndRenumberOnRemoval)
{
    ProgramEvents program;
    // Stays held to the end of the test, because raw pointers and references into the lists are
    // used between the calls.
    std::lock_guard guard(program.Lock());
    program.AddInputEvent();
    program.AddInputEvent();
    HZN_InputEvent* third = program.AddInputEvent();
    EXPECT_EQ(third->number, 2);
    EXPECT_EQ(third->name, "Input Event 3");
    EXPECT_EQ(third->shortName, "IE3");

    for (int i = 0; i < 4; ++i) program.AddGlobalComboEvent();
    EXPECT_EQ(program.GlobalCombo(0)->name, "Comb. 1");
    EXPECT_EQ(program.GlobalCombo(0)->shortName, "EC1");
    EXPECT_EQ(program.GlobalCombo(0)->kind, kEventKindGlobalCombination);
    HZN_EventComb& a = *program.GlobalCombo(0);
    HZN_EventComb& b = *program.GlobalCombo(3);
    a.operand1Index = 2;
    // Source -1 with type 1 refers to the program-wide combination list itself, so these operands
    // are affected when an entry of that list goes.
    a.operand1Source = -1;
    a.operand1Type = 1;
    a.operand1 = program.GlobalCombo(2);
    a.operand2Index = 1;
    a.operand2Source = -1;
    a.operand2Type = 1;
    a.operand2 = program.GlobalCombo(1);
    b.operand1Index = 1;
    b.operand1Source = 0;
    b.operand1Type = 0;  // a tracking event of source 0
    // This call only adjusts references; the entry at index 1 remains in the list, which is why
    // GlobalCombo(2) below is still the same object. An index above the removed one drops by one
    // and keeps its pointer, so 2 becomes 1. An operand naming the removed entry gets index -1 and
    // a null pointer.
    program.RenumberGlobalOperandsForRemoval(1);
    EXPECT_EQ(a.operand1Index, 1);
    EXPECT_EQ(a.operand1, program.GlobalCombo(2));
    EXPECT_EQ(a.operand2Index, -1);
    EXPECT_EQ(a.operand2, nullptr);
    // The same index, 1, but into the tracking events of source 0, so it must not move.
    EXPECT_EQ(b.operand1Index, 1);
}

#ifndef NDEBUG
TEST(EventModel, ProgramWideListsAssertTheCallerHoldsTheirLock)
{
    ProgramEvents program;
    std::vector<std::string> unheld;
    // The handler is static and holds a reference to the local vector, so it has to be taken out
    // again before the test returns.
    platform::RecursiveLock::SetNotHeldHandler([&](const platform::RecursiveLock& lock, const char* where) {
        unheld.push_back(std::string(where) + " " + lock.Name());
    });
    // These two also give the index 0 lookups below an entry to find.
    program.AddGlobalComboEvent();
    program.AddInputEvent();
    (void)program.GlobalComboCount();
    (void)program.GlobalCombo(0);
    (void)program.InputEventCount();
    (void)program.InputEvent(0);
    program.UnresolveOperands(nullptr);
    program.RenumberGlobalOperandsForRemoval(0);
    program.Clear();
    // Taken before the locked calls, so that a report caused by one of them shows as growth of the
    // list.
    const std::size_t withoutLock = unheld.size();
    {
        std::lock_guard guard(program.Lock());
        program.AddGlobalComboEvent();
        program.RenumberGlobalOperandsForRemoval(0);
        program.Clear();
    }
    program.SetGlobalOwnerQuery([] { return 2; });  // takes the lock itself
    EXPECT_EQ(program.GlobalCombinationOwner(), 2);
    platform::RecursiveLock::SetNotHeldHandler({});
    EXPECT_EQ(unheld.size(), withoutLock);
    // Looks for presence and not for a count, so a method that reports more than once still
    // passes.
    for (const char* where :
         {"AddGlobalComboEvent", "AddInputEvent", "GlobalComboCount", "GlobalCombo", "InputEventCount", "InputEvent",
          "UnresolveOperands", "RenumberGlobalOperandsForRemoval", "Clear"})
        EXPECT_NE(std::find(unheld.begin(), unheld.end(), std::string(where) + " program events"), unheld.end())
            << where;
}
#endif

TEST(EventModel, GlobalSettingsAndZoneSlots)
{
    HZN_EventGlobal g;
    g.computeWhenArmed = true;
    g.interruptWhenLost = false;
    g.interruptDelay = 1.0;
    g.ResetGlobalEventSettings();
    EXPECT_FALSE(g.computeWhenArmed);
    EXPECT_TRUE(g.interruptWhenLost);
    EXPECT_DOUBLE_EQ(g.interruptDelay, 5.0);

    HZN_TrackEventCompute c;
    c.SetZoneCount(3);
    c.dwell = {0.1, 0.2, 0.3};
    c.confirmed = {1, 0, 1};
    // The slot is cut out of every per-zone array, keeping them aligned: dwell loses 0.2 and
    // confirmed goes from 1, 0, 1 to 1, 1.
    c.RemoveZone(1);
    EXPECT_EQ(c.dwell, (std::vector<double>{0.1, 0.3}));
    // Growing keeps the two existing slots and appends zeroed ones.
    c.ResizeZoneCount(4);
    EXPECT_EQ(c.dwell, (std::vector<double>{0.1, 0.3, 0.0, 0.0}));
    EXPECT_EQ(c.confirmed, (std::vector<std::uint8_t>{1, 1, 0, 0}));
    c.step = 2;
    // Clears the values but keeps the number of slots.
    c.Reset();
    EXPECT_EQ(c.step, -1);
    EXPECT_EQ(c.SlotCount(), 4);
    EXPECT_EQ(c.confirmed, (std::vector<std::uint8_t>(4, 0)));
}

TEST(RecordingSchedule, ResetAndTimeText)
{
    RecordingStartStop s;
    s.startKind = 1;
    s.stopHours = 7;
    s.Reset();
    EXPECT_EQ(s.startKind, RecordingStartStop::kByHand);
    EXPECT_EQ(FormatSecondsHMS(static_cast<int>(s.startTotalSeconds)), "00:00:30");
    EXPECT_EQ(FormatSecondsHMS(static_cast<int>(s.stopTotalSeconds)), "00:01:00");
    s.startHours = 1;
    s.startMinutes = 2;
    s.startSeconds = 5;
    // The total changes only when this is called: 1 * 3600 + 2 * 60 + 5 = 3725.
    s.UpdateSeconds();
    EXPECT_DOUBLE_EQ(s.startTotalSeconds, 3725.0);

    // Hours do not wrap at a day and may take three digits, as 360000 s is 100 hours; negative
    // input reads as zero.
    const std::pair<int, const char*> cases[] = {{0, "00:00:00"},    {59, "00:00:59"},      {3600, "01:00:00"},
                                                 {3725, "01:02:05"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatSecondsHMS(seconds), text) << seconds;
}

}  // namespace
}  // namespace brennot
