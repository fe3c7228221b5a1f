#pragma once
// The FPGA board behind the trigger and photometry box, as the box object
// drives it: 16-bit wire-ins and wire-outs, trigger-ins, trigger-outs and
// pipes, plus the library that lists the boards and opens them.
//
// The calls are the board SDK's own; there is no error reporting beyond what
// the calls return. A board object is used by one thread at a time (the box
// object's lock serialises every call).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brennot::recording {

struct FpgaDeviceInfo {
    int productId = 0;
    std::string productName;
};

/// One open board.
class FpgaDevice {
public:
    virtual ~FpgaDevice() = default;

    virtual std::string GetDeviceID() = 0;
    virtual FpgaDeviceInfo GetDeviceInfo() = 0;
    /// 1 when the board's front-panel support runs.
    virtual int IsFrontPanelEnabled() = 0;

    virtual void SetWireInValue(int endpoint, std::uint32_t value, std::uint32_t mask) = 0;
    virtual void UpdateWireIns() = 0;
    virtual void UpdateWireOuts() = 0;
    virtual std::uint32_t GetWireOutValue(int endpoint) = 0;
    virtual void ActivateTriggerIn(int endpoint, int bit) = 0;
    virtual void UpdateTriggerOuts() = 0;
    virtual bool IsTriggered(int endpoint, std::uint32_t mask) = 0;
    /// Bytes read, or a negative value on failure.
    virtual long ReadFromPipeOut(int endpoint, std::size_t length, std::uint8_t* data) = 0;
    /// Bytes written, or a negative value on failure.
    virtual long WriteToPipeIn(int endpoint, std::size_t length, const std::uint8_t* data) = 0;
};

/// The board library: its build stamp, the boards attached, and opening one
/// by serial number.
class FpgaLibrary {
public:
    virtual ~FpgaLibrary() = default;

    /// Where the library is loaded from; whether that file is there; and
    /// loading it (false with the system's reason when it fails).
    virtual std::string Path() const = 0;
    virtual bool Exists() const = 0;
    virtual bool Load(std::string* reason) = 0;
    virtual std::string BuildDate() = 0;
    virtual std::string BuildTime() = 0;
    virtual std::vector<std::string> Serials() = 0;
    /// Null when the board does not open.
    virtual std::unique_ptr<FpgaDevice> Open(const std::string& serial) = 0;
};

}  // namespace brennot::recording
