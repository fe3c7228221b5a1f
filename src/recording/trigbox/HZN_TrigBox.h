#pragma once
// The trigger and photometry box: camera trigger pulses of up to four
// cameras (two pulse channels each), up to three photometry LEDs, and twelve
// digital inputs and outputs, all driven through the box's numbered 32-bit
// registers and a few command masks on its FPGA board.
//
// Threading: one recursive lock (rank TriggerBox) guards every register
// access. Callers hold Lock() around each call; engine threads take it while
// holding their engine lock, never the other way round. OpenBox, LoadLibrary
// and LoadFirmware take it themselves.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/channel/outputs/TriggerBoxInterface.h"
#include "engine/log/ZorvLog.h"
#include "recording/trigbox/FpgaDevice.h"

namespace brennot::recording {

class HZN_TrigBox final : public TriggerBoxInterface {
public:
    static constexpr int kMaxBoards = 4;
    static constexpr int kLines = 12;
    /// Configuration variants: the standard installation and photometry mode.
    static constexpr int kStandardVariant = 6;
    static constexpr int kPhotometryVariant = 7;

    struct Led {
        double current = 0.0;
        double maximum = 0.0;
        int channelCode = 0;
        std::string name;
        bool on = false;
        std::array<double, 4> c{};  ///< drive code = c0 + c1 x + c2 x^2 + c3 x^3
    };
    struct PulseChannel {
        std::array<std::uint32_t, 6> words{};
        std::uint32_t commonPeriod = 0;
        std::uint32_t commonWord = 0;
        bool present = false;
        bool enabled = false;
        int multiplier = 0;
    };

    HZN_TrigBox();
    /// Switches every output off (and in photometry mode the LEDs).
    ~HZN_TrigBox() override;
    HZN_TrigBox(const HZN_TrigBox&) = delete;
    HZN_TrigBox& operator=(const HZN_TrigBox&) = delete;

    /// Where the log records go (null: nowhere).
    void SetLog(zorvui::ZorvLog* log) { log_ = log; }
    /// How the box waits between polls of the board (tests replace it).
    void SetSleeper(std::function<void(int milliseconds)> sleeper) { sleep_ = std::move(sleeper); }

    // Start-up.
    /// Takes the board library (not owned; it outlives the box) and lists
    /// its first four boards; logs C819. False for no library, and for one
    /// whose file is missing (C817) or that does not load (C818).
    bool LoadLibrary(FpgaLibrary* library);
    bool IsLibraryLoaded() const { return library_ != nullptr; }
    /// Opens the first supported board. False when none was kept.
    bool OpenBox();
    /// Reopens / forgets the board when the library reports it added / removed.
    void OnDeviceAdded(const std::string& serial);
    void OnDeviceRemoved(const std::string& serial);
    /// 0 no box found, 1 supported box open, 2 a rack-mount box was found.
    int OpenState() const { return openState_; }
    const std::string& SerialNumber() const { return serial_; }
    const std::string& DeviceId() const { return deviceId_; }
    int OptionFlag(int n) const { return n >= 1 && n <= 4 ? flags_[static_cast<std::size_t>(n - 1)] : 0; }
    void ReadFirmwareId();
    const std::string& FirmwareId() const { return firmwareId_; }
    bool IsFirmwareCurrent() const;
    void SetVariant(int variant) { variant_ = variant; }
    int Variant() const { return variant_; }
    void ReadBoxInfo();
    void ReadLedInfo();
    void ReadCalibration();
    bool HasBoxInfo() const { return !boxName_.empty() && boxValue_ > 0.0; }
    const std::string& BoxName() const { return boxName_; }
    double BoxValue() const { return boxValue_; }
    /// Writes `image` into the box's configuration memory and restarts the
    /// box from it: finds the sync word (at position 2 or later), erases,
    /// writes 1490 blocks of 1024 bytes, restarts, and waits at most 10 s
    /// for the box to report the current firmware. False when the image has
    /// no sync word, the erase or a block is not acknowledged, or the new
    /// firmware does not appear. Takes the lock itself; nothing else may use
    /// the box meanwhile.
    bool LoadFirmware(const std::vector<std::uint8_t>& image);
    /// Where the data of `image` begins (two bytes before its sync word),
    /// or -1 when it has no usable sync word.
    static long FirmwareDataStart(const std::vector<std::uint8_t>& image);
    static constexpr std::size_t kFirmwareBlocks = 1490;
    static constexpr std::size_t kFirmwareBlockBytes = 1024;

    /// `count` camera slots, `enabled` one flag per camera.
    void ConfigureCameraChannels(int count, const std::vector<bool>& enabled);

    // Registers.
    void WriteRegister(int address, std::uint16_t high, std::uint16_t low);
    void WriteRegister32(int address, std::uint32_t value);
    std::uint32_t ReadRegister(int address);
    std::uint32_t ReadRegister32(int address);

    // Camera pulses.
    /// Rates of 0 or less are refused (nothing changes).
    void SetFrameRate(int rate) override;
    /// The photometry configuration times its cameras with its LEDs (the
    /// 465/410 nm camera at twice the rate): a rate for all would undo it.
    bool PacesCamerasAtOneRate() const override { return variant_ != kPhotometryVariant; }
    int FrameRate() const { return frameRate_; }
    void SetPeriodMultiplier(int multiplier);
    void SetCameraEnabled(int slot, bool enabled);
    std::uint32_t ComputeCommonPeriod() const;
    void UpdateChannelEnables();
    void AllChannelOutputsOff();
    void StartChannelOutputs();
    void SetGroupAOddOutputs(bool on);
    void SetGroupBOddOutputs(bool on);
    /// One slot's bit: group B or A, odd or even bit, on or off.
    void SetSlotChannelOutput(int slot, bool groupB, bool odd, bool on);
    void RestartFrameCounter();
    void StopFrameCounter();
    void StartRecordingOutputs();
    void StartRecordingOutputs(int slot);
    void StopRecordingOutputs();
    void StopRecordingOutputs(int slot);
    const PulseChannel& Channel(int record) const { return records_[static_cast<std::size_t>(record & 7)]; }
    /// The box channel of record k: {3, 2, 1, 0} then {4, 5, 6, 7}.
    static int RecordChannel(int record) { return record < 4 ? 3 - record : record; }

    // Photometry LEDs (0 "Blue 465nm", 1 "UV 410nm", 2 "Lime 560nm").
    void SetLedPower(int led, double value) override;
    void StoreLedPower(int led, double value) override;
    void SetLedOn(int led, bool on);
    void StoreLedOn(int led, bool on) override;
    /// Name, current, maximum and on flag: the table the settings files
    /// write and check a loaded current against.
    PhotoLed PhotoLedOf(int led) const override;
    void ResetPhotometryOutputs();
    const Led& LedRecord(int led) const { return leds_[static_cast<std::size_t>(led < 0 || led > 2 ? 0 : led)]; }
    /// The drive code of LED power `value` (also the clamp of the polynomial).
    static std::uint32_t LedDriveCode(const Led& led, double value);

    // Digital lines 0-11.
    void SetDigitalOutputOn(int i);
    void SetDigitalOutputOff(int i);
    void ReleaseDigitalOutput(int i);
    void AllOutputsOff();
    void ResetDigitalOutputs();
    void PollDigitalInputs();
    void PollDigitalLines();
    bool GetDigitalOutputState(int i) const override;
    std::string GetDigitalInputName(int i) const;
    std::string GetDigitalOutputName(int i) const;
    std::string GetDigitalOutputShortName(int i) const;
    static int MapLineIndex(int i);

    // TriggerBoxInterface
    platform::RecursiveLock& Lock() override { return lock_; }
    bool IsOpen() const override { return device_ != nullptr; }
    void UpdateWireOuts() override { PollDigitalLines(); }
    bool GetDigitalInputState(int line) const override;
    int DigitalInputCount() const override { return kLines; }
    int DigitalInputLine(int inputIndex) const override
    {
        return inputIndex >= 0 && inputIndex < kLines ? inputIndex : -1;
    }
    void StopAllDigitalOutputs() override { AllOutputsOff(); }
    void StartDigitalOutput(int line) override { SetDigitalOutputOn(line); }
    void EndDigitalOutputLevel(int line) override;
    void StopDigitalOutput(int line) override { SetDigitalOutputOff(line); }
    void SetDigitalOutputDuration(int line, double seconds) override;
    void ResetDigitalOutput(int line) override { ReleaseDigitalOutput(line); }

    /// The board, for the firmware loader (null while no box is open).
    FpgaDevice* Device() { return device_.get(); }

private:
    void Log(int line, const char* code, const std::string& text);
    void SetWire(int endpoint, std::uint32_t value);
    void MaskCommand(int endpoint, std::uint32_t mask, int bit);
    void WriteRecord(int record);
    void WriteCommonPeriods(std::uint32_t period);
    std::array<std::uint8_t, 128> ReadInfoPage(int address);
    std::uint32_t SlotMask(std::uint32_t (*bits)(int slot)) const;
    bool Active(int slot) const;
    void Sleep(int ms) const;

    mutable platform::RecursiveLock lock_{platform::LockRank::kTriggerBox, "trigger box"};
    zorvui::ZorvLog* log_ = nullptr;
    std::function<void(int)> sleep_;
    FpgaLibrary* library_ = nullptr;
    std::vector<std::string> serials_;
    std::unique_ptr<FpgaDevice> device_;
    std::string serial_;
    std::string deviceId_;
    std::string firmwareId_;
    int openState_ = 0;
    std::array<int, 4> flags_{1, 0, 1, 0};
    int variant_ = 0;
    std::string boxName_;
    double boxValue_ = 0.0;
    std::array<Led, 3> leds_{};
    std::array<PulseChannel, 8> records_{};
    int frameRate_ = 30;
    struct Output {
        int group = 0;
        bool state = false;
    };
    std::array<Output, kLines> outputs_{};
    std::array<bool, kLines> inputs_{};
};

}  // namespace brennot::recording
