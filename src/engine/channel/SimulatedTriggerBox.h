#pragma once
// A trigger box without hardware: inputs set by hand, calls counted.

#include <array>
#include <atomic>
#include <vector>

#include "engine/channel/TriggerBoxInterface.h"

namespace brennot {

/// Stands in for the trigger and photometry box where there is none (tests,
/// demonstrations). Its digital inputs are set with SetInput; each poll
/// (UpdateWireOuts) takes them over into the polled states, as the box's
/// wire-outs would. Thread-safe; callers hold Lock() as with the real box.
class SimulatedTriggerBox final : public TriggerBoxInterface {
public:
    static constexpr int kLines = 12;

    platform::RecursiveLock& Lock() override { return lock_; }
    bool IsOpen() const override { return open_.load(); }
    void UpdateWireOuts() override;
    bool GetDigitalInputState(int line) const override;
    int DigitalInputCount() const override;
    int DigitalInputLine(int inputIndex) const override;
    void StopAllDigitalOutputs() override { stopAllCalls_.fetch_add(1); }

    void SetOpen(bool open) { open_ = open; }
    /// The program-wide input list: input i reads line lines[i].
    void SetInputLines(std::vector<int> lines);
    /// The electrical state of a line; seen by the next poll.
    void SetInput(int line, bool high);

    int PollCount() const { return polls_.load(); }
    int StopAllCalls() const { return stopAllCalls_.load(); }

private:
    mutable platform::RecursiveLock lock_;
    std::atomic<bool> open_{true};
    std::vector<int> inputLines_;  // guarded by lock_
    std::array<std::atomic<bool>, kLines> live_{};
    std::array<std::atomic<bool>, kLines> polled_{};
    std::atomic<int> polls_{0};
    std::atomic<int> stopAllCalls_{0};
};

}  // namespace brennot
