#pragma once
// The camera layer's view of a camera bus and its cameras. A backend (the
// simulated one, or a real camera library) implements it; CameraDevice and
// EnumerateCameras use nothing else.

#include <cstddef>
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
/// Packed 4:2:2 colour, U Y0 V Y1 (2 bytes per pixel).
inline constexpr std::uint32_t kPixelFormatYuv422 = 0x20000000u;

/// Model and serial number a camera reports. `genicam` marks a camera of
/// the generic GenICam kind: any model name, size and pixel format.
struct CameraInfo {
    std::string modelName;
    int serialNumber = 0;
    bool genicam = false;
};

/// Camera property kinds (numbered as the property records store them).
enum class CameraPropertyType : int {
    kBrightness = 0,
    kWhiteBalance = 3,
    kShutter = 12,
    kGain = 13,
    kFrameRate = 16,
    kUnspecified = 18,
};

/// A camera property's current setting. White balance keeps red in value A
/// and blue in value B; the shutter's absolute value is in milliseconds.
struct CameraProperty {
    CameraPropertyType type = CameraPropertyType::kUnspecified;
    bool present = false;
    bool absoluteControl = false;
    bool onOff = false;
    bool autoMode = false;
    std::uint32_t valueA = 0;
    std::uint32_t valueB = 0;
    float absValue = 0.0f;
};

/// What a camera property offers.
struct CameraPropertyInfo {
    CameraPropertyType type = CameraPropertyType::kUnspecified;
    bool present = false;
    bool autoSupported = false;
    bool onOffSupported = false;
    bool absValueSupported = false;
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    float absMin = 0.0f;
    float absMax = 0.0f;
};

/// How the camera takes an image: on a pulse at GPIO pin `source`
/// (polarity 1 = rising edge) when on, free-running when off.
struct CameraTriggerMode {
    bool onOff = false;
    int polarity = 0;
    int source = 0;
    int mode = 0;
    int parameter = 0;
};

/// The strobe output of one GPIO pin (delay and duration in milliseconds).
struct CameraStrobe {
    int source = 0;
    bool onOff = false;
    int polarity = 0;
    float delay = 0.0f;
    float duration = 0.0f;
};

/// Which values the camera embeds into each image.
struct EmbeddedImageInfo {
    struct Item {
        bool available = false;
        bool onOff = false;
    };
    Item timeStamp, gain, shutter, brightness, exposure, whiteBalance, frameCounter, strobePattern, gpioPinState,
        roiPosition;
};

/// Capture settings of a camera.
struct CaptureConfiguration {
    int imageNotifications = 1;
};

/// Colour pattern of a raw 8-bit sensor, named by its first two rows.
enum class BayerPattern : int { kNone = 0, kRGGB = 1, kGRBG = 2, kGBRG = 3, kBGGR = 4 };

/// What an image mode offers.
struct ImageModeInfo {
    bool supported = false;
    int maxWidth = 0;
    int maxHeight = 0;
    std::uint32_t pixelFormats = 0;
    /// Pattern of the raw 8-bit format, when the camera tells it.
    BayerPattern rawPattern = BayerPattern::kNone;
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

/// One delivered image: rows x columns pixels of `bytesPerPixel` bytes
/// (1 for grey and colour patterns, 2 for packed 4:2:2 colour), with the
/// time stamp, frame counter and GPIO pin state the camera embeds.
struct CameraImage {
    const std::uint8_t* data = nullptr;
    int rows = 0;
    int columns = 0;
    int bytesPerPixel = 1;
    CameraTimeStamp timeStamp;
    std::uint32_t frameCounter = 0;
    std::uint32_t gpioPinState = 0;
};

/// Called on a thread of the backend for every image while capturing.
using CameraImageCallback = std::function<void(const CameraImage&)>;

/// A connected camera. Capture callbacks run on a backend thread; every
/// other call is made from the user-interface thread, also while the camera
/// captures. StopCapture returns only when no callback runs any more.
///
/// Every call returns false when the camera refuses it or lacks what it
/// asks for; the defaults below are those of a camera that has nothing
/// beyond image modes and capture.
class CameraConnection {
public:
    virtual ~CameraConnection() = default;
    virtual bool GetCameraInfo(CameraInfo* info) = 0;
    /// The fixed 640 x 480 8-bit video mode at the given rate code (used
    /// while the bus is enumerated).
    virtual bool SetVideoModeAndFrameRate(int /*videoMode*/, int /*frameRate*/) { return false; }
    virtual bool GetImageModeInfo(int mode, ImageModeInfo* info) = 0;
    /// Checks an image mode; on success gives the recommended bytes per
    /// packet of the camera's transfer.
    virtual bool ValidateImageMode(const ImageModeSettings& settings, int* packetBytes)
    {
        if (packetBytes) *packetBytes = settings.width * settings.height;
        return settings.width > 0 && settings.height > 0;
    }
    /// Sets the image mode; false when the camera refuses it.
    virtual bool SetImageMode(const ImageModeSettings& settings) = 0;
    virtual bool SetConfiguration(const CaptureConfiguration& /*config*/) { return false; }
    /// Captures into `count` buffers of `bytesPerImage` bytes at `memory`
    /// (owned by the caller, which keeps it until the buffers are dropped
    /// with null, 0, 0).
    virtual bool SetUserBuffers(std::uint8_t* /*memory*/, std::size_t /*bytesPerImage*/, int /*count*/)
    {
        return false;
    }

    virtual bool GetPropertyInfo(CameraPropertyInfo* /*info*/) { return false; }
    /// Reads the property named by `property->type`.
    virtual bool GetProperty(CameraProperty* /*property*/) { return false; }
    virtual bool SetProperty(const CameraProperty& /*property*/) { return false; }
    virtual bool GetTriggerMode(CameraTriggerMode* /*mode*/) { return false; }
    virtual bool SetTriggerMode(const CameraTriggerMode& /*mode*/) { return false; }
    virtual bool WriteRegister(std::uint32_t /*address*/, std::uint32_t /*value*/) { return false; }
    /// Reads the strobe of the pin named by `strobe->source`.
    virtual bool GetStrobe(CameraStrobe* /*strobe*/) { return false; }
    virtual bool SetStrobe(const CameraStrobe& /*strobe*/) { return false; }
    virtual bool GetEmbeddedImageInfo(EmbeddedImageInfo* /*info*/) { return false; }
    virtual bool SetEmbeddedImageInfo(const EmbeddedImageInfo& /*info*/) { return false; }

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

    /// The bus count as connections use it: asked until the bus reports a
    /// camera, then kept (a camera plugged in later is found at the next
    /// start of the program).
    int CachedCameraCount()
    {
        if (cachedCount_ <= 0) cachedCount_ = CameraCount().value_or(0);
        return cachedCount_;
    }

private:
    int cachedCount_ = 0;
};

}  // namespace brennot
