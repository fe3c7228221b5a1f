#include "platform/PerfCounter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace brennot::platform;

TEST(PerfCounter, CountsSteadyTicksAtItsFrequency)
{
    EXPECT_GE(perfFrequency(), 1000000);
    const auto a = perfCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto b = perfCounter();
    EXPECT_GE(perfSeconds(a, b), 0.019);
    EXPECT_LT(perfSeconds(a, b), 5.0);
}
