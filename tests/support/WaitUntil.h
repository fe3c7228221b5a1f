#pragma once
// Waiting for a condition in a test without an event loop: the condition is
// checked every millisecond until it holds or the time is up, and the answer
// says whether it came true, for an EXPECT or ASSERT to check. A test that
// waits for the state it then checks is as quick as the machine allows and
// as patient as a loaded one needs. (A Qt test waits with QtWait.h, which
// serves the event loop meanwhile.)

#include <chrono>
#include <thread>

namespace brennot::test {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace brennot::test
