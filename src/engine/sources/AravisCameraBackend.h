#pragma once
// GenICam cameras (USB3 Vision, GigE Vision) through the Aravis library.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sources/CameraBackend.h"

namespace brennot {

/// Which camera interfaces discovery looks at.
struct AravisDiscoverySettings {
    bool usb3Vision = true;
    /// Discovery on GigE Vision broadcasts on every network interface: only
    /// when the lab asks for it.
    bool gigEVision = false;
    /// Aravis's in-process simulated camera (tests, demonstrations).
    bool fakeCamera = false;
    /// The simulated camera is listed this many times, each connection a
    /// camera of its own (serial numbers 1, 2, ...).
    int fakeCameraCopies = 1;
    /// The cameras run free at the frame rate instead of waiting for a
    /// trigger pulse on their input line (a rig without a trigger box).
    bool freeRunning = false;
};

/// The camera bus of every GenICam camera Aravis finds on the enabled
/// interfaces. The camera operations map onto the standard GenICam
/// features: Width, Height, OffsetX/Y, PixelFormat, AcquisitionFrameRate,
/// ExposureTime, Gain, BlackLevel, BalanceRatio, TriggerMode/Source/
/// Activation, LineSelector/Mode/Source/Inverter for the strobe, and
/// ChunkModeActive/ChunkSelector/ChunkEnable for the embedded time stamp,
/// frame counter and line status (LineStatusAll read with each image when
/// the image carries no line status). What a camera lacks is logged once when
/// it is connected, and the operations that need it fail.
///
/// Aravis keeps the enabled interfaces process-wide: the last backend
/// constructed decides them.
///
/// Threading: the bus and the connections' control calls are made from the
/// user-interface thread; each capturing connection runs one thread that
/// takes the camera's buffers and calls the image callback.
class AravisCameraBackend : public CameraBackend {
public:
    explicit AravisCameraBackend(AravisDiscoverySettings settings = {});
    ~AravisCameraBackend() override;

    /// Looks for cameras again (the first call of CameraCount does it).
    void UpdateDeviceList();

    std::optional<int> CameraCount() override;
    std::unique_ptr<CameraConnection> Connect(int busIndex) override;

    /// Serial number of a camera as the program keeps it: the number the
    /// camera reports, or a stable number made from a serial with letters.
    static int SerialNumberFromText(const std::string& serial);
    /// A frame's GPIO word from the camera's LineStatusAll (bit n = Line n):
    /// Line0 to Line3 become bits 31 to 28, as the other cameras embed their
    /// pins, so that Line2 carries the trigger state (bit 29) and Line3 the
    /// strobe or channel select (bit 28).
    static std::uint32_t GpioWordFromLineStatus(std::int64_t lines);

private:
    struct Entry {
        std::string deviceId;
        int serialNumber = 0;
    };
    AravisDiscoverySettings settings_;
    std::vector<Entry> entries_;
    bool listed_ = false;
};

}  // namespace brennot
