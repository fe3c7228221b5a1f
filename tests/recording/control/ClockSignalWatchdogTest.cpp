/*
 * Feeds ClockSignalWatchdog one sample a second from a simulated camera and checks when it
 * declares the clock or the video lost and when it takes that back. Each Tick returns a report
 * with coded lines, boxes and a request to stop recordings, while the lost states themselves are
 * kept in the AllSourcesControl. The ticks must come in order on one watchdog, because the losses
 * are found by counting bad ticks in a row.
 */
#include "recording/control/ClockSignalWatchdog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/control/FakeSources.h"

namespace brennot::recording {
namespace {

/// A camera at 30 frames a second ticked once a second; `frames` new
/// frames since the previous tick.
struct Camera {
    WatchdogSample sample{true, true, 0, 0, 30.0, 0.0};
    // The counters add up over the calls and the caller gets a copy, so a test can alter one
    // sample without disturbing the camera. 30 frames are a good second, 61 just over twice the
    // rate, 0 a standstill.
    WatchdogSample Next(int frames)
    {
        sample.framesTaken += static_cast<std::uint64_t>(frames);
        sample.frameCounter += static_cast<std::uint32_t>(frames);
        sample.now += 1.0;
        return sample;
    }
};

std::vector<std::string> Codes(const WatchdogReport& r)
{
    std::vector<std::string> codes;
    for (const auto& line : r.lines) codes.push_back(line.code);
    return codes;
}

TEST(ClockSignalWatchdog, AStoppedClockIsLostOnTheSixtySecondTickAndReportedOnceUntilItReturns)
{
    test::FakeSources none;
    AllSourcesControl control(none);
    ClockSignalWatchdog watchdog(control);
    Camera camera;
    EXPECT_TRUE(Codes(watchdog.Tick(camera.Next(30))).empty());

    // Frames at twice the rate and more count as no clock, but keep the video.
    std::vector<std::string> all;
    int boxes = 0, stops = 0, lostAt = -1;
    for (int tick = 1; tick <= 70; ++tick) {
        // Ticks 1 to 29 are bad, 30 is good and 31 to 70 are bad: 40 in a row, too few for a loss.
        const WatchdogReport r = watchdog.Tick(camera.Next(tick == 30 ? 30 : 61));
        for (const auto& c : Codes(r)) all.push_back(c);
        boxes += static_cast<int>(r.boxes.size());
        stops += r.stopRecordings ? 1 : 0;
        if (r.stopRecordings && lostAt < 0) lostAt = tick;
    }
    // One good tick (30) restarted the count: lost on tick 30 + 62.
    EXPECT_EQ(lostAt, -1);
    for (int tick = 71; tick <= 92; ++tick) {
        const WatchdogReport r = watchdog.Tick(camera.Next(61));
        for (const auto& c : Codes(r)) all.push_back(c);
        boxes += static_cast<int>(r.boxes.size());
        if (r.stopRecordings && lostAt < 0) lostAt = tick;
    }
    EXPECT_EQ(lostAt, 92);
    // Over all 92 ticks a single code: the loss is not repeated and the video is not reported
    // lost.
    EXPECT_EQ(all, std::vector<std::string>{"C900"});
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(control.clockLost);
    EXPECT_NE(watchdog.ClockBoxText().find("absent for 61 seconds"), std::string::npos);

    for (int tick = 0; tick < 100; ++tick) EXPECT_TRUE(watchdog.Tick(camera.Next(61)).lines.empty());
    const WatchdogReport back = watchdog.Tick(camera.Next(30));
    EXPECT_EQ(Codes(back), std::vector<std::string>{"C901"});
    EXPECT_TRUE(back.checkSync);
    EXPECT_FALSE(control.clockLost);
}

TEST(ClockSignalWatchdog, FramesThatStopLoseTheVideoFirstAndTheClockLaterAndFilesAreNotWatched)
{
    test::FakeSources none;
    AllSourcesControl control(none);
    ClockSignalWatchdog watchdog(control);
    Camera camera;
    watchdog.Tick(camera.Next(30));
    std::vector<std::pair<int, std::string>> seen;
    for (int tick = 1; tick <= 62; ++tick)
        for (const auto& c : Codes(watchdog.Tick(camera.Next(0)))) seen.push_back({tick, c});
    // Without frames both counts run from tick 1: the video is given up after 12 bad ticks, the
    // clock after 62.
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{12, "C993"}, {62, "C900"}}));
    const WatchdogReport back = watchdog.Tick(camera.Next(30));
    EXPECT_EQ(Codes(back), (std::vector<std::string>{"C901", "C992"}));

    // Quiet: the states change, nothing is said.
    watchdog.quiet = true;
    // Twelve silent ticks are the same number that reported C993 above, so the state must have
    // changed by now.
    for (int tick = 0; tick < 12; ++tick) EXPECT_TRUE(watchdog.Tick(camera.Next(0)).lines.empty());
    EXPECT_TRUE(control.videoLost);

    WatchdogSample files = camera.Next(0);
    // The same standstill from a configuration without cameras must not ask for a stop, however
    // long it lasts.
    files.cameraConfiguration = false;
    ClockSignalWatchdog idle(control);
    for (int tick = 0; tick < 100; ++tick) EXPECT_FALSE(idle.Tick(files).stopRecordings);
}

}  // namespace
}  // namespace brennot::recording
