/*
 * Runs whole ChannelEngine objects on drawn camera frames and checks the LED and marker positions
 * they find, the coordinate words they send, and how the arena, the connection lists and a moving
 * zone act on tracking. The fixture owns the context and its two queues, and a test makes its
 * engines from that context. Settings are changed with the engine locked, frames then go in
 * through OnCameraFrame, and the results are read from GetAnimal under the lock again. Marker
 * tracking has one more step between settings and frames: the wait for the colour tables.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/EventWordQueue.h"
#include "engine/channel/MarkerTableWait.h"
#include "engine/design/HZN_Arena.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/tracking/CMrkConnect.h"
#include "engine/tracking/HZN_LED.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_TrackingFunctionMarkers.h"
#include "platform/PostedMessages.h"

namespace brennot {
namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// A test's engine is a local variable of the test body, so it is destroyed before the context,
// queues and frame buffer held here, and these are still there while it shuts down.
class ColourTrackingEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.SetMainWindow(&messages);
        context.SetEventWordSender(&words);
    }

    std::unique_ptr<ChannelEngine> MakeEngine(int channel, ProcessingMode mode)
    {
        auto engine = std::make_unique<ChannelEngine>(context);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // that returns the engine cannot do.
        EXPECT_TRUE(engine->Init(channel, kW, kH));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(mode);
        engine->Source().SetSourceRole(kRoleBehavior);
        engine->Source().SetCameraModel(kCameraFireflyMvMono);
        engine->Source().SetCameraFrameSize(kW, kH);
        engine->Source().SetFirstFramePending();
        return engine;
    }

    /// A grey camera frame with bright discs (radius, centre).
    void Feed(ChannelEngine& engine, std::uint32_t counter, const std::vector<cv::Vec3f>& discs)
    {
        // A disc is given as radius, x, y, so {8, 200, 150} has radius 8 and its centre at (200,
        // 150). The matrix is continuous with one byte per pixel, so total() is also the byte
        // count, 640 * 480 = 307200. Feed takes the engine lock itself.
        cv::Mat image = cv::Mat::zeros(kH, kW, CV_8UC1);
        for (const cv::Vec3f& d : discs)
            cv::circle(image, cv::Point(cvRound(d[1]), cvRound(d[2])), cvRound(d[0]), cv::Scalar(250), cv::FILLED);
        buffer.assign(image.data, image.data + image.total());
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(buffer.data(), counter, CameraTimeStamp{}, 0);
    }

    EngineContext context;
    platform::MessageQueue messages;
    EventWordQueue words;
    std::vector<std::uint8_t> buffer;
};

TEST_F(ColourTrackingEngineTest, LedsAreTrackedAndSentWithTheirTagsInBasicMode)
{
    auto engine = MakeEngine(0, ProcessingMode::kBasic);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetTrackingType(TrackingType::kLed);
        // A grey camera sees white LEDs.
        for (int i : {1, 2}) {
            engine->Tracking().LedSettings().SetLedSelected(i, true);
            engine->Tracking().LedSettings().SetLedColor(i, 255, 255, 255);
            engine->Tracking().LedSettings().SetLedSendCoords(i, true);
        }
        engine->Tracking().UpdateLedColorVectors();
        EXPECT_EQ(engine->Tracking().CountActiveLeds(), 2);
    }
    // Both LEDs have the same white target colour, so colour cannot tell the discs apart. The
    // larger disc is expected at LED 1 and the smaller one at LED 2.
    for (std::uint32_t n = 1; n <= 5; ++n) Feed(*engine, n, {{8.0f, 200.0f, 150.0f}, {5.0f, 400.0f, 300.0f}});
    std::lock_guard<ChannelEngine> guard(*engine);
    const auto ratAccess = engine->GetAnimal();
    const HZN_OneRat& rat = *ratAccess;
    ASSERT_TRUE(rat.leds[1].found);
    ASSERT_TRUE(rat.leds[2].found);
    EXPECT_NEAR(rat.leds[1].full.x, 200.0f, 1.0f);
    EXPECT_NEAR(rat.leds[2].full.y, 300.0f, 1.0f);
    auto rvAccess = engine->Recording().RecordingValues();
    const RecordingFrameValues& rv = *rvAccess;
    // The recorded points are packed: LEDs 1 and 2 take entries 0 and 1, so the index of a point
    // is not the number of its LED.
    ASSERT_EQ(rv.points.size(), 2u);
    EXPECT_NEAR(rv.points[0].x, 200.0f, 1.0f);

    // Two words per sent LED and frame: the first sent LED takes the first
    // tag pair whatever its number.
    const std::vector<EventWordQueue::Word> sent = words.TakeAll();
    // 5 frames * 2 LEDs * 2 words = 20. The last four words belong to frame 5, the frame whose
    // positions the animal still holds, so they can be compared with it below.
    ASSERT_EQ(sent.size(), 20u);
    const auto& last = std::vector<EventWordQueue::Word>(sent.end() - 4, sent.end());
    // The upper six bits of a word are the tag and the lower ten the coordinate. The tags rise by
    // 0x0400 in the order x, y of the first sent LED, then x, y of the second.
    EXPECT_EQ(last[0].word & 0xFC00, 0x5400);
    EXPECT_EQ(last[1].word & 0xFC00, 0x5800);
    EXPECT_EQ(last[2].word & 0xFC00, 0x5C00);
    EXPECT_EQ(last[3].word & 0xFC00, 0x6000);
    // The factor maps 0..639 pixels to 0..1023, and y uses the same factor after being turned to
    // count from the bottom. A centre at exactly (200, 150) gives 320.19, cut to 320, and (480 -
    // 150) * 1.6009 = 528.3, cut to 528.
    EXPECT_EQ(last[0].word & 0x3FF, static_cast<int>(rat.leds[1].full.x * (1023.0 / 639.0)));
    EXPECT_EQ(last[1].word & 0x3FF, static_cast<int>((kH - rat.leds[1].full.y) * (1023.0 / 639.0)));
}

// A marker's colour table (tens of milliseconds to build) is made off the
// frame thread when its colour or selection changes: a frame that meets a
// marker without its table does not build it, and the marker is tracked as
// soon as the table is installed.
TEST_F(ColourTrackingEngineTest, MarkerTablesAreBuiltOutsideTheEngineLock)
{
    auto engine = MakeEngine(0, ProcessingMode::kStandard);
    // A red and a green disc seen by a colour camera (RGGB pattern).
    const cv::Point at[2] = {{200, 150}, {400, 300}};
    const cv::Scalar colours[2] = {{0, 0, 255}, {0, 255, 0}};  // blue, green, red
    cv::Mat scene = cv::Mat::zeros(kH, kW, CV_8UC3);
    for (int i = 0; i < 2; ++i) cv::circle(scene, at[i], 8, colours[i], cv::FILLED);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // One colour channel is kept per pixel. Even row and even column keep red (index 2),
            // odd row and odd column keep blue (index 0), and the rest keep green. In the red
            // disc, pixel (200, 150) therefore reads 255 and its neighbour (201, 150) reads 0.
            const int channel = (y % 2 == 0 && x % 2 == 0) ? 2 : (y % 2 == 1 && x % 2 == 1) ? 0 : 1;
            raw[static_cast<std::size_t>(y) * kW + x] = scene.at<cv::Vec3b>(y, x)[channel];
        }
    // Unlike Feed, this takes no lock: the caller holds the guard, so several steps can run
    // without the table builder getting in between.
    auto feed = [&](std::uint32_t counter) { engine->OnCameraFrame(raw.data(), counter, CameraTimeStamp{}, 0); };
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetCameraModel(kCameraFireflyMvColor);
        engine->Source().SetTrackingType(TrackingType::kMarkers);
        for (int i : {0, 1}) {
            engine->Tracking().MarkerSettings().SetMarkerSelected(i, true);
            // The scalars are in blue, green, red order for OpenCV while the setter takes red
            // first, hence the indices 2, 1, 0.
            engine->Tracking().MarkerSettings().SetMarkerColor(i, static_cast<std::uint8_t>(colours[i][2]),
                                                               static_cast<std::uint8_t>(colours[i][1]),
                                                               static_cast<std::uint8_t>(colours[i][0]));
        }
        EXPECT_FALSE(engine->Tracking().MarkerTables().MarkerColorTablesReady());
        // The frame runs under the lock the builder needs: nothing is built
        // and the markers wait.
        feed(1);
        EXPECT_FALSE(engine->Tracking().MarkerTables().MarkerColorTablesReady());
        EXPECT_FALSE(engine->GetAnimal()->markers[0].found);
    }
    // The wait stands outside the guarded block, because the builder could not get the engine lock
    // while the test held it.
    ASSERT_TRUE(test::WaitForMarkerColorTables(*engine));
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        for (std::uint32_t n = 2; n <= 4; ++n) feed(n);
        const auto ratAccess = engine->GetAnimal();
        const HZN_OneRat& rat = *ratAccess;
        ASSERT_TRUE(rat.markers[0].found && rat.markers[1].found);
        EXPECT_NEAR(rat.markers[1].full.x, 400.0f, 2.0f);
        // A new colour asks for a new table; the old one no longer serves.
        engine->Tracking().MarkerSettings().SetMarkerColor(1, 10, 250, 10);
        EXPECT_FALSE(engine->Tracking().MarkerTables().MarkerColorTablesReady());
    }
    ASSERT_TRUE(test::WaitForMarkerColorTables(*engine));
    // The engine goes while its builder may be at work.
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Tracking().MarkerSettings().SetMarkerColor(0, 200, 10, 10);
    }
    // The guard's block has ended by now; a guard still alive here would unlock an engine that no
    // longer exists.
    engine.reset();
}

TEST_F(ColourTrackingEngineTest, NoWordsOutsideBasicModeOrOnOtherChannels)
{
    // Each pair differs in one point from channel 0 in basic mode, the setup that sends words in
    // the first test, so the channel and the mode are checked separately.
    for (auto [channel, mode] : {std::pair{1, ProcessingMode::kBasic}, std::pair{0, ProcessingMode::kStandard}}) {
        auto engine = MakeEngine(channel, mode);
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetTrackingType(TrackingType::kLed);
            engine->Tracking().LedSettings().SetLedSelected(0, true);
            engine->Tracking().LedSettings().SetLedColor(0, 255, 255, 255);
            engine->Tracking().LedSettings().SetLedSendCoords(0, true);
        }
        for (std::uint32_t n = 1; n <= 3; ++n) Feed(*engine, n, {{6.0f, 300.0f, 200.0f}});
        std::lock_guard<ChannelEngine> guard(*engine);
        // The LED must be found here; otherwise an empty queue would prove nothing about the
        // sending rule.
        EXPECT_TRUE(engine->GetAnimal()->leds[0].found);
        EXPECT_TRUE(words.TakeAll().empty()) << channel << " " << static_cast<int>(mode);
    }
}

TEST_F(ColourTrackingEngineTest, TheArenaBoundsTheTrackingAreaOfEveryTracker)
{
    auto engine = MakeEngine(2, ProcessingMode::kStandard);
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Arena().CreateArena();
    engine->Arena().AddArenaRectangle(320.0f, 240.0f, 100.0f, 80.0f, 0.0f, 3);
    engine->Arena().ArenaChanged();
    // The rectangle is given by its centre and half sizes: 320 - 100 = 220 and 240 - 80 = 160 for
    // left and top. The expected right and bottom lie one past the edge, at 320 + 100 + 1 = 421
    // and 240 + 80 + 1 = 321.
    const AreaRect r = engine->Tracking().TrackingAreaRect();
    EXPECT_NEAR(r.left, 220, 1);
    EXPECT_NEAR(r.right, 421, 1);
    EXPECT_NEAR(r.top, 160, 1);
    EXPECT_NEAR(r.bottom, 321, 1);
    for (TrackingType type : {TrackingType::kBody, TrackingType::kLed, TrackingType::kMarkers}) {
        engine->Source().SetTrackingType(type);
        engine->Tracking().ApplyArenaToTracker();
    }
    const auto ratAccess = engine->GetAnimal();
    const HZN_OneRat& rat = *ratAccess;
    // The objects are read after the loop has gone through the three types, so the body and the
    // LEDs must keep their area after the type has moved on to markers.
    for (const TrackingBlock* b : {&rat.body.full, &rat.leds[2].full, &rat.markers[11].full}) {
        EXPECT_EQ(b->left, r.left);
        EXPECT_EQ(b->bottom, r.bottom);
        EXPECT_EQ(b->winX, r.left);  // the whole area is searched first
    }
    EXPECT_TRUE(engine->Tracking().IsMarkerTracking());
    EXPECT_FALSE(engine->Tracking().IsLedTracking());
}

TEST_F(ColourTrackingEngineTest, ExtendedModeFollowsTheTrackingTypeAndSettingsClamp)
{
    auto engine = MakeEngine(3, ProcessingMode::kStandard);
    std::lock_guard<ChannelEngine> guard(*engine);
    engine->Source().SetTrackingType(TrackingType::kExtendedMarkers);
    EXPECT_TRUE(engine->Tracking().GetMarkerTracker()->extendedMode);
    engine->Source().SetTrackingType(TrackingType::kMarkers);
    EXPECT_FALSE(engine->Tracking().GetMarkerTracker()->extendedMode);
    // The tracker window offers up to 30 passes: the engine keeps them.
    engine->Tracking().MarkerSettings().SetMarkerFilterDetails(30);
    EXPECT_EQ(engine->Tracking().MarkerSettings().GetMarkersDetailFilter(), 30);
    engine->Tracking().LedSettings().SetLedSingleAnimal(false);
    EXPECT_FALSE(engine->Tracking().LedSettings().IsLedSingleAnimal());
    // Connection indices from a settings file: out of range become none.
    auto ledsAccess = engine->Tracking().LedConnections();
    CMrkConnect& leds = *ledsAccess;
    leds.AddConnection();
    leds.SetFirstMarker(0, 2);
    leds.SetSecondMarker(0, 5);
    auto markersAccess = engine->Tracking().MarkerConnections();
    CMrkConnect& markers = *markersAccess;
    markers.AddConnection();
    markers.SetFirstMarker(0, 11);
    markers.SetSecondMarker(0, 12);
    // Of the four ends, LED 5 and marker 12 do not exist, so two are set to -1 and the result is
    // 2. LED 2 and marker 11 are valid and stay.
    EXPECT_EQ(engine->Tracking().CheckConnectionIndices(), 2);
    EXPECT_EQ(leds.GetFirstMarker(0), 2);
    EXPECT_EQ(leds.GetSecondMarker(0), -1);
    EXPECT_EQ(markers.GetSecondMarker(0), -1);
}

}  // namespace
}  // namespace brennot

#include "engine/design/HZN_DynamicZOI.h"

namespace brennot {
namespace {

// The unnamed namespace opened again above is the same one within this translation unit, so the
// fixture is still in reach.
TEST_F(ColourTrackingEngineTest, ADynamicZoneFollowsItsLed)
{
    auto engine = MakeEngine(4, ProcessingMode::kStandard);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetTrackingType(TrackingType::kLed);
        engine->Tracking().LedSettings().SetLedSelected(0, true);
        engine->Tracking().LedSettings().SetLedColor(0, 255, 255, 255);
        auto arena = engine->Arena().CreateArena();
        auto zone = std::make_unique<HZN_DynamicZOI>(4);
        zone->ledIndex = 0;
        arena->AddZone(std::move(zone));
        // The circle starts around (50, 50), far from the path of the disc, so it can reach the
        // LED only by being moved.
        engine->Arena().AddZoneCircle(0, 50.0f, 50.0f, 15.0f, 15.0f, 0.0f, 3);
        engine->Arena().ArenaChanged();
        EXPECT_TRUE(engine->Tracking().IsLedUsedByDynamicZone(0));
        EXPECT_FALSE(engine->Tracking().IsLedUsedByDynamicZone(1));
        EXPECT_FALSE(engine->Tracking().IsMarkerUsedByDynamicZone(0));
    }
    // The disc moves 4 pixels per frame, through x = 304, 308 and 312, so the zone has to follow
    // it and not just jump once.
    for (std::uint32_t n = 1; n <= 3; ++n) Feed(*engine, n, {{6.0f, 300.0f + 4.0f * n, 200.0f}});
    std::lock_guard<ChannelEngine> guard(*engine);
    const HZN_LED& led = engine->GetAnimal()->leds[0];
    ASSERT_TRUE(led.found);
    const HZN_Shape* shape = engine->Arena().Access()->Zone(0)->shapes[0].get();
    // The zone is compared with the tracked centre, not with the drawn one. The tolerance can then
    // be far below a pixel, as tracking error does not enter.
    EXPECT_NEAR(shape->centerX, led.full.x, 1e-3f);
    EXPECT_NEAR(shape->centerY, led.full.y, 1e-3f);
    EXPECT_TRUE(engine->Arena().Access()->Zone(0)->ContainsPoint(312, 200));
}

}  // namespace
}  // namespace brennot
