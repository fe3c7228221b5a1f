/*
 * Tests the window that lists and edits event combinations, per video source and global, by
 * driving its property grid as a user would and then reading the engines' model. A test fills the
 * engines through the host before it opens a window, because the grid is built from what the model
 * holds at that moment. An edit travels from the grid through the window into the engines, and its
 * side effects land in the host's lists of warnings, saves and rows. Some tests also write model
 * fields directly, to set up operand states without passing the window's own checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/SimulatedTriggerBox.h"
#include "engine/events/HZN_EventComb.h"
#include "engine/events/HZN_TrackEvent.h"
#include "properties/PropWndComb.h"
#include "support/SceneHostFake.h"

namespace brennot::properties {
namespace {

/// The scene host's fake with every source tracking, the engines in the
/// context, and the combination windows (slot 8 the global one).
struct FakeHost : test::SceneHostFake, CombHost {
    // Nine slots: 0 to 7 for sources and 8 for the global window, which is reached with a negative
    // source number. A slot stays null until Window() fills it, so CombWindow() returns null for a
    // source whose window the test has not opened.
    explicit FakeHost(int sources = 2) : SceneHostFake(sources, true) { windows.resize(9); }
    // The global window's source number, -1, falls outside the range and so counts as not
    // tracking.
    bool SourceSupportsTracking(int s) const override { return s >= 0 && s < static_cast<int>(engines.size()); }
    PropWndComb* CombWindow(int s) override { return windows[static_cast<std::size_t>(s < 0 ? 8 : s)].get(); }
    // The kind is stored first so that its sign can tell a removal from an addition. This works
    // for combinations because their kinds are not zero.
    void StatisticsRowAdded(int s, int i, int kind) override { rows.push_back({kind, s, i}); }
    void StatisticsRowRemoved(int s, int i, int kind) override { rows.push_back({-kind, s, i}); }

    PropWndComb& Window(int s)
    {
        // Opening the same slot again destroys the earlier window, so a reference returned by a
        // previous call must not be used after that.
        auto& slot = windows[static_cast<std::size_t>(s < 0 ? 8 : s)];
        slot = std::make_unique<PropWndComb>(s, *this, *this);
        // The window is already in its slot when the grid is built, so a lookup through
        // CombWindow() during the rebuild finds it.
        slot->RebuildGrid();
        return *slot;
    }
    void AddEvents(int s, int n)
    {
        // The engine itself is the lockable object, and one hold covers the whole batch.
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        for (int k = 0; k < n; ++k) Engine(s)->Events().AddTrackEvent();
    }
    void AddCombs(int s, int n)
    {
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        for (int k = 0; k < n; ++k) Engine(s)->Events().Combinations().AddComboEvent();
    }
    void AddGlobals(int n)
    {
        // Global combinations belong to the shared context, not to an engine, so they are added
        // under the context's event lock.
        std::lock_guard<platform::RecursiveLock> lock(context.events.Lock());
        for (int k = 0; k < n; ++k) context.events.AddGlobalComboEvent();
    }
    // Single-threaded: what the locks hand out stays while the test runs.
    HZN_EventComb& Comb(int s, int i)
    {
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        return *Engine(s)->Events().Combinations().GetCombEvent(i);
    }
    // Returns the raw pointer so that a test can check which event object an operand refers to,
    // not just its index.
    HZN_TrackEvent* Event(int s, int i)
    {
        std::lock_guard<ChannelEngine> guard(*Engine(s));
        return Engine(s)->Events().GetEvent(i).Get();
    }
    // There is no range check, so i must be below the number of global combinations.
    HZN_EventComb& Global(int i) { return *context.events.globalCombinations[static_cast<std::size_t>(i)]; }
    int Combs(int s) { return Engine(s)->Events().Combinations().GetCombEventCount(); }
    /// The value of the entry with this text in an operand list, 0 when none.
    static int Entry(PropWndComb& w, int comb, unsigned code, const std::string& text)
    {
        // The item must exist in the grid, since the result of Find() is dereferenced unchecked.
        // The placeholder "Please Select" has value 1, which leaves 0 free to mean that no text
        // matched.
        for (const auto& [t, v] : w.Grid().Find(CombItem(comb, code))->Options())
            if (t == text) return v;
        return 0;
    }
    static std::vector<std::string> Texts(PropWndComb& w, int comb, unsigned code)
    {
        std::vector<std::string> out;
        // The list order is kept, because the tests compare positions as well as texts.
        for (const auto& o : w.Grid().Find(CombItem(comb, code))->Options()) out.push_back(o.first);
        return out;
    }

    std::vector<std::unique_ptr<PropWndComb>> windows;
    /// Rows added (kind) and removed (-kind) in the statistics table.
    std::vector<Save> rows;
};

// NOT reads its first operand alone: "EC1.1" with an empty second gives "!EC1.1", while an empty
// first gives "Not Defined" even though a second one is present. AND and OR are "Not Defined" as
// soon as one side is empty.
TEST(CombinationFormula, TextsByOperationAndOperands)
{
    struct Case {
        int operation;
        const char *first, *second, *text;
    } cases[] = {
        {kCombAnd, "EV1.1", "EV1.2", "EV1.1 & EV1.2"}, {kCombOr, "EV1.1", "EC1.1", "EV1.1 | EC1.1"},
        {kCombXor, "EC2", "EV1.2", "EC2 ^ EV1.2"},     {kCombNot, "EC1.1", "", "!EC1.1"},
        {kCombNot, "", "EV1.1", "Not Defined"},        {kCombAnd, "EV1.1", "", "Not Defined"},
        {kCombOr, "", "EV1.1", "Not Defined"},
    };
    for (const Case& c : cases) EXPECT_EQ(CombFormula(c.operation, c.first, c.second), c.text) << c.text;
    EXPECT_EQ(CombPaneSource(1023), 3);
    // The result -1 is the source number that opens the global window elsewhere in these tests.
    EXPECT_EQ(CombPaneSource(915), -1);
    EXPECT_FALSE(CombPaneSource(909));
    // Titles count sources from one, so source 1 reads "Combo 2".
    EXPECT_EQ(CombPaneTitle(1, false, false), "Combo 2");
    EXPECT_EQ(CombPaneTitle(2, true, true), "Combo 560nm");
    EXPECT_EQ(CombPaneTitle(0, true, false), "Behav Combo");
}

// Walks one combination from refusal to completion: no tracking mode, no events, one operand of an
// AND, then a NOT that needs no second operand. A new combination is accepted only once the last
// one is complete.
TEST(CombinationWindow, AddFollowsTheCompletenessRuleAndKeepsTheSourcesInStep)
{
    FakeHost host;
    PropWndComb& w = host.Window(0);
    host.Window(1);
    // At this point there are no events either, yet the first warning is C931, so the tracking
    // mode is checked before the events.
    host.mode = 0;
    EXPECT_FALSE(w.AddCombination());
    host.mode = 1;
    EXPECT_FALSE(w.AddCombination());
    EXPECT_EQ(host.warnings,
              (std::vector<std::string>{"C931 Can not add event combination since tracking mode is not selected.",
                                        "C932 Can not add event combination since no single events are defined."}));
    // Both sources get the same events, so that an operand chosen in source 0 has a counterpart
    // with the same index in source 1.
    host.AddEvents(0, 2);
    host.AddEvents(1, 2);
    ASSERT_TRUE(w.AddCombination());
    EXPECT_EQ(host.Combs(1), 1);  // kept in step
    // One add from source 0's window reports a row and a save for each source, in source order.
    EXPECT_EQ(host.rows, (std::vector<FakeHost::Save>{{3, 0, 0}, {3, 1, 0}}));
    EXPECT_EQ(host.saves, (std::vector<FakeHost::Save>{{kRecordSourceComb, 0, 0}, {kRecordSourceComb, 1, 0}}));
    EXPECT_EQ(w.SelectedCombination(), 0);
    EXPECT_EQ(w.Grid().Find(CombItem(0, kCombCategory))->Caption(), "Event Combination EC1.1");
    EXPECT_EQ(w.Grid().Find(CombItem(0, kCombFormula))->ValueText(), "Not Defined");

    // AND with one operand: the last combination is incomplete.
    w.Grid().UserChooseEnum(CombItem(0, kCombEvent1), 2);
    // Cleared so that at(0) below is the new refusal and not C931 from the start of the test.
    host.warnings.clear();
    EXPECT_FALSE(w.AddCombination());
    EXPECT_EQ(host.warnings.at(0),
              "C933 Can not add new event combination since not all events for the last combination are defined.");
    // NOT with Event 1 is complete.
    host.Comb(0, 0).name = "Mine";
    // Entry 3 of the operation list is NOT, as the formula and the model checks below confirm. It
    // hides Event 2 and turns the half-filled AND into a complete combination.
    w.Grid().UserChooseEnum(CombItem(0, kCombOperation), 3);
    EXPECT_TRUE(w.Grid().Find(CombItem(0, kCombEvent2))->IsHidden());
    EXPECT_EQ(w.Grid().Find(CombItem(0, kCombFormula))->ValueText(), "!EV1.1");
    EXPECT_TRUE(w.AddCombination());
    EXPECT_EQ(host.Combs(0), 2);
    // Refused and successful adds alike must leave the hold count at zero.
    EXPECT_EQ(host.holds, 0);

    // The operation and operands reached source 1 (its own event), not its name.
    EXPECT_EQ(host.Comb(1, 0).operation, kCombNot);
    // The operand has to point at source 1's own event with the same index. Copying source 0's
    // pointer would tie one engine's combination to an object owned by another engine.
    EXPECT_EQ(host.Comb(1, 0).operand1, host.Event(1, 0));
    EXPECT_EQ(host.Comb(1, 0).operand1Source, 1);
    // The name "Mine" was given to source 0's combination before the operation was changed, so
    // this shows that the edit carried the operation and operands across but left the name alone.
    EXPECT_NE(host.Comb(1, 0).name, "Mine");
}

TEST(CombinationWindow, AddWithDisagreeingCountsReleasesTheHoldAndSavesNothing)
{
    FakeHost host;
    host.AddEvents(0, 1);
    host.AddCombs(1, 2);  // source 1 is ahead: nothing is added there
    PropWndComb& w = host.Window(0);
    // The add still succeeds for source 0, which goes from none to one, while source 1 stays at
    // two. With the counts out of step nothing is saved, and the mismatch leaves a single log
    // line.
    ASSERT_TRUE(w.AddCombination());
    EXPECT_EQ(host.Combs(1), 2);
    EXPECT_EQ(host.holds, 0);
    EXPECT_TRUE(host.saves.empty());
    EXPECT_EQ(host.logs.size(), 1u);
}

// Entries must be resolved by their position in the list, because users can give an event a name
// that looks like a combination and the other way round. The later steps go through the refusals
// for an operand: undefined, half defined, circular, and unselected while in use.
TEST(CombinationWindow, OperandListsComeFromASideTableNotFromTypedNames)
{
    FakeHost host(1);
    // The misleading names are set before the window opens, so the first grid build already shows
    // them.
    host.AddEvents(0, 2);
    host.AddCombs(0, 3);
    host.Event(0, 0)->name = "EC 2.1";  // an event named like a combination
    host.Comb(0, 1).name = "EVENT A";   // a combination named like an event
    PropWndComb& w = host.Window(0);
    // Never itself.
    EXPECT_EQ(FakeHost::Texts(w, 1, kCombEvent1),
              (std::vector<std::string>{"Please Select", "EC 2.1 (EV1.1)", "Event 1.2 (EV1.2)", "Comb 1.1 (EC1.1)",
                                        "Comb 1.3 (EC1.3)"}));
    EXPECT_EQ(w.OperandOfEntry(1, 2), (CombOperand{kEventKindTrack, 0, 0}));
    // Combination 0 leaves itself out of its own list, so after the placeholder (1) and two events
    // (2 and 3), entry 4 is EC1.2, which has index 1.
    EXPECT_EQ(w.OperandOfEntry(0, 4), (CombOperand{kEventKindSourceCombination, 0, 1}));
    // The placeholder and a value beyond the end of the list both resolve to no operand.
    EXPECT_FALSE(w.OperandOfEntry(0, 1));
    EXPECT_FALSE(w.OperandOfEntry(0, 99));

    w.Grid().UserChooseEnum(CombItem(2, kCombEvent1), FakeHost::Entry(w, 2, kCombEvent1, "EC 2.1 (EV1.1)"));
    EXPECT_EQ(host.Comb(0, 2).operand1Type, kEventKindTrack);
    EXPECT_EQ(host.Comb(0, 2).operand1Index, 0);

    // A combination operand must be complete: EC1.2 has none yet.
    w.Grid().UserChooseEnum(CombItem(2, kCombEvent2), FakeHost::Entry(w, 2, kCombEvent2, "EVENT A (EC1.2)"));
    EXPECT_EQ(host.warnings.at(0),
              "Combination event EC1.2 cannot be used in other combination events, since its own events are "
              "undefined. Please select events for the combination event EC1.2 first.");
    // A refusal must leave the model untouched and put the grid's choice back to the placeholder,
    // so the two cannot disagree.
    EXPECT_EQ(host.Comb(0, 2).operand2, nullptr);
    EXPECT_EQ(w.Grid().Find(CombItem(2, kCombEvent2))->GetEnum(), 1);

    // Complete EC1.2 as NOT EC1.3, then EC1.3 may not take EC1.2: a cycle.
    w.Grid().UserChooseEnum(CombItem(1, kCombOperation), 3);
    w.Grid().UserChooseEnum(CombItem(1, kCombEvent1), FakeHost::Entry(w, 1, kCombEvent1, "Comb 1.3 (EC1.3)"));
    // EC1.3 is still a two-sided operation holding only EV1.1, so this warning speaks of the
    // second event and not of both.
    ASSERT_EQ(host.warnings.size(), 2u);  // EC1.3 has its first event only
    EXPECT_NE(host.warnings[1].find("since its second event is undefined"), std::string::npos);
    host.Comb(0, 2).operand2 = host.Event(0, 1);  // EC1.3 complete
    // The same choice that was just refused now goes through. Setting the operand pointer alone
    // was enough to make EC1.3 complete.
    w.Grid().UserChooseEnum(CombItem(1, kCombEvent1), FakeHost::Entry(w, 1, kCombEvent1, "Comb 1.3 (EC1.3)"));
    EXPECT_EQ(host.Comb(0, 1).operand1, &host.Comb(0, 2));
    EXPECT_EQ(w.Grid().Find(CombItem(1, kCombFormula))->ValueText(), "!EC1.3");
    // As a NOT over EV1.1, EC1.3 is still complete, so the refusal that follows can only come from
    // the cycle EC1.3, EC1.2, EC1.3.
    host.Comb(0, 2).operation = kCombNot;
    w.Grid().UserChooseEnum(CombItem(2, kCombEvent1), FakeHost::Entry(w, 2, kCombEvent1, "EVENT A (EC1.2)"));
    ASSERT_EQ(host.warnings.size(), 3u);
    EXPECT_NE(host.warnings[2].find("since it depends on combination event EC1.3 itself"), std::string::npos);
    // The refused choice leaves the earlier operand, the tracking event EV1.1, in place.
    EXPECT_EQ(host.Comb(0, 2).operand1Type, kEventKindTrack);

    // EC1.3 is EC1.2's operand: its Event 1 may not be unselected.
    w.Grid().UserChooseEnum(CombItem(2, kCombEvent1), 1);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(host.warnings.at(3).rfind("Cannot unselect \"Event 1\" item", 0), 0u);
    EXPECT_NE(host.Comb(0, 2).operand1, nullptr);
}

TEST(CombinationWindow, ValueChangesRefuseBadNamesAndShowNoChoiceForAnUnlistedPulse)
{
    FakeHost host(1);
    host.AddEvents(0, 1);
    host.AddCombs(0, 2);
    // A duration that the list does not offer has to show as 0, no entry chosen, instead of being
    // passed off as a listed one.
    host.Comb(0, 0).pulseDuration = 0.3;
    host.Event(0, 0)->name = "Entered";
    host.Comb(0, 1).name = "Other";
    PropWndComb& w = host.Window(0);
    EXPECT_EQ(w.Grid().Find(CombItem(0, kCombPulseDuration))->GetEnum(), 0);
    EXPECT_TRUE(w.Grid().Find(CombItem(0, kCombSignalType))->IsHidden());  // no output line

    // A name must be unique among tracking events and combinations alike, so one name of each sort
    // is tried. Each refusal warns once and restores the old name in the model and in the grid.
    for (const char* name : {"Entered", "Other"}) {
        host.warnings.clear();
        w.Grid().UserCommitText(CombItem(0, kCombName), name);
        EXPECT_EQ(host.warnings.size(), 1u) << name;
        EXPECT_EQ(host.Comb(0, 0).name, "Comb 1.1");
        EXPECT_EQ(w.Grid().Find(CombItem(0, kCombName))->ValueText(), "Comb 1.1");
    }
    w.Grid().UserCommitText(CombItem(0, kCombName), "Both");
    EXPECT_EQ(host.Comb(0, 0).name, "Both");
}

TEST(CombinationWindow, TheOutputListNamesTheBoxsOutputsInAscendingNumber)
{
    SimulatedTriggerBox box;  // outlives the engines, which release their lines
    FakeHost host(1);
    // The box has to be in the context before the window opens, since the output list is filled
    // from it.
    host.context.SetTriggerBox(&box);
    host.AddEvents(0, 1);
    host.AddCombs(0, 1);
    PropWndComb& w = host.Window(0);
    const std::vector<std::string> texts = FakeHost::Texts(w, 0, kCombOutput);
    // Twelve outputs plus one leading entry, which is why texts[n] below is the text of output n.
    ASSERT_EQ(texts.size(), 13u);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(texts[static_cast<std::size_t>(n)],
                  "Digital Output " + std::to_string(n) + (n <= 6 ? " (HT)" : " (LT)"));
    // Output 1 is line 6 of the box.
    w.Grid().UserChooseEnum(CombItem(0, kCombOutput), FakeHost::Entry(w, 0, kCombOutput, "Digital Output 1 (HT)"));
    EXPECT_EQ(host.Comb(0, 0).outputLine, 6);
}

// A delete removes the combination from both sources, so the guards of both are checked before
// either is touched. A late refusal would leave the sources with different counts.
TEST(CombinationWindow, DeleteChecksTheGuardsOfEveryTrackingSourceFirst)
{
    FakeHost host;
    for (int s = 0; s < 2; ++s) {
        host.AddEvents(s, 1);
        host.AddCombs(s, 3);
    }
    // Only source 1's third combination uses its first.
    host.Comb(1, 2).operand1 = &host.Comb(1, 0);
    // An operand is described by its pointer together with type, source and index, so a hand-made
    // link fills in all four.
    host.Comb(1, 2).operand1Type = kEventKindSourceCombination;
    host.Comb(1, 2).operand1Source = 1;
    host.Comb(1, 2).operand1Index = 0;
    PropWndComb& w = host.Window(0);
    w.SelectCombination(0);
    EXPECT_FALSE(w.DeleteSelectedCombination());
    // The message counts from one: the user is index 2 in source 1 and is reported as #3, although
    // source 0's third combination has no such operand.
    EXPECT_EQ(host.warnings.at(0),
              "Cannot delete selected combination event, since it is included into the Combination Event #3 of each "
              "video source.");
    EXPECT_EQ(host.Combs(0), 3);
    EXPECT_EQ(host.Combs(1), 3);

    // A global combination naming source 0's second.
    host.AddGlobals(1);
    host.Global(0).operand2 = &host.Comb(0, 1);
    host.Global(0).operand2Type = kEventKindSourceCombination;
    host.Global(0).operand2Source = 0;
    host.Global(0).operand2Index = 1;
    w.SelectCombination(1);
    EXPECT_FALSE(w.DeleteSelectedCombination());
    EXPECT_EQ(host.warnings.at(1),
              "Cannot delete selected combination event, since it is included into the Global Combination Event #1.");

    w.RebuildGrid();
    // The third combination of source 1 uses another one but is not used itself, so nothing stands
    // in the way of deleting it.
    w.SelectCombination(2);
    ASSERT_TRUE(w.DeleteSelectedCombination());
    EXPECT_EQ(host.Combs(0), 2);
    EXPECT_EQ(host.Combs(1), 2);
    // One experiment save covers the delete in both sources.
    EXPECT_EQ(host.experimentSaves, 1);
    EXPECT_EQ(host.holds, 0);
    EXPECT_EQ(w.SelectedCombination(), -1);
    EXPECT_EQ(host.rows, (std::vector<FakeHost::Save>{{-3, 0, 2}, {-3, 1, 2}}));
}

// Each case changes a single input from its default, so each condition must be enough to block the
// key by itself, in a source's window and in the global one.
TEST(CombinationWindow, TheDeleteKeyDeletesNothingWhileAnySourceRecordsOrWillSoon)
{
    struct Case {
        const char* what;
        SceneEditInputs inputs;
    } refused[] = {
        {"armed", {.armed = true}},
        {"all recording", {.allRecording = true}},
        {"another source records", {.sceneEditAllowed = false}},
        {"slot 0 prepares", {.recorderPrepared = true}},
        {"another source's recorder", {.anyRecorderBusy = true}},
    };
    for (bool global : {false, true}) {
        FakeHost host;
        host.AddEvents(0, 1);
        host.AddCombs(0, 1);
        host.AddCombs(1, 1);
        host.AddGlobals(1);
        PropWndComb& w = host.Window(global ? -1 : 0);
        const auto count = [&] {
            // For the source window the count is read from source 1, not from the window's own
            // source 0, so the final delete also shows that the other source followed.
            return global ? static_cast<int>(host.context.events.globalCombinations.size()) : host.Combs(1);
        };
        // Selected once for all cases, so a refused key must also leave the selection in place for
        // the last step to work.
        w.SelectCombination(0);
        for (const Case& c : refused) {
            host.inputs = c.inputs;
            w.OnDeleteKey();
            EXPECT_EQ(count(), 1) << c.what << (global ? " (global)" : "");
        }
        host.inputs = {};
        // With the default inputs the same key deletes, which shows that the refusals above came
        // from the inputs.
        w.OnDeleteKey();
        EXPECT_EQ(count(), 0) << global;
    }
}

TEST(GlobalCombinationWindow, ANameTypedPastFiftyCharactersBeepsAndIsCut)
{
    FakeHost host;
    host.AddGlobals(1);
    PropWndComb& g = host.Window(-1);
    const std::string fifty(50, 'n');
    // Exactly fifty characters is still within the limit; the fifty-first is the first to beep and
    // be dropped.
    g.Grid().UserTypeText(CombItem(0, kCombName), fifty);
    EXPECT_EQ(host.beeps, 0);
    g.Grid().UserTypeText(CombItem(0, kCombName), fifty + "x");
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(g.Grid().Find(CombItem(0, kCombName))->EditText(), fifty);
}

TEST(GlobalCombinationWindow, OperandsFromEverySourceAndDeleteRenumbers)
{
    FakeHost host;
    host.AddEvents(0, 1);
    host.AddEvents(1, 1);
    host.AddCombs(1, 1);
    host.AddGlobals(4);
    PropWndComb& g = host.Window(-1);
    // The list runs source by source, events before combinations, and then the global ones. EC2 is
    // absent because the list belongs to it.
    EXPECT_EQ(FakeHost::Texts(g, 1, kCombEvent1),
              (std::vector<std::string>{"Please Select", "Event 1.1 (EV1.1)", "Event 2.1 (EV2.1)", "Comb 2.1 (EC2.1)",
                                        "Comb. 1 (EC1)", "Comb. 3 (EC3)", "Comb. 4 (EC4)"}));
    g.Grid().UserChooseEnum(CombItem(0, kCombEvent1), FakeHost::Entry(g, 0, kCombEvent1, "Event 2.1 (EV2.1)"));
    EXPECT_EQ(host.Global(0).operand1Source, 1);
    EXPECT_EQ(host.Global(0).operand1, host.Event(1, 0));
    // Saves of a global combination carry -1 as their source.
    EXPECT_EQ(host.saves.back(), (FakeHost::Save{kRecordGlobalComb, -1, 0}));
    // An incomplete per-source AND: its second event is undefined.
    host.Comb(1, 0).operand1 = host.Event(1, 0);
    g.Grid().UserChooseEnum(CombItem(0, kCombEvent2), FakeHost::Entry(g, 0, kCombEvent2, "Comb 2.1 (EC2.1)"));
    EXPECT_NE(
        host.warnings.at(0).find("EC2.1 cannot be used in other combination events, since its second event is "
                                 "undefined. Please select the second event for the combination event EC2.1 first"),
        std::string::npos);

    // The fourth is an operand of the first; deleting the second renumbers it.
    host.Global(0).operand2 = &host.Global(3);
    host.Global(0).operand2Type = kEventKindGlobalCombination;
    host.Global(0).operand2Index = 3;
    g.SelectCombination(3);
    // EC4 is now an operand of EC1, so it may not go.
    EXPECT_FALSE(g.DeleteSelectedCombination());
    g.SelectCombination(1);
    ASSERT_TRUE(g.DeleteSelectedCombination());
    // The delete must have released the engines' locks by the time it returns.
    for (auto& e : host.engines) EXPECT_FALSE(e->Lock().HeldByCurrentThread());
    ASSERT_EQ(host.context.events.globalCombinations.size(), 3u);
    // Removing index 1 moves the old index 3 down to 2. The stored operand index has to follow,
    // and the pointer must still refer to the same object at its new place.
    EXPECT_EQ(host.Global(0).operand2Index, 2);
    EXPECT_EQ(host.Global(0).operand2, &host.Global(2));
    EXPECT_EQ(g.Grid().TopItems().size(), 3u);
}

}  // namespace
}  // namespace brennot::properties
