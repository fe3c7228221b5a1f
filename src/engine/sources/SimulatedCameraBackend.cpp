/*
 * Stands in for real cameras: each simulated camera draws its own grey pictures and hands them to
 * an image callback from a thread of its own. The backend owns the cameras by bus index, and
 * Connect wraps one in a connection that passes calls on to it. Settings made through a connection
 * are mostly just recorded and read back with State; picture size, pixel format and frame rate
 * also shape the frames. The image mode has to be set before StartCapture, since it is refused
 * during capture. stateMutex_ guards the recorded settings, captureMutex_ the start and stop of
 * the thread, stepMutex_ the counting of released and delivered frames.
 */
#include "engine/sources/SimulatedCameraBackend.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/channel/EngineConstants.h"
#include "engine/sources/CameraModels.h"
#include "engine/sources/SyntheticScene.h"

namespace brennot {

namespace {

// One user's handle on a shared camera. The camera's settings outlive the connection, so a later
// connection to the same camera finds them as they were left. After Disconnect the pointer is null
// and the calls that report success return false.
class SimulatedConnection final : public CameraConnection {
public:
    explicit SimulatedConnection(std::shared_ptr<SimulatedCamera> camera) : camera_(std::move(camera)) {}
    ~SimulatedConnection() override { Disconnect(); }

    bool GetCameraInfo(CameraInfo* info) override
    {
        if (!camera_) return false;
        info->modelName = camera_->GetDescription().modelName;
        info->serialNumber = camera_->GetDescription().serialNumber;
        info->genicam = camera_->GetDescription().genicam;
        return true;
    }
    bool SetVideoModeAndFrameRate(int mode, int rate) override
    {
        return camera_ && camera_->SetVideoModeAndFrameRate(mode, rate);
    }
    bool ValidateImageMode(const ImageModeSettings& settings, int* packetBytes) override
    {
        // Checks the mode and the size only and changes nothing in the camera. Offsets and the
        // pixel format are checked by SetImageMode, so a true here does not promise that
        // SetImageMode will accept the same settings.
        if (!camera_ || camera_->Fails("mode")) return false;
        ImageModeInfo info;
        camera_->GetImageModeInfo(settings.mode, &info);
        if (!info.supported || settings.width < 1 || settings.height < 1 || settings.width > info.maxWidth ||
            settings.height > info.maxHeight)
            return false;
        if (packetBytes) *packetBytes = camera_->GetDescription().packetBytes;
        return true;
    }
    bool SetConfiguration(const CaptureConfiguration& config) override
    {
        return camera_ && camera_->SetConfiguration(config);
    }
    bool SetUserBuffers(std::uint8_t* memory, std::size_t bytesPerImage, int count) override
    {
        if (!camera_) return false;
        // Only the numbers reach the camera, not the memory itself: the images always come from
        // buffers that Run allocates. Null memory is recorded as 0 buffers of 0 bytes.
        return camera_->SetUserBuffers(memory ? bytesPerImage : 0, memory ? count : 0);
    }
    bool GetPropertyInfo(CameraPropertyInfo* info) override { return camera_ && camera_->GetPropertyInfo(info); }
    bool GetProperty(CameraProperty* property) override { return camera_ && camera_->GetProperty(property); }
    bool SetProperty(const CameraProperty& property) override { return camera_ && camera_->SetProperty(property); }
    bool GetTriggerMode(CameraTriggerMode* mode) override { return camera_ && camera_->GetTriggerMode(mode); }
    bool SetTriggerMode(const CameraTriggerMode& mode) override { return camera_ && camera_->SetTriggerMode(mode); }
    bool WriteRegister(std::uint32_t address, std::uint32_t value) override
    {
        return camera_ && camera_->WriteRegister(address, value);
    }
    bool GetStrobe(CameraStrobe* strobe) override { return camera_ && camera_->GetStrobe(strobe); }
    bool SetStrobe(const CameraStrobe& strobe) override { return camera_ && camera_->SetStrobe(strobe); }
    bool GetEmbeddedImageInfo(EmbeddedImageInfo* info) override
    {
        return camera_ && camera_->GetEmbeddedImageInfo(info);
    }
    bool SetEmbeddedImageInfo(const EmbeddedImageInfo& info) override
    {
        return camera_ && camera_->SetEmbeddedImageInfo(info);
    }
    bool GetImageModeInfo(int mode, ImageModeInfo* info) override
    {
        return camera_ && camera_->GetImageModeInfo(mode, info);
    }
    bool SetImageMode(const ImageModeSettings& settings) override { return camera_ && camera_->SetImageMode(settings); }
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
        // Capture has to end while the pointer is still set, because StopCapture does nothing
        // without a camera. This also makes a second Disconnect, such as the destructor's,
        // harmless.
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
    // Run divides by the rate, both for the frame period and for the time stamps, so it must never
    // be below 1. SetProperty keeps the same lower bound.
    fps_ = description_.framesPerSecond < 1 ? 1 : description_.framesPerSecond;
    if (description_.modelName == kGrasshopper3) {
        width_ = 960;
        height_ = 600;
    }
    // The properties entered here are the only ones GetProperty and SetProperty accept; neither
    // adds an entry, so a type missing from this list is refused by both.
    for (CameraPropertyType t :
         {CameraPropertyType::kBrightness, CameraPropertyType::kWhiteBalance, CameraPropertyType::kShutter,
          CameraPropertyType::kGain, CameraPropertyType::kFrameRate}) {
        CameraProperty p;
        p.type = t;
        p.present = true;
        p.autoMode = true;
        settings_.properties[t] = p;
    }
    EmbeddedImageInfo::Item* items[] = {&settings_.embedded.timeStamp,    &settings_.embedded.gain,
                                        &settings_.embedded.shutter,      &settings_.embedded.brightness,
                                        &settings_.embedded.exposure,     &settings_.embedded.whiteBalance,
                                        &settings_.embedded.frameCounter, &settings_.embedded.strobePattern,
                                        &settings_.embedded.gpioPinState, &settings_.embedded.roiPosition};
    for (EmbeddedImageInfo::Item* item : items) *item = {true, true};
}

// Makes the calls of one kind fail until it is called again with false. The kinds looked up here
// are "mode", "property", "trigger", "register", "strobe" and "embedded"; another word is stored
// but changes nothing in these methods. One call with false undoes any number of calls with true.
void SimulatedCamera::FailCalls(const std::string& kind, bool fail)
{
    std::lock_guard guard(stateMutex_);
    if (fail)
        failing_.insert(kind);
    else
        failing_.erase(kind);
}

bool SimulatedCamera::Fails(const std::string& kind) const
{
    std::lock_guard guard(stateMutex_);
    return failing_.count(kind) != 0;
}

// Returns a copy taken under the lock, so the caller can look through it while other threads go on
// changing the settings.
SimulatedCamera::Settings SimulatedCamera::State() const
{
    std::lock_guard guard(stateMutex_);
    return settings_;
}

bool SimulatedCamera::GetPropertyInfo(CameraPropertyInfo* info) const
{
    if (Fails("property")) return false;
    // The requested type arrives in the same structure that the answer overwrites, so it is saved
    // before the reset. Everything else the caller had put there is lost.
    const CameraPropertyType type = info->type;
    *info = CameraPropertyInfo{};
    info->type = type;
    info->present = true;
    info->absValueSupported = description_.absoluteValues;
    switch (type) {
    case CameraPropertyType::kBrightness:
        info->autoSupported = true;
        info->min = 0;
        info->max = 255;
        info->absMin = 0.0f;
        info->absMax = 25.0f;
        break;
    case CameraPropertyType::kGain:
        info->min = 16;
        info->max = 64;
        info->absMin = 0.0f;
        info->absMax = 24.0f;
        break;
    case CameraPropertyType::kShutter:
        info->min = 1;
        info->max = 4095;
        info->absMin = 0.01f;
        info->absMax = 66.6f;
        break;
    case CameraPropertyType::kWhiteBalance:
        // White balance has raw values only.
        info->absValueSupported = false;
        info->onOffSupported = true;
        info->min = 0;
        info->max = 1023;
        break;
    case CameraPropertyType::kFrameRate:
        info->absMin = 1.0f;
        // A GenICam camera offers up to the rate in its description, any other up to 60. The raw
        // range keeps its default values, as only the absolute one is filled in for this property.
        info->absMax = static_cast<float>(description_.genicam ? description_.framesPerSecond : 60);
        break;
    default: info->present = false; return false;
    }
    return true;
}

bool SimulatedCamera::GetProperty(CameraProperty* property) const
{
    std::lock_guard guard(stateMutex_);
    // The set is looked up directly because stateMutex_ is already held here; Fails would lock it
    // a second time. The other methods that hold the lock do the same.
    if (failing_.count("property")) return false;
    const auto it = settings_.properties.find(property->type);
    if (it == settings_.properties.end()) return false;
    *property = it->second;
    return true;
}

bool SimulatedCamera::SetProperty(const CameraProperty& property)
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("property")) return false;
    const auto it = settings_.properties.find(property.type);
    if (it == settings_.properties.end()) return false;
    // The whole property is stored as given, without comparing it with the ranges from
    // GetPropertyInfo. A manual frame rate also sets the pace of a camera that is not stepped:
    // 29.97 rounds to 30, while 0.5 is stored but leaves the pace alone. Run reads the pace for
    // each frame, so a change takes effect during capture.
    it->second = property;
    // A camera that runs free takes the rate it is given; a triggered one
    // takes a frame a pulse whatever its rate says.
    if (property.type == CameraPropertyType::kFrameRate && !property.autoMode && !description_.stepped &&
        property.absValue >= 1.0f)
        fps_ = static_cast<int>(std::lround(property.absValue));
    return true;
}

bool SimulatedCamera::GetTriggerMode(CameraTriggerMode* mode) const
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("trigger")) return false;
    *mode = settings_.trigger;
    return true;
}

bool SimulatedCamera::SetTriggerMode(const CameraTriggerMode& mode)
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("trigger")) return false;
    settings_.trigger = mode;
    return true;
}

bool SimulatedCamera::WriteRegister(std::uint32_t address, std::uint32_t value)
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("register")) return false;
    // Writes are kept in call order, repeated addresses included, and have no other effect on the
    // camera.
    settings_.registerWrites.emplace_back(address, value);
    return true;
}

bool SimulatedCamera::GetStrobe(CameraStrobe* strobe) const
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("strobe") || strobe->source < 0 || strobe->source > 3) return false;
    // The source number is read from the caller's structure. A source from 0 to 3 that was never
    // set still succeeds and answers with fixed default values under its own number.
    const auto it = settings_.strobes.find(strobe->source);
    if (it != settings_.strobes.end())
        *strobe = it->second;
    else
        *strobe = CameraStrobe{strobe->source, false, 0, 0.25f, 0.0f};
    return true;
}

bool SimulatedCamera::SetStrobe(const CameraStrobe& strobe)
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("strobe") || strobe.source < 0 || strobe.source > 3) return false;
    settings_.strobes[strobe.source] = strobe;
    return true;
}

bool SimulatedCamera::GetEmbeddedImageInfo(EmbeddedImageInfo* info) const
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("embedded")) return false;
    *info = settings_.embedded;
    return true;
}

bool SimulatedCamera::SetEmbeddedImageInfo(const EmbeddedImageInfo& info)
{
    std::lock_guard guard(stateMutex_);
    if (failing_.count("embedded")) return false;
    settings_.embedded = info;
    return true;
}

bool SimulatedCamera::SetUserBuffers(std::size_t bytesPerImage, int count)
{
    std::lock_guard guard(stateMutex_);
    settings_.userBufferBytes = bytesPerImage;
    settings_.userBufferCount = count;
    return true;
}

bool SimulatedCamera::SetVideoModeAndFrameRate(int mode, int rate)
{
    std::lock_guard guard(stateMutex_);
    settings_.videoMode = mode;
    settings_.videoFrameRate = rate;
    // The request is recorded even when it is refused, so State shows what was asked of a GenICam
    // camera too.
    return !description_.genicam;
}

bool SimulatedCamera::SetConfiguration(const CaptureConfiguration& config)
{
    std::lock_guard guard(stateMutex_);
    settings_.imageNotifications = config.imageNotifications;
    return true;
}

// Run uses the members of this object, so its thread has to be joined before they are destroyed.
SimulatedCamera::~SimulatedCamera() { StopCapture(); }

namespace {
/// A Firefly MV's whole sensor, its image mode 0's largest picture.
constexpr int kFireflyMvSensorWidth = 752;
constexpr int kFireflyMvSensorHeight = 480;
}  // namespace

bool SimulatedCamera::IsOfferedSize(int width, int height)
{
    // Width and height must match one listed pair together and in this order; a size that merely
    // fits inside a listed one is not offered.
    return std::find(kOfferedSizes.begin(), kOfferedSizes.end(), std::pair{width, height}) != kOfferedSizes.end();
}

// Picks a model that can deliver the size. 640 x 480 fits the Firefly MV sensor and keeps the
// requested rate, clamped; 960 x 600 does not fit and becomes a GenICam camera whose largest
// picture is exactly that size. Both sides must fit, so 700 x 500 becomes a GenICam camera as
// well.
SimulatedCamera::Description SimulatedCamera::MonoCamera(int width, int height, int serialNumber, int framesPerSecond)
{
    Description d;
    d.serialNumber = serialNumber;
    d.framesPerSecond = std::clamp(framesPerSecond, 1, kMaxFramesPerSecond);
    if (width <= kFireflyMvSensorWidth && height <= kFireflyMvSensorHeight) {
        d.modelName = std::string(kFireflyMvMono);
        return d;
    }
    d.modelName = "Simulated GenICam Mono";
    d.genicam = true;
    // A GenICam camera's rate property offers up to its rate: the top one.
    d.framesPerSecond = kMaxFramesPerSecond;
    d.maxWidth = width;
    d.maxHeight = height;
    d.pixelFormats = kPixelFormatMono8;
    return d;
}

// An unknown mode is no error: the call returns true and leaves `supported` at its default, so
// callers must test that field and not the result. It reads nothing but the description and
// therefore takes no lock.
bool SimulatedCamera::GetImageModeInfo(int mode, ImageModeInfo* info) const
{
    const std::string& m = description_.modelName;
    *info = ImageModeInfo{};
    if (IsFireflyMvModel(m) && mode == 0) {
        info->supported = true;
        info->maxWidth = kFireflyMvSensorWidth;
        info->maxHeight = kFireflyMvSensorHeight;
        info->pixelFormats = m == kFireflyMvColor ? (kPixelFormatRaw8 | kPixelFormatMono8) : kPixelFormatMono8;
    } else if (m == kGrasshopper3 && (mode == 0 || mode == 1)) {
        info->supported = true;
        info->maxWidth = 960;
        info->maxHeight = 600;
        info->pixelFormats = kPixelFormatMono8;
    } else if (description_.genicam && mode == 0) {
        info->supported = true;
        info->maxWidth = description_.maxWidth;
        info->maxHeight = description_.maxHeight;
        info->pixelFormats = description_.pixelFormats;
        info->rawPattern = description_.rawPattern;
    }
    return true;
}

bool SimulatedCamera::SetImageMode(const ImageModeSettings& settings)
{
    ImageModeInfo info;
    GetImageModeInfo(settings.mode, &info);
    // The picture must lie within the mode's area with its offset included: with a largest width
    // of 960, a width of 800 is accepted at offset 160 and refused at 161. The pixel format needs
    // at least one bit in common with the formats of the mode.
    if (!info.supported || (info.pixelFormats & settings.pixelFormat) == 0 || settings.width < 1 ||
        settings.height < 1 || settings.width + settings.offsetX > info.maxWidth ||
        settings.height + settings.offsetY > info.maxHeight)
        return false;
    // Run reads the size once and allocates its buffers for it, so the size must not change during
    // capture. Fails locks stateMutex_ itself and is therefore asked before the lock below is
    // taken.
    if (capturing_ || Fails("mode")) return false;
    width_ = settings.width;
    height_ = settings.height;
    std::lock_guard guard(stateMutex_);
    settings_.pixelFormat = settings.pixelFormat;
    return true;
}

bool SimulatedCamera::StartCapture(CameraImageCallback callback)
{
    std::lock_guard guard(captureMutex_);
    if (capturing_) return false;
    // Callback and flags must be in place before the thread starts, as Run uses them at once; a
    // stop flag left over from the last capture would end it before its first frame. When the
    // thread cannot be created, capturing_ is taken back so that a later start is possible.
    callback_ = std::move(callback);
    stop_ = false;
    capturing_ = true;
    if (!thread_.Start(
            "sim-camera", [this] { Run(); }, platform::ThreadPriority::kAboveNormal)) {
        capturing_ = false;
        return false;
    }
    return true;
}

// Adds steps for a stepped camera; a negative number counts as 0. Steps add up and StartCapture
// does not clear them, so steps released before a capture, or left over from the last one, are
// used by the next.
void SimulatedCamera::ReleaseFrames(int frames)
{
    {
        std::lock_guard guard(stepMutex_);
        released_ += static_cast<std::uint64_t>(std::max(frames, 0));
    }
    stepCv_.notify_all();
}

// Waits until `count` frames have been delivered in total and returns false when the time runs out
// first. StartCapture does not reset the total, so after a restart the count must include the
// frames of earlier captures.
bool SimulatedCamera::WaitForDelivered(std::uint64_t count, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(stepMutex_);
    return stepCv_.wait_for(lock, bound, [&] { return delivered_.load() >= count; });
}

// Returns once the thread has ended, so no callback runs afterwards. It must not be called from
// the image callback, nor while holding a lock the callback needs, because the join would then
// wait for itself.
void SimulatedCamera::StopCapture()
{
    {
        std::lock_guard guard(stepMutex_);
        // Set under stepMutex_ so that the change cannot fall between the thread's test of the
        // flag and its going to sleep, where the wake-up would be lost.
        stop_ = true;
    }
    stepCv_.notify_all();
    std::lock_guard guard(captureMutex_);
    // A StartCapture that held captureMutex_ first has cleared the flag again, so it is raised
    // once more before the join.
    stop_ = true;
    thread_.Join();
    capturing_ = false;
    callback_ = nullptr;
}

std::uint32_t SimulatedCamera::GpioWord(std::uint32_t counter) const
{
    std::uint32_t word = 0;
    // With alternateChannelBit set, odd frame counters carry the strobe bit and even ones do not,
    // so consecutive images alternate between two channels.
    if (description_.alternateChannelBit && (counter & 1u)) word |= kGpioStrobeBit;
    if (triggerLine_) word |= kGpioTriggerBit;
    return word;
}

// The capture thread: waits for the next frame's turn, draws it, delivers it and counts it, until
// stop_ is set. The image buffers belong to this thread and are reused for each frame, so a
// callback has to copy the pixels it wants to keep.
void SimulatedCamera::Run()
{
    using clock = std::chrono::steady_clock;
    const int w = width_;
    const int h = height_;
    bool packed = false;
    {
        std::lock_guard guard(stateMutex_);
        packed = settings_.pixelFormat == kPixelFormatYuv422;
    }
    std::vector<std::uint8_t> image(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Packed 4:2:2 colour carries the grey scene as luma with neutral chroma.
    std::vector<std::uint8_t> packedImage(packed ? image.size() * 2 : 0);
    std::uint32_t counter = description_.firstCounter;
    auto next = clock::now();
    while (!stop_) {
        // Read once per round, so that the waiting time and the time stamp of a frame use the same
        // rate.
        const int fps = fps_;
        if (description_.stepped) {
            // The test's clock: one frame per released step.
            std::unique_lock lock(stepMutex_);
            stepCv_.wait(lock, [&] { return stop_.load() || released_ > 0; });
            if (stop_) break;
            --released_;
        } else {
            // The due time moves on by whole periods from the previous due time, not from now, so
            // the time spent drawing and in the callback does not slow the rate. After a slow
            // callback the next frames follow without a wait until the camera has caught up.
            next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            // Sleep in short steps so that StopCapture returns promptly.
            while (!stop_ && clock::now() < next) {
                const auto left = next - clock::now();
                std::this_thread::sleep_for(left < std::chrono::milliseconds(20) ? left
                                                                                 : std::chrono::milliseconds(20));
            }
        }
        if (stop_) break;
        // A silent camera keeps running but delivers nothing. Its counter stands still, so the
        // first frame after the silence follows on from the last one, and moving the due time to
        // now prevents a burst of overdue frames. A stepped camera still uses up its released
        // steps.
        if (silent_) {
            next = clock::now();
            continue;
        }
        if (description_.picture)
            description_.picture->Draw(image.data(), w, h, static_cast<std::size_t>(w), counter);
        else
            DrawSyntheticGrayFrame(image.data(), w, h, static_cast<std::size_t>(w), counter);
        CameraImage frame;
        frame.data = image.data();
        if (packed) {
            // Each pixel becomes two bytes, the neutral chroma value 128 and then the luma. Grey 0
            // to 255 is scaled to 16 to 235: 128 gives 16 + 28032 / 255 = 125.
            for (std::size_t i = 0; i < image.size(); ++i) {
                packedImage[2 * i] = 128;
                packedImage[2 * i + 1] = static_cast<std::uint8_t>(16 + image[i] * 219 / 255);
            }
            frame.data = packedImage.data();
            frame.bytesPerPixel = 2;
        }
        frame.rows = h;
        frame.columns = w;
        frame.frameCounter = counter;
        frame.gpioPinState = GpioWord(counter);
        // Time stamps follow from the counter and the rate, not from the clock, so they are
        // repeatable. Counter 45 at 30 frames a second gives 1500000 microseconds: 1 second,
        // 500000 microseconds and cycle count 4000. The cycle seconds wrap at 128, so second 130
        // reads 2. The product is taken in 64 bits because 32 would overflow from counter 4295 on.
        const std::uint64_t micros = static_cast<std::uint64_t>(counter) * 1000000ull / static_cast<std::uint64_t>(fps);
        frame.timeStamp.seconds = static_cast<std::int64_t>(micros / 1000000ull);
        frame.timeStamp.microSeconds = static_cast<std::uint32_t>(micros % 1000000ull);
        frame.timeStamp.cycleSeconds = static_cast<std::uint32_t>(frame.timeStamp.seconds % 128);
        frame.timeStamp.cycleCount = frame.timeStamp.microSeconds / 125u;
        callback_(frame);
        {
            std::lock_guard lock(stepMutex_);
            // Counted only after the callback has returned, so WaitForDelivered means that the
            // frame was fully handled. The lock keeps a waiter from missing the change between its
            // test and its sleep.
            delivered_.fetch_add(1);
        }
        stepCv_.notify_all();
        ++counter;
    }
}

// Returns the new camera's bus index, the number Connect takes.
int SimulatedCameraBackend::AddCamera(SimulatedCamera::Description description)
{
    cameras_.push_back(std::make_shared<SimulatedCamera>(std::move(description)));
    return static_cast<int>(cameras_.size()) - 1;
}

std::optional<int> SimulatedCameraBackend::CameraCount()
{
    // A failed bus gives no value, which callers can tell apart from a working bus with 0 cameras.
    if (busFailure_) return std::nullopt;
    return static_cast<int>(cameras_.size());
}

std::unique_ptr<CameraConnection> SimulatedCameraBackend::Connect(int busIndex)
{
    if (busIndex < 0 || busIndex >= static_cast<int>(cameras_.size())) return nullptr;
    const auto& camera = cameras_[static_cast<std::size_t>(busIndex)];
    if (camera->GetDescription().failsToConnect) return nullptr;
    // The connection shares the camera with the backend, so the camera stays alive as long as
    // either of them holds it.
    return std::make_unique<SimulatedConnection>(camera);
}

}  // namespace brennot
