// The engine's display side: label accessors, labels burnt into its frames,
// and the render hand-off with several sources running.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/tracking/TrackOverlay.h"
#include "engine/channel/display/FrameOverlay.h"
#include "engine/channel/CountingCompositor.h"
#include "engine/channel/EngineContext.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/tracking/HZN_OneRat.h"
#include "engine/tracking/HZN_VisualizStruct.h"
#include "platform/Volume.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

class EngineDisplayTest : public ::testing::Test {
protected:
    std::unique_ptr<ChannelEngine> MakeCamera(int channel, int w, int h, int fps = 30)
    {
        auto engine = std::make_unique<ChannelEngine>(context);
        EXPECT_TRUE(engine->Init(channel, w, h));
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceKind(kInputCamera);
        engine->Source().SetProcessingMode(ProcessingMode::kStandard);
        engine->Source().SetSourceRole(kRoleBehavior);
        engine->Source().SetCameraModel(kCameraFireflyMvMono);
        engine->Source().SetCameraFrameSize(w, h);
        engine->Source().SetFrameRate(fps);
        engine->Source().SetFirstFramePending();
        return engine;
    }

    static void Feed(ChannelEngine& engine, std::vector<std::uint8_t>& image, std::uint32_t counter)
    {
        DrawSyntheticGrayFrame(image.data(), engine.GetFrameWidth(), engine.GetFrameHeight(),
                               static_cast<std::size_t>(engine.GetFrameWidth()), counter);
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, 0);
    }

    void TearDown() override
    {
        context.StopThreads();
        context.SetRenderWindow(nullptr);
    }

    // The window outlives the context, whose render thread may still use it.
    CountingCompositor window;
    EngineContext context;
};

TEST_F(EngineDisplayTest, LabelAccessorsExchangeCornersOneBased)
{
    auto e = MakeCamera(0, 64, 48);
    std::lock_guard<ChannelEngine> guard(*e);  // GetDisplayParams hands out a reference
    e->Display().SetTimecodeLocation(3);
    EXPECT_EQ(e->Display().GetTimecodeLocation(), 3);
    EXPECT_EQ(e->Display().GetDisplayParams().Timecode().corner, kCornerLowerRight);
    e->Display().SetTimecodeFormat(2);
    EXPECT_EQ(e->Display().GetDisplayParams().TimecodeFormat(), kTimecodeHoursMinutes);
    e->Display().SetFileNameColor(0, 0, 0);
    std::uint8_t r = 0, g = 0, b = 0;
    e->Display().GetFileNameColor(r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 1, 1}));
    e->Display().SetSyncPulseEveryNthFrame(4);
    EXPECT_EQ(e->Display().GetSyncPulseInterval(), 4);

    e->Display().ResetDisplayDefaults();
    EXPECT_EQ(e->Display().GetTimecodeLocation(), 1);
    EXPECT_EQ(e->Display().GetTimecodeFormat(), 1);
    EXPECT_FALSE(e->Display().IsShowTimecode());
    EXPECT_EQ(e->Display().GetSyncPulseInterval(), 0);
    e->Display().GetNthFrameTagColor(r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 1, 1}));
}

TEST_F(EngineDisplayTest, VisualisationAccessorsWriteTheChannelsRecord)
{
    auto e = MakeCamera(5, 64, 48);
    e->Display().ResetDisplayDefaults();
    e->Display().SetConnectPoints(true);
    EXPECT_TRUE(e->Display().IsShowTrack());
    EXPECT_TRUE(VisualizSettings(5).connectTrackPoints);
    EXPECT_FALSE(VisualizSettings(4).connectTrackPoints);
    // Nothing is tracked: the trail length in use follows.
    e->Display().SetTrackPointsToShow(120);
    EXPECT_EQ(e->Display().GetTrackPointsToShow(), 120);
    EXPECT_EQ(e->Display().GetTrailLengthInUse(), 120);
    e->Display().SetTrackPointsToShow(100000);
    EXPECT_EQ(e->Display().GetTrackPointsToShow(), 300);
    e->Display().SetCentGravShape(9);
    EXPECT_EQ(e->Display().GetCentGravShape(), 4);
    e->Display().SetFillAllContoursColor(0, 0, 0);
    std::uint8_t r = 0, g = 0, b = 0;
    e->Display().GetFillAllContoursColor(r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 1, 1}));
    e->Display().SetSceneTransparency(0.3f);
    EXPECT_FLOAT_EQ(VisualizSettings(5).transparency, 0.3f);
    e->Display().SetSceneTransparency(7.0f);
    EXPECT_FLOAT_EQ(VisualizSettings(5).transparency, 1.0f);
    e->Display().ResetDisplayDefaults();
    EXPECT_FALSE(e->Display().IsConnectPoints());
}

TEST_F(EngineDisplayTest, ObjectColourRules)
{
    auto e = MakeCamera(0, 64, 48);
    std::lock_guard<ChannelEngine> guard(*e);
    using Rgb = std::array<int, 3>;
    std::uint8_t r = 0, g = 0, b = 0;
    const auto read = [&] { return Rgb{r, g, b}; };

    e->Display().SetLedFillColor(1, 0, 0, 0);
    e->Display().GetLedFillColor(1, r, g, b);
    EXPECT_EQ(read(), (Rgb{1, 0, 0}));
    e->Display().SetTrackColor(0, 128, 0);
    e->Display().GetBodyTrackColor(r, g, b);
    EXPECT_EQ(read(), (Rgb{1, 128, 1}));
    EXPECT_EQ(e->GetAnimal()->body.trackColor.scalar, cv::Scalar(1, 128, 1, 0));
    e->Display().SetMarkerTrackColor(11, 0, 0, 200);
    e->Display().GetMarkerTrackColor(11, r, g, b);
    EXPECT_EQ(read(), (Rgb{1, 1, 200}));
    e->Display().SetMarkerContourColor(3, 0, 0, 0);
    e->Display().GetMarkerContourColor(3, r, g, b);
    EXPECT_EQ(read(), (Rgb{1, 0, 0}));
    e->Display().SetBodyCentGravColor(0, 0, 9);
    e->Display().GetBodyCentGravColor(r, g, b);
    EXPECT_EQ(read(), (Rgb{0, 0, 9}));

    // Indices from a settings file outside 0-2 / 0-11 touch nothing.
    e->Display().SetLedCentGravColor(3, 10, 20, 30);
    e->Display().SetMarkerFillColor(-1, 10, 20, 30);
    e->Display().GetLedCentGravColor(3, r, g, b);
    EXPECT_EQ(read(), (Rgb{0, 0, 0}));

    // The tracking-window colour goes to the record and to the whole body.
    e->Display().SetTrackingWindowColor(0, 0, 0);
    e->Display().GetTrackingWindowColor(r, g, b);
    EXPECT_EQ(e->GetAnimal()->body.windowColor.r, 1);
}

TEST_F(EngineDisplayTest, NewTrackColourRecoloursTheDrawnTrail)
{
    auto e = MakeCamera(0, 64, 48);
    std::lock_guard<ChannelEngine> guard(*e);
    std::uint8_t r = 0, g = 0, b = 0;
    e->Display().GetBodyTrackColor(r, g, b);
    const auto overlayAccess = e->GetTrackOverlay();
    TrackOverlay& overlay = *overlayAccess;
    ASSERT_EQ(overlay.Width(), 64);
    std::uint8_t* whole = overlay.WholeTrackBuffer();
    const std::size_t trail = (10 * 64 + 10) * 4, other = (20 * 64 + 30) * 4;
    whole[trail] = b;
    whole[trail + 1] = g;
    whole[trail + 2] = r;
    whole[other] = 7;  // another colour stays
    whole[other + 1] = 7;
    whole[other + 2] = 7;
    e->Display().SetTrackColor(0, 128, 0);
    EXPECT_EQ(whole[trail], 1);
    EXPECT_EQ(whole[trail + 1], 128);
    EXPECT_EQ(whole[trail + 2], 1);
    EXPECT_EQ(whole[other + 1], 7);
    e->Display().GetBodyTrackColor(r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 128, 1}));
}

TEST_F(EngineDisplayTest, TrailLengthFollowsThePointsOnlyWhileNothingIsTracked)
{
    auto e = MakeCamera(2, 64, 48);
    std::lock_guard<ChannelEngine> guard(*e);
    e->Display().ResetDisplayDefaults();
    e->Source().SetTrackingType(TrackingType::kLed);
    e->Display().SetTrackPointsToShow(80);  // no LED selected: nothing tracked
    EXPECT_EQ(e->Display().GetTrailLengthInUse(), 80);
    e->GetAnimal()->leds[0].selected = true;
    e->GetAnimal()->leds[2].selected = true;
    e->Display().SetTrackPointsToShow(150);
    EXPECT_EQ(e->Display().GetTrackPointsToShow(), 150);
    EXPECT_EQ(e->Display().GetTrailLengthInUse(), 80);
    e->Source().SetTrackingType(TrackingType::kNone);
    e->Display().SetTrackPointsToShow(40);
    EXPECT_EQ(e->Display().GetTrailLengthInUse(), 40);
    e->Display().ResetDisplayDefaults();
}

// A live frame with the time code shown leaves the label in the display
// frame on refreshed frames; labels are rebuilt with the frame geometry.
TEST_F(EngineDisplayTest, LiveFramesCarryTheLabels)
{
    constexpr int kW = 640, kH = 480;
    auto e = MakeCamera(0, kW, kH);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
    {
        e->Display().SetShowTimecode(true);
        e->Display().SetTimecodeFormat(2);
        e->Display().SetShowFrameNumber(true);
        e->Display().SetTimecodeLocation(2);
        e->Display().SetTimecodeColor(255, 0, 0);
        e->Display().SetShowFileName(true);
        e->Display().SetFileNameLocation(4);
    }
    Feed(*e, image, 1);  // shown: the first frame
    std::lock_guard<ChannelEngine> guard(*e);
    EXPECT_EQ(e->Display().OverlayAccess()->Labels().Label(LabelKind::kTimecode).Width(), 384);
    EXPECT_EQ(e->Display().OverlayAccess()->LastDrawnFileName(), "filename");
    // Red text pixels in the upper right corner of the display frame, none in
    // the upper left (where nothing is shown).
    const std::uint8_t* f = e->WorkingBuffer()->data();
    int red = 0, redOutside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < kW; ++x) {
            const std::uint8_t* p = f + (static_cast<std::size_t>(y) * kW + x) * 4;
            const bool isRed = p[0] == 1 && p[1] == 1 && p[2] == 255;
            if (isRed && x >= kW - 384) ++red;
            if (isRed && x < kW - 384) ++redOutside;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_EQ(redOutside, 0);
    // The recording frame gets the time code (non-zero chroma and luma bytes
    // where the label's text is) while a recording runs, and only then.
    const std::uint8_t* rec = e->RecorderBuffer()->data();
    auto touched = [&] {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = (kW - 384) * 2; x < kW * 2; ++x) n += rec[static_cast<std::size_t>(y) * kW * 2 + x] != 0;
        return n;
    };
    EXPECT_EQ(touched(), 0);
    platform::setVolumeQueryHookForTesting([](const std::filesystem::path&) {
        return std::optional<platform::VolumeInfo>(platform::VolumeInfo{1ull << 40, false, "ext4"});
    });
    test::TempDir dir{"brennot-labels"};
    e->Recording().SetRecordingFolder(dir.path());
    ASSERT_TRUE(e->Recording().SetOutputFileNames("Labels.AVI", "Labels.bntk", ""));
    e->Recording().SetSettingsRecordSet({10, 0, 0, 0});
    ASSERT_EQ(e->Recording().StartRecordingNow(), kPrepareReady);
    DrawSyntheticGrayFrame(image.data(), kW, kH, kW, 2);
    e->OnCameraFrame(image.data(), 2, CameraTimeStamp{}, 0);
    EXPECT_GT(touched(), 50);
    e->Recording().StopRecording();
    e->OnCameraFrame(image.data(), 3, CameraTimeStamp{}, 0);
    EXPECT_TRUE(e->Recording().Recorder()->WaitUntilWriterIdle(20000));
    platform::setVolumeQueryHookForTesting({});
}

TEST_F(EngineDisplayTest, LabelsFollowTheModeAndCameraSetAfterTheBuffers)
{
    // A 352-pixel frame is small for camera kind 6, large for others.
    auto e = std::make_unique<ChannelEngine>(context);
    ASSERT_TRUE(e->Init(0, 352, 288));
    std::vector<std::uint8_t> image(352 * 288);
    {
        std::lock_guard<ChannelEngine> guard(*e);
        EXPECT_TRUE(e->Display().OverlayAccess()->Labels().Label(LabelKind::kCountdown).Empty());
        e->Source().SetSourceKind(kInputCamera);
        e->Source().SetProcessingMode(ProcessingMode::kStandard);
        e->Source().SetSourceRole(kRoleBehavior);
        e->Source().SetCameraModel(kCameraFireflyMvMono);
        e->Source().SetCameraFrameSize(352, 288);
        e->Source().SetFirstFramePending();
        e->Display().SetCountdownActive(true);
        e->Display().SetCountdownSeconds(5);
    }
    Feed(*e, image, 1);
    std::lock_guard<ChannelEngine> guard(*e);
    const OverlayLabels& labels = e->Display().OverlayAccess()->Labels();
    EXPECT_EQ(labels.Label(LabelKind::kTimecode).Width(), 240);
    EXPECT_EQ(labels.Label(LabelKind::kCountdown).Width(), 320);
    // Switching to a file source of the same size gives the large labels.
    e->Source().SetSourceKind(kInputFile);
    e->Display().EnsureLabelImages();
    EXPECT_EQ(e->Display().OverlayAccess()->Labels().Label(LabelKind::kTimecode).Width(), 384);
}

TEST_F(EngineDisplayTest, NoViewMeansNoCopyAndNoWake)
{
    window.RegisterView(0);
    context.SetRenderWindow(&window);
    auto e = MakeCamera(0, 64, 48, 20);  // at 20 fps every frame is refreshed
    context.SetCurrentSource(0);
    std::vector<std::uint8_t> image(64 * 48);
    for (std::uint32_t n = 1; n <= 5; ++n) Feed(*e, image, n);
    EXPECT_EQ(window.Stats(0).videoCopies, 0);
    EXPECT_EQ(context.RenderWakeUps(), 0u);

    e->Source().SetVideoViewOpen(true);
    for (std::uint32_t n = 6; n <= 10; ++n) Feed(*e, image, n);
    EXPECT_EQ(window.Stats(0).videoCopies, 5);
    // Tracking type 0: the trajectory layer is cleared on every refreshed frame.
    EXPECT_EQ(window.Stats(0).trajectoryCopies, 5);
    EXPECT_EQ(window.Stats(0).lastTrajectoryByte, 0);
    EXPECT_EQ(context.RenderWakeUps(), 5u);
}

// Four camera sources at 60 fps on their own threads, timed by their frame
// counters (the camera's clock, not the machine's): every source with a view
// copies its tiles 20 times a second of camera time, only the current source
// wakes the render thread, and switching the current source switches which
// source's frames drive the renders.
TEST_F(EngineDisplayTest, FourSourcesRenderAtTheCurrentSourcesRate)
{
    constexpr int kSources = 4, kFps = 60, kW = 64, kH = 48;
    constexpr std::uint32_t kPhaseFrames = 120;  // two seconds of camera time
    for (int ch = 0; ch < kSources; ++ch) window.RegisterView(ch);
    context.SetRenderWindow(&window);
    std::vector<std::unique_ptr<ChannelEngine>> engines;
    for (int ch = 0; ch < kSources; ++ch) {
        engines.push_back(MakeCamera(ch, kW, kH, kFps));
        std::lock_guard<ChannelEngine> guard(*engines.back());
        engines.back()->Source().SetVideoViewOpen(true);
        engines.back()->Display().SetShowTimecode(true);
    }
    context.SetCurrentSource(1);

    std::mutex shownMutex;
    std::vector<int> currentAtRender;
    window.onRender = [&](bool) {
        std::lock_guard<std::mutex> g(shownMutex);
        currentAtRender.push_back(context.CurrentSource());
    };

    struct Phase {
        std::uint64_t renders = 0;
        std::uint64_t wakes = 0;
        std::array<std::uint64_t, kSources> presented{};
    };
    std::uint32_t nextCounter = 0;
    // One phase: every source's thread feeds the same span of frames; the
    // counts are taken once all threads are done and the render thread has
    // rendered at least once in the phase.
    auto phase = [&] {
        Phase before;
        before.renders = window.RenderCount();
        before.wakes = context.RenderWakeUps();
        for (int ch = 0; ch < kSources; ++ch) before.presented[ch] = engines[ch]->FrameStats().framesPresented;
        const std::uint32_t first = nextCounter;
        nextCounter += kPhaseFrames;
        std::vector<std::thread> threads;
        for (int ch = 0; ch < kSources; ++ch) {
            threads.emplace_back([&, ch] {
                std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH);
                for (std::uint32_t n = first; n < first + kPhaseFrames; ++n) Feed(*engines[ch], image, n);
            });
        }
        for (auto& t : threads) t.join();
        test::WaitUntil([&] { return window.RenderCount() != before.renders; }, 20s);
        Phase p;
        p.renders = window.RenderCount() - before.renders;
        p.wakes = context.RenderWakeUps() - before.wakes;
        for (int ch = 0; ch < kSources; ++ch)
            p.presented[ch] = engines[ch]->FrameStats().framesPresented - before.presented[ch];
        return p;
    };

    const Phase first = phase();
    context.SetCurrentSource(3);
    {
        // A render reads the current source under this lock, so none after
        // this point can name source 1.
        std::lock_guard<std::mutex> g(shownMutex);
        currentAtRender.clear();
    }
    const Phase second = phase();
    context.StopThreads();

    for (const Phase& p : {first, second}) {
        EXPECT_GT(p.renders, 0u);
        for (int ch = 0; ch < kSources; ++ch)  // 20 refreshed frames a second of camera time
            EXPECT_NEAR(static_cast<double>(p.presented[ch]), 40.0, 1.0) << ch;
    }
    // Every render takes a wake, and several wakes may give one. A phase ends
    // at its first render, so up to two renders for the first phase's last
    // wakes (one running, one waiting) may be counted in the second phase:
    // only the first phase and the sum are bounded by their wakes.
    EXPECT_LE(first.renders, first.wakes);
    EXPECT_LE(first.renders + second.renders, first.wakes + second.wakes);
    // The wakes are exactly the current source's refreshed frames.
    EXPECT_EQ(first.wakes, first.presented[1]);
    EXPECT_EQ(second.wakes, second.presented[3]);
    std::lock_guard<std::mutex> g(shownMutex);
    ASSERT_FALSE(currentAtRender.empty());
    for (int current : currentAtRender) EXPECT_EQ(current, 3);
}

}  // namespace
}  // namespace brennot
