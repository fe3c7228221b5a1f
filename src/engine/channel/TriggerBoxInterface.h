#pragma once
// What the channel engines need of the trigger and photometry box.

#include "platform/RecursiveLock.h"

namespace brennot {

/// The trigger box as the engines see it: open state, digital inputs and
/// the all-outputs-off switch. Every call is made with `Lock()` held, and
/// that lock is always taken after an engine lock, never before.
/// The real box implements this; `ClosedTriggerBox` stands in where there
/// is none.
class TriggerBoxInterface {
public:
    virtual ~TriggerBoxInterface() = default;

    /// The trigger-box lock.
    virtual platform::RecursiveLock& Lock() = 0;
    virtual bool IsOpen() const = 0;
    /// Polls the box's inputs into the twelve input states.
    virtual void UpdateWireOuts() = 0;
    /// Last polled state of a digital line (false for a line out of range).
    virtual bool GetDigitalInputState(int line) const = 0;
    /// The program-wide digital-input list: its size and each input's line.
    virtual int DigitalInputCount() const = 0;
    virtual int DigitalInputLine(int inputIndex) const = 0;
    /// Switches every digital output off.
    virtual void StopAllDigitalOutputs() = 0;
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

private:
    platform::RecursiveLock lock_;
};

}  // namespace brennot
