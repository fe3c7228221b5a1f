/*
 * Keeps a box's state in memory so that code written against FpgaDevice can run and its traffic be
 * inspected. SetWireInValue stages a word, UpdateWireIns makes the staged words current, and
 * ActivateTriggerIn acts on the current ones. Results come back through a pipe, or as the snapshot
 * that UpdateWireOuts or UpdateTriggerOuts last took. One non-recursive mutex guards the board's
 * state, so Log and SetFirmwareIdLocked rely on the caller holding it. The library's handles
 * forward to a board shared with its maker, who sets inputs and faults and reads the log. Pulse
 * channels advance only through AdvanceTime.
 */
#include "recording/trigbox/SimulatedFpgaBoard.h"

#include <algorithm>
#include <cstring>

namespace brennot::recording {

namespace {

// MakeFirmwareImage writes these bytes and the restart trigger searches for them; both expect the
// identification directly behind them.
constexpr std::uint8_t kSync[4] = {0xAA, 0x99, 0x55, 0x66};

bool InWires(int endpoint) { return endpoint >= 0 && endpoint < 32; }

}  // namespace

// Runs without the mutex, since no other thread can know the object yet. The memory starts erased,
// all 0xFF, so a restart before any block is written finds no sync word and keeps `firmwareId`.
SimulatedFpgaBoard::SimulatedFpgaBoard(std::string deviceId, const std::string& firmwareId)
    : deviceId_(std::move(deviceId)), memory_(kMemoryBytes, 0xFF)
{
    SetFirmwareIdLocked(firmwareId);
}

void SimulatedFpgaBoard::Log(Kind kind, int endpoint, std::uint32_t value) { log_.push_back({kind, endpoint, value}); }

// Packs 16 characters, cut or space-padded, into registers 127 down to 124, the first character in
// the top byte: "07-1" puts 0x30372D31 into register 127. FirmwareId() unpacks in the same order
// and drops the spaces.
void SimulatedFpgaBoard::SetFirmwareIdLocked(const std::string& id)
{
    std::string text = id.substr(0, 16);
    text.resize(16, ' ');
    for (int r = 0; r < 4; ++r) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v = (v << 8) |
                static_cast<std::uint8_t>(text[4 * static_cast<std::size_t>(r) + static_cast<std::size_t>(b)]);
        registers_[static_cast<std::size_t>(127 - r)] = v;
    }
}

std::string SimulatedFpgaBoard::GetDeviceID()
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kDeviceId, 0, 0);
    return deviceId_;
}

FpgaDeviceInfo SimulatedFpgaBoard::GetDeviceInfo()
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kDeviceInfo, 0, 0);
    return info_;
}

int SimulatedFpgaBoard::IsFrontPanelEnabled()
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kFrontPanelEnabled, 0, 0);
    return frontPanelEnabled_;
}

void SimulatedFpgaBoard::SetWireInValue(int endpoint, std::uint32_t value, std::uint32_t mask)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Logged before the range check, so a call on an endpoint outside 0-31 still shows in the log
    // although it changes nothing.
    Log(Kind::kWireIn, endpoint, value & mask);
    if (!InWires(endpoint)) return;
    auto& w = pendingWireIns_[static_cast<std::size_t>(endpoint)];
    // Bits outside the mask keep their staged value, and a wire is 16 bits wide: 0x00FF staged,
    // then value 0x1234 with mask 0xFF00, gives 0x12FF.
    w = ((w & ~mask) | (value & mask)) & 0xFFFF;
}

void SimulatedFpgaBoard::UpdateWireIns()
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kUpdateWireIns, 0, 0);
    wireIns_ = pendingWireIns_;
}

void SimulatedFpgaBoard::UpdateWireOuts()
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kUpdateWireOuts, 0, 0);
    // The address is the current wire-in, not the staged one: without an UpdateWireIns first, the
    // previously selected register is read again. Addresses from 144 up read as 0.
    const std::uint32_t address = wireIns_[0x02];
    const std::uint32_t reg = address < kRegisters ? registers_[address] : 0;
    wireOuts_[0x3E] = reg & 0xFFFF;
    wireOuts_[0x3F] = reg >> 16;
    wireOuts_[0x27] = inputs_;
    wireOuts_[0x28] = pulses_;
    // Cleared only after the copy, so a pulse shows in exactly one snapshot; PulseOutputs() sees
    // it only before this update.
    pulses_ = 0;
    // An erase that does not stall finishes inside its own trigger, so this count moves only when
    // a stall is lifted while an erase is pending.
    if (erasing_ && !eraseStalls_) ++eraseProgress_;
    wireOuts_[0x31] = eraseProgress_ & 0xFFFF;
}

std::uint32_t SimulatedFpgaBoard::GetWireOutValue(int endpoint)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Reads the last snapshot: an input or register changed since then stays unseen until the next
    // UpdateWireOuts. An endpoint no update has filled reads 0.
    const auto it = wireOuts_.find(endpoint);
    const std::uint32_t v = it == wireOuts_.end() ? 0 : it->second;
    Log(Kind::kWireOut, endpoint, v);
    return v;
}

void SimulatedFpgaBoard::ActivateTriggerIn(int endpoint, int bit)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kTrigger, endpoint, static_cast<std::uint32_t>(bit));
    if (endpoint == 0x40) {
        switch (bit) {
        case 1: {
            const std::uint32_t address = wireIns_[0x02];
            // Two 16-bit wires make one register word: 0x0001 on wire 1 and 0x86A0 on wire 0 give
            // 0x000186A0, or 100000.
            const std::uint32_t value = (wireIns_[0x01] << 16) | wireIns_[0x00];
            writes_.push_back({static_cast<int>(address), value});
            // Registers 124-127 hold the firmware identification, which only a restart may
            // replace. A write to them, or beyond the last register, is recorded in writes_ but
            // has no effect.
            if (address < kRegisters && (address < 124 || address > 127)) registers_[address] = value;
            break;
        }
        case 2: pulses_ |= wireIns_[0x03] & 0xFFF; break;
        // Bits 13 and 14 set and clear only the bits in the mask, so other channels keep running.
        // Mask 0x0004 addresses the even bit of channel 1.
        case 13: channelOutputs_ |= wireIns_[0x08] & 0xFFFF; break;
        case 14: channelOutputs_ &= ~(wireIns_[0x08] & 0xFFFF); break;
        case 6: pageArmed_ = true; break;
        case 4: {
            // Each page byte goes to an even position with a zero after it, so the 128 bytes fill
            // 256 and a reader must take every second one. A page that is unknown, or was not
            // armed by bit 6, reads as zeros.
            pipeOutA1_.assign(256, 0);
            const auto it = pages_.find(static_cast<int>(wireIns_[0x02]));
            if (pageArmed_ && it != pages_.end())
                for (std::size_t i = 0; i < 128; ++i) pipeOutA1_[2 * i] = it->second[i];
            // Arming lasts for one read, whether or not the page was found; the next page needs
            // bit 6 again.
            pageArmed_ = false;
            break;
        }
        default: break;  // channel masks, the end of the photometry set-up: the log keeps them
        }
    } else if (endpoint == 0x45) {
        switch (bit) {
        case 3:
            ++erases_;
            // The contents go at once even when the erase is set to stall; a stall only withholds
            // the completion.
            std::fill(memory_.begin(), memory_.end(), std::uint8_t{0xFF});
            erasing_ = true;
            if (!eraseStalls_) {
                erasing_ = false;
                memoryDone_ = true;
            }
            break;
        case 5: {
            // The wire counts 256-byte pages, so a 1024-byte block spans four: page 4 is byte
            // 1024, and the last full block starts at page 5956, byte 1524736.
            const std::size_t at = static_cast<std::size_t>(wireIns_[0x0B]) * 256u;
            if (at + pipeIn_.size() <= memory_.size())
                std::copy(pipeIn_.begin(), pipeIn_.end(), memory_.begin() + static_cast<long>(at));
            // Counts triggers rather than stored blocks: a block that would run past the end is
            // skipped, yet still counted and acknowledged. With block writes set to fail the data
            // is stored and only the acknowledgement is missing.
            ++blocks_;
            if (!blockWritesFail_) memoryDone_ = true;
            break;
        }
        case 4: memoryDone_ = true; break;
        case 0: {
            // Counted before the checks below, so Restarts() also includes restarts that left the
            // old identification in place.
            ++restarts_;
            if (restartLoadsNothing_) break;
            const auto it = std::search(memory_.begin(), memory_.end(), std::begin(kSync), std::end(kSync));
            // Needs the 4 sync bytes and 16 identification bytes to lie inside the memory;
            // otherwise the registers keep the identification they had.
            if (it == memory_.end() || memory_.end() - it < 20) break;
            std::string id(it + 4, it + 20);
            id.erase(std::remove(id.begin(), id.end(), ' '), id.end());
            SetFirmwareIdLocked(id);
            break;
        }
        default: break;
        }
    }
}

void SimulatedFpgaBoard::UpdateTriggerOuts()
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kUpdateTriggerOuts, 0, 0);
    // Moves the completion into the latch and clears it, so one completion is visible from this
    // update until the next. Several commands finished between two updates show as one.
    doneLatched_ = memoryDone_;
    memoryDone_ = false;
}

bool SimulatedFpgaBoard::IsTriggered(int endpoint, std::uint32_t mask)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Does not consume the latch; asking again before the next UpdateTriggerOuts gives the same
    // answer.
    const bool hit = endpoint == 0x63 && (mask & 1u) && doneLatched_;
    Log(Kind::kIsTriggered, endpoint, hit ? 1 : 0);
    return hit;
}

long SimulatedFpgaBoard::ReadFromPipeOut(int endpoint, std::size_t length, std::uint8_t* data)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kPipeOut, endpoint, static_cast<std::uint32_t>(length));
    const std::uint8_t* from = nullptr;
    std::size_t have = 0;
    if (endpoint == 0xA1) {
        from = pipeOutA1_.data();
        have = pipeOutA1_.size();
    } else if (endpoint == 0xA0) {
        from = calibration_.data();
        have = calibration_.size();
    }
    // The buffer is zeroed first because the caller is told that all `length` bytes arrived, even
    // from an unknown endpoint or a shorter source. Each read starts again at the source's first
    // byte.
    std::memset(data, 0, length);
    const std::size_t n = std::min(length, have);
    // Before the first page read pipeOutA1_ is empty and its pointer may be null, which memcpy
    // must not be given.
    if (n) std::memcpy(data, from, n);
    return static_cast<long>(length);
}

long SimulatedFpgaBoard::WriteToPipeIn(int endpoint, std::size_t length, const std::uint8_t* data)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Log(Kind::kPipeIn, endpoint, static_cast<std::uint32_t>(length));
    if (endpoint != 0x80) return -1;
    // Replaces the previous block and stays until the next transfer; the data reaches the memory
    // only with trigger 0x45 bit 5.
    pipeIn_.assign(data, data + length);
    return static_cast<long>(length);
}

void SimulatedFpgaBoard::SetDeviceInfo(FpgaDeviceInfo info)
{
    std::lock_guard<std::mutex> guard(mutex_);
    info_ = std::move(info);
}

void SimulatedFpgaBoard::SetFrontPanelEnabled(int value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    frontPanelEnabled_ = value;
}

void SimulatedFpgaBoard::SetInput(int i, bool high)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (i < 0 || i >= kInputs) return;
    if (high)
        inputs_ |= 1u << i;
    else
        inputs_ &= ~(1u << i);
}

void SimulatedFpgaBoard::SetInfoPage(int address, const std::string& name, double value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Layout: 32 bytes of space-padded name, the value as a double in the host's byte order at
    // offset 32, zeros for the rest.
    std::array<std::uint8_t, 128> page{};
    std::string padded = name.substr(0, 32);
    padded.resize(32, ' ');
    std::memcpy(page.data(), padded.data(), 32);
    std::memcpy(page.data() + 32, &value, sizeof value);
    pages_[address] = page;
}

void SimulatedFpgaBoard::SetCalibration(int row, std::array<double, 4> c)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (row < 0 || row > 3) return;
    const double sent[4] = {c[3], c[2], c[1], c[0]};  // highest order first
    // A row is four doubles, 32 bytes, so row 2 starts at byte 64. Rows 0-3 fill the first 128
    // bytes and the rest stays zero.
    std::memcpy(calibration_.data() + static_cast<std::size_t>(row) * 32u, sent, sizeof sent);
}

void SimulatedFpgaBoard::SetEraseStalls(bool stalls)
{
    std::lock_guard<std::mutex> guard(mutex_);
    eraseStalls_ = stalls;
}

void SimulatedFpgaBoard::SetBlockWritesFail(bool fail)
{
    std::lock_guard<std::mutex> guard(mutex_);
    blockWritesFail_ = fail;
}

void SimulatedFpgaBoard::SetRestartLoadsNothing(bool nothing)
{
    std::lock_guard<std::mutex> guard(mutex_);
    restartLoadsNothing_ = nothing;
}

std::uint32_t SimulatedFpgaBoard::Register(int address) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return address >= 0 && address < kRegisters ? registers_[static_cast<std::size_t>(address)] : 0;
}

std::vector<SimulatedFpgaBoard::Call> SimulatedFpgaBoard::CallLog() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return log_;
}

std::vector<SimulatedFpgaBoard::RegisterWrite> SimulatedFpgaBoard::RegisterWrites() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
}

void SimulatedFpgaBoard::ClearLog()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Only the two records are emptied; registers, memory and the erase, block and restart counts
    // carry on.
    log_.clear();
    writes_.clear();
}

std::uint32_t SimulatedFpgaBoard::WireIn(int endpoint) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return InWires(endpoint) ? wireIns_[static_cast<std::size_t>(endpoint)] : 0;
}

std::string SimulatedFpgaBoard::FirmwareId() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::string id;
    for (int r = 127; r >= 124; --r)
        for (int b = 3; b >= 0; --b)
            id += static_cast<char>((registers_[static_cast<std::size_t>(r)] >> (8 * b)) & 0xFF);
    id.erase(std::remove(id.begin(), id.end(), ' '), id.end());
    return id;
}

int SimulatedFpgaBoard::Erases() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return erases_;
}

int SimulatedFpgaBoard::BlocksWritten() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return blocks_;
}

int SimulatedFpgaBoard::Restarts() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return restarts_;
}

std::uint32_t SimulatedFpgaBoard::PulseOutputs() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return pulses_;
}

void SimulatedFpgaLibrary::AddBoard(const std::string& serial, std::shared_ptr<SimulatedFpgaBoard> board)
{
    boards_.emplace_back(serial, std::move(board));
}

std::vector<std::string> SimulatedFpgaLibrary::Serials()
{
    std::vector<std::string> serials;
    for (const auto& b : boards_) serials.push_back(b.first);
    return serials;
}

namespace {

/// An open handle on a shared simulated board.
class SharedBoard final : public FpgaDevice {
public:
    // Dropping a handle releases only its share of the board, so registers and memory survive
    // closing and reopening.
    explicit SharedBoard(std::shared_ptr<SimulatedFpgaBoard> b) : b_(std::move(b)) {}
    std::string GetDeviceID() override { return b_->GetDeviceID(); }
    FpgaDeviceInfo GetDeviceInfo() override { return b_->GetDeviceInfo(); }
    int IsFrontPanelEnabled() override { return b_->IsFrontPanelEnabled(); }
    void SetWireInValue(int e, std::uint32_t v, std::uint32_t m) override { b_->SetWireInValue(e, v, m); }
    void UpdateWireIns() override { b_->UpdateWireIns(); }
    void UpdateWireOuts() override { b_->UpdateWireOuts(); }
    std::uint32_t GetWireOutValue(int e) override { return b_->GetWireOutValue(e); }
    void ActivateTriggerIn(int e, int bit) override { b_->ActivateTriggerIn(e, bit); }
    void UpdateTriggerOuts() override { b_->UpdateTriggerOuts(); }
    bool IsTriggered(int e, std::uint32_t m) override { return b_->IsTriggered(e, m); }
    long ReadFromPipeOut(int e, std::size_t n, std::uint8_t* d) override { return b_->ReadFromPipeOut(e, n, d); }
    long WriteToPipeIn(int e, std::size_t n, const std::uint8_t* d) override { return b_->WriteToPipeIn(e, n, d); }

private:
    std::shared_ptr<SimulatedFpgaBoard> b_;
};

}  // namespace

std::unique_ptr<FpgaDevice> SimulatedFpgaLibrary::Open(const std::string& serial)
{
    // The first non-null board under the serial wins. A null board is still listed by Serials()
    // but cannot be opened.
    for (const auto& b : boards_)
        if (b.first == serial && b.second) return std::make_unique<SharedBoard>(b.second);
    return nullptr;
}

// The calibration falls with power: the code is 65535 - 600x, so 65535 at power 0 and 5535 at 100.
// Row 3 is left as it was.
void AddSimulatedBoxPages(SimulatedFpgaBoard& board)
{
    board.SetInfoPage(0, "Simulated photometry box", 1.0);
    board.SetInfoPage(128, "Blue 465nm", 100.0);
    board.SetInfoPage(256, "UV 410nm", 100.0);
    board.SetInfoPage(384, "Lime 560nm", 100.0);
    // A linear calibration over the power range 0-100.
    for (int row = 0; row < 3; ++row) board.SetCalibration(row, {65535.0, -600.0, 0.0, 0.0});
}

std::vector<std::uint8_t> MakeFirmwareImage(const std::string& firmwareId, std::size_t syncAt, std::size_t length)
{
    // Grows past `length` if need be, so that the sync word and the 16 identification bytes always
    // fit. The filler equals erased memory.
    std::vector<std::uint8_t> image(std::max(length, syncAt + 20), 0xFF);
    std::copy(std::begin(kSync), std::end(kSync), image.begin() + static_cast<long>(syncAt));
    std::string id = firmwareId.substr(0, 16);
    id.resize(16, ' ');
    std::copy(id.begin(), id.end(), image.begin() + static_cast<long>(syncAt + 4));
    return image;
}

}  // namespace brennot::recording

namespace brennot::recording {

const std::vector<std::uint8_t>& TriggerBoxFirmwareImage()
{
    // Built once, on the first call; the returned reference stays valid for later callers.
    static const std::vector<std::uint8_t> image = MakeFirmwareImage(kCurrentFirmwareId);
    return image;
}

}  // namespace brennot::recording

namespace brennot::recording {

void SimulatedFpgaBoard::ConnectPulseChannel(int channel, std::function<void(int)> sink)
{
    if (channel < 0 || channel > 7) return;
    std::lock_guard<std::mutex> guard(mutex_);
    // Replaces any earlier sink; an empty function disconnects the channel.
    sinks_[static_cast<std::size_t>(channel)] = std::move(sink);
}

// Works out the pulses under the lock, then reports them channel by channel. A sink gets one call
// with the total for the whole advance, so pulses of different channels are not interleaved in
// time.
void SimulatedFpgaBoard::AdvanceTime(std::uint64_t microseconds)
{
    std::array<int, 8> due{};
    std::array<std::function<void(int)>, 8> sinks;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (std::size_t c = 0; c < 8; ++c) {
            const std::uint32_t period = registers_[6 * c];
            // Only the even bit, 2c, is tested; the odd bit alone does not make a channel pulse.
            // The period check also keeps the division below from dividing by zero.
            if (period == 0 || (channelOutputs_ & (1u << (2 * c))) == 0) {
                phase_[c] = 0;  // a stopped channel starts its period afresh
                continue;
            }
            phase_[c] += microseconds;
            due[c] = static_cast<int>(phase_[c] / period);
            // The remainder carries over, so many short advances give as many pulses as one long
            // one. With period 33333, advancing 100000 from phase 0 gives 3 pulses and leaves 1.
            phase_[c] %= period;
            channelPulses_[c] += static_cast<std::uint64_t>(due[c]);
        }
        // Copied so the calls below run unlocked: a sink that calls back into the board would
        // otherwise deadlock on the mutex. A sink replaced meanwhile may still get this advance's
        // pulses.
        sinks = sinks_;
    }
    for (std::size_t c = 0; c < 8; ++c)
        if (due[c] > 0 && sinks[c]) sinks[c](due[c]);
}

std::uint32_t SimulatedFpgaBoard::ChannelOutputs() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return channelOutputs_;
}

std::uint64_t SimulatedFpgaBoard::ChannelPulses(int channel) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return channel < 0 || channel > 7 ? 0 : channelPulses_[static_cast<std::size_t>(channel)];
}

}  // namespace brennot::recording
