/*
 * Checks how combinations (and, or, not, xor over other events) get their truth, count their time
 * and drive digital output lines. The first test evaluates hand-built combinations alone; the
 * others use the engine, context and output box of EventEngineTest, set the active flags by hand
 * or send a frame, and then read the event state and the box. Source combinations belong to one
 * engine, while global ones live in the shared context and may point into several engines. Engine
 * state is mostly touched under that engine's lock, and the global list under the lock of
 * context.events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/channel/EventTestFixture.h"
#include "engine/channel/events/GlobalEventOps.h"

namespace brennot::test {
namespace {

// Fills in only the operation and the operands, and keeps the operands as plain pointers, so the
// events passed in must outlive the combination.
HZN_EventComb Comb(int operation, HZN_TrackEventBasic* a, HZN_TrackEventBasic* b)
{
    HZN_EventComb c;
    c.operation = operation;
    c.operand1 = a;
    c.operand2 = b;
    return c;
}

TEST(CombinationTest, TruthFromTheLeaves)
{
    HZN_TrackEvent on, off;
    on.computeBasic.active = true;
    // An inner combination whose stored flag is stale: it is recomputed.
    HZN_EventComb innerOr = Comb(kCombOr, &on, &off);
    // If this stored flag were trusted, the "nested" row would give false; recomputed, innerOr is
    // true because one of its operands is active.
    innerOr.computeBasic.active = false;
    HZN_EventComb notOff = Comb(kCombNot, &off, nullptr);
    HZN_EventComb self = Comb(kCombOr, nullptr, &off);
    self.operand1 = &self;  // a damaged settings file can make a cycle
    struct Case {
        const char* what;
        HZN_EventComb comb;
        bool result;
    };
    // A missing operand makes the result false even where the other one would decide it: "or
    // missing" is false with an active first operand. Not reads only the first operand, so "not
    // missing" is false although a second one is set. The "cycle" row must also come to an end,
    // since self leads back to itself.
    const Case cases[] = {
        {"and", Comb(kCombAnd, &on, &off), false},
        {"and both", Comb(kCombAnd, &on, &on), true},
        {"or", Comb(kCombOr, &on, &off), true},
        {"or none", Comb(kCombOr, &off, &off), false},
        {"not on", Comb(kCombNot, &on, nullptr), false},
        {"not off", Comb(kCombNot, &off, nullptr), true},
        {"xor", Comb(kCombXor, &on, &off), true},
        {"xor both", Comb(kCombXor, &on, &on), false},
        {"and missing", Comb(kCombAnd, &on, nullptr), false},
        {"or missing", Comb(kCombOr, &on, nullptr), false},
        {"xor missing", Comb(kCombXor, nullptr, &on), false},
        {"not missing", Comb(kCombNot, nullptr, &off), false},
        {"unknown operation", Comb(7, &on, &on), false},
        {"nested", Comb(kCombAnd, &innerOr, &notOff), true},
        {"cycle", Comb(kCombAnd, &self, &on), false},
    };
    for (const Case& c : cases) {
        // The rows are const, so the kind is set on a copy. Its operand pointers still lead to the
        // same shared events, and a new evaluator per row keeps results from carrying over.
        HZN_EventComb comb = c.comb;
        comb.kind = kEventKindSourceCombination;
        events::CombinationEvaluator evaluator;
        EXPECT_EQ(evaluator.Evaluate(&comb), c.result) << c.what;
    }
}

TEST_F(EventEngineTest, SourceCombinationsKeepTimeForwardAndDriveTheirLine)
{
    HZN_TrackEvent *a, *b;
    HZN_EventComb* c;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        a = engine->Events().AddTrackEvent().Get();
        b = engine->Events().AddTrackEvent().Get();
        c = engine->Events().Combinations().AddComboEvent().Get();
        EXPECT_EQ(c->name, "Comb 1.1");
        EXPECT_EQ(c->kind, kEventKindSourceCombination);
        c->operation = kCombAnd;
        c->operand1 = a;
        c->operand2 = b;
        engine->Events().Params().SetCombEventSignalType(0, kSignalLevel);
        engine->Events().Params().SetCombEventOutputLine(0, 8);
    }
    // Drops the calls made while the line was being set up, so the log compared below holds only
    // what the evaluations caused.
    box.ClearCallLog();
    a->computeBasic.active = true;
    b->computeBasic.active = true;
    std::lock_guard<ChannelEngine> guard(*engine);
    // Times: first true frame adds 0; a seek back adds nothing.
    const double times[] = {1.0, 2.0, 1.5, 2.5};
    // The time has to be set before each evaluation, because EvaluateSourceCombinations takes no
    // time of its own.
    for (double t : times) {
        engine->Events().Evaluation().SetEventTime(t);
        engine->Events().Evaluation().EvaluateSourceCombinations();
    }
    EXPECT_TRUE(c->computeBasic.active);
    // Four true frames in a row are one occurrence: only the change from inactive to active
    // counts.
    EXPECT_EQ(c->computeBasic.occurrences, 1);
    // The frames add 0, 1.0, 0 and 1.0. The last step is measured from the seek target 1.5, not
    // from the highest time 2.0, which would give 1.5 in total.
    EXPECT_NEAR(c->computeBasic.totalTime, 2.0, 1e-12);
    b->computeBasic.active = false;
    engine->Events().Evaluation().SetEventTime(3.0);
    engine->Events().Evaluation().EvaluateSourceCombinations();
    engine->Events().Evaluation().SetEventTime(3.5);
    engine->Events().Evaluation().EvaluateSourceCombinations();  // every false frame holds the level low
    EXPECT_FALSE(c->computeBasic.active);
    // The line is started once for the four true frames, while both false frames, at 3.0 and 3.5,
    // send an end.
    EXPECT_EQ(box.CallLog(),
              (std::vector<Logged>{{Call::kStart, 8, 0}, {Call::kEndLevel, 8, 0}, {Call::kEndLevel, 8, 0}}));
    // A missing operand makes it inactive and leaves the line alone.
    box.ClearCallLog();
    // The event behind b is made active again, so the missing pointer is the only reason for the
    // inactive result. Unlike a plain false result, it sends no end to the line.
    c->operand2 = nullptr;
    b->computeBasic.active = true;
    engine->Events().Evaluation().EvaluateSourceCombinations();
    EXPECT_FALSE(c->computeBasic.active);
    EXPECT_TRUE(box.CallLog().empty());
}

// No line stays up once its owner is not active: a false level combination
// lowers a line that something else left high, and a reset (every recording
// start) lowers the lines of the events and combinations it ends.
TEST_F(EventEngineTest, NoLevelLineStaysUpWhileItsOwnerIsInactive)
{
    HZN_TrackEvent *zone, *never;
    HZN_EventComb *notNever, *both;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        zone = engine->Events().AddTrackEvent().Get();
        zone->zoneIndex = 0;
        zone->timeThreshold = 1;
        ASSERT_TRUE(engine->Events().Params().SetEventOutputLine(0, 3));
        engine->Events().Params().SetEventSignalType(0, kSignalLevel);
        never = engine->Events().AddTrackEvent().Get();  // zone -1: never active
        notNever = engine->Events().Combinations().AddComboEvent().Get();
        notNever->operation = kCombNot;
        notNever->operand1 = never;
        ASSERT_TRUE(engine->Events().Params().SetCombEventOutputLine(0, 8));
        engine->Events().Params().SetCombEventSignalType(0, kSignalLevel);
        both = engine->Events().Combinations().AddComboEvent().Get();
        both->operation = kCombAnd;
        both->operand1 = zone;
        both->operand2 = never;
        ASSERT_TRUE(engine->Events().Params().SetCombEventOutputLine(1, 9));
        engine->Events().Params().SetCombEventSignalType(1, kSignalLevel);
    }
    {
        std::lock_guard<platform::RecursiveLock> lock(box.Lock());
        // Raised directly at the box, past the event engine, so no combination has a record of
        // having started it.
        box.StartDigitalOutput(9);  // left high from before
    }
    Frame(kZoneX[0], kY);
    EXPECT_TRUE(box.IsOutputOn(3));
    EXPECT_TRUE(box.IsOutputOn(8));
    EXPECT_FALSE(box.IsOutputOn(9)) << "a false combination holds its level low";
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Events().ResetEventStates();
    }
    EXPECT_FALSE(zone->computeBasic.active);
    EXPECT_FALSE(box.IsOutputOn(3));
    EXPECT_FALSE(box.IsOutputOn(8));
    // The next frame starts them again from their reset state.
    Frame(kZoneX[0], kY);
    EXPECT_TRUE(box.IsOutputOn(3));
    EXPECT_TRUE(box.IsOutputOn(8));
    // The count is 1 and not 2, because the reset cleared the occurrence from the first frame.
    EXPECT_EQ(zone->computeBasic.occurrences, 1);
}

TEST_F(EventEngineTest, SourceCombinationsRunOnlyInModesFiveToSeven)
{
    HZN_EventComb* c;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        auto a = engine->Events().AddTrackEvent();
        a->computeBasic.active = true;
        c = engine->Events().Combinations().AddComboEvent().Get();
        // Not of an inactive event is true whenever it is evaluated, so the active flag shows
        // directly whether the evaluation ran in a mode.
        c->operation = kCombNot;
        c->operand1 = engine->Events().AddTrackEvent().Get();  // never active
    }
    for (ProcessingMode mode : {ProcessingMode::kBasic, ProcessingMode::kCamera, ProcessingMode::kStandard}) {
        std::lock_guard<ChannelEngine> guard(*engine);
        // Clears the result of the previous mode; otherwise an active flag left from kCamera would
        // let kStandard pass without being evaluated.
        c->computeBasic.Reset();
        engine->Source().SetProcessingMode(mode);
        engine->Events().Evaluation().EvaluateEventsAt(1.0);
        EXPECT_EQ(static_cast<bool>(c->computeBasic.active), mode != ProcessingMode::kBasic) << static_cast<int>(mode);
    }
}

// Two engines of one program, a global combination of one event of each.
class GlobalCombinationTest : public EventEngineTest {
protected:
    // Adds a second engine with index 1 on the same context, and then a global "or" whose operands
    // are the first track event of each engine.
    void SetUp() override
    {
        EventEngineTest::SetUp();
        second = std::make_unique<ChannelEngine>(context);
        ASSERT_TRUE(second->Init(1, kW, kH));
        {
            std::lock_guard<ChannelEngine> guard(*second);
            second->Source().SetSourceKind(kInputFile);
            second->Source().SetProcessingMode(ProcessingMode::kCamera);
        }
        // The locks are taken in the order first engine, second engine, global events. Code that
        // needs several of them should keep to one order, or two threads can each wait for the
        // other.
        std::lock_guard<ChannelEngine> g0(*engine);
        std::lock_guard<ChannelEngine> g1(*second);
        std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
        comb = context.events.AddGlobalComboEvent();
        comb->operation = kCombOr;
        comb->operand1 = engine->Events().AddTrackEvent().Get();
        // The source is the index of the engine that owns the operand, and the type is its kind;
        // they go with the pointer and have to match it.
        comb->operand1Source = 0;
        comb->operand1Type = kEventKindTrack;
        comb->operand2 = second->Events().AddTrackEvent().Get();
        comb->operand2Source = 1;
        comb->operand2Type = kEventKindTrack;
        // Only the second operand is active, which is enough for "or": the combination is true
        // without a frame being processed.
        second->Events().GetEvent(0)->computeBasic.active = true;
    }
    // The second engine goes before the base class takes down what both share. One test has
    // already shut it down by then, so Shutdown has to accept a second call.
    void TearDown() override
    {
        if (second) second->Shutdown();
        second.reset();
        EventEngineTest::TearDown();
    }
    std::unique_ptr<ChannelEngine> second;
    // Points into the list held by context.events, so it must not be used once that combination
    // has been removed.
    HZN_EventComb* comb = nullptr;
};

TEST_F(GlobalCombinationTest, ExactlyTheOwnerEvaluatesThemOncePerFrame)
{
    struct Case {
        int owner;
        bool firstOwns, secondOwns;
        int occurrences;
    };
    // The owner is an engine index, and -1 means that no engine owns the global combinations, so
    // nothing may be counted.
    const Case cases[] = {{0, true, false, 1}, {1, false, true, 1}, {-1, false, false, 0}};
    for (const Case& c : cases) {
        context.events.SetGlobalOwnerQuery([&c] { return c.owner; });
        {
            std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
            // Without this the occurrences and times of the previous owner would add up with those
            // of the next.
            comb->ResetState();
        }
        for (int f = 1; f <= 3; ++f) {
            // Both engines evaluate every frame, but only the owner may touch the global
            // combination.
            for (ChannelEngine* e : {engine.get(), second.get()}) {
                std::lock_guard<ChannelEngine> guard(*e);
                e->Events().Evaluation().EvaluateEventsAt(f / 30.0);
            }
        }
        for (ChannelEngine* e : {engine.get(), second.get()}) {
            std::lock_guard<ChannelEngine> guard(*e);
            EXPECT_EQ(e->Events().Evaluation().IsGlobalCombinationOwner(),
                      e == engine.get() ? c.firstOwns : c.secondOwns)
                << c.owner;
        }
        EXPECT_EQ(comb->computeBasic.occurrences, c.occurrences) << c.owner;
        // Three frames span two intervals: the first true frame adds 0 and the next two add 1/30
        // each.
        EXPECT_NEAR(comb->computeBasic.totalTime, c.occurrences ? 2.0 / 30.0 : 0.0, 1e-12) << c.owner;
    }
    // The last query refers to an element of cases, which ends with this test body, so it is
    // removed before TearDown shuts the engines down.
    context.events.SetGlobalOwnerQuery({});
}

TEST_F(GlobalCombinationTest, RemovalReleasesTheLineAndNoOperandOutlivesItsEngine)
{
    ASSERT_TRUE(SetGlobalComboOutput(context, 0, 9));
    EXPECT_FALSE(SetGlobalComboOutput(context, 0, 12));
    EXPECT_TRUE(box.IsOutputInUse(9));
    EXPECT_EQ(box.GetDigitalOutputMode(9), kSignalPulse);
    SetGlobalComboSignalType(context, 0, kSignalLevel);
    // Changing the signal type programs the line already assigned again, from pulse to level.
    EXPECT_EQ(box.GetDigitalOutputMode(9), kSignalLevel);
    {
        std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
        // A second combination, so that the removal below leaves one for the shutdown to clear.
        context.events.AddGlobalComboEvent();
    }
    // The second engine goes: the combination keeps no pointer into it.
    second->Shutdown();
    // Only the pointer into the engine that was shut down is cleared; the operand in the first
    // engine stays.
    EXPECT_EQ(comb->operand2, nullptr);
    EXPECT_NE(comb->operand1, nullptr);
    box.ClearCallLog();
    RemoveGlobalComboEvent(context, 0);
    EXPECT_EQ(box.CallLog(), (std::vector<Logged>{{Call::kReset, 9, 0}}));
    EXPECT_FALSE(box.IsOutputInUse(9));
    {
        std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
        EXPECT_EQ(context.events.GlobalComboCount(), 1);
    }
    // Shutting down channel 0 switches the outputs off and removes the rest.
    engine->Shutdown();
    std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
    EXPECT_EQ(context.events.GlobalComboCount(), 0);
}

TEST_F(GlobalCombinationTest, ResettingAllEventsClearsEverySourceAndTheGlobalCombinations)
{
    std::vector<HZN_TrackEventBasic*> running;
    {
        std::lock_guard<ChannelEngine> first(*engine);
        std::lock_guard<ChannelEngine> guard(*second);
        // One of each sort: a track event of either engine, a source combination and the global
        // combination. The guards end with this block, before ResetAllEvents is called.
        running = {engine->Events().GetEvent(0).Get(), second->Events().GetEvent(0).Get(),
                   second->Events().Combinations().AddComboEvent().Get(), comb};
    }
    for (const bool outputs : {false, true}) {
        SCOPED_TRACE(outputs);
        for (HZN_TrackEventBasic* e : running) {
            // Set again in each pass, because the first reset has already cleared them.
            e->computeBasic.active = true;
            e->computeBasic.occurrences = 3;
        }
        box.ClearCallLog();
        // The flag decides only what happens to the output lines; the states are cleared in both
        // passes.
        ResetAllEvents(context, outputs);
        for (const HZN_TrackEventBasic* e : running) {
            EXPECT_FALSE(e->computeBasic.active) << e->shortName;
            EXPECT_EQ(e->computeBasic.occurrences, 0) << e->shortName;
        }
        // The lines are stopped and programmed again only when asked, once.
        const auto log = box.CallLog();
        // One stop for the whole box, even though two engines are reset.
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const Logged& l) { return l.call == Call::kStopAll; }),
                  outputs ? 1 : 0);
    }
}

TEST_F(GlobalCombinationTest, NamesAndOutputLinesAreCheckedAcrossSources)
{
    {
        std::lock_guard<ChannelEngine> g1(*second);
        second->Events().Combinations().AddComboEvent();
        second->Events().Params().SetCombEventOutputLine(0, 3);
        second->Events().Combinations().AddComboEvent();
        second->Events().Combinations().AddComboEvent();
    }
    std::string message;
    // Editing combination 2 of source 1: combination 0 of source 1 has line 3.
    EXPECT_TRUE(IsOutputLineInUse(context, 3, 2, kEventKindSourceCombination, 1, &message));
    EXPECT_EQ(message,
              "\"Digital Output 10 (LT)\" cannot be used, since it is already in use by Combination Event "
              "\"Comb 2.1\" (EC2.1)");
    EXPECT_FALSE(IsOutputLineInUse(context, 3, 0, kEventKindSourceCombination, 1, &message));  // itself
    EXPECT_FALSE(IsOutputLineInUse(context, 4, 2, kEventKindSourceCombination, 1, &message));
    EXPECT_FALSE(IsOutputLineInUse(context, 3, 0, kEventKindInput, 1, &message));
    {
        std::lock_guard<ChannelEngine> g0(*engine);
        engine->Events().Params().SetEventOutputLine(0, 7);
    }
    EXPECT_TRUE(IsOutputLineInUse(context, 7, 2, kEventKindSourceCombination, 1, &message));
    EXPECT_EQ(message,
              "\"Digital Output 2 (HT)\" cannot be used, since it is already in use by Event \"Event 1.1\" (EV1.1)");

    // Index 2 asks for the name that combination 0 of the same source already has.
    EXPECT_FALSE(IsEventNameUnique(context, 1, 2, "Comb 2.1", kEventKindSourceCombination));
    EXPECT_TRUE(IsEventNameUnique(context, 1, 0, "Comb 2.1", kEventKindSourceCombination));  // its own name
    // This name is taken by the global combination made in SetUp, so a track event of source 0
    // cannot have it, while an input event can.
    EXPECT_FALSE(IsEventNameUnique(context, 0, 0, "Comb. 1", kEventKindTrack));
    EXPECT_TRUE(IsEventNameUnique(context, 0, 0, "comb. 1", kEventKindTrack));  // case counts
    EXPECT_TRUE(IsEventNameUnique(context, 0, 0, "Comb. 1", kEventKindInput));
}

}  // namespace
}  // namespace brennot::test
