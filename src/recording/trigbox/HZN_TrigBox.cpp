#include "recording/trigbox/HZN_TrigBox.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "recording/trigbox/SimulatedFpgaBoard.h"

namespace brennot::recording {

namespace {

constexpr const char* kSupportedPart = "Vantor 07-12-A-00";
constexpr const char* kRackMountPart = "Vantor 07-12-A-20";
constexpr const char* kLedNames[3] = {"Blue 465nm", "UV 410nm", "Lime 560nm"};

// Bits of a slot's two channels, A[s] and B[s].
std::uint32_t EvenBits(int s) { return (1u << (2 * (3 - s))) | (1u << (2 * (4 + s))); }
std::uint32_t OddBitA(int s) { return 1u << (2 * (3 - s) + 1); }
std::uint32_t OddBitB(int s) { return 1u << (2 * (4 + s) + 1); }
std::uint32_t RecordingBits(int s) { return (1u << (3 - s)) | (1u << (4 + s)); }
constexpr std::uint32_t kEnableMaskA[4] = {0x03C0, 0x0C30, 0x300C, 0xC003};
constexpr std::uint32_t kEnableMaskB[4] = {0x0300, 0x0480, 0x0840, 0x1020};

std::uint32_t Gcd(std::uint32_t a, std::uint32_t b)
{
    while (b != 0) {
        const std::uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

}  // namespace

HZN_TrigBox::HZN_TrigBox()
{
    for (int k = 0; k < 4; ++k) records_[static_cast<std::size_t>(k)].multiplier = 1;
    leds_[0].name = kLedNames[0];
    leds_[1].name = kLedNames[1];
    leds_[2].name = kLedNames[2];
}

HZN_TrigBox::~HZN_TrigBox()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    AllOutputsOff();
    if (variant_ == kPhotometryVariant && device_) {
        for (auto& led : leds_) led.on = false;
        WriteRegister32(78, 0);
    }
}

void HZN_TrigBox::Log(int line, const char* code, const std::string& text)
{
    if (!log_) return;
    log_->SetLocation("trigbox", line, 0);
    log_->WriteCoded(code, "%s", text.c_str());
}

void HZN_TrigBox::Sleep(int ms) const
{
    if (sleep_)
        sleep_(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- Start-up -------------------------------------------------------------

bool HZN_TrigBox::LoadLibrary(FpgaLibrary* library)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    library_ = nullptr;
    serials_.clear();
    if (!library) return false;
    if (!library->Exists()) {
        Log(__LINE__, "C817", "File " + library->Path() + " doesn't exist.");
        return false;
    }
    if (std::string reason; !library->Load(&reason)) {
        Log(__LINE__, "C818", "Cannot load " + library->Path() + (reason.empty() ? "" : ": " + reason));
        return false;
    }
    library_ = library;
    Log(__LINE__, "C819", "okFrontPanel.dll loaded. Built: " + library->BuildDate() + "  " + library->BuildTime());
    serials_ = library->Serials();
    if (serials_.size() > kMaxBoards) serials_.resize(kMaxBoards);
    return true;
}

bool HZN_TrigBox::OpenBox()
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    openState_ = 0;
    device_.reset();
    if (!library_) return false;
    for (const std::string& serial : serials_) {
        std::unique_ptr<FpgaDevice> board = library_->Open(serial);
        if (!board) continue;
        const std::string id = board->GetDeviceID();
        const std::string part = id.substr(0, 17);
        // The option digits follow the part number; all four must be there.
        flags_ = {1, 0, 1, 0};
        if (id.size() >= 21 && (id[18] == '0' || id[18] == '1')) {
            // Characters 18-21; a 21-character ID has no fourth digit, so
            // flag 4 keeps its default.
            for (int n = 1; n <= 4; ++n) {
                const std::size_t at = 17 + static_cast<std::size_t>(n);
                if (at < id.size()) flags_[static_cast<std::size_t>(n - 1)] = id[at] != '0';
            }
        } else {
            flags_ = {1, 0, 1, 0};
        }
        const FpgaDeviceInfo info = board->GetDeviceInfo();
        if (part == kSupportedPart && info.productId == 34 && info.productName == "XEM7001-A15") {
            device_ = std::move(board);
            serial_ = serial;
            deviceId_ = id;
            openState_ = 1;
            return true;
        }
        if (part == kRackMountPart) openState_ = 2;
    }
    return false;
}

void HZN_TrigBox::OnDeviceAdded(const std::string& serial)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    if (library_ && !device_ && !serial_.empty() && serial == serial_) device_ = library_->Open(serial);
}

void HZN_TrigBox::OnDeviceRemoved(const std::string& serial)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    if (device_ && serial == serial_) device_.reset();
}

void HZN_TrigBox::ReadFirmwareId()
{
    BRENNOT_ASSERT_HELD(lock_);
    std::string text;
    for (int address = 127; address >= 124; --address) {
        const std::uint32_t v = ReadRegister32(address);
        for (int b = 3; b >= 0; --b) text += static_cast<char>((v >> (8 * b)) & 0xFF);
    }
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    firmwareId_ = device_ ? text : std::string();
}

bool HZN_TrigBox::IsFirmwareCurrent() const { return firmwareId_ == kCurrentFirmwareId; }

std::array<std::uint8_t, 128> HZN_TrigBox::ReadInfoPage(int address)
{
    std::array<std::uint8_t, 128> page{};
    if (!device_) return page;
    device_->ActivateTriggerIn(0x40, 6);
    SetWire(0x02, static_cast<std::uint32_t>(address));
    device_->UpdateWireIns();
    device_->ActivateTriggerIn(0x40, 4);
    std::uint8_t raw[256] = {};
    device_->ReadFromPipeOut(0xA1, sizeof raw, raw);
    for (std::size_t i = 0; i < 128; ++i) page[i] = raw[2 * i];
    return page;
}

void HZN_TrigBox::ReadBoxInfo()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    const auto page = ReadInfoPage(0);
    const std::string name = TrimRight(std::string(reinterpret_cast<const char*>(page.data()), 32));
    if (!name.empty()) boxName_ = name;
    std::memcpy(&boxValue_, page.data() + 32, sizeof boxValue_);
}

void HZN_TrigBox::ReadLedInfo()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    for (int index = 0; index < 3; ++index) {
        const auto page = ReadInfoPage(128 * (index + 1));
        const std::string name(reinterpret_cast<const char*>(page.data()), 32);
        for (int led = 0; led < 3; ++led) {
            if (name.find(kLedNames[led]) == std::string::npos) continue;
            Led& l = leds_[static_cast<std::size_t>(led)];
            std::memcpy(&l.maximum, page.data() + 32, sizeof l.maximum);
            l.channelCode = index;
            l.current = l.maximum * 0.5;
            l.name = TrimRight(name);
            break;
        }
    }
}

void HZN_TrigBox::ReadCalibration()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    SetWire(0x0B, 0x3F00);
    SetWire(0x0C, 0);
    device_->UpdateWireIns();
    device_->UpdateTriggerOuts();
    device_->ActivateTriggerIn(0x45, 4);
    for (int i = 0; i < 50; ++i) {
        Sleep(1);
        device_->UpdateTriggerOuts();
        if (device_->IsTriggered(0x63, 1)) break;
    }
    std::uint8_t raw[256] = {};
    device_->ReadFromPipeOut(0xA0, sizeof raw, raw);
    double rows[4][4];
    std::memcpy(rows, raw, sizeof rows);
    for (Led& led : leds_) {
        const double* r = rows[led.channelCode & 3];
        led.c = {r[3], r[2], r[1], r[0]};
    }
}

void HZN_TrigBox::ConfigureCameraChannels(int count, const std::vector<bool>& enabled)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    if (variant_ != kStandardVariant && variant_ != kPhotometryVariant) {
        WriteRegister32(79, ReadRegister32(79) | 1u);
        ResetDigitalOutputs();
        return;
    }
    WriteRegister32(79, ReadRegister32(79) & ~1u);
    if (variant_ == kPhotometryVariant) {
        ReadBoxInfo();
        ReadLedInfo();
        ReadCalibration();
    }
    for (int s = 0; s < std::min(count, 4); ++s) {
        const bool on = static_cast<std::size_t>(s) < enabled.size() && enabled[static_cast<std::size_t>(s)];
        for (int k : {s, s + 4}) {
            records_[static_cast<std::size_t>(k)].present = true;
            records_[static_cast<std::size_t>(k)].enabled = on;
        }
    }
    const std::uint32_t p = (1000000u + static_cast<std::uint32_t>(frameRate_) - 1) /
                            static_cast<std::uint32_t>(frameRate_);
    const std::uint32_t h = (6 * p + 9) / 10;
    for (int k = 0; k < 4; ++k) {
        records_[static_cast<std::size_t>(k)].words = {p, 1, h, p, 1, h};
        WriteRecord(k);
    }
    if (variant_ == kStandardVariant) {
        for (int k = 4; k < 8; ++k) {
            records_[static_cast<std::size_t>(k)].words = records_[static_cast<std::size_t>(k - 4)].words;
            WriteRecord(k);
        }
        WriteRegister32(84, 0xFFAA);
        StartChannelOutputs();
        WriteCommonPeriods(ComputeCommonPeriod());
        WriteRegister32(85, 3);
        UpdateChannelEnables();
        for (Led& led : leds_) led.on = false;
        WriteRegister32(78, 0);
    } else {
        const std::uint32_t rate2 = 2u * static_cast<std::uint32_t>(frameRate_);
        const std::uint32_t p2 = (1000000u + rate2 - 1) / rate2;
        const std::uint32_t h2 = (6 * p2 + 9) / 10;
        records_[4].words = {p2, 1, h2, p, 1, h};
        records_[4].multiplier = 2;
        WriteRecord(4);
        records_[5].words[0] = p;
        records_[5].words[1] = 1;
        records_[5].words[2] = h;
        for (int w = 0; w < 3; ++w)
            WriteRegister32(6 * RecordChannel(5) + w, records_[5].words[static_cast<std::size_t>(w)]);
        for (int k : {6, 7}) {
            records_[static_cast<std::size_t>(k)].words = records_[0].words;
            WriteRecord(k);
        }
        for (int k = 0; k < 3; ++k) {
            const int c = leds_[static_cast<std::size_t>(k)].channelCode;
            WriteRegister32(48 + 3 * c, 33334);
            WriteRegister32(49 + 3 * c, k == 1 ? 16668 : 1);
            WriteRegister32(50 + 3 * c, k == 1 ? 33334 : 16667);
            SetLedPower(k, leds_[static_cast<std::size_t>(k)].current);
        }
        for (Led& led : leds_) led.on = false;
        WriteRegister32(78, 0);
        WriteRegister32(82, 33334);
        WriteRegister32(83, 1);
        WriteRegister32(85, 1);
        WriteRegister32(84, 0xFBAA);
        device_->ActivateTriggerIn(0x40, 8);
    }
    ResetDigitalOutputs();
}

// ---- Firmware ----------------------------------------------------------

long HZN_TrigBox::FirmwareDataStart(const std::vector<std::uint8_t>& image)
{
    constexpr std::size_t kBytes = kFirmwareBlocks * kFirmwareBlockBytes;
    constexpr std::size_t kLastSyncAt = 1525743;
    static constexpr std::uint8_t kSync[4] = {0xAA, 0x99, 0x55, 0x66};
    // The data begins two bytes before the sync word, so a sync word at 0 or
    // 1 would start it before the image.
    for (std::size_t at = 2; at <= kLastSyncAt && at + 4 <= image.size(); ++at) {
        if (std::memcmp(image.data() + at, kSync, 4) != 0) continue;
        if (image.size() - (at - 2) < kBytes) return -1;
        return static_cast<long>(at - 2);
    }
    return -1;
}

bool HZN_TrigBox::LoadFirmware(const std::vector<std::uint8_t>& image)
{
    std::lock_guard<platform::RecursiveLock> guard(lock_);
    if (!device_ || device_->IsFrontPanelEnabled() != 1) return false;
    const long start = FirmwareDataStart(image);
    if (start < 0) return false;

    SetWire(0x0B, 0);
    SetWire(0x0C, 23);
    device_->UpdateWireIns();
    device_->UpdateTriggerOuts();
    device_->ActivateTriggerIn(0x45, 3);
    // The erase reports its progress on wire-out 0x31; 50 polls (10 s)
    // without progress mean it has stopped, and the memory may not be
    // erased: writing on would leave a damaged configuration.
    bool erased = false;
    std::uint32_t last = 0;
    int unchanged = 0;
    for (int poll = 0; poll < 3000; ++poll) {  // 10 min at most, progress or not
        Sleep(200);
        device_->UpdateTriggerOuts();
        if (device_->IsTriggered(0x63, 1)) {
            erased = true;
            break;
        }
        device_->UpdateWireOuts();
        const std::uint32_t progress = device_->GetWireOutValue(0x31);
        if (poll > 0 && progress == last) {
            if (++unchanged >= 50) break;
        } else {
            unchanged = 0;
        }
        last = progress;
    }
    if (!erased) return false;

    for (std::size_t j = 0; j < kFirmwareBlocks; ++j) {
        device_->WriteToPipeIn(0x80, kFirmwareBlockBytes,
                               image.data() + static_cast<std::size_t>(start) + j * kFirmwareBlockBytes);
        SetWire(0x0B, static_cast<std::uint32_t>(4 * j));
        SetWire(0x0C, 3);
        device_->UpdateWireIns();
        device_->UpdateTriggerOuts();
        device_->ActivateTriggerIn(0x45, 5);
        bool done = false;
        for (int t = 0; t < 51 && !done; ++t) {
            device_->UpdateTriggerOuts();
            done = device_->IsTriggered(0x63, 1);
        }
        if (!done) return false;
    }
    device_->ActivateTriggerIn(0x45, 0);
    // The box restarts from its memory; give it 10 s to report the firmware.
    for (int i = 0; i < 100; ++i) {
        ReadFirmwareId();
        if (IsFirmwareCurrent()) return true;
        Sleep(100);
    }
    return false;
}

// ---- Registers and masks --------------------------------------------------

void HZN_TrigBox::SetWire(int endpoint, std::uint32_t value)
{
    device_->SetWireInValue(endpoint, value & 0xFFFF, 0xFFFF);
}

void HZN_TrigBox::MaskCommand(int endpoint, std::uint32_t mask, int bit)
{
    if (!device_) return;
    SetWire(endpoint, mask);
    device_->UpdateWireIns();
    device_->ActivateTriggerIn(0x40, bit);
}

void HZN_TrigBox::WriteRegister(int address, std::uint16_t high, std::uint16_t low)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    SetWire(0x02, static_cast<std::uint32_t>(address));
    SetWire(0x01, high);
    SetWire(0x00, low);
    device_->UpdateWireIns();
    device_->ActivateTriggerIn(0x40, 1);
}

void HZN_TrigBox::WriteRegister32(int address, std::uint32_t value)
{
    WriteRegister(address, static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF));
}

std::uint32_t HZN_TrigBox::ReadRegister(int address) { return ReadRegister32(address) & 0xFFFF; }

std::uint32_t HZN_TrigBox::ReadRegister32(int address)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return 0;
    SetWire(0x02, static_cast<std::uint32_t>(address));
    device_->UpdateWireIns();
    device_->UpdateWireOuts();
    const std::uint32_t low = device_->GetWireOutValue(0x3E) & 0xFFFF;
    const std::uint32_t high = device_->GetWireOutValue(0x3F) & 0xFFFF;
    return (high << 16) | low;
}

// ---- Camera pulses --------------------------------------------------------

void HZN_TrigBox::WriteRecord(int record)
{
    const int ch = RecordChannel(record);
    const auto& words = records_[static_cast<std::size_t>(record)].words;
    for (int w = 0; w < 6; ++w) WriteRegister32(6 * ch + w, words[static_cast<std::size_t>(w)]);
}

void HZN_TrigBox::WriteCommonPeriods(std::uint32_t period)
{
    for (int k = 0; k < 8; ++k) {
        PulseChannel& r = records_[static_cast<std::size_t>(k)];
        r.commonPeriod = period;
        r.commonWord = 1;
        WriteRegister32(128 + 2 * RecordChannel(k), period);
        WriteRegister32(129 + 2 * RecordChannel(k), 1);
    }
}

void HZN_TrigBox::SetFrameRate(int rate)
{
    BRENNOT_ASSERT_HELD(lock_);
    // A rate of 0 or below has no period: the box keeps the one it has.
    if (rate <= 0) return;
    frameRate_ = rate;
    if (!device_) return;
    const std::uint32_t p = (1000000u + static_cast<std::uint32_t>(rate) - 1) / static_cast<std::uint32_t>(rate);
    const std::uint32_t h = (6 * p + 9) / 10;
    for (int k = 0; k < 4; ++k) {
        PulseChannel& r = records_[static_cast<std::size_t>(k)];
        r.words = {p, 1, h, p * static_cast<std::uint32_t>(std::max(r.multiplier, 0)), 1, h};
        WriteRecord(k);
    }
    for (int k = 4; k < 8; ++k) {
        records_[static_cast<std::size_t>(k)].words = records_[static_cast<std::size_t>(k - 4)].words;
        WriteRecord(k);
    }
    WriteCommonPeriods(ComputeCommonPeriod());
    UpdateChannelEnables();
}

void HZN_TrigBox::SetPeriodMultiplier(int m)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (m <= 0 || !device_) return;
    const std::uint32_t e = static_cast<std::uint32_t>(m) * records_[0].words[0];
    for (int s = 0; s < 4; ++s) {
        PulseChannel& a = records_[static_cast<std::size_t>(s)];
        a.multiplier = m;
        a.words[3] = e;
        a.words[4] = a.words[1];
        a.words[5] = a.words[2];
        a.commonPeriod = e;
        a.commonWord = a.words[1];
        const int cha = RecordChannel(s);
        for (int w = 3; w < 6; ++w) WriteRegister32(6 * cha + w, a.words[static_cast<std::size_t>(w)]);
        WriteRegister32(128 + 2 * cha, a.commonPeriod);
        WriteRegister32(129 + 2 * cha, a.commonWord);
        PulseChannel& b = records_[static_cast<std::size_t>(s) + 4];
        b.multiplier = m;
        for (int w = 3; w < 6; ++w) b.words[static_cast<std::size_t>(w)] = a.words[static_cast<std::size_t>(w)];
        b.commonPeriod = e;
        b.commonWord = b.words[1];
        const int chb = RecordChannel(s + 4);
        for (int w = 3; w < 6; ++w) WriteRegister32(6 * chb + w, b.words[static_cast<std::size_t>(w)]);
        WriteRegister32(128 + 2 * chb, b.commonPeriod);
        WriteRegister32(129 + 2 * chb, b.commonWord);
    }
    UpdateChannelEnables();
}

void HZN_TrigBox::SetCameraEnabled(int slot, bool enabled)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (slot < 0 || slot > 3) return;
    records_[static_cast<std::size_t>(slot)].enabled = enabled;
    records_[static_cast<std::size_t>(slot) + 4].enabled = enabled;
}

std::uint32_t HZN_TrigBox::ComputeCommonPeriod() const
{
    bool first = true;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        const PulseChannel& r = records_[static_cast<std::size_t>(k)];
        if (!r.present || !r.enabled || r.multiplier <= 0) continue;
        const std::uint32_t w = r.words[3];
        if (first) {
            v = w;
            first = false;
        } else if (v == 0 || w == 0) {
            v = 0;
        } else {
            v = v / Gcd(v, w) * w;
        }
    }
    return v;
}

bool HZN_TrigBox::Active(int slot) const
{
    const PulseChannel& r = records_[static_cast<std::size_t>(slot)];
    return r.present && r.enabled;
}

std::uint32_t HZN_TrigBox::SlotMask(std::uint32_t (*bits)(int slot)) const
{
    std::uint32_t mask = 0;
    for (int s = 0; s < 4; ++s)
        if (Active(s)) mask |= bits(s);
    return mask;
}

void HZN_TrigBox::UpdateChannelEnables()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    std::uint32_t a = 0, b = 0;
    for (int s = 0; s < 4; ++s) {
        if (!Active(s)) continue;
        if (records_[static_cast<std::size_t>(s)].multiplier > 0) a |= kEnableMaskA[s];
        b |= kEnableMaskB[s];
    }
    SetWire(0x04, a);
    SetWire(0x05, b);
    device_->UpdateWireIns();
    device_->ActivateTriggerIn(0x40, 10);
}

void HZN_TrigBox::AllChannelOutputsOff()
{
    BRENNOT_ASSERT_HELD(lock_);
    MaskCommand(0x08, 0xFFFF, 14);
}

void HZN_TrigBox::StartChannelOutputs()
{
    BRENNOT_ASSERT_HELD(lock_);
    MaskCommand(0x08, SlotMask(EvenBits), 13);
}

void HZN_TrigBox::SetGroupAOddOutputs(bool on)
{
    BRENNOT_ASSERT_HELD(lock_);
    MaskCommand(0x08, SlotMask(OddBitA), on ? 13 : 14);
}

void HZN_TrigBox::SetGroupBOddOutputs(bool on)
{
    BRENNOT_ASSERT_HELD(lock_);
    MaskCommand(0x08, SlotMask(OddBitB), on ? 13 : 14);
}

void HZN_TrigBox::SetSlotChannelOutput(int slot, bool groupB, bool odd, bool on)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (slot < 0 || slot > 3) return;
    const int ch = groupB ? 4 + slot : 3 - slot;
    MaskCommand(0x08, 1u << (2 * ch + (odd ? 1 : 0)), on ? 13 : 14);
}

void HZN_TrigBox::RestartFrameCounter()
{
    BRENNOT_ASSERT_HELD(lock_);
    WriteRegister32(80, 0);
    WriteRegister32(80, 1);
}

void HZN_TrigBox::StopFrameCounter()
{
    BRENNOT_ASSERT_HELD(lock_);
    WriteRegister32(80, 0);
}

void HZN_TrigBox::StartRecordingOutputs()
{
    BRENNOT_ASSERT_HELD(lock_);
    MaskCommand(0x06, SlotMask(RecordingBits), 11);
}

void HZN_TrigBox::StartRecordingOutputs(int slot)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (slot < 0 || slot > 3) return;
    MaskCommand(0x06, Active(slot) ? RecordingBits(slot) : 0, 11);
}

void HZN_TrigBox::StopRecordingOutputs()
{
    BRENNOT_ASSERT_HELD(lock_);
    MaskCommand(0x06, SlotMask(RecordingBits), 12);
}

void HZN_TrigBox::StopRecordingOutputs(int slot)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (slot < 0 || slot > 3) return;
    MaskCommand(0x06, Active(slot) ? RecordingBits(slot) : 0, 12);
}

// ---- Photometry LEDs ------------------------------------------------------

std::uint32_t HZN_TrigBox::LedDriveCode(const Led& led, double x)
{
    if (x == 0.0) return 0xFFFF;
    const double v = led.c[0] + led.c[1] * x + led.c[2] * x * x + led.c[3] * x * x * x;
    // The calibration may run outside the 16-bit drive range: clamp.
    if (!(v > 0.0)) return 0;
    if (v >= 65535.0) return 0xFFFF;
    return static_cast<std::uint32_t>(v);
}

void HZN_TrigBox::SetLedPower(int led, double value)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (led < 0 || led > 2) return;
    Led& l = leds_[static_cast<std::size_t>(led)];
    l.current = value;
    if (!device_) return;
    WriteRegister(60 + l.channelCode, 0, static_cast<std::uint16_t>(LedDriveCode(l, value) & 0xFFFC));
}

void HZN_TrigBox::StoreLedPower(int led, double value)
{
    if (led >= 0 && led <= 2) leds_[static_cast<std::size_t>(led)].current = value;
}

void HZN_TrigBox::SetLedOn(int led, bool on)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (led < 0 || led > 2) return;
    leds_[static_cast<std::size_t>(led)].on = on;
    if (!device_) return;
    std::uint32_t mask = 0;
    for (const Led& l : leds_)
        if (l.on) mask |= 1u << l.channelCode;
    WriteRegister32(78, mask);
}

void HZN_TrigBox::StoreLedOn(int led, bool on)
{
    if (led >= 0 && led <= 2) leds_[static_cast<std::size_t>(led)].on = on;
}

TriggerBoxInterface::PhotoLed HZN_TrigBox::PhotoLedOf(int led) const
{
    if (!IsPhotoLed(led)) return {};
    const Led& l = leds_[static_cast<std::size_t>(led)];
    return PhotoLed{l.name, l.current, l.maximum, l.on};
}

void HZN_TrigBox::ResetPhotometryOutputs()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (variant_ != kPhotometryVariant) return;
    AllOutputsOff();
    for (Led& l : leds_) l.on = false;
    WriteRegister32(78, 0);
    for (Led& l : leds_) l.current = l.maximum * 0.5;
}

// ---- Digital lines --------------------------------------------------------

void HZN_TrigBox::SetDigitalOutputDuration(int i, double seconds)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!IsOutputLine(i)) return;
    WriteRegister32(64 + i, PulseMicroseconds(seconds));
}

void HZN_TrigBox::SetDigitalOutputOn(int i)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!IsOutputLine(i) || !device_) return;
    if (GetDigitalOutputMode(i) == 0) {
        MaskCommand(0x03, 1u << i, 2);
    } else {
        WriteRegister32(76, ReadRegister32(76) | (1u << i));
    }
    outputs_[static_cast<std::size_t>(i)].state = true;
}

void HZN_TrigBox::SetDigitalOutputOff(int i)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!IsOutputLine(i) || !device_) return;
    if (GetDigitalOutputMode(i) == 1) WriteRegister32(76, ReadRegister32(76) & ~(1u << i));
    outputs_[static_cast<std::size_t>(i)].state = false;
}

void HZN_TrigBox::EndDigitalOutputLevel(int i)
{
    if (GetDigitalOutputMode(i) == 1) SetDigitalOutputOff(i);
}

void HZN_TrigBox::ReleaseDigitalOutput(int i)
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!IsOutputLine(i) || !device_) return;
    WriteRegister32(64 + i, 1);
    WriteRegister32(76, ReadRegister32(76) & ~(1u << i));
    outputs_[static_cast<std::size_t>(i)].state = false;
}

void HZN_TrigBox::AllOutputsOff()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    bool anyLevel = false;
    for (int i = 0; i < kLines; ++i) anyLevel = anyLevel || GetDigitalOutputMode(i) == 1;
    std::uint32_t levels = anyLevel ? ReadRegister32(76) : 0;
    for (int i = 0; i < kLines; ++i) {
        if (GetDigitalOutputMode(i) == 1)
            levels &= ~(1u << i);
        else
            WriteRegister32(64 + i, 1);
        outputs_[static_cast<std::size_t>(i)].state = false;
    }
    if (anyLevel) WriteRegister32(76, levels);
}

void HZN_TrigBox::ResetDigitalOutputs()
{
    BRENNOT_ASSERT_HELD(lock_);
    for (int i = 0; i < kLines; ++i) {
        outputs_[static_cast<std::size_t>(i)].group = i > 5 ? 1 : 0;
        TriggerBoxInterface::SetDigitalOutputMode(i, 0);
        SetOutputInUse(i, false);
    }
    if (!device_) return;
    WriteRegister32(119, 0);
    std::uint32_t levels = ReadRegister32(76);
    for (int i = 0; i < kLines; ++i) {
        WriteRegister32(64 + i, 1);
        levels &= ~(1u << i);
        outputs_[static_cast<std::size_t>(i)].state = false;
    }
    WriteRegister32(76, levels);
}

void HZN_TrigBox::PollDigitalInputs()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    device_->UpdateWireOuts();
    const std::uint32_t in = device_->GetWireOutValue(0x27);
    for (int i = 0; i < kLines; ++i) inputs_[static_cast<std::size_t>(i)] = (in >> i) & 1u;
}

void HZN_TrigBox::PollDigitalLines()
{
    BRENNOT_ASSERT_HELD(lock_);
    if (!device_) return;
    device_->UpdateWireOuts();
    const std::uint32_t pulses = device_->GetWireOutValue(0x28);
    for (int i = 0; i < kLines; ++i)
        if (GetDigitalOutputMode(i) == 0) outputs_[static_cast<std::size_t>(i)].state = (pulses >> i) & 1u;
    const std::uint32_t in = device_->GetWireOutValue(0x27);
    for (int i = 0; i < kLines; ++i) inputs_[static_cast<std::size_t>(i)] = (in >> i) & 1u;
}

bool HZN_TrigBox::GetDigitalInputState(int i) const
{
    return device_ && i >= 0 && i < kLines && inputs_[static_cast<std::size_t>(i)];
}

bool HZN_TrigBox::GetDigitalOutputState(int i) const
{
    return device_ && IsOutputLine(i) && outputs_[static_cast<std::size_t>(i)].state;
}

namespace {

int LineNumber(int i) { return i < 6 ? i + 7 : i - 5; }

}  // namespace

std::string HZN_TrigBox::GetDigitalInputName(int i) const
{
    if (!IsOutputLine(i)) return "N/A";
    const int flag = flags_[i < 6 ? 1 : 0];
    return "Digital Input " + std::to_string(LineNumber(i)) + (flag ? " (HT)" : " (LT)");
}

std::string HZN_TrigBox::GetDigitalOutputName(int i) const
{
    if (!IsOutputLine(i)) return "N/A";
    const int flag = flags_[i < 6 ? 3 : 2];
    return "Digital Output " + std::to_string(LineNumber(i)) + (flag ? " (HT)" : " (LT)");
}

std::string HZN_TrigBox::GetDigitalOutputShortName(int i) const
{
    if (!IsOutputLine(i)) return "N/A";
    const int flag = flags_[i < 6 ? 3 : 2];
    return "DO" + std::to_string(LineNumber(i)) + (flag ? " (HT)" : " (LT)");
}

int HZN_TrigBox::MapLineIndex(int i)
{
    if (i >= 0 && i <= 5) return i + 6;
    if (i >= 6 && i <= 11) return i - 6;
    return -1;
}

}  // namespace brennot::recording
