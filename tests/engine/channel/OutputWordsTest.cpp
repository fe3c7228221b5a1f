/*
 * Checks what a source adds to the program's output: coordinate words, frame packet items, event
 * word restarts and the playback clock. The tests set up sources and their animals, call the
 * output part or feed camera frames, then read the totals in the context that the sources share.
 * Which source is the first enabled camera decides much of this, so several tests set that index
 * by hand. Source settings are mostly changed under the engine lock, while shutting down is done
 * without it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/EventTestFixture.h"
#include "engine/channel/outputs/EventWordQueue.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/tracking/HZN_OneRat.h"

namespace brennot::test {
namespace {

// One tracking setup and its expected totals. A sent position makes two words but counts as one
// value, and a sent motion measure makes one word and one value: body plus motion gives 2 + 1 = 3
// words and 1 + 1 = 2 values.
struct WordCase {
    TrackingType tracking;
    bool bodySent, motion, motionSent;
    int ledsSelectedAndSent, ledsSelectedOnly, ledsSentOnly;
    int words, values;
};

TEST_F(EventEngineTest, WordAndValueCountsFollowWhatTheFramePathSends)
{
    const WordCase cases[] = {
        {TrackingType::kBody, true, true, true, 0, 0, 0, 3, 2},
        {TrackingType::kBody, true, true, false, 0, 0, 0, 2, 1},   // the measure is not sent
        {TrackingType::kBody, false, false, true, 0, 0, 0, 0, 0},  // no measure without the motion tracker
        {TrackingType::kLed, false, false, false, 2, 1, 1, 4, 2},
        {TrackingType::kLed, false, false, false, 3, 0, 0, 6, 3},
        {TrackingType::kMarkers, false, false, false, 5, 2, 0, 6, 3},  // three tags: at most three objects
        {TrackingType::kNone, true, true, true, 3, 0, 0, 0, 0},
    };
    for (const WordCase& c : cases) {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetTrackingType(c.tracking);
        const auto ratAccess = engine->GetAnimal();
        HZN_OneRat& rat = *ratAccess;
        rat.body.sendCoordinates = c.bodySent;
        rat.sendMotionMeasure = c.motionSent;
        engine->Tracking().BodySettings().SetMotionMeasure(c.motion);
        const bool leds = c.tracking == TrackingType::kLed;
        auto object = [&](int i) -> HZN_TrackObject& {
            // The two arms have different types, so one is cast to the shared base to let the
            // conditional yield a single reference type.
            return leds ? static_cast<HZN_TrackObject&>(rat.leds[static_cast<std::size_t>(i)])
                        : rat.markers[static_cast<std::size_t>(i)];
        };
        auto select = [&](int i, bool on) {
            if (leds)
                rat.leds[static_cast<std::size_t>(i)].selected = on;
            else
                rat.markers[static_cast<std::size_t>(i)].selected = on;
        };
        const int count = leds ? HZN_OneRat::kLedCount : HZN_OneRat::kMarkerCount;
        // Goes over the whole list, so no flag set by an earlier case stays on. The three counts
        // take consecutive indexes: for 2, 1, 1 the objects 0 and 1 are selected and sent, 2 is
        // only selected, 3 is only sent, and just the first two make words, 2 * 2 = 4.
        for (int i = 0; i < count; ++i) {
            const bool both = i < c.ledsSelectedAndSent;
            const bool selectedOnly = !both && i < c.ledsSelectedAndSent + c.ledsSelectedOnly;
            const bool sentOnly = !both && !selectedOnly &&
                                  i < c.ledsSelectedAndSent + c.ledsSelectedOnly + c.ledsSentOnly;
            select(i, both || selectedOnly);
            object(i).sendCoordinates = both || sentOnly;
            object(i).found = false;  // the words go out found or not
        }
        engine->Outputs().UpdateEventWordCount();
        EXPECT_EQ(context.outputs.coordinateWordsPerFrame.load(), c.words) << StoredValue(c.tracking);
        EXPECT_EQ(engine->Outputs().CountSentValues(), c.values) << StoredValue(c.tracking);
        EXPECT_EQ(context.outputs.coordinateValueCount.load(), c.values);
    }

    // Only the first source counts for the program.
    ChannelEngine second(context);
    ASSERT_TRUE(second.Init(1, kW, kH));
    {
        std::lock_guard<ChannelEngine> guard(second);
        second.Source().SetTrackingType(TrackingType::kBody);
        second.GetAnimal()->body.sendCoordinates = true;
        // A marker value the update must leave as it is: source 1 sends a body position, which
        // would otherwise turn the 7 into 2.
        context.outputs.coordinateWordsPerFrame = 7;
        second.Outputs().UpdateEventWordCount();
        EXPECT_EQ(context.outputs.coordinateWordsPerFrame.load(), 7);
        EXPECT_EQ(second.Outputs().CountSentValues(), 0);
    }
    second.Shutdown();  // leaves the registry: not under its own lock
}

/// A live mono camera source with its first frame pending.
std::unique_ptr<ChannelEngine> MakeCameraEngine(EngineContext& context, int channel, TrackingType tracking)
{
    auto e = std::make_unique<ChannelEngine>(context);
    // EXPECT rather than ASSERT, as a failing ASSERT returns without a value and so compiles only
    // in functions returning void.
    EXPECT_TRUE(e->Init(channel, EventEngineTest::kW, EventEngineTest::kH));
    std::lock_guard<ChannelEngine> guard(*e);
    e->Source().SetSourceKind(kInputCamera);
    e->Source().SetProcessingMode(ProcessingMode::kCamera);
    e->Source().SetSourceRole(kRoleBehavior);
    e->Source().SetCameraModel(kCameraFireflyMvMono);
    e->Source().SetCameraFrameSize(EventEngineTest::kW, EventEngineTest::kH);
    e->Source().SetFirstFramePending();
    e->Source().SetTrackingType(tracking);
    // The guard refers to the engine and not to the pointer, so it still unlocks the right object
    // after the pointer has moved to the caller.
    return e;
}

TEST_F(EventEngineTest, FramePacketItemsFollowWhatEachCameraFramePathMade)
{
    // Matches the channel of the first camera made below; the index is set by hand.
    context.firstEnabledCameraSourceIndex = 2;
    {
        std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
        context.events.AddGlobalComboEvent();
    }
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH, 200);
    std::uint32_t counter = 0;
    auto feed = [&](ChannelEngine& e) {
        // Both cameras draw from one counter, so the frames are numbered 1 for the first, 2 and 3
        // for the second and 4 for the first again. A source's numbers rise but may skip.
        std::lock_guard<ChannelEngine> guard(e);
        e.OnCameraFrame(image.data(), ++counter, CameraTimeStamp{}, 0);
    };

    // First camera: the body (x, y), its motion measure, two events and
    // the global combination.
    auto first = MakeCameraEngine(context, 2, TrackingType::kBody);
    {
        std::lock_guard<ChannelEngine> guard(*first);
        first->Tracking().BodySettings().SetMotionMeasure(true);
        first->Events().AddTrackEvent();
        first->Events().AddTrackEvent();
    }
    EXPECT_EQ(context.outputs.framePacketItems.load(), 0);  // nothing until a frame is made
    feed(*first);
    // Two coordinates, one motion measure, two events and one global combination: 6 items.
    EXPECT_EQ(context.outputs.framePacketItems.load(), 2 + 1 + 2 + 1);

    // Another camera tracking two of its LEDs adds their positions only.
    auto second = MakeCameraEngine(context, 3, TrackingType::kLed);
    {
        std::lock_guard<ChannelEngine> guard(*second);
        second->GetAnimal()->leds[0].selected = true;
        second->GetAnimal()->leds[2].selected = true;
    }
    feed(*second);
    // Two selected LEDs at two coordinates are 4 items. The global combination is not counted a
    // second time for this camera.
    EXPECT_EQ(context.outputs.framePacketItems.load(), 6 + 4);
    // A frame made again replaces the source's share rather than adding to it.
    feed(*second);
    EXPECT_EQ(context.outputs.framePacketItems.load(), 10);
    {
        std::lock_guard<ChannelEngine> guard(*first);
        first->Tracking().BodySettings().SetMotionMeasure(false);
    }
    feed(*first);
    // The first camera's share falls from 6 to 5 without its motion measure, and the second's 4
    // stay: 9.
    EXPECT_EQ(context.outputs.framePacketItems.load(), 9);

    // A source that stops being a camera, or shuts down, leaves the packet.
    second->Source().SetSourceKind(kInputFile);
    // The second camera's 4 items go at once, without another frame being fed.
    EXPECT_EQ(context.outputs.framePacketItems.load(), 5);
    first->Shutdown();
    EXPECT_EQ(context.outputs.framePacketItems.load(), 0);
    second->Shutdown();
}

TEST_F(EventEngineTest, ArmingTheFirstCameraRestartsTheEventWords)
{
    EventWordQueue words;
    context.SetEventWordSender(&words);
    context.firstEnabledCameraSourceIndex = 0;
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Outputs().SetArmed(true);  // a file source
    EXPECT_EQ(words.Restarts(), 0);
    engine->Source().SetSourceKind(kInputCamera);
    engine->Outputs().SetArmed(true);
    EXPECT_EQ(words.Restarts(), 1);
    // Arming as the first camera restarts the words once and sets their start flags; the file
    // source armed above did neither.
    EXPECT_TRUE(words.StartFlagsSet());
    EXPECT_TRUE(engine->Outputs().IsArmed());
    engine->Outputs().SetArmed(false);  // disarming keeps what was sent
    EXPECT_EQ(words.Restarts(), 1);
    EXPECT_FALSE(engine->Outputs().IsArmed());
    context.firstEnabledCameraSourceIndex = 1;  // another camera comes first
    engine->Outputs().SetArmed(true);
    EXPECT_EQ(words.Restarts(), 1);

    engine->Outputs().SetArmedFlag(true);
    EXPECT_FALSE(context.outputs.notArmed.load());
    engine->Outputs().SetArmedFlag(false);
    EXPECT_TRUE(context.outputs.notArmed.load());
    // The queue is a local of this test while the context belongs to the fixture, so the pointer
    // is cleared before the queue goes.
    context.SetEventWordSender(nullptr);
}

TEST_F(EventEngineTest, FramePacketAndCoordinateOutputConditions)
{
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Source().SetSourceKind(kInputCamera);
    context.firstEnabledCameraSourceIndex = 0;
    // Item count, first camera index, box and source kind all allow the packet here. The checks
    // below switch off one at a time and restore it before the next, so each refusal has a single
    // cause.
    context.outputs.framePacketItems = 2;
    box.SetOpen(true);
    EXPECT_TRUE(engine->Outputs().ShouldSendFramePacket());
    box.SetOpen(false);
    EXPECT_FALSE(engine->Outputs().ShouldSendFramePacket());
    box.SetOpen(true);
    context.outputs.framePacketItems = 0;
    EXPECT_FALSE(engine->Outputs().ShouldSendFramePacket());
    context.outputs.framePacketItems = 2;
    context.firstEnabledCameraSourceIndex = -1;  // files, or no camera enabled
    EXPECT_FALSE(engine->Outputs().ShouldSendFramePacket());
    context.firstEnabledCameraSourceIndex = 0;
    engine->Source().SetSourceKind(kInputFile);
    EXPECT_FALSE(engine->Outputs().ShouldSendFramePacket());

    engine->Outputs().SetCoordinateOutput(1);
    // The source is still a file at this point, so the word output, unlike the frame packet, does
    // not need a live camera.
    EXPECT_TRUE(engine->Outputs().IsCoordinateWordOutputOn());
    engine->Outputs().SetCoordinateOutputHold(true);
    EXPECT_FALSE(engine->Outputs().IsCoordinateWordOutputOn());
    engine->Outputs().SetCoordinateOutputHold(false);
    engine->Outputs().SetCoordinateOutput(2);
    EXPECT_FALSE(engine->Outputs().IsCoordinateWordOutputOn());
    // The record output also needs a live camera, its enable, values to
    // send and a recorder that writes: none writes here.
    engine->Source().SetSourceKind(kInputCamera);
    engine->Outputs().SetCoordinateOutputEnable(true);
    context.outputs.coordinateValueCount = 2;
    EXPECT_FALSE(engine->Outputs().IsCoordinateRecordOutputOn());

    context.outputs.playbackTicks = 30;
    context.outputs.playbackSeconds = 4;
    engine->Outputs().UpdateGlobalFileTime();
    // Twenty ticks make a second: 4 + 30 / 20 = 5.5.
    EXPECT_DOUBLE_EQ(context.outputs.fileTime.load(), 5.5);
    // Ticks carry into seconds; a playback reset clears both.
    context.outputs.ResetPlaybackCounters();
    for (int k = 0; k < 45; ++k) context.outputs.AdvancePlaybackTick();
    // 45 ticks are two full seconds of 20 and 5 left over, which gives a file time of 2 + 5 / 20 =
    // 2.25.
    EXPECT_EQ(context.outputs.playbackSeconds.load(), 2u);
    EXPECT_EQ(context.outputs.playbackTicks.load(), 5u);
    engine->Outputs().UpdateGlobalFileTime();
    EXPECT_DOUBLE_EQ(context.outputs.fileTime.load(), 2.25);
    // Resetting the file playback of this source also clears the shared counters, so the next
    // update gives 0.
    engine->Files().ResetFilePlayback();
    engine->Outputs().UpdateGlobalFileTime();
    EXPECT_DOUBLE_EQ(context.outputs.fileTime.load(), 0.0);
}

}  // namespace
}  // namespace brennot::test
