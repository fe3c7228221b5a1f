/*
 * Keeps two sets of line states, so that an input set by hand reaches readers only when a poll
 * copies it across. The states are atomics; the input list needs lock_.
 */
#include "engine/channel/SimulatedTriggerBox.h"

#include <mutex>

namespace brennot {

void SimulatedTriggerBox::UpdateWireOuts()
{
    for (int l = 0; l < kLines; ++l) polled_[static_cast<std::size_t>(l)] = live_[static_cast<std::size_t>(l)].load();
    polls_.fetch_add(1);
}

bool SimulatedTriggerBox::GetDigitalInputState(int line) const
{
    return line >= 0 && line < kLines && polled_[static_cast<std::size_t>(line)].load();
}

int SimulatedTriggerBox::DigitalInputCount() const
{
    // The lock is recursive, so a caller already holding Lock() can come through here.
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    return static_cast<int>(inputLines_.size());
}

int SimulatedTriggerBox::DigitalInputLine(int inputIndex) const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    // An index outside the list gives -1, which GetDigitalInputState() reads as false.
    if (inputIndex < 0 || inputIndex >= static_cast<int>(inputLines_.size())) return -1;
    return inputLines_[static_cast<std::size_t>(inputIndex)];
}

void SimulatedTriggerBox::SetInputLines(std::vector<int> lines)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    inputLines_ = std::move(lines);
}

void SimulatedTriggerBox::SetInput(int line, bool high)
{
    if (line >= 0 && line < kLines) live_[static_cast<std::size_t>(line)] = high;
}

}  // namespace brennot
