/*
 * Walks a scripted animal through three zones frame by frame and checks how an event that targets
 * a zone sequence starts, completes, breaks and is recorded. SequenceTest::SetUp adds one sequence
 * and one event to a new engine; the walks drive the evaluation through the fixture's Frame, and
 * the outcome is read from the event's counters, the posted messages and the trigger box's call
 * log. Two further tests cover sequence numbering and the fate of zone references when zones are
 * deleted or added. Frame takes the engine lock itself, so the walks run with no guard held.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "engine/channel/EngineConstants.h"
#include "engine/channel/EventTestFixture.h"
#include "engine/events/HZN_ZoneSeq.h"
#include "engine/tracking/HZN_OneRat.h"

namespace brennot::test {
namespace {

constexpr std::uint32_t kBroken = engine_message::kEventEnded;
constexpr std::uint32_t kAtExit = engine_message::kSequenceCompletedAtExit;

// A sequence event over zones 0, 1, 2 on output line 5; zones need 10 frames.
class SequenceTest : public EventEngineTest {
public:
    void SetUp() override
    {
        // The base builds a new engine and has released its lock on return, so the lock is taken
        // again for the sequence and the event.
        EventEngineTest::SetUp();
        std::lock_guard<ChannelEngine> guard(*engine);
        auto s = engine->Events().AddZoneSequence();
        s->zones = {0, 1, 2};
        event = engine->Events().AddTrackEvent().Get();
        // With this target, zoneIndex is the index of a sequence and not of a zone; 0 is the
        // sequence just added.
        event->target = kTargetSequence;
        event->zoneIndex = 0;
        event->activeLed = 0;
        ASSERT_TRUE(engine->Events().Params().SetEventOutputLine(0, 5));
        // The box is a fixture member and outlives the engines a test builds in a loop, so calls
        // logged during setup or by an earlier case must not count for the next path.
        box.ClearCallLog();
    }
    // n frames in zone z (moving 1 px per frame), in a gap at x, or lost.
    void In(int z, int n) { Walk(kZoneX[z] - 20.0f, 1.0f, n); }
    // A step of 0 keeps the animal at one x. The zones span 100 to 200, 300 to 400 and 500 to 600,
    // so the 250, 450 and 620 used below lie outside all three.
    void Gap(float x, int n) { Walk(x, 0.0f, n); }
    void Lost(int n) { Walk(-1.0f, 0.0f, n, false); }

    // Refers to an event of the current engine. SetUp replaces that engine, so the pointer must be
    // fetched again and not kept across the call.
    HZN_TrackEvent* event = nullptr;
};

TEST_F(SequenceTest, Scenarios)
{
    struct Case {
        const char* what;
        std::function<void(SequenceTest&)> path;
        int occurrences;
        std::vector<std::uint32_t> messages;
        std::vector<Call> calls;
        int totalFrames;
    };
    // Thirty frames that bring a run to the point where zone 2 is expected: both visits last 12
    // frames, over the threshold of 10.
    auto toZone2 = [](SequenceTest& t) {
        t.In(0, 12);
        t.Gap(250.0f, 3);
        t.In(1, 12);
        t.Gap(450.0f, 3);
    };
    const Case cases[] = {
        // The run starts when zone 0 is confirmed and completes when zone 2
        // is; the output runs while the animal stays in zone 2. The frame in
        // which it leaves zone 2 still counts.
        {"completion",
         [&](SequenceTest& t) {
             // The time counts from the first frame in zone 0, not from its confirmation: 12 + 3 +
             // 12 + 3 + 12 frames plus the first gap frame make 43. The other two gap frames add
             // nothing.
             toZone2(t);
             t.In(2, 12);
             t.Gap(620.0f, 3);
         },
         1,
         {},
         {Call::kStart, Call::kStop, Call::kDuration},
         43},
        // Leaving zone 2 on the frame its dwell reaches 10 frames completes
        // the run, with that frame.
        {"completion at exit",
         [&](SequenceTest& t) {
             toZone2(t);
             // Nine frames are one short of the threshold, and the first gap frame is the tenth.
             // No kStart is expected, since the animal is already out of zone 2 when the run
             // completes.
             t.In(2, 9);
             t.Gap(620.0f, 2);
         },
         1,
         {kAtExit},
         {Call::kStop, Call::kDuration},
         31},
        // A visit to zone 1 shorter than its threshold breaks the run and
        // takes the run's time off the totals.
        {"short visit",
         [](SequenceTest& t) {
             t.In(0, 12);
             t.Gap(250.0f, 3);
             t.In(1, 5);
             t.Gap(250.0f, 2);
         },
         0,
         {kBroken},
         {},
         0},
        // Zone 2 entered for its threshold while zone 1 is expected.
        {"wrong zone",
         [](SequenceTest& t) {
             t.In(0, 12);
             t.Gap(250.0f, 3);
             t.In(2, 12);
         },
         0,
         {kBroken},
         {},
         0},
        // Lost for the interrupt delay (5 s) during a run.
        {"loss",
         [](SequenceTest& t) {
             t.In(0, 12);
             // 200 frames at 30 per second last about 6.7 s, so the 5 s delay runs out within the
             // walk.
             t.Lost(200);
         },
         0,
         {kBroken},
         {Call::kStop, Call::kDuration},
         0},
        // Lost after completion: the run stays counted, no message.
        {"loss after completion",
         [&](SequenceTest& t) {
             toZone2(t);
             t.In(2, 12);
             // The total is the 42 frames walked before the loss. It is one less than in plain
             // completion because no exit frame follows.
             t.Lost(200);
         },
         1,
         {},
         {Call::kStart, Call::kStop, Call::kDuration},
         42},
        // Separate short visits to the first zone add up.
        {"first zone visits add up",
         [&](SequenceTest& t) {
             // Neither 5 nor 7 frames reach the threshold, but their sum of 12 does. The gap
             // between the two visits is left out of the total: 5 + 7 + 3 + 12 + 3 + 12 + 1 = 43.
             t.In(0, 5);
             t.Gap(250.0f, 3);
             t.In(0, 7);
             t.Gap(250.0f, 3);
             t.In(1, 12);
             t.Gap(450.0f, 3);
             t.In(2, 12);
             t.Gap(620.0f, 1);
         },
         1,
         {},
         {Call::kStart, Call::kStop, Call::kDuration},
         43},
        // The file ends while a run is under way.
        {"file end",
         [](SequenceTest& t) {
             t.In(0, 12);
             t.Gap(250.0f, 2);
             std::lock_guard<ChannelEngine> guard(*t.engine);
             t.engine->Events().Evaluation().EndRunningSequenceEvents();
         },
         0,
         {kBroken},
         {Call::kStop, Call::kDuration},
         0},
    };
    // gtest has already called SetUp once, and calls TearDown once more after the loop. The
    // explicit calls give each case its own engine, so counters and dwell times cannot carry over,
    // and Shutdown has to accept a second call on the last engine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        messages.TakeAll();
        c.path(*this);
        EXPECT_EQ(event->computeBasic.occurrences, c.occurrences);
        EXPECT_NEAR(event->computeBasic.totalTime, Frames(c.totalFrames), 1e-9);
        EXPECT_EQ(MessageIds(), c.messages);
        std::vector<Call> calls;
        for (const Logged& l : box.CallLog()) {
            EXPECT_EQ(l.line, 5);
            calls.push_back(l.call);
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(event->computeBasic.active);
        TearDown();
        // Frame derives the evaluation time from this counter, so the next engine starts again at
        // 1/30 s.
        frame = 0;
    }
}

TEST_F(SequenceTest, ACompletedRunShowsInTheRecordedStates)
{
    In(0, 12);
    Gap(250.0f, 3);
    In(1, 12);
    Gap(450.0f, 3);
    // Eleven frames pass the threshold while the animal is still inside, so the run is both
    // complete and active when recorded: 12 + 3 + 12 + 3 + 11 = 41 frames.
    In(2, 11);
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Events().Record().FillEventStates();
    auto vAccess = engine->Recording().RecordingValues();
    const RecordingFrameValues& v = *vAccess;
    ASSERT_EQ(v.trackEvents.size(), 1u);
    EXPECT_TRUE(v.trackEvents[0].active);
    EXPECT_EQ(v.trackEvents[0].targetKind, kTargetSequence);
    EXPECT_NEAR(v.trackEvents[0].value, Frames(41), 1e-5);
    ASSERT_EQ(v.zoneSequenceStates.size(), 1u);
    EXPECT_EQ(v.zoneSequenceStates[0], 3);  // run under way and completed
}

// Puts the animal inside a fourth zone along the whole path. The event watches LED 0, the LED that
// Frame moves: a zone following that LED is left out of the sequence check, while one following
// LED 1 counts as a wrong zone.
TEST_F(SequenceTest, ADynamicZoneFollowingTheEventsOwnObjectNeverBreaksTheRun)
{
    for (int followed : {0, 1}) {
        SCOPED_TRACE(followed);
        SetUp();
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetTrackingType(TrackingType::kLed);
            engine->GetAnimal()->leds[0].selected = true;
            auto dynamic = std::make_unique<HZN_DynamicZOI>(0);
            dynamic->ledIndex = followed;
            AddSquareZone(kW / 2.0f, kY, 300.0f, std::move(dynamic));  // over the whole path
            engine->Arena().ArenaChanged();
        }
        messages.TakeAll();
        In(0, 12);
        // Twelve frames, not the usual three, so that the dynamic zone alone is occupied for
        // longer than the threshold; a shorter gap would not tell the two cases apart.
        Gap(250.0f, 12);
        In(1, 12);
        Gap(450.0f, 3);
        In(2, 12);
        if (followed == 0) {
            EXPECT_TRUE(MessageIds().empty());
            EXPECT_EQ(event->computeBasic.occurrences, 1);
        } else {
            EXPECT_EQ(MessageIds(), std::vector<std::uint32_t>{kBroken});
            EXPECT_EQ(event->computeBasic.occurrences, 0);
        }
        TearDown();
        frame = 0;
    }
}

// A new number is the last sequence's number plus one, not the list size: numbers 0, 1, 2 become
// 0, 2 after the erase, and the next is 3. Displayed numbers are one higher, hence "Sequence 1.4".
TEST_F(SequenceTest, SequencesNumberAfterTheLastAndRenumberTheShortNameOnly)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Events().AddZoneSequence();
    engine->Events().AddZoneSequence();
    engine->Events().ZoneSeqList()->erase(engine->Events().ZoneSeqList()->begin() + 1);
    auto s = engine->Events().AddZoneSequence();
    EXPECT_EQ(s->number, 3);
    EXPECT_EQ(s->name, "Sequence 1.4");
    engine->Events().Params().SetZoneSeqNumber(2, 6);
    EXPECT_EQ(s->shortName, "SQ1.7");
    EXPECT_EQ(s->label, "Sequence 7");
    EXPECT_EQ(s->name, "Sequence 1.4");
    EXPECT_EQ(engine->Events().Params().GetZoneSeqZone(0, -1), -1);
    engine->Events().Params().AddZoneToSequence(2);
    engine->Events().Params().SetZoneSeqZone(2, 0, 1);
    EXPECT_EQ(engine->Events().Params().GetZoneSeqZone(2, 0), 1);
    engine->Events().Params().SetZoneSeqZone(9, 0, 1);  // no such sequence: ignored
}

// References above a deleted zone move down by one, those below stay, and a sequence keeps the
// deleted zone's place as -1, so its length does not change.
TEST_F(EventEngineTest, ZoneEditsKeepEveryZoneReferenceAndRecordInStep)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    AddSquareZone(150.0f, 400.0f, 40.0f);  // zone 3
    AddSquareZone(350.0f, 400.0f, 40.0f);  // zone 4
    engine->Arena().ArenaChanged();
    auto onFour = engine->Events().AddTrackEvent();
    onFour->zoneIndex = 4;
    auto onOne = engine->Events().AddTrackEvent();
    onOne->zoneIndex = 1;
    auto seq = engine->Events().AddZoneSequence();
    seq->zones = {4, 2, 1};
    auto sequenceEvent = engine->Events().AddTrackEvent();
    sequenceEvent->target = kTargetSequence;
    sequenceEvent->zoneIndex = 0;
    auto head = engine->Events().AddTrackEvent();
    head->target = kTargetHeadToZone;
    head->ledHead.zone = 4;
    auto anal = engine->Events().AddAnalysisEvent();
    anal->zoneIndex = 4;
    EXPECT_TRUE(engine->Events().Zones().IsZoneUsedInEvents(2));  // through the sequence
    EXPECT_TRUE(engine->Events().Zones().IsZoneUsedInSequences(2));
    EXPECT_TRUE(engine->Events().Zones().IsSequenceUsedInEvents(0));
    EXPECT_FALSE(engine->Events().Zones().IsSequenceUsedInEvents(1));
    EXPECT_FALSE(engine->Events().Zones().IsZoneUsedInEvents(-1));

    // Five zones become four. Zone 4 is now zone 3, and the sequence {4, 2, 1} turns into {3, -1,
    // 1}.
    ASSERT_TRUE(engine->Events().Zones().DeleteArenaZone(2));
    EXPECT_EQ(onFour->zoneIndex, 3);
    EXPECT_EQ(onOne->zoneIndex, 1);
    EXPECT_EQ(seq->zones, (std::vector<std::int32_t>{3, -1, 1}));
    EXPECT_EQ(head->ledHead.zone, 3);
    EXPECT_EQ(anal->zoneIndex, 3);
    EXPECT_EQ(engine->Events().Params().FindAnalZoneEvent(3), 0);
    // Every event holds one slot per zone, even those whose target is a sequence or a head
    // direction, so the slot count must follow the zone count.
    for (HZN_TrackEvent* e : {onFour.Get(), onOne.Get(), sequenceEvent.Get(), head.Get()})
        EXPECT_EQ(e->compute.SlotCount(), 4);
    EXPECT_EQ(anal->compute.SlotCount(), 4);
    EXPECT_FALSE(engine->Events().Zones().DeleteArenaZone(9));

    // A zone added later widens every event's records.
    AddSquareZone(550.0f, 400.0f, 40.0f);
    engine->Arena().ArenaChanged();
    for (HZN_TrackEvent* e : {onFour.Get(), onOne.Get(), sequenceEvent.Get(), head.Get()})
        EXPECT_EQ(e->compute.SlotCount(), 5);
}

}  // namespace
}  // namespace brennot::test
