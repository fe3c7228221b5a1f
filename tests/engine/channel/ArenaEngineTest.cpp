#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/EventWordSender.h"
#include "engine/design/HZN_Arena.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_WholeBody.h"
#include "platform/PostedMessages.h"

namespace brennot {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kUnion = 3;

// A small dark animal inside the left half of the frame and a larger dark
// object in the right half.
struct Scene {
    cv::Point animal{160, 240};
    int animalRadius = 14;
    cv::Point intruder{480, 240};
    int intruderRadius = 34;
};

class ArenaEngineTest : public ::testing::Test {
protected:
    void SetUp() override { context.SetMainWindow(&messages); }
    void TearDown() override
    {
        for (auto& e : engines) {
            std::lock_guard<ChannelEngine> guard(*e);
            e->Arena().SetArenaMaskActive(false);
        }
    }

    ChannelEngine& MakeBodyEngine(int channel, int width = kW, int height = kH)
    {
        engines.push_back(std::make_unique<ChannelEngine>(context));
        ChannelEngine& engine = *engines.back();
        EXPECT_TRUE(engine.Init(channel, width, height));
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Source().SetSourceKind(kInputCamera);
        engine.Source().SetProcessingMode(ProcessingMode::kStandard);
        engine.Source().SetSourceRole(kRoleBehavior);
        engine.Source().SetCameraModel(kCameraFireflyMvMono);
        engine.Source().SetCameraFrameSize(width, height);
        engine.Source().SetFirstFramePending();
        engine.Source().SetTrackingType(TrackingType::kBody);
        return engine;
    }

    // The arena: the left half of the frame, less a 4-pixel border.
    static void AddLeftHalfArena(ChannelEngine& engine)
    {
        std::lock_guard<ChannelEngine> guard(engine);
        ASSERT_NE(engine.Arena().CreateArena().Get(), nullptr);
        ASSERT_NE(
            engine.Arena().AddArenaRectangle(kW / 4.0f, kH / 2.0f, kW / 4.0f - 4.0f, kH / 2.0f - 4.0f, 0.0f, kUnion),
            nullptr);
        engine.Arena().ArenaChanged();
    }

    void Feed(ChannelEngine& engine, std::uint32_t counter, const Scene& scene)
    {
        image.assign(static_cast<std::size_t>(kW) * kH, 200);
        cv::Mat m(kH, kW, CV_8UC1, image.data());
        cv::circle(m, scene.animal, scene.animalRadius, cv::Scalar(40), cv::FILLED);
        cv::circle(m, scene.intruder, scene.intruderRadius, cv::Scalar(40), cv::FILLED);
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
    }

    EngineContext context;
    platform::MessageQueue messages;
    std::vector<std::uint8_t> image;
    std::vector<std::unique_ptr<ChannelEngine>> engines;
};

TEST_F(ArenaEngineTest, BodyIgnoresADarkObjectOutsideTheArena)
{
    const Scene scene;
    // Without masking the larger object wins; with the arena mask only the
    // animal inside the arena is seen, frame after frame.
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "unmasked");
        ChannelEngine& engine = MakeBodyEngine(masked ? 5 : 6);
        AddLeftHalfArena(engine);
        {
            std::lock_guard<ChannelEngine> guard(engine);
            engine.Arena().SetArenaMaskActive(masked);
            EXPECT_EQ(engine.GetAnimal()->arena, engine.Arena().Access().Get());
        }
        const cv::Point expected = masked ? scene.animal : scene.intruder;
        for (std::uint32_t n = 1; n <= 20; ++n) {
            Feed(engine, n, scene);
            std::lock_guard<ChannelEngine> guard(engine);
            const HZN_WholeBody& body = engine.GetAnimal()->body;
            ASSERT_TRUE(body.found) << n;
            EXPECT_NEAR(body.full.x, expected.x, 1.0) << n;
            EXPECT_NEAR(body.full.y, expected.y, 1.0) << n;
        }
    }
}

TEST_F(ArenaEngineTest, MasksFollowTheArenaZonesAndFrameSize)
{
    ChannelEngine& engine = MakeBodyEngine(7);
    AddLeftHalfArena(engine);
    std::lock_guard<ChannelEngine> guard(engine);
    const auto overlayAccess = engine.GetTrackOverlay();
    const TrackOverlay& overlay = *overlayAccess;
    auto check = [&](int w, int h, int outsideX) {
        const HZN_TrackImages& full = overlay.trackImages;
        const HZN_TrackImages& half = overlay.trackImagesHalf;
        ASSERT_EQ(full.arenaMask.cols, w);
        ASSERT_EQ(full.arenaMask.rows, h);
        EXPECT_TRUE(overlay.arenaValid);
        EXPECT_EQ(full.arenaMask.at<std::uint8_t>(h / 2, w / 8), 255);
        EXPECT_EQ(full.arenaMask.at<std::uint8_t>(h / 2, outsideX), 0);
        EXPECT_EQ(full.arenaMask32.at<std::int32_t>(h / 2, w / 8), -1);
        EXPECT_EQ(full.arenaMask32.at<std::int32_t>(h / 2, outsideX), 0);
        EXPECT_EQ(half.arenaMask.cols, w / 2);
        EXPECT_EQ(half.arenaMask.at<std::uint8_t>(h / 4, w / 16), 255);
        EXPECT_EQ(half.arenaMask.at<std::uint8_t>(h / 4, outsideX / 2), 0);
        // Column 0 is never set; the row above the arena's bottom edge is
        // the last one set.
        EXPECT_EQ(full.arenaMask.at<std::uint8_t>(h / 2, 0), 0);
    };
    check(kW, kH, kW - 10);
    const int inside = cv::countNonZero(overlay.trackImages.arenaMask);

    // A zone in the arena: the zone mask follows after ArenaChanged.
    EXPECT_EQ(cv::countNonZero(overlay.trackImages.fibreMask), 0);
    auto arena = engine.Arena().Access();
    arena->AddZone(std::make_unique<HZN_BasicZOI>(engine.GetChannelIndex()));
    EXPECT_EQ(engine.Arena().AddZoneCircle(5, 100, 100, 20, 20, 0, kUnion), nullptr);  // no such zone
    ASSERT_NE(engine.Arena().AddZoneCircle(0, 100, 100, 20, 20, 0, kUnion), nullptr);
    engine.Arena().ArenaChanged();
    const cv::Mat& zones = overlay.trackImages.fibreMask;
    EXPECT_EQ(zones.at<std::uint8_t>(100, 100), 255);
    EXPECT_EQ(zones.at<std::uint8_t>(100, 200), 0);
    EXPECT_NEAR(cv::countNonZero(zones), 3.14159 * 400, 100);

    // New track images at another frame size are masked at once (the
    // arena keeps its pixel geometry here, so the mask is clipped).
    engine.Source().SetCameraFrameSize(320, 240);
    engine.Source().SetFirstFramePending();
    image.assign(static_cast<std::size_t>(320) * 240, 200);
    engine.OnCameraFrame(image.data(), 1, CameraTimeStamp{}, 0);
    check(320, 240, 318);
    EXPECT_EQ(overlay.trackImages.fibreMask.at<std::uint8_t>(100, 100), 255);
    EXPECT_EQ(arena->lineWidth, 2);  // thin lines on a small frame

    // Scaling the design back to the full size scales the arena and its mask.
    engine.Source().SetCameraFrameSize(kW, kH);
    engine.Source().SetFirstFramePending();
    image.assign(static_cast<std::size_t>(kW) * kH, 200);
    engine.OnCameraFrame(image.data(), 2, CameraTimeStamp{}, 0);
    check(kW, kH, kW - 10);
    EXPECT_EQ(cv::countNonZero(overlay.trackImages.arenaMask), inside);
    engine.Arena().ScaleGeometry(kW / 2, kH / 2, kW, kH);
    EXPECT_NEAR(cv::countNonZero(overlay.trackImages.arenaMask), inside / 4.0, inside * 0.02);

    // Without an arena the masks are empty and the animal has no arena.
    engine.Arena().DeleteArena();
    EXPECT_EQ(engine.Arena().Access().Get(), nullptr);
    EXPECT_EQ(engine.GetAnimal()->arena, nullptr);
    EXPECT_EQ(cv::countNonZero(overlay.trackImages.arenaMask), 0);
    EXPECT_EQ(cv::countNonZero(overlay.trackImagesHalf.arenaMask), 0);
    EXPECT_EQ(cv::countNonZero(overlay.trackImages.fibreMask), 0);
    EXPECT_FALSE(overlay.arenaValid);
}

TEST_F(ArenaEngineTest, AFrameSizeChangeRescalesTheBackgroundAndScalesTheDesignOnlyWhenAsked)
{
    ChannelEngine& engine = MakeBodyEngine(5);
    Feed(engine, 1, Scene{});
    AddLeftHalfArena(engine);
    std::lock_guard<ChannelEngine> guard(engine);
    const auto overlayAccess = engine.GetTrackOverlay();
    TrackOverlay& overlay = *overlayAccess;
    const int inside = cv::countNonZero(overlay.trackImages.arenaMask);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kW) * kH * 4, 77);
    ASSERT_TRUE(engine.Background().SetBackgroundFromRecord(kW, kH, 4, grey.data(), grey.size()));
    engine.Background().SetBackgroundLearning(true);

    // Half the size, the design scaled with it.
    ASSERT_TRUE(engine.ChangeFrameSize(kW / 2, kH / 2, true));
    EXPECT_EQ(engine.GetFrameWidth(), kW / 2);
    EXPECT_EQ(engine.GetFrameHeight(), kH / 2);
    EXPECT_EQ(overlay.trackImages.arenaMask.cols, kW / 2);
    EXPECT_NEAR(cv::countNonZero(overlay.trackImages.arenaMask), inside / 4.0, inside * 0.02);
    EXPECT_TRUE(engine.Background().IsBackgroundReady());
    EXPECT_FALSE(engine.Background().IsBackgroundLearning());
    EXPECT_EQ(overlay.trackImages.background.cols, kW / 2);
    EXPECT_EQ(cv::countNonZero(overlay.trackImages.background.reshape(1) != 77), 0);
    EXPECT_EQ(overlay.trackImagesHalf.background.cols, kW / 4);
    EXPECT_EQ(cv::countNonZero(overlay.trackImagesHalf.background.reshape(1) != 77), 0);
    EXPECT_EQ(engine.Arena().Access()->lineWidth, 2);  // thin lines on a small frame

    // Back to the full size without scaling: the arena keeps its shapes, so
    // its mask covers a quarter of what it did.
    ASSERT_TRUE(engine.ChangeFrameSize(kW, kH, false));
    EXPECT_EQ(overlay.trackImages.arenaMask.cols, kW);
    EXPECT_NEAR(cv::countNonZero(overlay.trackImages.arenaMask), inside / 4.0, inside * 0.02);
    // Scaling now measures from the size remembered last: the full size
    // again, so nothing changes.
    ASSERT_TRUE(engine.ChangeFrameSize(kW, kH, true));
    EXPECT_NEAR(cv::countNonZero(overlay.trackImages.arenaMask), inside / 4.0, inside * 0.02);

    // A size no frame can have changes nothing.
    EXPECT_FALSE(engine.ChangeFrameSize(1, kH, true));
    EXPECT_FALSE(engine.ChangeFrameSize(kW, 20000, true));
    EXPECT_EQ(engine.GetFrameWidth(), kW);

    // Frames of the new size are tracked (in what is left of the arena).
    Scene inArena;
    inArena.animal = {80, 120};
    Feed(engine, 2, inArena);
    EXPECT_TRUE(engine.GetAnimal()->body.found);
}

TEST_F(ArenaEngineTest, TheArenaIsReachedOnlyWithTheEngineLockHeld)
{
    // The access holds the engine lock while it lives, whether or not its
    // taker held it before, a moved access keeps it, and it is released when
    // the last one goes.
    ChannelEngine& engine = MakeBodyEngine(5);
    AddLeftHalfArena(engine);
    const auto lockedElsewhere = [&engine] {
        bool taken = false;
        std::thread other([&] {
            taken = engine.try_lock();
            if (taken) engine.unlock();
        });
        other.join();
        return !taken;
    };
    {
        auto arena = engine.Arena().Access();
        ASSERT_TRUE(arena);
        EXPECT_EQ(arena->ShapeCount(), 1);
        EXPECT_TRUE(lockedElsewhere());
        const auto moved = std::move(arena);
        EXPECT_EQ(moved->ShapeCount(), 1);
        EXPECT_TRUE(lockedElsewhere());
        {
            std::lock_guard<ChannelEngine> guard(engine);
            EXPECT_TRUE(engine.Arena().WorkingAccess().Get() == nullptr);
        }
        EXPECT_TRUE(lockedElsewhere());
    }
    EXPECT_FALSE(lockedElsewhere());
    engine.Arena().DeleteArena();
    const auto none = engine.Arena().Access();
    EXPECT_FALSE(none);
    EXPECT_TRUE(lockedElsewhere());
}

TEST_F(ArenaEngineTest, WorkingCopyTransparencyAndDefaults)
{
    ChannelEngine& engine = MakeBodyEngine(4);
    AddLeftHalfArena(engine);
    std::lock_guard<ChannelEngine> guard(engine);
    const cv::Mat before = engine.GetTrackOverlay()->trackImages.arenaMask.clone();
    engine.Arena().RebuildWorkingArena();
    ASSERT_NE(engine.Arena().WorkingAccess().Get(), nullptr);
    engine.Arena().Access()->RemoveAllShapes();
    engine.Arena().ArenaChanged();
    EXPECT_EQ(cv::countNonZero(engine.GetTrackOverlay()->trackImages.arenaMask), 0);
    engine.Arena().RestoreArenaFromWorkingCopy();
    EXPECT_EQ(cv::countNonZero(engine.GetTrackOverlay()->trackImages.arenaMask != before), 0);
    // The scene transparency is the fill transparency of the arena and its zones.
    engine.Arena().Access()->AddZone(std::make_unique<HZN_BasicZOI>(4));
    engine.Display().SetSceneTransparency(0.3f);
    EXPECT_FLOAT_EQ(engine.Arena().Access()->fillOpacity, 0.3f);
    EXPECT_FLOAT_EQ(engine.Arena().Access()->Zone(0)->fillOpacity, 0.3f);
    engine.Display().SetSceneTransparency(7.0f);
    EXPECT_FLOAT_EQ(engine.Arena().Access()->Zone(0)->fillOpacity, 1.0f);
    // Defaults drop the arena and its working copy.
    engine.ResetToDefaults(4, kW, kH);
    EXPECT_EQ(engine.Arena().Access().Get(), nullptr);
    EXPECT_EQ(engine.Arena().WorkingAccess().Get(), nullptr);
    EXPECT_EQ(engine.GetAnimal()->arena, nullptr);
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

// The full path of the first camera in use: each frame's body position goes
// to the recording system as two coordinate words of one time stamp, and
// into the result ring with the frame number, waking the synchronised data.
TEST_F(ArenaEngineTest, TheFirstCameraSendsItsWordsAndEveryCameraWritesItsResultSlot)
{
    EventWordSender words;
    std::vector<std::pair<std::uint16_t, std::int64_t>> got;
    words.SetCallback([&](const std::uint16_t* w, const std::int64_t* t, int) { got.emplace_back(*w, *t); });
    context.SetEventWordSender(&words);
    context.firstEnabledCameraSourceIndex = 2;
    ChannelEngine& first = MakeBodyEngine(2);
    ChannelEngine& second = MakeBodyEngine(3);
    for (ChannelEngine* e : {&first, &second}) {
        std::lock_guard<ChannelEngine> guard(*e);
        e->GetAnimal()->body.sendCoordinates = true;
        e->Outputs().ResultRing().Reset(TrackingType::kBody, 1, 0);
    }
    const Scene scene;
    Feed(first, 30, scene);
    Feed(second, 30, scene);
    ASSERT_EQ(got.size(), 2u);  // the second camera sends none
    EXPECT_EQ(got[0].first & 0xFC00, 0x4000);
    EXPECT_EQ(got[1].first & 0xFC00, 0x4400);
    EXPECT_EQ(got[1].second, got[0].second + 1);
    EXPECT_EQ(got[0].second, 40000);  // frame 30 at 30 fps: one second

    using namespace std::chrono_literals;
    for (ChannelEngine* e : {&first, &second}) {
        FrameResult r;
        ASSERT_TRUE(e->Outputs().ResultRing().PeekUnread(&r));
        EXPECT_EQ(r.frameNumber, 30);
        ASSERT_EQ(r.points.size(), 1u);
        EXPECT_NEAR(r.points[0].x, scene.intruder.x, 1.0);  // no arena: the larger object
        EXPECT_TRUE(context.SynDataEvent(e->GetChannelIndex()).Wait(0ms));
    }
    context.SetEventWordSender(nullptr);
}

}  // namespace
}  // namespace brennot
