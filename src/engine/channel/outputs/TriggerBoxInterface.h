#pragma once
// What the channel engines need of the trigger and photometry box.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/RecursiveLock.h"

namespace brennot {

/// The trigger box as the engines see it: open state, digital inputs and
/// the twelve digital output lines. Every call is made with `Lock()` held,
/// and that lock is always taken after an engine lock, never before.
/// The real box implements this; `ClosedTriggerBox` stands in where there
/// is none.
///
/// Output lines are 0-11; -1 means "no line". Every output call ignores a
/// line outside 0-11 (negative ones included) and does nothing while the
/// box is not open. The line table (mode and in-use flag per line) is kept
/// here for every box, open or not, so that the property windows can list
/// free lines before a box is connected.
class TriggerBoxInterface {
public:
    static constexpr int kOutputLines = 12;

    virtual ~TriggerBoxInterface() = default;

    /// The trigger-box lock.
    virtual platform::RecursiveLock& Lock() = 0;
    virtual bool IsOpen() const = 0;
    /// Polls the box's inputs into the twelve input states.
    virtual void UpdateWireOuts() = 0;
    /// Last polled state of a digital line (false for a line out of range).
    virtual bool GetDigitalInputState(int line) const = 0;
    /// Whether output `line` is on: from its start until its stop, or for a
    /// pulse until a poll finds it ended (false while the box is not open).
    virtual bool GetDigitalOutputState(int line) const
    {
        (void)line;
        return false;
    }
    /// The program-wide digital-input list: its size and each input's line.
    virtual int DigitalInputCount() const = 0;
    virtual int DigitalInputLine(int inputIndex) const = 0;
    /// Switches every digital output off.
    virtual void StopAllDigitalOutputs() = 0;

    // Digital outputs. A line in pulse mode fires one pulse of its
    // programmed duration at a start; a line in level mode goes high at a
    // start and low at an end.
    virtual void StartDigitalOutput(int line) = 0;
    /// Lowers a level line; a running pulse runs to its end.
    virtual void EndDigitalOutputLevel(int line) = 0;
    /// Cuts a running pulse and lowers a level.
    virtual void StopDigitalOutput(int line) = 0;
    /// Programs the pulse duration in whole microseconds (see PulseMicroseconds).
    virtual void SetDigitalOutputDuration(int line, double seconds) = 0;
    /// A stopped line with a 1 microsecond duration and its level cleared.
    virtual void ResetDigitalOutput(int line) = 0;
    /// The camera frame rate the box paces its frame triggers with.
    virtual void SetFrameRate(int fps) { (void)fps; }
    /// Whether the cameras' triggers all follow that one rate (the box's
    /// configuration may time them otherwise).
    virtual bool PacesCamerasAtOneRate() const { return true; }

    // The photometry LEDs (0 465 nm, 1 410 nm, 2 560 nm), under Lock().
    static constexpr int kPhotoLeds = 3;
    static bool IsPhotoLed(int led) { return led >= 0 && led < kPhotoLeds; }
    /// One LED of the box's table: its name, its current and the largest
    /// current it takes (mA), and whether it is switched on.
    struct PhotoLed {
        std::string name;
        double current = 0.0;
        double maximum = 0.0;
        bool enabled = false;
        bool operator==(const PhotoLed&) const = default;
    };
    /// The LED as the box keeps it; a box without photometry LEDs (and an
    /// LED out of range) has no name and 0 of at most 0.
    virtual PhotoLed PhotoLedOf(int led) const
    {
        (void)led;
        return {};
    }
    /// Drives the LED with `milliamperes` (kept as its current).
    virtual void SetLedPower(int led, double milliamperes) { (void)led, (void)milliamperes; }
    /// Keeps a current and an enabled flag in the table without driving the
    /// LED (the box as it was when a recorded session was made).
    virtual void StoreLedPower(int led, double milliamperes) { (void)led, (void)milliamperes; }
    virtual void StoreLedOn(int led, bool on) { (void)led, (void)on; }

    /// The one conversion of a pulse duration, used by every caller:
    /// round(seconds x 1e6), negative or NaN durations 0, bounded to 32 bits.
    static std::uint32_t PulseMicroseconds(double seconds)
    {
        if (!(seconds > 0.0)) return 0;
        const double us = std::round(seconds * 1e6);
        return us >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(us);
    }
    static bool IsOutputLine(int line) { return line >= 0 && line < kOutputLines; }

    // The line table (under Lock()).
    /// Stores the mode (0 pulse, 1 level) used by the start and end calls.
    virtual void SetDigitalOutputMode(int line, int mode)
    {
        if (IsOutputLine(line)) lines_[static_cast<std::size_t>(line)].mode = mode == 1 ? 1 : 0;
    }
    int GetDigitalOutputMode(int line) const
    {
        return IsOutputLine(line) ? lines_[static_cast<std::size_t>(line)].mode : 0;
    }
    virtual void SetOutputInUse(int line, bool inUse)
    {
        if (IsOutputLine(line)) lines_[static_cast<std::size_t>(line)].inUse = inUse;
    }
    bool IsOutputInUse(int line) const { return IsOutputLine(line) && lines_[static_cast<std::size_t>(line)].inUse; }
    /// "Digital Output n (LT)" for lines 0-5, "(HT)" for 6-11, "N/A"
    /// otherwise. The box numbers its outputs from line 6: lines 6-11 are
    /// outputs 1-6, lines 0-5 outputs 7-12.
    static std::string GetDigitalOutputName(int line)
    {
        if (!IsOutputLine(line)) return "N/A";
        const int number = line < 6 ? line + 7 : line - 5;
        return "Digital Output " + std::to_string(number) + (line < 6 ? " (LT)" : " (HT)");
    }

private:
    struct LineState {
        int mode = 0;
        bool inUse = false;
    };
    std::array<LineState, kOutputLines> lines_{};
};

/// A box that is never open: no inputs, no outputs.
class ClosedTriggerBox final : public TriggerBoxInterface {
public:
    platform::RecursiveLock& Lock() override { return lock_; }
    bool IsOpen() const override { return false; }
    void UpdateWireOuts() override {}
    bool GetDigitalInputState(int) const override { return false; }
    int DigitalInputCount() const override { return 0; }
    int DigitalInputLine(int) const override { return -1; }
    void StopAllDigitalOutputs() override {}
    void StartDigitalOutput(int) override {}
    void EndDigitalOutputLevel(int) override {}
    void StopDigitalOutput(int) override {}
    void SetDigitalOutputDuration(int, double) override {}
    void ResetDigitalOutput(int) override {}

private:
    platform::RecursiveLock lock_{platform::LockRank::kTriggerBox, "trigger box"};
};

}  // namespace brennot
