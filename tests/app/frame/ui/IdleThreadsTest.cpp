// The program's threads that have no work wait: with the simulated camera
// live, no recording and no real-time destination, neither the threads of
// the real-time output nor the file threads are woken by the frames or by
// a clock of their own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "support/AssembledProgram.h"
#include "support/QtWait.h"
#include "support/TempDir.h"
#include "support/ThreadWakeups.h"

namespace brennot::frame {
namespace {

TEST(IdleThreads, TheRealTimeOutputAndTheFileThreadsSleepWhileTheCameraRuns)
{
    test::TempDir dir{"brennot-idle-threads"};
    test::AssembledProgram program{test::UserOptions(dir.path())};
    ASSERT_TRUE(program.Assembled()) << program.BoxMessages();
    AppContext& app = program.App();
    const auto frames = [&] { return app.handOff.FramesHandedOver(0); };
    ASSERT_TRUE(test::WaitUntil([&] { return frames() >= 5; }, 60000)) << "the camera brings no frame";
    // The synchronised-data thread's first time-out (five seconds) has
    // passed: whatever it does after a time-out, it has done once.
    ASSERT_TRUE(test::WaitUntil([&] { return app.realTime.SynDataWakeups() >= 1; }, 60000));

    const std::uint64_t synData = app.realTime.SynDataWakeups();
    const std::uint64_t sender = app.realTime.SenderWakeups();
    const std::uint64_t synDataThread = test::ThreadWakeups("brennot-syndata");
    const std::uint64_t senderThread = test::ThreadWakeups("brennot-udp");
    const std::uint64_t fileThreads = test::ThreadWakeups("playback-");
    const std::uint64_t from = frames();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(test::WaitUntil([&] { return frames() >= from + 30; }, 60000));
    // Thirty frames: the threads woke only for their time-outs (a second
    // and five seconds), not for the frames and not in a loop; the eight
    // file threads not at all. The time-outs that fall in the stretch are
    // counted from its length, which a slow build makes longer.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto timeOuts = [seconds](double period) { return static_cast<std::uint64_t>(seconds / period) + 2; };
    EXPECT_LE(app.realTime.SynDataWakeups() - synData, timeOuts(5.0));
    EXPECT_LE(app.realTime.SenderWakeups() - sender, timeOuts(1.0) + 2);
    EXPECT_LE(test::ThreadWakeups("brennot-syndata") - synDataThread, timeOuts(5.0));
    EXPECT_LE(test::ThreadWakeups("brennot-udp") - senderThread, timeOuts(1.0) + 2);
    EXPECT_LE(test::ThreadWakeups("playback-") - fileThreads, 2u);
}

}  // namespace
}  // namespace brennot::frame
