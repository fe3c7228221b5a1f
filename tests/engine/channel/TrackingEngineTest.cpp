/*
 * Runs whole channel engines on synthetic camera frames and checks what tracking leaves behind:
 * the animal's position, the per-frame values, the recording values, the drawn track and the
 * posted messages. The fixture builds an engine ready for camera input, and each test then picks
 * its own tracking or background settings before it feeds frames. One frame counter drives both
 * the drawn picture and the expected animal centre, so the two can be compared frame by frame. The
 * last test feeds no frames and instead uses the lock order handler to see which operations take
 * the engine lock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_WholeBody.h"
#include "platform/PostedMessages.h"

namespace brennot {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;

class TrackingEngineTest : public ::testing::Test {
protected:
    // Engines made from this context post to the queue, which lets a test read their messages
    // without a window.
    void SetUp() override { context.SetMainWindow(&messages); }

    // Leaves the tracking type unset, so a test that wants tracking must choose one before its
    // first frame. The guard ends on return, and the caller gets the engine unlocked.
    std::unique_ptr<ChannelEngine> MakeCameraEngine(int channel)
    {
        auto engine = std::make_unique<ChannelEngine>(context);
        EXPECT_TRUE(engine->Init(channel, kW, kH));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine->Source().SetSourceRole(kRoleBehavior);
        engine->Source().SetCameraModel(kCameraFireflyMvMono);
        engine->Source().SetCameraFrameSize(kW, kH);
        engine->Source().SetFirstFramePending();
        return engine;
    }

    // Draws the frame for this counter and hands it over under the engine lock. The rows are
    // packed, with a step equal to the width. Since the lock is released on return, tests take it
    // again before they read results.
    void Feed(ChannelEngine& engine, std::uint32_t counter)
    {
        image.assign(static_cast<std::size_t>(kW) * kH, 0);
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
    }

    EngineContext context;
    platform::MessageQueue messages;
    std::vector<std::uint8_t> image;
};

TEST_F(TrackingEngineTest, BodyTrackingFollowsTheSimulatedCameraAnimal)
{
    auto engine = MakeCameraEngine(2);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetTrackingType(TrackingType::kBody);
        engine->Tracking().BodySettings().SetMotionMeasure(true);
    }
    double worst = 0;
    for (std::uint32_t n = 1; n <= 150; ++n) {
        Feed(*engine, n);
        std::lock_guard<ChannelEngine> guard(*engine);
        const HZN_WholeBody& body = engine->GetAnimal()->body;
        ASSERT_TRUE(body.found) << n;
        double x = 0, y = 0;
        SyntheticAnimalCentre(kW, kH, n, &x, &y);
        worst = std::max(worst, std::hypot(body.full.x - x, body.full.y - y));
        const EngineTracking::BodyFrameValues& v = engine->Tracking().GetBodyFrameValues();
        EXPECT_TRUE(v.tracked);
        EXPECT_FLOAT_EQ(v.floatX, body.full.x);
        // The frame values count y upwards from the bottom edge, while the tracker and the
        // recording count it downwards from the top.
        EXPECT_FLOAT_EQ(v.floatY, kH - body.full.y);
        // The word values stretch 0..639 to 0..1023. The same factor serves y, so the shape is
        // kept: an animal at the top edge gives 480 * 1023 / 639, cut to 768.
        EXPECT_EQ(v.wordX, static_cast<int>(body.full.x * (1023.0 / 639.0)));
        EXPECT_EQ(v.wordY, static_cast<int>((kH - body.full.y) * (1023.0 / 639.0)));
        // Frames 1 and 2 are left out of the motion check; from frame 3 on, the moving animal must
        // give at least 1.
        if (n > 2) {
            EXPECT_GE(v.motionMeasure, 1) << n;
        }
        // The access object stays in a named variable because rv refers to what it guards.
        auto rvAccess = engine->Recording().RecordingValues();
        const RecordingFrameValues& rv = *rvAccess;
        ASSERT_EQ(rv.points.size(), 1u);
        EXPECT_TRUE(rv.points[0].found);
        EXPECT_FLOAT_EQ(rv.points[0].x, body.full.x);
        EXPECT_FLOAT_EQ(rv.points[0].y, body.full.y);
        EXPECT_EQ(rv.motionMeasure, static_cast<float>(v.motionMeasure));
    }
    // The worst error over all 150 frames counts, so a single bad frame fails the test even if the
    // average is good.
    EXPECT_LT(worst, 0.5);
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_TRUE(engine->Tracking().IsObjectSizeAcceptable());
    EXPECT_GT(engine->GetAnimal()->body.GetSpeed(), 0.0);
    const cv::Mat& whole = engine->GetTrackOverlay()->WholeTrackImage();
    EXPECT_GT(cv::countNonZero(whole.reshape(1)), 0);
    // A new track colour repaints the drawn track (zero components as 1).
    std::uint8_t r = 0, g = 0, b = 0;
    engine->Display().GetBodyTrackColor(r, g, b);
    cv::Mat before;
    // Equal lower and upper bounds select exactly one colour, given in blue, green, red order with
    // a zero fourth byte.
    cv::inRange(whole, cv::Scalar(b, g, r, 0), cv::Scalar(b, g, r, 0), before);
    const int drawn = cv::countNonZero(before);
    ASSERT_GT(drawn, 0);
    engine->Display().SetTrackColor(200, 0, 50);
    cv::Mat after;
    cv::inRange(whole, cv::Scalar(50, 1, 200, 0), cv::Scalar(50, 1, 200, 0), after);
    // The count must match the one taken before the change, so a track recoloured only in part
    // fails.
    EXPECT_EQ(cv::countNonZero(after), drawn);
}

TEST_F(TrackingEngineTest, NoTrackingLeavesTheAnimalAlone)
{
    auto engine = MakeCameraEngine(3);
    for (std::uint32_t n = 1; n <= 5; ++n) Feed(*engine, n);
    std::lock_guard<ChannelEngine> guard(*engine);
    EXPECT_FALSE(engine->GetAnimal()->body.found);
    EXPECT_FALSE(engine->Tracking().IsObjectSizeAcceptable());
    EXPECT_FALSE(engine->Tracking().IsObjectOversized());
}

TEST_F(TrackingEngineTest, OversizedBodyIsReported)
{
    auto engine = MakeCameraEngine(4);
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Source().SetTrackingType(TrackingType::kBody);
    // The limit is set far below the drawn animal's area. Such a body still counts as found, and
    // only the two size answers change.
    engine->Tracking().BodySettings().SetBodyMaxArea(100);
    image.assign(static_cast<std::size_t>(kW) * kH, 0);
    DrawSyntheticGrayFrame(image.data(), kW, kH, kW, 1);
    engine->OnCameraFrame(image.data(), 1, CameraTimeStamp{}, 0);
    EXPECT_TRUE(engine->GetAnimal()->body.found);
    EXPECT_TRUE(engine->Tracking().IsObjectOversized());
    EXPECT_FALSE(engine->Tracking().IsObjectSizeAcceptable());
}

TEST_F(TrackingEngineTest, LearnedBackgroundIsReadyAndAnnounced)
{
    auto engine = MakeCameraEngine(1);
    engine->Background().SetBackgroundLearning(true);
    // Empties the queue so that an announcement found below can only come from the frame fed next.
    messages.TakeAll();
    Feed(*engine, 1);
    EXPECT_TRUE(engine->Background().IsBackgroundReady());
    bool announced = false;
    // Other messages may be queued too, so the loop searches for the announcement and does not
    // expect it to come first.
    for (const auto& m : messages.TakeAll())
        if (m.message == engine_message::kBackgroundReady && m.wParam == 1) announced = true;
    EXPECT_TRUE(announced);
    std::lock_guard<ChannelEngine> guard(*engine);
    const HZN_TrackImages& t = engine->GetTrackOverlay()->trackImages;
    // The corner pixel must read 200 in both sizes, which shows that a single learned frame fills
    // the full and the half background.
    EXPECT_EQ(t.background.at<cv::Vec4b>(0, 0)[0], 200);
    EXPECT_EQ(engine->GetTrackOverlay()->trackImagesHalf.background.at<cv::Vec4b>(0, 0)[0], 200);
}

TEST_F(TrackingEngineTest, TheTrackingOperationsAndStepsTakeTheEngineLock)
{
    auto engine = MakeCameraEngine(0);
    EngineTracking& t = engine->Tracking();
    // An operation takes the engine lock itself: taken under a lock of a
    // higher rank, the order checker sees it.
    platform::RecursiveLock higher{platform::LockRank::kRecorder, "higher"};
    std::vector<std::string> taken;
    // The handler runs when a lock is taken against the rank order and notes the name of the lock
    // being taken.
    platform::RecursiveLock::SetLockOrderHandler(
        [&](const platform::RecursiveLock& taking, const platform::RecursiveLock&) {
            taken.emplace_back(taking.Name());
        });
    // Each call sits in its own lambda so that it runs only inside the loop, with the higher lock
    // held. Returned values are dropped at once and hold nothing into the next round.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"SetBodyThreshold", [&] { t.BodySettings().SetBodyThreshold(90); }},
        {"IsUseBackground", [&] { (void)t.BodySettings().IsUseBackground(); }},
        {"SetMarkerHue", [&] { t.MarkerSettings().SetMarkerHue(3, 120); }},
        {"SetLedPureColors", [&] { t.LedSettings().SetLedPureColors(true); }},
        {"IsObjectOversized", [&] { (void)t.IsObjectOversized(); }},
        {"ApplyArenaToTracker", [&] { t.ApplyArenaToTracker(); }},
        {"GetBodyFrameValues", [&] { (void)t.GetBodyFrameValues(); }},
        {"SetColorPickPoint", [&] { t.ColourPick().SetColorPickPoint(1, 1); }},
        // The frame path's steps and the accesses take it too.
        {"Oversized", [&] { (void)t.Oversized(); }},
        {"ResetTrackingState", [&] { t.ResetTrackingState(); }},
        {"LedConnections", [&] { (void)t.LedConnections(); }},
        {"GetBodyTracker", [&] { (void)t.GetBodyTracker(); }},
        {"LedTracker", [&] { (void)t.LedTracker(); }},
        {"MarkerTracker", [&] { (void)t.MarkerTracker(); }},
        {"MarkerColorTablesReady", [&] { (void)t.MarkerTables().MarkerColorTablesReady(); }},
    };
    for (const auto& [name, call] : operations) {
        taken.clear();
        {
            std::lock_guard<platform::RecursiveLock> guard(higher);
            call();
        }
        // An operation that takes no lock leaves the list empty, and one that triggers two reports
        // leaves two names. Both fail against the single entry.
        EXPECT_EQ(taken, std::vector<std::string>{"engine"}) << name;
    }
    // The handler refers to the local list, so it must be removed before the list goes away. The
    // loop uses EXPECT and not ASSERT, so a failure cannot return early and skip this line.
    platform::RecursiveLock::SetLockOrderHandler({});
}

}  // namespace
}  // namespace brennot
