#include "platform/PerfCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace brennot::platform;

TEST(PerfCounter, CountsSteadyTicksAtItsFrequency)
{
    EXPECT_GE(perfFrequency(), 1000000);
    const auto before = std::chrono::steady_clock::now();
    const auto a = perfCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the stretch the counter measures
    const auto b = perfCounter();
    const std::chrono::duration<double> around = std::chrono::steady_clock::now() - before;
    EXPECT_GE(perfSeconds(a, b), 0.019);
    // Never more than the time measured around it, however slow the machine.
    EXPECT_LE(perfSeconds(a, b), around.count() + 1e-6);
}
