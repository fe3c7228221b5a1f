#pragma once
// A trigger box without hardware: inputs set by hand, output calls logged.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channel/outputs/TriggerBoxInterface.h"

namespace brennot {

/// Stands in for the trigger and photometry box where there is none (tests,
/// demonstrations). Its digital inputs are set with SetInput; each poll
/// (UpdateWireOuts) takes them over into the polled states, as the box's
/// wire-outs would. The output calls that would reach the box (open, line
/// 0-11) are logged in order and change the simulated line states. Every
/// call is checked for the trigger-box lock; a call without it is counted.
/// Thread-safe; callers hold Lock() as with the real box.
class SimulatedTriggerBox final : public TriggerBoxInterface {
public:
    static constexpr int kLines = 12;

    enum class Call { kStart, kEndLevel, kStop, kDuration, kMode, kReset, kStopAll };
    struct LoggedCall {
        Call call = Call::kStart;
        int line = -1;
        std::uint32_t value = 0;  ///< microseconds (Duration), mode (Mode)
        bool operator==(const LoggedCall&) const = default;
    };

    platform::RecursiveLock& Lock() override { return lock_; }
    bool IsOpen() const override { return open_.load(); }
    void UpdateWireOuts() override;
    bool GetDigitalInputState(int line) const override;
    int DigitalInputCount() const override;
    int DigitalInputLine(int inputIndex) const override;
    void StopAllDigitalOutputs() override;
    void StartDigitalOutput(int line) override;
    void EndDigitalOutputLevel(int line) override;
    void StopDigitalOutput(int line) override;
    void SetDigitalOutputDuration(int line, double seconds) override;
    void ResetDigitalOutput(int line) override;
    void SetFrameRate(int fps) override;
    void SetDigitalOutputMode(int line, int mode) override;
    void SetOutputInUse(int line, bool inUse) override;
    bool GetDigitalOutputState(int line) const override { return open_.load() && IsOutputOn(line); }
    PhotoLed PhotoLedOf(int led) const override;
    void SetLedPower(int led, double milliamperes) override;
    void StoreLedPower(int led, double milliamperes) override;
    void StoreLedOn(int led, bool on) override;

    void SetOpen(bool open) { open_ = open; }
    /// The program-wide input list: input i reads line lines[i].
    void SetInputLines(std::vector<int> lines);
    /// The electrical state of a line; seen by the next poll.
    void SetInput(int line, bool high);

    int PollCount() const { return polls_.load(); }
    /// The last frame rate given to an open box (0: none yet).
    int FrameRate() const { return frameRate_.load(); }
    int StopAllCalls() const { return stopAllCalls_.load(); }
    /// The LED table as a box reads it from its information pages. Takes
    /// the lock itself, as LedDrives does.
    void SetPhotoLed(int led, PhotoLed value);
    /// The currents the LED was driven with, in order.
    std::vector<double> LedDrives(int led) const;

    // The output log and line states.
    std::vector<LoggedCall> CallLog() const;
    void ClearCallLog();
    /// Whether a level line is high or a pulse line has fired since its last stop.
    bool IsOutputOn(int line) const;
    std::uint32_t DurationMicroseconds(int line) const;
    /// Output calls and table changes made without the trigger-box lock.
    int UnlockedCalls() const { return unlockedCalls_.load(); }

private:
    bool Reaches(int line) const { return open_.load() && IsOutputLine(line); }
    void Log(Call call, int line, std::uint32_t value);
    void CheckLock() const;

    mutable platform::RecursiveLock lock_{platform::LockRank::kTriggerBox, "trigger box"};
    std::atomic<bool> open_{true};
    std::vector<int> inputLines_;  // guarded by lock_
    std::array<std::atomic<bool>, kLines> live_{};
    std::array<std::atomic<bool>, kLines> polled_{};
    std::atomic<int> polls_{0};
    std::atomic<int> stopAllCalls_{0};
    std::atomic<int> frameRate_{0};
    mutable std::atomic<int> unlockedCalls_{0};
    // Guarded by lock_.
    std::vector<LoggedCall> log_;
    std::array<bool, kLines> on_{};
    std::array<std::uint32_t, kLines> duration_{};
    std::array<PhotoLed, kPhotoLeds> leds_{};
    std::array<std::vector<double>, kPhotoLeds> ledDrives_{};
};

}  // namespace brennot
