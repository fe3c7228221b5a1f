#pragma once
// An engine with a simulated trigger box, three rectangular zones and a
// scripted animal, for the event tests.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/SimulatedTriggerBox.h"
#include "engine/design/HZN_Arena.h"
#include "engine/design/HZN_DynamicZOI.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_WholeBody.h"
#include "platform/PostedMessages.h"

namespace brennot::test {

using Call = SimulatedTriggerBox::Call;
using Logged = SimulatedTriggerBox::LoggedCall;

/// Zones 0, 1 and 2: 100 x 100 squares centred at x 150, 350 and 550, y 240.
/// Frame i is evaluated at time (i + 1) / 30 s.
class EventEngineTest : public ::testing::Test {
public:
    static constexpr int kW = 640;
    static constexpr int kH = 480;
    static constexpr int kFps = 30;
    static constexpr int kUnion = 3;
    static constexpr float kZoneX[3] = {150.0f, 350.0f, 550.0f};
    static constexpr float kY = 240.0f;

    void SetUp() override
    {
        context.SetMainWindow(&messages);
        context.SetTriggerBox(&box);
        engine = std::make_unique<ChannelEngine>(context);
        ASSERT_TRUE(engine->Init(0, kW, kH));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputFile);
        engine->Source().SetProcessingMode(ProcessingMode::kCamera);
        engine->Source().SetTrackingType(TrackingType::kBody);
        engine->Source().SetFrameRate(kFps);
        ASSERT_NE(engine->Arena().CreateArena().Get(), nullptr);
        ASSERT_NE(
            engine->Arena().AddArenaRectangle(kW / 2.0f, kH / 2.0f, kW / 2.0f - 2.0f, kH / 2.0f - 2.0f, 0.0f, kUnion),
            nullptr);
        for (float x : kZoneX) AddSquareZone(x, kY, 50.0f);
        engine->Arena().ArenaChanged();
    }

    void TearDown() override
    {
        // Every call of the engine reached the box under the box's lock.
        EXPECT_EQ(box.UnlockedCalls(), 0);
        // Shutdown takes the engine lock itself, after leaving the context's
        // registry: the registry comes before an engine lock, never after.
        if (engine) engine->Shutdown();
    }

    int AddSquareZone(float x, float y, float half, std::unique_ptr<HZN_BasicZOI> zone = nullptr)
    {
        auto arena = engine->Arena().Access();
        arena->AddZone(zone ? std::move(zone) : std::make_unique<HZN_BasicZOI>(0));
        const int n = arena->ZoneCount() - 1;
        EXPECT_NE(engine->Arena().AddZoneRectangle(n, x, y, half, half, 0.0f, kUnion), nullptr);
        return n;
    }

    /// The body at (x, y) (not found when `found` is false), its speed ring
    /// fed, then one evaluation.
    void Frame(float x, float y, bool found = true)
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        HZN_WholeBody& body = engine->GetAnimal()->body;
        body.found = found;
        body.full.x = x;
        body.full.y = y;
        body.UpdateSpeed();
        // LED 0 goes with the body, for the events of LED tracking.
        HZN_LED& led = engine->GetAnimal()->leds[0];
        led.found = found;
        led.full.x = x;
        led.full.y = y;
        engine->Events().Evaluation().EvaluateEventsAt(static_cast<double>(++frame) / kFps);
    }

    /// Frames moving along y = kY from x0 by dx per frame.
    void Walk(float x0, float dx, int frames, bool found = true)
    {
        for (int k = 0; k < frames; ++k) Frame(x0 + dx * static_cast<float>(k), kY, found);
    }

    std::vector<std::uint32_t> MessageIds()
    {
        std::vector<std::uint32_t> ids;
        for (const auto& m : messages.TakeAll()) ids.push_back(m.message);
        return ids;
    }

    static double Frames(int n) { return static_cast<double>(n) / kFps; }

    SimulatedTriggerBox box;
    EngineContext context;
    platform::MessageQueue messages;
    std::unique_ptr<ChannelEngine> engine;
    int frame = 0;
};

}  // namespace brennot::test
