/*
 * Checks that a queue fed by four threads at once loses nothing and keeps each poster's own order,
 * while the test thread waits for messages and drains them in batches.
 */
#include "platform/PostedMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using brennot::platform::kUserMessage;
using brennot::platform::MessageQueue;

TEST(MessageQueue, DeliversEachPostersMessagesInOrderAndCallsWakeUp)
{
    MessageQueue q;
    std::atomic<int> wakeUps{0};
    q.SetWakeUp([&] { ++wakeUps; });
    constexpr int kPerThread = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&q, t] {
            for (int i = 0; i < kPerThread; ++i)
                q.Post(kUserMessage + static_cast<std::uint32_t>(t), static_cast<std::uint64_t>(i), -i);
        });
    std::vector<brennot::platform::PostedMessage> all;
    while (all.size() < 4 * kPerThread) {
        ASSERT_TRUE(q.WaitForMessage(60s));
        auto batch = q.TakeAll();
        all.insert(all.end(), batch.begin(), batch.end());
    }
    // A joined poster has returned from all its Post() calls, so the wake-up count is final.
    for (auto& p : posters) p.join();
    EXPECT_EQ(wakeUps.load(), 4 * kPerThread);
    // Posters interleave freely, so order is checked per message code: the expected wParam starts
    // at 0 and rises by one.
    std::map<std::uint32_t, std::uint64_t> next;
    for (const auto& m : all) {
        EXPECT_EQ(m.wParam, next[m.message]++);
        EXPECT_EQ(m.lParam, -static_cast<std::int64_t>(m.wParam));
    }
    EXPECT_FALSE(q.WaitForMessage(10ms));
    EXPECT_TRUE(q.TakeAll().empty());
}
