#pragma once
// A source's camera: connection, image mode and capture.

#include <memory>
#include <string>

#include "engine/sources/CameraBackend.h"
#include "engine/frames/CameraFrame.h"
#include "engine/sources/CameraList.h"

namespace brennot {

/// The camera of one camera source. Created by the source when it is first
/// opened as a camera; it connects to the camera that CameraList keeps for
/// the source's slot, sets the model's image mode and owns the connection
/// until the source is destroyed. A device whose connection failed stays
/// without a connection and every camera operation does nothing.
///
/// Threading: every operation runs on the user-interface thread; while it
/// captures, the backend calls the image callback on its own thread.
class CameraDevice {
public:
    static constexpr int kDefaultFrameRate = 30;
    static constexpr int kImageWidth = 640;
    static constexpr int kImageHeight = 480;
    /// Cameras in slots above this capture nothing.
    static constexpr int kMaxCaptureIndex = 3;

    CameraDevice() = default;
    ~CameraDevice();
    CameraDevice(const CameraDevice&) = delete;
    CameraDevice& operator=(const CameraDevice&) = delete;

    void SetIndex(int index);
    int GetIndex() const { return index_; }
    void SetProcessingMode(int mode) { processingMode_ = mode; }
    void SetCameraCount(int count) { cameraCount_ = count; }

    /// Connects to the camera of this slot; allocates the slot's frame
    /// buffer (by model). False when the camera is not usable.
    bool Connect(CameraBackend& bus, const CameraList& list, CameraFrame& record);
    /// The virtual photometry camera of slot 3 (no connection of its own).
    bool ConnectVirtual(const CameraList& list, CameraFrame& record);
    /// Sets the model's image mode; false when the camera refuses it.
    bool ConfigureImageMode();
    /// Frame rate bounds and image size of a freshly opened camera.
    void ApplyDefaults(const CameraList& list);

    /// Starts capture into `callback` (nothing without a connection or for
    /// a slot above kMaxCaptureIndex).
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

    int GetFrameRate() const { return frameRate_; }
    void SetFrameRate(int fps) { frameRate_ = fps; }
    int GetMaxFrameRate() const { return maxFrameRate_; }
    void SetMaxFrameRate(int fps) { maxFrameRate_ = fps; }
    int GetImageWidth() const { return imageWidth_; }
    int GetImageHeight() const { return imageHeight_; }
    /// Size of the raw images the camera delivers (the photometry camera's
    /// raw image is larger than the frame).
    int GetRawWidth() const { return rawWidth_; }
    int GetRawHeight() const { return rawHeight_; }

private:
    bool ConfigureMode(int mode, std::uint32_t pixelFormat, bool largest);

    int index_ = 0;
    int processingMode_ = 7;
    std::unique_ptr<CameraConnection> connection_;
    int cameraCount_ = 0;
    std::string modelName_;
    int serialNumber_ = 0;
    int frameRate_ = kDefaultFrameRate;
    int maxFrameRate_ = 60;
    int imageWidth_ = kImageWidth;
    int imageHeight_ = kImageHeight;
    int rawWidth_ = kImageWidth;
    int rawHeight_ = kImageHeight;
    bool capturing_ = false;
};

}  // namespace brennot
