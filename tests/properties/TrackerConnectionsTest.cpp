/*
 * Drives the adding, removing and checking of tracker connections against a live engine, which
 * holds one list for markers and one for LEDs. The tests fill these lists through AddConnection,
 * then read back the lists, the refusal texts or the events that name connections by index. The
 * engine itself is the lock: it is held while events are built or a list is read in place.
 * AddConnection and RemoveConnection are called both with and without that lock, so they have to
 * work on a thread that already holds it.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/tracking/CMrkConnect.h"
#include "properties/TrackerConnections.h"
#include "properties/TrackerItemIds.h"

namespace brennot::properties {
namespace {

struct TrackerConnectionsTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(engine.Init(1, 64, 48)); }
    // Declared before the engine, which is built from it and is therefore destroyed first.
    EngineContext context;
    ChannelEngine engine{context};
};

TEST_F(TrackerConnectionsTest, RemovingAConnectionRepairsTheEventsThatNameConnections)
{
    // False picks the marker list. The zero-based 1 becomes the 2 in the names, so indices 0 to 3
    // are "Connection 2.1" to "Connection 2.4".
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(AddConnection(engine, false, 1));
    int onRemoved = -1, onLater = -1, other = -1;
    {
        std::lock_guard<ChannelEngine> guard(engine);
        using F = EngineEvents::EventField;
        auto add = [&](int target, int c1, int c2) {
            auto e = engine.Events().AddTrackEvent().Get();
            e->target = target;
            e->markerConnection1 = c1;
            e->markerConnection2 = c2;
            // The new event is the last one, so the count less one is its index.
            return engine.Events().GetEventCount() - 1;
        };
        onRemoved = add(kTargetConnectionAngle, 1, 3);
        onLater = add(kTargetConnectionAngle, 2, 0);
        other = add(kTargetZone, 1, -1);
        engine.Events().Params().SetEventField(onRemoved, F::kLedConnection1, 1);  // the other list is left alone
    }
    const std::vector<int> reset = RemoveConnection(engine, false, 1);  // "Connection 2.2"
    // The zone event loses its connection too, but only the event whose target is a connection
    // angle is reported.
    EXPECT_EQ(reset, std::vector<int>{onRemoved});
    using F = EngineEvents::EventField;
    EXPECT_EQ(engine.Events().Params().GetEventField(onRemoved, F::kMarkerConnection1), -1);
    // Indices above the removed one move down with the list: 3 becomes 2 here and 2 becomes 1 in
    // the later event, while 0 stays.
    EXPECT_EQ(engine.Events().Params().GetEventField(onRemoved, F::kMarkerConnection2), 2);
    EXPECT_EQ(engine.Events().Params().GetEventField(onRemoved, F::kLedConnection1), 1);
    EXPECT_EQ(engine.Events().Params().GetEventField(onLater, F::kMarkerConnection1), 1);
    EXPECT_EQ(engine.Events().Params().GetEventField(onLater, F::kMarkerConnection2), 0);
    EXPECT_EQ(engine.Events().Params().GetEventField(other, F::kMarkerConnection1), -1);
    std::lock_guard<ChannelEngine> guard(engine);  // the list is read in place
    auto listAccess = engine.Tracking().MarkerConnections();
    const CMrkConnect& list = *listAccess;
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetName(1), "Connection 2.3");
    // The next connection takes the first unused number, not the count.
    ASSERT_TRUE(AddConnection(engine, false, 1));
    // With 2.1, 2.3 and 2.4 left, the count plus one would repeat 2.4. The new entry still goes to
    // the end, at index 3.
    EXPECT_EQ(list.GetName(3), "Connection 2.2");
    // An index past the end resets no event and removes nothing.
    EXPECT_TRUE(RemoveConnection(engine, false, 9).empty());
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(TrackerConnectionsTest, NamesAndEndsAreChecked)
{
    ASSERT_TRUE(AddConnection(engine, true, 1));
    ASSERT_TRUE(AddConnection(engine, true, 1));
    ASSERT_TRUE(AddConnection(engine, false, 1));
    std::lock_guard<ChannelEngine> guard(engine);  // the lists are read in place
    auto ledsAccess = engine.Tracking().LedConnections();
    const CMrkConnect& leds = *ledsAccess;
    EXPECT_EQ(ConnectionNameRefusal(leds, 0, ""), "Connection name can not be blank.");
    EXPECT_EQ(ConnectionNameRefusal(leds, 0, "Connection 2.2"), "Connection name must be unique.");
    // A connection may keep its own name, so the check for duplicates skips the entry being
    // renamed.
    EXPECT_EQ(ConnectionNameRefusal(leds, 1, "Connection 2.2"), "");
    // A marker connection may share an LED connection's name.
    EXPECT_EQ(ConnectionNameRefusal(*engine.Tracking().MarkerConnections(), 0, "Connection 2.2"), "");
    engine.Tracking().LedConnections()->SetFirstMarker(0, 2);
    // The first end is on marker 2, so 2 is refused for the second end and 1 is accepted. The
    // value -1 passes for the first end.
    EXPECT_EQ(ConnectionEndRefusal(leds, 0, 2, 2), "C984 Connection points must be different.");
    EXPECT_EQ(ConnectionEndRefusal(leds, 0, 2, 1), "");
    EXPECT_EQ(ConnectionEndRefusal(leds, 0, 1, -1), "");
}

TEST_F(TrackerConnectionsTest, AListHoldsAtMostAHundredConnections)
{
    for (int k = 0; k < kMaxConnections; ++k) ASSERT_TRUE(AddConnection(engine, true, 1));
    EXPECT_FALSE(AddConnection(engine, true, 1));
    std::lock_guard<ChannelEngine> guard(engine);
    EXPECT_EQ(engine.Tracking().LedConnections()->GetCount(), kMaxConnections);
}

}  // namespace
}  // namespace brennot::properties
