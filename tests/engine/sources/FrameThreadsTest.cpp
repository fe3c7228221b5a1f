#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/channel/ChannelEngine.h"
#include "engine/channel/outputs/SimulatedTriggerBox.h"
#include "engine/sources/CameraDevice.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/FrameHandOff.h"
#include "engine/sources/PlaybackClock.h"
#include "engine/sources/SimulatedCameraBackend.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/SyntheticFileReader.h"
#include "platform/PostedMessages.h"
#include "support/CameraSources.h"
#include "support/ThreadWakeups.h"
#include "support/WaitUntil.h"

namespace brennot {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// The program's source set-up in miniature, on simulated cameras.
class FrameThreadsTest : public ::testing::Test, protected test::CameraSourceRig<SimulatedCameraBackend> {
protected:
    std::uint64_t Processed(int i) { return channels.Slot(i)->Engine()->FrameStats().cameraFramesProcessed; }

    /// A camera on the test's clock: it delivers a frame only when stepped.
    int AddSteppedCamera(std::string_view model, int serial, int fps, std::uint32_t firstCounter = 0,
                         bool alternateChannelBit = false)
    {
        SimulatedCamera::Description d{std::string(model), serial, fps, firstCounter, alternateChannelBit};
        d.stepped = true;
        return bus.AddCamera(d);
    }

    /// One frame of camera `camera`, waited for until one of `slots` has
    /// taken it (bounded: only a hang fails it, never a slow machine).
    bool Step(int camera, std::initializer_list<int> slots)
    {
        auto handed = [&] {
            std::uint64_t n = 0;
            for (int s : slots) n += handOff.FramesHandedOver(s);
            return n;
        };
        const std::uint64_t before = handed();
        const std::uint64_t delivered = bus.Camera(camera).FramesDelivered();
        bus.Camera(camera).ReleaseFrames(1);
        if (!bus.Camera(camera).WaitForDelivered(delivered + 1, 20s)) return false;
        return test::WaitUntil([&] { return handed() != before; }, 20s);
    }
    bool Step(int camera) { return Step(camera, {camera}); }
    /// A frame the camera delivers while its hand-over is gated: nothing
    /// waits to be taken once it returns.
    bool StepGated(int camera)
    {
        const std::uint64_t delivered = bus.Camera(camera).FramesDelivered();
        bus.Camera(camera).ReleaseFrames(1);
        return bus.Camera(camera).WaitForDelivered(delivered + 1, 20s);
    }

    int CountMessages(std::uint32_t id, std::uint64_t wParam)
    {
        int n = 0;
        for (const auto& m : messages.TakeAll()) n += (m.message == id && m.wParam == wParam) ? 1 : 0;
        return n;
    }
};

TEST_F(FrameThreadsTest, TwoCamerasDeliverEveryFrameOnceAndDrawTwentyPerSecond)
{
    AddSteppedCamera(kFireflyMvMono, 1, 60);
    AddSteppedCamera(kFireflyMvColor, 2, 30, 1000);
    ASSERT_TRUE(SetUpCameras(2));
    // Camera 0 runs at 60 fps from its first frame: its settings say so
    // before it starts capturing.
    CameraSettingsRecord sixty;
    sixty.frameRate = 60;
    channels.Slot(0)->SetCameraSettings(sixty);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(channels.Slot(i)->OpenCamera(bus, cameras, handOff));
    channels.Slot(0)->SetChannelFrameRate(60, false);
    EXPECT_EQ(channels.CameraWaitTimeoutMs(), 400);
    EXPECT_TRUE(handOff.IsCaptureThreadRunning(0));

    // Two seconds of camera time, frame by frame.
    for (int n = 0; n < 120; ++n) {
        ASSERT_TRUE(Step(0)) << n;
        if (n % 2 == 0) {
            ASSERT_TRUE(Step(1)) << n;
        }
    }
    handOff.Shutdown();  // stops the cameras, then the threads

    const int fps[] = {60, 30};
    const std::uint32_t firstCounter[] = {0, 1000};
    const std::uint64_t frames[] = {120, 60};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const EngineFrameStats s = channels.Slot(i)->Engine()->FrameStats();
        EXPECT_EQ(bus.Camera(i).FramesDelivered(), frames[i]);
        EXPECT_EQ(s.cameraFramesProcessed, frames[i]);
        EXPECT_EQ(handOff.FramesHandedOver(i), frames[i]);
        EXPECT_EQ(s.repeatedCameraCounters, 0u);
        EXPECT_EQ(s.lastCameraCounter, firstCounter[i] + frames[i] - 1);
        // 20 frames drawn per second of camera time.
        const double seconds = static_cast<double>(frames[i]) / fps[i];
        EXPECT_NEAR(static_cast<double>(s.framesDrawn), 20.0 * seconds, 1.0);
    }
}

TEST_F(FrameThreadsTest, ASilentCameraIsReportedOnceAndNothingIsProcessedTwice)
{
    AddSteppedCamera(kFireflyMvMono, 1, 60);
    AddSteppedCamera(kFireflyMvMono, 2, 60);
    ASSERT_TRUE(SetUpCameras(2));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(channels.Slot(i)->OpenCamera(bus, cameras, handOff));
    channels.Slot(0)->SetChannelFrameRate(60, false);  // time-out 400 ms
    for (int n = 0; n < 10; ++n) ASSERT_TRUE(Step(0) && Step(1));
    // The last frame before the silence. On a loaded machine a gap between
    // two frames may itself be a time-out, reported as a silence of its own:
    // its message is posted before the next frame is taken, so the messages
    // are emptied once that frame is handed over. The frame is stepped again
    // while a time-out fell between its release and the emptying, which
    // could be the start of the silence below.
    std::uint64_t quietFrom = 0;
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 50);
        quietFrom = handOff.CaptureTimeouts(0);
        ASSERT_TRUE(Step(0));
        CountMessages(engine_message::kCameraSilent, 0);
        if (handOff.CaptureTimeouts(0) == quietFrom) break;
    }

    // Camera 0 falls silent, camera 1 goes on: the capture thread of 0 times
    // out, tells once, and hands nothing over again.
    const std::uint64_t before = Processed(0);
    const std::uint64_t otherBefore = Processed(1);
    const auto until = Clock::now() + 60s;
    while (handOff.CaptureTimeouts(0) < quietFrom + 2 && Clock::now() < until) ASSERT_TRUE(Step(1));
    EXPECT_GE(handOff.CaptureTimeouts(0), quietFrom + 2);
    EXPECT_EQ(Processed(0), before);
    EXPECT_GT(Processed(1), otherBefore);
    EXPECT_EQ(CountMessages(engine_message::kCameraSilent, 0), 1);

    ASSERT_TRUE(Step(0));  // delivering again
    EXPECT_EQ(Processed(0), before + 1);
    handOff.Shutdown();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(channels.Slot(i)->Engine()->FrameStats().repeatedCameraCounters, 0u);
}

TEST_F(FrameThreadsTest, GatesStopTheHandOverOfTheirSource)
{
    AddSteppedCamera(kFireflyMvMono, 1, 60);
    AddSteppedCamera(kFireflyMvMono, 2, 60);
    ASSERT_TRUE(SetUpCameras(2));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(channels.Slot(i)->OpenCamera(bus, cameras, handOff));
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(Step(0) && Step(1));
    channels.SetGate(kGateReset, 0, true);
    const std::uint64_t gated = Processed(0);
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(StepGated(0) && Step(1));
    EXPECT_EQ(Processed(0), gated);
    channels.SetGate(kGateReset, 0, false);
    ASSERT_TRUE(Step(0));
    EXPECT_EQ(Processed(0), gated + 1);

    // A shutdown gate stops every camera's callback.
    channels.SetGate(kGateShutdown, 1, true);
    const std::uint64_t a = Processed(0);
    const std::uint64_t b = Processed(1);
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(StepGated(0) && StepGated(1));
    handOff.Shutdown();
    EXPECT_EQ(Processed(0), a);
    EXPECT_EQ(Processed(1), b);
}

// A new frame rate starts the events again: source 0, which paces the box,
// stops and re-programs its events' lines; another source lowers its levels.
TEST_F(FrameThreadsTest, ARateChangeResetsTheEventsAndTheirLines)
{
    static SimulatedTriggerBox box;  // outlives the engines
    context.SetTriggerBox(&box);
    AddSteppedCamera(kFireflyMvMono, 1, 30);
    AddSteppedCamera(kFireflyMvMono, 2, 30);
    ASSERT_TRUE(SetUpCameras(2));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(channels.Slot(i)->OpenCamera(bus, cameras, handOff));
    for (int i = 0; i < 2; ++i) {
        ChannelEngine& e = *channels.Slot(i)->Engine();
        std::lock_guard<ChannelEngine> guard(e);
        e.Events().AddTrackEvent()->computeBasic.active = true;
        ASSERT_TRUE(e.Events().Params().SetEventOutputLine(0, 4 + i));
        e.Events().Params().SetEventSignalType(0, kSignalLevel);
        std::lock_guard<platform::RecursiveLock> lock(box.Lock());
        box.StartDigitalOutput(4 + i);
    }
    box.ClearCallLog();
    for (int i = 0; i < 2; ++i) channels.Slot(i)->SetChannelFrameRate(60, false);
    handOff.Shutdown();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ChannelEngine& e = *channels.Slot(i)->Engine();
        std::lock_guard<ChannelEngine> guard(e);
        EXPECT_FALSE(e.Events().GetEvent(0)->computeBasic.active);
        EXPECT_FALSE(box.IsOutputOn(4 + i));
    }
    using Call = SimulatedTriggerBox::Call;
    const std::vector<SimulatedTriggerBox::LoggedCall> expected{
        {Call::kStop, 4, 0}, {Call::kDuration, 4, 1'000'000}, {Call::kEndLevel, 5, 0}};
    EXPECT_EQ(box.CallLog(), expected);
    EXPECT_EQ(box.UnlockedCalls(), 0);
}

TEST_F(FrameThreadsTest, CameraOneFeedsSlotsOneAndThreeInAPhotometryRig)
{
    AddSteppedCamera(kFireflyMvMono, 1, 30);
    AddSteppedCamera(kGrasshopper3, 2, 60, 0, true);
    AddSteppedCamera(kGrasshopper3, 3, 30);
    ASSERT_TRUE(SetUpCameras(4));
    // Slot 3 is the virtual camera.
    ASSERT_TRUE(cameras.IsVirtualGrasshopper3(3));
    SourceChannel* three = channels.Slot(3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(channels.Slot(i)->OpenCamera(bus, cameras, handOff));
    ASSERT_TRUE(three->OpenVirtualCamera(cameras, handOff));
    EXPECT_TRUE(channels.IsPhotometrySourceAt(1));
    EXPECT_TRUE(channels.IsPhotometrySourceAt(3));
    EXPECT_TRUE(channels.IsBehaviorSourceAt(0));

    for (int n = 0; n < 40; ++n) {
        ASSERT_TRUE(Step(1, {1, 3})) << n;
        if (n % 2 == 0) {
            ASSERT_TRUE(Step(0) && Step(2)) << n;
        }
    }
    handOff.Shutdown();
    const std::uint64_t p1 = Processed(1);
    const std::uint64_t p3 = Processed(3);
    // Every image of camera 1 went to exactly one of the two slots, in turn.
    EXPECT_EQ(bus.Camera(1).FramesDelivered(), 40u);
    EXPECT_EQ(p1, 20u);
    EXPECT_EQ(p3, 20u);
    // Slot 1 gets the odd camera counters, slot 3 the even ones.
    EXPECT_EQ(channels.Slot(1)->Engine()->FrameStats().lastCameraCounter % 2, 1u);
    EXPECT_EQ(channels.Slot(3)->Engine()->FrameStats().lastCameraCounter % 2, 0u);
    EXPECT_GT(Processed(2), 0u);
}

TEST_F(FrameThreadsTest, TheCameraCallbackNeverWaitsForTheEngineLock)
{
    AddSteppedCamera(kFireflyMvMono, 1, 30);  // never steps: only the image below arrives
    ASSERT_TRUE(SetUpCameras(1));
    ASSERT_TRUE(channels.Slot(0)->OpenCamera(bus, cameras, handOff));
    ChannelEngine& engine = *channels.Slot(0)->Engine();
    std::vector<std::uint8_t> pixels(640 * 480, 128);
    CameraImage image;
    image.data = pixels.data();
    image.rows = 480;
    image.columns = 640;
    image.frameCounter = 90000;
    std::unique_lock<ChannelEngine> busy(engine);  // a frame being tracked
    auto delivered = std::async(std::launch::async, [&] { handOff.OnCameraImage(0, image); });
    const bool returned = delivered.wait_for(60s) == std::future_status::ready;
    busy.unlock();
    delivered.wait();
    EXPECT_TRUE(returned);
    // The image goes to the engine once the lock is free.
    test::WaitUntil([&] { return engine.FrameStats().lastCameraCounter == 90000; }, 20s);
    handOff.Shutdown();
    EXPECT_EQ(engine.FrameStats().lastCameraCounter, 90000u);
}

TEST_F(FrameThreadsTest, TheVirtualCameraTakesItsSettingsRateAndTheResetGivesItThirty)
{
    AddSteppedCamera(kFireflyMvMono, 1, 30);
    AddSteppedCamera(kGrasshopper3, 2, 60, 0, true);
    AddSteppedCamera(kGrasshopper3, 3, 30);
    ASSERT_TRUE(SetUpCameras(4));
    SourceChannel* three = channels.Slot(3);
    CameraSettingsRecord settings;
    settings.frameRate = 45;
    three->SetCameraSettings(settings);
    ASSERT_TRUE(three->OpenVirtualCamera(cameras, handOff));
    ASSERT_TRUE(three->IsVirtualCamera());
    EXPECT_EQ(three->Camera()->GetFrameRate(), 45);
    EXPECT_EQ(three->Engine()->Source().GetFrameRate(), 45);
    three->Reset(&handOff);
    EXPECT_EQ(three->Camera()->GetFrameRate(), 30);
    EXPECT_EQ(three->Engine()->Source().GetFrameRate(), 30);
    handOff.Shutdown();
}

TEST_F(FrameThreadsTest, ACameraThatCannotBeConnectedLeavesASourceWithoutCapture)
{
    SimulatedCamera::Description broken{std::string(kFireflyMvMono), 1};
    broken.failsToConnect = true;
    bus.AddCamera({std::string(kFireflyMvMono), 2});
    bus.AddCamera(broken);
    // A camera that cannot be connected is not listed at all.
    ASSERT_TRUE(SetUpCameras(1));
    EXPECT_EQ(cameras.GetCameraCount(), 1);
    EXPECT_EQ(cameras.CameraKey(0).serialNumber, 2);
    SourceChannel* s = channels.Slot(0);
    SimulatedCameraBackend emptyBus;  // the camera went away after start-up
    EXPECT_FALSE(s->OpenCamera(emptyBus, cameras, handOff));
    EXPECT_NE(s->Camera(), nullptr);
    EXPECT_FALSE(s->HasConnectedCamera());
    EXPECT_EQ(s->GetName(), "");
    EXPECT_FALSE(handOff.IsCaptureThreadRunning(0));
    EXPECT_EQ(s->Engine()->Source().GetProcessingMode(), ProcessingMode::kStandard);
    EXPECT_EQ(s->GetSourceRole(), kRoleBehavior);
}

TEST_F(FrameThreadsTest, LiveFrameOfASimulatedCameraForAPersonToLookAt)
{
    bus.AddCamera({std::string(kFireflyMvMono), 1, 60});
    ASSERT_TRUE(SetUpCameras(1));
    ASSERT_TRUE(channels.Slot(0)->OpenCamera(bus, cameras, handOff));
    test::WaitUntil([&] { return Processed(0) >= 10; }, 60s);
    ChannelEngine& e = *channels.Slot(0)->Engine();
    std::lock_guard<ChannelEngine> guard(e);
    ASSERT_GE(e.FrameStats().cameraFramesProcessed, 10u);
    const cv::Mat working(e.GetFrameHeight(), e.GetFrameWidth(), CV_8UC4, e.WorkingBuffer()->data());
    // A light background with one dark animal on it.
    int dark = 0;
    for (int y = 0; y < working.rows; y += 2)
        for (int x = 0; x < working.cols; x += 2) dark += working.at<cv::Vec4b>(y, x)[0] < 100 ? 1 : 0;
    EXPECT_GT(dark, 100);
    EXPECT_LT(dark, 1000);
    cv::Mat bgr;
    cv::cvtColor(working, bgr, cv::COLOR_BGRA2BGR);  // the fourth byte is no alpha
    cv::imwrite(std::string(BRENNOT_TEST_OUTPUT_DIR) + "/simulated_camera_working_frame.png", bgr);
}

// ---- File playback ---------------------------------------------------------------

class FilePlaybackTest : public FrameThreadsTest {
protected:
    struct FileSetup {
        int frames;
        std::chrono::microseconds decodeDelay;
    };

    void SetUpFiles(std::map<std::string, FileSetup> files)
    {
        fileSetups = std::move(files);
        context.SetFileReaderFactory(
            [this](const std::string& path, int, std::string* error) -> std::unique_ptr<FileFrameReader> {
                const auto it = fileSetups.find(path);
                if (it == fileSetups.end()) {
                    if (error) *error = "no such file";
                    return nullptr;
                }
                SyntheticFileReader::Options o;
                o.width = 160;
                o.height = 120;
                o.frameCount = it->second.frames;
                o.decodeDelay = it->second.decodeDelay;
                auto reader = std::make_unique<SyntheticFileReader>(o);
                const int source = path == "a.avi" ? 0 : 1;
                reader->SetReadObserver([this, source](int frame) { CheckLockstep(source, frame); });
                return reader;
            });
        channels.SetSourceCount(2);
        channels.SetVideoConfiguration(kVideoConfigFiles);
        const char* names[] = {"a.avi", "b.avi"};
        for (int i = 0; i < 2; ++i) {
            channels.SetFileEnabled(i, true);
            SourceChannel* s = channels.CreateSource(i, 160, 120);
            ASSERT_NE(s, nullptr);
            s->SetSourceKind(kInputFile);
            s->SetSourceRole(kRoleBehavior);
            s->Engine()->Files().SetVideoFileName(names[i]);
            ASSERT_TRUE(s->OpenFileSource());
            s->Engine()->Files().SetFilePlayState(kPlayPlaying);
        }
        channels.CountEnabledSources();
        channels.SetActiveSources(0, 1);
        ASSERT_TRUE(handOff.StartFileFrameThreads());
        handOff.RestartPlayback();
    }

    /// Called on source `source`'s file thread as it begins frame `frame`:
    /// every other playing source has finished the frame before and has
    /// not gone beyond this one.
    void CheckLockstep(int source, int frame)
    {
        const ChannelEngine& other = *channels.Slot(1 - source)->Engine();
        if (!other.Files().IsFileOpen()) return;
        const int position = other.Files().GetFilePosition();
        if (position >= other.Files().GetFileFrameCount()) return;
        if (position < frame || position > frame + 1) {
            std::lock_guard guard(violationMutex);
            ++violations;
            lastViolation = "source " + std::to_string(source) + " frame " + std::to_string(frame) + ", other at " +
                            std::to_string(position);
        }
    }

    const EngineFrameStats Stats(int i) { return channels.Slot(i)->Engine()->FrameStats(); }

    /// One tick of the playback clock, by the test's clock instead of the
    /// timer's: waits (bounded) until every playing source has shown the
    /// frame set the tick released.
    bool TickAndWait(PlaybackClock& clock)
    {
        clock.Tick();
        const int playback = channels.PlaybackFrameNumber();
        return test::WaitUntil(
            [&] {
                for (int i = 0; i < 2; ++i) {
                    const ChannelEngine& e = *channels.Slot(i)->Engine();
                    if (e.Files().IsFileOpen() &&
                        e.Files().GetFilePosition() < std::min(playback, e.Files().GetFileFrameCount()))
                        return false;
                }
                return true;
            },
            20s);
    }

    std::map<std::string, FileSetup> fileSetups;
    std::mutex violationMutex;
    int violations = 0;
    std::string lastViolation;
};

TEST_F(FilePlaybackTest, TwoFilesPlayInStepAndTheShorterDropsOutAtItsEnd)
{
    SetUpFiles({{"a.avi", {50, 0us}}, {"b.avi", {30, 20000us}}});  // b decodes slowly
    PlaybackClock clock(channels, handOff);
    for (int tick = 0; tick < 200 && Stats(0).fileFramesProcessed < 50; ++tick) ASSERT_TRUE(TickAndWait(clock));
    handOff.Shutdown();

    EXPECT_EQ(violations, 0) << lastViolation;
    const int frames[] = {50, 30};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const EngineFrameStats s = Stats(i);
        EXPECT_EQ(s.fileFramesProcessed, static_cast<std::uint64_t>(frames[i]));  // each frame once
        EXPECT_EQ(s.trackingSteps, static_cast<std::uint64_t>(frames[i]));
        EXPECT_EQ(s.lastFileFrame, frames[i] - 1);
        EXPECT_EQ(channels.Slot(i)->Engine()->Files().GetFilePosition(), frames[i]);
    }
    // One frame set per tick, and each drawn: at 50 ms a tick, 20 a second,
    // which the program's playback counters make 2.5 s.
    EXPECT_EQ(clock.Releases(), 50u);
    EXPECT_EQ(Stats(0).framesDrawn, 50u);
    EXPECT_EQ(channels.Context().outputs.playbackSeconds.load(), 2u);
    EXPECT_EQ(channels.Context().outputs.playbackTicks.load(), 10u);
    EXPECT_TRUE(channels.AllFileSourcesEnded());
}

// A playing tick on which a source has not shown the position yet keeps
// the position and still releases the file threads.
TEST_F(FilePlaybackTest, ATickThatDoesNotAdvanceStillReleasesTheFileThreads)
{
    SetUpFiles({{"a.avi", {30, 0us}}, {"b.avi", {30, 1000000us}}});  // b takes a second a frame
    PlaybackClock clock(channels, handOff);
    ASSERT_TRUE(TickAndWait(clock));
    const std::uint64_t shown = handOff.FileFramesShown(1);
    clock.Tick();  // releases frame 1
    // Once b has begun to decode it, the next tick finds b behind: the
    // position stays, and the threads are released all the same.
    test::WaitUntil([&] { return Stats(1).fileFramesProcessed >= 2; }, 20s);
    clock.Tick();
    EXPECT_EQ(clock.CurrentFrame(), 1);
    EXPECT_EQ(clock.Releases(), 2u);
    test::WaitUntil([&] { return handOff.FileFramesShown(1) >= shown + 2; }, 20s);
    handOff.Shutdown();
    EXPECT_EQ(handOff.FileFramesShown(1), shown + 2);
    EXPECT_EQ(Stats(1).fileFramesProcessed, 2u);  // the second release shows nothing new
}

TEST_F(FilePlaybackTest, ThirtyFramesASecondKeepTheirRateAndAStoppedClockShowsTheChosenFrame)
{
    SetUpFiles({{"a.avi", {40, 0us}}, {"b.avi", {40, 0us}}});
    PlaybackClock clock(channels, handOff);
    std::vector<int> posted;
    clock.SetAfterTick([&](int frame) { posted.push_back(frame); });
    clock.SetRate(30.0);
    std::vector<int> shown;
    for (int tick = 0; tick < 4; ++tick) {
        ASSERT_TRUE(TickAndWait(clock));
        shown.push_back(clock.CurrentFrame());
    }
    // 1.5 frames a tick: the frames in between are tracked, not drawn.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(posted, shown);  // one position a tick
    EXPECT_EQ(Stats(0).fileFramesProcessed, 5u);
    EXPECT_EQ(Stats(0).framesDrawn, 4u);

    // Stopped: a tick shows nothing until a frame is chosen, then that frame once.
    for (int i = 0; i < 2; ++i) channels.Slot(i)->Engine()->Files().SetFilePlayState(kPlayStopped);
    clock.SetState(PlaybackClock::kStopped);
    const std::uint64_t before = handOff.FileFramesShown(0);
    clock.Tick();
    clock.Seek(12);
    ASSERT_TRUE(TickAndWait(clock));
    clock.Tick();
    test::WaitUntil([&] { return Stats(1).lastFileFrame == 12; }, 60s);
    handOff.Shutdown();
    EXPECT_EQ(Stats(0).lastFileFrame, 12);
    EXPECT_EQ(Stats(1).lastFileFrame, 12);
    EXPECT_EQ(handOff.FileFramesShown(0), before + 1);
    EXPECT_EQ(posted.back(), 12);
}

TEST_F(FilePlaybackTest, AtTheEndTheClockStopsOrStartsOverAsTheEndOfPlayDecides)
{
    SetUpFiles({{"a.avi", {5, 0us}}, {"b.avi", {3, 0us}}});
    PlaybackClock clock(channels, handOff);
    int ends = 0;
    clock.SetEndOfPlay([&] { return ++ends == 1; });  // once around again, then stop
    for (int tick = 0; tick < 30 && clock.IsPlaying(); ++tick) ASSERT_TRUE(TickAndWait(clock));
    handOff.Shutdown();
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(clock.GetState(), PlaybackClock::kStopped);
    EXPECT_EQ(Stats(0).fileFramesProcessed, 10u);  // both rounds, every frame once each
    EXPECT_EQ(Stats(1).fileFramesProcessed, 6u);
}

TEST_F(FilePlaybackTest, ClosingOneFileMidRunLeavesTheOtherPlaying)
{
    SetUpFiles({{"a.avi", {1000, 0us}}, {"b.avi", {1000, 5000us}}});
    PlaybackClock clock(channels, handOff);
    for (int tick = 0; tick < 20; ++tick) ASSERT_TRUE(TickAndWait(clock));
    {
        ChannelEngine& b = *channels.Slot(1)->Engine();
        b.Files().CloseVideoFile();
    }
    const std::uint64_t aAtClose = Stats(0).fileFramesProcessed;
    const std::uint64_t bAtClose = Stats(1).fileFramesProcessed;
    for (int tick = 0; tick < 20; ++tick) ASSERT_TRUE(TickAndWait(clock));
    handOff.Shutdown();

    EXPECT_EQ(violations, 0) << lastViolation;
    EXPECT_EQ(bAtClose, 20u);
    EXPECT_EQ(Stats(1).fileFramesProcessed, bAtClose);
    EXPECT_EQ(Stats(0).fileFramesProcessed, aAtClose + 20);  // source 0 went on alone
    EXPECT_EQ(Stats(0).fileFramesProcessed, static_cast<std::uint64_t>(Stats(0).lastFileFrame + 1));
    EXPECT_EQ(handOff.Barrier().Participants(), 0b01u);
}

TEST_F(FilePlaybackTest, TheBarrierHoldsAFastSourceBackWhenReleasesOutrunTheSlowOne)
{
    // Releases come faster than source 1 can decode, and the target jumps
    // ahead: the barrier alone keeps the two on the same frame set.
    SetUpFiles({{"a.avi", {100000, 0us}}, {"b.avi", {100000, 8000us}}});
    std::atomic<int> outOfStep{0};
    // Released until the slow source has shown 20 frame sets (the bound
    // only stops a hang).
    const auto until = Clock::now() + 60s;
    int target = 0;
    for (int release = 0; handOff.FileFramesShown(1) < 20 && Clock::now() < until; ++release) {
        const std::uint64_t a = handOff.FileFramesShown(0);
        const std::uint64_t b = handOff.FileFramesShown(1);
        if (a > b + 1 || b > a + 1) ++outOfStep;
        handOff.BeginPlaybackTick();
        if (release % 5 == 0) context.playback.targetFrame = ++target;
        handOff.ReleaseFileFrame(0);
        handOff.ReleaseFileFrame(1);
        handOff.EndPlaybackTick();
        std::this_thread::sleep_for(2ms);  // the playback clock's period
    }
    handOff.Shutdown();
    EXPECT_EQ(outOfStep.load(), 0);
    EXPECT_GT(handOff.FileFramesShown(1), 5u);
    const std::uint64_t a = handOff.FileFramesShown(0);
    const std::uint64_t b = handOff.FileFramesShown(1);
    EXPECT_LE(a, b + 1);
    EXPECT_LE(b, a + 1);
    // Frames the releases skipped were processed without drawing, each once.
    for (int i = 0; i < 2; ++i) {
        const EngineFrameStats s = Stats(i);
        EXPECT_EQ(s.fileFramesProcessed, static_cast<std::uint64_t>(s.lastFileFrame + 1));
        EXPECT_LE(s.framesDrawn, handOff.FileFramesShown(i));
    }
}

TEST_F(FilePlaybackTest, FileThreadsWithNoFrameToShowSleep)
{
    SetUpFiles({{"a.avi", {30, 0us}}, {"b.avi", {30, 0us}}});
    PlaybackClock clock(channels, handOff);
    ASSERT_TRUE(TickAndWait(clock));
    // The files are open and no tick releases a frame: over half a second
    // the two file threads are not woken (they polled ten times a second).
    const std::uint64_t before = test::ThreadWakeups("playback-");
    std::this_thread::sleep_for(500ms);  // the idle stretch under test
    EXPECT_LE(test::ThreadWakeups("playback-") - before, 2u);
    // And the next release still reaches them.
    ASSERT_TRUE(TickAndWait(clock));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Stats(i).fileFramesProcessed, 2u) << i;
}

TEST_F(FilePlaybackTest, AMissingFileDoesNotOpen)
{
    SetUpFiles({{"a.avi", {10, 0us}}, {"b.avi", {10, 0us}}});
    ChannelEngine& a = *channels.Slot(0)->Engine();
    a.Files().SetVideoFileName("missing.avi");
    EXPECT_FALSE(channels.Slot(0)->OpenFileSource());
    EXPECT_FALSE(a.Files().IsFileOpen());
    EXPECT_FALSE(channels.AllFileSourcesOpen());
}

}  // namespace
}  // namespace brennot
