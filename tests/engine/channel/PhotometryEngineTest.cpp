#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "platform/PostedMessages.h"

namespace brennot {
namespace {

constexpr int kW = 320;
constexpr int kH = 240;

class PhotometryEngineTest : public ::testing::Test {
protected:
    void SetUp() override { context.SetMainWindow(&messages); }

    std::unique_ptr<ChannelEngine> MakeEngine()
    {
        auto engine = std::make_unique<ChannelEngine>(context);
        EXPECT_TRUE(engine->Init(2, kW, kH));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->SetSourceKind(kInputCamera);
        engine->SetProcessingMode(kModeStandard);
        engine->SetSourceRole(kRolePhotometry);
        engine->SetCameraModel(kCameraFireflyMvMono);
        engine->SetCameraFrameSize(kW, kH);
        engine->SetFirstFramePending();
        return engine;
    }

    void AddFibre(ChannelEngine& engine, int n, float x, float y)
    {
        std::lock_guard<ChannelEngine> guard(engine);
        engine.GetArena()->AddZone(std::make_unique<HZN_BasicZOI>(2));
        engine.AddZoneCircle(n, x, y, 12.0f, 12.0f, 0.0f, 3);
        engine.AddPhotometryFiber(n);
        engine.ArenaChanged();
    }

    void Feed(ChannelEngine& engine, std::uint32_t counter, const std::vector<std::pair<cv::Point, int>>& spots)
    {
        cv::Mat image(kH, kW, CV_8UC1, cv::Scalar(5));
        for (const auto& [c, v] : spots) cv::circle(image, c, 14, cv::Scalar(v), cv::FILLED);
        buffer.assign(image.data, image.data + image.total());
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(buffer.data(), counter, CameraTimeStamp{}, 0);
    }

    EngineContext context;
    platform::MessageQueue messages;
    std::vector<std::uint8_t> buffer;
};

TEST_F(PhotometryEngineTest, FibresAreMeasuredEveryFrameAndHandedToTheRecorder)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->CreateArena();
    }
    AddFibre(*engine, 0, 80.0f, 100.0f);
    AddFibre(*engine, 1, 220.0f, 140.0f);
    for (std::uint32_t n = 1; n <= 40; ++n) Feed(*engine, n, {{{80, 100}, 120}, {{220, 140}, 200}});
    std::lock_guard<ChannelEngine> guard(*engine);
    const HZN_TrackingFunctionPhoto& photo = engine->GetPhotometryTracker();
    ASSERT_EQ(photo.ChainCount(), 2);
    EXPECT_NEAR(photo.GetRaw(0), 120.0f, 0.5f);
    EXPECT_NEAR(photo.GetRaw(1), 200.0f, 0.5f);
    EXPECT_NEAR(photo.GetBaseline(1), 200.0f, 0.5f);
    EXPECT_NEAR(photo.GetNormalised(1), 0.0f, 1e-3f);
    const RecordingFrameValues& rv = engine->RecordingValues();
    ASSERT_EQ(rv.fiberValues.size(), 2u);
    EXPECT_FLOAT_EQ(rv.fiberValues[1][0], photo.GetRaw(1));
    EXPECT_FLOAT_EQ(engine->GetFiberTau0(0), 0.75f);
    EXPECT_TRUE(engine->SetFiberDenoisingWindow(0.5f, 0));
    EXPECT_FALSE(engine->SetFiberDenoisingWindow(0.0f, 0));
    EXPECT_FLOAT_EQ(engine->GetFiberTau2(0), 0.5f);
    // The photometry graph is told about the frames.
    bool graph = false;
    for (const auto& m : messages.takeAll()) graph = graph || m.message == engine_message::kPhotometryGraph;
    EXPECT_TRUE(graph);
}

TEST_F(PhotometryEngineTest, PhotometryEventsFollowTheMeasuredFibres)
{
    auto engine = MakeEngine();
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->CreateArena();
    }
    AddFibre(*engine, 0, 80.0f, 100.0f);
    AddFibre(*engine, 1, 220.0f, 140.0f);
    HZN_TrackEvent* bright;
    HZN_TrackEvent* dim;
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        for (HZN_TrackEvent** e : {&bright, &dim}) {
            *e = engine->AddTrackEvent();
            (*e)->target = kTargetPhotometry;
            (*e)->condition = kConditionAbove;
            (*e)->dataSource = 0;  // raw intensity
            (*e)->rawThreshold = 150.0;
            (*e)->timeThreshold = 0;
        }
        bright->zoneIndex = 1;
        dim->zoneIndex = 0;
    }
    for (std::uint32_t n = 1; n <= 5; ++n) Feed(*engine, n, {{{80, 100}, 120}, {{220, 140}, 200}});
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_TRUE(bright->computeBasic.active);
    EXPECT_NEAR(bright->currentValue, 200.0, 0.5);
    EXPECT_FALSE(dim->computeBasic.active);
    EXPECT_NEAR(dim->currentValue, 120.0, 0.5);
}

TEST_F(PhotometryEngineTest, WithoutAnArenaNothingIsMeasured)
{
    auto engine = MakeEngine();
    for (std::uint32_t n = 1; n <= 3; ++n) Feed(*engine, n, {{{80, 100}, 120}});
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_EQ(engine->GetPhotometryTracker().ChainCount(), 0);
    EXPECT_TRUE(engine->RecordingValues().fiberValues.empty());
}

}  // namespace
}  // namespace brennot
