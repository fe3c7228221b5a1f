#include "engine/sources/CameraDevice.h"

#include <algorithm>

#include "engine/sources/CameraModels.h"

namespace brennot {

CameraDevice::~CameraDevice() { Release(); }

void CameraDevice::SetIndex(int index)
{
    index_ = index;
    connection_.reset();
}

bool CameraDevice::Connect(CameraBackend& bus, const CameraList& list, CameraFrame& record)
{
    const std::optional<int> count = bus.CameraCount();
    if (!count || *count <= 0) return false;
    const CameraList::Key key = list.CameraKey(index_);
    if (key.busIndex < 0) return false;
    std::unique_ptr<CameraConnection> camera = bus.Connect(key.busIndex);
    if (!camera) return false;
    CameraInfo info;
    if (!camera->GetCameraInfo(&info)) {
        camera->Disconnect();
        return false;
    }
    modelName_ = info.modelName;
    serialNumber_ = info.serialNumber;
    if (processingMode_ != 7) {
        camera->Disconnect();
        return false;
    }
    if (IsFireflyMvModel(modelName_)) {
        record.image.Allocate(kFireflyMvBufferBytes);
    } else if (modelName_ == kGrasshopper3) {
        record.image.Allocate(kGrasshopper3BufferBytes);
    } else {
        camera->Disconnect();
        return false;
    }
    connection_ = std::move(camera);
    return true;
}

bool CameraDevice::ConnectVirtual(const CameraList& list, CameraFrame& record)
{
    if (list.GetFourthMember() != 2 || index_ != 3 || processingMode_ != 7) return false;
    modelName_ = std::string(kVirtualGrasshopper3);
    serialNumber_ = kVirtualCameraSerial;
    maxFrameRate_ = 60;
    rawWidth_ = 960;
    rawHeight_ = 600;
    record.image.Allocate(kGrasshopper3BufferBytes);
    return true;
}

bool CameraDevice::ConfigureMode(int mode, std::uint32_t pixelFormat, bool largest)
{
    if (!connection_) return false;
    CameraInfo info;
    if (!connection_->GetCameraInfo(&info)) return false;
    ImageModeInfo modeInfo;
    if (!connection_->GetImageModeInfo(mode, &modeInfo) || !modeInfo.supported ||
        (modeInfo.pixelFormats & pixelFormat) == 0)
        return false;
    ImageModeSettings settings;
    settings.mode = mode;
    settings.pixelFormat = pixelFormat;
    settings.width = largest ? modeInfo.maxWidth : kImageWidth;
    settings.height = largest ? modeInfo.maxHeight : kImageHeight;
    if (!connection_->SetImageMode(settings)) return false;
    rawWidth_ = settings.width;
    rawHeight_ = settings.height;
    return true;
}

bool CameraDevice::ConfigureImageMode()
{
    if (IsFireflyMvColor()) return ConfigureMode(0, kPixelFormatRaw8, false);
    if (IsFireflyMvMono()) return ConfigureMode(0, kPixelFormatMono8, false);
    if (IsGrasshopper3()) return ConfigureMode(1, kPixelFormatMono8, true);
    return false;
}

void CameraDevice::ApplyDefaults(const CameraList& list)
{
    maxFrameRate_ = list.GetMaxFrameRate();
    frameRate_ = std::min(frameRate_, maxFrameRate_);
    if (!connection_) return;
    imageWidth_ = kImageWidth;
    imageHeight_ = kImageHeight;
    // TODO(camera properties): brightness, gain, white balance, shutter
    // limit and the embedded image information.
}

bool CameraDevice::StartCapture(CameraImageCallback callback)
{
    capturing_ = true;
    // Live capture serves the first four camera slots only.
    if (!connection_ || index_ > kMaxCaptureIndex) return false;
    return connection_->StartCapture(std::move(callback));
}

bool CameraDevice::StartCaptureUnlessDeferred(bool deferred, CameraImageCallback callback)
{
    return deferred ? false : StartCapture(std::move(callback));
}

void CameraDevice::StopCapture()
{
    capturing_ = false;
    if (connection_) connection_->StopCapture();
}

void CameraDevice::Release()
{
    if (!connection_) return;
    connection_->StopCapture();
    connection_->Disconnect();
    connection_.reset();
    capturing_ = false;
}

bool CameraDevice::IsFireflyMvColor() const { return modelName_ == kFireflyMvColor; }
bool CameraDevice::IsFireflyMvMono() const { return modelName_ == kFireflyMvMono; }
bool CameraDevice::IsGrasshopper3() const { return modelName_ == kGrasshopper3; }
bool CameraDevice::IsVirtualGrasshopper3() const { return modelName_ == kVirtualGrasshopper3; }

}  // namespace brennot
