/*
 * Simulates the trigger box in memory: inputs come from SetInput, and output calls change arrays
 * and a call log instead of real lines. An input passes through two stages, since SetInput changes
 * the live state and UpdateWireOuts copies it to the polled state that GetDigitalInputState reads.
 * The calls that start, stop or program a line first note whether the caller holds the lock, then
 * return if the box is closed or the line is out of range, and then change the state and log the
 * call. Line modes live in the base class, which keeps them for a closed box too.
 */
#include "engine/channel/outputs/SimulatedTriggerBox.h"

#include <mutex>
#include <utility>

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
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    return static_cast<int>(inputLines_.size());
}

int SimulatedTriggerBox::DigitalInputLine(int inputIndex) const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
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

void SimulatedTriggerBox::SetFrameRate(int fps)
{
    CheckLock();
    if (open_.load()) frameRate_ = fps;
}

TriggerBoxInterface::PhotoLed SimulatedTriggerBox::PhotoLedOf(int led) const
{
    CheckLock();
    return IsPhotoLed(led) ? leds_[static_cast<std::size_t>(led)] : PhotoLed{};
}

// Unlike StoreLedPower, this also appends to the drive history, so LedDrives tells driven currents
// from merely stored ones.
void SimulatedTriggerBox::SetLedPower(int led, double milliamperes)
{
    CheckLock();
    if (!IsPhotoLed(led)) return;
    leds_[static_cast<std::size_t>(led)].current = milliamperes;
    ledDrives_[static_cast<std::size_t>(led)].push_back(milliamperes);
}

void SimulatedTriggerBox::StoreLedPower(int led, double milliamperes)
{
    CheckLock();
    if (IsPhotoLed(led)) leds_[static_cast<std::size_t>(led)].current = milliamperes;
}

void SimulatedTriggerBox::StoreLedOn(int led, bool on)
{
    CheckLock();
    if (IsPhotoLed(led)) leds_[static_cast<std::size_t>(led)].enabled = on;
}

void SimulatedTriggerBox::SetPhotoLed(int led, PhotoLed value)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    if (IsPhotoLed(led)) leds_[static_cast<std::size_t>(led)] = std::move(value);
}

std::vector<double> SimulatedTriggerBox::LedDrives(int led) const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    return IsPhotoLed(led) ? ledDrives_[static_cast<std::size_t>(led)] : std::vector<double>{};
}

// Counts a call made without the lock instead of refusing it. Callers run this before their own
// lock_guard, because the guard would make the current thread the holder and the count would never
// rise.
void SimulatedTriggerBox::CheckLock() const
{
    if (!lock_.HeldByCurrentThread()) unlockedCalls_.fetch_add(1);
}

void SimulatedTriggerBox::Log(Call call, int line, std::uint32_t value)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    log_.push_back({call, line, value});
}

void SimulatedTriggerBox::StopAllDigitalOutputs()
{
    CheckLock();
    // Counted for a closed box as well, while the log gets an entry only when the box is open.
    stopAllCalls_.fetch_add(1);
    if (!open_.load()) return;
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    on_.fill(false);
    log_.push_back({Call::kStopAll, -1, 0});
}

void SimulatedTriggerBox::StartDigitalOutput(int line)
{
    CheckLock();
    if (!Reaches(line)) return;
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    on_[static_cast<std::size_t>(line)] = true;
    log_.push_back({Call::kStart, line, 0});
}

void SimulatedTriggerBox::EndDigitalOutputLevel(int line)
{
    CheckLock();
    if (!Reaches(line)) return;
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    // Only a line in level mode goes low here. A pulse line stays on until a stop or reset, as no
    // timer ends it in the simulation. The call is logged in both modes.
    if (GetDigitalOutputMode(line) == 1) on_[static_cast<std::size_t>(line)] = false;
    log_.push_back({Call::kEndLevel, line, 0});
}

void SimulatedTriggerBox::StopDigitalOutput(int line)
{
    CheckLock();
    if (!Reaches(line)) return;
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    on_[static_cast<std::size_t>(line)] = false;
    log_.push_back({Call::kStop, line, 0});
}

void SimulatedTriggerBox::SetDigitalOutputDuration(int line, double seconds)
{
    CheckLock();
    if (!Reaches(line)) return;
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    // A duration of 0.0125 s becomes 12500, and the log holds this converted value.
    const std::uint32_t us = PulseMicroseconds(seconds);
    duration_[static_cast<std::size_t>(line)] = us;
    log_.push_back({Call::kDuration, line, us});
}

void SimulatedTriggerBox::ResetDigitalOutput(int line)
{
    CheckLock();
    if (!Reaches(line)) return;
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    on_[static_cast<std::size_t>(line)] = false;
    // The line's mode is not touched, so a level line is still a level line after a reset.
    duration_[static_cast<std::size_t>(line)] = 1;
    log_.push_back({Call::kReset, line, 0});
}

void SimulatedTriggerBox::SetDigitalOutputMode(int line, int mode)
{
    CheckLock();
    TriggerBoxInterface::SetDigitalOutputMode(line, mode);
    // The mode is read back so that the log holds the stored value: a mode of 5 is kept and logged
    // as 0. A closed box stores the mode but logs nothing.
    if (Reaches(line)) Log(Call::kMode, line, static_cast<std::uint32_t>(GetDigitalOutputMode(line)));
}

void SimulatedTriggerBox::SetOutputInUse(int line, bool inUse)
{
    CheckLock();
    TriggerBoxInterface::SetOutputInUse(line, inUse);
}

std::vector<SimulatedTriggerBox::LoggedCall> SimulatedTriggerBox::CallLog() const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    return log_;
}

void SimulatedTriggerBox::ClearCallLog()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    log_.clear();
}

bool SimulatedTriggerBox::IsOutputOn(int line) const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    // The open state plays no part here; GetDigitalOutputState adds that test.
    return IsOutputLine(line) && on_[static_cast<std::size_t>(line)];
}

std::uint32_t SimulatedTriggerBox::DurationMicroseconds(int line) const
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    return IsOutputLine(line) ? duration_[static_cast<std::size_t>(line)] : 0;
}

}  // namespace brennot
