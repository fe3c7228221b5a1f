#pragma once
// A trigger and photometry box without hardware: the board's registers,
// information and calibration pages, configuration memory, digital inputs,
// pulse outputs and pulse channels, behind the same FpgaDevice calls as the
// board itself. Every call is logged.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recording/trigbox/FpgaDevice.h"

namespace brennot::recording {

/// The firmware identification the program needs in the box.
inline constexpr const char* kCurrentFirmwareId = "07-12-A-02-P12";

/// A simulated board. Thread-safe (an internal mutex), though the box object
/// calls it under its own lock anyway.
class SimulatedFpgaBoard final : public FpgaDevice {
public:
    static constexpr int kRegisters = 144;
    static constexpr int kInputs = 12;
    /// Bytes of the configuration memory (256-byte pages).
    static constexpr std::size_t kMemoryBytes = 1490u * 1024u;

    enum class Kind {
        kWireIn,
        kUpdateWireIns,
        kUpdateWireOuts,
        kWireOut,
        kTrigger,
        kUpdateTriggerOuts,
        kIsTriggered,
        kPipeOut,
        kPipeIn,
        kDeviceId,
        kDeviceInfo,
        kFrontPanelEnabled
    };
    struct Call {
        Kind kind = Kind::kWireIn;
        int endpoint = 0;
        std::uint32_t value = 0;  ///< wire value, trigger bit, pipe length
        bool operator==(const Call&) const = default;
    };
    struct RegisterWrite {
        int address = 0;
        std::uint32_t value = 0;
        bool operator==(const RegisterWrite&) const = default;
    };

    /// `deviceId`: what GetDeviceID answers; the firmware starts as `firmwareId`.
    explicit SimulatedFpgaBoard(std::string deviceId = "Vantor 07-12-A-00 0101",
                                const std::string& firmwareId = kCurrentFirmwareId);

    // FpgaDevice
    std::string GetDeviceID() override;
    FpgaDeviceInfo GetDeviceInfo() override;
    int IsFrontPanelEnabled() override;
    void SetWireInValue(int endpoint, std::uint32_t value, std::uint32_t mask) override;
    void UpdateWireIns() override;
    void UpdateWireOuts() override;
    std::uint32_t GetWireOutValue(int endpoint) override;
    void ActivateTriggerIn(int endpoint, int bit) override;
    void UpdateTriggerOuts() override;
    bool IsTriggered(int endpoint, std::uint32_t mask) override;
    long ReadFromPipeOut(int endpoint, std::size_t length, std::uint8_t* data) override;
    long WriteToPipeIn(int endpoint, std::size_t length, const std::uint8_t* data) override;

    // What the test or the demonstration sets.
    void SetDeviceInfo(FpgaDeviceInfo info);
    void SetFrontPanelEnabled(int value);
    /// The electrical level of digital input i (0-11), seen by the next update.
    void SetInput(int i, bool high);
    /// Information page `address` (0 box, 128/256/384 LEDs): name and value.
    void SetInfoPage(int address, const std::string& name, double value);
    /// LED calibration row of channel code r: c0..c3.
    void SetCalibration(int row, std::array<double, 4> c);
    /// Faults: an erase that never completes (its progress stalls), block
    /// writes that are never acknowledged, a restart that loads nothing.
    void SetEraseStalls(bool stalls);
    void SetBlockWritesFail(bool fail);
    void SetRestartLoadsNothing(bool nothing);

    // What the box was told.
    std::uint32_t Register(int address) const;
    std::vector<Call> CallLog() const;
    /// Every register write (trigger 0x40 bit 1), in order.
    std::vector<RegisterWrite> RegisterWrites() const;
    void ClearLog();
    /// The wire-in value the last UpdateWireIns took over.
    std::uint32_t WireIn(int endpoint) const;
    std::string FirmwareId() const;
    int Erases() const;
    int BlocksWritten() const;
    int Restarts() const;
    /// Bit i set while pulse output i runs (it is cleared on the next update,
    /// a pulse being far shorter than a poll).
    std::uint32_t PulseOutputs() const;

    // The pulse channels' clock. Channel c (0-7) pulses once every period
    // its first word (register 6c, in microseconds) programs, while its
    // output (bit 2c of the channel outputs) runs.
    /// Called with the pulses channel `channel` gave during an advance
    /// (a camera trigger input, say); outside the board's lock.
    void ConnectPulseChannel(int channel, std::function<void(int pulses)> sink);
    /// Moves the board's clock on by `microseconds`: each running channel
    /// gives the pulses that fall due meanwhile.
    void AdvanceTime(std::uint64_t microseconds);
    /// The channel outputs that run (two bits a channel: even the camera
    /// pulses, odd the synchronisation pulses).
    std::uint32_t ChannelOutputs() const;
    /// Pulses channel `channel` gave so far.
    std::uint64_t ChannelPulses(int channel) const;

private:
    void SetFirmwareIdLocked(const std::string& id);
    void Log(Kind kind, int endpoint, std::uint32_t value);

    mutable std::mutex mutex_;  // a leaf lock: nothing else is taken under it
    std::string deviceId_;
    FpgaDeviceInfo info_{34, "XEM7001-A15"};
    int frontPanelEnabled_ = 1;
    std::array<std::uint32_t, 32> pendingWireIns_{};
    std::array<std::uint32_t, 32> wireIns_{};
    std::map<int, std::uint32_t> wireOuts_;
    std::array<std::uint32_t, kRegisters> registers_{};
    std::uint32_t inputs_ = 0;
    std::uint32_t pulses_ = 0;
    std::map<int, std::array<std::uint8_t, 128>> pages_;
    std::array<std::uint8_t, 256> calibration_{};
    std::vector<std::uint8_t> pipeOutA1_;
    bool pageArmed_ = false;
    std::vector<std::uint8_t> memory_;
    std::vector<std::uint8_t> pipeIn_;
    bool memoryDone_ = false;   // set by a finished memory command
    bool doneLatched_ = false;  // what UpdateTriggerOuts took over
    std::uint32_t eraseProgress_ = 0;
    bool erasing_ = false;
    int erases_ = 0, blocks_ = 0, restarts_ = 0;
    bool eraseStalls_ = false, blockWritesFail_ = false, restartLoadsNothing_ = false;
    std::vector<Call> log_;
    std::vector<RegisterWrite> writes_;
    std::uint32_t channelOutputs_ = 0;
    std::array<std::uint64_t, 8> phase_{};
    std::array<std::uint64_t, 8> channelPulses_{};
    std::array<std::function<void(int)>, 8> sinks_{};
};

/// A board library over simulated boards (the program's default, there being
/// no board SDK on this platform). Each board is shared with whoever made it.
class SimulatedFpgaLibrary final : public FpgaLibrary {
public:
    void AddBoard(const std::string& serial, std::shared_ptr<SimulatedFpgaBoard> board);
    /// Faults of the library itself: its file missing, its loading failing.
    void SetMissing(bool missing) { missing_ = missing; }
    void SetLoadFails(bool fails) { loadFails_ = fails; }
    std::string Path() const override { return "okFrontPanel.dll"; }
    bool Exists() const override { return !missing_; }
    bool Load(std::string* reason) override
    {
        if (loadFails_ && reason) *reason = "The specified module could not be found.";
        return !loadFails_;
    }
    std::string BuildDate() override { return "Jan  1 2027"; }
    std::string BuildTime() override { return "00:00:00"; }
    std::vector<std::string> Serials() override;
    std::unique_ptr<FpgaDevice> Open(const std::string& serial) override;

private:
    std::vector<std::pair<std::string, std::shared_ptr<SimulatedFpgaBoard>>> boards_;
    bool missing_ = false;
    bool loadFails_ = false;
};

/// The serial number the program's simulated board is listed under.
inline constexpr const char* kSimulatedBoardSerial = "SIM0000001";
/// The box page and the three LED pages of a photometry box, with a linear
/// LED calibration, as a simulated board shows them.
void AddSimulatedBoxPages(SimulatedFpgaBoard& board);

/// The firmware image the program loads into a box whose firmware is not
/// current. There being no board here, it is the simulated board's image of
/// the current firmware.
const std::vector<std::uint8_t>& TriggerBoxFirmwareImage();

/// A firmware image for the simulated board: the sync word AA 99 55 66 at
/// `syncAt`, the firmware identification after it, `length` bytes in all.
std::vector<std::uint8_t> MakeFirmwareImage(const std::string& firmwareId, std::size_t syncAt = 2,
                                            std::size_t length = 1525760);

}  // namespace brennot::recording
