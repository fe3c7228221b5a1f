#pragma once
// A source's camera: connection, image mode and capture.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sources/CameraBackend.h"
#include "engine/frames/CameraFrame.h"
#include "engine/frames/ProcessingMode.h"
#include "engine/sources/CameraList.h"
#include "engine/sources/CameraSettingsRecord.h"

namespace brennot {

/// The camera of one camera source. Created by the source when it is first
/// opened as a camera; it connects to the camera that CameraList keeps for
/// the source's slot, sets the model's image mode and owns the connection
/// until the source is destroyed. A device whose connection failed stays
/// without a connection and every camera operation does nothing.
///
/// A failed camera call skips its step and is logged with the camera's
/// model and serial number.
///
/// Threading: every operation runs on the user-interface thread; while it
/// captures, the backend calls the image callback on its own thread.
class CameraDevice {
public:
    static constexpr int kDefaultFrameRate = 30;
    static constexpr int kImageWidth = 640;
    static constexpr int kImageHeight = 480;
    /// Cameras of the known models in slots above this capture nothing.
    static constexpr int kMaxCaptureIndex = 3;
    /// User buffers of a Firefly MV: 30 images of 640 x 480 bytes.
    static constexpr int kUserBufferCount = 30;
    static constexpr int kUserBufferImageBytes = 640 * 480;
    /// Exposure left free for the sensor's read-out when the shutter is
    /// bounded by the frame period (milliseconds).
    static constexpr float kReadoutMarginMs = 0.5f;

    CameraDevice() = default;
    ~CameraDevice();
    CameraDevice(const CameraDevice&) = delete;
    CameraDevice& operator=(const CameraDevice&) = delete;

    /// The source's frame size, which the image mode asks the camera for
    /// (640 x 480 until set): a model's own mode up to its largest image, a
    /// GenICam camera's image when it offers that size.
    void SetFrameSize(int width, int height);
    void SetIndex(int index);
    int GetIndex() const { return index_; }
    void SetProcessingMode(ProcessingMode mode) { processingMode_ = mode; }
    void SetCameraCount(int count) { cameraCount_ = count; }

    /// Connects to the camera of this slot; allocates the slot's frame
    /// buffer (by model). False when the camera is not usable.
    bool Connect(CameraBackend& bus, const CameraList& list, CameraFrame& record);
    /// The virtual photometry camera of slot 3 (no connection of its own).
    bool ConnectVirtual(const CameraList& list, CameraFrame& record);
    /// Sets the model's image mode; false when the camera refuses it.
    bool ConfigureImageMode();
    /// External trigger on GPIO 0 (polarity 1) and the trigger registers.
    void ConfigureTrigger();
    /// Frame rate bounds, property modes, image size, brightness, white
    /// balance, gain, shutter limit and embedded image information of a
    /// freshly opened (or reset) camera.
    void ApplyDefaults(const CameraList& list);
    void InitProperties();
    /// The settings a settings file keeps for the camera.
    void ApplySettings(const CameraSettingsRecord& record, const CameraList& list);
    /// Programs the running camera with the properties of `record` (gain,
    /// automatic brightness, brightness, white balance when `whiteBalance`,
    /// shutter); its frame rate is not touched.
    void ProgramProperties(const CameraSettingsRecord& record, bool whiteBalance);
    /// The properties as the camera has them now, with the device's frame
    /// rate: what a settings file saves for it.
    CameraSettingsRecord ReadSettings();

    // Properties. Readers give 0 (false) when the camera cannot be read;
    // writers do nothing then.
    int GetBrightness();
    bool IsAutoBrightness();
    int GetGain();
    float GetShutter();
    int GetWhiteBalanceRed();
    int GetWhiteBalanceBlue();
    int GetBrightnessMin();
    int GetBrightnessMax();
    int GetGainMin();
    int GetGainMax();
    int GetWhiteBalanceMin();
    int GetWhiteBalanceMax();
    float GetShutterMin();
    /// The longest shutter the program allows for this camera (ms).
    float GetShutterLimit() const;
    void SetBrightness(int value);
    void SetAutoBrightness(bool on);
    void SetGain(int value);
    void SetShutter(float ms);
    void SetWhiteBalance(int red, int blue);
    void SetWhiteBalanceRed(int red);
    void SetWhiteBalanceBlue(int blue);
    /// Tells a GenICam camera the frame rate (nothing for the known models).
    void WriteFrameRate();
    /// Bounds the shutter by the model's limit (`useLimit`) or by the frame
    /// period.
    void ApplyShutterLimit(bool useLimit);
    /// The strobe output of a GPIO pin during recordings.
    void EnableStrobe(int pin);
    void DisableStrobe(int pin);
    /// Switches the strobe of `pin` with capture stopped around the change
    /// and started again into the same callback (when it was capturing).
    void SwitchStrobeAroundCapture(int pin, bool on);

    /// Starts capture into `callback` (nothing without a connection or for
    /// a known model in a slot above kMaxCaptureIndex).
    bool StartCapture(CameraImageCallback callback);
    bool StartCaptureUnlessDeferred(bool deferred, CameraImageCallback callback);
    void StopCapture();
    bool IsCapturing() const { return capturing_; }
    /// Stops capture and disconnects.
    void Release();

    bool HasConnection() const { return connection_ != nullptr; }
    const std::string& GetModelName() const { return modelName_; }
    int GetSerialNumber() const { return serialNumber_; }
    bool IsFireflyMvColor() const;
    bool IsFireflyMvMono() const;
    bool IsFireflyMv() const { return IsFireflyMvColor() || IsFireflyMvMono(); }
    bool IsGrasshopper3() const;
    bool IsVirtualGrasshopper3() const;
    /// A GenICam camera of a model not known by name.
    bool IsGenICam() const { return genicam_; }
    /// Colour pattern of a GenICam camera's raw images (None: grey).
    BayerPattern GetRawPattern() const { return rawPattern_; }
    /// A GenICam camera delivering packed 4:2:2 colour (2 bytes a pixel).
    bool IsPackedColour() const { return packedColour_; }
    bool HasUserBuffers() const { return userBuffers_; }
    std::size_t UserBufferBytes() const { return userBufferMemory_.size(); }

    int GetFrameRate() const { return frameRate_; }
    void SetFrameRate(int fps) { frameRate_ = fps; }
    int GetMaxFrameRate() const { return maxFrameRate_; }
    void SetMaxFrameRate(int fps) { maxFrameRate_ = fps; }
    /// The frame rates the camera is offered, slowest first: those of the
    /// program's list up to its highest rate. The box gives any of them
    /// (its period is whole microseconds), a camera that runs free takes it.
    std::vector<int> OfferedFrameRates() const;
    int GetImageWidth() const { return imageWidth_; }
    int GetImageHeight() const { return imageHeight_; }
    /// Size of the raw images the camera delivers (the photometry camera's
    /// raw image is larger than the frame).
    int GetRawWidth() const { return rawWidth_; }
    int GetRawHeight() const { return rawHeight_; }

private:
    bool ConfigureMode(int mode, std::uint32_t pixelFormat, bool largest);
    bool ConfigureGenICam();
    void SetUpUserBuffers(int packetBytes);
    void DropUserBuffers();
    bool ReadProperty(CameraPropertyType type, CameraProperty* property, CameraPropertyInfo* info);
    void WriteProperty(const CameraProperty& property);
    int ReadIntProperty(CameraPropertyType type);
    /// A whole value into a property: its absolute value where the camera
    /// takes one, else its first raw value (a negative value as 0).
    void WriteIntProperty(CameraPropertyType type, int value);
    /// Reads a property the camera has, lets `edit`(property, info) change
    /// it and writes it back; nothing for a property the camera lacks.
    template <class Edit>
    void EditProperty(CameraPropertyType type, Edit&& edit);
    /// Reads the strobe of `pin`, lets `edit` change it and writes it back
    /// (`switching` names the write in the log); nothing when it cannot be read.
    template <class Edit>
    void EditStrobe(int pin, const char* switching, Edit&& edit);
    int RangeBound(CameraPropertyType type, bool upper);
    float FramePeriodMs() const;
    /// Logs a failed camera call; returns `ok`.
    bool Check(bool ok, const char* operation) const;

    int index_ = 0;
    ProcessingMode processingMode_ = ProcessingMode::kStandard;
    std::unique_ptr<CameraConnection> connection_;
    int cameraCount_ = 0;
    std::string modelName_;
    int serialNumber_ = 0;
    int frameRate_ = kDefaultFrameRate;
    int maxFrameRate_ = 60;
    int frameWidth_ = kImageWidth;
    int frameHeight_ = kImageHeight;
    int imageWidth_ = kImageWidth;
    int imageHeight_ = kImageHeight;
    int rawWidth_ = kImageWidth;
    int rawHeight_ = kImageHeight;
    bool capturing_ = false;
    CameraImageCallback callback_;  // of the running capture, for a restart
    bool genicam_ = false;
    BayerPattern rawPattern_ = BayerPattern::kNone;
    bool packedColour_ = false;
    bool userBuffers_ = false;
    AlignedBuffer userBufferMemory_;
};

}  // namespace brennot
