/*
 * Feeds hand-built positions, LED layouts and fibre values to a channel engine frame by frame and
 * compares the event states and the logged calls to the output box with values worked out by hand.
 * The usual order is to set up events while the engine is locked, feed frames, then read the
 * event's computeBasic and box.CallLog(). The log keeps growing until it is cleared, so it is
 * cleared just before the step to be observed. Tests with a table of cases rebuild the fixture for
 * each case or write every input again. The ray test at the level of plain geometry needs no
 * engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "engine/channel/events/GlobalEventOps.h"
#include "engine/events/EventGeometry.h"
#include "engine/channel/EventTestFixture.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_OneRat.h"

namespace brennot::test {
namespace {

constexpr double kEps = 1e-9;

// Outside 5 frames, inside zone 0 for 20, outside 5, inside 3, outside 5;
// the animal moves 2 px per frame in x, outside frames lie 160 px lower.
template <class Frame>
void ZoneTrajectory(Frame&& frame)
{
    // x carries on across the five runs, so a change of run moves the object 2 px in x and 160 px
    // in y at once. The first visit covers x 110 to 148, the second 160 to 164, and the whole path
    // has 38 frames.
    float x = 100.0f;
    auto run = [&](int n, float y) {
        for (int k = 0; k < n; ++k, x += 2.0f) frame(x, y);
    };
    run(5, 400.0f);
    run(20, 240.0f);
    run(5, 400.0f);
    run(3, 240.0f);
    run(5, 400.0f);
}

TEST_F(EventEngineTest, OccurrencesTimesDistancesAndOutputsFollowTheTrajectory)
{
    struct Case {
        int condition;
        int threshold;
        int occurrences;
        int totalFrames;
        double totalDistance;
        double lastEpisodeDistance;
    };
    const double entry = std::hypot(2.0, 160.0);  // the step into the zone
    // A visit of n frames adds the entry step and n - 1 steps of 2 px: the first gives entry + 19
    // x 2 = entry + 38, the second entry + 2 x 2 = entry + 4. Together they make the 2 * entry +
    // 42 of the second case.
    const Case cases[] = {
        // Present, 10 frames: starts on the 10th frame inside, the pending
        // time and distance (the entry step included) count; the 3-frame
        // visit is too short.
        {kConditionPresent, 10, 1, 20, entry + 38.0, entry + 38.0},
        // A threshold of 1 starts at once: both visits count.
        {kConditionPresent, 1, 2, 23, 2 * entry + 42.0, entry + 4.0},
        // Absent, 3 frames: each of the three outside runs of 5 frames;
        // no pending distance, so each episode keeps 3 frames of distance.
        {kConditionAbsent, 3, 3, 15, 18.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "condition " << c.condition << " threshold " << c.threshold);
        // gtest has already run SetUp once for this test. Running it again for each case makes the
        // event added below event 0, the index that SetEventOutputLine(0, 3) relies on.
        SetUp();
        box.ClearCallLog();
        HZN_TrackEvent* e;
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            e = engine->Events().AddTrackEvent().Get();
            e->zoneIndex = 0;
            e->condition = c.condition;
            e->timeThreshold = c.threshold;
            e->pulseDuration = 0.5;
            // The duration is set before the line because assigning a line programs the box with
            // what the event holds at that moment: 0.5 s arrives as 500000 microseconds.
            ASSERT_TRUE(engine->Events().Params().SetEventOutputLine(0, 3));
        }
        EXPECT_EQ(box.CallLog(),
                  (std::vector<Logged>{{Call::kStop, 3, 0}, {Call::kDuration, 3, 500000}, {Call::kMode, 3, 0}}));
        box.ClearCallLog();
        ZoneTrajectory([this](float x, float y) { Frame(x, y); });
        const auto& s = e->computeBasic;
        EXPECT_EQ(s.occurrences, c.occurrences);
        EXPECT_NEAR(s.totalTime, Frames(c.totalFrames), kEps);
        EXPECT_NEAR(s.totalDistance, c.totalDistance, 1e-4);
        EXPECT_NEAR(s.episodeDistance, c.lastEpisodeDistance, 1e-4);
        std::vector<Logged> expected;
        for (int k = 0; k < c.occurrences; ++k) {
            expected.push_back({Call::kStart, 3, 0});
            expected.push_back({Call::kEndLevel, 3, 0});
        }
        if (c.condition == kConditionAbsent) expected.pop_back();  // the last outside run is still on
        EXPECT_EQ(box.CallLog(), expected);
        TearDown();
        frame = 0;
    }
}

// The event keeps its default threshold of 10 frames. It must stay off for nine frames in zone 1
// and switch on with the tenth; the waiting time is then credited, so the first episode reads 10
// frames, not 1.
TEST_F(EventEngineTest, TheTenthFrameStartsAnEventWhoseFirstEpisodeHoldsThePendingTime)
{
    HZN_TrackEvent* e;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        e = engine->Events().AddTrackEvent().Get();
        e->zoneIndex = 1;
    }
    for (int k = 1; k <= 10; ++k) {
        Frame(kZoneX[1], kY);
        EXPECT_EQ(static_cast<bool>(e->computeBasic.active), k == 10) << k;
    }
    EXPECT_NEAR(e->computeBasic.episodeTime, Frames(10), kEps);
}

// Losing the object does not end an event at once: the state holds until the delay has passed,
// then the event is switched off and its lost time is back at zero. With interruptWhenLost off, an
// absence of 300 frames, twice the delay, leaves it on.
TEST_F(EventEngineTest, ALostObjectInterruptsAnActiveEventAfterTheDelay)
{
    HZN_TrackEvent* e;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        e = engine->Events().AddTrackEvent().Get();
        e->zoneIndex = 0;
        e->timeThreshold = 1;
        // This is 1000000.5 microseconds, so the conversion has to round up to the 1000001
        // expected below; cutting off the fraction would give 1000000.
        e->pulseDuration = 1.0000005;  // one conversion everywhere: round(s x 1e6)
        engine->Events().Params().SetEventOutputLine(0, 4);
    }
    Walk(kZoneX[0], 0.0f, 5);
    ASSERT_TRUE(e->computeBasic.active);
    box.ClearCallLog();
    int interruptedAt = -1;
    for (int k = 1; k <= 200 && interruptedAt < 0; ++k) {
        Frame(-1.0f, -1.0f, false);
        if (!e->computeBasic.active) interruptedAt = k;
    }
    EXPECT_EQ(interruptedAt, 150);  // 5 s at 30 frames per second
    EXPECT_EQ(box.CallLog(), (std::vector<Logged>{{Call::kStop, 4, 0}, {Call::kDuration, 4, 1000001}}));
    EXPECT_EQ(e->computeBasic.lostTime, 0.0);

    // Without the interrupt setting the event stays on while the object is away.
    context.events.settings.interruptWhenLost = false;
    Walk(kZoneX[0], 0.0f, 2);
    ASSERT_TRUE(e->computeBasic.active);
    for (int k = 0; k < 300; ++k) Frame(-1.0f, -1.0f, false);
    EXPECT_TRUE(e->computeBasic.active);
}

TEST_F(EventEngineTest, OutputLinesMoveAndOnlyLinesOfTheBoxAreAccepted)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Events().AddTrackEvent()->pulseDuration = 0.5;
    engine->Events().Params().SetEventSignalType(0, kSignalLevel);
    ASSERT_TRUE(engine->Events().Params().SetEventOutputLine(0, 3));
    box.ClearCallLog();
    ASSERT_TRUE(engine->Events().Params().SetEventOutputLine(0, 5));
    EXPECT_EQ(box.CallLog(),
              (std::vector<Logged>{
                  {Call::kStop, 3, 0}, {Call::kStop, 5, 0}, {Call::kDuration, 5, 500000}, {Call::kMode, 5, 1}}));
    EXPECT_FALSE(box.IsOutputInUse(3));
    EXPECT_TRUE(box.IsOutputInUse(5));
    box.ClearCallLog();
    // -1 means no line and is accepted further down, so -2 checks that other negative numbers do
    // not pass as well. The remaining values are refused at the upper end.
    for (int bad : {-2, 12, 63, 64}) {
        EXPECT_FALSE(engine->Events().Params().SetEventOutputLine(0, bad)) << bad;
        EXPECT_EQ(engine->Events().Params().GetEventOutputLine(0), 5);
    }
    EXPECT_TRUE(box.CallLog().empty());
    ASSERT_TRUE(engine->Events().Params().SetEventOutputLine(0, -1));
    EXPECT_EQ(box.CallLog(), (std::vector<Logged>{{Call::kStop, 5, 0}}));
    EXPECT_FALSE(box.IsOutputInUse(5));
    box.ClearCallLog();
    // Without a line the duration changes the event only.
    engine->Events().Params().SetEventPulseDuration(0, 2.0);
    EXPECT_DOUBLE_EQ(engine->Events().Params().GetEventPulseDuration(0), 2.0);
    EXPECT_TRUE(box.CallLog().empty());
    // An index out of range changes nothing and reads the default.
    EXPECT_FALSE(engine->Events().Params().SetEventOutputLine(7, 2));
    EXPECT_EQ(engine->Events().GetEvent(1), nullptr);
    EXPECT_EQ(engine->Events().Params().GetEventTimeThreshold(9), 10);
}

// The number is zero-based and shown plus one, so 4 becomes EV1.5, while the long name keeps its
// old number. Changing the target to photometry also sets the measured value to -2, the same value
// an event shows when its fibre is not ready.
TEST_F(EventEngineTest, EventNumbersRebuildTheShortNameOnly)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Events().AddTrackEvent();
    engine->Events().Params().SetEventNumber(0, 4);
    EXPECT_EQ(engine->Events().Params().GetEventShortName(0), "EV1.5");
    EXPECT_EQ(engine->Events().Params().GetEventName(0), "Event 1.1");
    engine->Events().Params().SetEventTarget(0, kTargetPhotometry);
    EXPECT_DOUBLE_EQ(engine->Events().GetEvent(0)->currentValue, -2.0);
}

// The same speeds are judged against the calibrated and the raw threshold and must give the same
// answer: 40 px/s is 12.5 cm/s and above 10, just as 40 is above 32. currentValue stays in pixels
// per second either way.
TEST_F(EventEngineTest, SpeedEventsCompareCalibratedOrPixelSpeeds)
{
    struct Case {
        bool calibrated;
        float pixelsPerSecond;
        int condition;
        bool active;
    };
    // One bar of 320 px for 100 cm: 0.3125 cm per pixel; thresholds 10 cm/s
    // (from 32 px/s through the calibration) or 32 px/s.
    const Case cases[] = {
        {true, 40.0f, kConditionAbove, true},   // 12.5 cm/s
        {true, 30.0f, kConditionAbove, false},  // 9.375 cm/s
        {true, 30.0f, kConditionBelow, true},   {false, 40.0f, kConditionAbove, true},
        {false, 30.0f, kConditionAbove, false}, {false, 30.0f, kConditionBelow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.calibrated << " " << c.pixelsPerSecond << " " << c.condition);
        SetUp();
        HZN_TrackEvent* e;
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            e = engine->Events().AddTrackEvent().Get();
            e->target = kTargetSpeed;
            e->condition = c.condition;
            e->value = 32.0;
            e->timeThreshold = 1;
            {
                // The edit handle ends with this block, before ApplyEditedCalibration is called.
                // e->value is already set by then, and the calibratedValue expected afterwards is
                // 32 px/s x 0.3125 = 10.
                auto edit = engine->Calibration().EditingAccess();
                edit->type = HZN_CalibrDirectView::kOneBar;
                ASSERT_TRUE(edit->SetSingleBar({160, 240, 480, 240}));
                edit->lengthSingle = 100.0;
                edit->useCalibration = c.calibrated;
            }
            engine->Calibration().ApplyEditedCalibration();
            if (c.calibrated) {
                ASSERT_NEAR(engine->Calibration().GetCalibUnitsPerPixelX(), 0.3125, 1e-9);
                EXPECT_NEAR(e->calibratedValue, 10.0, 1e-9);
            }
        }
        Walk(100.0f, c.pixelsPerSecond / kFps, 10);
        EXPECT_NEAR(e->currentValue, c.pixelsPerSecond, 0.01);
        EXPECT_EQ(static_cast<bool>(e->computeBasic.active), c.active);
        TearDown();
        frame = 0;
    }
}

// LED tracking: LEDs 0 and 1 make the head vector, LED 2 is an object.
class LedEventTest : public EventEngineTest {
protected:
    // The base class has to set up first, since the engine is used right after it. Selecting every
    // LED leaves it to the Leds calls to decide which ones are present.
    void SetUp() override
    {
        EventEngineTest::SetUp();
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetTrackingType(TrackingType::kLed);
        for (auto& led : engine->GetAnimal()->leds) led.selected = true;
    }
    // Plays one frame: positions go to the LEDs in list order, and an x of zero or less marks an
    // LED as not found. LEDs beyond the end of the list keep their earlier values. Storing and
    // evaluating happen under one lock, and each call moves the time on by one frame length.
    void Leds(std::initializer_list<std::pair<float, float>> positions)
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        int k = 0;
        for (const auto& [x, y] : positions) {
            HZN_LED& led = engine->GetAnimal()->leds[static_cast<std::size_t>(k++)];
            led.found = x > 0.0f;
            led.full.x = x;
            led.full.y = y;
        }
        engine->Events().Evaluation().EvaluateEventsAt(static_cast<double>(++frame) / kFps);
    }
    HZN_TrackEvent* AddEvent(int target)
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        auto e = engine->Events().AddTrackEvent();
        e->target = target;
        e->timeThreshold = 1;
        return e.Get();
    }
};

// The head angle is compared with a fixed angle or with the direction to LED 2. The difference has
// to be taken around the circle: 359 degrees is 1 degree away from 0 and within the tolerance of
// 5. The object at (300, 50) lies 50 px ahead of LED 1 and 50 px above it.
TEST_F(LedEventTest, HeadDirectionToAnAngleOrAnObject)
{
    const float deg = events::kPi / 180.0f;
    struct Case {
        float angle;  // the fixed angle (no object)
        int object;   // LED followed, -1 none
        float objectX, objectY;
        bool active;
    };
    // The head points along +x (screen angle 0); tolerance 5 degrees.
    const Case cases[] = {
        {359.0f * deg, -1, 0, 0, true},   {-1.0f * deg, -1, 0, 0, true},
        {90.0f * deg, -1, 0, 0, false},   {0.0f, 2, 400.0f, 100.0f, true},  // straight ahead
        {0.0f, 2, 100.0f, 100.0f, false},                                   // behind
        {0.0f, 2, 300.0f, 50.0f, false},                                    // 45 degrees up on screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.object);
        SetUp();
        HZN_TrackEvent* e = AddEvent(kTargetHeadDirection);
        e->ledVectorStart = 0;
        e->ledVectorEnd = 1;
        e->value = c.angle;
        e->tolerance = 5.0 * deg;
        e->activeLed = c.object;
        // Cases without an object have objectX 0, which is passed as -1 so that LED 2 counts as
        // not found.
        Leds({{200.0f, 100.0f}, {250.0f, 100.0f}, {c.objectX > 0 ? c.objectX : -1.0f, c.objectY}});
        EXPECT_EQ(static_cast<bool>(e->computeBasic.active), c.active);
        TearDown();
        frame = 0;
    }
    EXPECT_NEAR(events::NormalizeAngle(359.0f * deg), events::NormalizeAngle(-1.0f * deg), 1e-5);
}

TEST_F(LedEventTest, ConnectionAnglesAreMeasuredAtTheSharedEndAndEvaluatedWithoutTheColourFlag)
{
    // LED 0 - LED 1 and LED 1 - LED 2: a right angle at LED 1.
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        auto cAccess = engine->Tracking().LedConnections();
        CMrkConnect& c = *cAccess;
        c.AddConnection();
        c.AddConnection();
        c.SetId(0, 7);
        c.SetId(1, 8);
        c.SetFirstMarker(0, 0);
        c.SetSecondMarker(0, 1);
        c.SetFirstMarker(1, 1);
        c.SetSecondMarker(1, 2);
    }
    // The lookup goes from a connection's id to its index, with -1 for an unknown id. The events
    // below store the indices 0 and 1, not the ids 7 and 8.
    EXPECT_EQ(engine->Events().FindLedConnection(8), 1);
    EXPECT_EQ(engine->Events().FindLedConnection(9), -1);
    HZN_TrackEvent* above = AddEvent(kTargetConnectionAngle);
    HZN_TrackEvent* below = AddEvent(kTargetConnectionAngle);
    for (HZN_TrackEvent* e : {above, below}) {
        e->ledConnection1 = 0;
        e->ledConnection2 = 1;
        e->value = 1.0;
        e->animate = false;  // drawing off: the event still counts
    }
    above->condition = kConditionAbove;
    below->condition = kConditionBelow;
    Leds({{100.0f, 100.0f}, {200.0f, 100.0f}, {200.0f, 200.0f}});
    EXPECT_NEAR(above->currentValue, events::kPi / 2, 1e-5);
    EXPECT_TRUE(above->computeBasic.active);
    EXPECT_FALSE(below->computeBasic.active);
    // A missing LED makes the inputs missing: the measured value stays.
    Leds({{100.0f, 100.0f}, {-1.0f, 0.0f}, {200.0f, 200.0f}});
    // LED 1 belongs to both connections, so losing it leaves no angle to measure. One such frame
    // is not enough to switch the event off.
    EXPECT_TRUE(above->computeBasic.active);
}

// The ray has to reach zone 1 from outside. Exchanging the two points sends it away from the zone,
// and a head already inside counts as no hit, although a ray from there would still cross the
// border.
TEST_F(LedEventTest, HeadRayToZone)
{
    HZN_TrackEvent* e = AddEvent(kTargetHeadToZone);
    e->ledHead.mode = 1;  // neck and nose
    e->ledHead.neck = 0;
    e->ledHead.nose = 1;
    e->ledHead.zone = 1;  // the square around x 350
    Leds({{220.0f, 240.0f}, {240.0f, 240.0f}});
    EXPECT_TRUE(e->computeBasic.active);
    Leds({{240.0f, 240.0f}, {220.0f, 240.0f}});  // turned away
    EXPECT_FALSE(e->computeBasic.active);
    Leds({{340.0f, 240.0f}, {360.0f, 240.0f}});  // inside the zone
    EXPECT_FALSE(e->computeBasic.active);
    // With left at y 220 and right at y 260 the ray points along +x. Image y grows downwards, so
    // exchanging the two would turn it to -x, away from the zone.
    e->ledHead.mode = 0;  // left and right: the ray is perpendicular to them
    e->ledHead.left = 0;
    e->ledHead.right = 1;
    Leds({{240.0f, 220.0f}, {240.0f, 260.0f}});  // facing +x: the left side is up on screen
    EXPECT_TRUE(e->computeBasic.active);
}

// Runs the ray test on zones built by hand. Touching the end of an edge counts as a hit, a zero
// direction does not, and a hit in one outer contour must survive a later contour that is missed.
TEST(HeadRayTest, EveryEdgeOfEveryOuterContourCountsAndParallelEdgesAreSkipped)
{
    auto square = [](double x, double y, double half, bool hole = false) {
        return RegionContour{{{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}},
                             hole};
    };
    struct Case {
        const char* what;
        std::vector<RegionContour> contours;
        float ox, oy, dx, dy;
        bool hit;
    };
    const Case cases[] = {
        {"ahead", {square(300, 100, 50)}, 100, 100, 1, 0, true},
        {"behind", {square(300, 100, 50)}, 100, 100, -1, 0, false},
        {"beside", {square(300, 300, 50)}, 100, 100, 1, 0, false},
        // The ray runs along the top edge: the parallel edge is skipped, the
        // two upright edges are hit at their ends.
        {"along an edge", {square(300, 150, 50)}, 100, 100, 1, 0, true},
        // Hit in the first contour, a parallel edge in the second.
        {"first of two", {square(300, 100, 50), square(300, 400, 50)}, 100, 100, 1, 0, true},
        // Only the closing edge (left side) of the last contour faces the ray.
        {"closing edge",
         {square(300, 400, 50), RegionContour{{{500, 150}, {600, 150}, {600, 50}, {500, 50}}, false}},
         100,
         100,
         1,
         0,
         true},
        {"zero direction", {square(300, 100, 50)}, 100, 100, 0, 0, false},
        {"hole edges do not count", {square(300, 100, 50, true)}, 100, 100, 1, 0, false},
    };
    for (const Case& c : cases) {
        HZN_BasicZOI zone(0);
        zone.region.contours = c.contours;
        EXPECT_EQ(events::RayHitsZone(zone, c.ox, c.oy, c.dx, c.dy), c.hit) << c.what;
    }
}

// For photometry events zoneIndex selects a fibre: here the second entry, whose 0.05 shows up in
// currentValue, not the first with 0.0. The threshold of 3 frames works as it does for positions,
// but a fibre that is not ready ends the event in the same frame, without the delay a lost object
// gets.
TEST_F(EventEngineTest, PhotometryEventsFollowTheFibreAndStopAtOnceWithoutIt)
{
    HZN_TrackEvent* e;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        e = engine->Events().AddTrackEvent().Get();
        e->target = kTargetPhotometry;
        e->condition = kConditionAbove;
        e->zoneIndex = 1;
        e->timeThreshold = 3;
        engine->Events().Params().SetEventOutputLine(0, 2);
    }
    auto fibre = [&](bool ready, double dff) {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Events().Evaluation().SetPhotometryFibreValues({{true, true, 1.0f, 0.0}, {true, ready, 2.0f, dff}});
        engine->Events().Evaluation().EvaluateEventsAt(static_cast<double>(++frame) / kFps);
    };
    fibre(true, 0.05);
    fibre(true, 0.05);
    EXPECT_FALSE(e->computeBasic.active);
    fibre(true, 0.05);
    EXPECT_TRUE(e->computeBasic.active);
    EXPECT_DOUBLE_EQ(e->currentValue, 0.05);
    EXPECT_NEAR(e->computeBasic.episodeTime, Frames(3), kEps);
    box.ClearCallLog();
    fibre(false, 0.05);  // not ready: interrupted at once, whatever the settings
    EXPECT_FALSE(e->computeBasic.active);
    EXPECT_DOUBLE_EQ(e->currentValue, -2.0);
    // This test sets no pulse duration, so the 1000000 microseconds come from the default of 1 s.
    EXPECT_EQ(box.CallLog(), (std::vector<Logged>{{Call::kStop, 2, 0}, {Call::kDuration, 2, 1000000}}));
}

TEST_F(EventEngineTest, ResetsClearStatesAndReprogramEveryOwnedLine)
{
    HZN_TrackEvent* e;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        e = engine->Events().AddTrackEvent().Get();
        e->zoneIndex = 0;
        e->timeThreshold = 1;
        e->pulseDuration = 0.25;
        engine->Events().Params().SetEventOutputLine(0, 6);
        engine->Events().Combinations().AddComboEvent()->pulseDuration = 0.125;
        engine->Events().Params().SetCombEventOutputLine(0, 7);
    }
    Walk(kZoneX[0], 1.0f, 4);
    ASSERT_TRUE(e->computeBasic.active);
    box.ClearCallLog();
    ResetAllOutputs(context);
    EXPECT_EQ(box.CallLog(), (std::vector<Logged>{
                                 {Call::kStopAll, -1, 0}, {Call::kDuration, 6, 250000}, {Call::kDuration, 7, 125000}}));
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Events().ResetEventStates();
    EXPECT_FALSE(e->computeBasic.active);
    EXPECT_EQ(e->computeBasic.occurrences, 0);
    EXPECT_EQ(e->computeBasic.lastX, -1.0f);
}

// The inputs are weighed together. The file source evaluates even when armed; a camera in basic
// mode pauses while armed unless computeWhenArmed is set; a camera in standard mode evaluates
// while armed but obeys the skip flag; without a source nothing is evaluated.
TEST_F(EventEngineTest, EvaluationFollowsSourceKindModeAndArmedState)
{
    struct Case {
        int kind;
        ProcessingMode mode;
        bool armed, computeWhenArmed, skip;
        bool evaluates;
    };
    const Case cases[] = {
        {kInputFile, ProcessingMode::kBasic, true, false, false, true},
        {kInputCamera, ProcessingMode::kStandard, true, false, false, true},  // modes 6 and 7 ignore the armed state
        {kInputCamera, ProcessingMode::kStandard, false, false, true, false},
        {kInputCamera, ProcessingMode::kBasic, true, false, false, false},
        {kInputCamera, ProcessingMode::kBasic, true, true, false, true},
        {kInputCamera, ProcessingMode::kBasic, false, false, false, true},
        {kInputNone, ProcessingMode::kStandard, false, false, false, false},
    };
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Events().AddTrackEvent()->zoneIndex = 0;
    }
    // All rows run on one engine, so each pass writes every input; leaving one out would carry
    // over the value of the row before. The time can stay at 1.0 because only the decision to
    // evaluate is checked.
    for (const Case& c : cases) {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(c.kind);
        engine->Source().SetProcessingMode(c.mode);
        engine->Outputs().SetArmedFlag(c.armed);
        engine->Events().Evaluation().SetSkipEventEvaluation(c.skip);
        context.events.settings.computeWhenArmed = c.computeWhenArmed;
        engine->Events().Evaluation().EvaluateEventsAt(1.0);
        EXPECT_EQ(engine->Events().Evaluation().IsEventEvaluationFrame(), c.evaluates)
            << c.kind << " " << static_cast<int>(c.mode) << " " << c.armed;
    }
}

}  // namespace
}  // namespace brennot::test
