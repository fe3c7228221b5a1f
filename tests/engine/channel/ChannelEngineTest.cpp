/*
 * Drives ChannelEngine through its camera entry and its file entry with drawn pictures, then
 * checks frame counters, pixels, posted messages, lock order and the noise measure. The tests
 * share one route: an engine is made on the fixture's context, opened as a camera or given a file
 * reader, and then handed frames by counter or ticked towards a target frame. The order matters,
 * because an engine that has not been opened drops what it is fed. Results are read from
 * FrameStats, the working buffer, the message queue and counters in the context. Expected numbers
 * hang on the frame rate: up to 20 frames per second each frame is drawn, above that only about 20
 * per second are.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/EngineContext.h"
#include "engine/channel/outputs/EventWordQueue.h"
#include "engine/channel/CountingCompositor.h"
#include "engine/channel/outputs/SimulatedTriggerBox.h"
#include "engine/channel/display/ToneTables.h"
#include "engine/frames/CameraTimeStamp.h"
#include "engine/sources/SyntheticFileReader.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/sources/VideoFileFrameReader.h"
#include "engine/video/VideoTestSupport.h"
#include "engine/tracking/HZN_OneRat.h"
#include "platform/PostedMessages.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;

// Feed draws with these two sizes whatever size the engine was made with. A test that makes an
// engine of another size therefore brings its own buffer and calls OnCameraFrame itself, as the 70
// x 37 and 640 x 480 tests do.
constexpr int kW = 64;
constexpr int kH = 48;

// Holds what the engines of one test share: the context, the queue that stands for the main
// window, and one grey image. Engines are locals of the test bodies, so they are destroyed before
// the context they were made with. A test that gives the context a pointer to one of its own
// locals, such as a trigger box or render window, has to take it back before it returns, because
// the context lives longer.
class ChannelEngineTest : public ::testing::Test {
protected:
    // The queue goes in before any engine exists, so nothing an engine posts from Init onwards is
    // missed. The image starts as 3072 zero bytes, one per pixel.
    void SetUp() override
    {
        context.SetMainWindow(&messages);
        image.assign(static_cast<std::size_t>(kW) * kH, 0);
    }

    // The engine comes back initialised but not opened, so live frames are dropped until
    // OpenAsCamera has run. Init is checked with EXPECT rather than ASSERT, since an ASSERT can
    // only stand in a function that returns void; after a failed Init the test still runs on.
    std::unique_ptr<ChannelEngine> MakeEngine(int channel, int w = kW, int h = kH)
    {
        auto engine = std::make_unique<ChannelEngine>(context);
        EXPECT_TRUE(engine->Init(channel, w, h));
        return engine;
    }

    /// Opens the engine as a live behaviour source the way the source slot does.
    static void OpenAsCamera(ChannelEngine& engine, int model = kCameraFireflyMvMono)
    {
        // One guard spans all the setters, so no frame can come in between and see half of the
        // settings. The lock is recursive, which lets code that already holds it call operations
        // that take it again.
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Source().SetSourceKind(kInputCamera);
        engine.Source().SetProcessingMode(ProcessingMode::kStandard);
        engine.Source().SetSourceRole(kRoleBehavior);
        engine.Source().SetCameraModel(model);
        // The camera size is copied from the engine's frame size, so Init has to come first. It
        // also fixes how many bytes an image must hold: for 64 x 48 an image of 3071 bytes is
        // dropped.
        engine.Source().SetCameraFrameSize(engine.GetFrameWidth(), engine.GetFrameHeight());
        engine.Source().SetFirstFramePending();
    }

    // Draws the picture belonging to the counter and hands it over under the engine lock. The
    // picture stays in the shared image afterwards, so a test can compare the working frame with
    // it. Whatever a test wrote into the image is overwritten, which is why tests with their own
    // pixels call OnCameraFrame directly.
    void Feed(ChannelEngine& engine, std::uint32_t counter, std::uint32_t gpio = 0)
    {
        DrawSyntheticGrayFrame(image.data(), kW, kH, kW, counter);
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnCameraFrame(image.data(), counter, CameraTimeStamp{}, gpio);
    }

    // Picks the messages with one id, but TakeAll empties the whole queue, so messages with other
    // ids are lost with the call. A second call returns only what was posted since the first.
    // Tests use this to count notices per step, and a test that needs two ids must not call this
    // twice for the same stretch.
    std::vector<platform::PostedMessage> Messages(std::uint32_t id)
    {
        std::vector<platform::PostedMessage> out;
        for (const auto& m : messages.TakeAll())
            if (m.message == id) out.push_back(m);
        return out;
    }

    EngineContext context;
    platform::MessageQueue messages;
    std::vector<std::uint8_t> image;
};

TEST_F(ChannelEngineTest, InitBuildsGeometryAndBuffersAndStartsProgramThreadsOnce)
{
    auto first = MakeEngine(0);
    auto second = MakeEngine(1);
    EXPECT_TRUE(context.RenderThreadStarted());
    EXPECT_TRUE(context.ResultReadyThreadStarted());

    // The access object holds the engine lock for as long as it lives, so it is kept in a named
    // variable while the reference taken from it is in use.
    const auto fAccess = first->GetFrameGeometry();
    const HZN_Frame& f = *fAccess;
    EXPECT_EQ(f.width, kW);
    EXPECT_EQ(f.height, kH);
    // The working frame has four bytes a pixel, 12288 for 64 x 48, and the recorder frame has two,
    // 6144.
    EXPECT_EQ(f.workingFrameBytes, static_cast<std::size_t>(kW * kH * 4));
    EXPECT_EQ(f.recorderFrameBytes, static_cast<std::size_t>(kW * kH * 2));
    EXPECT_EQ(f.largeObjectLimit, f.pixelCount);
    EXPECT_EQ(first->GetHalfFrameGeometry()->width, kW / 2);
    EXPECT_EQ(first->GetHalfFrameGeometry()->height, kH / 2);
    // The working frame has to start on a 16-byte boundary, so the low four bits of its address
    // are zero.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first->WorkingBuffer()->data()) % 16, 0u);
    // The divisor is the width less one, so that the last pixel lands exactly on the last overlay
    // position: pixel 63 times 1023 / 63 gives 1023.
    EXPECT_DOUBLE_EQ(first->GetOverlayXScale(), 1023.0 / (kW - 1));
    // The mode Init leaves behind is the one in which live frames are dropped; a source has to be
    // given a mode before it processes anything.
    EXPECT_EQ(first->Source().GetProcessingMode(), ProcessingMode::kNotConfigured);
    EXPECT_EQ(first->Source().GetSourceRole(), kRolePlain);
    EXPECT_EQ(first->Source().GetFrameRate(), 30);
    EXPECT_EQ(first->GetRecordingAllowedState(), 1);
    EXPECT_EQ(first->Outputs().ResultRing().ChannelIndex(), 0);
    EXPECT_EQ(second->Outputs().ResultRing().ChannelIndex(), 1);
    EXPECT_FALSE(first->IsShutDown());
    ASSERT_NE(first->GetAnimal().Get(), nullptr);
    EXPECT_EQ(first->GetAnimal()->arena, nullptr);
}

TEST_F(ChannelEngineTest, LiveFramesAreDroppedUntilTheSourceIsOpenedAndInUnknownModes)
{
    auto engine = MakeEngine(0);
    // The five frames are counted as dropped rather than ignored, so processed and dropped
    // together account for all frames handed in.
    for (std::uint32_t n = 0; n < 5; ++n) Feed(*engine, n);
    EXPECT_EQ(engine->FrameStats().cameraFramesProcessed, 0u);
    EXPECT_EQ(engine->FrameStats().cameraFramesDropped, 5u);

    OpenAsCamera(*engine);
    Feed(*engine, 5);
    EXPECT_EQ(engine->FrameStats().cameraFramesProcessed, 1u);

    // Taking the mode away from an opened source stops processing again. The counters run on and
    // are not reset: the dropped count goes from 5 to 6 and the processed count stays at 1.
    engine->Source().SetProcessingMode(ProcessingMode::kNotConfigured);
    Feed(*engine, 6);
    EXPECT_EQ(engine->FrameStats().cameraFramesProcessed, 1u);
    EXPECT_EQ(engine->FrameStats().cameraFramesDropped, 6u);
}

TEST_F(ChannelEngineTest, EveryModeRunsItsPathAndConvertsTheImage)
{
    struct Case {
        ProcessingMode mode;
        int role;
    };
    // Standard mode appears twice because the role selects a different path within it, behaviour
    // or photometry.
    const Case cases[] = {{ProcessingMode::kBasic, kRoleBehavior},
                          {ProcessingMode::kCamera, kRoleBehavior},
                          {ProcessingMode::kStandard, kRoleBehavior},
                          {ProcessingMode::kStandard, kRolePhotometry}};
    for (const Case& c : cases) {
        auto engine = MakeEngine(2);
        OpenAsCamera(*engine);
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetProcessingMode(c.mode);
            engine->Source().SetSourceRole(c.role);
        }
        // The engine keeps its initial 30 fps, so 90 counters make three seconds. Tracking runs on
        // all 90 frames, while drawing is thinned to 20 a second, two frames out of three, which
        // gives 60.
        for (std::uint32_t n = 100; n < 190; ++n) Feed(*engine, n);
        const EngineFrameStats s = engine->FrameStats();
        EXPECT_EQ(s.cameraFramesProcessed, 90u) << static_cast<int>(c.mode);
        EXPECT_EQ(s.trackingSteps, 90u) << static_cast<int>(c.mode);
        EXPECT_EQ(s.framesDrawn, 60u) << static_cast<int>(c.mode);  // 3 s at 30 fps, 20 per second
        // The last image is in the working frame, one grey byte per channel.
        const std::uint8_t* w = engine->WorkingBuffer()->data();
        // Stepping by 97 samples 32 of the 3072 pixels, and since 97 is no multiple of the
        // 64-pixel row the samples fall in changing columns: pixel 0, then row 1 column 33, then
        // row 3 column 2. The grey value has to be in the first and third byte of each four-byte
        // pixel.
        for (int i = 0; i < kW * kH; i += 97) {
            ASSERT_EQ(w[4 * i], image[static_cast<std::size_t>(i)]) << static_cast<int>(c.mode) << " pixel " << i;
            ASSERT_EQ(w[4 * i + 2], image[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(ChannelEngineTest, FramesUpToTwentyPerSecondAreAllDrawn)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine);
    // At 15 fps the source is below the 20 per second limit, so nothing is thinned out: 45 frames
    // in, 45 drawn. Later tests set 15 fps for the same reason, when they need each frame they
    // feed to be drawn.
    engine->Source().SetFrameRate(15);
    for (std::uint32_t n = 0; n < 45; ++n) Feed(*engine, n);
    EXPECT_EQ(engine->FrameStats().framesDrawn, 45u);
}

TEST_F(ChannelEngineTest, CamerasThatEmbedInformationHaveTheirFirstPixelsHidden)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine, kCameraFireflyMvMono);
    // Row 0 is all 7 and row 1 all 99, so the result tells where the hidden pixels get their
    // value. The first 16 pixels come out as 99, taken from the row below and not blanked, and
    // pixel 16 still shows its own 7.
    for (int i = 0; i < kW * 2; ++i) image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i < kW ? 7 : 99);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), 1, CameraTimeStamp{}, 0);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(engine->WorkingBuffer()->data()[4 * i], 99) << i;
    EXPECT_EQ(engine->WorkingBuffer()->data()[4 * 16], 7);
}

TEST_F(ChannelEngineTest, SharedCameraSourcesCountFramesAtHalfTheCameraCounter)
{
    auto engine = MakeEngine(1);
    OpenAsCamera(*engine, kCameraGrasshopper3);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->Source().SetSourceRole(kRolePhotometry);
    }
    Feed(*engine, 4);
    // Counter 4 halves to frame 2, and 2 / 30 is the frame time. Counter 5 also halves to 2, by
    // whole-number division, so the time stays the same.
    EXPECT_DOUBLE_EQ(engine->GetCurrentFrameTime(), 2.0 / 30.0);
    Feed(*engine, 5);
    EXPECT_DOUBLE_EQ(engine->GetCurrentFrameTime(), 2.0 / 30.0);
    // The repeat check must look at the camera's own counter: 4 and 5 differ, although both give
    // frame 2 after halving.
    EXPECT_EQ(engine->FrameStats().repeatedCameraCounters, 0u);
}

TEST_F(ChannelEngineTest, MessagesCarryTheChannelIndexByValue)
{
    auto engine = MakeEngine(3);
    OpenAsCamera(*engine);
    engine->Background().SetBackgroundLearning(true);
    Feed(*engine, 1);
    // The engine is destroyed before the queue is read. The message therefore has to carry the
    // channel number, 3, in lParam; a pointer to the engine would be dangling by the time the main
    // window handles it.
    engine.reset();  // the message outlives its engine
    const auto posted = Messages(engine_message::kBackgroundFrameUsed);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, 3);
}

TEST_F(ChannelEngineTest, NoTrackingNeverPostsRecordingAllowed)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine);
    // Sixty frames are two seconds at 30 fps. The allowed state is 1 from Init on and still 1 at
    // the end, so there is no change to tell the main window about.
    for (std::uint32_t n = 0; n < 60; ++n) Feed(*engine, n);
    EXPECT_TRUE(Messages(engine_message::kRecordingAllowed).empty());
    EXPECT_EQ(engine->GetRecordingAllowedState(), 1);
}

TEST_F(ChannelEngineTest, FrameRatesAndSpeedWindow)
{
    auto engine = MakeEngine(0);
    std::lock_guard<ChannelEngine> guard(*engine);
    // A rate of 0 is raised to 1, for tracking and for the camera alike, so a later division by
    // the rate is never a division by zero after this call.
    engine->Source().SetFrameRate(0);
    EXPECT_EQ(engine->Source().GetFrameRate(), 1);
    EXPECT_EQ(engine->Source().GetCameraFrameRate(), 1);
    engine->Source().SetFrameRate(30);
    struct Case {
        double interval;
        int window;
    };
    // At 30 fps the window is the interval times 30, with 2 frames as the least: 0.1 s gives 3,
    // 0.5 s gives 15 and 1 s gives 30. An interval of 0.05 s is 1.5 frames and gives 2, and 0 s
    // gives 2 as well.
    const Case cases[] = {{0.0, 2}, {0.1, 3}, {0.05, 2}, {1.0, 30}, {0.5, 15}};
    for (const Case& c : cases) {
        engine->Source().SetSpeedAveragingInterval(c.interval);
        EXPECT_EQ(engine->Source().GetSpeedWindowFrames(), c.window) << c.interval;
    }
    // An interval of zero reads back as one frame's duration, 1 / 30 s, although the window that
    // goes with it is 2 frames. The value read is thus not the value set, nor the window divided
    // by the rate.
    engine->Source().SetSpeedAveragingInterval(0.0);
    EXPECT_DOUBLE_EQ(engine->Source().GetSpeedAveragingInterval(), 1.0 / 30.0);
}

TEST_F(ChannelEngineTest, OnlyTheCurrentSourceWakesTheRenderThread)
{
    // Declared before the engines, so it is destroyed after them. The context outlives it, so the
    // end of the test stops the render thread first and then takes the window out of the context;
    // the other way round the thread could still be rendering into it.
    CountingCompositor window;
    window.RegisterView(0);
    window.RegisterView(1);
    context.SetRenderWindow(&window);
    auto zero = MakeEngine(0);
    auto one = MakeEngine(1);
    context.SetCurrentSource(1);
    for (auto* e : {zero.get(), one.get()}) {
        OpenAsCamera(*e);
        e->Source().SetVideoViewOpen(true);
    }
    for (std::uint32_t n = 0; n < 30; ++n) {
        Feed(*zero, n);
        Feed(*one, n);
        std::this_thread::sleep_for(1ms);  // the cameras' pace
    }
    // Thirty frames at 30 fps refresh 20 times. Source 0 copies its tiles and counts its frames as
    // presented just like source 1, though it is not the current source; the difference lies only
    // in who wakes the render thread.
    EXPECT_EQ(window.Stats(0).videoCopies, 20);
    EXPECT_EQ(window.Stats(1).videoCopies, 20);
    EXPECT_EQ(zero->FrameStats().framesPresented, 20u);
    // Rendering happens on another thread, so the test waits for at least one render. The number
    // of renders is not fixed, because several wakes may end in one render, so the exact check
    // below is made on the wakes.
    EXPECT_TRUE(test::WaitUntil([&] { return window.RenderCount() > 0; }, 60s));
    EXPECT_EQ(context.RenderWakeUps(), 20u);  // wakes come from source 1 only
    context.StopThreads();
    context.SetRenderWindow(nullptr);
}

TEST_F(ChannelEngineTest, TheEngineLockIsRankedAndEveryOperationTakesItItself)
{
    auto engine = MakeEngine(0);
    EXPECT_EQ(engine->Lock().Rank(), platform::LockRank::kEngine);
    // Each report reads as the lock being taken "under" the lock already held. The handler writes
    // into this local vector, so it has to be removed before the vector goes out of scope; the
    // same holds for the other handlers set in this test.
    std::vector<std::string> reported;
    platform::RecursiveLock::SetLockOrderHandler(
        [&](const platform::RecursiveLock& taking, const platform::RecursiveLock& held) {
            reported.push_back(std::string(taking.Name()) + " under " + held.Name());
        });
    SimulatedTriggerBox box;
    {
        std::lock_guard<ChannelEngine> e(*engine);
        std::lock_guard<platform::RecursiveLock> b(box.Lock());  // engine, then box: in order
    }
    {
        // The wrong order on another box, so that a thread checker sees no real cycle.
        SimulatedTriggerBox other;
        std::lock_guard<platform::RecursiveLock> b(other.Lock());
        std::lock_guard<ChannelEngine> e(*engine);
    }
    platform::RecursiveLock::SetLockOrderHandler({});
    EXPECT_EQ(reported, (std::vector<std::string>{"engine under trigger box"}));

#ifndef NDEBUG
    // Reports about state touched without the lock are checked only where NDEBUG is not defined.
    // The rest of the test relies on the order handler and runs in both kinds of build.
    std::vector<std::string> unheld;
    platform::RecursiveLock::SetNotHeldHandler([&](const platform::RecursiveLock& lock, const char* where) {
        unheld.push_back(std::string(where) + " " + lock.Name());
    });
    // The frame entries, the frame path's steps and the concerns' operations
    // take the engine lock themselves, so none reached without it reports.
    // What hands out a concern's state is a scoped access that holds the lock
    // while it lives.
    OpenAsCamera(*engine);
    // Runs one call on its own and returns the first report it caused, or an empty string if there
    // was none. Clearing the list first keeps an earlier call's reports from being blamed on this
    // one. The calling thread must not hold the engine lock here, or a missing lock would go
    // unseen.
    const auto firstReported = [&](auto&& call) {
        unheld.clear();
        call();
        return unheld.empty() ? std::string() : unheld.front();
    };
    EXPECT_EQ(firstReported([&] { engine->OnFileFrame(); }), "");
    EXPECT_EQ(firstReported([&] { engine->OnCameraFrame(image.data(), 1, CameraTimeStamp{}, 0); }), "");
    EXPECT_EQ(firstReported([&] { engine->ProcessFileFrame(0, true); }), "");
    // Many operations run in one go; if one fails, the returned text still names the place that
    // reported. CreateArena comes before AddZoneCircle because a fresh engine has no arena, as the
    // first test checks.
    EXPECT_EQ(firstReported([&] {
                  engine->Events().Evaluation().RunEventEvaluation();
                  engine->Outputs().UpdateFramePacketItems();
                  engine->Photometry().ApplyPhotometryBrightness();
                  (void)engine->Calibration().GetCalibUnitsPerPixel();
                  (void)engine->Events().Params().SetEventOutputLine(0, 3);
                  engine->Events().Params().SetEventName(0, "Entry");
                  engine->Events().Evaluation().EvaluateEventsAt(1.0);
                  (void)engine->Events().DeleteTrackEvent(0);
                  engine->Outputs().SetArmed(false);
                  (void)engine->Outputs().CountSentValues();
                  engine->Arena().CreateArena();
                  engine->Arena().AddZoneCircle(0, 10, 10, 5, 5, 0.0f, 0);
                  (void)engine->Events().Zones().IsZoneUsedInEvents(0);
                  engine->Events().Zones().ResizeEventZoneRecords();
                  (void)engine->Events().Zones().DeleteArenaZone(0);
                  engine->Events().Record().FillEventStates();
                  engine->Events().Record().FillInputStates();
                  (void)engine->Events().Combinations().DeleteComboEvent(0);
                  engine->Events().Combinations().ResetComboEvents(true);
                  engine->Arena().ArenaChanged();
                  engine->Photometry().ReinitPhotometry();
                  (void)engine->Photometry().GetFiberChainCount();
              }),
              "");
    // Checks both ends of a scoped access: the thread holds the lock while the access lives and
    // has let it go once the access is destroyed. The argument is a temporary that lives until the
    // whole EXPECT expression is finished, so it is moved into a local of the inner block. The
    // lock then goes free when that local dies, and the emptied temporary must not count as a
    // holder any more.
    const auto heldWhileAlive = [&](auto&& access) {
        const bool held = engine->Lock().HeldByCurrentThread();
        {
            auto gone = std::move(access);
        }
        return held && !engine->Lock().HeldByCurrentThread();
    };
    EXPECT_TRUE(heldWhileAlive(engine->Calibration().Access()));
    EXPECT_TRUE(heldWhileAlive(engine->Calibration().EditingAccess()));
    EXPECT_TRUE(heldWhileAlive(engine->Photometry().GetPhotometryTracker()));
    EXPECT_TRUE(heldWhileAlive(engine->Tracking().LedConnections()));
    EXPECT_TRUE(heldWhileAlive(engine->Recording().RecordingValues()));
    EXPECT_TRUE(heldWhileAlive(engine->Files().Reader()));
    EXPECT_TRUE(heldWhileAlive(engine->Display().OverlayAccess()));
    // The add comes before the lookup so that there is an event 0 for GetEvent(0) to hand out. The
    // combination events below follow the same order.
    EXPECT_TRUE(heldWhileAlive(engine->Events().AddTrackEvent()));
    EXPECT_TRUE(heldWhileAlive(engine->Events().GetEvent(0)));
    EXPECT_TRUE(heldWhileAlive(engine->Events().Combinations().AddComboEvent()));
    EXPECT_TRUE(heldWhileAlive(engine->Events().Combinations().GetCombEvent(0)));
    EXPECT_TRUE(heldWhileAlive(engine->Events().TrackEventList()));
    // The engine's own frame state goes the same way.
    EXPECT_TRUE(heldWhileAlive(engine->WorkingBuffer()));
    EXPECT_TRUE(heldWhileAlive(engine->RecorderBuffer()));
    EXPECT_TRUE(heldWhileAlive(engine->GetTrackOverlay()));
    EXPECT_TRUE(heldWhileAlive(engine->GetAnimal()));
    EXPECT_TRUE(heldWhileAlive(engine->GetFrameGeometry()));
    EXPECT_TRUE(heldWhileAlive(engine->GetHalfFrameGeometry()));
    EXPECT_TRUE(heldWhileAlive(engine->GetToneTables()));
    platform::RecursiveLock::SetNotHeldHandler({});
#endif

    // The engine's readers and frame-clock steps, and the parts of the events
    // concern, take the lock themselves: called under a lock of a higher
    // rank, the order checker sees it.
    platform::RecursiveLock higher{platform::LockRank::kRecorder, "higher"};
    // A report is the wanted outcome here. The engine lock ranks below the recorder rank, so
    // taking it under the outer lock breaks the order and calls the handler, which proves that the
    // operation took the engine lock itself. Taking it in the right order would leave no trace.
    std::vector<std::string> taken;
    platform::RecursiveLock::SetLockOrderHandler(
        [&](const platform::RecursiveLock& taking, const platform::RecursiveLock&) {
            taken.emplace_back(taking.Name());
        });
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"IsShutDown", [&] { (void)engine->IsShutDown(); }},
        {"GetFrameWidth", [&] { (void)engine->GetFrameWidth(); }},
        {"GetFrameHeight", [&] { (void)engine->GetFrameHeight(); }},
        {"GetFrameBufferSize", [&] { (void)engine->GetFrameBufferSize(); }},
        {"GetOverlayXScale", [&] { (void)engine->GetOverlayXScale(); }},
        {"IsDisplayRefreshFrame", [&] { (void)engine->IsDisplayRefreshFrame(); }},
        {"GetCurrentFrameTime", [&] { (void)engine->GetCurrentFrameTime(); }},
        {"GetLabelFrameNumber", [&] { (void)engine->GetLabelFrameNumber(); }},
        {"IsPulseFrame", [&] { (void)engine->IsPulseFrame(); }},
        {"GetRecordedFrameIndex", [&] { (void)engine->GetRecordedFrameIndex(); }},
        {"CurrentGreyFrame", [&] { (void)engine->CurrentGreyFrame(); }},
        {"RequestFrameClockReset", [&] { engine->RequestFrameClockReset(); }},
        {"SetCurrentFrameTime", [&] { engine->SetCurrentFrameTime(engine->GetCurrentFrameTime()); }},
        {"StartRecordingClockAt", [&] { engine->StartRecordingClockAt(0, 0.0); }},
        {"ResetRecordedFrameIndex", [&] { engine->ResetRecordedFrameIndex(); }},
        {"RestartNoiseWindow", [&] { engine->RestartNoiseWindow(); }},
        {"Params().GetEventName", [&] { (void)engine->Events().Params().GetEventName(0); }},
        {"Zones().IsZoneUsedInEvents", [&] { (void)engine->Events().Zones().IsZoneUsedInEvents(0); }},
        {"Zones().IsZoneUsedInSequences", [&] { (void)engine->Events().Zones().IsZoneUsedInSequences(0); }},
        {"Zones().ResizeEventZoneRecords", [&] { engine->Events().Zones().ResizeEventZoneRecords(); }},
        {"Record().FillEventStates", [&] { engine->Events().Record().FillEventStates(); }},
        {"Record().FillInputStates", [&] { engine->Events().Record().FillInputStates(); }},
        {"Combinations().GetCombEventCount", [&] { (void)engine->Events().Combinations().GetCombEventCount(); }},
        {"Combinations().DeleteComboEvent", [&] { (void)engine->Events().Combinations().DeleteComboEvent(0); }},
        {"Evaluation().SetEventTime", [&] { engine->Events().Evaluation().SetEventTime(1.0); }},
        {"Evaluation().IsEventEvaluationFrame", [&] { (void)engine->Events().Evaluation().IsEventEvaluationFrame(); }},
    };
    for (const auto& [name, call] : operations) {
        taken.clear();
        {
            std::lock_guard<platform::RecursiveLock> guard(higher);
            call();
        }
        // This has to be an ASSERT, since front() on an empty vector is undefined. Only the first
        // lock taken is compared, as an operation may go on to take others after the engine's.
        ASSERT_FALSE(taken.empty()) << name;
        EXPECT_EQ(taken.front(), "engine") << name;
    }
    platform::RecursiveLock::SetLockOrderHandler({});
}

TEST_F(ChannelEngineTest, TheEngineRegistryComesBeforeEveryEngineLockAlsoWhenChannelZeroShutsDown)
{
    std::vector<std::string> reported;
    platform::RecursiveLock::SetLockOrderHandler(
        [&](const platform::RecursiveLock& taking, const platform::RecursiveLock& held) {
            reported.push_back(std::string(taking.Name()) + " under " + held.Name());
        });
    SimulatedTriggerBox box;
    box.SetOpen(true);
    context.SetTriggerBox(&box);
    auto zero = MakeEngine(0);
    auto one = MakeEngine(1);
    {
        std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
        // Gives channel 0's shutdown something to remove; without it the zero count checked later
        // would prove nothing.
        context.events.AddGlobalComboEvent();
    }
    // WithEngine runs the callback while it holds the registry lock, so taking the engine lock
    // inside it follows the permitted order, registry first.
    context.WithEngine(1, [](ChannelEngine* e) {
        ASSERT_NE(e, nullptr);
        std::lock_guard<ChannelEngine> guard(*e);  // registry, then engine: in order
    });
    {
        // An engine that no one locks under the registry, so that a thread
        // checker sees no real cycle.
        auto probe = MakeEngine(2);
        context.UnregisterEngine(2, probe.get());
        std::lock_guard<ChannelEngine> guard(*probe);
        // The callback is empty and does not look at its pointer, because the call is made only to
        // take the registry lock while the probe's own lock is held. That is the one wrong order
        // the handler is expected to report.
        context.WithEngine(5, [](ChannelEngine*) {});
    }
    EXPECT_EQ(reported, (std::vector<std::string>{"engine registry under engine"}));
    // Drops the report provoked on purpose, so that what is in the list after the shutdown came
    // from the shutdown alone.
    reported.clear();
    // Channel 0 closes the design (every output off, the global combinations
    // gone) through the registry: not under its own lock.
    const int stopsBefore = box.StopAllCalls();
    // Destroying the channel 0 engine shuts it down, and that closes the design shared by the
    // other channels. It has to reach the registry without holding its own engine lock, or the
    // list would again hold "engine registry under engine".
    zero.reset();
    EXPECT_EQ(reported, std::vector<std::string>{});
    EXPECT_EQ(box.StopAllCalls() - stopsBefore, 2);  // the design's reset and the engine's own
    {
        std::lock_guard<platform::RecursiveLock> events(context.events.Lock());
        EXPECT_EQ(context.events.GlobalComboCount(), 0);
    }
    one.reset();
    platform::RecursiveLock::SetLockOrderHandler({});
    context.SetTriggerBox(nullptr);
}

TEST_F(ChannelEngineTest, ShutdownReleasesEverythingAndIsSafeToRepeat)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine);
    Feed(*engine, 1);
    engine->Shutdown();
    EXPECT_TRUE(engine->IsShutDown());
    // After Shutdown the object can still be asked for its buffer and animal and answers with null
    // for both. Callers that may come late have to be ready for that. The frame counters survive,
    // so the processed count below is still 1 from the frame fed before.
    EXPECT_EQ(engine->WorkingBuffer()->data(), nullptr);
    EXPECT_EQ(engine->GetAnimal().Get(), nullptr);
    Feed(*engine, 2);  // a late frame is dropped, not processed
    EXPECT_EQ(engine->FrameStats().cameraFramesProcessed, 1u);
    engine->Shutdown();
}

TEST_F(ChannelEngineTest, TheTriggerBoxIsPolledByTheSourcesTheModeNames)
{
    SimulatedTriggerBox box;
    box.SetInputLines({4});
    context.SetTriggerBox(&box);
    // Only camera mode goes by this index: there channel 1 polls and channel 0 does not. Standard
    // behaviour polls from channel 0 although the index says 1, standard photometry polls from
    // channel 2, and basic mode does not poll.
    context.firstEnabledCameraSourceIndex = 1;
    struct Case {
        ProcessingMode mode;
        int role;
        int channel;
        bool polls;
    };
    const Case cases[] = {
        {ProcessingMode::kBasic, kRoleBehavior, 0, false},    {ProcessingMode::kCamera, kRoleBehavior, 1, true},
        {ProcessingMode::kCamera, kRoleBehavior, 0, false},   {ProcessingMode::kStandard, kRoleBehavior, 0, true},
        {ProcessingMode::kStandard, kRoleBehavior, 1, false}, {ProcessingMode::kStandard, kRolePhotometry, 2, true},
    };
    for (const Case& c : cases) {
        auto engine = MakeEngine(c.channel);
        OpenAsCamera(*engine);
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetProcessingMode(c.mode);
            engine->Source().SetSourceRole(c.role);
        }
        // The box is shared by all the cases and its count keeps rising, so each case looks at the
        // difference. Three frames give three polls, so polling goes with the frames fed and not
        // with the fewer frames drawn at 30 fps.
        const int before = box.PollCount();
        for (std::uint32_t n = 0; n < 3; ++n) Feed(*engine, n);
        EXPECT_EQ(box.PollCount() - before, c.polls ? 3 : 0)
            << "mode " << static_cast<int>(c.mode) << " channel " << c.channel;
    }
    // A box that is not open, or has no inputs, is left alone.
    auto engine = MakeEngine(0);
    // Channel 0 in standard behaviour mode is a source that does poll, as the table shows. If the
    // count stays put for the two frames below, it is due to the state of the box and not to the
    // choice of source.
    OpenAsCamera(*engine);
    box.SetOpen(false);
    const int before = box.PollCount();
    Feed(*engine, 1);
    box.SetOpen(true);
    box.SetInputLines({});
    Feed(*engine, 2);
    EXPECT_EQ(box.PollCount(), before);
    engine.reset();
    EXPECT_GE(box.StopAllCalls(), 1);  // shutdown switches the outputs off
    context.SetTriggerBox(nullptr);
}

TEST_F(ChannelEngineTest, ADigitalInputStartIsNoticedOnceForAllSources)
{
    SimulatedTriggerBox box;
    box.SetInputLines({2, 7});
    context.SetTriggerBox(&box);
    context.recording.startKind = RecordingConditions::kStartByInput;
    context.recording.startInputIndex = 1;  // line 7
    auto zero = MakeEngine(0);
    auto one = MakeEngine(1);
    for (auto* e : {zero.get(), one.get()}) {
        OpenAsCamera(*e);
        // Both sources are armed, so either of them could give the notice. What limits it to one
        // is the latch in the context, which they share.
        e->Source().SetStartArmedByInput(true);
    }
    Feed(*zero, 1);
    EXPECT_TRUE(Messages(recorder_message::kRecorderEvent).empty());
    box.SetInput(7, true);
    // The line is on for all eight of these frames. Source 0 is fed first, sees it first and sets
    // the latch, so there is a single notice and it names channel 0.
    for (std::uint32_t n = 2; n < 6; ++n) {
        Feed(*zero, n);
        Feed(*one, n);
    }
    const auto notices = Messages(recorder_message::kRecorderEvent);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, recorder_message::kStartInputSeen);
    EXPECT_EQ(notices[0].lParam, 0);
    // The recording control clears the latch for the next recording.
    context.recording.startLatch = false;
    Feed(*one, 7);
    const auto again = Messages(recorder_message::kRecorderEvent);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].lParam, 1);
    context.SetTriggerBox(nullptr);
}

TEST_F(ChannelEngineTest, OnlyTheLastEnabledSourceSignalsResultsReady)
{
    context.lastEnabledSourceIndex = 1;
    auto zero = MakeEngine(0);
    auto one = MakeEngine(1);
    OpenAsCamera(*zero);
    OpenAsCamera(*one);
    const auto before = context.ResultReadySignals();
    // Signals are compared with the count taken after both engines were set up. Source 0 adds
    // none; source 1 adds one for each of its five frames, whether or not the frame is drawn.
    for (std::uint32_t n = 0; n < 5; ++n) Feed(*zero, n);
    EXPECT_EQ(context.ResultReadySignals(), before);
    for (std::uint32_t n = 0; n < 5; ++n) Feed(*one, n);
    EXPECT_EQ(context.ResultReadySignals(), before + 5);
    one->Source().SetProcessingMode(ProcessingMode::kBasic);  // the basic path signals nothing
    Feed(*one, 6);
    EXPECT_EQ(context.ResultReadySignals(), before + 5);
}

TEST_F(ChannelEngineTest, FreezeKeepsShowingTheFirstFrozenFrame)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine);
    Feed(*engine, 1);
    engine->Display().SetFreezeDisplay(true);
    std::fill(image.begin(), image.end(), 77);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), 2, CameraTimeStamp{}, 0);
    }
    std::fill(image.begin(), image.end(), 11);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), 3, CameraTimeStamp{}, 0);
    }
    // The first frame after the freeze, filled with 77, is the one that is kept, not the frame
    // shown before it. The third frame, filled with 11, leaves the picture alone. Pixel 100 lies
    // beyond the first 16 pixels, which this camera model has replaced.
    EXPECT_EQ(engine->WorkingBuffer()->data()[4 * 100], 77);
    // Frame 1 and the kept frame 2 make the two steps; frame 3 adds none.
    EXPECT_EQ(engine->FrameStats().trackingSteps, 2u);  // frozen frames are not tracked
    engine->Display().SetFreezeDisplay(false);
    {
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), 4, CameraTimeStamp{}, 0);
    }
    EXPECT_EQ(engine->WorkingBuffer()->data()[4 * 100], 11);
}

TEST_F(ChannelEngineTest, AnImageSmallerThanTheCameraSizeIsDropped)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine);
    std::lock_guard<ChannelEngine> guard(*engine);
    // The overload with a size is used so that the image can be declared one byte short: 3071
    // where 64 x 48 needs 3072. The drop is decided on that size, and the full-sized image that
    // follows is processed.
    engine->OnCameraFrame(image.data(), image.size() - 1, 1, CameraTimeStamp{}, 0);
    EXPECT_EQ(engine->FrameStats().cameraFramesProcessed, 0u);
    EXPECT_EQ(engine->FrameStats().cameraFramesDropped, 1u);
    engine->OnCameraFrame(image.data(), image.size(), 2, CameraTimeStamp{}, 0);
    EXPECT_EQ(engine->FrameStats().cameraFramesProcessed, 1u);
}

TEST(EventWordQueueTest, RestartClearsTheQueueAndSetsTheStartFlagsInModeOne)
{
    EventWordQueue queue;
    queue.SendWord(0x4000 | 12, 40000);
    queue.SendWord(0x4400 | 34, 40001);
    EXPECT_EQ(queue.WordsSent(), 2u);
    EXPECT_FALSE(queue.StartFlagsSet());
    // In mode 2 a restart throws away the two waiting words and sets the word count back to 0, but
    // leaves the start flags off. Mode 1 differs in the flags alone.
    queue.SetSendMode(2);
    queue.Restart();
    EXPECT_FALSE(queue.StartFlagsSet());
    EXPECT_EQ(queue.WordsSent(), 0u);
    EXPECT_TRUE(queue.TakeAll().empty());
    queue.SetSendMode(1);
    queue.Restart();
    EXPECT_TRUE(queue.StartFlagsSet());
    queue.SendWord(5, 6);
    // One word is found, the one sent after the restart. Setting the start flags therefore does
    // not put a word of its own into the queue.
    const auto words = queue.TakeAll();
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].word, 5);
    EXPECT_EQ(words[0].timestamp40kHz, 6u);
}

TEST_F(ChannelEngineTest, TheNoiseMeasureIsTheMeanDeviationOverThirtyTwoDrawnFrames)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine);
    engine->Source().SetFrameRate(15);  // every frame drawn
    auto feedFlat = [&](std::uint32_t n, std::uint8_t value) {
        std::fill(image.begin(), image.end(), value);
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), n, CameraTimeStamp{}, 0);
    };
    for (std::uint32_t n = 0; n < 32; ++n) feedFlat(n, 90);
    EXPECT_FLOAT_EQ(engine->GetImageNoise(), 0.0f);
    // Frames 32 to 62 alternate between 140 for even and 100 for odd counters, which is 31 frames,
    // one short of a window. The measure thus still shows the 0 of the first window. Frame 63 then
    // completes it with 16 frames of each value: mean 120, mean square 14800, variance 14800 -
    // 14400 = 400, deviation 20.
    for (std::uint32_t n = 32; n < 63; ++n) feedFlat(n, n % 2 ? 100 : 140);
    EXPECT_FLOAT_EQ(engine->GetImageNoise(), 0.0f);  // changes only with a full window
    feedFlat(63, 100);
    // Every fourth pixel of every fifth row: 10 x 16 pixels x 3 bytes of the
    // 64 x 48 x 4 / 16 entries vary by 20.
    EXPECT_FLOAT_EQ(engine->GetImageNoise(), 20.0f * 480.0f / 768.0f);
    // Clearing sets the value back at once, without waiting for the next window to fill.
    engine->ClearNoiseMeasure();
    EXPECT_FLOAT_EQ(engine->GetImageNoise(), 0.0f);
}

TEST_F(ChannelEngineTest, TheNoiseMeasureOfAWindowCutShortStartsAfresh)
{
    auto engine = MakeEngine(0);
    OpenAsCamera(*engine);
    engine->Source().SetFrameRate(15);
    auto feedFlat = [&](std::uint32_t n, std::uint8_t value) {
        std::fill(image.begin(), image.end(), value);
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(image.data(), n, CameraTimeStamp{}, 0);
    };
    // Ten strongly changing frames leave a window partly filled. If the clear kept them, the
    // window would end at frame 31 with a deviation above zero. Since it starts again at frame 10,
    // frames 10 to 41 make exactly 32 flat frames and give 0.
    for (std::uint32_t n = 0; n < 10; ++n) feedFlat(n, n % 2 ? 10 : 250);
    engine->ClearNoiseMeasure();
    // The ten frames before the clear are not part of the next window.
    for (std::uint32_t n = 10; n < 42; ++n) feedFlat(n, 90);
    EXPECT_FLOAT_EQ(engine->GetImageNoise(), 0.0f);
}

// Random frames of a size that is no multiple of the sampling steps, against
// the measure worked out from the engine's own frames one byte at a time.
TEST_F(ChannelEngineTest, TheNoiseMeasureSamplesEveryFourthPixelOfEveryFifthRow)
{
    constexpr int w = 70, h = 37;
    auto engine = MakeEngine(0, w, h);
    OpenAsCamera(*engine);
    engine->Source().SetFrameRate(15);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
    // 70 x 37 x 4 / 16 is 647 after rounding down. The sampling fills 8 rows x 18 pixels x 3 bytes
    // = 432 of these; the remaining entries stay zero but still count in the mean.
    const std::size_t entries = static_cast<std::size_t>(w) * h * 4 / 16;
    std::vector<double> sums(entries), squares(entries);
    // A fixed start value gives the same pixels on each run, so a failure can be repeated. The
    // byte is taken from the top of the 32-bit state, where such a generator varies best.
    std::uint32_t seed = 12345;
    for (std::uint32_t n = 0; n < 64; ++n) {
        for (auto& v : grey) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<std::uint8_t>(seed >> 24);
        }
        std::lock_guard<ChannelEngine> guard(*engine);
        engine->OnCameraFrame(grey.data(), n, CameraTimeStamp{}, 0);
        const std::uint8_t* frame = engine->WorkingBuffer()->data();
        std::size_t e = 0;
        // Walks the samples from the working frame and not from the grey input, so that whatever
        // the engine did to the picture on the way is included. Rows 0, 5, ... 35 and columns 0,
        // 4, ... 68 are visited, and the fourth byte of each pixel is left out.
        for (int y = 0; y < h; y += 5)
            for (int x = 0; x < w && e + 3 <= entries; x += 4)
                for (int c = 0; c < 3; ++c, ++e) {
                    const double v = frame[(static_cast<std::size_t>(y) * w + x) * 4 + c];
                    sums[e] += v;
                    squares[e] += v * v;
                }
        // Windows are complete at frames 31 and 63 only; on the other frames the sums just grow.
        if (n % 32 != 31) continue;
        double total = 0;
        for (std::size_t i = 0; i < entries; ++i) {
            // The result is compared for exact equality, so float and double must be used at the
            // same places as in the engine. A tidier formula could differ in the last digits and
            // fail. The variance is cut to a whole number for the square root table, and a
            // slightly negative one caused by rounding becomes 0.
            const float mean = static_cast<float>(sums[i]) / 32.0f;
            const float variance = static_cast<float>(squares[i]) / 32.0f - mean * mean;
            total += SquareRootTable::Instance().At(variance > 0.0f ? static_cast<int>(variance) : 0);
            sums[i] = squares[i] = 0;
        }
        EXPECT_EQ(engine->GetImageNoise(), static_cast<float>(total / static_cast<double>(entries))) << n;
        // Random bytes spread widely, with a deviation near 74, so even with the empty entries the
        // mean lies well above 30. This rules out two zeros agreeing with each other.
        EXPECT_GT(engine->GetImageNoise(), 30.0f) << n;
    }
}

// ---- File frames ----------------------------------------------------------------

class EngineFileTest : public ChannelEngineTest {
protected:
    // Hands the reader over to the engine and returns a plain pointer to it, taken before the
    // move. The engine owns the reader from then on, so the pointer is good only while the file is
    // open. The mode is set before the open, because the frame rate taken over from the file
    // depends on it.
    SyntheticFileReader* Open(ChannelEngine& engine, SyntheticFileReader::Options o)
    {
        auto reader = std::make_unique<SyntheticFileReader>(o);
        SyntheticFileReader* raw = reader.get();
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Source().SetSourceKind(kInputFile);
        engine.Source().SetProcessingMode(ProcessingMode::kStandard);
        engine.Source().SetSourceRole(kRoleBehavior);
        EXPECT_TRUE(engine.Files().OpenVideoFile(std::move(reader)));
        return raw;
    }
    // The target lives in the context and is shared by all its engines. While playing, the engine
    // works through the frames from its position up to the target; while stopped, it goes straight
    // to the target frame.
    void Tick(ChannelEngine& engine, int target)
    {
        context.playback.targetFrame = target;
        std::lock_guard<ChannelEngine> guard(engine);
        engine.OnFileFrame();
    }
};

TEST_F(EngineFileTest, PlaybackProcessesEachFrameOnceAndDrawsOnlyTheTarget)
{
    auto engine = MakeEngine(0);
    SyntheticFileReader::Options o;
    o.width = 80;
    o.height = 60;
    o.frameCount = 20;
    SyntheticFileReader* reader = Open(*engine, o);
    EXPECT_EQ(engine->GetFrameWidth(), 80);  // the file's size wins
    engine->Files().SetFilePlayState(kPlayPlaying);

    // The three ticks that bring something new process frames 0, 1 to 4, and 5, six in all. Only
    // their targets 0, 4 and 5 are drawn. The file position is the next frame to read, so it
    // stands at 6 after frame 5.
    Tick(*engine, 0);
    Tick(*engine, 4);  // frames 1-3 were skipped by the playback clock
    Tick(*engine, 4);  // the same target again: nothing new
    Tick(*engine, 5);
    EngineFrameStats s = engine->FrameStats();
    EXPECT_EQ(s.fileFramesProcessed, 6u);
    EXPECT_EQ(s.trackingSteps, 6u);
    EXPECT_EQ(s.framesDrawn, 3u);
    EXPECT_EQ(s.lastFileFrame, 5);
    EXPECT_EQ(reader->ReadCount(), 6);
    EXPECT_EQ(engine->WorkingBuffer()->data()[0], 5);  // frame 5 is in the working frame
    EXPECT_EQ(engine->Files().GetFilePosition(), 6);

    // A target beyond the end is not an error: the remaining frames 6 to 19 are processed and the
    // position stops at the frame count, 20.
    Tick(*engine, 100);  // runs to the end
    EXPECT_EQ(engine->Files().GetFilePosition(), 20);
    EXPECT_EQ(engine->FrameStats().fileFramesProcessed, 20u);
    Tick(*engine, 101);  // ended: nothing more
    EXPECT_EQ(engine->FrameStats().fileFramesProcessed, 20u);
    EXPECT_FALSE(engine->Files().IsFileRunning());
}

TEST_F(EngineFileTest, StoppedPlaybackShowsTheChosenFrameThroughTheToneTables)
{
    auto engine = MakeEngine(0);
    SyntheticFileReader::Options o;
    o.width = 64;
    o.height = 48;
    o.frameCount = 10;
    Open(*engine, o);
    // No play state was set, so the file is stopped and frame 7 is shown directly. Frames 0 to 6
    // are not tracked, which is why the tracking count below is 1 and not 8.
    Tick(*engine, 7);
    EXPECT_EQ(engine->FrameStats().lastFileFrame, 7);
    const std::uint8_t background = engine->WorkingBuffer()->data()[4 * (kW * kH - 1)];
    EXPECT_EQ(background, 200);

    engine->Files().SetFileBrightness(0.5f);  // row 4: half
    Tick(*engine, 7);
    EXPECT_EQ(engine->WorkingBuffer()->data()[4 * (kW * kH - 1)], 100);
    EXPECT_EQ(engine->FrameStats().trackingSteps, 1u);  // same frame: shown again, not tracked again
    Tick(*engine, 10);                                  // beyond the end of a file without recorded data: nothing
    EXPECT_EQ(engine->FrameStats().lastFileFrame, 7);
}

TEST_F(EngineFileTest, PlayingAndRecordingFramesAreTrackedAsTheFileHoldsThem)
{
    // Brightness and contrast are for looking at a stopped file only.
    for (const int state : {kPlayPlaying, kPlayRecordingFromFile}) {
        SCOPED_TRACE(state);
        auto engine = MakeEngine(0);
        SyntheticFileReader::Options o;
        o.width = 64;
        o.height = 48;
        o.frameCount = 10;
        Open(*engine, o);
        engine->Files().SetFileBrightness(0.5f);
        engine->Files().SetFileContrast(2.0f);
        engine->Files().SetFilePlayState(state);
        // Playing on from the start, this tick processes frames 0 to 2. The last pixel must hold
        // the background value 200 that the file delivers.
        Tick(*engine, 2);
        EXPECT_EQ(engine->FrameStats().lastFileFrame, 2);
        EXPECT_EQ(engine->WorkingBuffer()->data()[4 * (kW * kH - 1)], 200);
    }
}

/// A file whose pixels run through every byte value, decoded into the colour
/// frame or straight into the working layout.
class GradientFile : public SyntheticFileReader {
public:
    GradientFile(Options o, bool bgrx) : SyntheticFileReader(o), bgrx_(bgrx) {}
    // The factor 7 is odd, so any 256 pixels in a row run through all 256 byte values, and each
    // table entry is used. The step of 85 sets the three colours apart: pixel 0 gives 0, 85 and
    // 170, so a mix-up of colours shows.
    static std::uint8_t ByteAt(int pixel, int channel)
    {
        return static_cast<std::uint8_t>((pixel * 7 + channel * 85) & 0xFF);
    }
    bool ReadFrame(int index, std::uint8_t* bgr, std::size_t rowBytes) override
    {
        return Fill(index, bgr, rowBytes, 3);
    }
    bool CanReadBgrx() const override { return bgrx_; }
    bool ReadFrameBgrx(int index, std::uint8_t* bgrx, std::size_t rowBytes) override
    {
        return Fill(index, bgrx, rowBytes, 4);
    }

private:
    // Writes the same picture for each valid index and fails outside the file. Rows are placed by
    // rowBytes and not by width times pixel size, because the caller's rows may be longer. With
    // four bytes a pixel the last one is set to 0, which the test expects to find unchanged.
    bool Fill(int index, std::uint8_t* out, std::size_t rowBytes, int bpp) const
    {
        if (index < 0 || index >= FrameCount()) return false;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                std::uint8_t* p = out + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(bpp * x);
                for (int c = 0; c < 3; ++c) p[c] = ByteAt(y * Width() + x, c);
                if (bpp == 4) p[3] = 0;
            }
        return true;
    }
    bool bgrx_;
};

TEST_F(EngineFileTest, FileBrightnessAndContrastPassEveryColourByteThroughTheirRows)
{
    struct Case {
        float brightness;
        float contrast;
    };
    const Case cases[] = {{1.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 0.1f}, {2.5f, 0.6f}, {5.1f, 5.1f}, {0.7f, 3.0f}};
    for (const bool bgrx : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "bgrx " << bgrx << " brightness " << c.brightness << " contrast " << c.contrast);
            auto engine = MakeEngine(0);
            {
                std::lock_guard<ChannelEngine> guard(*engine);
                engine->Source().SetSourceKind(kInputFile);
                engine->Source().SetProcessingMode(ProcessingMode::kStandard);
                engine->Source().SetSourceRole(kRoleBehavior);
                ASSERT_TRUE(engine->Files().OpenVideoFile(
                    std::make_unique<GradientFile>(SyntheticFileReader::Options{64, 48, 4, 30.0, false, {}}, bgrx)));
            }
            // Shows frame 0 while brightness and contrast still have their initial settings, so
            // that the two apply operations further down have an untoned picture to work on.
            Tick(*engine, 0);
            const auto tAccess = engine->GetToneTables();
            const ToneTables& t = *tAccess;
            const ToneTables::Row& b = t.Brightness(ToneTables::RowForSetting(c.brightness));
            const ToneTables::Row& k = t.Contrast(ToneTables::RowForSetting(c.contrast));
            // The tables are chained in a fixed order, brightness first and contrast on its
            // result. The rows were cut to whole bytes, so the reverse order would in general give
            // other values.
            auto expectToned = [&](const char* how) {
                const std::uint8_t* w = engine->WorkingBuffer()->data();
                for (int i = 0; i < 64 * 48; ++i) {
                    for (int ch = 0; ch < 3; ++ch)
                        ASSERT_EQ(w[4 * i + ch], k[b[GradientFile::ByteAt(i, ch)]]) << how << " pixel " << i;
                    ASSERT_EQ(w[4 * i + 3], 0) << how << " pixel " << i;
                }
            };
            engine->Files().SetFileBrightness(c.brightness);
            engine->Files().SetFileContrast(c.contrast);
            // The two operations on the frame shown, one after the other...
            engine->Files().ApplyFileBrightness();
            engine->Files().ApplyFileContrast();
            expectToned("applied");
            // ...and playback, which applies both as it decodes.
            Tick(*engine, 0);
            // The tick decodes the frame afresh and tones it once. Had it toned the picture
            // already changed by the two operations, the values would have passed through the
            // tables twice.
            expectToned("played");
        }
}

TEST_F(EngineFileTest, RecordedDataGivesTheStoredFrameTimeAndAPlainRoleShowsNothing)
{
    auto engine = MakeEngine(0);
    SyntheticFileReader::Options o;
    o.width = 64;
    o.height = 48;
    o.frameCount = 10;
    o.frameRate = 0.0;  // broken header
    o.recordedData = true;
    Open(*engine, o);
    // A rate of 0 in the file is replaced by 1 frame per second, which keeps frame times finite:
    // frame 9 is at 9.0 seconds.
    EXPECT_DOUBLE_EQ(engine->Files().GetFileFrameRate(), 1.0);
    Tick(*engine, 12);  // beyond the end with recorded data: the last frame
    EXPECT_EQ(engine->FrameStats().lastFileFrame, 9);
    EXPECT_DOUBLE_EQ(engine->GetCurrentFrameTime(), 9.0);

    {
        std::lock_guard<ChannelEngine> guard(*engine);
        // With the plain role a file tick does nothing, so the last frame stays 9 although the
        // target is 3.
        engine->Source().SetSourceRole(kRolePlain);
    }
    Tick(*engine, 3);
    EXPECT_EQ(engine->FrameStats().lastFileFrame, 9);
}

TEST_F(EngineFileTest, ClosingTheFileStopsPlayback)
{
    auto engine = MakeEngine(0);
    SyntheticFileReader::Options o;
    o.width = 64;
    o.height = 48;
    o.frameCount = 10;
    Open(*engine, o);
    engine->Files().SetFilePlayState(kPlayPlaying);
    Tick(*engine, 2);
    engine->Files().CloseVideoFile();
    EXPECT_FALSE(engine->Files().IsFileOpen());
    // The playback clock may still tick after the close. The tick finds no file and leaves the
    // counters as they were.
    Tick(*engine, 3);
    EXPECT_EQ(engine->FrameStats().lastFileFrame, 2);
}

TEST_F(EngineFileTest, AFrozenFileFrameIsTheLastDecodedFrameUnchanged)
{
    SyntheticFileReader::Options o;
    o.width = 64;
    o.height = 48;
    o.frameCount = 10;
    auto reference = MakeEngine(1);
    Open(*reference, o);
    Tick(*reference, 4);
    const std::size_t bytes = static_cast<std::size_t>(reference->GetFrameBufferSize());
    // The bytes are copied out, so the expected picture no longer depends on the reference engine.
    // Both engines read with the same options, so frame 4 looks the same in each.
    const std::vector<std::uint8_t> frameFour(reference->WorkingBuffer()->data(),
                                              reference->WorkingBuffer()->data() + bytes);

    auto engine = MakeEngine(0);
    Open(*engine, o);
    Tick(*engine, 2);
    engine->Display().SetFreezeDisplay(true);
    Tick(*engine, 4);  // the frame the freeze keeps
    // Frame 7 would look different, so equality with frame 4 shows that the kept copy was put back
    // whole, and not frame 7 or the frame 2 shown before the freeze.
    Tick(*engine, 7);  // shows the kept frame
    const std::vector<std::uint8_t> shown(engine->WorkingBuffer()->data(), engine->WorkingBuffer()->data() + bytes);
    EXPECT_EQ(shown, frameFour);
}

TEST_F(EngineFileTest, OpeningAFileTakesItsRateForTrackingRecordingAndPlayback)
{
    struct Case {
        ProcessingMode mode;
        bool fileRateSetting;
        int trackingFps, captureFps;
    };
    // The file says 25.4 fps and the whole-number rate 25 is used. Basic mode takes it for
    // tracking alone and leaves capture at 30. The other two modes take it for both, but only when
    // the setting is on; with the setting off standard mode keeps 30 for both.
    for (const Case c : {Case{ProcessingMode::kBasic, false, 25, 30}, Case{ProcessingMode::kStandard, false, 30, 30},
                         Case{ProcessingMode::kStandard, true, 25, 25}, Case{ProcessingMode::kCamera, true, 25, 25}}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " setting " << c.fileRateSetting);
        // The setting is read when the file is opened, so it has to be in place before that.
        context.fileRateSetsEngineRate = c.fileRateSetting;
        auto engine = MakeEngine(0);
        engine->Source().SetProcessingMode(c.mode);
        auto reader = std::make_unique<SyntheticFileReader>(SyntheticFileReader::Options{64, 48, 10, 25.4, false, {}});
        ASSERT_TRUE(engine->Files().OpenVideoFile(std::move(reader)));
        EXPECT_DOUBLE_EQ(engine->Files().GetFileFrameRate(), 25.0);  // the integer rate
        EXPECT_EQ(engine->Source().GetFrameRate(), c.trackingFps);
        EXPECT_EQ(engine->Source().GetCameraFrameRate(), c.captureFps);
        EXPECT_DOUBLE_EQ(engine->Recording().Recorder()->GetMeasuredFileFrameRate(), 25.0);
        EXPECT_DOUBLE_EQ(engine->Files().GetPlaybackRate(), 25.0);
        // The timer interval is 1000 ms / 25 = 40 ms. It follows the file's rate in all four
        // cases, also where tracking stays at 30.
        EXPECT_EQ(context.playbackIntervalMs.load(), 40);
        // A recording's preparation keeps the file's rate for the recorder,
        // whatever rate the file is tracked at.
        engine->Recording().PrepareRecordingFiles();
        EXPECT_DOUBLE_EQ(engine->Recording().Recorder()->GetMeasuredFileFrameRate(), 25.0);
    }
    context.fileRateSetsEngineRate = false;
}

TEST_F(EngineFileTest, PlaybackSpeedsAndTheirResets)
{
    auto engine = MakeEngine(0);
    SyntheticFileReader::Options o;
    o.width = 64;
    o.height = 48;
    o.frameCount = 10;
    o.frameRate = 25.0;
    Open(*engine, o);
    // Speeds 0 to 4 double the file's 25 fps step by step up to 400; higher numbers fall back to
    // 200, the rate of speed 3. The interval is 1000 / rate cut to whole milliseconds, so 400 fps
    // gives 2 and not 2.5.
    const struct {
        int speed;
        double rate;
        int intervalMs;
    } cases[] = {{0, 25, 40}, {1, 50, 20}, {2, 100, 10}, {3, 200, 5}, {4, 400, 2}, {5, 200, 5}, {9, 200, 5}};
    for (const auto& c : cases) {
        engine->Files().SetPlaybackSpeed(c.speed);
        engine->Files().ApplyPlaybackSpeed();
        EXPECT_DOUBLE_EQ(engine->Files().GetPlaybackRate(), c.rate) << c.speed;
        EXPECT_EQ(context.playbackIntervalMs.load(), c.intervalMs) << c.speed;
    }

    // The settings reset keeps the position; the full reset goes back to the start.
    engine->Files().SetFilePlayState(kPlayPlaying);
    // Processes frames 0 to 4 and leaves the position at 5, so that a reset which keeps the
    // position can be told from one which goes to 0.
    Tick(*engine, 4);
    engine->Files().SetFileBrightness(0.5f);
    engine->Files().ResetFilePlaybackSettings();
    EXPECT_EQ(engine->Files().GetPlaybackSpeed(), 0);
    EXPECT_DOUBLE_EQ(engine->Files().GetPlaybackRate(), 25.0);
    EXPECT_EQ(engine->Files().GetFilePlayState(), kPlayStopped);
    EXPECT_FLOAT_EQ(engine->Files().GetFileBrightness(), 1.0f);
    EXPECT_EQ(engine->Files().GetFilePosition(), 5);
    engine->Files().ResetFilePlayback();
    EXPECT_EQ(engine->Files().GetFilePosition(), 0);
    // The shared target goes back with the position. A target left at 4 would make the next tick
    // after a restart run ahead to frame 4.
    EXPECT_EQ(context.playback.targetFrame.load(), 0);

    EXPECT_EQ(engine->Files().GetFileTrialIndex(), -1);
    engine->Files().SetFileTrialIndex(3);
    EXPECT_EQ(engine->Files().GetFileTrialIndex(), 3);
}

/// A file whose frames cannot be decoded.
class UndecodableFile : public SyntheticFileReader {
public:
    using SyntheticFileReader::SyntheticFileReader;
    // Only the decoding fails. Size, rate and frame count still come from the options, so the open
    // succeeds and the trouble appears with the first frame.
    bool ReadFrame(int, std::uint8_t*, std::size_t) override { return false; }
};

TEST_F(EngineFileTest, AnUndecodableRecordingIsReportedOnceAsCorrupted)
{
    for (const bool recorded : {true, false}) {
        auto engine = MakeEngine(0);
        {
            std::lock_guard<ChannelEngine> guard(*engine);
            engine->Source().SetProcessingMode(ProcessingMode::kStandard);
            engine->Source().SetSourceRole(kRoleBehavior);
        }
        ASSERT_TRUE(engine->Files().OpenVideoFile(
            std::make_unique<UndecodableFile>(SyntheticFileReader::Options{64, 48, 10, 30.0, recorded, {}})));
        engine->Files().SetFilePlayState(kPlayPlaying);
        Tick(*engine, 0);
        // The second tick meets undecodable frames again, and still there must be just one notice
        // for the file.
        Tick(*engine, 3);
        const auto notices = Messages(engine_message::kFileCorrupted);
        if (recorded) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].wParam, 0u);
        } else {
            EXPECT_TRUE(notices.empty());  // a foreign file may simply hold a frame we cannot read
        }
    }
    EXPECT_STREQ(engine_message::kCorruptedFileText, "Cannot open selected file, since it is corrupted");
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

// A grey file (an H.264 file whose chroma is 127 throughout) played with no
// view open is tracked from its luma plane, and a colour one from the rows
// the tracker reads of the picture the reader holds; with the view open both
// go through the whole working frame: frame by frame the same body, and the
// same noise measure over two windows (asked for only after both).
TEST_F(EngineFileTest, AFileWithNoViewIsTrackedFromItsPlanesAsFromItsColours)
{
    // Each tick names the next frame as its target, so all 70 frames are drawn. That fills two
    // noise windows of 32 frames, with six frames left over.
    constexpr int w = 640, h = 480, frames = 70;
    const video::testing::TempDir dir("engine-held-file");
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey, chroma 127");
        const auto raw = dir.path / "frames.yuv";
        const auto path = dir.path / (colour ? "colour.mp4" : "grey.mp4");
        std::vector<std::uint8_t> yuv;
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
        for (int n = 0; n < frames; ++n) {
            DrawSyntheticGrayFrame(grey.data(), w, h, w, static_cast<std::uint64_t>(n));
            // Squeezes the grey values from 0-255 into the video luma range 16-235: 0 becomes 16,
            // 200 becomes 187 and 255 becomes 235.
            for (std::uint8_t& v : grey) v = static_cast<std::uint8_t>(16 + v * 219 / 255);
            yuv.insert(yuv.end(), grey.begin(), grey.end());
            // In yuv420p the two chroma planes follow the luma, each a quarter of its size, so
            // together they add half as many bytes as there are pixels: 153600 for 640 x 480. In
            // the colour case U rises from 96 to 159 across the picture and V falls from 160 to 97
            // down it.
            if (!colour) {
                yuv.insert(yuv.end(), grey.size() / 2, 127);
                continue;
            }
            // A wash of colour: U across the picture, V down it.
            for (int plane = 0; plane < 2; ++plane)
                for (int y = 0; y < h / 2; ++y)
                    for (int x = 0; x < w / 2; ++x)
                        yuv.push_back(
                            static_cast<std::uint8_t>(plane == 0 ? 96 + x * 64 / (w / 2) : 160 - y * 64 / (h / 2)));
        }
        video::testing::WriteAll(raw, yuv);
        std::string out;
        // Needs ffmpeg with libx264 on the path; without it the test fails here and is not
        // skipped. Error output is merged into the text, so the reason is printed with the
        // failure.
        ASSERT_EQ(
            video::testing::RunCommand(
                "ffmpeg -v error -nostdin -y -f rawvideo -pix_fmt yuv420p -s 640x480 -r 30 -i '" + raw.string() +
                    "' -c:v libx264 -preset veryfast -x264-params chroma-qp-offset=-12 '" + path.string() + "' 2>&1",
                out),
            0)
            << out;
        std::unique_ptr<ChannelEngine> engines[2] = {MakeEngine(0, w, h), MakeEngine(1, w, h)};
        for (int k = 0; k < 2; ++k) {
            ChannelEngine& e = *engines[k];
            std::string error;
            std::lock_guard<ChannelEngine> guard(e);
            e.Source().SetSourceKind(kInputFile);
            e.Source().SetProcessingMode(ProcessingMode::kStandard);
            e.Source().SetSourceRole(kRoleBehavior);
            ASSERT_TRUE(e.Files().OpenVideoFile(VideoFileFrameReader::Open(path.string(), k, &error))) << error;
            e.Source().SetTrackingType(TrackingType::kBody);
            // This is the one setting in which the two engines differ, so any difference in the
            // body or the noise comes from the route the picture takes.
            e.Source().SetVideoViewOpen(k == 1);
            e.Files().SetFilePlayState(kPlayPlaying);
        }
        int heldFrames[2] = {0, 0}, found = 0;
        for (int i = 0; i < frames; ++i) {
            for (int k = 0; k < 2; ++k) {
                Tick(*engines[k], i);
                std::lock_guard<ChannelEngine> guard(*engines[k]);
                // Tells whether the frame is still held in the reader's form, which marks the
                // direct route. The question differs by file: a grey plane for the grey file, a
                // held colour picture for the other.
                const bool held = colour ? engines[k]->Files().HoldsColourFrame()
                                         : static_cast<bool>(engines[k]->Files().CurrentGreyFrame());
                if (held) ++heldFrames[k];
            }
            const HZN_WholeBody& a = engines[0]->GetAnimal()->body;
            const HZN_WholeBody& b = engines[1]->GetAnimal()->body;
            ASSERT_EQ(a.found, b.found) << i;
            ASSERT_EQ(a.full.x, b.full.x) << i;
            ASSERT_EQ(a.full.y, b.full.y) << i;
            ASSERT_EQ(a.full.area, b.full.area) << i;
            found += a.found ? 1 : 0;
        }
        // At least 68 of the 70 frames must have taken the direct route, and none may have in the
        // engine with the view. Without these two counts the comparison could pass with both
        // engines on the same route.
        EXPECT_GT(heldFrames[0], frames - 3);  // all but a first search of the whole frame
        EXPECT_EQ(heldFrames[1], 0);
        // The body has to be found in more than half of the frames; otherwise the equal results
        // above could be nothing but equal misses.
        EXPECT_GT(found, frames / 2);
        EXPECT_GT(engines[1]->GetImageNoise(), 0.0f);
        EXPECT_EQ(engines[0]->GetImageNoise(), engines[1]->GetImageNoise());
    }
}

}  // namespace
}  // namespace brennot

namespace brennot {
namespace {

// A mono camera's image, with no view open, is tracked as it is and the
// working frame is left as it was; with the view open it goes through the
// working frame: frame by frame the same body, and the same noise measure.
TEST_F(ChannelEngineTest, AMonoCameraImageIsTrackedAsItIsAsThroughTheWorkingFrame)
{
    constexpr int w = 640, h = 480, frames = 70;
    std::unique_ptr<ChannelEngine> engines[2] = {MakeEngine(0, w, h), MakeEngine(1, w, h)};
    for (int k = 0; k < 2; ++k) {
        OpenAsCamera(*engines[k]);
        engines[k]->Source().SetFrameRate(15);  // every frame drawn
        std::lock_guard<ChannelEngine> guard(*engines[k]);
        engines[k]->Source().SetTrackingType(TrackingType::kBody);
        engines[k]->Source().SetVideoViewOpen(k == 1);
    }
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
    int found = 0;
    for (std::uint32_t n = 0; n < frames; ++n) {
        for (int k = 0; k < 2; ++k) {
            // The picture is drawn again for each engine, so the second one gets the same input
            // whatever the first call did to the buffer.
            DrawSyntheticGrayFrame(grey.data(), w, h, w, n);
            std::lock_guard<ChannelEngine> guard(*engines[k]);
            engines[k]->OnCameraFrame(grey.data(), n, CameraTimeStamp{}, 0);
        }
        const HZN_WholeBody& a = engines[0]->GetAnimal()->body;
        const HZN_WholeBody& b = engines[1]->GetAnimal()->body;
        ASSERT_EQ(a.found, b.found) << n;
        ASSERT_EQ(a.full.x, b.full.x) << n;
        ASSERT_EQ(a.full.y, b.full.y) << n;
        found += a.found ? 1 : 0;
    }
    EXPECT_GT(found, frames / 2);
    // The last image is in the working frame of the source with a view only.
    DrawSyntheticGrayFrame(grey.data(), w, h, w, frames - 1);
    // Counts the pixels whose second byte differs from the last picture, out of 307200. Without a
    // view more than 1000 must differ, since the working frame was passed by; with a view a few
    // may, because of what is drawn on top.
    int unlike[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < grey.size(); ++i)
            unlike[k] += engines[k]->WorkingBuffer()->data()[4 * i + 1] != grey[i];
    EXPECT_GT(unlike[0], 1000);
    EXPECT_LT(unlike[1], 1000);  // the labels drawn into it
    // A noise above zero makes the equality below mean something: the engine without a view has to
    // reach the very same value from the grey image alone.
    EXPECT_GT(engines[1]->GetImageNoise(), 0.0f);
    EXPECT_EQ(engines[0]->GetImageNoise(), engines[1]->GetImageNoise());
}

}  // namespace
}  // namespace brennot
