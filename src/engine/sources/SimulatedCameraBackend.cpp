#include "engine/sources/SimulatedCameraBackend.h"

#include <thread>
#include <vector>

#include "engine/channel/EngineConstants.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SyntheticScene.h"

namespace brennot {

namespace {

class SimulatedConnection final : public CameraConnection {
public:
    explicit SimulatedConnection(std::shared_ptr<SimulatedCamera> camera) : camera_(std::move(camera)) {}
    ~SimulatedConnection() override { Disconnect(); }

    bool GetCameraInfo(CameraInfo* info) override
    {
        if (!camera_) return false;
        info->modelName = camera_->description().modelName;
        info->serialNumber = camera_->description().serialNumber;
        return true;
    }
    bool GetImageModeInfo(int mode, ImageModeInfo* info) override
    {
        return camera_ && camera_->GetImageModeInfo(mode, info);
    }
    bool SetImageMode(const ImageModeSettings& settings) override
    {
        return camera_ && camera_->SetImageMode(settings);
    }
    bool StartCapture(CameraImageCallback callback) override
    {
        started_ = camera_ && camera_->StartCapture(std::move(callback));
        return started_;
    }
    void StopCapture() override
    {
        if (camera_ && started_) camera_->StopCapture();
        started_ = false;
    }
    void Disconnect() override
    {
        if (!camera_) return;
        StopCapture();
        camera_.reset();
    }

private:
    std::shared_ptr<SimulatedCamera> camera_;
    bool started_ = false;  // only the connection that started capture stops it
};

}  // namespace

SimulatedCamera::SimulatedCamera(Description description) : description_(std::move(description))
{
    fps_ = description_.framesPerSecond < 1 ? 1 : description_.framesPerSecond;
    if (description_.modelName == kGrasshopper3) {
        width_ = 960;
        height_ = 600;
    }
}

SimulatedCamera::~SimulatedCamera() { StopCapture(); }

bool SimulatedCamera::GetImageModeInfo(int mode, ImageModeInfo* info) const
{
    const std::string& m = description_.modelName;
    *info = ImageModeInfo{};
    if (IsFireflyMvModel(m) && mode == 0) {
        info->supported = true;
        info->maxWidth = 752;
        info->maxHeight = 480;
        info->pixelFormats = m == kFireflyMvColor ? (kPixelFormatRaw8 | kPixelFormatMono8) : kPixelFormatMono8;
    } else if (m == kGrasshopper3 && (mode == 0 || mode == 1)) {
        info->supported = true;
        info->maxWidth = 960;
        info->maxHeight = 600;
        info->pixelFormats = kPixelFormatMono8;
    }
    return true;
}

bool SimulatedCamera::SetImageMode(const ImageModeSettings& settings)
{
    ImageModeInfo info;
    GetImageModeInfo(settings.mode, &info);
    if (!info.supported || (info.pixelFormats & settings.pixelFormat) == 0 || settings.width < 1 ||
        settings.height < 1 || settings.width + settings.offsetX > info.maxWidth ||
        settings.height + settings.offsetY > info.maxHeight)
        return false;
    if (capturing_) return false;
    width_ = settings.width;
    height_ = settings.height;
    return true;
}

bool SimulatedCamera::StartCapture(CameraImageCallback callback)
{
    std::lock_guard guard(captureMutex_);
    if (capturing_) return false;
    callback_ = std::move(callback);
    stop_ = false;
    capturing_ = true;
    if (!thread_.start("sim-camera", [this] { Run(); }, platform::ThreadPriority::AboveNormal)) {
        capturing_ = false;
        return false;
    }
    return true;
}

void SimulatedCamera::StopCapture()
{
    std::lock_guard guard(captureMutex_);
    stop_ = true;
    thread_.join();
    capturing_ = false;
    callback_ = nullptr;
}

std::uint32_t SimulatedCamera::GpioWord(std::uint32_t counter) const
{
    std::uint32_t word = 0;
    if (description_.alternateChannelBit && (counter & 1u)) word |= kGpioStrobeBit;
    if (triggerLine_) word |= kGpioTriggerBit;
    return word;
}

void SimulatedCamera::Run()
{
    using clock = std::chrono::steady_clock;
    const int w = width_;
    const int h = height_;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::uint32_t counter = description_.firstCounter;
    auto next = clock::now();
    while (!stop_) {
        const int fps = fps_;
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
        // Sleep in short steps so that StopCapture returns promptly.
        while (!stop_ && clock::now() < next) {
            const auto left = next - clock::now();
            std::this_thread::sleep_for(left < std::chrono::milliseconds(20) ? left : std::chrono::milliseconds(20));
        }
        if (stop_) break;
        if (silent_) {
            next = clock::now();
            continue;
        }
        DrawSyntheticGrayFrame(image.data(), w, h, static_cast<std::size_t>(w), counter);
        CameraImage frame;
        frame.data = image.data();
        frame.rows = h;
        frame.columns = w;
        frame.frameCounter = counter;
        frame.gpioPinState = GpioWord(counter);
        const std::uint64_t micros = static_cast<std::uint64_t>(counter) * 1000000ull / static_cast<std::uint64_t>(fps);
        frame.timeStamp.seconds = static_cast<std::int64_t>(micros / 1000000ull);
        frame.timeStamp.microSeconds = static_cast<std::uint32_t>(micros % 1000000ull);
        frame.timeStamp.cycleSeconds = static_cast<std::uint32_t>(frame.timeStamp.seconds % 128);
        frame.timeStamp.cycleCount = frame.timeStamp.microSeconds / 125u;
        callback_(frame);
        delivered_.fetch_add(1);
        ++counter;
    }
}

int SimulatedCameraBackend::AddCamera(SimulatedCamera::Description description)
{
    cameras_.push_back(std::make_shared<SimulatedCamera>(std::move(description)));
    return static_cast<int>(cameras_.size()) - 1;
}

std::optional<int> SimulatedCameraBackend::CameraCount()
{
    if (busFailure_) return std::nullopt;
    return static_cast<int>(cameras_.size());
}

std::unique_ptr<CameraConnection> SimulatedCameraBackend::Connect(int busIndex)
{
    if (busIndex < 0 || busIndex >= static_cast<int>(cameras_.size())) return nullptr;
    const auto& camera = cameras_[static_cast<std::size_t>(busIndex)];
    if (camera->description().failsToConnect) return nullptr;
    return std::make_unique<SimulatedConnection>(camera);
}

}  // namespace brennot
