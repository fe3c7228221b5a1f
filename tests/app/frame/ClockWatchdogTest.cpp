// The once-a-second watchdog through the program's own engines: the
// simulated camera paced by the simulated box's pulses, the pulses stopped
// and started again.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/FrameCore.h"
#include "app/frame/AppContext.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "recording/trigbox/HZN_TrigBox.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace brennot::frame {
namespace {

using namespace std::chrono_literals;

class BoxPorts : public FramePorts {
public:
    std::vector<std::string> boxes;
    std::map<int, std::string> texts;
    void SetStatusText(int pane, const std::string& text) override { texts[pane] = text; }
    void ShowMessage(const std::string& t) override { boxes.push_back(t); }
    void CloseWindow() override {}
    int DesktopWidth() const override { return 1920; }
    int DesktopHeight() const override { return 1080; }
    int DisplayFrequency() const override { return 60; }
    void RefreshVideoViews() override {}
    int Boxes(const std::string& code) const
    {
        int n = 0;
        for (const auto& b : boxes) n += b.rfind(code, 0) == 0;
        return n;
    }
};

struct PacedProgram {
    PacedProgram() : app(Options(dir)), core(app, ports)
    {
        core.Construct();
        core.FirstActivation();
        core.StatusRefresh().now = [this] { return seconds; };
    }
    ~PacedProgram() { core.Teardown(); }
    static AppOptions Options(const test::TempDir& dir)
    {
        AppOptions o;
        o.configFolder = dir.path();
        o.simulatedCamera = true;
        o.simulatedTriggerBox = true;  // the box's pulses trigger the camera
        return o;
    }
    EngineFrameStats Stats() { return app.channels.Slot(0)->Engine()->FrameStats(); }
    std::uint64_t Frames() { return Stats().cameraFramesProcessed; }
    /// Waits (bounded) for a new frame, its counter included: the engine
    /// counts the frame before it notes the frame's counter.
    bool WaitForAFrame()
    {
        const EngineFrameStats before = Stats();
        return test::WaitUntil(
            [&] {
                const EngineFrameStats now = Stats();
                return now.cameraFramesProcessed != before.cameraFramesProcessed &&
                       now.lastCameraCounter != before.lastCameraCounter;
            },
            60s);
    }
    /// Waits for a new frame, then ticks a second later.
    bool TickAfterAFrame()
    {
        if (!WaitForAFrame()) return false;
        Tick();
        return true;
    }
    void Tick()
    {
        seconds += 1.0;
        core.StatusRefresh().Refresh();
    }
    void SetPulses(bool on)
    {
        std::lock_guard<platform::RecursiveLock> guard(app.triggerBox.Lock());
        for (bool b : {false, true})
            for (bool odd : {false, true}) app.triggerBox.SetSlotChannelOutput(0, b, odd, on && !b && !odd);
    }
    int Count(const std::string& code) const
    {
        int n = 0;
        for (int i = first + 1; i <= app.log.Newest(); ++i) n += app.log.GetRecordCode(i) == code;
        return n;
    }

    test::TempDir dir{"brennot-watchdog"};
    int first = zorvui::ZorvLog::Instance()->Newest();
    AppContext app;
    BoxPorts ports;
    FrameCore core;
    double seconds = 0.0;
};

TEST(ClockWatchdog, TheBoxStoppingItsPulsesLosesVideoAndClockOnceAndTheirReturnIsReported)
{
    PacedProgram p;
    if (!p.app.channels.Slot(0)->Camera()) {
        for (int i = p.first + 1; i <= p.app.log.Newest(); ++i)
            ADD_FAILURE() << p.app.log.GetRecordCode(i) << " " << p.app.log.GetRecordMessage(i);
    }
    ASSERT_NE(p.app.channels.Slot(0)->Camera(), nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.TickAfterAFrame());
    EXPECT_EQ(p.Count("C900") + p.Count("C993"), 0);
    EXPECT_EQ(p.ports.texts[50152], "Drops: 0");
    EXPECT_EQ(p.ports.texts.count(50158), 0u);  // the message pane is left to others while nothing records
    EXPECT_EQ(p.ports.texts[50149], "Ready to record...");
    EXPECT_EQ(p.ports.texts[50159], "MQU: 0");
    EXPECT_EQ(p.ports.texts[50156].rfind("FPS: ", 0), 0u);

    // A frame after the last tick, so the first tick below always sees the
    // last frames: a slow build still has frames in flight at the last
    // tick, a fast one may have none.
    ASSERT_TRUE(p.WaitForAFrame());
    p.SetPulses(false);
    // No frame for a whole second: the pulses have stopped and the frames
    // in flight are through (the quiet second is the condition: nothing
    // tells when the last frame has passed).
    for (std::uint64_t last = p.Frames();;) {
        std::this_thread::sleep_for(1s);
        if (p.Frames() == last) break;
        last = p.Frames();
    }
    p.Tick();  // the last frames
    EXPECT_FALSE(p.app.control.clockLossTicks || p.app.control.videoLossTicks);
    for (int tick = 1; tick <= 11; ++tick) p.Tick();
    EXPECT_EQ(p.Count("C993"), 0);
    p.Tick();  // the 12th without a frame
    EXPECT_EQ(p.Count("C993"), 1);
    for (int tick = 13; tick <= 61; ++tick) p.Tick();
    EXPECT_EQ(p.Count("C900"), 0);
    p.Tick();  // the 62nd
    EXPECT_EQ(p.Count("C900"), 1);
    for (int tick = 0; tick < 10; ++tick) p.Tick();
    EXPECT_EQ(p.Count("C900"), 1);
    EXPECT_EQ(p.ports.Boxes("C902"), 1);
    EXPECT_EQ(p.ports.Boxes("C993"), 1);
    EXPECT_TRUE(p.app.control.clockLost && p.app.control.videoLost);

    p.SetPulses(true);
    ASSERT_TRUE(p.TickAfterAFrame());
    EXPECT_EQ(p.Count("C901"), 1);
    EXPECT_EQ(p.Count("C992"), 1);
    EXPECT_FALSE(p.app.control.clockLost || p.app.control.videoLost);
}

TEST(ClockWatchdog, TheEnginesReportTheTrackedObjectThroughTheTrackingStateMessage)
{
    PacedProgram p;
    p.core.OnMessage({kMsgTrackingState, 0, 0});
    EXPECT_FALSE(p.app.control.objectAbsent);
    p.core.OnMessage({kMsgTrackingState, 1, 0});
    EXPECT_TRUE(p.app.control.objectAbsent);
}

}  // namespace
}  // namespace brennot::frame
