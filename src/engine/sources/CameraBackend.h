#pragma once
// The camera layer's view of a camera bus and its cameras. A backend (the
// simulated one, or a real camera library) implements it; CameraDevice and
// EnumerateCameras use nothing else.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/frames/CameraTimeStamp.h"

namespace brennot {

/// Pixel-format bits of an image mode.
inline constexpr std::uint32_t kPixelFormatRaw8 = 0x00400000u;
inline constexpr std::uint32_t kPixelFormatMono8 = 0x80000000u;

/// Model and serial number a camera reports.
struct CameraInfo {
    std::string modelName;
    int serialNumber = 0;
};

/// What an image mode offers.
struct ImageModeInfo {
    bool supported = false;
    int maxWidth = 0;
    int maxHeight = 0;
    std::uint32_t pixelFormats = 0;
};

/// An image mode to set.
struct ImageModeSettings {
    int mode = 0;
    std::uint32_t pixelFormat = 0;
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
};

/// One delivered image: rows x columns bytes, one byte per pixel, with the
/// time stamp, frame counter and GPIO pin state the camera embeds.
struct CameraImage {
    const std::uint8_t* data = nullptr;
    int rows = 0;
    int columns = 0;
    CameraTimeStamp timeStamp;
    std::uint32_t frameCounter = 0;
    std::uint32_t gpioPinState = 0;
};

/// Called on a thread of the backend for every image while capturing.
using CameraImageCallback = std::function<void(const CameraImage&)>;

/// A connected camera. Capture callbacks run on a backend thread; every
/// other call is made from the user-interface thread. StopCapture returns
/// only when no callback runs any more.
class CameraConnection {
public:
    virtual ~CameraConnection() = default;
    virtual bool GetCameraInfo(CameraInfo* info) = 0;
    virtual bool GetImageModeInfo(int mode, ImageModeInfo* info) = 0;
    /// Validates and sets the image mode; false when the camera refuses it.
    virtual bool SetImageMode(const ImageModeSettings& settings) = 0;
    virtual bool StartCapture(CameraImageCallback callback) = 0;
    virtual void StopCapture() = 0;
    virtual void Disconnect() = 0;
};

/// A camera bus: how many cameras it has and a connection to each.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    /// Number of cameras on the bus; nothing when the bus cannot be asked.
    virtual std::optional<int> CameraCount() = 0;
    /// Connects to the camera at `busIndex`; null when that fails.
    virtual std::unique_ptr<CameraConnection> Connect(int busIndex) = 0;
};

}  // namespace brennot
